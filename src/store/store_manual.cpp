// Hand-added entries and film days.
#include "store/store.h"

#include "store/retainer_columns.h"
#include "store/sql_statement.h"

#include <sqlite3.h>

#include <algorithm>

namespace {

// A by-day entry's length (at least a second, so shares stay finite) and its days: the billed
// days when set, else the length in filming days.
struct ByDaySpan {
    double length = 0;
    // Counts for the whole entry, never for a window's part of it. Callers scale it by overlap /
    // length, so both fields must come from the same unclipped start and end.
    double days = 0;
};

// Takes the entry's own start and end, not clipped ones. With no billed days set, the share
// overlap / length * days comes down to overlap / filmDaySeconds for an entry of a second or more.
ByDaySpan byDaySpan(double start, double end, std::optional<double> billed) {
    // An entry with start equal to end gets length 1, so its zero overlap divides to 0 instead of
    // 0 / 0.
    const double length = std::max(end - start, 1.0);
    // A negative number of billed days bills none.
    return {length, billed ? std::max(*billed, 0.0) : length / filmDaySeconds};
}

}  // namespace

// Must run with mutex_ held and inside the caller's transaction: the change count and the row id
// belong to the connection, so another statement run on db_ in between could replace them. The row
// is marked manual = 1, the mark that the edits and the delete below require.
std::optional<qint64> Store::insertManualLocked(const QString& project, Category category, double start,
                                                double end, const QString& note, double rate, bool byDay,
                                                std::optional<double> days) {
    SqlStatement st(db_,
                    "INSERT INTO segments(project, category, start, end, manual, note, entry_rate, "
                    "entry_by_day, billed_days) VALUES (?, ?, ?, ?, 1, ?, ?, ?, ?)",
                    {Val(project), Val(rawValue(category)), Val(start), Val(end), Val(note), Val(rate),
                     Val(byDay), Val(days)});
    // The connection's last row id names an earlier row when this insert added none.
    if (!st.exec() || sqlite3_changes(db_) != 1) return std::nullopt;
    return sqlite3_last_insert_rowid(db_);
}

std::optional<qint64> Store::addManual(const QString& project, Category category, double start, double end,
                                       const QString& note, double rate, bool byDay,
                                       std::optional<double> days, WriteProblem* problem) {
    // Written as a negation so that a NaN start is refused as well, since every comparison with
    // NaN is false. A start of exactly 0 is accepted.
    if (!(start >= 0)) {
        if (problem) *problem = WriteProblem::beforeEpoch;
        return std::nullopt;
    }
    std::lock_guard lock(mutex_);
    std::optional<qint64> id;
    // The callback's false tells the transaction that no row was added. The id is set in here but
    // handed out only when the outcome is none, because the insert can succeed in a transaction
    // that then fails.
    const WriteProblem outcome = transactLocked([&] {
        id = insertManualLocked(project, category, start, end, note, rate, byDay, days);
        return id.has_value();
    });
    if (problem) *problem = outcome;
    if (outcome != WriteProblem::none) return std::nullopt;
    return id;
}

// Days that are absent clear the count, and the entry goes back to being measured by its length.
// That differs from 0, which bills no days at all. Only the count changes here, not whether the
// entry is billed by day.
Store::WriteProblem Store::setBilledDays(qint64 id, std::optional<double> days) {
    std::lock_guard lock(mutex_);
    return transactLocked([&] {
        return sqlExec(db_, "UPDATE segments SET billed_days=? WHERE id=? AND manual=1", {Val(days), Val(id)});
    });
}

Store::WriteProblem Store::setFilmBilling(qint64 id, bool byDay) {
    std::lock_guard lock(mutex_);
    return transactLocked([&] { return setFilmBillingLocked(QString(), id, byDay); });
}

