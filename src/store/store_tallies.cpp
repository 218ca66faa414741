// The per-project all-time tallies behind lastEdited, firstSeen, allProjectInfo and the
// all-time totals.
#include "store/store.h"

#include "foundation/local_calendar.h"
#include "store/sql_statement.h"

// The pre-update hook shows a row's old and new values; the system SQLite is built with it.
#define SQLITE_ENABLE_PREUPDATE_HOOK 1
#include <sqlite3.h>

#include <algorithm>
#include <limits>
#include <string_view>
#include <thread>

void Store::widenSpan(Tally& tally, bool fresh, double firstStart, double lastStart, double firstEnd, double lastEnd) {
    if (fresh) {
        tally.firstStart = firstStart;
        tally.lastStart = lastStart;
        tally.firstEnd = firstEnd;
        tally.lastEnd = lastEnd;
    } else {
        tally.firstStart = std::min(tally.firstStart, firstStart);
        tally.lastStart = std::max(tally.lastStart, lastStart);
        tally.firstEnd = std::min(tally.firstEnd, firstEnd);
        tally.lastEnd = std::max(tally.lastEnd, lastEnd);
    }
}

// One grouped row (project, task) or (task) of the tally reads, from column `first` on:
// task, SUM(end - start), MIN(start), MAX(start), MIN(end), MAX(end).
void Store::addTallyGroup(Tally& tally, bool fresh, const SqlStatement& st, int first) {
    widenSpan(tally, fresh, st.real(first + 2), st.real(first + 3), st.real(first + 4), st.real(first + 5));
    if (const auto category = fromRaw<Category>(st.text(first))) tally.sums[*category] = st.real(first + 1);
}

namespace {

// Both reads walk seg_project, so every (project, task) group is summed in the same row order
// as the grouped reads over all segments.
const char* const kAllTallies =
    "SELECT project, category, SUM(end - start), MIN(start), MAX(start), MIN(end), MAX(end) "
    "FROM segments GROUP BY project, category";
const char* const kOneTally =
    "SELECT category, SUM(end - start), MIN(start), MAX(start), MIN(end), MAX(end) "
    "FROM segments INDEXED BY seg_project WHERE project=? GROUP BY category";
// The same without one row, walked in the same order, so adding that row's length to the sum of
// its task gives the grouped read's figure to the last bit, as long as the row comes last.
const char* const kOneTallyWithout =
    "SELECT category, SUM(end - start), MIN(start), MAX(start), MIN(end), MAX(end) "
    "FROM segments INDEXED BY seg_project WHERE project=? AND id<>? GROUP BY category";

// One row's values as the pre-update hook sees them (old or new).
struct HookRow {
    QString project;
    std::string_view category;
    double start = 0;
    double end = 0;
    bool filmByDay = false;
    bool tracked = false;  // manual = 0
    bool plain = false;    // a text task and numeric instants
};

std::string_view valueText(sqlite3_value* v) {
    if (!v) return {};
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return p ? std::string_view(p, std::size_t(sqlite3_value_bytes(v))) : std::string_view();
}

bool readHookRow(sqlite3* db, bool newValues, HookRow& row) {
    if (sqlite3_preupdate_count(db) < 10) return false;
    const auto get = [&](int col) {
        sqlite3_value* v = nullptr;
        const int rc = newValues ? sqlite3_preupdate_new(db, col, &v) : sqlite3_preupdate_old(db, col, &v);
        return rc == SQLITE_OK ? v : nullptr;
    };
    const std::string_view project = valueText(get(1));
    row.project = QString::fromUtf8(project.data(), qsizetype(project.size()));
    row.category = valueText(get(2));
    sqlite3_value* start = get(3);
    sqlite3_value* end = get(4);
    sqlite3_value* byDay = get(9);
    sqlite3_value* manual = get(5);
    row.tracked = manual && sqlite3_value_int64(manual) == 0;
    row.start = start ? sqlite3_value_double(start) : 0;
    row.end = end ? sqlite3_value_double(end) : 0;
    row.filmByDay = row.category == "Filming" && byDay && sqlite3_value_int64(byDay) == 1;
    const auto numeric = [](sqlite3_value* v) {
        const int type = v ? sqlite3_value_type(v) : SQLITE_NULL;
        return type == SQLITE_FLOAT || type == SQLITE_INTEGER;
    };
    sqlite3_value* category = get(2);
    row.plain = category && sqlite3_value_type(category) == SQLITE_TEXT && numeric(start) && numeric(end);
    return true;
}

}  // namespace

