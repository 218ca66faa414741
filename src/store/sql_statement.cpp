/*
 * Runs SQL text through SQLite, reusing compiled statements on connections registered with
 * keepPrepared(). Construction first gets a statement, borrowed from a table shared by the process
 * or newly compiled, then binds the parameters; next() or exec() steps it, and the column reads
 * look at the row it stands on. Destruction returns a borrowed statement to the table and
 * finalizes one of its own. The table and its in-use flags are touched only under one mutex, while
 * binding and stepping run outside it.
 */
#include "store/sql_statement.h"

#include <sqlite3.h>

#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace {

struct Kept {
    sqlite3_stmt* stmt = nullptr;
    bool busy = false;
};

// With is_transparent, a lookup takes a string_view directly, so finding a kept statement builds
// no std::string.
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

using KeptStatements = std::unordered_map<std::string, Kept, TextHash, std::equal_to<>>;

// Connections that keep their statements. A connection is used by one thread at a time (the
// store's lock), but several connections live side by side, so the table has its own lock.
std::mutex& keptMutex() {
    static std::mutex m;
    return m;
}

// Callers hold keptMutex() for as long as they use the returned reference.
std::unordered_map<sqlite3*, KeptStatements>& keptByConnection() {
    static std::unordered_map<sqlite3*, KeptStatements> table;
    return table;
}

}  // namespace

void SqlStatement::keepPrepared(sqlite3* db) {
    if (!db) return;
    std::lock_guard lock(keptMutex());
    // Registering a connection twice leaves the statements already kept for it in place.
    keptByConnection().try_emplace(db);
}

// No SqlStatement borrowed from this connection may still be alive: its statement is finalized
// here and the flag it points to is freed with the entry.
void SqlStatement::forgetConnection(sqlite3* db) {
    std::lock_guard lock(keptMutex());
    auto& table = keptByConnection();
    const auto it = table.find(db);
    if (it == table.end()) return;
    for (auto& [text, kept] : it->second) sqlite3_finalize(kept.stmt);
    table.erase(it);
}

SqlStatement::SqlStatement(sqlite3* db, const char* sql, std::initializer_list<Val> params) : db_(db) {
    prepare(db, sql);
    bind(params.begin(), params.end());
}

SqlStatement::SqlStatement(sqlite3* db, const std::string& sql, std::initializer_list<Val> params) : db_(db) {
    prepare(db, sql.c_str());
    bind(params.begin(), params.end());
}

SqlStatement::SqlStatement(sqlite3* db, const char* sql, const std::vector<Val>& params) : db_(db) {
    prepare(db, sql);
    bind(params.data(), params.data() + params.size());
}

SqlStatement::~SqlStatement() {
    if (!stmt_) return;
    if (!busy_) {
        sqlite3_finalize(stmt_);
        return;
    }
    // Reset at once: a kept statement left mid-read would hold its read transaction open.
    sqlite3_reset(stmt_);
    // A reset leaves bindings in place; without this, a later use that binds fewer values would
    // run with old ones. Both calls come before the flag is cleared, since from then on another
    // use may take the statement.
    sqlite3_clear_bindings(stmt_);
    std::lock_guard lock(keptMutex());
    *busy_ = false;
}

void SqlStatement::prepare(sqlite3* db, const char* sql) {
    if (!db || !sql) return;
    {
        std::lock_guard lock(keptMutex());
        auto& table = keptByConnection();
        const auto conn = table.find(db);
        if (conn != table.end()) {
            const std::string_view text(sql);
            auto it = conn->second.find(text);
            if (it == conn->second.end()) {
                sqlite3_stmt* stmt = nullptr;
                if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK || !stmt) {
                    if (stmt) sqlite3_finalize(stmt);
                    // A failed text is not kept, so its next use compiles it again.
                    return;
                }
                it = conn->second.emplace(std::string(text), Kept{stmt, false}).first;
            }
            if (!it->second.busy) {
                it->second.busy = true;
                // The pointer outlasts later insertions, because unordered_map does not move its
                // elements when it grows.
                busy_ = &it->second.busy;
                stmt_ = it->second.stmt;
                return;
            }
            // In use further up the stack: this one gets a statement of its own.
        }
    }
    // Reached when the connection is not registered or the kept statement is busy. busy_ stays
    // null, which tells the destructor to finalize.
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK || !stmt) {
        if (stmt) sqlite3_finalize(stmt);
        return;
    }
    stmt_ = stmt;
}

void SqlStatement::bind(const Val* begin, const Val* end) {
    if (!stmt_) return;
    int pos = 1;
    for (const Val* v = begin; v != end; ++v, ++pos) {
        switch (v->type()) {
        case Val::Type::text: {
            const QByteArray utf8 = v->text().toUtf8();
            // Length given explicitly so text with embedded NUL characters survives intact.
            sqlite3_bind_text(stmt_, pos, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
            break;
        }
        case Val::Type::real: sqlite3_bind_double(stmt_, pos, v->real()); break;
        case Val::Type::integer: sqlite3_bind_int64(stmt_, pos, v->integer()); break;
        case Val::Type::null: sqlite3_bind_null(stmt_, pos); break;
        }
    }
}

bool SqlStatement::next() {
    // Stepping a finished statement again would restart it from the beginning, so done_ blocks
    // that after the last row and after an error alike.
    if (!stmt_ || done_) return false;
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    done_ = true;
    return false;
}

// Rows are discarded. After next() it carries on from the current row, and once the statement has
// ended it reports false.
bool SqlStatement::exec() {
    if (!stmt_ || done_) return false;
    int rc;
    do {
        rc = sqlite3_step(stmt_);
    } while (rc == SQLITE_ROW);
    done_ = true;
    return rc == SQLITE_DONE;
}

bool SqlStatement::isNull(int col) const {
    return !stmt_ || sqlite3_column_type(stmt_, col) == SQLITE_NULL;
}

QString SqlStatement::text(int col) const {
    if (!stmt_) return QString();
    // The text is fetched before its length, because this call may convert the value to UTF-8 and
    // the byte count must describe the converted form.
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
    if (!p) return QString();
    return QString::fromUtf8(p, sqlite3_column_bytes(stmt_, col));
}

double SqlStatement::real(int col) const {
    // SQLite reads NULL as 0.0 here; optReal() tells the two apart.
    return stmt_ ? sqlite3_column_double(stmt_, col) : 0.0;
}

qint64 SqlStatement::int64(int col) const {
    return stmt_ ? qint64(sqlite3_column_int64(stmt_, col)) : 0;
}

std::optional<double> SqlStatement::optReal(int col) const {
    if (isNull(col)) return std::nullopt;
    return real(col);
}

std::optional<qint64> SqlStatement::optInt64(int col) const {
    if (isNull(col)) return std::nullopt;
    return int64(col);
}

std::optional<QString> SqlStatement::optText(int col) const {
    if (isNull(col)) return std::nullopt;
    return text(col);
}

bool sqlExec(sqlite3* db, const char* sql, std::initializer_list<Val> params) {
    SqlStatement st(db, sql, params);
    return st.exec();
}

bool sqlSumsAddPlainly() { return sqlite3_libversion_number() < 3043000; }
