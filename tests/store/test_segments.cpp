/*
 * Exercises the Store's time rows: how tracked rows are written, lengthened, closed and deleted,
 * and how the reads over a window or a day add them up. Each test opens its own database with the
 * time zone set to Berlin, writes rows, and compares what is read with fixed values or with a
 * second read that must agree. Where a case cannot be reached through the Store, a raw connection
 * to the same file adds a trigger or a row. Small instants such as 100 are plain seconds, while
 * tests about days take theirs from local(), so that midnights and clock changes count.
 */
#include <gtest/gtest.h>

#include <thread>

#include "store/store.h"
#include "store_fixture.h"

using namespace StoreFixture;

namespace {

class Segments : public ::testing::Test {
protected:
    void SetUp() override {
        // Settings and the time zone outlive a single test, so both are put in a known state
        // before the store is opened.
        Settings::shared().resetForTesting();
        TestEnv::setTimeZone("Europe/Berlin");
        path = freshDb("segments");
        store = std::make_unique<Store>(path);
        // A fatal failure in SetUp keeps the test body from running, so no test works on a store
        // that did not open.
        ASSERT_TRUE(store->isUsable());
    }
    // Kept beside the store so that a test can open a RawDb on the same file.
    QString path;
    std::unique_ptr<Store> store;
};

// Seconds in an hour. Adding H moves by elapsed time, not by the clock on the wall: on 29 March
// 2026 in Berlin, midnight + 3 * H is 04:00.
const double H = 3600;

}  // namespace

TEST_F(Segments, WritesOfTrackedRows) {
    const auto a = store->insertSegment("P", Category::editing, 100, 110);
    const auto b = store->insertSegment("P", Category::color, 200, 210);
    ASSERT_TRUE(a && b);
    EXPECT_NE(*a, *b);

    // updateEnd moves only the end, so the first row keeps no reason, while closeSegment sets end
    // and reason together.
    store->updateEnd(*a, 150);
    store->closeSegment(*b, 260, QStringLiteral("idle"));
    auto rows = store->segments(0, 1000);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].end, 150);
    EXPECT_FALSE(rows[0].reason.has_value());
    EXPECT_FALSE(rows[0].manual);
    EXPECT_EQ(rows[1].end, 260);
    EXPECT_EQ(rows[1].reason, QStringLiteral("idle"));

    store->closeSegment(*b, 270, QStringLiteral("switch"));  // a reason replaces the one before
    EXPECT_EQ(store->segments(0, 1000)[1].reason, QStringLiteral("switch"));
    store->closeSegment(*b, 280, std::nullopt);  // no reason clears it
    rows = store->segments(0, 1000);
    EXPECT_EQ(rows[1].end, 280);
    EXPECT_FALSE(rows[1].reason.has_value());

    store->deleteSegment(*a);
    store->updateEnd(999999, 5);  // an id no row has changes nothing
    rows = store->segments(0, 1000);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].id, *b);
    EXPECT_TRUE(store->projectSegments("P", 0, 1000).size() == 1);
}

TEST_F(Segments, AReusedIdNeverLetsTheTrackerMoveAHandAddedEntry) {
    // The tracker's open row is removed with its project; SQLite may then give its id to the
    // next row, here a hand-added entry. The tracker's late writes must leave that entry alone.
    const auto tracked = store->insertSegment("P", Category::editing, 100, 110);
    ASSERT_TRUE(tracked.has_value());
    store->deleteSegment(*tracked);
    const auto manual = store->addManual("Q", Category::admin, 500, 800, QStringLiteral("call"), 0, false,
                                         std::nullopt);
    ASSERT_TRUE(manual.has_value());
    // If SQLite chose a different id, the late writes below would miss the entry anyway and the
    // test would prove nothing, so it stops here.
    ASSERT_EQ(*manual, *tracked);  // the id came back

    // Both calls name an id that exists. Matching on the id alone would move the entry's end from
    // 800 to 5000 and then 6000, and give it a reason.
    store->updateEnd(*tracked, 5000);
    store->closeSegment(*tracked, 6000, QStringLiteral("stop"));
    const auto rows = store->segments(0, 10000);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].end, 800);
    EXPECT_FALSE(rows[0].reason.has_value());
}

