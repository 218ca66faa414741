/*
 * Turns the appearance choice into raw text and back, into a label, and into a forced dark or
 * light flag that stays empty for the system setting.
 */
#include "foundation/appearance.h"

QString rawValue(Appearance appearance) {
    switch (appearance) {
        case Appearance::light: return QStringLiteral("light");
        case Appearance::system: return QStringLiteral("system");
        case Appearance::dark: break;
    }
    return QStringLiteral("dark");
}

template <>
std::optional<Appearance> fromRaw<Appearance>(const QString& text) {
    // Comparing with rawValue() keeps both directions in step; the match is exact, so "dark" is
    // found and "Dark" gives nullopt.
    for (Appearance a : Appearances::allCases) {
        if (text == rawValue(a)) return a;
    }
    return std::nullopt;
}

QString label(Appearance appearance) {
    switch (appearance) {
        case Appearance::light: return QStringLiteral("Light");
        case Appearance::system: return QStringLiteral("Match System");
        case Appearance::dark: break;
    }
    return QStringLiteral("Dark");
}

std::optional<bool> forcedDark(Appearance appearance) {
    switch (appearance) {
        case Appearance::dark: return true;
        case Appearance::light: return false;
        case Appearance::system: break;
    }
    return std::nullopt;
}
