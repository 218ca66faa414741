// The store tells the model when the only changes since a stamp are the tracker's changes to one
// project's rows, so the model may skip reading everything else again.
#include "store_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace {

using StoreFixture::RawDb;

constexpr double kNow = 1773831600;  // 18 March 2026, 12:00 in Berlin

class RowChanges : public ::testing::Test {
protected:
    void SetUp() override {
        path = StoreFixture::freshDb(QStringLiteral("row-changes"));
        store = std::make_unique<Store>(path);
        store->insertSegment(QStringLiteral("Old"), Category::audio, kNow - 9000, kNow - 8000);
        store->saveExtra(Extra{0, QStringLiteral("Old"), ExtraKind::parking, kNow - 7000, QString(), 5});
        open = *store->insertSegment(QStringLiteral("Cut"), Category::color, kNow - 600, kNow - 10);
    }
    QString path;
    std::unique_ptr<Store> store;
    qint64 open = 0;
};

TEST_F(RowChanges, ReportsTheTrackedRowsOfOneProjectChangingSinceTheStamp) {
    const quint64 before = store->changeStamp();
    EXPECT_FALSE(store->rowChangesSince(before)) << "nothing changed yet";
    store->updateEnd(open, kNow);
    store->updateEnd(open, kNow + 2);
    auto changed = store->rowChangesSince(before);
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->project, QStringLiteral("Cut"));
    EXPECT_EQ(changed->earliest, kNow - 10);  // the open row's end before it grew
    EXPECT_EQ(changed->latest, kNow + 2);
    EXPECT_TRUE(changed->post);
    EXPECT_EQ(changed->othersLatest, kNow - 7000);  // the extra is the latest of the rest
    EXPECT_EQ(store->latestInstant(), kNow + 2);

    // A stamp taken in between sees the same run (the span it tells may begin earlier).
    const quint64 middle = store->changeStamp();
    store->updateEnd(open, kNow + 4);
    ASSERT_TRUE(store->rowChangesSince(middle));
    EXPECT_EQ(store->rowChangesSince(middle)->latest, kNow + 4);

    // The tracker's short row, added and removed, and a row closed early: still the same run.
    const auto shortRow = store->insertSegment(QStringLiteral("Cut"), Category::editing, kNow + 4, kNow + 4.3);
    ASSERT_TRUE(shortRow);
    store->deleteSegment(*shortRow);
    store->closeSegment(open, kNow + 3, QStringLiteral("idle"));
    changed = store->rowChangesSince(before);
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->earliest, kNow - 10);
    EXPECT_EQ(changed->latest, kNow + 4.3);
    EXPECT_EQ(store->latestInstant(), kNow + 3);
    EXPECT_EQ(store->lastEdit(QStringLiteral("Cut")), std::optional(kNow + 3));

    // Filming is not post-production time.
    const quint64 filming = store->changeStamp();
    ASSERT_TRUE(store->insertSegment(QStringLiteral("Cut"), Category::filming, kNow + 5, kNow + 9));
    ASSERT_TRUE(store->rowChangesSince(filming));
    EXPECT_FALSE(store->rowChangesSince(filming)->post);
}

TEST_F(RowChanges, AnyOtherChangeEndsIt) {
    const std::vector<std::pair<const char*, std::function<void(Store&)>>> changes = {
        {"another project's row",
         [](Store& s) { s.insertSegment(QStringLiteral("Old"), Category::audio, kNow - 50, kNow - 40); }},
        {"a hand-added row",
         [](Store& s) {
             s.addManual(QStringLiteral("Cut"), Category::admin, kNow - 3000, kNow - 2000, QStringLiteral("Call"), 0,
                         false, std::nullopt);
         }},
        {"a project record", [](Store& s) { s.setBudget(QStringLiteral("Cut"), 3, 50, 0); }},
        {"an extra", [](Store& s) { s.saveExtra(Extra{0, QStringLiteral("Cut"), ExtraKind::parking, kNow, QString(), 1}); }},
        {"another connection",
         [this](Store&) {
             RawDb raw(path);
             ASSERT_TRUE(raw.exec("INSERT INTO notes(project, text, updated) VALUES ('Cut', 'x', 1)"));
         }},
    };
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        const quint64 before = store->changeStamp();
        store->updateEnd(open, kNow);
        change(*store);
        EXPECT_FALSE(store->rowChangesSince(before));
        // Changing again afterwards starts a new run, seen from a stamp after the change.
        const quint64 after = store->changeStamp();
        store->updateEnd(open, kNow + 1);
        EXPECT_TRUE(store->rowChangesSince(after));
        EXPECT_FALSE(store->rowChangesSince(before));
    }
}

