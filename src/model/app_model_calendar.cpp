// The calendar's data of the model, rebuilt by the refresh while the calendar shows.

#include "model/app_model.h"

#include "foundation/local_calendar.h"
#include "store/store.h"

#include <algorithm>

void AppModel::refreshCalendar(const ProjectInfos& infos, const ClientNames& clientName) {
    // The calendar properties (calGrid, calDays, calDayRows, …) are rebuilt here by the
    // calendar for calMonth, calSelected, calView and calFilter.
    (void)infos;
    (void)clientName;
}

// ---- navigation ----

void AppModel::calSelect(double day) {
    setCalSelected(day);
    const QDate shown = LocalCalendar::dateOf(calMonth_);
    const QDate picked = LocalCalendar::dateOf(day);
    if (shown.year() != picked.year() || shown.month() != picked.month())
        setCalMonth(monthStart(day));
    refresh();
}

void AppModel::calShiftMonth(int n) {
    const QDate month = LocalCalendar::dateOf(calMonth_).addMonths(n);
    if (!month.isValid()) return;
    const double first = LocalCalendar::startOfDate(QDate(month.year(), month.month(), 1));
    setCalMonth(first);
    const double t = now();
    const QDate today = LocalCalendar::dateOf(t);
    const bool todayShown = today.year() == month.year() && today.month() == month.month();
    setCalSelected(todayShown ? LocalCalendar::startOfDay(t) : first);
    refresh();
}

void AppModel::calGoToday() {
    const double t = now();
    setCalMonth(monthStart(t));
    setCalSelected(LocalCalendar::startOfDay(t));
    refresh();
}

void AppModel::setCalView(CalView view) {
    setCalViewValue(view);
    refresh();
}

void AppModel::setCalFilter(const CalFilter& filter) {
    setCalFilterValue(filter);
    const auto project = filter.projectValue();
    if (!project) {
        setCalProjectDays({});
        refresh();
        return;
    }
    std::vector<double> days = store_ ? store_->projectDays(*project) : std::vector<double>{};
    std::sort(days.begin(), days.end());
    setCalProjectDays(days);
    if (days.empty()) {
        refresh();
        return;
    }
    const double today = LocalCalendar::startOfDay(now());
    // The latest worked day not after today; the latest of all when every one is later.
    auto notAfter = std::upper_bound(days.begin(), days.end(), today);
    calSelect(notAfter == days.begin() ? days.back() : *(notAfter - 1));
}
