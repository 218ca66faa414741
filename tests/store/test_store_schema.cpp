/*
 * Opens a Store on files in different states (new, from an older or newer layout, foreign,
 * damaged, locked, read-only) and checks whether it accepts, upgrades or refuses them. Usually a
 * block prepares the file through a raw connection, a first Store or plain bytes, and closes it at
 * the end of the block; then the Store under test opens the same path. Its answers are checked
 * through its own reads, and often the file is also read behind its back with RawDb or byte for
 * byte. The shared Settings carry the flag of the one-time project fill, so the fixture resets
 * them before each test.
 */
#include <gtest/gtest.h>

#include <QFile>

#include <QFileInfo>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

#include "foundation/data_directory.h"

#include "store/store.h"
#include "store_fixture.h"

using namespace StoreFixture;

namespace {

// Compared as one whole string, so names, number and order all count. New and upgraded files are
// held to the same text: a column added to the schema must land in the same place on both ways,
// and be added here too.
const std::string kSegmentColumns =
    "id,project,category,start,end,manual,note,end_reason,entry_rate,entry_by_day,billed_days";
// Begins with the five columns of kFirstProjects. SQLite's ADD COLUMN puts a column at the end of
// the table, so later ones follow in the order they are added.
const std::string kProjectColumnsInOrder =
    "project,budget_hours,rate,asked,warned,client_id,completed_at,ignored,pre_on,pre_hours,pre_rate,film_on,"
    "film_by_day,film_qty,film_rate,round_mode,invoiced_at,paid_at,post_on,created_at,day_hours,over_at,"
    "quote_mode,quote_price";
// The first three are what the old-database test creates by hand; the upgrade has to supply the
// rest.
const std::string kClientColumns =
    "id,name,rate,ret_on,ret_fee,ret_days,ret_amount,ret_start,ret_end,ret_used,ret_used_asof,day_hours,long_days";

// The two tables as the first release laid them out, before any later column.
const std::string kFirstSegments =
    "CREATE TABLE segments (id INTEGER PRIMARY KEY, project TEXT NOT NULL, "
    "category TEXT NOT NULL, start REAL NOT NULL, end REAL NOT NULL)";
const std::string kFirstProjects =
    "CREATE TABLE projects (project TEXT PRIMARY KEY, budget_hours REAL NOT NULL DEFAULT 0, "
    "rate REAL NOT NULL DEFAULT 0, asked INTEGER NOT NULL DEFAULT 0, warned INTEGER NOT NULL DEFAULT 0)";

// Without the reset, a projectsMigrated flag left by one test would stop the fill in the next and
// fail the checks that the flag is absent.
class StoreSchema : public ::testing::Test {
protected:
    void SetUp() override { Settings::shared().resetForTesting(); }
};

}  // namespace

// The same check runs after the first Store has closed and again after a second one has opened and
// closed the file, so an upgrade step that repeats itself on reopening would show.
TEST_F(StoreSchema, NewFileGetsTheWholeSchemaAndReopeningChangesNothing) {
    const QString path = freshDb("schema-new");
    {
        Store store(path);
        EXPECT_TRUE(store.isUsable());
        EXPECT_FALSE(store.rounds());
        ASSERT_TRUE(store.insertSegment("Alpha", Category::editing, 100, 200).has_value());
    }
    // Opens a new raw connection on each call, so it sees what is in the file and not anything a
    // Store holds in memory.
    auto check = [&] {
        RawDb raw(path);
        EXPECT_EQ(raw.columns("segments"), kSegmentColumns);
        EXPECT_EQ(raw.columns("projects"), kProjectColumnsInOrder);
        EXPECT_EQ(raw.columns("clients"), kClientColumns);
        EXPECT_EQ(raw.columns("notes"), "project,text,updated");
        EXPECT_EQ(raw.columns("revisions"), "id,project,number,name,started");
        EXPECT_EQ(raw.columns("break_notes"), "start,note");
        EXPECT_EQ(raw.columns("extras"),
                  "id,project,kind,date,note,amount,distance,distance_rate,return_trip");
        // Index names are unique within a database, so a count of 2 means that both are there.
        EXPECT_EQ(raw.one("SELECT count(*) FROM sqlite_master WHERE type='index' AND name IN "
                          "('seg_time','extras_project')"),
                  "2");
        // WAL mode is recorded in the file itself, which is why a connection that never asked for
        // it reports it.
        EXPECT_EQ(raw.one("PRAGMA journal_mode"), "wal");
        EXPECT_EQ(raw.one("SELECT count(*) FROM segments"), "1");
    };
    check();
    {
        Store again(path);
        EXPECT_TRUE(again.isUsable());
        // The one row runs from 100 to 200, wholly inside the window, so it counts its full 100
        // seconds.
        EXPECT_EQ(again.totals(0, 1000)["Alpha"][Category::editing], 100);
    }
    check();
}