TEST_F(RowChanges, AHandAddedRowMovedIsNotTheTracker) {
    const auto manual = store->addManual(QStringLiteral("Cut"), Category::admin, kNow - 3000, kNow - 2000,
                                         QStringLiteral("Call"), 0, false, std::nullopt);
    ASSERT_TRUE(manual);
    const quint64 before = store->changeStamp();
    store->updateManual(*manual, kNow - 3000, kNow - 1000, std::nullopt);
    EXPECT_FALSE(store->rowChangesSince(before));
}

// Whether windows ending at the clock read the same as it moves on: nothing runs at the clock,
// and the first planned row or dated extra ahead tells until when.
TEST_F(RowChanges, SettledAtTellsUntilWhenTheWindowsEndingAtTheClockReadTheSame) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    const QString cut = QStringLiteral("Cut");
    struct Case {
        double t;
        const QString* except;
        bool settled;
        double until;
    };
    const auto expect = [&](const char* step, std::initializer_list<Case> cases) {
        SCOPED_TRACE(step);
        for (const Case& c : cases) {
            const Store::Settled s = store->settledAt(c.t, c.except);
            EXPECT_EQ(s.settled, c.settled) << "at " << c.t - kNow;
            if (c.settled) { EXPECT_EQ(s.until, c.until) << "at " << c.t - kNow; }
        }
    };
    // The open row of Cut ends at kNow - 10.
    expect("past rows only", {{kNow, nullptr, true, inf}, {kNow - 10.5, nullptr, false, 0}, {kNow - 300, nullptr, false, 0},
                              {kNow - 300, &cut, true, inf}});
    // A shoot planned for tomorrow, of another project, and an extra dated the day after.
    ASSERT_TRUE(store->addManual(QStringLiteral("Old"), Category::filming, kNow + 86400, kNow + 90000, QString(), 0,
                                 true, std::nullopt));
    store->saveExtra(Extra{0, QStringLiteral("Old"), ExtraKind::parking, kNow + 2 * 86400, QString(), 5});
    expect("planned ahead", {{kNow, nullptr, true, kNow + 86400},
                             {kNow + 3600, nullptr, true, kNow + 86400},  // read again from the kept answer
                             {kNow + 86400 - 0.5, nullptr, false, 0},     // the shoot begins within the second
                             {kNow + 87000, nullptr, false, 0},
                             {kNow + 90000.5, nullptr, true, kNow + 2 * 86400},
                             {kNow + 2 * 86400, nullptr, false, 0},
                             {kNow + 3 * 86400, nullptr, true, inf}});
    // A planned row of the project left out counts nowhere; the extra still does.
    ASSERT_TRUE(store->addManual(cut, Category::filming, kNow + 600, kNow + 700, QString(), 0, true, std::nullopt));
    expect("the left-out project's own", {{kNow, nullptr, true, kNow + 600}, {kNow + 650, nullptr, false, 0},
                                          {kNow + 650, &cut, true, kNow + 86400}});
    // A write makes the kept answer go: a row planned earlier is taken in.
    ASSERT_TRUE(store->addManual(QStringLiteral("Old"), Category::admin, kNow + 300, kNow + 400, QString(), 0, false,
                                 std::nullopt));
    expect("after a write", {{kNow, nullptr, true, kNow + 300}, {kNow + 350, &cut, false, 0}});
}

}  // namespace
