// The per-project all-time tallies behind lastEdited, firstSeen, allProjectInfo and the
// all-time totals.
#include "store/store.h"

#include "store/sql_statement.h"

#include <sqlite3.h>

#include <algorithm>
#include <string_view>

namespace {

// One grouped row (project, task) or (task) of the tally reads, from column `first` on:
// task, SUM(end - start), MIN(start), MAX(start), MIN(end), MAX(end).
}  // namespace

void Store::addTallyGroup(Tally& tally, bool fresh, const SqlStatement& st, int first) {
    const double firstStart = st.real(first + 2);
    const double lastStart = st.real(first + 3);
    const double firstEnd = st.real(first + 4);
    const double lastEnd = st.real(first + 5);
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
    "FROM segments WHERE project=? GROUP BY category";

}  // namespace

void Store::onSegmentChanged(void* store, int op, const char* /*database*/, const char* table,
                             long long rowid) {
    Store& self = *static_cast<Store*>(store);
    if (!table) return;
    const std::string_view name(table);
    if (name == "projects" || name == "extras") {
        self.projectRows_.reset();
        self.extraAmounts_.reset();
        return;
    }
    if (name != "segments") return;
    if (op == SQLITE_DELETE) {
        // The row is gone, and with it the name of the project it counted for.
        self.dropTalliesLocked();
        return;
    }
    if (self.talliesValid_) self.changedRows_.insert(rowid);
}

void Store::dropTalliesLocked() {
    talliesValid_ = false;
    tallies_.clear();
    changedRows_.clear();
    filmRows_.reset();
}

void Store::checkDataVersionLocked() {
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
        tallies_.clear();
        changedRows_.clear();
        SqlStatement st(db_, kAllTallies);
        if (!st.ok()) return false;
        while (st.next()) {
            const QString project = st.text(0);
            const auto [it, fresh] = tallies_.try_emplace(project);
            addTallyGroup(it->second, fresh, st, 1);
        }
        talliesValid_ = true;
        return true;
    }

    if (changedRows_.empty()) return true;
    std::set<QString> projects;
    for (const qint64 rowid : changedRows_) {
        SqlStatement st(db_, "SELECT project, category='Filming' AND entry_by_day=1 FROM segments WHERE id=?",
                        {Val(rowid)});
        if (!st.next()) continue;
        projects.insert(st.text(0));
        if (st.flag(1)) filmRows_.reset();
    }
    changedRows_.clear();
    for (const QString& project : projects) {
        Tally tally;
        bool fresh = true;
        SqlStatement st(db_, kOneTally, {Val(project)});
        if (!st.ok()) {
            dropTalliesLocked();
            return false;
        }
        while (st.next()) {
            addTallyGroup(tally, fresh, st, 0);
            fresh = false;
        }
        if (fresh)
            tallies_.erase(project);
        else
            tallies_[project] = std::move(tally);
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
