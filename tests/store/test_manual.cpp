#include "store/store.h"

#include "foundation/local_calendar.h"
#include "store_fixture.h"
#include "test_env.h"

#include <gtest/gtest.h>

namespace {

double at(int h, int m = 0, int day = 4) {
    return LocalCalendar::fromDateTime(QDateTime(QDate(2026, 5, day), QTime(h, m)));
}

class Manual : public ::testing::Test {
protected:
    Manual() : path(TestEnv::freshDir(QStringLiteral("manual")) + QStringLiteral("/test.db")), store(path) {}

    // Runs SQL on the same file through a second connection.
    void rawExec(const char* sql) {
        StoreFixture::RawDb raw(path);
        EXPECT_TRUE(raw.exec(sql)) << raw.error();
    }

    QString path;
    Store store;
};

}  // namespace

TEST_F(Manual, AddListUpdateDelete) {
    const auto older = store.addManual("P", Category::admin, at(9), at(10), "call", 0, false, std::nullopt);
    const auto newer = store.addManual("P", Category::preprod, at(14), at(15), "script", 60, false, 0.5);
    const auto tracked = store.insertSegment("P", Category::editing, at(11), at(12));
    store.addManual("Other", Category::admin, at(9), at(10), "", 0, false, std::nullopt);
    ASSERT_TRUE(older && newer && tracked);
    EXPECT_NE(*older, *newer);

    auto list = store.manualEntries("P");
    ASSERT_EQ(list.size(), 2u);  // tracked time never listed, newest first
    EXPECT_EQ(list[0].id, *newer);
    EXPECT_EQ(list[0].category, Category::preprod);
    EXPECT_EQ(list[0].note, "script");
    EXPECT_EQ(list[0].days, 0.5);
    EXPECT_FALSE(list[0].byDay);
    EXPECT_EQ(list[1].id, *older);
    EXPECT_FALSE(list[1].days);

    store.updateManual(*older, at(8), at(9), std::nullopt);  // note kept
    store.updateManual(*newer, at(16), at(17), QStringLiteral("draft"));
    store.setBilledDays(*older, 2.0);
    list = store.manualEntries("P");
    EXPECT_EQ(list[0].start, at(16));
    EXPECT_EQ(list[0].note, "draft");
    EXPECT_EQ(list[1].start, at(8));
    EXPECT_EQ(list[1].note, "call");
    EXPECT_EQ(list[1].days, 2.0);
    store.setBilledDays(*older, std::nullopt);
    EXPECT_FALSE(store.manualEntries("P")[1].days);

    // Writes for hand-added rows leave tracked time alone.
    store.updateManual(*tracked, at(1), at(2), QStringLiteral("x"));
    store.setBilledDays(*tracked, 3.0);
    store.deleteManual(*tracked);
    const auto rows = store.projectSegments("P", 0, 1e12);
    const auto it = std::find_if(rows.begin(), rows.end(), [&](const SegmentRow& r) { return r.id == *tracked; });
    ASSERT_NE(it, rows.end());
    EXPECT_EQ(it->start, at(11));
    EXPECT_TRUE(it->note.isEmpty());

    store.deleteManual(*older);
    EXPECT_EQ(store.manualEntries("P").size(), 1u);
    // Hand-added time counts in the totals like tracked time.
    EXPECT_DOUBLE_EQ(store.projectTotals("P", 0, 1e12)[Category::preprod], 3600);
}

TEST_F(Manual, NoRowAddedGivesNoId) {
    const auto first = store.addManual("P", Category::admin, at(9), at(10), "", 0, false, std::nullopt);
    ASSERT_TRUE(first);
    // An insert that SQLite silently skips must not hand back the earlier row's id.
    rawExec("CREATE TRIGGER skip_inserts BEFORE INSERT ON segments BEGIN SELECT RAISE(IGNORE); END");
    EXPECT_FALSE(store.addManual("P", Category::admin, at(11), at(12), "", 0, false, std::nullopt));
    EXPECT_EQ(store.manualEntries("P").size(), 1u);
    Store broken(TestEnv::freshDir(QStringLiteral("manual-broken")) + QStringLiteral("/missing/dir/x.db"));
    EXPECT_FALSE(broken.addManual("P", Category::admin, at(9), at(10), "", 0, false, std::nullopt));
}

TEST_F(Manual, FilmDays) {
    // By-day filming 10:00-16:00 without billed days: 0.75 days.
    const auto day = store.addManual("Shoot", Category::filming, at(10), at(16), "", 400, true, std::nullopt);
    ASSERT_TRUE(day);
    EXPECT_DOUBLE_EQ(store.filmDays(at(0), at(0, 0, 5))["Shoot"], 0.75);
    EXPECT_DOUBLE_EQ(store.projectFilmDays("Shoot"), 0.75);

    store.setBilledDays(*day, 1.0);
    EXPECT_DOUBLE_EQ(store.filmDays(at(0), at(0, 0, 5))["Shoot"], 1.0);
    EXPECT_DOUBLE_EQ(store.projectFilmDays("Shoot"), 1.0);
    EXPECT_DOUBLE_EQ(store.filmDays(at(0), at(13))["Shoot"], 0.5);  // prorated at the edge
    // Touching windows do not count.
    EXPECT_EQ(store.filmDays(at(16), at(18)).count("Shoot"), 0u);
    EXPECT_EQ(store.filmDays(at(8), at(10)).count("Shoot"), 0u);

    // Filming by the hour counts in neither sum; a negative billed value counts 0 in the total.
    store.addManual("Shoot", Category::filming, at(10, 0, 6), at(12, 0, 6), "", 50, false, std::nullopt);
    store.addManual("Shoot", Category::filming, at(10, 0, 7), at(12, 0, 7), "", 0, true, -3.0);
    EXPECT_DOUBLE_EQ(store.projectFilmDays("Shoot"), 1.0);
    EXPECT_EQ(store.projectFilmDays("Nobody"), 0);
}