// Builds the three early tables by hand with one row each, lets the Store upgrade them, then
// checks both that the old values survive and that the added columns read as unset or as their
// defaults.
TEST_F(StoreSchema, OldDatabaseGainsEveryLaterColumnWithItsDefault) {
    const QString path = freshDb("schema-old");
    {
        RawDb raw(path);
        ASSERT_TRUE(raw.exec(kFirstSegments));
        ASSERT_TRUE(raw.exec(kFirstProjects));
        ASSERT_TRUE(raw.exec("CREATE TABLE clients (id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE, "
                             "rate REAL NOT NULL DEFAULT 0)"));
        ASSERT_TRUE(raw.exec("INSERT INTO segments(project, category, start, end) VALUES ('Old', 'Color', 10, 70)"));
        ASSERT_TRUE(raw.exec("INSERT INTO projects(project, budget_hours, rate, asked, warned) "
                             "VALUES ('Old', 12, 55, 1, 80)"));
        ASSERT_TRUE(raw.exec("INSERT INTO clients(name, rate) VALUES ('Acme', 70)"));
    }
    Store store(path);
    ASSERT_TRUE(store.isUsable());

    const auto info = store.projectInfo("Old");
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->budgetHours, 12);
    EXPECT_EQ(info->rate, 55);
    EXPECT_TRUE(info->asked);
    EXPECT_EQ(info->warned, 80);
    // Columns that may be unset must read as no value after the upgrade, not as zero, which would
    // pass for a real id or time.
    EXPECT_FALSE(info->clientID || info->completedAt || info->invoicedAt || info->paidAt || info->overAt ||
                 info->createdAt);
    EXPECT_FALSE(info->ignored);
    EXPECT_EQ(info->phases, PhaseQuote{});  // film by day and post-production on
    EXPECT_EQ(info->roundMode, -1);
    EXPECT_EQ(info->dayHours, 0);

    const auto clients = store.clients();
    ASSERT_EQ(clients.size(), 1u);
    EXPECT_EQ(clients[0].name, "Acme");
    EXPECT_EQ(clients[0].rate, 70);
    // There is no retainer even though ret_days is 1 in this row, as checked below, so that
    // default alone must not bring one into being.
    EXPECT_FALSE(clients[0].retainer.has_value());
    EXPECT_EQ(clients[0].shoot, ShootRules{});

    const auto rows = store.segments(0, 100);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_FALSE(rows[0].manual);
    EXPECT_TRUE(rows[0].note.isEmpty());
    EXPECT_FALSE(rows[0].reason.has_value());

    RawDb raw(path);
    EXPECT_EQ(raw.columns("segments"), kSegmentColumns);
    EXPECT_EQ(raw.columns("projects"), kProjectColumnsInOrder);
    EXPECT_EQ(raw.columns("clients"), kClientColumns);
    EXPECT_EQ(raw.one("SELECT ret_days FROM clients"), "1");
    // IFNULL is needed because joining a NULL with || makes the whole result NULL. The text also
    // shows the types: 0.0 is a real, 0 an integer.
    EXPECT_EQ(raw.one("SELECT entry_rate || '/' || entry_by_day || '/' || IFNULL(billed_days, 'null') FROM segments"),
              "0.0/0/null");
}

