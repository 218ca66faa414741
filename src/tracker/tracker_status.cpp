/*
 * Builds the three status messages that carry a value: a path, an idle time or a completion date.
 */
#include "tracker/tracker_status.h"

#include "foundation/durations.h"

#include <cmath>

namespace TrackerMessages {

QString unsafeTool(const QString& path) {
    return QStringLiteral("Resolve's scripting tool isn't safe to run: ") + path;
}

QString idleFor(double idleSeconds) {
    // Casting NaN or infinity to an integer is undefined, so such input counts as 0 s.
    const double whole = std::isfinite(idleSeconds) ? std::trunc(idleSeconds) : 0.0;
    return QStringLiteral("Idle \u2013 no input for ") + fmtShort(static_cast<qint64>(whole));
}

QString completedOn(double completedAt, std::optional<double> now) {
    return QStringLiteral("Completed on ") + lastEditedText(completedAt, now) +
           QStringLiteral(" \u2013 opening it isn't counted");
}

}  // namespace TrackerMessages