void Store::onSegmentChanged(void* store, int /*op*/, const char* /*database*/, const char* table,
                             long long /*rowid*/) {
    Store& self = *static_cast<Store*>(store);
    ++self.changes_;
    if (!table) return;
    const std::string_view name(table);
    if (self.rowRunPending_ && name == "segments") self.rowRun_->to = self.changes_;
    self.rowRunPending_ = false;
    if (name == "projects" || name == "extras") {
        self.projectRows_.reset();
        self.extraAmounts_.reset();
    }
    // Rows of segments are followed before they change (beforeSegmentChange).
}

void Store::beforeSegmentChange(void* store, sqlite3* db, int op, const char* /*database*/, const char* table,
                                long long oldRowid, long long newRowid) {
    if (!table || std::string_view(table) != "segments") return;
    Store& self = *static_cast<Store*>(store);
    ++self.changes_;
    HookRow before, after;
    const bool hasBefore = op != SQLITE_INSERT && readHookRow(db, false, before);
    const bool hasAfter = op != SQLITE_DELETE && readHookRow(db, true, after);
    if ((op != SQLITE_INSERT && !hasBefore) || (op != SQLITE_DELETE && !hasAfter)) {
        self.dropTalliesLocked();
        return;
    }
    if ((hasBefore && before.filmByDay) || (hasAfter && after.filmByDay)) self.filmRows_.reset();

    const auto change = [](const HookRow& row, long long id) {
        return KeptChange{id, row.project, row.category, row.start, row.end, row.plain};
    };
    self.keepChangeLocked(hasBefore ? std::optional(change(before, oldRowid)) : std::nullopt,
                          hasAfter ? std::optional(change(after, newRowid)) : std::nullopt);
    const bool endMoved = op == SQLITE_UPDATE && oldRowid == newRowid && before.project == after.project &&
                          before.category == after.category && before.start == after.start;

    // A run of changes to one project's tracked rows, for rowChangesSince.
    const bool tracked = (!hasBefore || (before.tracked && before.plain)) && (!hasAfter || (after.tracked && after.plain));
    if (tracked && (!hasBefore || !hasAfter || before.project == after.project)) {
        double earliest = 0, latest = 0;
        bool post = true, first = true;
        const auto span = [&](double a, double b) {
            earliest = first ? std::min(a, b) : std::min({earliest, a, b});
            latest = first ? std::max(a, b) : std::max({latest, a, b});
            first = false;
        };
        const auto isPostText = [](std::string_view text) {
            const auto category = fromRaw<Category>(QString::fromUtf8(text.data(), qsizetype(text.size())));
            return category && isPost(*category);
        };
        if (endMoved) {
            span(before.end, after.end);
        } else {
            if (hasBefore) span(before.start, before.end);
            if (hasAfter) span(after.start, after.end);
        }
        if (hasBefore) post = post && isPostText(before.category);
        if (hasAfter) post = post && isPostText(after.category);
        const QString& project = hasBefore ? before.project : after.project;
        const quint64 prior = self.changes_ - 1;
        std::optional<RowChangeRun>& run = self.rowRun_;
        if (run && run->to == prior && run->changes.project == project) {
            run->changes.earliest = std::min(run->changes.earliest, earliest);
            run->changes.latest = std::max(run->changes.latest, latest);
            run->changes.post = run->changes.post && post;
        } else {
            run = RowChangeRun{prior, prior, RowChanges{project, earliest, latest, post, 0}, false};
        }
        self.rowRunPending_ = true;
    }

    if (endMoved) {
        // Only the end moved (or a column the tallies do not read).
        self.movingRow_[after.project] = newRowid;
        if (!self.talliesValid_ || self.changedProjects_.count(after.project)) return;
        const auto it = self.tallies_.find(after.project);
        if (it != self.tallies_.end() && it->second.tail && it->second.tail->id == newRowid) {
            Tally& tally = it->second;
            TallyTail& tail = *tally.tail;
            if (tally.days && !(after.end >= before.end && LocalCalendar::startOfDay(after.end) ==
                                                              LocalCalendar::startOfDay(before.end)))
                tally.days.reset();
            tail.end = after.end;
            applyTail(tally);
            return;
        }
        self.changedProjects_.insert(after.project);
        return;
    }
    if (hasBefore) {
        self.changedProjects_.insert(before.project);
        const auto moving = self.movingRow_.find(before.project);
        if (moving != self.movingRow_.end() && moving->second == oldRowid) self.movingRow_.erase(moving);
    }
    if (hasAfter) self.changedProjects_.insert(after.project);
}

