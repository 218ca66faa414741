#include <sqlite3.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/local_calendar.h"
#include "store/sql_statement.h"
#include "store/start_order.h"
#include "store/store.h"

namespace {

// Adds one grouped sum to a map of seconds per task; unknown task texts are skipped and a
// negative sum counts as 0.
void addSeconds(CategorySeconds& map, const QString& categoryText, double sum) {
    const auto category = fromRaw<Category>(categoryText);
    if (!category) return;
    map[*category] += std::max(0.0, sum);
}

// The start of the local day after `dayStart`, falling back to 24 hours when the calendar gives
// no later instant.
double followingDay(double dayStart) {
    const double n = LocalCalendar::nextDay(dayStart);
    return n > dayStart ? n : dayStart + 86400.0;
}

}  // namespace

std::optional<qint64> Store::insertSegment(const QString& project, Category category, double start, double end,
                                           WriteProblem* problem) {
    std::lock_guard lock(mutex_);
    if (problem) *problem = WriteProblem::failed;
    if (!db_) return std::nullopt;
    SqlStatement st(db_, "INSERT INTO segments(project, category, start, end) VALUES (?,?,?,?)",
                    {project, rawValue(category), start, end});
    const bool done = st.exec();
    if (problem) *problem = writeProblemLocked(done && sqlite3_changes(db_) == 1);
    // The connection's last row id belongs to an earlier row when this insert added none.
    if (!done || sqlite3_changes(db_) != 1) return std::nullopt;
    return qint64(sqlite3_last_insert_rowid(db_));
}

// Only tracked rows are extended or closed: segment ids can be reused after rows are removed,
// so an id the tracker still holds may by then name a hand-added entry, which must stay as typed.
Store::WriteProblem Store::updateEnd(qint64 id, double end) {
    std::lock_guard lock(mutex_);
    return writeProblemLocked(sqlExec(db_, "UPDATE segments SET end=? WHERE id=? AND manual=0", {end, id}));
}

Store::WriteProblem Store::closeSegment(qint64 id, double end, const std::optional<QString>& reason) {
    std::lock_guard lock(mutex_);
    if (reason)
        return writeProblemLocked(
            sqlExec(db_, "UPDATE segments SET end=?, end_reason=? WHERE id=? AND manual=0", {end, *reason, id}));
    return writeProblemLocked(
        sqlExec(db_, "UPDATE segments SET end=?, end_reason=NULL WHERE id=? AND manual=0", {end, id}));
}

Store::WriteProblem Store::deleteSegment(qint64 id) {
    std::lock_guard lock(mutex_);
    return writeProblemLocked(sqlExec(db_, "DELETE FROM segments WHERE id=?", {id}));
}

Store::WriteProblem Store::deleteTrackedSegment(qint64 id, const QString& project, double start) {
    std::lock_guard lock(mutex_);
    return writeProblemLocked(sqlExec(db_, "DELETE FROM segments WHERE id=? AND manual=0 AND project=? AND start=?",
                                      {Val(id), Val(project), Val(start)}));
}

