// The project details save lands whole or not at all wherever the disk fills up, time before
// 1970 is refused with its reason, and a store that could not open on a full disk opens again
// once there is room.

#include "failing_vfs.h"
#include "store_fixture.h"

#include "small_tmpfs.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Covers the tables in which a details save is checked for leftovers, as text, so that before and
// after can be compared in one step.
std::string dump(const QString& path) {
    return StoreFixture::dump(path, {"segments", "projects", "clients"});
}

// The values differ from what the tests set beforehand, so a field that was not saved shows up:
// the rate is 95 while the client's is 80. Each shoot day lasts 28,800 seconds, or 8 hours, and
// the second starts 86,400 seconds after the first. keepWarned stays unset, which means that the
// save re-arms the warning.
Store::ProjectDetails details(qint64 clientID) {
    Store::ProjectDetails d;
    d.clientID = clientID;
    d.phases.postOn = true;
    d.phases.preOn = true;
    d.phases.preRate = 60;
    d.phases.filmOn = true;
    d.phases.filmByDay = true;
    d.phases.filmRate = 450;
    d.phases.mode = 1;
    d.phases.price = 2400;
    d.roundMode = 15;
    d.dayHours = 10;
    d.rate = 95;
    d.filmRate = 450;
    d.shootDays = {{1'780'000'000, 1'780'028'800, 1.0}, {1'780'086'400, 1'780'115'200, 1.0}};
    return d;
}

class WholeSaves : public ::testing::Test {
  protected:
    // The settings are one shared object for the whole process, so values left by an earlier test
    // would otherwise carry over.
    void SetUp() override { Settings::shared().resetForTesting(); }
};

}  // namespace

// Runs the same save for a new and for an existing project, giving the disk one more write each
// round. If a save needed 7 writes, the rounds with 0 to 6 would have to fail without a trace and
// the round with 7 would end the loop.
TEST_F(WholeSaves, TheProjectDetailsSaveLandsWholeOrNotAtAllWhereverTheDiskFills) {
    for (const bool create : {false, true}) {
        SCOPED_TRACE(create ? "creating" : "editing");
        const QString path =
            StoreFixture::freshDb(create ? QStringLiteral("whole-create") : QStringLiteral("whole-edit"));
        // Declared before the store, so it is in place when the store opens and, as locals are
        // destroyed in reverse order, is still there when the store closes.
        FailingVfs disk;
        Store store(path);
        ASSERT_TRUE(store.isUsable());
        const qint64 acme = *store.addClient(QStringLiteral("Acme"), 80);
        const QString name = create ? QStringLiteral("Trailer") : QStringLiteral("Spot");
        // An edit needs a row to work on; when creating, the name must still be free.
        if (!create) {
            ASSERT_TRUE(store.createProjectByHand(name));
            ASSERT_EQ(store.setBudget(name, 0, 50, 80), Store::WriteProblem::none);
        }
        const std::string before = dump(path);
        // The disk fills after 0, 1, 2, ... more writes, until the save goes through.
        int allowed = 0;
        for (;; ++allowed) {
            // Ends the test if the save never goes through, where the loop would otherwise run for
            // ever.
            ASSERT_LT(allowed, 500);
            bool created = false;
            // The limit covers the save alone. It is lifted with -1 straight afterwards, so that
            // the dump and the reads below do not run into it.
            disk.writesLeft = allowed;
            const Store::WriteProblem problem =
                store.saveProjectDetails(name, create, details(acme), &created);
            disk.writesLeft = -1;
            // Success leaves before the unchanged check, which holds for failed rounds only.
            if (problem == Store::WriteProblem::none) break;
            ASSERT_EQ(problem, Store::WriteProblem::full) << allowed;
            EXPECT_FALSE(created);
            ASSERT_EQ(dump(path), before) << "after " << allowed << " writes";
            // The store reads as the file does: nothing half saved is kept in memory either.
            EXPECT_EQ(store.projectInfo(name).has_value(), !create);
            EXPECT_TRUE(store.manualEntries(name).empty());
        }
        // At least one round must have failed, otherwise the loop has proved nothing about a full
        // disk.
        EXPECT_GT(allowed, 0);
        const std::optional<ProjectInfo> info = store.projectInfo(name);
        ASSERT_TRUE(info);
        EXPECT_EQ(info->clientID, acme);
        EXPECT_EQ(info->rate, 95);
        EXPECT_EQ(info->roundMode, 15);
        EXPECT_EQ(info->dayHours, 10);
        EXPECT_EQ(info->phases, details(acme).phases);
        EXPECT_EQ(info->warned, 0);  // what the warning measures against changed: re-armed
        EXPECT_TRUE(info->asked);
        // Creating turns the two shoot days into two manual entries. Editing leaves them out, so
        // the count stays 0.
        EXPECT_EQ(store.manualEntries(name).size(), create ? 2u : 0u);
    }
}

// A taken name is not reported as a write problem: the outcome is none and only the created flag
// tells the caller that nothing was saved.
TEST_F(WholeSaves, ANameThatHasARowAlreadyCreatesNothingAndSavesNothing) {
    const QString path = StoreFixture::freshDb(QStringLiteral("whole-taken"));
    Store store(path);
    ASSERT_TRUE(store.createProjectByHand(QStringLiteral("Spot")));
    const std::string before = dump(path);
    // Starts as true, so the false expected below must have been written by the call.
    bool created = true;
    EXPECT_EQ(store.saveProjectDetails(QStringLiteral("Spot"), true, details(0), &created),
              Store::WriteProblem::none);
    EXPECT_FALSE(created);
    EXPECT_EQ(dump(path), before);
}