void Store::onRollback(void* store) {
    // Rows followed inside the transaction may be back as they were: count everything again.
    Store& self = *static_cast<Store*>(store);
    self.dropTalliesLocked();
    self.projectRows_.reset();
    self.extraAmounts_.reset();
}

void Store::applyTail(Tally& tally) {
    const TallyTail& t = *tally.tail;
    tally.sums = t.otherSums;
    const double length = t.end - t.start;
    const auto [it, added] = tally.sums.try_emplace(t.category, length);
    if (!added) it->second = it->second + length;
    if (!t.othersEmpty) widenSpan(tally, true, t.otherFirstStart, t.otherLastStart, t.otherFirstEnd, t.otherLastEnd);
    widenSpan(tally, t.othersEmpty, t.start, t.start, t.end, t.end);
}

bool Store::recountProjectLocked(const QString& project) {
    // The row whose end moves is kept apart when it is the last of its task in the walk's order.
    if (const auto moving = movingRow_.find(project); moving != movingRow_.end()) {
        // The tracker's project: its rows are kept, and counted again from memory.
        if (const KeptRows* kept = keptRowsLocked(project)) {
            Tally tally;
            if (tallyFromKept(*kept, moving->second, tally))
                tallies_[project] = std::move(tally);
            else
                tallies_.erase(project);
            return true;
        }
        std::optional<TallyTail> tail;
        {
            SqlStatement row(db_, "SELECT category, start, end FROM segments WHERE id=? AND project=?",
                             {Val(moving->second), Val(project)});
            if (row.next()) {
                if (const auto category = fromRaw<Category>(row.text(0)))
                    tail = TallyTail{moving->second, *category, row.real(1), row.real(2)};
            }
        }
        if (tail) {
            Tally others;
            bool fresh = true;
            bool last = true;
            SqlStatement st(db_, kOneTallyWithout, {Val(project), Val(tail->id)});
            if (!st.ok()) return false;
            while (st.next()) {
                addTallyGroup(others, fresh, st, 0);
                fresh = false;
                if (fromRaw<Category>(st.text(0)) == tail->category && !(st.real(3) < tail->start)) last = false;
            }
            if (last) {
                tail->otherSums = std::move(others.sums);
                tail->othersEmpty = fresh;
                tail->otherFirstStart = others.firstStart;
                tail->otherLastStart = others.lastStart;
                tail->otherFirstEnd = others.firstEnd;
                tail->otherLastEnd = others.lastEnd;
                Tally tally;
                tally.tail = std::move(tail);
                tally.generation = ++tallyGenerations_;
                applyTail(tally);
                tallies_[project] = std::move(tally);
                return true;
            }
        } else {
            movingRow_.erase(moving);
        }
    }
    Tally tally;
    bool fresh = true;
    SqlStatement st(db_, kOneTally, {Val(project)});
    if (!st.ok()) return false;
    while (st.next()) {
        addTallyGroup(tally, fresh, st, 0);
        fresh = false;
    }
    if (fresh)
        tallies_.erase(project);
    else
        tallies_[project] = std::move(tally);
    return true;
}