TEST_F(Segments, InsertThatAddsNoRowGivesNoIdInsteadOfAnEarlierRowsId) {
    const auto first = store->insertSegment("P", Category::editing, 0, 10);
    ASSERT_TRUE(first.has_value());
    {
        RawDb raw(path);
        // RAISE(IGNORE) drops the row without an error, so the statement succeeds. SQLite's last
        // insert id would then still be that of the first row, and handing it out would let the
        // tracker lengthen the wrong row.
        ASSERT_TRUE(raw.exec("CREATE TRIGGER refuse BEFORE INSERT ON segments BEGIN SELECT RAISE(IGNORE); END"));
    }
    EXPECT_FALSE(store->insertSegment("P", Category::editing, 20, 30).has_value());
    {
        RawDb raw(path);
        ASSERT_TRUE(raw.exec("DROP TRIGGER refuse"));
        // RAISE(ABORT) is the other way to end up without a row: here the statement itself fails.
        // Both must give an empty result.
        ASSERT_TRUE(raw.exec("CREATE TRIGGER refuse BEFORE INSERT ON segments BEGIN SELECT RAISE(ABORT, 'no'); END"));
    }
    EXPECT_FALSE(store->insertSegment("P", Category::editing, 20, 30).has_value());
    EXPECT_EQ(store->segments(0, 100).size(), 1u);
}

// Totals count only the overlap, the earlier end minus the later start: for the row 10:00 to 12:00
// and the window 11:00 to 13:00 that is 12:00 - 11:00 = 3600 s. Row reads use the same window to
// choose rows but return them uncut, so adding up seconds() of the rows can give more than the
// totals.
TEST_F(Segments, WindowsAreHalfOpenAndClipRows) {
    const double day = local(2026, 6, 10);
    store->insertSegment("P", Category::editing, day + 10 * H, day + 12 * H);
    struct Case {
        double from, to, seconds;
    } cases[] = {
        {day + 11 * H, day + 13 * H, 3600},  // clipped at the start
        {day + 9 * H, day + 11 * H, 3600},   // clipped at the end
        {day + 10.5 * H, day + 11 * H, 1800},
        {day, day + 24 * H, 7200},
        {day + 12 * H, day + 14 * H, 0},  // touches at its end: nothing
        {day + 8 * H, day + 10 * H, 0},   // touches at its start: nothing
    };
    for (const auto& c : cases) {
        // Names a failing case by its window's start in hours after midnight, such as 10.5.
        SCOPED_TRACE((c.from - day) / H);
        const auto totals = store->totals(c.from, c.to);
        const auto project = store->projectTotals("P", c.from, c.to);
        const auto rows = store->segments(c.from, c.to);
        const auto projectRows = store->projectSegments("P", c.from, c.to);
        // Without overlap the project is absent from the results, not listed with 0 seconds, so
        // callers of at() must check first.
        if (c.seconds == 0) {
            EXPECT_TRUE(totals.empty());
            EXPECT_TRUE(project.empty());
            EXPECT_TRUE(rows.empty());
            EXPECT_TRUE(projectRows.empty());
        } else {
            EXPECT_DOUBLE_EQ(totals.at("P").at(Category::editing), c.seconds);
            EXPECT_DOUBLE_EQ(project.at(Category::editing), c.seconds);
            ASSERT_EQ(rows.size(), 1u);
            EXPECT_EQ(rows[0].start, day + 10 * H);  // rows come whole, not clipped
            EXPECT_EQ(rows[0].seconds(), 2 * H);
            ASSERT_EQ(projectRows.size(), 1u);
        }
    }
}

