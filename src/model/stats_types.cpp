#include "model/stats_types.h"

#include "model/app_section.h"

QString rawValue(StatsMode mode) {
    switch (mode) {
    case StatsMode::week: return QStringLiteral("Week");
    case StatsMode::month: return QStringLiteral("Month");
    }
    return {};
}

template <>
std::optional<StatsMode> fromRaw<StatsMode>(const QString& text) {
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
    if (!(firstDay > 0)) return QStringLiteral("no time yet");
    const QString first = completedDate(firstDay, now);
    const QString last = completedDate(lastDay, now);
    if (first == last) return first;
    return first + QStringLiteral(" \u2013 ") + last;
}