ProjectSeconds Store::totals(double from, double to) {
    std::lock_guard lock(mutex_);
    ProjectSeconds result;

    // A window that begins before every row (the all-time totals): every project whose rows all
    // lie inside it takes its tally as it is; the few others (time added ahead of `to`) are
    // read on their own, grouped the same way.
    const bool tallied = talliesLocked() && !tallies_.empty();
    if (tallied) {
        double earliest = tallies_.begin()->second.firstStart;
        for (const auto& [project, tally] : tallies_) earliest = std::min(earliest, tally.firstStart);
        const auto inside = [&](const Tally& t) { return holdsEveryRow(t, from, to); };
        const auto outside = std::count_if(tallies_.begin(), tallies_.end(),
                                           [&](const auto& entry) { return !inside(entry.second); });
        if (from <= earliest && outside <= 16) {
            // tallies_ is in name order, so every project goes in at the end.
            for (const auto& [project, tally] : tallies_) {
                if (inside(tally)) {
                    if (tally.sums.empty()) continue;
                    CategorySeconds& cats =
                        result.emplace_hint(result.end(), project, CategorySeconds{})->second;
                    for (const auto& [category, sum] : tally.sums)
                        cats.emplace_hint(cats.end(), category, std::max(0.0, sum));
                } else if (CategorySeconds part = projectTotalsLocked(project, from, to); !part.empty()) {
                    result.emplace_hint(result.end(), project, std::move(part));
                }
            }
            return result;
        }
    }

    // Any other window reads only the rows ending after its start: the index on the end keeps
    // today, this week and this month from walking years of history. Each project's sums are
    // then added up in the order of seg_project (task, start, end, id), the order every other
    // read of the same sums walks: a project's share is the same number, to the last bit, as
    // projectTotals gives for the window, and as the grouped read over all segments gives.
    struct Part {
        std::string project, category;
        double start, end;
        qint64 id;
        double seconds;
    };
    std::vector<Part> parts;
    const auto read = [&parts](sqlite3_stmt* st) {
        const auto text = [st](int col) {
            const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
            return p ? std::string(p, std::size_t(sqlite3_column_bytes(st, col))) : std::string();
        };
        parts.push_back(Part{text(0), text(1), sqlite3_column_double(st, 2), sqlite3_column_double(st, 3),
                             sqlite3_column_int64(st, 4), sqlite3_column_double(st, 5)});
    };
    const char* const byEnd =
        "SELECT project, category, start, end, id, MIN(end, ?) - MAX(start, ?) FROM segments INDEXED BY seg_end\n"
        "WHERE end > ? AND start < ?";
    const char* const plain =
        "SELECT project, category, start, end, id, MIN(end, ?) - MAX(start, ?) FROM segments\n"
        "WHERE end > ? AND start < ?";
    SqlStatement indexed(db_, byEnd, {to, from, from, to});
    SqlStatement fallback(db_, indexed.ok() ? nullptr : plain, {to, from, from, to});
    SqlStatement& st = indexed.ok() ? indexed : fallback;
    while (st.next()) read(st.handle());
    std::sort(parts.begin(), parts.end(), [](const Part& a, const Part& b) {
        if (int c = a.project.compare(b.project)) return c < 0;
        if (int c = a.category.compare(b.category)) return c < 0;
        if (a.start != b.start) return a.start < b.start;
        if (a.end != b.end) return a.end < b.end;
        return a.id < b.id;
    });
    for (std::size_t i = 0; i < parts.size();) {
        std::size_t j = i;
        double sum = 0;
        for (; j < parts.size() && parts[j].project == parts[i].project && parts[j].category == parts[i].category; ++j)
            sum += parts[j].seconds;
        if (const auto category = fromRaw<Category>(QString::fromStdString(parts[i].category)))
            result[QString::fromStdString(parts[i].project)][*category] += std::max(0.0, sum);
        i = j;
    }
    return result;
}

std::map<QString, double> Store::lastEdited() {
    std::lock_guard lock(mutex_);
    std::map<QString, double> result;
    if (talliesLocked()) {
        for (const auto& [project, tally] : tallies_)
            result.emplace_hint(result.end(), project, tally.lastEnd);  // in name order
        return result;
    }
    SqlStatement st(db_, "SELECT project, MAX(end) FROM segments GROUP BY project");
    while (st.next()) result[st.text(0)] = st.real(1);
    return result;
}

std::optional<double> Store::lastEditBefore(const QString& project, double to) {
    std::lock_guard lock(mutex_);
    SqlStatement st(db_, "SELECT MAX(MIN(end, ?)) FROM segments WHERE project=? AND start<?", {to, project, to});
    if (!st.next() || st.isNull(0)) return std::nullopt;
    return st.real(0);
}

std::optional<double> Store::lastEdit(const QString& project) {
    std::lock_guard lock(mutex_);
    if (oneProjectTalliesLocked()) {
        const auto it = tallies_.find(project);
        if (it == tallies_.end()) return std::nullopt;
        return it->second.lastEnd;
    }
    SqlStatement st(db_, "SELECT MAX(end) FROM segments WHERE project=?", {project});
    if (!st.next() || st.isNull(0)) return std::nullopt;
    return st.real(0);
}

