/*
 * Checks how the store removes, merges and resets projects, and that a backup is written before
 * any of these changes. The fixture gives each test a fresh database and a settable clock, whose
 * value ends up in the backup's file name. A test sets the clock, fills projects with a known set
 * of rows, runs one change, then reads the result through the store and through raw connections on
 * the backup or the live file. A backup name that already exists makes the change fail, so
 * repeated changes in a test need a later second unless the refusal is what is being tested.
 */
#include "store/store.h"

#include "foundation/data_directory.h"
#include "foundation/local_calendar.h"
#include "store_fixture.h"
#include "test_env.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// Local wall time in March 2026, used for the rows as well as the backup stamps: at(4, 10, 15)
// appears in a file name as "2026-03-04 101500".
double at(int day, int h, int m = 0, int s = 0) {
    return LocalCalendar::fromDateTime(QDateTime(QDate(2026, 3, day), QTime(h, m, s)));
}

// Backups land in the one data folder of the process: every test stamps them with its own
// instants so no two tests meet the same file name.
class Backup : public ::testing::Test {
protected:
    Backup() : path(TestEnv::freshDir(QStringLiteral("backup")) + QStringLiteral("/test.db")), store(path) {
        // The lambda reads the member each time the store asks, so assigning to clock is enough to
        // move the store's time.
        store.setClock([this] { return clock; });
    }

    // Runs SQL on a database file through a second connection.
    static bool rawExec(const QString& file, const char* sql) { return StoreFixture::RawDb(file).exec(sql); }
    // Gives -1 when the statement fails or has no row, so a missing table cannot pass for a count
    // of 0.
    static qint64 count(const QString& file, const char* sql) { return StoreFixture::RawDb(file).int64(sql); }

    // Leaves two segments, one revision, one note and one extra under the name. The counts
    // expected in the tests (2 segments for one project, 4 after a merge or for two projects) rest
    // on this, so a row added here changes them.
    void fillProject(const QString& name) {
        store.insertSegment(name, Category::editing, at(2, 9), at(2, 10));
        store.addManual(name, Category::filming, at(2, 11), at(2, 19), "shoot", 400, true, 1.0);
        store.addRevision(name, "first", at(2, 9, 30));
        store.setNote(name, "note of " + name);
        Extra e;
        e.project = name;
        e.kind = ExtraKind::parking;
        e.amount = 5;
        store.saveExtra(e);
    }

    // Stops at the first kind of row it finds. Only a false result says something about all five:
    // segments, revisions, note, extras and the projects row are then all gone. The range 0 to
    // 1e12 seconds takes in every instant used here.
    bool nameAnywhere(const QString& name) {
        return !store.projectSegments(name, 0, 1e12).empty() || !store.revisions(name).empty() ||
               !store.note(name).isEmpty() || !store.extras(name).empty() || store.projectInfo(name);
    }

    double clock = 0;
    // Must stay declared before store: members are built in declaration order, and store is
    // constructed from path.
    QString path;
    Store store;
};

}  // namespace

TEST_F(Backup, RemoveWritesTheBackupFirst) {
    clock = at(4, 10, 15, 0);
    fillProject("A/B");
    fillProject("Keep");
    const auto client = store.addClient("Client", 50);
    store.createProject("A/B", client);
    store.setBreakNote(at(2, 12), "lunch");

    const auto backup = store.removeProject("A/B", false);
    ASSERT_TRUE(backup);
    // A slash would split the file name into a folder and a file, so "A/B" becomes "A-B".
    EXPECT_EQ(*backup, dataDirectory() + "/Backup before removing A-B 2026-03-04 101500.db");
    // Has to hold before the counts: RawDb uses sqlite3_open, which can create a missing file as
    // an empty database.
    ASSERT_TRUE(QFileInfo::exists(*backup));
    // The copy holds the database as it was before.
    EXPECT_EQ(count(*backup, "SELECT COUNT(*) FROM segments WHERE project='A/B'"), 2);
    EXPECT_EQ(count(*backup, "SELECT COUNT(*) FROM notes WHERE project='A/B'"), 1);

    EXPECT_FALSE(nameAnywhere("A/B"));
    EXPECT_TRUE(nameAnywhere("Keep"));
    // The 12:00 break note lies inside the removed project's 11:00 to 19:00 filming segment, yet
    // it belongs to no project and stays, as does the client.
    EXPECT_EQ(store.breakNotes(at(2, 12), at(2, 12)).size(), 1u);
    EXPECT_EQ(store.clients().size(), 1u);

    // The same second again: the backup file exists, so nothing is changed.
    fillProject("A/B");
    EXPECT_FALSE(store.removeProject("A/B", false));
    EXPECT_TRUE(nameAnywhere("A/B"));
    EXPECT_EQ(store.projectSegments("A/B", 0, 1e12).size(), 2u);
}

