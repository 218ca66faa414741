/*
 * Turns pages and side-panel states into their stored texts and back, gives the panel width, and
 * formats a completion date. Reading a text back goes through the same function that writes it, so
 * the two directions cannot drift apart.
 */
#include "model/app_section.h"
#include "foundation/wall_clock.h"

#include "foundation/local_calendar.h"

#include <QDateTime>
#include <QLocale>

QString rawValue(AppSection section) {
    switch (section) {
    case AppSection::tracker: return QStringLiteral("Tracker");
    case AppSection::calendar: return QStringLiteral("Calendar");
    case AppSection::stats: return QStringLiteral("Stats");
    case AppSection::clients: return QStringLiteral("Clients");
    case AppSection::settings: return QStringLiteral("Settings");
    }
    return {};
}

template <>
std::optional<AppSection> fromRaw<AppSection>(const QString& text) {
    // The match is exact and case-sensitive: "Stats" is found, "stats" gives nullopt. A new page
    // must also be in allCases to be found.
    for (AppSection s : AppSections::allCases)
        if (rawValue(s) == text) return s;
    return std::nullopt;
}

QString rawValue(SidebarMode mode) {
    switch (mode) {
    case SidebarMode::open: return QStringLiteral("open");
    case SidebarMode::icons: return QStringLiteral("icons");
    case SidebarMode::hidden: return QStringLiteral("hidden");
    }
    return {};
}

template <>
std::optional<SidebarMode> fromRaw<SidebarMode>(const QString& text) {
    for (SidebarMode m : SidebarModes::allCases)
        if (rawValue(m) == text) return m;
    return std::nullopt;
}

double width(SidebarMode mode) {
    switch (mode) {
    case SidebarMode::open: return 196;
    case SidebarMode::icons: return 68;
    case SidebarMode::hidden: return 0;
    }
    return 0;
}

QString completedDate(double instant, std::optional<double> now) {
    const double current =
        now ? *now : wallClockNow();
    const QDate day = LocalCalendar::dateOf(instant);
    // Calendar years are compared, not elapsed time: 31 December seen on 1 January already shows
    // its year.
    const bool thisYear = day.year() == LocalCalendar::dateOf(current).year();
    return QLocale().toString(day, thisYear ? QStringLiteral("d MMM") : QStringLiteral("d MMM yyyy"));
}