std::map<QString, double> Store::firstSeen() {
    std::lock_guard lock(mutex_);
    std::map<QString, double> result;
    if (talliesLocked()) {
        for (const auto& [project, tally] : tallies_) result[project] = tally.firstStart;
        return result;
    }
    SqlStatement st(db_, "SELECT project, MIN(start) FROM segments GROUP BY project");
    while (st.next()) result[st.text(0)] = st.real(1);
    return result;
}

CategorySeconds Store::projectTotals(const QString& project, double from, double to) {
    std::lock_guard lock(mutex_);
    return projectTotalsLocked(project, from, to);
}

CategorySeconds Store::projectTotalsLocked(const QString& project, double from, double to) {
    CategorySeconds result;
    // A window that holds every row of the project (all time, and today's end for the live
    // project) takes its tally: the same sums, kept up to date as the rows change.
    if (oneProjectTalliesLocked()) {
        const auto it = tallies_.find(project);
        if (it == tallies_.end()) return result;  // the project has no rows
        const Tally& t = it->second;
        if (!reachesInto(t, from, to)) return result;
        if (holdsEveryRow(t, from, to)) {
            for (const auto& [category, sum] : t.sums) result.emplace_hint(result.end(), category, std::max(0.0, sum));
            return result;
        }
        // Any other window of a project whose newest row is being lengthened: the other rows'
        // sums are read once, and the row's part inside the window is added to its task's sum,
        // last, as the grouped read adds it.
        if (t.tail) {
            const TallyTail& tail = *t.tail;
            const auto withTail = [&](const WindowPart& part) {
                std::map<QByteArray, double> sums = part.otherSums;
                if (tail.end > from && tail.start < to) {
                    const double length = std::min(tail.end, to) - std::max(tail.start, from);
                    const auto [it, added] = sums.try_emplace(rawValue(tail.category).toUtf8(), length);
                    if (!added) it->second = it->second + length;
                }
                for (const auto& [text, sum] : sums) addSeconds(result, QString::fromUtf8(text), sum);
                return result;
            };
            WindowPart& part = windowParts_[{project, from}];
            if (windowPartDue(t, part, to)) {
                part = WindowPart{t.generation, to, {}};
                if (const KeptRows* kept = keptRowsLocked(project)) {
                    part.otherSums = std::move(keptWindowSums(*kept, tail.id, {{from, to}}).front());
                    return withTail(part);
                }
                SqlStatement st(db_,
                                "SELECT category, SUM(MIN(end, ?) - MAX(start, ?)) FROM segments INDEXED BY seg_project\n"
                                "WHERE project=? AND end > ? AND start < ? AND id<>? GROUP BY category",
                                {to, from, project, from, to, Val(tail.id)});
                if (!st.ok()) {
                    windowParts_.clear();
                    return projectWindowLocked(project, from, to);
                }
                while (st.next()) {
                    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st.handle(), 0));
                    part.otherSums[QByteArray(text ? text : "")] = st.real(1);
                }
            }
            return withTail(part);
        }
    }
    return projectWindowLocked(project, from, to);
}