TEST_F(Backup, RemoveAndIgnore) {
    clock = at(5, 9);
    fillProject("P");
    const auto client = store.addClient("C", 10);
    PhaseQuote q;
    q.preOn = true;
    q.preHours = 4;
    q.filmOn = true;
    q.filmQty = 2;
    q.postOn = false;
    q.mode = 1;
    q.price = 900;
    store.setPhases("P", q);
    // Budget hours, rate and warned level, in that order. The removal below clears the first two
    // and keeps the 80.
    store.setBudget("P", 10, 60, 80);
    store.setProjectClient("P", client);
    store.setCompleted("P", at(4, 9));
    store.setInvoiced("P", at(4, 10));
    store.setRoundMode("P", 15);

    ASSERT_TRUE(store.removeProject("P", true));
    // With true as second argument the projects row outlives the removal, as the mark that the
    // name is ignored. Budget hours, rate, client, completion and the phase switches are cleared
    // in it.
    const auto info = store.projectInfo("P");
    ASSERT_TRUE(info);
    EXPECT_TRUE(info->ignored);
    EXPECT_TRUE(info->asked);
    EXPECT_EQ(info->budgetHours, 0);
    EXPECT_EQ(info->rate, 0);
    EXPECT_FALSE(info->clientID);
    EXPECT_FALSE(info->completedAt);
    EXPECT_FALSE(info->phases.preOn);
    EXPECT_FALSE(info->phases.filmOn);
    // From here on, values the removal leaves in the row: only the switches of the phases go off,
    // while their hours and price remain.
    EXPECT_EQ(info->invoicedAt, at(4, 10));
    EXPECT_EQ(info->phases.preHours, 4);
    EXPECT_EQ(info->phases.price, 900);
    EXPECT_EQ(info->roundMode, 15);
    EXPECT_EQ(info->warned, 80);
    EXPECT_FALSE(store.projectNames().contains("P"));
    EXPECT_TRUE(store.ignoredProjects().contains("P"));
    EXPECT_TRUE(store.projectSegments("P", 0, 1e12).empty());

    // A project without a row still gets its ignored row.
    store.insertSegment("Loose", Category::editing, at(2, 9), at(2, 10));
    clock = at(5, 9, 0, 1);
    ASSERT_TRUE(store.removeProject("Loose", true));
    ASSERT_TRUE(store.projectInfo("Loose"));
    EXPECT_TRUE(store.projectInfo("Loose")->ignored);
}

