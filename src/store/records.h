#pragma once

// Plain value records the store hands out. Nothing in them refers back to the store:
// copying one copies everything, changing a copy changes nothing stored.

#include <QString>

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "foundation/category.h"
#include "foundation/raw_value.h"

// One revision of a project: a numbered round of client changes (a revisions row).
struct Revision {
    qint64 id = 0;
    QString project;
    int number = 0;      // counted from 1 within a project
    QString name;        // may be empty
    double started = 0;  // instant the revision starts

    // "R3", or "R2 · Grade" when the revision is named (the name is appended unchanged).
    QString title() const;

    bool operator==(const Revision&) const = default;
};

// A project's quote per phase (the phase columns of a projects row).
struct PhaseQuote {
    bool preOn = false;
    double preHours = 0;  // hours
    double preRate = 0;   // money per hour
    bool filmOn = false;
    bool filmByDay = true;
    double filmQty = 0;   // days when by the day, else hours
    double filmRate = 0;  // money per day or per hour
    bool postOn = true;
    int mode = 0;         // 0 quantities per phase, 1 fixed price, 2 variable quote
    double price = 0;     // money

    bool operator==(const PhaseQuote&) const = default;
};

// One projects row with the values derived from other tables.
struct ProjectInfo {
    double budgetHours = 0;  // quoted post-production hours
    double rate = 0;         // money per hour
    bool asked = false;      // the project details prompt counts as shown
    int warned = 0;          // budget warning level already given: 0, 80 or 100
    std::optional<qint64> clientID;
    std::optional<double> completedAt;
    std::optional<double> invoicedAt;
    std::optional<double> paidAt;
    std::optional<double> overAt;  // when the quote was first passed
    bool ignored = false;          // removed from tracking
    std::optional<double> createdAt;
    double dayHours = 0;  // the project's own shoot-day length; below 1 means the client's applies
    PhaseQuote phases;
    int roundMode = -1;   // -1 the default step of the preferences, 0 not rounded, > 0 minutes
    double billPre = 1.0;   // billed over tracked time of pre-production
    double billFilm = 1.0;  // the same for filming billed by the hour (1.0 when by the day)
    double billPost = 1.0;  // the same for post-production as one whole
    double extras = 0;      // money: sum of the project's extras
    int extrasCount = 0;

    // Rounding step in minutes: roundMode when it is 0 or more, else Settings::roundMinutes().
    int roundStep() const;

    // Sets billPre, billFilm and billPost from the project's all-time seconds per task
    // (a task missing from the map counts as 0). Defined in store/billing.cpp.
    void applyBilling(const std::map<Category, double>& allTime);
    // The same with the preferences' default step and grace already read (for many projects).
    void applyBilling(const std::map<Category, double>& allTime, int defaultStep, int afterMinutes);

    bool operator==(const ProjectInfo&) const = default;
};

// A client's retainer (the ret_... columns of a clients row).
struct Retainer {
    double fee = 0;
    bool daysPerYear = true;  // true: days over the retainer's period; false: hours per month
    double amount = 0;        // the allowance, in days or hours
    double start = 0;         // start of the first day
    double end = 0;           // start of the last day
    double usedBefore = 0;    // allowance already used when it was entered
    double usedAsOf = 0;      // instant usedBefore was entered

    // The start of the local day after the last one: the whole last day belongs to the
    // retainer, also when it is 23 or 25 hours long.
    double termEnd() const;
    // start <= t < termEnd().
    bool isActive(double t) const { return start <= t && t < termEnd(); }

    bool operator==(const Retainer&) const = default;
};

// One clients row. Identified by id; equality compares every field.
struct Client {
    qint64 id = 0;
    QString name;
    double rate = 0;                  // default hourly rate, 0 = none
    std::optional<Retainer> retainer;  // present only while the retainer is switched on
    ShootRules shoot{};

    bool operator==(const Client&) const = default;
};

// One segments row as the windowed reads return it.
struct SegmentRow {
    qint64 id = 0;
    QString project;
    Category category = Category::editing;
    double start = 0;
    double end = 0;
    bool manual = false;
    QString note;                   // empty when the column is NULL
    std::optional<QString> reason;  // end reason; absent when NULL or not read

    double seconds() const { return end - start; }

    bool operator==(const SegmentRow&) const = default;
};

// A hand-added segment as the per-project list of hand-added time returns it.
struct ManualEntry {
    qint64 id = 0;
    Category category = Category::admin;
    double start = 0;
    double end = 0;
    QString note;
    std::optional<double> days;  // billed days set by hand; absent: derived from the length
    bool byDay = false;

    double seconds() const { return end - start; }
    // days when set, else the length in filming days of filmDaySeconds.
    double billedDays() const { return days ? *days : (end - start) / filmDaySeconds; }

    bool operator==(const ManualEntry&) const = default;
};

// Post-production time per task of the original cut ("orig") or of one revision ("r<id>").
struct RevisionStat {
    QString id;
    std::optional<qint64> revisionID;  // absent before the first revision
    QString title;                     // "Original", or the revision's title
    QString name;                      // empty before the first revision
    std::map<Category, double> cats;   // seconds per task
    bool isCurrent = false;            // the stretch still running (the last row)

    double total() const {
        double s = 0;
        for (const auto& [c, v] : cats) s += v;
        return s;
    }

    bool operator==(const RevisionStat&) const = default;
};

// Kinds of extra costs, stored by their raw values.
enum class ExtraKind { driving, parking, travel, gear, other };

QString rawValue(ExtraKind kind);  // "driving", "parking", "travel", "gear", "other"
template <>
std::optional<ExtraKind> fromRaw<ExtraKind>(const QString& text);  // exact match only

namespace ExtraKinds {
inline constexpr std::array<ExtraKind, 5> allCases{ExtraKind::driving, ExtraKind::parking, ExtraKind::travel,
                                         ExtraKind::gear, ExtraKind::other};
}

// "Driving", "Parking", "Travel & stay", "Gear rental", "Other".
QString label(ExtraKind kind);
// The kind's other presentation helpers (icon, colour, placeholder) and DistanceUnit live in
// store/extras.h.

// One extra cost of a project (an extras row). id 0 or less: not stored yet.
struct Extra {
    qint64 id = 0;
    QString project;
    ExtraKind kind = ExtraKind::other;
    double date = 0;  // instant of the cost (the extra-cost sheet stores noon of the day)
    QString note;
    double amount = 0;  // money charged
    double distance = 0;
    double distanceRate = 0;
    bool returnTrip = false;

    // note when it is not empty, else the kind's label.
    QString title() const { return note.isEmpty() ? label(kind) : note; }
    // The driving calculation as shown under an extra; defined with the distance units in
    // store/extras.cpp.
    QString distanceText() const;

    bool operator==(const Extra&) const = default;
};
