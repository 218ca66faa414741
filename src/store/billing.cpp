/*
 * Turns tracked time into billed time in whole steps and stores the effect on a project as ratios
 * of billed to tracked seconds. applyBilling() picks the step, then sends all-time totals through
 * factor() to billedSeconds(). A ratio of 1.0 leaves time as tracked. fmtBilled() only makes text
 * and plays no part in the ratios.
 */
#include "store/billing.h"

#include <cmath>

#include "foundation/settings.h"
#include "store/records.h"

double billedSeconds(double seconds, int step, int after) {
    // Written as a negation so that NaN is returned here too.
    if (step <= 0 || !(seconds >= 1.0)) return seconds;
    const double s = double(step) * 60.0;
    const double whole = std::floor(seconds / s) * s;
    const double rem = seconds - whole;
    if (rem < 1.0) return whole;
    const double grace = std::min(s / 2.0, double(std::max(after, 0)) * 60.0);
    // The first step is charged in full whatever the grace: at step 15, 60 s bills 900 s.
    if (whole == 0) return s;
    // A grace of half a step rounds the midpoint up; a shorter one must be exceeded. At step 15
    // and after 5, 1200 s bills 900 s but 1201 s bills 1800 s.
    if (2.0 * grace >= s) return rem >= grace ? whole + s : whole;
    return rem > grace ? whole + s : whole;
}

QString fmtBilled(double seconds) {
    const double minutes = std::round(seconds / 60.0);  // halves away from zero
    if (!std::isfinite(minutes)) return QStringLiteral("0h");
    const long long m = (long long)minutes;
    if (m % 60 == 0) return QString::number(m / 60) + QLatin1Char('h');
    if (m < 60) return QString::number(m) + QLatin1Char('m');
    return QString::number(m / 60) + QStringLiteral("h ") + QStringLiteral("%1").arg(m % 60, 2, 10, QLatin1Char('0')) +
           QLatin1Char('m');
}

int ProjectInfo::roundStep() const {
    return roundMode >= 0 ? roundMode : int(Settings::shared().roundMinutes());
}

namespace {
double factor(double tracked, int step, int after) {
    if (step > 0 && tracked >= 1.0) return billedSeconds(tracked, step, after) / tracked;
    return 1.0;
}
}  // namespace

void ProjectInfo::applyBilling(const std::map<Category, double>& allTime) {
    applyBilling(allTime, int(Settings::shared().roundMinutes()), int(Settings::shared().roundAfterMinutes()));
}

void ProjectInfo::applyBilling(const std::map<Category, double>& allTime, int defaultStep, int afterMinutes) {
    // A roundMode of 0 turns rounding off; only a negative one takes the default.
    const int step = roundMode >= 0 ? roundMode : defaultStep;
    const int after = afterMinutes;
    auto get = [&](Category c) -> std::optional<double> {
        const auto it = allTime.find(c);
        if (it == allTime.end()) return std::nullopt;
        return it->second;
    };
    const auto pre = get(Category::preprod);
    billPre = pre ? factor(*pre, step, after) : 1.0;
    if (phases.filmByDay) {
        billFilm = 1.0;
    } else {
        const auto film = get(Category::filming);
        billFilm = film ? factor(*film, step, after) : 1.0;
    }
    double post = 0;
    // Summed before rounding, so categories share steps: two of 10 minutes at step 15 and after 5
    // bill 15 minutes, not 30.
    for (Category c : Categories::post) post += get(c).value_or(0.0);
    billPost = factor(post, step, after);
}
