// The store tells the model when the only change since a stamp is the tracker's open row
// growing, so the model may skip reading everything else again.
#include "store_fixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using StoreFixture::RawDb;

constexpr double kNow = 1773831600;  // 18 March 2026, 12:00 in Berlin

// Each test gets a new fixture, and so its own store holding a finished row, an extra and the row
// that will grow.
class Lengthening : public ::testing::Test {
protected:
    void SetUp() override {
        path = StoreFixture::freshDb(QStringLiteral("lengthening"));
        store = std::make_unique<Store>(path);
        store->insertSegment(QStringLiteral("Old"), Category::audio, kNow - 9000, kNow - 8000);
        // Placed at kNow - 7000, after the finished row's end at kNow - 8000, so the latest
        // instant outside the open row comes from an extra and not from a segment.
        store->saveExtra(Extra{0, QStringLiteral("Old"), ExtraKind::parking, kNow - 7000, QString(), 5});
        // Ends ten seconds before kNow, which leaves room to grow to kNow and to be shortened to
        // kNow - 20.
        open = *store->insertSegment(QStringLiteral("Cut"), Category::color, kNow - 600, kNow - 10);
    }
    QString path;
    std::unique_ptr<Store> store;
    qint64 open = 0;
};

TEST_F(Lengthening, ReportsOnlyTheOpenRowGrowingSinceTheStamp) {
    // Taken after the inserts in SetUp, so they do not count as changes since the stamp.
    const quint64 before = store->changeStamp();
    EXPECT_FALSE(store->lengtheningSince(before)) << "nothing changed yet";
    store->updateEnd(open, kNow);
    // Two growths in a row are reported as one: firstEnd stays at kNow - 10, the end before the
    // first of them, while end follows the last.
    store->updateEnd(open, kNow + 2);
    auto grown = store->lengtheningSince(before);
    ASSERT_TRUE(grown);
    EXPECT_EQ(grown->id, open);
    EXPECT_EQ(grown->project, QStringLiteral("Cut"));
    EXPECT_EQ(grown->category, Category::color);
    EXPECT_EQ(grown->start, kNow - 600);
    EXPECT_EQ(grown->firstEnd, kNow - 10);
    EXPECT_EQ(grown->end, kNow + 2);
    EXPECT_EQ(grown->othersLatest, kNow - 7000);  // the extra is the latest of the rest
    EXPECT_EQ(store->latestInstant(), kNow + 2);
    // A stamp taken in between still sees only the growth.
    const quint64 middle = store->changeStamp();
    store->updateEnd(open, kNow + 4);
    ASSERT_TRUE(store->lengtheningSince(middle));
    // Taking the middle stamp did not cut the run short: the older stamp still gets an answer, now
    // with the newest end.
    EXPECT_EQ(store->lengtheningSince(before)->end, kNow + 4);
}

TEST_F(Lengthening, AnyOtherChangeEndsIt) {
    // The rounds run on one store, so each change is made on top of those before it.
    const std::vector<std::pair<const char*, std::function<void(Store&)>>> changes = {
        {"shortened", [this](Store& s) { s.updateEnd(open, kNow - 20); }},
        {"another row", [](Store& s) { s.insertSegment(QStringLiteral("Old"), Category::audio, kNow - 50, kNow - 40); }},
        {"a project record", [](Store& s) { s.setBudget(QStringLiteral("Cut"), 3, 50, 0); }},
        {"an extra", [](Store& s) { s.saveExtra(Extra{0, QStringLiteral("Cut"), ExtraKind::parking, kNow, QString(), 1}); }},
        {"another connection",
         [this](Store&) {
             // Written past the store, on a connection of its own, so the store has to notice a
             // change that none of its methods made.
             RawDb raw(path);
             ASSERT_TRUE(raw.exec("INSERT INTO notes(project, text, updated) VALUES ('Cut', 'x', 1)"));
         }},
    };
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        const quint64 before = store->changeStamp();
        store->updateEnd(open, kNow);
        change(*store);
        EXPECT_FALSE(store->lengtheningSince(before));
        // Growing again afterwards starts a new run, seen from a stamp after the change.
        const quint64 after = store->changeStamp();
        // The row ends at kNow - 20 after the shortening and at kNow after the other changes, so
        // kNow + 1 is growth in every round.
        store->updateEnd(open, kNow + 1);
        EXPECT_TRUE(store->lengtheningSince(after));
        // Later growth does not mend the older stamp: the other change still lies after it, so
        // whoever holds it must read everything again.
        EXPECT_FALSE(store->lengtheningSince(before));
    }
}

TEST_F(Lengthening, AHandAddedRowMovedIsNotTheTrackerGrowing) {
    const auto manual = store->addManual(QStringLiteral("Cut"), Category::admin, kNow - 3000, kNow - 2000,
                                         QStringLiteral("Call"), 0, false, std::nullopt);
    ASSERT_TRUE(manual);
    const quint64 before = store->changeStamp();
    // Only the end moves, from kNow - 2000 to kNow - 1000 with the same start. That has the shape
    // of growth, yet an edit of a hand-added row counts as any other change.
    store->updateManual(*manual, kNow - 3000, kNow - 1000, std::nullopt);
    EXPECT_FALSE(store->lengtheningSince(before));
}

}  // namespace