// A has segments but no projects row, so the fill adds it as asked; B already has a row and keeps
// its 7 hours and its unset asked. C then gets a segment after the fill, to show that a second
// opening does not fill again.
TEST_F(StoreSchema, FirstMainStoreFillsProjectsOnceFromSegments) {
    const QString path = freshDb("schema-fill", "tracker.db");
    {
        RawDb raw(path);
        ASSERT_TRUE(raw.exec(kFirstSegments));
        ASSERT_TRUE(raw.exec(kFirstProjects));
        ASSERT_TRUE(raw.exec("INSERT INTO segments(project, category, start, end) VALUES "
                             "('A', 'Editing', 0, 10), ('A', 'Color', 10, 20), ('B', 'Editing', 0, 5)"));
        ASSERT_TRUE(raw.exec("INSERT INTO projects(project, budget_hours, asked) VALUES ('B', 7, 0)"));
    }
    {
        Store store(path);
        ASSERT_TRUE(store.rounds());
        const auto all = store.allProjectInfo();
        ASSERT_EQ(all.size(), 2u);
        EXPECT_TRUE(all.at("A").asked);
        EXPECT_FALSE(all.at("B").asked);  // an existing row is left alone
        EXPECT_EQ(all.at("B").budgetHours, 7);
        EXPECT_TRUE(Settings::shared().value("projectsMigrated").toBool());
        store.insertSegment("C", Category::audio, 30, 40);
    }
    Store again(path);
    // A segment alone makes no projects row. With the flag set the fill is skipped, so C stays
    // without one.
    EXPECT_FALSE(again.projectInfo("C").has_value());
}

// The same early segments under another file name: the project is not filled in, and the flag
// stays unset so that the main store can still do its own fill.
TEST_F(StoreSchema, OtherPathsNeverFillProjects) {
    const QString path = freshDb("schema-nofill", "tour.db");
    {
        RawDb raw(path);
        ASSERT_TRUE(raw.exec(kFirstSegments));
        ASSERT_TRUE(raw.exec("INSERT INTO segments(project, category, start, end) VALUES ('A', 'Editing', 0, 10)"));
    }
    Store store(path);
    EXPECT_FALSE(store.rounds());
    EXPECT_TRUE(store.allProjectInfo().empty());
    EXPECT_FALSE(Settings::shared().contains("projectsMigrated"));
}

namespace {
// A file that cannot be opened gives the same empty array as an empty file, so a caller comparing
// contents should know that there are some.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
}  // namespace

TEST_F(StoreSchema, StoreThatCannotOpenSaysSoAndAnswersEmpty) {
    const QString dir = TestEnv::freshDir("schema-bad");
    const QString garbagePath = dir + "/garbage.db";
    // 58 bytes repeated 200 times make 11600, well past SQLite's 100-byte header, so the file is
    // refused for what it holds and not for being too short.
    const QByteArray garbage = QByteArray("this is not a database, just some text the user left here\n").repeated(200);
    {
        QFile f(garbagePath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(garbage);
    }
    const QString paths[] = {
        dir + "/missing/folder/tracker.db",  // folder missing
        "/proc/self/tracker.db",             // a folder nobody can write, not even root
        garbagePath,                         // not a database
    };
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        Store store(path);
        EXPECT_FALSE(store.isUsable());
        EXPECT_FALSE(store.insertSegment("A", Category::editing, 0, 10).has_value());
        EXPECT_FALSE(store.registerProject("A"));
        // Returns nothing to check; it must simply come back without harm, and the empty
        // projectInfo below shows that nothing was kept.
        store.setBudget("A", 10, 50, 0);
        EXPECT_FALSE(store.addClient("Acme", 10).has_value());
        EXPECT_TRUE(store.totals(0, 1e12).empty());
        EXPECT_TRUE(store.segments(0, 1e12).empty());
        EXPECT_TRUE(store.allProjectInfo().empty());
        EXPECT_FALSE(store.projectInfo("A").has_value());
        EXPECT_TRUE(store.projectNames().isEmpty());
        EXPECT_TRUE(store.clients().empty());
        EXPECT_TRUE(store.projectDayTotals("A").empty());
    }
    // The damaged file is left exactly as it was.
    QFile f(garbagePath);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), garbage);
    // A failed opening must not record the fill as done, or a good file opened later would go
    // without it.
    EXPECT_FALSE(Settings::shared().contains("projectsMigrated"));
}

