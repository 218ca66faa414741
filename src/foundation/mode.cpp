/*
 * Maps each mode to its raw text and back, and to a separate label; fromRaw compares with
 * rawValue, so both directions agree.
 */
#include "foundation/mode.h"

QString rawValue(Mode mode) {
    switch (mode) {
        case Mode::mini: return QStringLiteral("mini");
        case Mode::menubar: return QStringLiteral("menubar");
        case Mode::full: break;
    }
    return QStringLiteral("full");
}

template <>
std::optional<Mode> fromRaw<Mode>(const QString& text) {
    for (Mode m : Modes::allCases) {
        // The match is case-sensitive: "mini" is found, "Mini" is not.
        if (text == rawValue(m)) return m;
    }
    return std::nullopt;
}

QString label(Mode mode) {
    switch (mode) {
        case Mode::mini: return QStringLiteral("Mini");
        case Mode::menubar: return QStringLiteral("Menu bar");
        case Mode::full: break;
    }
    return QStringLiteral("Full");
}