// With an id, only that entry is changed and project is ignored, which is why setFilmBilling
// passes an empty one. Without an id, every hand-added filming entry of the project is changed.
bool Store::setFilmBillingLocked(const QString& project, std::optional<qint64> id, bool byDay) {
    // Switching to by day bills one day whatever the entry's length, and switching back clears the
    // count. An entry already by day with 2 billed days differs from this target, so it is set to
    // 1.
    const std::optional<double> days = byDay ? std::optional<double>(1.0) : std::nullopt;
    // Rows already billed so are left alone, so that no change reaches the kept figures.
    if (id) {
        // IS NOT treats NULL as an ordinary value. With <> a row whose billed_days is NULL would
        // compare as NULL and be passed over. The numbered parameters let each value serve both
        // the SET and the test.
        return sqlExec(db_,
                "UPDATE segments SET entry_by_day=?1, billed_days=?2 WHERE id=?3 AND manual=1 "
                "AND category='Filming' AND (entry_by_day IS NOT ?1 OR billed_days IS NOT ?2)",
                {Val(byDay), Val(days), Val(*id)});
    }
    return sqlExec(db_,
                "UPDATE segments SET entry_by_day=?1, billed_days=?2 WHERE project=?3 AND manual=1 "
                "AND category='Filming' AND (entry_by_day IS NOT ?1 OR billed_days IS NOT ?2)",
                {Val(byDay), Val(days), Val(project)});
}

std::vector<ManualEntry> Store::manualEntries(const QString& project) {
    std::lock_guard lock(mutex_);
    std::vector<ManualEntry> out;
    SqlStatement st(db_,
                    "SELECT id, category, start, end, note, billed_days, entry_by_day FROM segments "
                    "WHERE project=? AND manual=1 ORDER BY start DESC",
                    {Val(project)});
    while (st.next()) {
        const auto category = fromRaw<Category>(st.text(1));
        // A row whose stored task text matches no Category is left out of the list; the row itself
        // stays in the table.
        if (!category) continue;
        ManualEntry e;
        e.id = st.int64(0);
        e.category = *category;
        e.start = st.real(2);
        e.end = st.real(3);
        e.note = st.text(4);
        // Kept optional so that a reader can tell no count set, where the length decides, from a
        // count of 0.
        e.days = st.optReal(5);
        e.byDay = st.flag(6);
        out.push_back(e);
    }
    return out;
}

// Without a note the stored one stays, while an empty note overwrites it. Rate and billed days are
// not touched, so an entry with 2 billed days still bills 2 after its times change.
Store::WriteProblem Store::updateManual(qint64 id, double start, double end, const std::optional<QString>& note) {
    if (!(start >= 0)) return WriteProblem::beforeEpoch;
    std::lock_guard lock(mutex_);
    return transactLocked([&] {
        if (note)
            return sqlExec(db_, "UPDATE segments SET start=?, end=?, note=? WHERE id=? AND manual=1",
                           {Val(start), Val(end), Val(*note), Val(id)});
        return sqlExec(db_, "UPDATE segments SET start=?, end=? WHERE id=? AND manual=1",
                       {Val(start), Val(end), Val(id)});
    });
}

Store::WriteProblem Store::deleteManual(qint64 id) {
    std::lock_guard lock(mutex_);
    return transactLocked([&] { return sqlExec(db_, "DELETE FROM segments WHERE id=? AND manual=1", {Val(id)}); });
}

std::map<QString, double> Store::filmDays(double from, double to) {
    std::lock_guard lock(mutex_);
    std::map<QString, double> out;
    for (const auto& [project, film] : byDayFilmingLocked(from, to, nullptr)) out[project] = film.days;
    return out;
}

std::map<QString, ByDayFilming> Store::byDayFilming(double from, double to) {
    std::lock_guard lock(mutex_);
    return byDayFilmingLocked(from, to, nullptr);
}

std::map<QString, ByDayFilming> Store::byDayFilming(double from, double to, const QString& project) {
    std::lock_guard lock(mutex_);
    return byDayFilmingLocked(from, to, &project);
}