// Missing later columns are upgraded, but category was in the table from the first release, so a
// segments table without it is not one of ours.
TEST_F(StoreSchema, DatabaseOfAnUnknownLayoutIsNotUsedButDoesNotCrash) {
    const QString path = freshDb("schema-foreign");
    {
        RawDb raw(path);
        // A segments table laid out by something else: no category column to read.
        ASSERT_TRUE(raw.exec("CREATE TABLE segments (id INTEGER PRIMARY KEY, project TEXT, start REAL, end REAL)"));
        ASSERT_TRUE(raw.exec("INSERT INTO segments(project, start, end) VALUES ('X', 0, 10)"));
    }
    const QByteArray before = fileBytes(path);
    Store store(path);
    EXPECT_FALSE(store.isUsable());
    EXPECT_EQ(store.openProblem(), Store::OpenProblem::foreign);
    EXPECT_TRUE(store.totals(0, 100).empty());
    EXPECT_FALSE(store.insertSegment("X", Category::editing, 0, 1).has_value());
    // Refused before anything changed it: no journal mode, tables, columns or one-time fill.
    EXPECT_EQ(fileBytes(path), before);
    // Switching to WAL would create this file next to the database, so its absence is a second
    // sign that the mode was left alone.
    EXPECT_FALSE(QFile::exists(path + "-wal"));
    EXPECT_FALSE(Settings::shared().contains("projectsMigrated"));
    RawDb raw(path);
    EXPECT_EQ(raw.one("SELECT count(*) FROM segments"), "1");
    // SQLite's default mode; a switch to WAL would have stayed in the file and shown here.
    EXPECT_EQ(raw.one("PRAGMA journal_mode"), "delete");

    // Tables of another program and none of ours.
    const QString other = freshDb("schema-foreign-other");
    {
        RawDb otherRaw(other);
        ASSERT_TRUE(otherRaw.exec("CREATE TABLE users (id INTEGER PRIMARY KEY, name TEXT)"));
    }
    EXPECT_EQ(Store(other).openProblem(), Store::OpenProblem::foreign);
}