void Store::dropTalliesLocked() {
    ++changes_;  // also for changes no hook reports (a table emptied at once)
    talliesValid_ = false;
    tallies_.clear();
    changedProjects_.clear();
    windowParts_.clear();
    filmRows_.reset();
    kept_.reset();
}

Store::ReadBatch::ReadBatch(Store& store) : store_(store) {
    std::lock_guard lock(store_.mutex_);
    if (store_.batchDepth_++ == 0) {
        store_.batchThread_ = std::this_thread::get_id();
        store_.batchAsked_ = false;
    }
}

Store::ReadBatch::~ReadBatch() {
    std::lock_guard lock(store_.mutex_);
    if (--store_.batchDepth_ == 0) store_.batchThread_ = {};
}

void Store::checkDataVersionLocked() {
    if (batchDepth_ > 0 && batchThread_ == std::this_thread::get_id()) {
        if (batchAsked_) return;
        batchAsked_ = true;
    }
    ++commitChecks_;
    // Another connection's commit changes data_version; ours do not, they reach the hook.
    // Asked several times a second, so the statement is kept prepared.
    if (!dataVersionStmt_) sqlite3_prepare_v2(db_, "PRAGMA data_version", -1, &dataVersionStmt_, nullptr);
    qint64 version = -1;
    if (dataVersionStmt_) {
        if (sqlite3_step(dataVersionStmt_) == SQLITE_ROW) version = sqlite3_column_int64(dataVersionStmt_, 0);
        sqlite3_reset(dataVersionStmt_);
    }
    if (version == dataVersion_ && version != -1) return;
    dropTalliesLocked();
    projectRows_.reset();
    extraAmounts_.reset();
    dataVersion_ = version;
}

bool Store::talliesLocked() {
    if (!db_) return false;
    checkDataVersionLocked();

    if (!talliesValid_) {
        if (readOnlyCopy_) return false;
        tallies_.clear();
            changedProjects_.clear();
        if (!countAllTallies(db_, tallies_)) {
            tallies_.clear();
            return false;
        }
        talliesValid_ = true;
        return true;
    }

    if (changedProjects_.empty()) return true;
    const std::set<QString> projects = std::move(changedProjects_);
    changedProjects_.clear();
    for (const QString& project : projects) {
        if (!recountProjectLocked(project)) {
            dropTalliesLocked();
            return false;
        }
    }
    return true;
}

ProjectSeconds Store::allTimeSecondsLocked() {
    ProjectSeconds allTime;
    if (talliesLocked()) {
        for (const auto& [project, tally] : tallies_) {
            if (tally.sums.empty()) continue;
            CategorySeconds& cats = allTime[project];
            for (const auto& [category, sum] : tally.sums) cats[category] = std::max(0.0, sum);
        }
        return allTime;
    }
    SqlStatement st(db_, "SELECT project, category, SUM(end - start) FROM segments GROUP BY project, category");
    while (st.next()) {
        const auto category = fromRaw<Category>(st.text(1));
        if (!category) continue;
        allTime[st.text(0)][*category] += std::max(0.0, st.real(2));
    }
    return allTime;
}

void Store::installChangeHooksLocked() {
    sqlite3_update_hook(db_, &Store::onSegmentChanged, this);
    sqlite3_preupdate_hook(db_, &Store::beforeSegmentChange, this);
    sqlite3_rollback_hook(db_, &Store::onRollback, this);
}

quint64 Store::changeStamp() {
    std::lock_guard lock(mutex_);
    if (db_) checkDataVersionLocked();
    return changes_;
}

