#pragma once

#include "foundation/raw_value.h"

#include <QString>

#include <array>
#include <optional>

// The interface appearance the user picked.
enum class Appearance { dark, light, system };

namespace Appearances {
inline constexpr std::array<Appearance, 3> allCases{Appearance::dark, Appearance::light,
                                                     Appearance::system};
}

QString rawValue(Appearance appearance);
template <>
std::optional<Appearance> fromRaw<Appearance>(const QString& text);
// "Dark", "Light", "Match System".
QString label(Appearance appearance);
// The fixed appearance to draw in, or none to follow the desktop's setting.
// true = dark, false = light.
std::optional<bool> forcedDark(Appearance appearance);
