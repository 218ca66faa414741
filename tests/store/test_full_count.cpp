// After another connection's write the tallies are counted again on a connection of the count's
// own, off the calling thread, and taken only when nothing changed since the count was made.
#include "store_fixture.h"

#include <gtest/gtest.h>

#include <QFile>

#include <thread>

namespace {

using StoreFixture::RawDb;

constexpr double kNow = 1773831600;  // 18 March 2026, 12:00 in Berlin

struct Figures {
    ProjectSeconds allTime;
    std::map<QString, double> lastEdited, firstSeen;
    std::map<QString, ProjectInfo> infos;
    CategorySeconds cut;
    bool operator==(const Figures&) const = default;
};

Figures read(Store& s) {
    return {s.totals(0, kNow + 1), s.lastEdited(), s.firstSeen(), s.allProjectInfo(),
            s.projectTotals(QStringLiteral("Cut"), 0, kNow + 1)};
}

// What a store opened now on the file reads (opening writes to the file, so read the kept
// store's figures first).
Figures fresh(const QString& path) {
    Store s(path);
    return read(s);
}

void runOnAThread(TallyCount& count) {
    std::thread worker([&count] { count.run(); });
    worker.join();
}

class FullCount : public ::testing::Test {
protected:
    void SetUp() override {
        path = StoreFixture::freshDb(QStringLiteral("full-count"));
        store = std::make_unique<Store>(path);
        store->setFullCountDeferred(true);
        for (int i = 0; i < 30; ++i) {
            const double day = kNow - 86400.0 * (i + 1) + 0.37 * i;
            store->insertSegment(QStringLiteral("Cut"), i % 2 ? Category::color : Category::editing, day,
                                 day + 1800.13 * (i % 4 + 1));
            store->insertSegment(QStringLiteral("Old"), Category::audio, day + 7200, day + 9000.7);
        }
        store->setBudget(QStringLiteral("Cut"), 10, 50, 0);
        read(*store);  // the tallies counted once
        ASSERT_TRUE(store->talliesCounted());
    }

    // Another connection: a hand-added row and a deleted one.
    void otherConnectionWrites() {
        RawDb raw(path);
        ASSERT_TRUE(
            raw.exec("INSERT INTO segments(project, category, start, end, manual) VALUES "
                     "('Cut', 'Editing', 1773700000.25, 1773703000.5, 1)"));
        ASSERT_TRUE(
            raw.exec("DELETE FROM segments WHERE id = (SELECT MIN(id) FROM segments WHERE project='Old')"));
    }