// Nothing is returned when no by-day filming entry of the project falls before to, which keeps
// that case apart from an entry billed at 0 days.
std::optional<ByDayFilming> Store::projectByDayFilming(const QString& project, double to) {
    std::lock_guard lock(mutex_);
    const auto all = byDayFilmingLocked(0, to, &project);
    const auto it = all.find(project);
    if (it == all.end()) return std::nullopt;
    return it->second;
}

// Needs mutex_ held. A null project means all projects. The rows come from filmRows_ when tallies
// are in use and from the windowed statement otherwise, and both go through add, so the two paths
// share one calculation.
std::map<QString, ByDayFilming> Store::byDayFilmingLocked(double from, double to, const QString* project) {
    std::map<QString, ByDayFilming> out;
    // Gives the window its share of the entry's days. An entry from 0 to 36000 billed as 2 days,
    // seen through a window from 27000 to 50000, overlaps by 9000 s, a quarter, and adds 0.5 day.
    auto add = [&](const QString& name, double start, double end, std::optional<double> billed) {
        // The project is filtered here because neither read restricts it: the kept rows cover all
        // projects.
        if (project && name != *project) return;
        const ByDaySpan span = byDaySpan(start, end, billed);
        const double overlap = std::max(std::min(end, to) - std::max(start, from), 0.0);
        ByDayFilming& film = out[name];
        film.seconds += overlap;
        film.days += overlap / span.length * span.days;
    };
    // Read a few times a second: the rows are kept (see filmRows_) and summed here with the same
    // arithmetic, in the same order, as the statement below.
    if (talliesLocked()) {
        // Read without window or project, so that one list answers any later call. If the
        // statement cannot be prepared, filmRows_ stays unset and the windowed statement below is
        // used.
        if (!filmRows_) {
            std::vector<FilmRow> rows;
            SqlStatement st(db_,
                            "SELECT project, billed_days, start, end FROM segments "
                            "WHERE category='Filming' AND entry_by_day=1 ORDER BY end, start, billed_days, project, id");
            if (st.ok()) {
                while (st.next()) rows.push_back({st.text(0), st.optReal(1), st.real(2), st.real(3)});
                filmRows_ = std::move(rows);
            }
        }
        // Tests whether the list was read, not whether it has rows: an empty list is a valid
        // answer and returns an empty map.
        if (filmRows_) {
            for (const FilmRow& r : *filmRows_)
                if (r.end > from && r.start < to) add(r.project, r.start, r.end, r.billed);
            return out;
        }
    }
    SqlStatement st(db_,
                    "SELECT project, billed_days, start, end FROM segments "
                    "WHERE category='Filming' AND entry_by_day=1 AND end > ? AND start < ?",
                    {Val(from), Val(to)});
    while (st.next()) add(st.text(0), st.real(2), st.real(3), st.optReal(1));
    return out;
}

double Store::projectFilmDaysLocked(const QString& project) {
    // The one count of billed days, over every entry of the project whatever its date.
    std::optional<ByDayFilming> byDay;
    // The map is filtered to one project, so it holds at most one element and begin() is that
    // project. The bounds are in seconds since the epoch, and 1e12 lies some 31,000 years ahead.
    if (const auto film = byDayFilmingLocked(0, 1e12, &project); !film.empty()) byDay = film.begin()->second;
    return *billedFilmDays(0, byDay);
}

double Store::projectFilmDays(const QString& project) {
    std::lock_guard lock(mutex_);
    return projectFilmDaysLocked(project);
}

