#pragma once

// Presentation helpers of the extra-cost kinds, the distance unit and the number text
// of the extra-cost fields. The records themselves (Extra, ExtraKind) are in records.h.

#include "store/records.h"

#include <QColor>
#include <QLocale>
#include <QString>

// System symbol name of the kind ("car.fill", "parkingsign", …).
QString icon(ExtraKind kind);
// The kind's colour; "other" uses the theme's muted colour of the current appearance.
QColor color(ExtraKind kind);
// The example description shown in an empty description field.
QString placeholder(ExtraKind kind);
// Same as rawValue: the kind's identity.
QString id(ExtraKind kind);

// Kilometres or miles, from the user's locale (QLocale(), which follows the system's
// measurement setting) at the time of the call. Never stored.
namespace DistanceUnit {
// True when the locale's region is the United States or the United Kingdom; otherwise
// true exactly when the locale does not use the metric system.
bool usesMiles();
// "mi" when usesMiles(), else "km".
QString shortLabel();

// The rule behind usesMiles(): a locale's region and whether it uses the metric system.
bool usesMilesFor(QLocale::Territory region, bool metric);
}  // namespace DistanceUnit

// The text of a number in an extra-cost field: the user's locale's decimal style, no
// grouping, at most 2 fraction digits (42, 0.5 or 0,5, 2500, 1.23). The extra-cost
// form's `text` and the settings page's distance rate use it.
QString extraFormText(double value);
// The same in a given ICU locale.
QString extraFormTextFor(double value, const QString& localeName);
