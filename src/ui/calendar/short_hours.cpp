#include "ui/calendar/short_hours.h"

#include <cmath>
#include <cstdlib>

QString shortHours(double seconds) {
    // Only finite sums of stored durations reach here; anything else reads as nothing.
    if (!std::isfinite(seconds) || std::fabs(seconds) >= 9.0e18) return QStringLiteral("0m");
    const qint64 s = static_cast<qint64>(std::trunc(seconds));
    const qint64 h = s / 3600;
    const qint64 m = (s % 3600) / 60;
    if (std::llabs(s) < 3600) return QString::number(m) + QLatin1Char('m');
    if (m == 0) return QString::number(h) + QLatin1Char('h');
    return QString::number(h) + QLatin1Char('h') + QStringLiteral("%1").arg(std::llabs(m), 2, 10, QLatin1Char('0'));
}