std::vector<CategorySeconds> Store::projectWindowTotals(const QString& project,
                                                        const std::vector<std::pair<double, double>>& windows) {
    std::lock_guard lock(mutex_);
    std::vector<CategorySeconds> result(windows.size());
    bool ordered = true;
    for (std::size_t i = 0; i < windows.size() && ordered; ++i)
        ordered = windows[i].first < windows[i].second && (i == 0 || windows[i - 1].second <= windows[i].first);
    std::vector<KeptRow> read;
    const KeptRows* kept = ordered ? copyRowsLocked(project) : nullptr;
    if (!ordered || (!kept && readIndexRowsLocked(project, read) != IndexRows::read)) {
        for (std::size_t i = 0; i < windows.size(); ++i)
            result[i] = projectTotalsLocked(project, windows[i].first, windows[i].second);
        return result;
    }
    const std::vector<KeptRow>& rows = kept ? kept->rows : read;
    // Each window's sum per task adds its rows' parts in the index's order, from 0, as the grouped
    // read's SUM(MIN(end, to) - MAX(start, from)) does. A row only visits the windows it overlaps.
    std::vector<double> sums(windows.size(), 0.0);
    std::vector<char> seen(windows.size(), 0);
    std::vector<std::size_t> touched;  // the windows the current task has rows in, in order
    const auto flush = [&](const std::string& category) {
        const QString text = QString::fromUtf8(category.data(), qsizetype(category.size()));
        for (std::size_t i : touched) {
            addSeconds(result[i], text, sums[i]);
            sums[i] = 0.0;
            seen[i] = 0;
        }
        touched.clear();
    };
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const KeptRow& row = rows[r];
        auto it = std::upper_bound(windows.begin(), windows.end(), row.start,
                                   [](double start, const std::pair<double, double>& w) { return start < w.second; });
        for (; it != windows.end() && it->first < row.end; ++it) {
            const auto& [from, to] = *it;
            if (!(row.end > from && row.start < to)) continue;
            const std::size_t i = std::size_t(it - windows.begin());
            if (!seen[i]) {
                seen[i] = 1;
                touched.push_back(i);
            }
            sums[i] += std::min(row.end, to) - std::max(row.start, from);
        }
        if (r + 1 == rows.size() || rows[r + 1].category != row.category) flush(row.category);
    }
    return result;
}

bool Store::reachesInto(const Tally& t, double from, double to) { return t.lastEnd > from && t.firstStart < to; }

bool Store::holdsEveryRow(const Tally& t, double from, double to) {
    return from <= t.firstStart && t.firstEnd > from && t.lastStart < to && t.lastEnd <= to;
}

bool Store::windowPartDue(const Tally& t, const WindowPart& part, double to) {
    const TallyTail& tail = *t.tail;
    const bool othersSettled = tail.othersEmpty || (tail.otherLastEnd < to && tail.otherLastEnd < part.to);
    return part.generation != t.generation || !(part.to == to || othersSettled);
}

void Store::readWindowPartsLocked(const QString& project, const std::vector<std::pair<double, double>>& windows) {
    if (!oneProjectTalliesLocked()) return;
    const auto it = tallies_.find(project);
    if (it == tallies_.end() || !it->second.tail) return;
    const Tally& t = it->second;
    // The windows projectTotalsLocked would read from SQL: neither empty nor holding every row.
    std::vector<std::pair<double, double>> due;
    for (const auto& [from, to] : windows) {
        if (!reachesInto(t, from, to) || holdsEveryRow(t, from, to)) continue;
        const auto part = windowParts_.find({project, from});
        if (part == windowParts_.end() || windowPartDue(t, part->second, to)) due.emplace_back(from, to);
    }
    // Rows that cannot be kept leave each window to its own grouped read.
    const KeptRows* kept = due.empty() ? nullptr : keptRowsLocked(project);
    if (!kept) return;
    std::vector<std::map<QByteArray, double>> sums = keptWindowSums(*kept, t.tail->id, due);
    for (std::size_t i = 0; i < due.size(); ++i)
        windowParts_[{project, due[i].first}] = WindowPart{t.generation, due[i].second, std::move(sums[i])};
}

CategorySeconds Store::projectWindowLocked(const QString& project, double from, double to) {
    CategorySeconds result;
    if (const KeptRows* kept = copyRowsLocked(project)) {
        const std::vector<std::map<QByteArray, double>> sums = keptWindowSums(*kept, std::nullopt, {{from, to}});
        for (const auto& [text, sum] : sums.front()) addSeconds(result, QString::fromUtf8(text), sum);
        return result;
    }
    SqlStatement st(db_,
                    "SELECT category, SUM(MIN(end, ?) - MAX(start, ?)) FROM segments INDEXED BY seg_project\n"
                    "WHERE project=? AND end > ? AND start < ? GROUP BY category",
                    {to, from, project, from, to});
    while (st.next()) addSeconds(result, st.text(0), st.real(1));
    return result;
}

