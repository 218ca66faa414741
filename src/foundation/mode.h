#pragma once

#include "foundation/raw_value.h"

#include <QString>

#include <array>
#include <optional>

// Which window the application shows: the main window, the mini timer, or the
// status item alone.
enum class Mode { full, mini, menubar };

namespace Modes {
inline constexpr std::array<Mode, 3> allCases{Mode::full, Mode::mini, Mode::menubar};
}

QString rawValue(Mode mode);
template <>
std::optional<Mode> fromRaw<Mode>(const QString& text);
// "Full", "Mini", "Menu bar".
QString label(Mode mode);
