#pragma once

// The main window's pages and side-panel states as the model keeps them, and the
// short completion date the live card shows.

#include "foundation/raw_value.h"

#include <QString>

#include <array>
#include <optional>

// The pages of the main window, in side-panel order.
enum class AppSection { tracker, calendar, stats, clients, settings };

namespace AppSections {
inline constexpr std::array<AppSection, 5> allCases{AppSection::tracker, AppSection::calendar,
                                                    AppSection::stats, AppSection::clients,
                                                    AppSection::settings};
}

// "Tracker", "Calendar", "Stats", "Clients", "Settings".
QString rawValue(AppSection section);
template <>
std::optional<AppSection> fromRaw<AppSection>(const QString& text);

// The states of the side panel, stored in the preference "sidebar".
enum class SidebarMode { open, icons, hidden };

namespace SidebarModes {
inline constexpr std::array<SidebarMode, 3> allCases{SidebarMode::open, SidebarMode::icons,
                                                     SidebarMode::hidden};
}

// "open", "icons", "hidden".
QString rawValue(SidebarMode mode);
template <>
std::optional<SidebarMode> fromRaw<SidebarMode>(const QString& text);
// The panel's width in points: 196, 68, 0.
double width(SidebarMode mode);

// The day of an instant in the user's locale: "d MMM" within the current year,
// "d MMM yyyy" otherwise. `now` defaults to the current time.
QString completedDate(double instant, std::optional<double> now = std::nullopt);
