// The rows of the project the tracker counts, kept in memory so that its tally and its windowed
// sums follow a row added, removed or moved without reading the project's rows again.
#include "store/store.h"

#include "store/sql_statement.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>

namespace {

// The order of seg_project within one project: task text (bytewise), start, end, id.
template <typename Row>
bool inIndexOrder(const Row& a, const Row& b) {
    if (const int c = a.category.compare(b.category)) return c < 0;
    if (a.start != b.start) return a.start < b.start;
    if (a.end != b.end) return a.end < b.end;
    return a.id < b.id;
}

std::optional<Category> categoryOf(const std::string& text) {
    return fromRaw<Category>(QString::fromUtf8(text.data(), qsizetype(text.size())));
}

}  // namespace

Store::IndexRows Store::readIndexRowsLocked(const QString& project, std::vector<KeptRow>& rows) {
    rows.clear();
    if (!db_) return IndexRows::failed;
    if (!sqlSumsAddPlainly()) return IndexRows::unplain;
    SqlStatement st(db_,
                    "SELECT id, category, start, end FROM segments INDEXED BY seg_project WHERE project=? "
                    "ORDER BY category, start, end, id",
                    {project});
    if (!st.ok()) return IndexRows::failed;
    const auto number = [&st](int col) {
        const int type = sqlite3_column_type(st.handle(), col);
        return type == SQLITE_FLOAT || type == SQLITE_INTEGER;
    };
    while (st.next()) {
        // The stored types, read before any column is converted: a text task and numeric instants.
        if (sqlite3_column_type(st.handle(), 1) != SQLITE_TEXT || !number(2) || !number(3)) return IndexRows::unplain;
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st.handle(), 1));
        KeptRow row;
        row.category.assign(text ? text : "", std::size_t(sqlite3_column_bytes(st.handle(), 1)));
        row.id = st.int64(0);
        row.start = st.real(2);
        row.end = st.real(3);
        rows.push_back(std::move(row));
    }
    if (sqlite3_errcode(db_) != SQLITE_DONE && sqlite3_errcode(db_) != SQLITE_OK) return IndexRows::failed;
    if (!std::is_sorted(rows.begin(), rows.end(), [](const KeptRow& a, const KeptRow& b) { return inIndexOrder(a, b); }))
        return IndexRows::unplain;
    return IndexRows::read;
}

const Store::KeptRows* Store::keptRowsLocked(const QString& project) {
    if (kept_ && kept_->project == project) return kept_->usable ? &*kept_ : nullptr;
    kept_.reset();
    if (!db_) return nullptr;
    KeptRows kept;
    kept.project = project;
    switch (readIndexRowsLocked(project, kept.rows)) {
    case IndexRows::read: break;
    case IndexRows::unplain:
        // Not tried again until the tallies are dropped.
        kept_ = KeptRows{project, {}, 0, false};
        return nullptr;
    case IndexRows::failed: return nullptr;
    }
    kept_ = std::move(kept);
    return &*kept_;
}

void Store::keepChangeLocked(const std::optional<KeptChange>& before, const std::optional<KeptChange>& after) {
    if (!kept_ || !kept_->usable) return;
    KeptRows& kept = *kept_;
    const bool leaves = before && before->project == kept.project;
    const bool comes = after && after->project == kept.project;
    if (!leaves && !comes) return;
    std::vector<KeptRow>& rows = kept.rows;
    if (leaves) {
        // Mostly the row changed last (the open row growing): looked for there first.
        std::size_t at = kept.hint < rows.size() && rows[kept.hint].id == before->id ? kept.hint : rows.size();
        if (at == rows.size())
            at = std::size_t(std::find_if(rows.begin(), rows.end(), [&](const KeptRow& r) { return r.id == before->id; }) -
                             rows.begin());
        if (at == rows.size()) {
            kept_.reset();  // not as the file has it: read again when next needed
            return;
        }
        if (comes && after->plain && after->id == before->id && after->category == rows[at].category &&
            after->start == rows[at].start) {
            // Only the end moved: the row stays where it is unless it passes a neighbour.
            rows[at].end = after->end;
            const bool ordered = (at == 0 || inIndexOrder(rows[at - 1], rows[at])) &&
                                 (at + 1 == rows.size() || inIndexOrder(rows[at], rows[at + 1]));
            if (ordered) {
                kept.hint = at;
                return;
            }
        }
        rows.erase(rows.begin() + std::ptrdiff_t(at));
    }
    if (comes) {
        if (!after->plain) {
            kept_.reset();
            return;
        }
        KeptRow row{std::string(after->category), after->start, after->end, after->id};
        const auto at = std::lower_bound(rows.begin(), rows.end(), row,
                                         [](const KeptRow& a, const KeptRow& b) { return inIndexOrder(a, b); });
        kept.hint = std::size_t(rows.insert(at, std::move(row)) - rows.begin());
    }
}