TEST_F(Segments, TotalsGroupByProjectAndTaskAndNeverGoNegative) {
    store->insertSegment("P", Category::editing, 0, 100);
    store->insertSegment("P", Category::editing, 200, 250);
    store->insertSegment("P", Category::color, 300, 330);
    store->insertSegment("Q", Category::color, 5, 10);
    store->insertSegment("N", Category::audio, 500, 400);  // end before start
    {
        RawDb raw(path);
        // Written by raw SQL because insertSegment takes a Category and cannot store an unknown
        // text. The lowercase 'editing' is unknown as well: were it matched, P's editing would
        // come to 1050 instead of 100 + 50 = 150.
        ASSERT_TRUE(raw.exec("INSERT INTO segments(project, category, start, end) VALUES ('P', 'Grading', 0, 900)"));
        ASSERT_TRUE(raw.exec("INSERT INTO segments(project, category, start, end) VALUES ('P', 'editing', 0, 900)"));
    }
    const auto t = store->totals(0, 1000);
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t.at("N").at(Category::audio), 0);  // the backwards row counts 0, never less
    EXPECT_EQ(t.at("P").size(), 2u);  // unknown task texts are skipped
    EXPECT_EQ(t.at("P").at(Category::editing), 150);
    EXPECT_EQ(t.at("P").at(Category::color), 30);
    EXPECT_EQ(t.at("Q").at(Category::color), 5);
    EXPECT_EQ(store->projectTotals("P", 0, 1000), t.at("P"));

    // A backwards row inside a wider window still never makes a task negative.
    store->insertSegment("N", Category::audio, 450, 460);
    // The row from 450 to 460 lies inside this window, so the task is present and at() finds it.
    const auto n = store->projectTotals("N", 420, 480);
    EXPECT_GE(n.at(Category::audio), 0);
    EXPECT_TRUE(store->segments(0, 1000).size() >= 5);
    // No row here was written as preprod, so finding one would mean that an unknown task text had
    // been turned into a real category.
    for (const auto& row : store->segments(0, 1000)) EXPECT_NE(row.category, Category::preprod);
}

TEST_F(Segments, RowsComeInStartOrderWithTheirReasonOnlyFromTheWindowRead) {
    // Rows go in with starts 300, 100 and 50, so reading them back in insertion order would fail.
    const auto late = store->insertSegment("P", Category::editing, 300, 400);
    store->insertSegment("Q", Category::fusion, 100, 200);
    store->insertSegment("P", Category::export_, 50, 60);
    store->closeSegment(*late, 400, QStringLiteral("stop"));
    const auto rows = store->segments(0, 1000);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].start, 50);
    EXPECT_EQ(rows[1].project, "Q");
    EXPECT_EQ(rows[2].reason, QStringLiteral("stop"));
    const auto own = store->projectSegments("P", 0, 1000);
    ASSERT_EQ(own.size(), 2u);
    EXPECT_EQ(own[0].category, Category::export_);
    EXPECT_EQ(own[1].project, "P");
    // This is the row that had the reason "stop" in segments(). projectSegments() leaves the
    // reason out, so an empty one there does not mean the row has none.
    EXPECT_FALSE(own[1].reason.has_value());
}

// The latest end and the earliest start of a project may come from different rows: P's 200 is from
// editing and its 50 from colour.
TEST_F(Segments, LastEditedAndFirstSeenPerProject) {
    store->insertSegment("P", Category::editing, 100, 200);
    store->insertSegment("P", Category::color, 50, 150);
    store->insertSegment("Q", Category::color, 10, 20);
    const auto last = store->lastEdited();
    const auto first = store->firstSeen();
    EXPECT_EQ(last, (std::map<QString, double>{{"P", 200}, {"Q", 20}}));
    EXPECT_EQ(first, (std::map<QString, double>{{"P", 50}, {"Q", 10}}));
}

TEST_F(Segments, DayTotalsSplitAtLocalMidnightAcrossDaylightSavingChanges) {
    // 2026-03-29 has 23 hours in Berlin, 2026-10-25 has 25.
    const double mar29 = local(2026, 3, 29), mar30 = local(2026, 3, 30);
    const double oct25 = local(2026, 10, 25), oct26 = local(2026, 10, 26);
    // Checks first that the time zone is in force; without the 23 and 25 hour days the sums below
    // would test nothing about clock changes.
    ASSERT_EQ(mar30 - mar29, 23 * H);
    ASSERT_EQ(oct26 - oct25, 25 * H);

    store->insertSegment("Spring", Category::editing, mar29, mar30 + 1 * H);
    // Starts at 23:00 on 24 October and ends exactly at midnight, so 26 October must get no entry,
    // not even one of 0.
    store->insertSegment("Autumn", Category::editing, oct25 - 1 * H, oct26);
    store->insertSegment("Night", Category::color, local(2026, 6, 1, 23), local(2026, 6, 2, 1));
    store->insertSegment("Night", Category::color, local(2026, 6, 5, 12), local(2026, 6, 5, 12) + 0.5);

    EXPECT_EQ(store->projectDayTotals("Spring"), (std::map<double, double>{{mar29, 23 * H}, {mar30, 1 * H}}));
    EXPECT_EQ(store->projectDayTotals("Autumn"),
              (std::map<double, double>{{local(2026, 10, 24), 1 * H}, {oct25, 25 * H}}));
    // A row of half a second adds no day, though totals count it.
    EXPECT_EQ(store->projectDayTotals("Night"),
              (std::map<double, double>{{local(2026, 6, 1), 1 * H}, {local(2026, 6, 2), 1 * H}}));
    EXPECT_DOUBLE_EQ(store->projectTotals("Night", 0, 1e12).at(Category::color), 2 * H + 0.5);

    EXPECT_EQ(store->projectDays("Spring"), (std::vector<double>{mar29, mar30}));
    EXPECT_EQ(store->projectDays("Autumn"), (std::vector<double>{local(2026, 10, 24), oct25}));  // ends at oct26 exactly

    // The window reaches ten hours into 26 October, but no row does, so that day is not counted as
    // worked.
    EXPECT_EQ(store->workedDays({"Spring", "Autumn"}, mar29, oct26 + 10 * H),
              (std::set<double>{mar29, mar30, local(2026, 10, 24), oct25}));
}

