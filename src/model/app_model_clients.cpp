// The figures of one project opened on a client's page.

#include "model/app_model.h"

#include "store/store.h"

ClientProjectExtras AppModel::clientProjectExtras(const QString& project) {
    if (!store_) return {};
    // The project's page builds its figures from the same infos (retainer projects earn
    // nothing per hour) and the same all-time totals, rebilled and with the shoot days its
    // by-day entries bill, so both places show one figure for one project.
    const ProjectInfos infos = earningInfos(store_->projectRecords(), retainers(store_->clients()));
    const StatsProjectData d = buildStatsProject(project, infos, {}, std::nullopt);
    return ClientProjectExtras{d.cats, d.cost, d.phases};
}
