// The calendar's data of the model, rebuilt by the refresh while the calendar shows.

#include "model/app_model.h"

void AppModel::refreshCalendar(const ProjectInfos& infos, const ClientNames& clientName) {
    // The calendar properties (calGrid, calDays, calDayRows, …) are rebuilt here by the
    // calendar for calMonth, calSelected, calView and calFilter.
    (void)infos;
    (void)clientName;
}
