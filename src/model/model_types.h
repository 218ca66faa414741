#pragma once

// The small value types the application model publishes to the pages and takes back
// from them: the tracker page's periods, the in-window banner, the project list's sort
// keys, one project row, the per-client groups, and the calendar's view, filter and
// per-day rows.

#include "foundation/category.h"
#include "foundation/raw_value.h"
#include "store/budget_summary.h"
#include "store/cost_model.h"

#include <QString>
#include <QUuid>

#include <array>
#include <map>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

// Seconds per task.
using CatSeconds = std::map<Category, double>;

// A half-open time window [first, second) of instants.
using TimeWindow = std::pair<double, double>;

// ---------------------------------------------------------------------------------------
// The tracker page's periods.
enum class Period { session, today, week, month, all };

namespace Periods {
inline constexpr std::array<Period, 5> allCases{Period::session, Period::today, Period::week,
                                                Period::month, Period::all};
}

// "Current session", "Today", "Week", "Month", "All time" (also the identifier).
QString rawValue(Period period);
QString id(Period period);
template <>
std::optional<Period> fromRaw<Period>(const QString& text);
// The tab label: "Session", "Today", "Week", "Month", "All".
QString shortLabel(Period period);
// The period's window for the instant `now`, in the local calendar: it ends one second
// after now; today and the session start at local midnight, the week on Monday, the
// month on its first day, all time at 0.
TimeWindow range(Period period, double now);
// The same for the current time.
TimeWindow range(Period period);

// ---------------------------------------------------------------------------------------
// The in-window banner. Every banner made gets a fresh identifier, so two banners with
// the same texts are still different values.
struct Banner {
    QUuid id = QUuid::createUuid();
    QString title;
    QString body;
    bool over = false;  // a reached budget: shown as a warning

    static Banner make(const QString& title, const QString& body, bool over) {
        Banner b;
        b.title = title;
        b.body = body;
        b.over = over;
        return b;
    }

    bool operator==(const Banner&) const = default;
};

// ---------------------------------------------------------------------------------------
// Sort keys of the project list.
enum class SortKey { lastEdited, duration, name };

namespace SortKeys {
inline constexpr std::array<SortKey, 3> allCases{SortKey::lastEdited, SortKey::duration,
                                                 SortKey::name};
}

// "lastEdited", "duration", "name" (stored in the preferences).
QString rawValue(SortKey key);
QString id(SortKey key);
template <>
std::optional<SortKey> fromRaw<SortKey>(const QString& text);
// "Last edited", "Duration", "Name".
QString label(SortKey key);
// The direction the list takes when the user picks the key.
bool defaultAscending(SortKey key);

// ---------------------------------------------------------------------------------------
// One project of the tracker page's list for the chosen period.
struct ProjectRow {
    QString name;                  // also the row's identity
    CatSeconds cats;               // post-production seconds per task in the period
    double total = 0;              // sum of cats
    bool isLive = false;           // the project the tracker's status names
    double lastEdited = 0;         // latest segment end, 0 when none
    std::optional<BudgetSummary> budget;
    std::optional<QString> client;
    std::optional<double> completedAt;
    ProjectCost cost;              // the whole project's money, whatever the period
    PhaseTotals phases;            // pre-production and filming time in the period
    bool isNew = false;            // created by hand, no time yet

    bool operator==(const ProjectRow&) const = default;
};

// The rows of one client in the list grouped by client.
struct ClientGroup {
    QString name;  // "No client" for the projects without one; also the identity
    std::vector<ProjectRow> rows;
    CatSeconds cats;

    double total() const {
        double s = 0;
        for (const auto& [c, v] : cats) s += v;
        return s;
    }

    bool operator==(const ClientGroup&) const = default;
};

// ---------------------------------------------------------------------------------------
// The calendar's views.
enum class CalView { month, week, day };

namespace CalViews {
inline constexpr std::array<CalView, 3> allCases{CalView::month, CalView::week, CalView::day};
}

// "Month", "Week", "Day".
QString rawValue(CalView view);
QString id(CalView view);
template <>
std::optional<CalView> fromRaw<CalView>(const QString& text);

// What the calendar shows: every project, one client's, or one project.
struct CalFilter {
    enum class Kind { all, client, project };

    Kind kind = Kind::all;
    qint64 clientID = 0;  // only for Kind::client
    QString project;      // only for Kind::project

    static CalFilter all() { return {}; }
    static CalFilter client(qint64 id) { return {Kind::client, id, {}}; }
    static CalFilter forProject(const QString& name) { return {Kind::project, 0, name}; }

    bool isAll() const { return kind == Kind::all; }
    // The client's identifier for a client filter, else none.
    std::optional<qint64> clientValue() const {
        return kind == Kind::client ? std::optional<qint64>(clientID) : std::nullopt;
    }
    // The project's name for a project filter, else none.
    std::optional<QString> projectValue() const {
        return kind == Kind::project ? std::optional<QString>(project) : std::nullopt;
    }

    // Same case with equal payloads; the unused payload never takes part.
    bool operator==(const CalFilter& o) const {
        if (kind != o.kind) return false;
        if (kind == Kind::client) return clientID == o.clientID;
        if (kind == Kind::project) return project == o.project;
        return true;
    }
};

size_t qHash(const CalFilter& filter, size_t seed = 0) noexcept;

// One project on the day selected in the calendar.
struct CalDayRow {
    QString name;  // also the row's identity
    std::optional<QString> client;
    CatSeconds cats;

    double total() const {
        double s = 0;
        for (const auto& [c, v] : cats) s += v;
        return s;
    }

    bool operator==(const CalDayRow&) const = default;
};