TEST_F(StoreSchema, ADamagedDatabaseIsLeftUntouchedAndTheNewestBackupIsOffered) {
    // Each case backs up at its own time: backups are named by the second they are made in, in
    // the one data folder, so two made within the same second would collide.
    double backupAt = 1.8e9;
    const auto build = [&backupAt](const QString& path) {
        Store store(path);
        backupAt += 3600;
        // The capture copies the time, so each Store's clock stands still at its own value:
        // 1800003600 in the first case and 1800007200 in the second, an hour apart.
        store.setClock([at = backupAt] { return at; });
        // 3000 rows over 40 projects give each 75, which makes the file large enough for the
        // damage to fall well inside it.
        for (int i = 0; i < 3000; ++i)
            store.insertSegment(QStringLiteral("Project %1").arg(i % 40), Category::editing, i * 100.0, i * 100.0 + 50);
        EXPECT_TRUE(store.removeProject(QStringLiteral("Project 1"), false).has_value());  // a backup
    };
    struct Case {
        const char* name;
        std::function<void(QByteArray&)> damage;
    };
    const Case cases[] = {
        {"truncated, page count zeroed",
         [](QByteArray& bytes) {
             bytes.truncate(bytes.size() / 2);
             // These four header bytes hold the page count. When they are zero SQLite goes by the
             // file's actual size, so the header no longer gives away that half the file is gone.
             for (int i = 28; i < 32; ++i) bytes[i] = 0;
         }},
        {"damaged pages in the middle",
         [](QByteArray& bytes) {
             // Overwrites 12288 bytes from a third of the way in: in a file of 300000 bytes,
             // 100000 to 112287. The header stays whole, so the file still looks like a database
             // at its start.
             for (qsizetype i = bytes.size() / 3; i < bytes.size() / 3 + 3 * 4096; ++i) bytes[i] = char(0xA5 ^ i);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = freshDb(QStringLiteral("schema-damaged-") + QString::number(&c - cases));
        build(path);
        QByteArray bytes = fileBytes(path);
        // Also catches a failed read, which would give an empty array and leave nothing to damage.
        ASSERT_GT(bytes.size(), 100 * 1024);
        c.damage(bytes);
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(bytes);
        }
        Store store(path);
        EXPECT_FALSE(store.isUsable());
        EXPECT_EQ(store.openProblem(), Store::OpenProblem::damaged);
        EXPECT_FALSE(store.insertSegment("A", Category::editing, 0, 10).has_value());
        EXPECT_EQ(fileBytes(path), bytes);
        const std::optional<QString> backup = Store::newestBackup();
        ASSERT_TRUE(backup);
        // The space after the 1 matters: without it a backup made before removing Project 10 would
        // match too.
        EXPECT_TRUE(QFileInfo(*backup).fileName().startsWith("Backup before removing Project 1 "));
        EXPECT_TRUE(Store(*backup).isUsable());
    }
}

// One Store object goes from busy to usable: the failed opening must leave it in a state from
// which reopen() can start afresh.
TEST_F(StoreSchema, ADatabaseAnotherProgramHoldsIsReportedBusyAndCanBeTriedAgain) {
    const QString path = freshDb("schema-held");
    {
        Store store(path);
        store.insertSegment("A", Category::editing, 0, 10);
    }
    // Held by pointer so that the connection can be ended in the middle of the test.
    auto holder = std::make_unique<RawDb>(path);
    // In WAL mode BEGIN EXCLUSIVE alone still lets others read. The exclusive locking mode, set
    // before the transaction, is what shuts the Store out altogether.
    ASSERT_TRUE(holder->exec("PRAGMA locking_mode=EXCLUSIVE"));
    ASSERT_TRUE(holder->exec("BEGIN EXCLUSIVE"));
    ASSERT_TRUE(holder->exec("INSERT INTO break_notes(start, note) VALUES (1, 'held')"));
    Store store(path);
    EXPECT_FALSE(store.isUsable());
    EXPECT_EQ(store.openProblem(), Store::OpenProblem::busy);
    EXPECT_TRUE(store.totals(0, 100).empty());
    // The transaction was never committed, so closing the connection rolls its insert back and
    // lets go of the lock.
    holder.reset();  // the other program ends
    EXPECT_TRUE(store.reopen());
    EXPECT_EQ(store.openProblem(), Store::OpenProblem::none);
    EXPECT_EQ(store.totals(0, 100)["A"][Category::editing], 10);
}

TEST_F(StoreSchema, TheDatabaseAndItsFolderArePrivate) {
    const QString path = freshDb("schema-private");
    Store store(path);
    ASSERT_TRUE(store.isUsable());
    const auto mode = [](const QString& file) {
        // Zeroed first, so a failed stat gives mode 0, which matches none of the expected values.
        struct stat info {};
        ::stat(QFile::encodeName(file).constData(), &info);
        return info.st_mode & 07777;
    };
    EXPECT_EQ(mode(path), 0600u);
    // Checked while the Store is open, since SQLite normally deletes the WAL file when the last
    // connection closes.
    EXPECT_EQ(mode(path + "-wal"), 0600u);
    EXPECT_EQ(mode(dataDirectory()), 0700u);
}

TEST_F(StoreSchema, NewerDatabaseWithExtraColumnsAndTablesStillWorks) {
    const QString path = freshDb("schema-newer");
    {
        Store store(path);
        store.insertSegment("A", Category::editing, 0, 10);
    }
    {
        RawDb raw(path);
        // The default lets an insert that does not name this column succeed; without it NOT NULL
        // would refuse the Store's own rows.
        ASSERT_TRUE(raw.exec("ALTER TABLE segments ADD COLUMN future_flag INTEGER NOT NULL DEFAULT 7"));
        ASSERT_TRUE(raw.exec("CREATE TABLE future_things (x)"));
    }
    Store store(path);
    EXPECT_TRUE(store.isUsable());
    EXPECT_TRUE(store.insertSegment("A", Category::color, 10, 30).has_value());
    // Counts tasks, not rows: editing with 10 seconds and color with 20.
    EXPECT_EQ(store.totals(0, 100)["A"].size(), 2u);
}

TEST_F(StoreSchema, HostileTextIsStoredAndReadBackExactly) {
    const QString path = freshDb("schema-hostile");
    Store store(path);
    ASSERT_TRUE(store.isUsable());
    // Each name breaks a different shortcut: quotes and SQL break pasted statements, the nul cuts
    // off text read as a C string, the 10000 accented letters take 20000 bytes in UTF-8, and the
    // last looks like format codes and parameters.
    const QString names[] = {
        QStringLiteral("O'Brien \"Cut\""),
        QStringLiteral("a; DROP TABLE segments; --"),
        QStringLiteral("x') OR 1=1; DELETE FROM projects WHERE ('1'='1"),
        QStringLiteral("tab\there\nnew line\x01\x1f"),
        QString::fromUtf8("Fête 🎬 Ünïcødé 日本"),
        QString(QChar(u'a')) + QChar(0) + QStringLiteral("after nul"),
        QString(10000, QChar(u'é')),
        QStringLiteral("%s %n ? ?1 :name @x $y"),
    };
    // Each name gets its own minute, 0 to 60, then 100 to 160 and so on, so the rows never overlap
    // and come back in the order of the names.
    double t = 0;
    for (const QString& name : names) {
        ASSERT_TRUE(store.insertSegment(name, Category::editing, t, t + 60).has_value());
        EXPECT_TRUE(store.registerProject(name));
        store.setBudget(name, 3, 4, 0);
        t += 100;
    }
    const auto totals = store.totals(0, 1e9);
    const auto infos = store.allProjectInfo();
    const auto rows = store.segments(0, 1e9);
    ASSERT_EQ(rows.size(), std::size(names));
    size_t i = 0;
    for (const QString& name : names) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].project, name);
        ASSERT_TRUE(totals.count(name));
        EXPECT_EQ(totals.at(name).at(Category::editing), 60);
        ASSERT_TRUE(infos.count(name));
        EXPECT_EQ(infos.at(name).budgetHours, 3);
        EXPECT_EQ(store.projectTotals(name, 0, 1e9).at(Category::editing), 60);
        ++i;
    }
    // Equal sizes mean that no two names were folded into one and no stray project appeared.
    EXPECT_EQ(totals.size(), std::size(names));
    EXPECT_EQ(infos.size(), std::size(names));
    RawDb raw(path);
    // The seven tables whose columns the first test lists; a DROP TABLE run from a name would
    // leave six.
    EXPECT_EQ(raw.one("SELECT count(*) FROM sqlite_master WHERE type='table'"), "7");
}