TEST_F(Backup, HostileNamesGiveBackupsInsideTheDataFolder) {
    // Canonical on both sides of the comparison, so a symbolic link in the path of the data folder
    // makes no difference.
    const QString dir = QDir(dataDirectory()).canonicalPath();
    const QString names[] = {
        QStringLiteral("...."),           QStringLiteral("../../../tmp/evil"), QStringLiteral("/"),
        QStringLiteral("a\u0001b\nc\td"), QString(300, QChar(0x00E9)),        QStringLiteral("it's 'quoted'"),
        QStringLiteral("C:\\x*?<>|\""),   QStringLiteral(" .. "),              QString(300, QLatin1Char('x')),
    };
    int second = 0;
    for (const QString& name : names) {
        // Different names may be reduced to the same file text, so each gets a second of its own.
        // The stamp also tells the position: the sixth name gets 080005.
        clock = at(6, 8, 0, second++);
        store.insertSegment(name, Category::editing, at(2, 9), at(2, 10));
        const auto backup = store.removeProject(name, false);
        ASSERT_TRUE(backup) << name.toStdString();
        const QFileInfo file(*backup);
        EXPECT_TRUE(file.exists()) << name.toStdString();
        EXPECT_EQ(file.dir().canonicalPath(), dir) << name.toStdString();
        EXPECT_TRUE(file.fileName().startsWith("Backup before removing ")) << name.toStdString();
        // The limit counts bytes, not characters: 300 times U+00E9 is 600 bytes in UTF-8, so
        // cutting by length in characters would not be enough.
        EXPECT_LE(file.fileName().toUtf8().size(), 255);
        EXPECT_TRUE(store.projectSegments(name, 0, 1e12).empty()) << name.toStdString();
    }
    // Nothing usable is left of "....", so the word "project" stands in for the name.
    EXPECT_EQ(QFileInfo(dataDirectory() + "/Backup before removing project 2026-03-06 080000.db").exists(), true);
    EXPECT_TRUE(QFileInfo::exists(dataDirectory() + "/Backup before removing it's 'quoted' 2026-03-06 080005.db"));
}

TEST_F(Backup, MergeMovesEverythingAndFoldsTheRow) {
    clock = at(7, 14, 30);
    fillProject("A");
    fillProject("B");
    store.setNote("A", "first cut");
    store.setNote("B", "call Tom");
    const auto clientB = store.addClient("Bee", 0);
    PhaseQuote qa;
    qa.preOn = false;
    qa.preRate = 0;
    qa.filmOn = true;
    qa.filmByDay = false;
    qa.filmQty = 3;
    qa.filmRate = 90;
    qa.postOn = false;
    store.setPhases("A", qa);
    store.setBudget("A", 12, 70, 0);
    PhaseQuote qb;
    qb.preOn = true;
    qb.preHours = 5;
    qb.preRate = 45;
    qb.filmOn = true;
    qb.filmByDay = true;
    qb.filmQty = 2;
    qb.filmRate = 500;
    qb.postOn = true;
    store.setPhases("B", qb);
    store.setBudget("B", 30, 99, 100);
    store.setProjectClient("B", clientB);

    const auto backup = store.mergeProject("B", "A");
    ASSERT_TRUE(backup);
    EXPECT_EQ(*backup, dataDirectory() + "/Backup before merging B 2026-03-07 143000.db");
    EXPECT_EQ(count(*backup, "SELECT COUNT(*) FROM segments WHERE project='B'"), 2);

    EXPECT_FALSE(nameAnywhere("B"));
    // Two segments of its own and two moved from B.
    EXPECT_EQ(store.projectSegments("A", 0, 1e12).size(), 4u);
    EXPECT_EQ(store.revisions("A").size(), 2u);
    EXPECT_EQ(store.extras("A").size(), 2u);
    EXPECT_EQ(store.note("A"), QStringLiteral("first cut\n\n\u2014 From B \u2014\ncall Tom"));

    const auto info = store.projectInfo("A");
    ASSERT_TRUE(info);
    // A had no client, so B's is taken over.
    EXPECT_EQ(info->clientID, clientB);
    // Pre-production was off in A with a rate of 0, so the switch, the hours and the rate all come
    // from B.
    EXPECT_TRUE(info->phases.preOn);
    EXPECT_EQ(info->phases.preHours, 5);
    EXPECT_EQ(info->phases.preRate, 45);
    EXPECT_FALSE(info->phases.filmByDay);  // the target's own, its filming being on
    EXPECT_TRUE(info->phases.filmOn);
    // Quantities add up, 3 + 2 = 5, while the rate stays the target's 90 and not B's 500.
    EXPECT_EQ(info->phases.filmQty, 5);
    EXPECT_EQ(info->phases.filmRate, 90);
    EXPECT_TRUE(info->phases.postOn);
    // Budget hours, rate and warned level are not combined: A's 12, 70 and 0 win over B's 30, 99
    // and 100.
    EXPECT_EQ(info->budgetHours, 12);
    EXPECT_EQ(info->rate, 70);
    EXPECT_EQ(info->warned, 0);
}