TEST_F(Segments, WindowTotalsInOnePassAreEachWindowsOwnRead) {
    // Fractions of a second make the order of the additions show in the last bits.
    const double mar29 = local(2026, 3, 29), mar30 = local(2026, 3, 30), mar31 = local(2026, 3, 31);
    store->insertSegment("P", Category::editing, mar29 + 0.1, mar29 + 1000.37);
    store->insertSegment("P", Category::editing, mar29 + 2000.5, mar30 + 90.25);  // past midnight
    store->insertSegment("P", Category::color, mar29 + 300.3, mar29 + 7000.9);
    store->insertSegment("P", Category::color, mar30 + 5.5, mar30 + 99.1);
    store->insertSegment("P", Category::audio, mar30 + 3 * H + 0.7, mar31 + 2 * H + 0.2);
    // Covers the first two days completely, so a read that forgot to filter by project would be
    // far off.
    store->insertSegment("Other", Category::editing, mar29, mar31);
    // The open row the tracker lengthens: the windowed reads take their tallied path.
    const auto open = store->insertSegment("P", Category::audio, mar31 + 3 * H, mar31 + 3 * H + 1);
    ASSERT_TRUE(open);
    ASSERT_EQ(store->updateEnd(*open, mar31 + 4 * H + 0.3), Store::WriteProblem::none);

    using Windows = std::vector<std::pair<double, double>>;
    const Windows cases[] = {
        {{mar29, mar30}, {mar30, mar31}, {mar31, local(2026, 4, 1)}},   // days, the first 23 h long
        {{mar29 + 500, mar29 + 600}, {mar30, mar30 + 60}, {mar31 + 3.5 * H, mar31 + 3.6 * H}},
        {{0, 1e12}},                                                   // every row
        {{mar29, mar31}, {mar30, local(2026, 4, 1)}},                  // overlapping: read one by one
        {{mar30, mar31}, {mar29, mar30}},                              // out of order
        {{local(2027, 1, 1), local(2027, 1, 2)}},                      // no rows
        {},
    };
    for (const Windows& windows : cases) {
        // One result comes back for each window, in the order given, also when windows overlap or
        // run backwards in time.
        const std::vector<CategorySeconds> together = store->projectWindowTotals("P", windows);
        ASSERT_EQ(together.size(), windows.size());
        // The sums are compared exactly, not within a tolerance. The single pass therefore has to
        // add the pieces of a task in the same order as projectTotals does, or the last bits may
        // differ.
        for (std::size_t i = 0; i < windows.size(); ++i)
            EXPECT_EQ(together[i], store->projectTotals("P", windows[i].first, windows[i].second))
                << "window " << i << " of " << windows.size();
    }
    // An unknown project still gets one entry per window, which is what makes front() valid here.
    EXPECT_TRUE(store->projectWindowTotals("Nobody", {{mar29, mar30}}).front().empty());
}

