#pragma once

// A launched controller on a user database with some data of its own, a private temporary
// folder for the tour's demo databases, a scheduler that runs the model's delayed work when
// told, and a dump of every table of the user's database to compare before and after a tour.

#include "../app/test_controller_fixture.h"

#include "model/app_model.h"
#include "store/store.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>

#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

// Every row of every table, read on a connection of its own, rows sorted per table.
inline std::string dumpDatabase(const QString& path) {
    sqlite3* db = nullptr;
    std::string out;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return "unreadable";
    }
    std::vector<std::string> tables;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT name, sql FROM sqlite_master ORDER BY type, name", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
        const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        const auto* sql = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
        out += std::string("schema ") + (name ? name : "") + ": " + (sql ? sql : "") + "\n";
        if (sql && std::string(sql).rfind("CREATE TABLE", 0) == 0) tables.emplace_back(name);
    }
    sqlite3_finalize(st);
    for (const std::string& table : tables) {
        std::vector<std::string> rows;
        const std::string q = "SELECT * FROM \"" + table + "\"";
        sqlite3_prepare_v2(db, q.c_str(), -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) {
            std::string row;
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                const auto* v = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
                row += (v ? std::string(v) : std::string("NULL")) + "|";
            }
            rows.push_back(row);
        }
        sqlite3_finalize(st);
        std::sort(rows.begin(), rows.end());
        out += table + ":\n";
        for (const std::string& r : rows) out += "  " + r + "\n";
    }
    sqlite3_close(db);
    return out;
}

class TourTest : public ControllerTest {
  protected:
    void SetUp() override {
        ControllerTest::SetUp();
        oldTmp = qgetenv("TMPDIR");
        tmp = TestEnv::freshDir(QStringLiteral("tmp"));
        qputenv("TMPDIR", tmp.toUtf8());
    }
    void TearDown() override {
        ControllerTest::TearDown();
        if (oldTmp.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", oldTmp);
    }

    // The user's own data, written before the launch.
    void seedUser() {
        Store s(dir + QStringLiteral("/tracker.db"));
        const auto client = s.addClient(QStringLiteral("Harbour Films"), 60);
        s.createProject(QStringLiteral("Ferry doc"), client);
        s.setBudget(QStringLiteral("Ferry doc"), 10, 60, 0);
        s.markAsked(QStringLiteral("Ferry doc"));
        s.insertSegment(QStringLiteral("Ferry doc"), Category::editing, nowValue - 7200, nowValue - 3600);
        s.addManual(QStringLiteral("Ferry doc"), Category::admin, nowValue - 90000, nowValue - 88200,
                    QStringLiteral("Call"), 0, false, std::nullopt);
        s.setNote(QStringLiteral("Ferry doc"), QStringLiteral("Deliver by Friday"));
    }

    // Launches and runs the model's delayed work only when asked.
    AppController& launchForTour() {
        seedUser();
        AppController& c = launch();
        model().setScheduler([this](double seconds, std::function<void()> work) {
            delayed.push_back({seconds, std::move(work)});
        });
        model().refresh();
        return c;
    }
    void runDelayed() {
        auto jobs = std::move(delayed);
        delayed.clear();
        for (auto& job : jobs) job.second();
    }

    std::string userDump() { return dumpDatabase(controller->store.path()); }
    // Every file of a demo database, companions included; and the databases alone.
    QStringList demoFiles() const {
        return QDir(tmp).entryList({QStringLiteral("Tarnvelle-tour-*")}, QDir::Files | QDir::System);
    }
    QStringList demoDatabases() const {
        return QDir(tmp).entryList({QStringLiteral("Tarnvelle-tour-*.db")}, QDir::Files | QDir::System);
    }

    QString tmp;
    QByteArray oldTmp;
    std::vector<std::pair<double, std::function<void()>>> delayed;
};