std::map<QString, double> Store::entryEarnings(double from, double to) {
    std::lock_guard lock(mutex_);
    std::map<QString, double> out;
    // MAX and MIN with two arguments are SQLite's scalar functions, so there is one result per
    // entry, clipped to the window. The unclipped start and end are selected too, because a by-day
    // share is taken of the whole length. A NULL rate fails entry_rate > 0.
    SqlStatement st(db_,
                    "SELECT project, MAX(start, ?), MIN(end, ?), entry_rate, entry_by_day, billed_days, "
                    "start, end FROM segments WHERE entry_rate > 0 AND end > ? AND start < ?",
                    {Val(from), Val(to), Val(from), Val(to)});
    while (st.next()) {
        const double overlap = std::max(st.real(2) - st.real(1), 0.0);
        const double rate = st.real(3);
        double money = 0;
        if (st.flag(4)) {
            const ByDaySpan span = byDaySpan(st.real(6), st.real(7), st.optReal(5));
            // Here the rate is per day: at 400 a day, 2 days and half the entry inside the window,
            // the money is 0.5 * (400 * 2) = 400.
            money = overlap / span.length * (rate * span.days);
        } else {
            // Here the rate is per hour: 5400 s at 50 gives 75.
            money = rate * overlap / 3600.0;
        }
        out[st.text(0)] += money;
    }
    return out;
}

std::map<QString, PricedEntryTime> Store::pricedEntryTime(double from, double to) {
    std::lock_guard lock(mutex_);
    return pricedEntryTimeLocked(from, to, nullptr);
}

std::map<QString, PricedEntryTime> Store::pricedEntryTime(double from, double to, const QString& project) {
    std::lock_guard lock(mutex_);
    return pricedEntryTimeLocked(from, to, &project);
}

std::map<QString, PricedEntryTime> Store::pricedEntryTimeLocked(double from, double to, const QString* project) {
    std::map<QString, PricedEntryTime> out;
    // An empty or reversed window, or a NaN bound, gives no result before anything is read.
    if (!(from < to)) return out;
    // Both reads walk seg_rate, so one project's rows are summed in the order all rows are (a
    // file whose index could not be made yet is read as the planner likes).
    const auto read = [&](bool indexed) {
        std::string sql = "SELECT project, category, MAX(start, ?), MIN(end, ?), entry_by_day, billed_days, start, "
                          "end, entry_rate FROM segments";
        if (indexed) sql += " INDEXED BY seg_rate";
        sql += " WHERE entry_rate > 0 AND end > ? AND start < ?";
        if (!project) return SqlStatement(db_, sql, {Val(from), Val(to), Val(from), Val(to)});
        // The project condition is appended last, so its value must be bound last, after the four
        // window bounds.
        return SqlStatement(db_, sql + " AND project = ?", {Val(from), Val(to), Val(from), Val(to), Val(*project)});
    };
    // INDEXED BY makes a statement fail to prepare when the index is missing, so this probe tells
    // whether read may name it. LIMIT 0 keeps it from fetching rows.
    const bool indexed =
        SqlStatement(db_, "SELECT 1 FROM segments INDEXED BY seg_rate WHERE entry_rate > 0 LIMIT 0").exec();
    SqlStatement st = read(indexed);
    while (st.next()) {
        const QString name = st.text(0);
        const auto category = fromRaw<Category>(st.text(1));
        // Skipped before the project's element is created, so a project with only such rows does
        // not appear. entryEarnings does not look at the task and still counts them.
        if (!category) continue;
        const double overlap = std::max(st.real(3) - st.real(2), 0.0);
        const double rate = st.real(8);
        PricedEntryTime& priced = out[name];
        priced.seconds[*category] += overlap;
        // What entryEarnings gives the row, by the same arithmetic.
        if (st.flag(4)) {
            const ByDaySpan span = byDaySpan(st.real(6), st.real(7), st.optReal(5));
            priced.money[*category] += overlap / span.length * (rate * span.days);
            // byDay repeats a part of the seconds already added above, so the two must not be
            // summed. A by-day entry of another task adds its money but nothing here.
            if (*category == Category::filming) {
                priced.byDay.seconds += overlap;
                priced.byDay.days += overlap / span.length * span.days;
            }
        } else {
            priced.money[*category] += rate * overlap / 3600.0;
        }
    }
    return out;
}