TEST_F(Segments, ProjectDaysEndOneSecondBeforeTheEndAndIgnoreTinyRows) {
    // The last day is the one holding the end minus one second. This row ends at 00:00 on 5 May,
    // which gives 23:59:59 on 4 May, so 5 May is not listed.
    store->insertSegment("P", Category::editing, local(2026, 5, 4, 9), local(2026, 5, 5, 0));
    // Shorter than a second: the end minus one second falls before the start, and 7 May is left
    // out.
    store->insertSegment("P", Category::editing, local(2026, 5, 7, 9), local(2026, 5, 7, 9) + 0.9);
    // A second row on a day already found must not list that day twice.
    store->insertSegment("P", Category::editing, local(2026, 5, 4, 13), local(2026, 5, 4, 14));
    EXPECT_EQ(store->projectDays("P"), (std::vector<double>{local(2026, 5, 4)}));
    EXPECT_TRUE(store->projectDays("Nobody").empty());
}

TEST_F(Segments, WorkedDaysClipToTheWindowAndCapLongRows) {
    // The row begins on 1 April, but the window opens on 2 April at 08:00, so only 2 and 3 April
    // count.
    store->insertSegment("P", Category::editing, local(2026, 4, 1, 20), local(2026, 4, 3, 10));
    store->insertSegment("Other", Category::editing, local(2026, 4, 2, 10), local(2026, 4, 2, 11));
    const double from = local(2026, 4, 2, 8);
    EXPECT_EQ(store->workedDays({"P"}, from, local(2026, 4, 10)),
              (std::set<double>{local(2026, 4, 2), local(2026, 4, 3)}));
    EXPECT_TRUE(store->workedDays({}, 0, 1e12).empty());
    // A window of no length gives no day, although the row runs across that very instant.
    EXPECT_TRUE(store->workedDays({"P"}, from, from).empty());
    EXPECT_TRUE(store->workedDays({"p"}, 0, 1e12).empty());  // names compare exactly

    // A row of 70 days adds at most 60 days; a day walk caps a far-future end too.
    store->insertSegment("Long", Category::filming, local(2026, 7, 1, 12), local(2026, 9, 9, 12));
    const auto days = store->workedDays({"Long"}, 0, 1e12);
    // The walk begins on 1 July, so its 60 days end with 29 August and the rest of the row is not
    // reported.
    EXPECT_EQ(days.size(), 60u);
    EXPECT_EQ(*days.begin(), local(2026, 7, 1));
    // projectDays stops sooner than the other two reads, after 40 days instead of 60, so for long
    // rows the lists do not match.
    EXPECT_EQ(store->projectDays("Long").size(), 40u);
    const auto perDay = store->projectDayTotals("Long");
    EXPECT_EQ(perDay.size(), 60u);
    // Walking to this end day by day would take more than eleven billion steps, so the cap also
    // keeps the read from running practically without end.
    store->insertSegment("Far", Category::filming, 0, 1e15);
    EXPECT_EQ(store->projectDayTotals("Far").size(), 60u);
}

// workedOn answers for one day what workedDays gives for the window: rows from the day before,
// a window that begins inside the day, the 60-day walk of a long row, and names compared exactly.
TEST_F(Segments, WorkedOnIsTheDaysWorkedOfOneDay) {
    store->insertSegment("P", Category::editing, local(2026, 4, 1, 20), local(2026, 4, 3, 10));
    // A row that ends where it starts, which both reads have to judge alike.
    store->insertSegment("Q", Category::editing, local(2026, 4, 5, 10), local(2026, 4, 5, 10));  // empty
    store->insertSegment("Long", Category::filming, local(2026, 7, 1, 12), local(2026, 9, 9, 12));
    const std::set<QString> sets[] = {{"P"}, {"Q"}, {"P", "Q"}, {"Long"}, {"p"}, {}};
    const std::pair<double, double> windows[] = {
        {0, 1e12}, {local(2026, 4, 2, 8), local(2026, 4, 10)}, {local(2026, 4, 3, 10), local(2026, 4, 4)},
        {local(2026, 4, 1), local(2026, 4, 2, 8)}, {local(2026, 8, 1), local(2026, 9, 1)}, {local(2026, 4, 2), local(2026, 4, 2)}};
    std::vector<double> days;
    // Steps by calendar day, so each value is a local midnight like those workedDays returns. The
    // range starts a day before the first row and ends a day after the last one, so days without
    // work are asked for too.
    for (double d = local(2026, 3, 31); d < local(2026, 9, 11); d = LocalCalendar::nextDay(d)) days.push_back(d);
    int worked = 0;
    for (const auto& projects : sets)
        for (const auto& [from, to] : windows) {
            // The set is the expected answer for each day: workedOn must be true exactly for its
            // members.
            const std::set<double> all = store->workedDays(projects, from, to);
            for (double day : days) {
                SCOPED_TRACE(QStringLiteral("%1 %2–%3 day %4").arg(QStringList(projects.begin(), projects.end()).join(','))
                                 .arg(from).arg(to).arg(day).toStdString());
                EXPECT_EQ(store->workedOn(projects, from, to, day), all.count(day) == 1);
                worked += all.count(day) == 1;
            }
        }
    // The long row's walk stops after 60 days, before its last ten.
    EXPECT_FALSE(store->workedOn({"Long"}, 0, 1e12, local(2026, 9, 5)));
    // The walk starts where the window does. From 1 August, 5 September is the 36th day and within
    // the limit; from the row's own start on 1 July it is the 67th and beyond it.
    EXPECT_TRUE(store->workedOn({"Long"}, local(2026, 8, 1), 1e12, local(2026, 9, 5)));
    // Guards against the comparison passing only because both sides find nothing.
    EXPECT_GT(worked, 100);
}