std::vector<SegmentRow> Store::segments(double from, double to) {
    std::lock_guard lock(mutex_);
    std::vector<SegmentRow> rows;
    const auto read = [&rows](SqlStatement& st) {
        while (st.next()) {
            const auto category = fromRaw<Category>(st.text(2));
            if (!category) continue;
            SegmentRow row;
            row.id = st.int64(0);
            row.project = st.text(1);
            row.category = *category;
            row.start = st.real(3);
            row.end = st.real(4);
            row.manual = st.flag(5);
            row.note = st.text(6);
            row.reason = st.optText(7);
            rows.push_back(std::move(row));
        }
    };
    // A window anywhere in the history reads only its own rows: those starting at most a day
    // before it (a range of the start index), and before them the few longer rows that began
    // earlier and still reach into it. Both parts are ordered by start and the second starts
    // where the first ends, so together they keep the start order.
    constexpr double day = 86400;
    const double near = from - day;
    SqlStatement longer(db_,
                        "SELECT id, project, category, start, end, manual, note, end_reason FROM segments "
                        "INDEXED BY seg_len WHERE end - start > ? AND start < ? AND end > ? AND start < ? "
                        "ORDER BY start",
                        {day, near, from, to});
    if (longer.ok()) {
        read(longer);
        SqlStatement recent(db_,
                            "SELECT id, project, category, start, end, manual, note, end_reason FROM segments "
                            "INDEXED BY seg_time WHERE start >= ? AND start < ? AND end > ? ORDER BY start",
                            {near, to, from});
        if (recent.ok()) {
            read(recent);
            return rows;
        }
        rows.clear();
    }
    SqlStatement st(db_,
                    "SELECT id, project, category, start, end, manual, note, end_reason FROM segments "
                    "WHERE end > ? AND start < ? ORDER BY start",
                    {from, to});
    read(st);
    return rows;
}

std::vector<SegmentRow> Store::projectSegments(const QString& project, double from, double to) {
    std::lock_guard lock(mutex_);
    std::vector<SegmentRow> rows;
    SqlStatement st(db_,
                    "SELECT id, category, start, end, manual, note FROM segments\n"
                    "WHERE project=? AND end > ? AND start < ? ORDER BY start",
                    {project, from, to});
    while (st.next()) {
        const auto category = fromRaw<Category>(st.text(1));
        if (!category) continue;
        SegmentRow row;
        row.id = st.int64(0);
        row.project = project;
        row.category = *category;
        row.start = st.real(2);
        row.end = st.real(3);
        row.manual = st.flag(4);
        row.note = st.text(5);
        rows.push_back(std::move(row));
    }
    return rows;
}

namespace {

// Adds the local days that [s, e) touches (at most 60). `day`..`next` is the day found last:
// rows come mostly in time order, so most rows need no calendar look-up.
void addTouchedDays(std::set<double>& days, double s, double e, double& day, double& next) {
    for (int n = 0; s < e && n < 60; ++n) {
        if (!(day <= s && s < next)) {
            day = LocalCalendar::startOfDay(s);
            next = followingDay(day);
            days.insert(day);
        }
        s = next;
    }
}

}  // namespace

std::size_t Store::keepDaysLocked(Tally& t, const QString& project) {
    if (t.days) return 0;
    std::set<double> own;
    double d = 0, n = 0;
    std::size_t rows = 0;
    SqlStatement st(db_, "SELECT start, end FROM segments WHERE project=?", {project});
    for (; st.next(); ++rows) addTouchedDays(own, st.real(0), st.real(1), d, n);
    t.days = std::move(own);
    return rows;
}

bool Store::keepWorkedDays(const std::set<QString>& projects, std::size_t rows) {
    std::lock_guard lock(mutex_);
    // Never a count of every project here: with that count due, the next refresh takes it.
    if (!db_ || !oneProjectTalliesLocked()) return true;
    std::size_t read = 0;
    for (const QString& project : projects) {
        const auto it = tallies_.find(project);
        if (it == tallies_.end() || it->second.days) continue;
        if (read >= rows) return false;
        read += keepDaysLocked(it->second, project);
    }
    return true;
}

