// The totals of several windows from one read of their rows.
#include "store/store.h"

#include "store/sql_statement.h"

#include <sqlite3.h>

#include <algorithm>
#include <string>

// Reads the rows that overlap the span covering the windows in one query, sorts them into runs of
// equal project and category, and adds up each run's clipped seconds once per window. The result
// keeps one entry per window at the same index, left empty where no row counted, or when there is
// no database. The mutex is held from the query to the last sum.
std::vector<ProjectSeconds> Store::windowTotals(const std::vector<std::pair<double, double>>& windows) {
    std::lock_guard lock(mutex_);
    std::vector<ProjectSeconds> out(windows.size());
    if (windows.empty() || !db_) return out;
    double lo = windows.front().first, hi = windows.front().second;
    // The span also covers gaps: windows 0 to 10 and 50 to 60 read rows from 20 to 30 too, which
    // the test per window drops again.
    for (const auto& [from, to] : windows) lo = std::min(lo, from), hi = std::max(hi, to);

    // Every row that any window takes, once, in the order of seg_project (task, start, end, id):
    // each window's sums are then added up as totals() adds them, the same numbers to the last bit.
    struct Row {
        std::string project, category;
        double start, end;
        qint64 id;
    };
    std::vector<Row> rows;
    const char* const byEnd =
        "SELECT project, category, start, end, id FROM segments INDEXED BY seg_end WHERE end > ? AND start < ?";
    const char* const plain = "SELECT project, category, start, end, id FROM segments WHERE end > ? AND start < ?";
    SqlStatement indexed(db_, byEnd, {lo, hi});
    // SQLite refuses INDEXED BY when the index is missing; the plain query then reads the same
    // rows.
    SqlStatement fallback(db_, indexed.ok() ? nullptr : plain, {lo, hi});
    SqlStatement& st = indexed.ok() ? indexed : fallback;
    while (st.next()) {
        sqlite3_stmt* h = st.handle();
        const auto text = [h](int col) {
            const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(h, col));
            return p ? std::string(p, std::size_t(sqlite3_column_bytes(h, col))) : std::string();
        };
        rows.push_back(Row{text(0), text(1), sqlite3_column_double(h, 2), sqlite3_column_double(h, 3),
                           sqlite3_column_int64(h, 4)});
    }
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        if (int c = a.project.compare(b.project)) return c < 0;
        if (int c = a.category.compare(b.category)) return c < 0;
        if (a.start != b.start) return a.start < b.start;
        if (a.end != b.end) return a.end < b.end;
        return a.id < b.id;
    });
    for (std::size_t i = 0; i < rows.size();) {
        std::size_t j = i;
        while (j < rows.size() && rows[j].project == rows[i].project && rows[j].category == rows[i].category) ++j;
        const std::optional<Category> category = fromRaw<Category>(QString::fromStdString(rows[i].category));
        if (category) {
            const QString project = QString::fromStdString(rows[i].project);
            for (std::size_t w = 0; w < windows.size(); ++w) {
                const auto [from, to] = windows[w];
                double sum = 0;
                bool any = false;
                for (std::size_t k = i; k < j; ++k) {
                    // A row that only touches a window's edge is left out. A row from 5 to 15
                    // gives the window 10 to 12 min(15, 12) - max(5, 10) = 2 seconds.
                    if (!(rows[k].end > from && rows[k].start < to)) continue;
                    sum += std::min(rows[k].end, to) - std::max(rows[k].start, from);
                    any = true;
                }
                // Without the flag, operator[] would create a zero entry in windows the run never
                // reached.
                if (any) out[w][project][*category] += std::max(0.0, sum);
            }
        }
        i = j;
    }
    return out;
}
