#pragma once

// Small helpers for store tests: a fresh database file per test, raw SQL access to the same
// file (to build old layouts or rows the store would never write), and local instants.

#include <QDateTime>
#include <QString>

#include <sqlite3.h>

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
    // The first column of the first row as text ("" when none).
    std::string one(const std::string& sql) {
        sqlite3_stmt* st = nullptr;
        std::string out;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) {
            const auto* p = sqlite3_column_text(st, 0);
            if (p) out = reinterpret_cast<const char*>(p);
        }
        sqlite3_finalize(st);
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
    sqlite3* db_ = nullptr;
};

// The instant of a local wall time (TZ of the test process).
inline double local(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return LocalCalendar::fromDateTime(QDateTime(QDate(y, mo, d), QTime(h, mi, s)));
}

}  // namespace StoreFixture