TEST_F(WholeSaves, AKeptWarningStaysAndTheOverBudgetMarkWithIt) {
    Store store(StoreFixture::freshDb(QStringLiteral("whole-warned")));
    ASSERT_TRUE(store.createProjectByHand(QStringLiteral("Spot")));
    ASSERT_EQ(store.setBudget(QStringLiteral("Spot"), 0, 50, 80), Store::WriteProblem::none);
    ASSERT_EQ(store.setOverAt(QStringLiteral("Spot"), 5000), Store::WriteProblem::none);
    Store::ProjectDetails d = details(0);
    // Takes the client out altogether: an empty clientID is saved as no client, which is checked
    // below.
    d.clientID.reset();
    // With keepWarned set, the save carries the 80 over and leaves the mark at 5000 alone.
    d.keepWarned = 80;
    ASSERT_EQ(store.saveProjectDetails(QStringLiteral("Spot"), false, d), Store::WriteProblem::none);
    std::optional<ProjectInfo> info = store.projectInfo(QStringLiteral("Spot"));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->warned, 80);
    EXPECT_EQ(info->overAt, 5000);
    EXPECT_FALSE(info->clientID);
    // The same details once more, now without keepWarned: the warning falls from 80 to 0 and the
    // over-budget mark goes with it.
    d.keepWarned.reset();
    ASSERT_EQ(store.saveProjectDetails(QStringLiteral("Spot"), false, d), Store::WriteProblem::none);
    info = store.projectInfo(QStringLiteral("Spot"));
    EXPECT_EQ(info->warned, 0);
    EXPECT_FALSE(info->overAt);
}

TEST_F(WholeSaves, TimeBefore1970IsRefusedWithItsReasonAndNothingIsWritten) {
    const QString path = StoreFixture::freshDb(QStringLiteral("whole-epoch"));
    Store store(path);
    ASSERT_TRUE(store.createProjectByHand(QStringLiteral("Spot")));
    // A valid entry from 3600 to 7200, one hour into 1970, for the update cases to move.
    const std::optional<qint64> entry = store.addManual(QStringLiteral("Spot"), Category::admin, 3600, 7200,
                                                        QString(), 0, false, std::nullopt);
    ASSERT_TRUE(entry);
    const std::string before = dump(path);
    // The calls report in different ways, some by return value and some through a pointer;
    // wrapping each in a closure gives the loop one outcome to compare.
    struct Case {
        const char* name;
        std::function<Store::WriteProblem()> write;
    };
    const std::vector<Case> cases = {
        {"hand-added entry in 1969",
         [&] {
             Store::WriteProblem p = Store::WriteProblem::none;
             // From -86400 to -82800 is the first hour of 31 December 1969 in UTC, so both ends
             // lie before the limit.
             EXPECT_FALSE(store.addManual(QStringLiteral("Spot"), Category::admin, -86400, -82800, QString(),
                                          0, false, std::nullopt, &p));
             return p;
         }},
        {"entry moved a minute before 1970",
         [&] { return store.updateManual(*entry, -60, 3600, std::nullopt); }},
        {"new project with a shoot date in 1900",
         [&] {
             Store::ProjectDetails d = details(0);
             // The added day starts at midnight UTC on 1 January 1900 and lasts 8 hours. The two
             // days before it are valid, so the one bad day must refuse the whole save, including
             // the project row.
             d.shootDays.push_back({-2'208'988'800, -2'208'960'000, 1.0});
             bool created = true;
             const Store::WriteProblem p = store.saveProjectDetails(QStringLiteral("Old"), true, d, &created);
             EXPECT_FALSE(created);
             return p;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.write(), Store::WriteProblem::beforeEpoch);
        // One dump serves for all the cases, because each refused write must leave the database as
        // it found it.
        EXPECT_EQ(dump(path), before);
    }
    EXPECT_EQ(Store::problemText(Store::WriteProblem::beforeEpoch),
              QStringLiteral("Time before 1970 can't be counted"));
    // The first instant that counts is taken.
    EXPECT_EQ(store.updateManual(*entry, 0, 3600, std::nullopt), Store::WriteProblem::none);
}

TEST_F(WholeSaves, AStoreThatCouldNotOpenOnAFullDiskOpensOnceThereIsRoom) {
    // Declared before both stores, so the mount is released only after their files are closed.
    SmallTmpfs disk(TestEnv::freshDir(QStringLiteral("whole-reopen")));
    if (!disk.mounted()) GTEST_SKIP() << "needs a tmpfs mount (root)";
    const QString path = disk.dir() + QStringLiteral("/tracker.db");
    {
        // A database with data in it, then a disk that fills up while the program is away.
        Store first(path);
        ASSERT_TRUE(first.isUsable());
        ASSERT_TRUE(first.createProjectByHand(QStringLiteral("Spot")));
    }
    // The database was complete and closed before the disk filled, so what stops the next open is
    // the lack of room and not the file's content.
    ASSERT_TRUE(disk.fill());
    Store store(path);
    EXPECT_FALSE(store.isUsable());
    EXPECT_EQ(store.openProblem(), Store::OpenProblem::full);
    EXPECT_FALSE(store.reopen());  // still full
    EXPECT_EQ(store.openProblem(), Store::OpenProblem::full);
    disk.makeRoom();
    // The same object becomes usable again. The old project must be readable and a new one
    // writable, which shows that reopening restores more than the status.
    ASSERT_TRUE(store.reopen());
    EXPECT_EQ(store.openProblem(), Store::OpenProblem::none);
    EXPECT_TRUE(store.projectInfo(QStringLiteral("Spot")));
    EXPECT_TRUE(store.createProjectByHand(QStringLiteral("Trailer")));
}