double Store::latestInstant() {
    std::lock_guard lock(mutex_);
    if (!db_) return 0;
    checkDataVersionLocked();
    if (latest_ && latest_->first == changes_) return latest_->second;
    if (rowRun_ && rowRun_->to == changes_ && rowRun_->othersKnown && kept_ && kept_->usable &&
        kept_->project == rowRun_->changes.project) {
        // Only the kept project's rows changed since the others and the extras were read.
        double latest = rowRun_->changes.othersLatest;
        for (const KeptRow& row : kept_->rows) latest = std::max(latest, row.end);
        latest_ = std::pair{changes_, latest};
        return latest;
    }
    double latest = 0;
    for (const char* sql : {"SELECT MAX(end) FROM segments", "SELECT MAX(date) FROM extras"}) {
        SqlStatement st(db_, sql);
        if (st.next()) latest = std::max(latest, st.real(0));
    }
    latest_ = std::pair{changes_, latest};
    return latest;
}

Store::Settled Store::settledAt(double t, const QString* except) {
    constexpr double none = std::numeric_limits<double>::infinity();
    if (latestInstant() < t) return {true, none};
    std::lock_guard lock(mutex_);
    if (!db_) return {};
    checkDataVersionLocked();
    // Read at an earlier clock with nothing changed since: no row or extra lies between.
    if (!except && settled_ && settled_->stamp == changes_ && settled_->from <= t && t + 1 < settled_->until)
        return {true, settled_->until};
    // The rows of `except`, when given, are left out.
    std::vector<Val> second{t, t + 1};
    if (except) second.emplace_back(*except);
    SqlStatement running(db_,
                         except ? "SELECT 1 FROM segments INDEXED BY seg_end WHERE end >= ? AND start <= ? AND project <> ? LIMIT 1"
                                : "SELECT 1 FROM segments INDEXED BY seg_end WHERE end >= ? AND start <= ? LIMIT 1",
                         second);
    if (!running.ok() || running.next()) return {};
    SqlStatement extra(db_, "SELECT 1 FROM extras WHERE date >= ? AND date <= ? LIMIT 1", {t, t + 1});
    if (!extra.ok() || extra.next()) return {};
    double until = none;
    std::vector<Val> plannedParams{t + 1};
    if (except) plannedParams.emplace_back(*except);
    SqlStatement planned(db_,
                         except ? "SELECT MIN(start) FROM segments WHERE start > ? AND project <> ?"
                                : "SELECT MIN(start) FROM segments WHERE start > ?",
                         plannedParams);
    if (!planned.ok()) return {};
    if (planned.next() && !planned.isNull(0)) until = std::min(until, planned.real(0));
    SqlStatement dated(db_, "SELECT MIN(date) FROM extras WHERE date > ?", {t + 1});
    if (!dated.ok()) return {};
    if (dated.next() && !dated.isNull(0)) until = std::min(until, dated.real(0));
    if (!except) settled_ = SettledRead{changes_, t, until};
    return {true, until};
}

std::optional<Store::RowChanges> Store::rowChangesSince(quint64 stamp) {
    std::lock_guard lock(mutex_);
    if (!db_) return std::nullopt;
    checkDataVersionLocked();
    if (!rowRun_ || rowRun_->to != changes_ || stamp < rowRun_->from || stamp > rowRun_->to) return std::nullopt;
    if (!rowRun_->othersKnown) {
        // The other projects' rows and the extras stay as they were while the run lasts: read once.
        double latest = 0;
        SqlStatement rows(db_,
                          "SELECT end FROM segments INDEXED BY seg_end WHERE project<>? ORDER BY end DESC LIMIT 1",
                          {Val(rowRun_->changes.project)});
        if (!rows.ok()) return std::nullopt;
        if (rows.next()) latest = rows.real(0);
        SqlStatement extras(db_, "SELECT MAX(date) FROM extras");
        if (!extras.ok()) return std::nullopt;
        if (extras.next()) latest = std::max(latest, extras.real(0));
        rowRun_->changes.othersLatest = latest;
        rowRun_->othersKnown = true;
    }
    return rowRun_->changes;
}

// ---- the full count on another thread ----

