#pragma once

// Rounding of billed time. Tracked time is never rounded; only the billing factors of a
// project's record (ProjectInfo::billPre/billFilm/billPost) carry the rounding.

#include <QString>

// Billed seconds for `seconds` of tracked time, charged in whole steps of `step` minutes with a
// grace of `after` minutes (capped at half a step) beyond the last whole step. A step of 0 or less,
// or less than 1 s of time, returns the seconds unchanged.
double billedSeconds(double seconds, int step, int after);

// Billed seconds as text, rounded to whole minutes: "2h", "45m", "1h 05m".
QString fmtBilled(double seconds);

// ProjectInfo::roundStep() and ProjectInfo::applyBilling() are defined in billing.cpp as well.
