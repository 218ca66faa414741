#include "foundation/shoot_rules.h"

// Each date with filming time bills one day, whatever its length and the rules.
double ShootRules::days(double /*hours*/) const { return 1.0; }

double ShootRules::daysForSeconds(double seconds) const { return days(seconds / 3600.0); }