bool Store::countAllTallies(sqlite3* db, std::map<QString, Tally>& tallies) {
    SqlStatement st(db, kAllTallies);
    if (!st.ok()) return false;
    while (st.next()) {
        const QString project = st.text(0);
        const auto [it, fresh] = tallies.try_emplace(project);
        addTallyGroup(it->second, fresh, st, 1);
    }
    return sqlite3_errcode(db) == SQLITE_DONE || sqlite3_errcode(db) == SQLITE_OK;
}

quint64 Store::nextStoreId() {
    static std::atomic<quint64> last{0};
    return ++last;
}

bool Store::oneProjectTalliesLocked() {
    if (fullCountDeferred_ && db_) {
        checkDataVersionLocked();
        if (!talliesValid_) return false;
    }
    return talliesLocked();
}

void Store::setFullCountDeferred(bool deferred) {
    std::lock_guard lock(mutex_);
    fullCountDeferred_ = deferred;
}

bool Store::talliesCounted() {
    std::lock_guard lock(mutex_);
    if (!db_) return true;
    checkDataVersionLocked();
    return talliesValid_;
}

std::shared_ptr<TallyCount> Store::fullCount() {
    std::lock_guard lock(mutex_);
    if (!db_) return nullptr;
    checkDataVersionLocked();
    if (talliesValid_) return nullptr;
    return std::shared_ptr<TallyCount>(new TallyCount(id_, changes_, path_));
}

Store::FullCountResult Store::applyFullCount(TallyCount& count) {
    std::lock_guard lock(mutex_);
    if (!db_ || (count.ahead() ? count.path_ != path_ : count.storeId_ != id_)) return FullCountResult::notNeeded;
    if (!count.ok_) return FullCountResult::failed;
    checkDataVersionLocked();
    if (talliesValid_) return FullCountResult::notNeeded;
    if (count.ahead()) {
        // Made before this store opened: its own connection tells whether any connection, this
        // store's included, has committed to the file since the count began.
        if (!count.unchangedSinceCounted()) return FullCountResult::stale;
    } else if (changes_ != count.stamp_) {
        // Every change through this connection and every commit of another one raises the
        // stamp, so an unchanged stamp means the file is as it was when the count was made, and
        // the count's read, which began after that, saw exactly that.
        return FullCountResult::stale;
    }
    tallies_ = std::move(count.tallies_);
    count.ok_ = false;
    changedProjects_.clear();
    talliesValid_ = true;
    return FullCountResult::applied;
}

namespace {

// The part of seg_project a worker of the full count walks: the projects from `from` (inclusive)
// to `to` (exclusive), either end open when absent.
std::string rangeTalliesSql(bool from, bool to) {
    std::string sql = "SELECT project, category, SUM(end - start), MIN(start), MAX(start), MIN(end), MAX(end) "
                      "FROM segments INDEXED BY seg_project";
    if (from) sql += " WHERE project>=?";
    if (to) sql += from ? " AND project<?" : " WHERE project<?";
    return sql + " GROUP BY project, category";
}

// How many parts the full count is split into: a core is left to the main thread (the page
// check at launch waits until the window is on screen).
std::size_t countParts() {
    const unsigned cores = std::thread::hardware_concurrency();
    return cores > 2 ? std::min<std::size_t>(cores - 1, 3) : 1;
}

// PRAGMA data_version of `db`: it changes whenever another connection has committed to the file.
std::optional<long long> dataVersion(sqlite3* db) {
    SqlStatement st(db, "PRAGMA data_version");
    if (!st.next()) return std::nullopt;
    return st.int64(0);
}

}  // namespace

std::shared_ptr<TallyCount> TallyCount::ahead(QString path) {
    return std::shared_ptr<TallyCount>(new TallyCount(0, 0, std::move(path)));
}

TallyCount::~TallyCount() {
    if (kept_) sqlite3_close_v2(kept_);
}

bool TallyCount::unchangedSinceCounted() noexcept {
    if (!kept_) return false;
    bool unchanged = false;
    try {
        const std::optional<long long> now = dataVersion(kept_);
        unchanged = now && *now == versionBefore_;
    } catch (...) {
    }
    // Asked once, when the count is taken or turned down.
    sqlite3_close_v2(kept_);
    kept_ = nullptr;
    return unchanged;
}

