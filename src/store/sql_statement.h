#pragma once

// A small wrapper over one prepared SQLite statement, private to the store.
//
// Values are always bound to the statement's "?" parameters (1-based, in the order of the
// placeholders); text is copied at bind time. Nothing from outside is ever put into statement
// text. A statement that fails to prepare (or a null connection) yields an inert statement:
// next() and exec() report false and nothing is bound, stepped or run. The statement is
// finalized when the object goes away.
//
// On a connection registered with keepPrepared(), each statement text is prepared once and kept:
// later uses of the same text take the kept statement, reset, with its bindings cleared. A text
// already in use further up the stack (a nested read of the same statement) gets a statement of
// its own. forgetConnection() finalizes what was kept; call it before the connection closes.
//
//     SqlStatement st(db, "SELECT id, name FROM clients WHERE rate > ?", {Val(10.0)});
//     while (st.next()) { qint64 id = st.int64(0); QString name = st.text(1); }

#include <QString>

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// One value bound to a statement parameter: text, double, 64-bit integer or NULL.
class Val {
public:
    enum class Type { text, real, integer, null };

    Val() : type_(Type::null) {}
    Val(std::nullopt_t) : type_(Type::null) {}
    Val(const QString& t) : type_(Type::text), text_(t) {}
    Val(double d) : type_(Type::real), real_(d) {}
    Val(qint64 i) : type_(Type::integer), int_(i) {}
    Val(int i) : type_(Type::integer), int_(i) {}
    Val(bool b) : type_(Type::integer), int_(b ? 1 : 0) {}  // booleans are stored as 0 or 1
    // Optionals bind NULL when absent.
    Val(const std::optional<double>& d) : type_(d ? Type::real : Type::null), real_(d.value_or(0)) {}
    Val(const std::optional<qint64>& i) : type_(i ? Type::integer : Type::null), int_(i.value_or(0)) {}
    Val(const std::optional<QString>& t) : type_(t ? Type::text : Type::null), text_(t.value_or(QString())) {}
    // No implicit conversion from C strings: spell QStringLiteral for fixed text.
    Val(const char*) = delete;

    Type type() const { return type_; }
    const QString& text() const { return text_; }
    double real() const { return real_; }
    qint64 integer() const { return int_; }

private:
    Type type_;
    QString text_;
    double real_ = 0;
    qint64 int_ = 0;
};

class SqlStatement {
public:
    // Prepares `sql` (fixed text of the program) on `db` and binds `params` in order.
    SqlStatement(sqlite3* db, const char* sql, std::initializer_list<Val> params = {});
    SqlStatement(sqlite3* db, const std::string& sql, std::initializer_list<Val> params = {});
    SqlStatement(sqlite3* db, const char* sql, const std::vector<Val>& params);
    ~SqlStatement();

    SqlStatement(const SqlStatement&) = delete;
    SqlStatement& operator=(const SqlStatement&) = delete;

    // True when the statement was prepared.
    bool ok() const { return stmt_ != nullptr; }

    // Steps once; true when a row is available for the column reads below.
    bool next();
    // Steps until the statement is done; true when it ran to completion without an error.
    bool exec();

    // Column reads of the current row, by position (0-based).
    bool isNull(int col) const;
    QString text(int col) const;  // a NULL text reads as empty text
    double real(int col) const;
    qint64 int64(int col) const;
    bool flag(int col) const { return int64(col) != 0; }
    std::optional<double> optReal(int col) const;
    std::optional<qint64> optInt64(int col) const;
    std::optional<QString> optText(int col) const;

    sqlite3_stmt* handle() const { return stmt_; }

    // Keeps prepared statements of `db` for reuse from now on.
    static void keepPrepared(sqlite3* db);
    // Finalizes every statement kept for `db` and stops keeping them.
    static void forgetConnection(sqlite3* db);

private:
    void prepare(sqlite3* db, const char* sql);
    void bind(const Val* begin, const Val* end);

    sqlite3* db_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
    bool* busy_ = nullptr;  // the kept statement's in-use flag; null for a statement of its own
    bool done_ = false;
};

// Runs one statement to completion with its parameters bound; true when SQLite finished it
// without an error. On a null connection or a statement that fails to prepare: false, no effect.
bool sqlExec(sqlite3* db, const char* sql, std::initializer_list<Val> params = {});

// SQLite before 3.43 adds up a SUM of reals one value at a time from 0.0; later versions
// compensate the rounding. Sums made here in the order of a grouped read give its figures to the
// bit only where this holds.
bool sqlSumsAddPlainly();