    QString path;
    std::unique_ptr<Store> store;
};

TEST_F(FullCount, TheCountMadeOffTheThreadGivesWhatAFreshStoreReads) {
    otherConnectionWrites();
    EXPECT_FALSE(store->talliesCounted());
    auto count = store->fullCount();
    ASSERT_TRUE(count);

    // While the count waits, one project's reads take its rows and leave the full count due.
    const CategorySeconds cutMeanwhile = store->projectTotals(QStringLiteral("Cut"), 0, kNow + 1);
    EXPECT_FALSE(store->talliesCounted());

    runOnAThread(*count);
    EXPECT_EQ(store->applyFullCount(*count), Store::FullCountResult::applied);
    EXPECT_TRUE(store->talliesCounted());
    const Figures kept = read(*store);
    EXPECT_TRUE(store->talliesCounted()) << "the reads took the count's tallies";
    EXPECT_EQ(kept.cut, cutMeanwhile);
    EXPECT_TRUE(kept == fresh(path));
}

TEST_F(FullCount, AChangeAfterTheCountWasMadeMakesItStale) {
    const std::function<void(Store&)> changes[] = {
        [](Store& s) { s.insertSegment(QStringLiteral("Cut"), Category::audio, kNow - 500, kNow - 100); },
        [this](Store&) {
            RawDb raw(path);
            ASSERT_TRUE(raw.exec("UPDATE segments SET end = end + 1 WHERE project='Old'"));
        },
    };
    for (const auto& change : changes) {
        otherConnectionWrites();
        auto count = store->fullCount();
        ASSERT_TRUE(count);
        runOnAThread(*count);
        change(*store);
        EXPECT_EQ(store->applyFullCount(*count), Store::FullCountResult::stale);
        EXPECT_FALSE(store->talliesCounted());

        auto again = store->fullCount();
        ASSERT_TRUE(again);
        runOnAThread(*again);
        EXPECT_EQ(store->applyFullCount(*again), Store::FullCountResult::applied);
        const Figures kept = read(*store);
        EXPECT_TRUE(kept == fresh(path));
    }
}

TEST_F(FullCount, NoCountIsDueWhileTheTalliesAreCurrent) {
    EXPECT_FALSE(store->fullCount());
    store->insertSegment(QStringLiteral("Cut"), Category::audio, kNow - 500, kNow - 100);
    EXPECT_FALSE(store->fullCount()) << "a change through the store itself is followed in place";

    // Counted at once by a whole-history read meanwhile: the late count is not needed.
    otherConnectionWrites();
    auto count = store->fullCount();
    ASSERT_TRUE(count);
    store->lastEdited();
    runOnAThread(*count);
    EXPECT_EQ(store->applyFullCount(*count), Store::FullCountResult::notNeeded);
}

TEST_F(FullCount, OutlivesItsStoreAndFailsCleanlyWithoutTheFile) {
    otherConnectionWrites();
    auto count = store->fullCount();
    ASSERT_TRUE(count);
    store.reset();  // the store closes before the count runs
    EXPECT_TRUE(count->run());
    Store other(path);
    EXPECT_EQ(other.applyFullCount(*count), Store::FullCountResult::notNeeded) << "another store's count";

    // A file that cannot be read: the count fails and the next read counts in place.
    other.setFullCountDeferred(true);
    RawDb raw(path);
    ASSERT_TRUE(
        raw.exec("INSERT INTO segments(project, category, start, end) VALUES ('Cut', 'Audio', 1.5, 2.5)"));
    auto lost = other.fullCount();
    ASSERT_TRUE(lost);
    ASSERT_TRUE(QFile::rename(path, path + QStringLiteral(".away")));
    EXPECT_FALSE(lost->run());
    ASSERT_TRUE(QFile::rename(path + QStringLiteral(".away"), path));
    EXPECT_EQ(other.applyFullCount(*lost), Store::FullCountResult::failed);
    EXPECT_FALSE(other.talliesCounted());
    const Figures kept = read(other);
    EXPECT_TRUE(other.talliesCounted());
    EXPECT_TRUE(kept == fresh(path));
}

// A long history is counted in parts split at project names (on a machine of three cores or
// more): every project counted once, in whichever part its name falls, and every sum the one
// walk over the whole index gives, to the last bit. Names around the split points share
// prefixes, sort beyond ASCII, and some rows belong to projects without a projects row.
TEST_F(FullCount, ACountInPartsGivesWhatOneWalkGives) {
    for (int p = 0; p < 60; ++p) {
        const QString name = (p % 3 == 0   ? QStringLiteral("Spot %1").arg(p)
                              : p % 3 == 1 ? QStringLiteral("Spot %1 cut").arg(p - 1)
                                           : QStringLiteral("\u00c9t\u00e9 %1").arg(p));
        if (p % 5 != 4) { ASSERT_TRUE(store->registerProject(name)); }
        for (int i = 0; i < 7; ++i) {
            const double start = kNow - 86400.0 * (p + 2) + 977.31 * i + 0.1 * p;
            store->insertSegment(name, i % 3 ? Category::editing : Category::color, start,
                                 start + 601.17 * (i + 1) + 0.013 * p);
        }
    }
    otherConnectionWrites();
    auto count = store->fullCount();
    ASSERT_TRUE(count);
    runOnAThread(*count);
    EXPECT_EQ(store->applyFullCount(*count), Store::FullCountResult::applied);
    const Figures kept = read(*store);
    EXPECT_TRUE(kept == fresh(path));
    EXPECT_EQ(kept.allTime.size(), 62u);
}

// At launch the count starts before any store is open on the file. A store takes it only when
// nobody, the store itself included, has committed to the file since the count began.
TEST_F(FullCount, ACountMadeBeforeTheStoreOpensIsTakenOnlyWhileTheFileIsUnchanged) {
    otherConnectionWrites();
    store.reset();
    enum class Write { none, otherConnection, theStoreItself };
    for (const Write write : {Write::none, Write::otherConnection, Write::theStoreItself}) {
        auto count = TallyCount::ahead(path);
        runOnAThread(*count);
        if (write == Write::otherConnection) {
            RawDb raw(path);
            ASSERT_TRUE(raw.exec("UPDATE segments SET end = end + 1 WHERE project='Old'"));
        }
        Store opened(path, true);
        ASSERT_TRUE(opened.isUsable());
        opened.setFullCountDeferred(true);
        Store other(path + QStringLiteral(".other"), true);
        EXPECT_EQ(other.applyFullCount(*count), Store::FullCountResult::notNeeded) << "a count of another file";
        if (write == Write::theStoreItself) {
            Store writer(path);  // opened at once, so it can write
            writer.insertSegment(QStringLiteral("Cut"), Category::audio, kNow - 500, kNow - 100);
        }
        const auto expected = write == Write::none ? Store::FullCountResult::applied : Store::FullCountResult::stale;
        EXPECT_EQ(opened.applyFullCount(*count), expected) << int(write);
        EXPECT_EQ(opened.talliesCounted(), write == Write::none) << int(write);
        const Figures kept = read(opened);
        EXPECT_TRUE(kept == fresh(path)) << int(write);
    }

    // No file yet (the first launch): the count fails and makes none.
    const QString missing = StoreFixture::freshDb(QStringLiteral("full-count-none"));
    auto none = TallyCount::ahead(missing);
    EXPECT_FALSE(none->run());
    EXPECT_FALSE(QFile::exists(missing));
    Store created(missing, true);
    EXPECT_EQ(created.applyFullCount(*none), Store::FullCountResult::failed);
}

}  // namespace
