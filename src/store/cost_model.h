#pragma once

#include "foundation/category.h"
#include "store/records.h"

#include <QString>

#include <map>
#include <optional>
#include <vector>

// What a project consists of: filming only, post-production only, or both.
enum class ProjectType { shoot, edit, full };

// True unless the type is shoot.
bool hasPost(ProjectType type);
// True unless the type is edit.
bool hasFilm(ProjectType type);

namespace ProjectTypes {
// The type of a project from its filmed seconds, its post-production work seconds
// and the phase switches of its quote. A side has time from 60 s on.
ProjectType of(double film, double post, const PhaseQuote& quote);
}  // namespace ProjectTypes

// One cost line of a project: pre-production, filming or post-production.
struct PhaseLine {
    QString name;                           // "Pre-production", "Filming", "Post-production"
    Category category = Category::editing;  // the task standing for the phase
    double quoted = 0;                      // hours, or days when byDay; 0 = nothing quoted
    double used = 0;                        // tracked hours (or days), never rounded
    bool byDay = false;
    double rate = 0;                        // per hour, or per day when byDay
    double factor = 1.0;                    // billing factor of hourly time
    bool latched = false;                   // over-budget latch
    // The part of `used` not billed (same unit): time inside the client's retainer term, which
    // the fee pays for.
    double apart = 0;
    // The part of `used` billed at rates of its own (hand-added entries with a rate), and what
    // it earns at them.
    double own = 0;
    double ownMoney = 0;

    // The line has money to show: a rate, or time priced at rates of its own.
    bool isPriced() const { return rate > 0 || ownMoney > 0; }
    // "days" or "hours".
    QString unit() const;
    // The billed quantity: used − apart by the day, (used − apart) × factor by the hour.
    double billed() const;
    double quotedMoney() const;
    // The billed quantity at the line's rate (the own-priced part at its own rates).
    double usedMoney() const;
    bool isOver() const;
    // billed ÷ quoted, 0 without a quote.
    double fraction() const;
    // An hourly line whose billed time differs from the tracked time by 30 s or more.
    bool isRounded() const;
    // "billed as " + the billed duration.
    QString billedText() const;
    // A quantity of this line as text: days to a tenth, or hours and minutes.
    QString amount(double x) const;
    // The tracked quantity, with " of " and the quote when something is quoted.
    QString usedText() const;

    bool operator==(const PhaseLine&) const = default;
};

// The money view of one project over the span of the seconds it was built from.
struct ProjectCost {
    std::vector<PhaseLine> lines;  // in the order pre-production, filming, post-production
    ProjectType type = ProjectType::edit;
    double extras = 0;      // money of the project's extras
    int extrasCount = 0;
    bool wasOver = false;   // the stored latch of a per-phase quote
    double fixedPrice = 0;  // agreed price of a fixed quote, else 0

    ProjectCost() = default;
    // info: the project's record (none without a projects row); cats: tracked seconds
    // per task; filmDays: billed shoot days over the same span, when the caller has them.
    ProjectCost(const std::optional<ProjectInfo>& info, const std::map<Category, double>& cats,
                std::optional<double> filmDays = std::nullopt);

    bool hasPhases() const;
    bool hasMoney() const;
    bool hasQuote() const;
    double quotedMoney() const;
    double usedMoney() const;
    double balance() const;
    bool isOver() const;
    double over() const;
    double totalToCharge() const;
    bool hasExtras() const;
    // Whether a project card shows its cost block.
    bool shows() const;
    // "<tracked> billed as <billed>" over the rated hourly lines, none without rounding.
    std::optional<QString> roundingNote() const;
    // "billed <billed>", none without rounding.
    std::optional<QString> roundingTag() const;
    // One-line money summary of the whole project; empty without rates.
    QString line() const;
    // Short money badge; empty without rates.
    QString pill() const;

    bool operator==(const ProjectCost&) const = default;
};

// Hand-added filming entries billed by the day, inside a span: their seconds there and the days
// they bill there (each entry's days prorated by the share of its length inside).
struct ByDayFilming {
    double seconds = 0;
    double days = 0;
    bool operator==(const ByDayFilming&) const = default;
};

// The shoot days a project billed by the day bills for a span, the one count behind every
// figure (cards, the live cost, the project page, the PDF, the CSV, Store::filmDays): the billed
// days of its filming entries billed by the day, each prorated by its share inside the span.
// Filming time not added by the day (by the hour) is not a shoot day and adds none. Always a
// value, 0 without such entries; `filmSeconds` is not used and stays for the callers' sake.
std::optional<double> billedFilmDays(double filmSeconds, const std::optional<ByDayFilming>& entries);

// Hand-added time of one project in a span that has a rate of its own (what the entries' own
// earnings price): seconds per task, the part of it that is filming by the day, and what it
// earns per task at its own rates.
struct PricedEntryTime {
    std::map<Category, double> seconds;
    ByDayFilming byDay;
    std::map<Category, double> money;
};

// A project's time inside its client's retainer term, within the span priced: the retainer's
// fee pays for it, except for the hand-added time with a rate of its own among it (`own`).
struct RetainerCover {
    std::map<Category, double> seconds;
    ByDayFilming byDay;  // its filming entries billed by the day
    PricedEntryTime own;
};

// The one pricing of a project's time in a span: `info` is the project's own record (its own
// rates, billing factors of the time priced), `cats` its seconds per task in the span, `byDay`
// its filming entries billed by the day there, `own` its hand-added time with a rate of its own
// there, and `cover` (only for a project of a client with a retainer) the part of the span's
// time inside the retainer's term. Each second is priced once: time with a rate of its own at
// that rate, time inside the term not at all, every other second at the project's rates, filming
// by the day in the days billedFilmDays counts. When all of the span's time lies inside the term
// (or the span has none and `coveredIfIdle`), the project's rates read 0, as for a project the
// retainer pays for, and its quote in money with them.
ProjectCost projectPrice(std::optional<ProjectInfo> info, const std::map<Category, double>& cats,
                         const std::optional<ByDayFilming>& byDay, const PricedEntryTime* own,
                         const RetainerCover* cover, bool coveredIfIdle = false);

// Its money: usedMoney() of projectPrice.
double projectMoney(const std::optional<ProjectInfo>& info, const std::map<Category, double>& cats,
                    std::optional<ByDayFilming> byDay, const PricedEntryTime* priced,
                    const RetainerCover* cover = nullptr);

// Pre-production and filming time of one or more projects, for the phase chips.
struct PhaseTotals {
    double pre = 0;           // pre-production seconds
    double filmDaySecs = 0;   // filming seconds of projects billing filming by the day
    double filmHourSecs = 0;  // filming seconds of projects billing filming by the hour
    std::optional<double> filmDays;  // billed shoot days, when known

    PhaseTotals() = default;
    PhaseTotals(const std::map<Category, double>& cats, bool byDay, std::optional<double> days);

    void add(const PhaseTotals& other);
    bool isEmpty() const;
    std::optional<QString> filmText() const;
    std::optional<QString> preText() const;

    bool operator==(const PhaseTotals&) const = default;
};