std::set<double> Store::workedDays(const std::set<QString>& projects, double from, double to) {
    std::set<double> days;
    if (projects.empty() || !(from < to)) return days;
    double day = 0, next = 0;  // no day found yet
    std::vector<std::pair<double, double>> spans;
    {
        std::lock_guard lock(mutex_);
        // Projects whose every row lies inside the window give the days of their whole history,
        // kept with their tally; only the others need the window's rows.
        std::set<QString> partial;
        // Whether the window holds each partial project's first row: its rows outside lie
        // after the window (one planned ahead, say), and most of its rows are inside.
        bool fromTheirStart = true;
        if (talliesLocked()) {
            for (const QString& project : projects) {
                const auto it = tallies_.find(project);
                if (it == tallies_.end()) continue;  // no rows at all
                Tally& t = it->second;
                if (!holdsEveryRow(t, from, to)) {
                    partial.insert(project);
                    fromTheirStart = fromTheirStart && from <= t.firstStart;
                    continue;
                }
                keepDaysLocked(t, project);
                days.insert(t.days->begin(), t.days->end());
            }
        } else {
            partial = projects;
        }
        if (partial.empty()) return days;
        if (fromTheirStart && partial.size() <= 16 && partial.size() < projects.size()) {
            // A window from the history's start that holds all but a few projects' every row:
            // their rows are read through the project index, not the window's rows of every
            // project (all of them, for the All tab).
            for (const QString& project : partial) {
                SqlStatement st(db_, "SELECT start, end FROM segments WHERE project=? AND end > ? AND start < ?",
                                {project, from, to});
                while (st.next()) spans.emplace_back(st.real(0), st.real(1));
            }
        } else {
            SqlStatement st(db_, "SELECT project, start, end FROM segments WHERE end > ? AND start < ?", {from, to});
            while (st.next()) {
                if (partial.count(st.text(0))) spans.emplace_back(st.real(1), st.real(2));
            }
        }
    }
    for (const auto& [start, end] : spans) addTouchedDays(days, std::max(from, start), std::min(to, end), day, next);
    return days;
}

bool Store::workedOn(const std::set<QString>& projects, double from, double to, double day) {
    if (projects.empty() || !(from < to)) return false;
    const double lo = std::max(from, day), hi = std::min(to, followingDay(day));
    if (!(lo < hi)) return false;
    std::vector<std::pair<double, double>> spans;
    {
        std::lock_guard lock(mutex_);
        // Only rows ending after the day's start can reach into it: the index on the end keeps
        // the read to the day's rows.
        const char* const byEnd = "SELECT project, start, end FROM segments INDEXED BY seg_end WHERE end > ? AND start < ?";
        const char* const plain = "SELECT project, start, end FROM segments WHERE end > ? AND start < ?";
        SqlStatement indexed(db_, byEnd, {lo, hi});
        SqlStatement fallback(db_, indexed.ok() ? nullptr : plain, {lo, hi});
        SqlStatement& st = indexed.ok() ? indexed : fallback;
        while (st.next())
            if (projects.count(st.text(0))) spans.emplace_back(st.real(1), st.real(2));
    }
    // Each row walks its days from its start inside the window, at most 60 of them, as in
    // workedDays: a row that began long before the day may stop short of it.
    for (const auto& [start, end] : spans) {
        std::set<double> days;
        double d = 0, n = 0;
        addTouchedDays(days, std::max(from, start), std::min(to, end), d, n);
        if (days.count(day)) return true;
    }
    return false;
}