TEST_F(Segments, WritesFromOneThreadAndReadsFromAnotherDoNotOverlap) {
    constexpr int kRows = 100;
    std::thread writer([&] {
        for (int i = 0; i < kRows; ++i) {
            // Each row is written with a length of 1 s and then extended to 2 s. The reading
            // thread may see either state, but never an end before its start.
            const auto id = store->insertSegment("T", Category::editing, i * 10.0, i * 10.0 + 1);
            // The writer thread makes no checks of its own; a failed insert shows up in the sums
            // and counts after the join.
            if (id) store->updateEnd(*id, i * 10.0 + 2);
        }
    });
    for (int i = 0; i < kRows; ++i) {
        for (const auto& [project, cats] : store->totals(0, 1e9)) EXPECT_EQ(project, "T");
        for (const SegmentRow& row : store->segments(0, 1e9)) EXPECT_GE(row.end, row.start);
    }
    // Wait for the writer before the final reads, since only then are all rows there: 100 rows of
    // 2 s give 200 s.
    writer.join();
    EXPECT_DOUBLE_EQ(store->totals(0, 1e9).at("T").at(Category::editing), 2.0 * kRows);
    EXPECT_EQ(store->segments(0, 1e9).size(), size_t(kRows));
}

TEST_F(Segments, UncountedSpansLeaveOutEveryProjectsRows) {
    // The two overlapping rows act as one block from 10 to 30, whichever project they belong to.
    // With the hand-added 40 to 50, the window 0 to 60 leaves 0 to 10, 30 to 40 and 50 to 60.
    store->insertSegment("A", Category::editing, 10, 20);
    store->insertSegment("B", Category::export_, 15, 30);  // overlaps A
    store->addManual("A", Category::admin, 40, 50, "", 0, false, std::nullopt);
    using Spans = std::vector<std::pair<double, double>>;
    // The second window starts and ends inside rows, so no gap appears at its edges. The fourth
    // fits exactly between two rows and comes back whole.
    const struct {
        double from, to;
        Spans want;
    } cases[] = {
        {0, 60, {{0, 10}, {30, 40}, {50, 60}}},
        {12, 45, {{30, 40}}},
        {20, 30, {}},
        {30, 40, {{30, 40}}},
        {5, 5, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(store->uncountedSpans(c.from, c.to), c.want) << c.from << ".." << c.to;
}

// An id can pass to a new row after a delete, so the project and the start are given too, and all
// of them must match a row of the tracker's.
TEST_F(Segments, DeletingATrackedRowChecksItIsStillTheOneWritten) {
    const auto tracked = store->insertSegment("P", Category::editing, 100, 110);
    const auto manual = store->addManual("P", Category::admin, 200, 300, "", 0, false, std::nullopt);
    ASSERT_TRUE(tracked && manual);
    // Id, project and start are all right here, so only the row's being hand-added keeps it.
    store->deleteTrackedSegment(*manual, "P", 200);       // hand-added: stays
    store->deleteTrackedSegment(*tracked, "P", 101);      // another start: stays
    store->deleteTrackedSegment(*tracked, "Q", 100);      // another project: stays
    EXPECT_EQ(store->segments(0, 1000).size(), 2u);
    store->deleteTrackedSegment(*tracked, "P", 100);
    const auto rows = store->segments(0, 1000);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].id, *manual);
}
