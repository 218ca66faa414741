#pragma once

// The texts and selections the stats page derives from a snapshot, kept apart from the
// widgets so that the page and its tests read them from one place.

#include "foundation/category.h"
#include "model/stats_types.h"

#include <QString>

#include <utility>
#include <vector>

namespace StatsTexts {

// The value written over a chart column: money ("€12k", "€1.3k", "€950") or hours.
QString barValue(double value, bool money);
// The scale top of a chart: the largest value, at least 1 (money) or 60 s (hours).
double barTop(const std::vector<ChartBar>& bars, bool money);
// "label sub: 2h 00m · €300".
QString barTooltip(const ChartBar& bar);

// Where the time went: the period's whole time (every task, as the snapshot's
// allSeconds) and the up to four largest post-production tasks of at least 60 s with
// their whole-number share of it.
struct TimeSplit {
    double total = 0;
    std::vector<std::pair<Category, long long>> legend;
};
TimeSplit timeSplit(const StatsSnapshot& s);

// The waiting card's heading, amount and detail line.
QString waitingLabel(const StatsSnapshot& s);
double waitingAmount(const StatsSnapshot& s);
QString waitingDetail(const StatsSnapshot& s);

// The key figures and small cards.
QString hoursValue(const StatsSnapshot& s);
QString inPostValue(const StatsSnapshot& s);
QString inPostSub(const StatsSnapshot& s);
QString projectsSub(const StatsSnapshot& s);
QString filmingValue(const StatsSnapshot& s);
QString filmingSub(const StatsSnapshot& s);

}  // namespace StatsTexts
