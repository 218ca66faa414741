// The figures of one project opened on a client's page.

#include "model/app_model.h"

#include "store/store.h"

ClientProjectExtras AppModel::clientProjectExtras(const QString& project) {
    if (!store_) return {};
    // The same figures as the project's page: its one price over its time up to now.
    const ProjectInfos infos = earningInfos(store_->projectRecords(), retainers(store_->clients()));
    const StatsProjectData d = buildStatsProject(project, infos, {}, std::nullopt);
    return ClientProjectExtras{d.cats, d.cost, d.phases};
}
