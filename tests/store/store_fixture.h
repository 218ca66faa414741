#pragma once

// Small helpers for store tests: a fresh database file per test, raw SQL access to the same
// file (to build old layouts or rows the store would never write), and local instants.

#include <QDateTime>
#include <QString>

#include <sqlite3.h>

#include <initializer_list>
#include <memory>
#include <string>

#include "foundation/local_calendar.h"
#include "foundation/settings.h"
#include "store/store.h"
#include "test_env.h"

namespace StoreFixture {

// A fresh folder with a database path inside; `file` "tracker.db" makes a rounding store.
inline QString freshDb(const QString& dirName, const QString& file = QStringLiteral("test.db")) {
    return TestEnv::freshDir(dirName) + QLatin1Char('/') + file;
}

// A second raw connection on the same file, closed at the end of the scope.
class RawDb {
public:
    explicit RawDb(const QString& path) {
        sqlite3_open(path.toUtf8().constData(), &db_);
        sqlite3_busy_timeout(db_, 5000);
    }
    ~RawDb() { sqlite3_close_v2(db_); }
    RawDb(const RawDb&) = delete;
    RawDb& operator=(const RawDb&) = delete;

    bool exec(const std::string& sql) {
        return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    // The message of the last failed call on this connection.
    std::string error() const { return sqlite3_errmsg(db_); }
    // The first column of the first row as text ("" when none).
    std::string one(const std::string& sql) {
        std::string out;
        first(sql, [&](sqlite3_stmt* st) {
            const auto* p = sqlite3_column_text(st, 0);
            if (p) out = reinterpret_cast<const char*>(p);
        });
        return out;
    }
    // The first column of the first row as a number (-1 when none).
    qint64 int64(const std::string& sql) {
        qint64 out = -1;
        first(sql, [&](sqlite3_stmt* st) { out = sqlite3_column_int64(st, 0); });
        return out;
    }
    double real(const std::string& sql) {
        double out = -1;
        first(sql, [&](sqlite3_stmt* st) { out = sqlite3_column_double(st, 0); });
        return out;
    }
    // Column names of a table in order, joined with ",".
    std::string columns(const std::string& table) {
        sqlite3_stmt* st = nullptr;
        std::string out;
        const std::string sql = "PRAGMA table_info(" + table + ")";
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) == SQLITE_OK) {
            while (sqlite3_step(st) == SQLITE_ROW) {
                if (!out.empty()) out += ",";
                out += reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
            }
        }
        sqlite3_finalize(st);
        return out;
    }
    sqlite3* handle() const { return db_; }

private:
    // Hands the first row of `sql` to `read`, when there is one.
    template <class Read>
    void first(const std::string& sql, Read read) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            read(st);
        sqlite3_finalize(st);
    }

    sqlite3* db_ = nullptr;
};

// The instant of a local wall time (TZ of the test process).
inline double local(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return LocalCalendar::fromDateTime(QDateTime(QDate(y, mo, d), QTime(h, mi, s)));
}

// Every row of the given tables of the file, as text: equal before and after means unchanged.
inline std::string dump(const QString& path, std::initializer_list<const char*> tables) {
    RawDb raw(path);
    std::string out;
    for (const char* table : tables) {
        sqlite3_stmt* st = nullptr;
        const std::string sql = std::string("SELECT * FROM ") + table + " ORDER BY 1";
        if (sqlite3_prepare_v2(raw.handle(), sql.c_str(), -1, &st, nullptr) != SQLITE_OK) continue;
        out += table;
        while (sqlite3_step(st) == SQLITE_ROW) {
            out += "\n";
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                const auto* text = sqlite3_column_text(st, c);
                out += text ? reinterpret_cast<const char*>(text) : "NULL";
                out += "|";
            }
        }
        sqlite3_finalize(st);
        out += "\n";
    }
    return out;
}

}  // namespace StoreFixture
