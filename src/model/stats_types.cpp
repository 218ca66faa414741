/*
 * Turns statistics enums and figures into short display texts and a warning colour, and reads enum
 * texts back. Each fromRaw searches its enum's allCases through rawValue, so the wording lives in
 * one place. The retainer methods all work from used and amount, and treat an amount of zero or
 * less as no allowance.
 */
#include "model/stats_types.h"

#include "model/app_section.h"
#include "foundation/theme.h"

#include <cmath>

QString rawValue(StatsMode mode) {
    switch (mode) {
    case StatsMode::week: return QStringLiteral("Week");
    case StatsMode::month: return QStringLiteral("Month");
    }
    return {};
}

template <>
std::optional<StatsMode> fromRaw<StatsMode>(const QString& text) {
    // The match is exact and case-sensitive, so "week" gives none. A new enumerator is found only
    // once it is also in allCases.
    for (StatsMode m : StatsModes::allCases)
        if (rawValue(m) == text) return m;
    return std::nullopt;
}

QString rawValue(ClientScope scope) {
    switch (scope) {
    case ClientScope::month: return QStringLiteral("This month");
    case ClientScope::year: return QStringLiteral("This year");
    case ClientScope::all: return QStringLiteral("All time");
    }
    return {};
}

template <>
std::optional<ClientScope> fromRaw<ClientScope>(const QString& text) {
    for (ClientScope s : ClientScopes::allCases)
        if (rawValue(s) == text) return s;
    return std::nullopt;
}

double StatsProjectData::postSeconds() const {
    double s = 0;
    for (const auto& [c, v] : cats)
        if (isPost(c)) s += v;
    return s;
}

double StatsProjectData::allSeconds() const {
    double s = 0;
    for (const auto& [c, v] : cats) s += v;
    return s;
}

QString StatsProjectData::spanText(std::optional<double> now) const {
    // firstDay is 0 when no day reached 60 s, so a project with only shorter days also reads "no
    // time yet".
    if (!(firstDay > 0)) return QStringLiteral("no time yet");
    const QString first = completedDate(firstDay, now);
    const QString last = completedDate(lastDay, now);
    if (first == last) return first;
    return first + QStringLiteral(" \u2013 ") + last;
}

// ---- retainer usage ----

namespace {

// A whole number as an integer, anything else with one decimal.
QString usageFigure(double v) {
    // 12 gives "12" and 12.5 gives "12.5", but 11.98 is not whole and gives "12.0".
    if (v == std::round(v)) return QString::number(static_cast<qint64>(std::llround(v)));
    return QString::asprintf("%.1f", v);
}

}  // namespace

double RetainerUsage::fraction() const { return amount > 0 ? used / amount : 0; }

bool RetainerUsage::isOver() const {
    // The excess is written with one decimal; one that rounds to 0.0 is no excess.
    return amount > 0 && used - amount >= 0.05;
}

// Stays true beyond the allowance, so color() and warning() must ask isOver() first. With 20.04 of
// 20 the excess is below 0.05, so the warning reads "100% used".
bool RetainerUsage::isClose() const { return amount > 0 && used / amount >= 0.8; }

QString RetainerUsage::text() const {
    return usageFigure(used) + QStringLiteral(" of ") + usageFigure(amount) +
           (days ? QStringLiteral(" days") : QStringLiteral(" h ") + periodLabel);
}

QColor RetainerUsage::color() const {
    if (isOver()) return Theme::negative();
    if (isClose()) return QColor(0xD9, 0x8A, 0x1E);
    return Theme::pause();
}

std::optional<QString> RetainerUsage::warning() const {
    if (!(amount > 0)) return std::nullopt;
    if (isOver())
        return QStringLiteral("Over by ") + usageFigure(used - amount) +
               (days ? QStringLiteral(" days") : QStringLiteral(" h"));
    if (isClose()) return QString::number(std::llround(used / amount * 100)) + QStringLiteral("% used");
    return std::nullopt;
}

std::optional<ChangeText> changeText(double current, double previous) {
    // A previous figure below 1 counts as nothing, which also keeps the division away from zero.
    // From 100 to 150 gives an up arrow with 50%; no change counts as up.
    if (previous < 1) {
        if (current >= 1) return ChangeText{QStringLiteral("new"), true};
        return std::nullopt;
    }
    const double p = (current - previous) / previous * 100;
    const bool up = p >= 0;
    return ChangeText{(up ? QStringLiteral("\u25B2 ") : QStringLiteral("\u25BC ")) +
                          QString::asprintf("%.0f%%", std::fabs(p)),
                      up};
}