TEST_F(StoreSchema, DefaultStoreLivesInTheDataFolderAndRounds) {
    Store store;
    EXPECT_EQ(store.path(), dataDirectory() + "/tracker.db");
    // A null path means the default one, the same as giving no path.
    EXPECT_EQ(Store(QString()).path(), store.path());
    EXPECT_TRUE(store.rounds());
    EXPECT_TRUE(store.isUsable());
    EXPECT_TRUE(QFile::exists(dataDirectory() + "/tracker.db"));
}

TEST_F(StoreSchema, ReadOnlyDatabaseFileIsReportedNotUsable) {
    if (geteuid() == 0) GTEST_SKIP() << "file permissions do not bind root";
    const QString path = freshDb("schema-readonly");
    {
        Store store(path);
        store.insertSegment("A", Category::editing, 0, 10);
    }
    // Leaves only the main file, so the Store has no side files from the earlier opening to work
    // with.
    QFile::remove(path + "-wal");
    QFile::remove(path + "-shm");
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    Store store(path);
    EXPECT_FALSE(store.isUsable());
    EXPECT_FALSE(store.insertSegment("A", Category::editing, 20, 30).has_value());
    // The mode stays on disk after the Store is gone, so it is put back by hand; the checks above
    // are EXPECTs, so this runs even when they fail.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}
