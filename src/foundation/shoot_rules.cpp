#include "foundation/shoot_rules.h"

// Every filming date bills exactly one day, however long it was: the day length and the
// long-days switch are kept with the client but change no figure.
double ShootRules::days(double) const { return 1.0; }

double ShootRules::daysForSeconds(double seconds) const { return days(seconds / 3600.0); }
