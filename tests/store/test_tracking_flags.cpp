// The tracker's tick asks only whether a project is completed or removed from tracking; that
// small read must give what the full project read gives, whatever state the row is in.
#include "store_fixture.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

// 18 March 2026, 12:00 in Berlin.
constexpr double kNow = 1773831600;

// Reads the row both ways and compares presence first, then the two flags. An ASSERT failing in
// here leaves this helper, not the calling test, so the project name goes with each message.
void expectSameAsProjectInfo(Store& store, const QString& project) {
    const std::optional<ProjectInfo> info = store.projectInfo(project);
    const std::optional<Store::TrackingFlags> flags = store.trackingFlags(project);
    // Presence has to match before the values are read: past this point both optionals are
    // dereferenced. A name without a row passes when both are empty.
    ASSERT_EQ(info.has_value(), flags.has_value()) << project.toStdString();
    if (!info) return;
    EXPECT_EQ(info->completedAt, flags->completedAt) << project.toStdString();
    EXPECT_EQ(info->ignored, flags->ignored) << project.toStdString();
}

TEST(TrackingFlags, MatchProjectInfoThroughEveryChange) {
    Store store(StoreFixture::freshDb(QStringLiteral("tracking-flags"), QStringLiteral("tracker.db")));
    store.setClock([] { return kNow; });
    const QString a = QStringLiteral("Spot A");
    const QString b = QStringLiteral("Spot B");

    // No row yet, even with time tracked on the name.
    store.insertSegment(a, Category::editing, kNow - 600, kNow - 300);
    // A segment alone gives the name no project row, so the answer is an empty optional, which
    // differs from default flags.
    EXPECT_FALSE(store.trackingFlags(a).has_value());
    expectSameAsProjectInfo(store, a);

    store.registerProject(a);
    store.createProjectByHand(b);
    // An empty optional never equals a value, so this shows that the row exists as well as that
    // both flags are unset.
    EXPECT_EQ(store.trackingFlags(a), Store::TrackingFlags{});
    expectSameAsProjectInfo(store, a);
    expectSameAsProjectInfo(store, b);

    store.setCompleted(a, kNow - 60);
    store.setIgnored(b, true);
    EXPECT_EQ(store.trackingFlags(a), (Store::TrackingFlags{kNow - 60, false}));
    EXPECT_EQ(store.trackingFlags(b), (Store::TrackingFlags{std::nullopt, true}));
    expectSameAsProjectInfo(store, a);
    expectSameAsProjectInfo(store, b);

    // Here a is both completed and ignored, the one combination not covered above.
    store.setIgnored(a, true);
    expectSameAsProjectInfo(store, a);

    store.setCompleted(a, std::nullopt);
    store.setIgnored(a, false);
    store.setIgnored(b, false);
    EXPECT_EQ(store.trackingFlags(a), Store::TrackingFlags{});
    expectSameAsProjectInfo(store, a);
    expectSameAsProjectInfo(store, b);
}

TEST(TrackingFlags, SeeChangesMadeByAnotherConnection) {
    const QString path = StoreFixture::freshDb(QStringLiteral("tracking-flags-raw"), QStringLiteral("tracker.db"));
    Store store(path);
    const QString a = QStringLiteral("Spot A");
    store.registerProject(a);
    EXPECT_EQ(store.trackingFlags(a), Store::TrackingFlags{});
    {
        // The raw connection changes the row behind the store's back, after the store has already
        // read it once. An answer remembered from that first read would still be the default flags
        // and fail below.
        StoreFixture::RawDb raw(path);
        ASSERT_TRUE(raw.exec("UPDATE projects SET completed_at=1773800000, ignored=1 WHERE project='Spot A'"));
    }
    EXPECT_EQ(store.trackingFlags(a), (Store::TrackingFlags{1773800000.0, true}));
    expectSameAsProjectInfo(store, a);
}

TEST(TrackingFlags, UnusableStoreAnswersNothing) {
    const QString dir = TestEnv::freshDir(QStringLiteral("tracking-flags-bad"));
    {
        // The inner scope closes the file, which flushes the buffered text to disk before the
        // store opens it.
        QFile junk(dir + QStringLiteral("/tracker.db"));
        ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
        junk.write("this is not a database, only some text long enough to be read as one");
    }
    Store store(dir + QStringLiteral("/tracker.db"));
    ASSERT_FALSE(store.isUsable());
    EXPECT_FALSE(store.trackingFlags(QStringLiteral("Spot A")).has_value());
}

}  // namespace