TEST_F(Backup, MergeNotesAndMissingRows) {
    clock = at(8, 9);
    store.insertSegment("Src", Category::editing, at(2, 9), at(2, 10));
    store.setNote("Src", "only here");
    // Neither project has a projects row: the target gets one (asked), the time moves.
    ASSERT_TRUE(store.mergeProject("Src", "Dst"));
    // With no note in the target the text moves as it is, without the "From" line that separates
    // two joined notes.
    EXPECT_EQ(store.note("Dst"), "only here");
    ASSERT_TRUE(store.projectInfo("Dst"));
    EXPECT_TRUE(store.projectInfo("Dst")->asked);
    EXPECT_EQ(store.projectSegments("Dst", 0, 1e12).size(), 1u);

    // A source without a note leaves the target's note alone.
    clock = at(8, 9, 0, 1);
    store.insertSegment("Quiet", Category::editing, at(2, 9), at(2, 10));
    ASSERT_TRUE(store.mergeProject("Quiet", "Dst"));
    EXPECT_EQ(store.note("Dst"), "only here");

    // The target keeps a pre-production rate of its own.
    PhaseQuote mine;
    mine.preRate = 60;
    store.setPhases("Dst", mine);
    PhaseQuote theirs;
    theirs.preRate = 30;
    // Only setPhases touches "Other", so this merge has no segments to move and still has to fold
    // the row and delete it.
    store.setPhases("Other", theirs);
    clock = at(8, 9, 0, 2);
    ASSERT_TRUE(store.mergeProject("Other", "Dst"));
    // The source's rate is taken only where the target has none: 60 stays here, whereas the 0 in
    // the previous test gave way to 45.
    EXPECT_EQ(store.projectInfo("Dst")->phases.preRate, 60);
    EXPECT_FALSE(store.projectInfo("Other"));
}

TEST_F(Backup, MergeThatFailsPartWayChangesNothing) {
    clock = at(9, 16);
    fillProject("A");
    fillProject("B");
    PhaseQuote q;
    q.filmOn = true;
    q.filmQty = 2;
    store.setPhases("A", q);
    store.setPhases("B", q);
    // The third move (extras) fails after segments and revisions have moved.
    ASSERT_TRUE(rawExec(path, "CREATE TRIGGER no_extra_moves BEFORE UPDATE ON extras "
                              "BEGIN SELECT RAISE(ABORT, 'refused'); END"));

    // RAISE(ABORT) undoes just the statement that failed and leaves the transaction open. The
    // segments and revisions already moved return to B only if the merge rolls the whole
    // transaction back.
    EXPECT_FALSE(store.mergeProject("B", "A"));
    EXPECT_EQ(store.projectSegments("A", 0, 1e12).size(), 2u);
    EXPECT_EQ(store.projectSegments("B", 0, 1e12).size(), 2u);
    EXPECT_EQ(store.revisions("B").size(), 1u);
    EXPECT_EQ(store.extras("B").size(), 1u);
    EXPECT_EQ(store.note("A"), "note of A");
    EXPECT_EQ(store.note("B"), "note of B");
    ASSERT_TRUE(store.projectInfo("B"));
    // Still 2: a fold of the rows that had slipped through would show 2 + 2 = 4.
    EXPECT_EQ(store.projectInfo("A")->phases.filmQty, 2);

    // No transaction is left open: a later write is visible to another connection at once.
    store.insertSegment("After", Category::editing, at(3, 9), at(3, 10));
    EXPECT_EQ(count(path, "SELECT COUNT(*) FROM segments WHERE project='After'"), 1);
    EXPECT_EQ(count(path, "SELECT COUNT(*) FROM segments WHERE project='B'"), 2);

    // With the obstacle gone the merge goes through.
    ASSERT_TRUE(rawExec(path, "DROP TRIGGER no_extra_moves"));
    // A later second, so that this backup cannot meet a name used by the failed attempt.
    clock = at(9, 16, 0, 1);
    EXPECT_TRUE(store.mergeProject("B", "A"));
    EXPECT_EQ(store.projectInfo("A")->phases.filmQty, 4);
}