bool Store::tallyFromKept(const KeptRows& kept, std::optional<qint64> moving, Tally& tally) {
    const std::vector<KeptRow>& rows = kept.rows;
    const KeptRow* tailRow = nullptr;
    if (moving) {
        for (const KeptRow& r : rows)
            if (r.id == *moving) tailRow = &r;
    }
    // The grouped read per task: SUM(end - start), MIN and MAX of start and end, over the rows
    // (all of them, or all but the tail's).
    const auto count = [&rows](const KeptRow* without, Tally& out, bool& empty, bool& tailIsLast) {
        empty = true;
        for (std::size_t i = 0; i < rows.size();) {
            std::size_t j = i;
            double sum = 0;
            bool any = false;
            for (; j < rows.size() && rows[j].category == rows[i].category; ++j) {
                const KeptRow& r = rows[j];
                if (&r == without) continue;
                sum += r.end - r.start;
                widenSpan(out, empty, r.start, r.start, r.end, r.end);
                empty = false;
                any = true;
                // Another row of the tail's task starting as late or later: the tail is not last.
                if (without && r.category == without->category && !(r.start < without->start)) tailIsLast = false;
            }
            if (any) {
                if (const auto category = categoryOf(rows[i].category)) out.sums[*category] = sum;
            }
            i = j;
        }
    };
    if (tailRow) {
        const auto category = categoryOf(tailRow->category);
        Tally others;
        bool empty = true, last = true;
        count(tailRow, others, empty, last);
        if (category && last) {
            TallyTail tail{tailRow->id, *category, tailRow->start, tailRow->end};
            tail.otherSums = std::move(others.sums);
            tail.othersEmpty = empty;
            tail.otherFirstStart = others.firstStart;
            tail.otherLastStart = others.lastStart;
            tail.otherFirstEnd = others.firstEnd;
            tail.otherLastEnd = others.lastEnd;
            tally = Tally();
            tally.tail = std::move(tail);
            tally.generation = ++tallyGenerations_;
            applyTail(tally);
            return true;
        }
    }
    tally = Tally();
    bool empty = true, unused = true;
    count(nullptr, tally, empty, unused);
    return !empty;
}

const Store::KeptRows* Store::copyRowsLocked(const QString& project) {
    if (!readOnlyCopy_ || !db_) return nullptr;
    checkDataVersionLocked();  // another connection's commit drops them
    return keptRowsLocked(project);
}

std::vector<std::map<QByteArray, double>> Store::keptWindowSums(const KeptRows& kept, std::optional<qint64> without,
                                                                const std::vector<std::pair<double, double>>& windows) {
    // Every window's sum per task adds its rows' parts in the index's order, from 0, as the
    // grouped read's SUM(MIN(end, to) - MAX(start, from)) does.
    std::vector<std::map<QByteArray, double>> sums(windows.size());
    QByteArray category;
    for (const KeptRow& r : kept.rows) {
        if (r.id == without) continue;
        if (std::size_t(category.size()) != r.category.size() ||
            std::memcmp(category.constData(), r.category.data(), r.category.size()) != 0)
            category = QByteArray(r.category.data(), qsizetype(r.category.size()));
        for (std::size_t i = 0; i < windows.size(); ++i) {
            const auto& [from, to] = windows[i];
            if (!(r.end > from && r.start < to)) continue;
            const auto [sum, added] = sums[i].try_emplace(category, 0.0);
            sum->second += std::min(r.end, to) - std::max(r.start, from);
        }
    }
    return sums;
}