TEST_F(Manual, EntryEarnings) {
    store.addManual("Hourly", Category::preprod, at(10), at(11, 30), "", 50, false, std::nullopt);
    store.addManual("Daily", Category::filming, at(8), at(18), "", 400, true, 2.0);
    store.addManual("Free", Category::admin, at(8), at(9), "", 0, false, std::nullopt);
    auto money = store.entryEarnings(at(0), at(0, 0, 5));
    EXPECT_DOUBLE_EQ(money["Hourly"], 75);
    EXPECT_DOUBLE_EQ(money["Daily"], 800);
    EXPECT_EQ(money.count("Free"), 0u);

    money = store.entryEarnings(at(10, 45), at(23));
    EXPECT_DOUBLE_EQ(money["Hourly"], 37.5);
    EXPECT_EQ(store.entryEarnings(at(11, 30), at(12)).count("Hourly"), 0u);
}

// The time priced one by one, of every project and of one, as the money of those entries: also
// in a file whose index of them is missing (made at the next open that can write).
TEST_F(Manual, PricedEntryTimeOfAllAndOfOneProject) {
    store.addManual("Hourly", Category::preprod, at(10), at(11, 30), "", 50, false, std::nullopt);
    store.addManual("Daily", Category::filming, at(8), at(18), "", 400, true, 2.0);
    store.addManual("Free", Category::admin, at(8), at(9), "", 0, false, std::nullopt);
    for (bool indexed : {true, false}) {
        SCOPED_TRACE(indexed ? "indexed" : "no index");
        if (!indexed) rawExec("DROP INDEX seg_rate");
        const auto all = store.pricedEntryTime(at(0), at(0, 0, 5));
        ASSERT_EQ(all.size(), 2u);
        EXPECT_DOUBLE_EQ(all.at("Hourly").seconds.at(Category::preprod), 5400);
        EXPECT_DOUBLE_EQ(all.at("Hourly").money.at(Category::preprod), 75);
        EXPECT_DOUBLE_EQ(all.at("Daily").money.at(Category::filming), 800);
        EXPECT_DOUBLE_EQ(all.at("Daily").byDay.days, 2);
        const auto one = store.pricedEntryTime(at(0), at(0, 0, 5), QStringLiteral("Daily"));
        ASSERT_EQ(one.size(), 1u);
        EXPECT_EQ(one.at("Daily").money, all.at("Daily").money);
        EXPECT_EQ(one.at("Daily").byDay.days, all.at("Daily").byDay.days);
        EXPECT_TRUE(store.pricedEntryTime(at(0), at(0, 0, 5), QStringLiteral("Free")).empty());
    }
}

// A project's filming switched to the day bills every filming day of it as one day (the
// rows stored by the hour included); switched to the hour, none bills days. Tracked time,
// other tasks and other projects stay as they are, and so does everything while filming is off.
TEST_F(Manual, FilmingBilledByTheDayMarksEveryFilmingDayOfTheProject) {
    const auto hourly = store.addManual("P", Category::filming, at(9), at(19), "", 50, false, std::nullopt);
    const auto daily = store.addManual("P", Category::filming, at(9, 0, 5), at(17, 0, 5), "", 50, true, 1.0);
    const auto oldDays = store.addManual("P", Category::filming, at(9, 0, 6), at(13, 0, 6), "", 0, true, std::nullopt);
    store.addManual("P", Category::preprod, at(9, 0, 7), at(10, 0, 7), "", 0, false, std::nullopt);
    store.addManual("Other", Category::filming, at(9), at(19), "", 0, false, std::nullopt);
    store.insertSegment("P", Category::filming, at(20), at(21));
    ASSERT_TRUE(hourly && daily && oldDays);

    auto billing = [this](const QString& project) {
        std::vector<std::pair<bool, std::optional<double>>> out;
        for (const ManualEntry& e : store.manualEntries(project)) out.push_back({e.byDay, e.days});
        return out;
    };
    using Rows = std::vector<std::pair<bool, std::optional<double>>>;
    const Rows other = billing("Other");
    PhaseQuote q;
    q.filmOn = true;
    q.filmByDay = true;
    q.filmRate = 50;
    struct Step {
        bool filmOn, byDay;
        Rows rows;  // newest start first: pre-production, then the three filming days
        std::optional<ByDayFilming> billed;
    };
    const Step steps[] = {
        {false, true, billing("P"), store.projectByDayFilming("P")},
        {true, true, {{false, std::nullopt}, {true, 1.0}, {true, 1.0}, {true, 1.0}}, ByDayFilming{22 * 3600.0, 3}},
        {true, false, {{false, std::nullopt}, {false, std::nullopt}, {false, std::nullopt}, {false, std::nullopt}},
         std::nullopt},
    };
    for (const Step& s : steps) {
        q.filmOn = s.filmOn;
        q.filmByDay = s.byDay;
        store.setPhases("P", q);
        EXPECT_EQ(billing("P"), s.rows) << s.filmOn << s.byDay;
        EXPECT_EQ(store.projectByDayFilming("P"), s.billed);
        EXPECT_EQ(billing("Other"), other);
    }
    // One row written by the shoot-date list follows the switch too.
    store.setFilmBilling(*hourly, true);
    EXPECT_EQ(store.projectByDayFilming("P"), (ByDayFilming{10 * 3600.0, 1}));
}