TEST_F(Backup, MergeIntoItselfIsRefused) {
    clock = at(10, 9);
    fillProject("A");
    // A merge leaves nothing under the source's name, so with source and target the same it could
    // cost the project its own data.
    EXPECT_FALSE(store.mergeProject("A", "A"));
    EXPECT_EQ(store.note("A"), "note of A");
    EXPECT_TRUE(store.projectInfo("A"));
    // The refusal comes before the backup step, so no file may appear either.
    EXPECT_FALSE(QFileInfo::exists(dataDirectory() + "/Backup before merging A 2026-03-10 090000.db"));
}

TEST_F(Backup, ResetAllKeepsClientsAndBreakNotes) {
    clock = at(11, 9);
    fillProject("A");
    fillProject("B");
    store.addClient("Client", 40);
    store.setBreakNote(at(2, 12), "lunch");
    const auto backup = store.resetAll();
    ASSERT_TRUE(backup);
    EXPECT_EQ(*backup, dataDirectory() + "/Backup before reset 2026-03-11 090000.db");
    // Two projects with two segments each, counted in the copy made before the reset.
    EXPECT_EQ(count(*backup, "SELECT COUNT(*) FROM segments"), 4);
    EXPECT_TRUE(store.projectNames().isEmpty());
    EXPECT_TRUE(store.allProjectInfo().empty());
    EXPECT_TRUE(store.notedProjects().empty());
    EXPECT_TRUE(store.segments(0, 1e12).empty());
    EXPECT_TRUE(store.revisions("A").empty());
    EXPECT_TRUE(store.extraTotals(0, 1e12).empty());
    EXPECT_EQ(store.clients().size(), 1u);
    EXPECT_EQ(store.breakNotes(at(2, 12), at(2, 12)).size(), 1u);

    // A second reset within the same second finds its backup present and changes nothing.
    fillProject("C");
    EXPECT_FALSE(store.resetAll());
    EXPECT_FALSE(store.projectSegments("C", 0, 1e12).empty());
}

TEST_F(Backup, PerProjectReadsFollowRemovalMergeAndReset) {
    clock = at(12, 9);
    fillProject("A");
    fillProject("B");
    fillProject("C");
    // The latest segment of all, and the only color one: it shows whether last edits and totals
    // follow the merge.
    store.insertSegment("B", Category::color, at(5, 9), at(5, 12));
    // Read once first, so that anything these reads keep from one call to the next is exercised.
    ASSERT_EQ(store.lastEdited().size(), 3u);
    ASSERT_EQ(store.firstSeen().size(), 3u);

    ASSERT_TRUE(store.mergeProject("B", "A"));
    auto last = store.lastEdited();
    EXPECT_EQ(last.count("B"), 0u);
    // A's own segments end on 2 March, so this instant can only come from B's moved segment.
    EXPECT_EQ(last.at("A"), at(5, 12));
    EXPECT_EQ(store.firstSeen().count("B"), 0u);
    // The moved segment runs from 9:00 to 12:00, 3 hours or 10800 seconds. A had no color time
    // before.
    EXPECT_EQ(store.projectTotals("A", 0, 1e12).at(Category::color), 3 * 3600.0);

    clock = at(12, 9, 0, 1);
    ASSERT_TRUE(store.removeProject("C", false));
    EXPECT_EQ(store.lastEdited().count("C"), 0u);

    clock = at(12, 9, 0, 2);
    ASSERT_TRUE(store.resetAll());
    EXPECT_TRUE(store.lastEdited().empty());
    EXPECT_TRUE(store.firstSeen().empty());
    EXPECT_TRUE(store.totals(0, 1e12).empty());
}
