// The projects rows without billing factors: a caller that rebills them from the all-time
// totals gets exactly what allProjectInfo gives.
#include "store_fixture.h"

#include <gtest/gtest.h>

namespace {

using StoreFixture::freshDb;

class ProjectRecords : public ::testing::Test {
protected:
    void SetUp() override { Settings::shared().resetForTesting(); }
    // Reset afterwards too, so that the rounding set in a test does not reach tests of other
    // fixtures.
    void TearDown() override { Settings::shared().resetForTesting(); }
};

TEST_F(ProjectRecords, RebilledFromAllTimeTotalsTheyEqualAllProjectInfo) {
    Settings::shared().setRoundMinutes(30);
    Settings::shared().setRoundAfterMinutes(5);
    Store store(freshDb("project-records", "tracker.db"));
    ASSERT_TRUE(store.rounds());
    const double day = 1773792000;  // 18 March 2026, 01:00 in Berlin
    store.setBudget("Hourly", 10, 80, 0);
    // 1300 seconds are no whole number of half-hour steps, so billing them moves the factor away
    // from 1.
    store.insertSegment("Hourly", Category::editing, day, day + 1300);
    store.insertSegment("Hourly", Category::preprod, day + 2000, day + 2500);
    PhaseQuote byHour;
    byHour.filmOn = true;
    byHour.filmByDay = false;
    // Filming by the day keeps a factor of 1, so only a project that films by the hour can have
    // its filming rounded.
    store.setPhases("Shoot", byHour);
    store.insertSegment("Shoot", Category::filming, day + 3000, day + 3700);
    // A step of its own, 15 minutes, takes the place of the general 30.
    store.setRoundMode("Own step", 15);
    store.insertSegment("Own step", Category::color, day + 4000, day + 4100);
    // A project without any time has no entry in the totals, and rebill has to cope with that.
    store.setBudget("No time", 5, 60, 0);
    Extra drive;
    drive.project = QStringLiteral("Hourly");
    drive.date = day;
    drive.amount = 120;
    store.saveExtra(drive);

    std::map<QString, ProjectInfo> records = store.projectRecords();
    ASSERT_EQ(records.size(), 4u);
    for (const auto& [name, info] : records) {
        EXPECT_EQ(info.billPre, 1.0) << name.toStdString();
        EXPECT_EQ(info.billFilm, 1.0) << name.toStdString();
        EXPECT_EQ(info.billPost, 1.0) << name.toStdString();
    }
    EXPECT_EQ(records.at("Hourly").extras, 120);

    const std::map<QString, ProjectInfo> billed = store.allProjectInfo();
    EXPECT_NE(billed.at("Hourly").billPost, 1.0);  // the fixture does round
    // The last row ends at day + 4100, well within this window, so these are the all-time totals
    // that allProjectInfo bills from.
    store.rebill(records, store.totals(0, day + 86400));
    EXPECT_EQ(records, billed);
}

TEST_F(ProjectRecords, EmptyWithoutProjects) {
    Store store(freshDb("project-records-empty", "tracker.db"));
    EXPECT_TRUE(store.projectRecords().empty());
}

}  // namespace
