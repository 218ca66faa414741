#pragma once

// The statistics values the model builds or holds: the stats page's period kind, the
// clients page's scope, one project's figures in a period, and the record behind the
// page of one project.

#include "foundation/category.h"
#include "foundation/raw_value.h"
#include "model/model_types.h"
#include "store/cost_model.h"
#include "store/records.h"

#include <QColor>

#include <QString>

#include <array>
#include <map>
#include <optional>
#include <vector>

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
    std::optional<double> stepAt;  // the date of `step` (completed, invoiced or paid)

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

// One client's share of a stats period; id -1 gathers the projects without a client.
struct ClientShare {
    qint64 id = 0;
    QString name;
    double money = 0;
    double seconds = 0;  // post-production seconds
    bool operator==(const ClientShare&) const = default;
};

// One column of a bar chart.
struct ChartBar {
    int id = 0;  // position, 0 for the leftmost
    QString label;
    QString sub;
    double seconds = 0;
    double money = 0;
    bool current = false;  // holds now
    bool future = false;   // lies wholly after now
    bool operator==(const ChartBar&) const = default;
};

// How much of a retainer's allowance is used: days over the whole term or hours in the
// calendar month.
struct RetainerUsage {
    double used = 0;
    double amount = 0;
    bool days = true;
    QString periodLabel;
    bool active = false;

    double fraction() const;
    // Over only by an excess that shows at one decimal: a figure never reads "Over by 0.0".
    bool isOver() const;
    bool isClose() const;
    // "3 of 10 days", "12.5 of 20 h this month".
    QString text() const;
    QColor color() const;
    // "Over by 2 days", "85% used" or none.
    std::optional<QString> warning() const;

    bool operator==(const RetainerUsage&) const = default;
};

// A project waiting for an invoice or for payment.
struct WaitingProject {
    QString name;
    std::optional<QString> client;
    double money = 0;  // total to charge
    double since = 0;  // invoiced at, or completed at
    bool operator==(const WaitingProject&) const = default;
};

// The figures of the stats page for one week or month.
struct StatsSnapshot {
    QString title;
    QString subtitle;
    bool isCurrent = false;
    double seconds = 0;     // post-production seconds
    double allSeconds = 0;  // every task
    double money = 0;
    double prevSeconds = 0;
    double prevAllSeconds = 0;
    double prevMoney = 0;
    QString prevLabel;
    std::vector<ProjectStat> projects;
    std::vector<ClientShare> clients;
    CatSeconds cats;  // post-production seconds per task
    PhaseTotals phases;
    int completed = 0;
    double perHour = 0;
    std::vector<ChartBar> chart;
    double waiting = 0;
    int waitingCount = 0;
    int waitingOldestDays = 0;
    std::vector<WaitingProject> waitingList;
    std::vector<WaitingProject> notInvoiced;
    bool operator==(const StatsSnapshot&) const = default;
};

// One row of the clients page; id -1 gathers the projects without a client.
struct ClientStat {
    qint64 id = 0;
    QString name;
    double money = 0;
    double seconds = 0;
    int projects = 0;
    double monthMoney = 0;
    std::optional<Retainer> retainer;
    std::optional<RetainerUsage> usage;
    bool operator==(const ClientStat&) const = default;
};

// The figures of one client's page.
struct ClientDetailData {
    qint64 id = 0;
    QString name;
    double rate = 0;
    double monthMoney = 0;
    double monthSeconds = 0;
    double prevMonthMoney = 0;
    double allMoney = 0;
    double allSeconds = 0;
    std::optional<double> since;
    std::vector<ChartBar> chart;
    std::vector<ProjectStat> projects;
    std::optional<Retainer> retainer;
    std::optional<RetainerUsage> usage;
    bool operator==(const ClientDetailData&) const = default;
};

// What a time range adds up to (AppModel::measure).
struct ProjectMeasure {
    CatSeconds cats;  // every task
    double money = 0;
    bool operator==(const ProjectMeasure&) const = default;
};

struct Measured {
    double seconds = 0;  // post-production seconds
    double money = 0;
    double all = 0;      // every task
    std::map<QString, ProjectMeasure> perProject;
    std::map<qint64, double> retainer;  // client id → retainer income above 0
};

// A half-open stats period.
struct StatsRange {
    double start = 0;
    double end = 0;
};

// The change of a figure against the previous period: "▲ 50%", "▼ 100%" or "new".
struct ChangeText {
    QString text;
    bool up = true;
    bool operator==(const ChangeText&) const = default;
};
std::optional<ChangeText> changeText(double current, double previous);
