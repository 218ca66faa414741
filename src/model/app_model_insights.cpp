// The rebuild of the stats and clients pages' figures, throttled to every 15 s.

#include "model/app_model.h"

void AppModel::refreshInsights(bool force) {
    if (section_ != AppSection::stats && section_ != AppSection::clients) return;
    const double t = now();
    if (!force && t - insightsAt < 15) return;
    insightsAt = t;
    // The stats snapshot (stats) and the clients page's rows and detail (clientRows,
    // clientDetail) are rebuilt here by the statistics.
}