// Collects what falls inside both the window and the retainer's term, all over the same lo to hi.
// A window from 0 to 500 with a term from 200 to 900 covers 200 to 500. Without common time, or
// without seconds in it, the by-day and priced parts stay empty.
RetainerCover Store::retainerCoverLocked(const QString& project, const Retainer& retainer, double from, double to) {
    RetainerCover cover;
    const double lo = std::max(from, retainer.start);
    const double hi = std::min(to, retainer.termEnd());
    if (!(lo < hi)) return cover;
    cover.seconds = projectTotalsLocked(project, lo, hi);
    if (cover.seconds.empty()) return cover;
    if (const auto film = byDayFilmingLocked(lo, hi, &project); !film.empty()) cover.byDay = film.begin()->second;
    if (const auto own = pricedEntryTimeLocked(lo, hi, &project); !own.empty()) cover.own = own.begin()->second;
    return cover;
}

RetainerCover Store::retainerCover(const QString& project, const Retainer& retainer, double from, double to) {
    std::lock_guard lock(mutex_);
    return retainerCoverLocked(project, retainer, from, to);
}

// Every figure runs from 0 to to. A caller that already has the seconds passes them as upTo, and
// they must cover that same span, since the by-day and priced entries are read for it here.
Store::ProjectPrice Store::projectPriceLocked(const QString& project, double to, const CategorySeconds* upTo) {
    ProjectPrice out;
    out.cats = upTo ? *upTo : projectTotalsLocked(project, 0, to);
    // Billed from the seconds priced, not from time planned after them.
    out.info = projectInfoLocked(project, false);
    // Must come before priceLocked, so that the cost is worked out from the same seconds that are
    // returned in out.cats.
    if (out.info && rounds_) out.info->applyBilling(out.cats);
    std::optional<ByDayFilming> byDay;
    if (const auto film = byDayFilmingLocked(0, to, &project); !film.empty()) byDay = film.begin()->second;
    out.filmDays = *billedFilmDays(0, byDay);
    std::optional<PricedEntryTime> own;
    if (auto priced = pricedEntryTimeLocked(0, to, &project); !priced.empty()) own = std::move(priced.begin()->second);
    std::optional<Retainer> retainer;
    if (out.info && out.info->clientID) {
        SqlStatement st(db_,
                        "SELECT ret_on, ret_fee, ret_days, ret_amount, ret_start, ret_end, ret_used, ret_used_asof "
                        "FROM clients WHERE id=?",
                        {Val(*out.info->clientID)});
        // A retainer counts only if the client row exists and ret_on is not 0. Column 0 is that
        // switch, so the retainer's own columns start at 1.
        if (st.next() && st.int64(0) != 0) retainer = retainerAt(st, 1);
    }
    out.cost = priceLocked(project, to, out.info, out.cats, byDay, own ? &*own : nullptr, retainer);
    return out;
}

// Reads only the retainer's cover itself; the other figures must already be for the span from 0 to
// to. Whether the retainer is active is judged at the present moment, not at to.
ProjectCost Store::priceLocked(const QString& project, double to, const std::optional<ProjectInfo>& info,
                               const CategorySeconds& cats, const std::optional<ByDayFilming>& byDay,
                               const PricedEntryTime* own, const std::optional<Retainer>& retainer) {
    std::optional<RetainerCover> cover;
    if (retainer) cover = retainerCoverLocked(project, *retainer, 0, to);
    // The leading :: is needed to reach the free function, which the member of the same name would
    // otherwise hide.
    return ::projectPrice(info, cats, byDay, own, cover ? &*cover : nullptr, retainer && retainer->isActive(now()));
}

Store::ProjectPrice Store::projectPrice(const QString& project, double to) {
    std::lock_guard lock(mutex_);
    return projectPriceLocked(project, to, nullptr);
}
