#pragma once

// The statistics values the model builds or holds: the stats page's period kind, the
// clients page's scope, one project's figures in a period, and the record behind the
// page of one project.

#include "foundation/category.h"
#include "foundation/raw_value.h"
#include "model/model_types.h"
#include "store/cost_model.h"

#include <QString>

#include <array>
#include <map>
#include <optional>

// Defined with the billing steps (model/billing_step.h).
enum class BillingStep;

// The period kind of the stats page.
enum class StatsMode { week, month };

namespace StatsModes {
inline constexpr std::array<StatsMode, 2> allCases{StatsMode::week, StatsMode::month};
}

// "Week", "Month".
QString rawValue(StatsMode mode);
template <>
std::optional<StatsMode> fromRaw<StatsMode>(const QString& text);

// The period of the clients page.
enum class ClientScope { month, year, all };

namespace ClientScopes {
inline constexpr std::array<ClientScope, 3> allCases{ClientScope::month, ClientScope::year,
                                                     ClientScope::all};
}

// "This month", "This year", "All time".
QString rawValue(ClientScope scope);
template <>
std::optional<ClientScope> fromRaw<ClientScope>(const QString& text);

// One project's figures in a period.
struct ProjectStat {
    QString name;
    std::optional<QString> client;
    double seconds = 0;  // post-production seconds
    double money = 0;
    CatSeconds cats;
    std::optional<double> completedAt;
    bool isLive = false;
    double total = 0;
    CatSeconds allCats;
    bool isRetainer = false;
    std::optional<BillingStep> step;

    bool operator==(const ProjectStat&) const = default;
};

// The record behind the page of one project opened from the stats page: its all-time
// figures.
struct StatsProjectData {
    QString name;
    std::optional<QString> client;
    std::optional<double> completedAt;
    bool isLive = false;  // the tracker's current project, whatever its state
    double rate = 0;      // 0 without a record
    CatSeconds cats;      // all-time seconds per task
    ProjectCost cost;
    PhaseTotals phases;
    std::map<double, double> days;  // local day start → seconds, every day with time
    double firstDay = 0;            // earliest day of at least 60 s, 0 when none
    double lastDay = 0;             // latest day of at least 60 s, 0 when none
    int dayCount = 0;               // days of at least 60 s

    bool isCompleted() const { return completedAt.has_value(); }
    double postSeconds() const;
    double allSeconds() const;
    // "no time yet", one date, or "first – last".
    QString spanText(std::optional<double> now = std::nullopt) const;

    bool operator==(const StatsProjectData&) const = default;
};

// The figures of the stats page, of one row of the clients page and of the opened
// client. The model only holds them; the statistics fill them in.
struct StatsSnapshot {
    QString title;
    bool operator==(const StatsSnapshot&) const = default;
};

struct ClientStat {
    qint64 id = 0;
    QString name;
    bool operator==(const ClientStat&) const = default;
};

struct ClientDetailData {
    qint64 id = 0;
    QString name;
    bool operator==(const ClientDetailData&) const = default;
};
