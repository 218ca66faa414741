#include "foundation/shoot_rules.h"

#include <algorithm>
#include <cmath>

// A filming date bills one day; with longDaysCount a day longer than dayHours counts for
// more, in half days to the nearest half (13 hours on a 10-hour day bill 1½ days).
double ShootRules::days(double hours) const {
    if (!longDaysCount || !(hours > dayHours) || !(dayHours > 0)) return 1.0;
    return std::max(1.0, std::round(hours / dayHours * 2) / 2);
}

double ShootRules::daysForSeconds(double seconds) const { return days(seconds / 3600.0); }