std::vector<std::pair<double, double>> Store::projectSpansLocked(const QString& project, bool ordered) {
    std::vector<std::pair<double, double>> spans;
    // The rows come task by task, each task's in start order (runs: where each task's begin, and
    // the end); merged by start (start_order.h).
    std::vector<std::size_t> runs{0};
    const auto inStartOrder = [&spans, &runs, ordered] {
        runs.push_back(spans.size());
        if (!ordered || runs.size() <= 2) return std::move(spans);
        std::vector<std::pair<double, double>> merged;
        merged.reserve(spans.size());
        for (const std::size_t i : mergedStartOrder(runs, [&spans](std::size_t i) { return spans[i].first; }))
            merged.push_back(spans[i]);
        return merged;
    };
    if (const KeptRows* kept = copyRowsLocked(project)) {
        spans.reserve(kept->rows.size());
        for (std::size_t i = 0; i < kept->rows.size(); ++i) {
            if (i > 0 && kept->rows[i].category != kept->rows[i - 1].category) runs.push_back(i);
            spans.emplace_back(kept->rows[i].start, kept->rows[i].end);
        }
        return inStartOrder();
    }
    if (ordered) {
        // The project's rows by its index.
        SqlStatement st(db_, "SELECT category, start, end FROM segments INDEXED BY seg_project WHERE project=?",
                        {project});
        if (st.ok()) {
            std::string last;
            while (st.next()) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st.handle(), 0));
                const std::string_view category(text ? text : "", std::size_t(sqlite3_column_bytes(st.handle(), 0)));
                if (category != last) {
                    last.assign(category);
                    if (runs.back() != spans.size()) runs.push_back(spans.size());
                }
                spans.emplace_back(st.real(1), st.real(2));
            }
            return inStartOrder();
        }
    }
    SqlStatement st(db_,
                    ordered ? "SELECT start, end FROM segments WHERE project=? ORDER BY start"
                            : "SELECT start, end FROM segments WHERE project=?",
                    {project});
    while (st.next()) spans.emplace_back(st.real(0), st.real(1));
    return spans;
}

std::map<double, double> Store::projectDayTotals(const QString& project, double to) {
    std::vector<std::pair<double, double>> spans;
    {
        std::lock_guard lock(mutex_);
        spans = projectSpansLocked(project, true);
    }
    std::map<double, double> result;
    // The rows come in time order: the day found last holds most of them, so the calendar is
    // asked once per day, not once per row.
    double day = 0, next = 0;  // no day found yet
    auto sum = result.end();
    for (auto [start, end] : spans) {
        end = std::min(end, to);
        if (!(start < end) || end - start < 1.0) continue;
        double l = start;
        for (int n = 0; n < 60; ++n) {
            if (!(day <= l && l < next)) {
                day = LocalCalendar::startOfDay(l);
                next = followingDay(day);
                sum = result.try_emplace(day, 0.0).first;
            }
            sum->second += std::max(0.0, std::min(next, end) - l);
            if (!(end > next)) break;
            l = next;
        }
    }
    return result;
}

std::vector<double> Store::projectDays(const QString& project) {
    std::vector<std::pair<double, double>> spans;
    {
        std::lock_guard lock(mutex_);
        spans = projectSpansLocked(project, false);
    }
    std::set<double> days;
    for (const auto& [start, end] : spans) {
        if (!(end - start >= 1.0)) continue;
        const double last = LocalCalendar::startOfDay(end - 1.0);
        double d = LocalCalendar::startOfDay(start);
        for (int n = 0; n < 40 && d <= last; ++n) {
            days.insert(d);
            const double next = LocalCalendar::nextDay(d);
            if (!(next > d)) break;
            d = next;
        }
    }
    return std::vector<double>(days.begin(), days.end());
}

std::vector<std::pair<double, double>> Store::uncountedSpans(double from, double to) {
    std::lock_guard lock(mutex_);
    std::vector<std::pair<double, double>> out;
    if (!(from < to)) return out;
    double at = from;
    SqlStatement st(db_, "SELECT start, end FROM segments WHERE end > ? AND start < ? ORDER BY start",
                    {Val(from), Val(to)});
    while (st.next() && at < to) {
        const double start = st.real(0);
        const double end = st.real(1);
        if (start > at) out.emplace_back(at, std::min(start, to));
        at = std::max(at, end);
    }
    if (at < to) out.emplace_back(at, to);
    return out;
}
