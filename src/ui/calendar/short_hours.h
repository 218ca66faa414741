#pragma once

#include <QString>

// The calendar's compact duration: "59m", "2h", "1h30" (seconds cut to whole minutes,
// never rounded up).
QString shortHours(double seconds);