bool TallyCount::run() noexcept {
    ok_ = false;
    tallies_.clear();
    sqlite3* db = nullptr;
    try {
        const QByteArray file = path_.toUtf8();
        const auto open = [&file](sqlite3** to) {
            if (sqlite3_open_v2(file.constData(), to, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
                return false;
            sqlite3_busy_timeout(*to, 2000);
            return true;
        };
        bool opened = open(&db);
        if (opened && ahead()) {
            // Read before any part of the count begins its read: a commit after it shows.
            const std::optional<long long> version = dataVersion(db);
            opened = bool(version);
            versionBefore_ = version.value_or(0);
        }
        if (opened) {
            // A long history is counted in parts split at project names, each on a connection and
            // a thread of its own. Each part walks its stretch of seg_project in the same order
            // as the one walk over all of it, so every sum comes out the same to the last bit;
            // the model takes the count only if the file has not changed since it was made.
            std::vector<QString> bounds;
            if (const std::size_t parts = countParts(); parts > 1) {
                std::vector<QString> names;
                SqlStatement st(db, "SELECT project FROM projects ORDER BY project");
                while (st.next()) names.push_back(st.text(0));
                for (std::size_t i = 1; i < parts && names.size() >= parts * 8; ++i)
                    bounds.push_back(names[i * names.size() / parts]);
            }
            if (bounds.empty()) {
                // One read transaction: the count sees one state of the file, however long it takes.
                bool ok = sqlExec(db, "BEGIN");
                ok = ok && Store::countAllTallies(db, tallies_);
                sqlExec(db, "COMMIT");
                ok_ = ok;
            } else {
                std::vector<std::map<QString, Store::Tally>> counted(bounds.size() + 1);
                std::vector<char> done(counted.size(), 0);
                const auto count = [&](std::size_t i, sqlite3* on) noexcept {
                    try {
                        std::vector<Val> params;
                        if (i > 0) params.emplace_back(bounds[i - 1]);
                        if (i < bounds.size()) params.emplace_back(bounds[i]);
                        bool ok = sqlExec(on, "BEGIN");
                        if (ok) {
                            const std::string sql = rangeTalliesSql(i > 0, i < bounds.size());
                            SqlStatement st(on, sql.c_str(), params);
                            ok = st.ok();
                            while (ok && st.next()) {
                                const auto [it, fresh] = counted[i].try_emplace(st.text(0));
                                Store::addTallyGroup(it->second, fresh, st, 1);
                            }
                            const int code = sqlite3_errcode(on);
                            ok = ok && (code == SQLITE_DONE || code == SQLITE_OK);
                        }
                        sqlExec(on, "COMMIT");
                        done[i] = ok;
                    } catch (...) {
                        done[i] = 0;
                    }
                };
                const auto countOwn = [&count, &open](std::size_t i) noexcept {
                    sqlite3* own = nullptr;
                    if (open(&own)) count(i, own);
                    if (own) sqlite3_close_v2(own);
                };
                std::vector<std::thread> workers;
                for (std::size_t i = 1; i < counted.size(); ++i) {
                    try {
                        workers.emplace_back(countOwn, i);
                    } catch (...) {
                        countOwn(i);  // no thread to be had: the part is counted here
                    }
                }
                count(0, db);
                for (std::thread& worker : workers) worker.join();
                bool ok = true;
                for (std::size_t i = 0; i < counted.size(); ++i) {
                    ok = ok && done[i];
                    if (ok) tallies_.merge(counted[i]);
                }
                ok_ = ok;
            }
        }
    } catch (...) {
        ok_ = false;
    }
    if (ok_ && ahead() && db) {
        kept_ = db;
        db = nullptr;
    }
    if (db) sqlite3_close_v2(db);
    if (!ok_) tallies_.clear();
    return ok_;
}
