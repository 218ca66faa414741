/*
 * Checks how a project's logged time is divided into rounds by its revisions. Each test writes
 * segments and revisions through a Store, then reads revisions() for the numbering and
 * revisionStats() for the time of each round. The stats hold one entry more than there are
 * revisions, because the first stands for the work before any of them. A round runs from its own
 * start to the next one's, so adding, moving or deleting a revision changes which round existing
 * rows count toward without touching the rows.
 */
#include "store/store.h"

#include "foundation/local_calendar.h"
#include "test_env.h"

#include <gtest/gtest.h>

namespace {

// Every time lies on the same calendar day and is in seconds, so a span such as at(9) to at(10) is
// expected to sum to 3600.
double at(int h, int m = 0) {
    return LocalCalendar::fromDateTime(QDateTime(QDate(2026, 6, 10), QTime(h, m)));
}

class Revisions : public ::testing::Test {
protected:
    Revisions() : store(TestEnv::freshDir(QStringLiteral("revisions")) + QStringLiteral("/test.db")) {}

    // Keeps the order in which revisions() returns them, so one comparison checks both the sorting
    // by start and the numbers.
    std::vector<std::pair<int, double>> numbersAndStarts(const QString& project) {
        std::vector<std::pair<int, double>> out;
        for (const Revision& r : store.revisions(project)) out.emplace_back(r.number, r.started);
        return out;
    }

    Store store;
};

}  // namespace

TEST_F(Revisions, WithoutRevisionsOneCurrentOriginal) {
    store.insertSegment("P", Category::editing, at(9), at(10));
    store.insertSegment("P", Category::filming, at(10), at(11));
    store.addManual("P", Category::preprod, at(11), at(12), "", 0, false, std::nullopt);
    const auto stats = store.revisionStats("P");
    ASSERT_EQ(stats.size(), 1u);
    EXPECT_EQ(stats[0].id, "orig");
    EXPECT_EQ(stats[0].title, "Original");
    EXPECT_TRUE(stats[0].name.isEmpty());
    // No revision stands behind the original round, so it carries no id that could be renamed,
    // moved or deleted.
    EXPECT_FALSE(stats[0].revisionID);
    EXPECT_TRUE(stats[0].isCurrent);
    // Pre-production and filming never count toward a round.
    EXPECT_EQ(stats[0].cats, (std::map<Category, double>{{Category::editing, 3600}}));

    // A project without rows still gets its original round, with an empty map rather than zeros
    // per task.
    const auto empty = store.revisionStats("Nothing");
    ASSERT_EQ(empty.size(), 1u);
    EXPECT_TRUE(empty[0].cats.empty());
}

TEST_F(Revisions, TimeIsSplitAtRevisionStarts) {
    store.addRevision("P", "", at(10));
    store.addRevision("P", "Colour pass", at(14));
    // This row straddles R1's start at 10:00: one hour falls to the original and one to R1.
    store.insertSegment("P", Category::editing, at(9), at(11));
    store.insertSegment("P", Category::color, at(15), at(16));
    // Lies beside the colour hour in R2; if filming counted, total() would give 7200 instead of
    // 3600.
    store.insertSegment("P", Category::filming, at(15), at(16));

    const auto revs = store.revisions("P");
    ASSERT_EQ(revs.size(), 2u);
    const auto stats = store.revisionStats("P");
    ASSERT_EQ(stats.size(), 3u);
    EXPECT_EQ(stats[0].cats, (std::map<Category, double>{{Category::editing, 3600}}));
    EXPECT_FALSE(stats[0].isCurrent);
    EXPECT_EQ(stats[1].title, "R1");
    EXPECT_EQ(stats[1].id, "r" + QString::number(revs[0].id));
    EXPECT_EQ(stats[1].revisionID, revs[0].id);
    EXPECT_EQ(stats[1].cats, (std::map<Category, double>{{Category::editing, 3600}}));
    EXPECT_FALSE(stats[1].isCurrent);
    EXPECT_EQ(stats[2].title, QStringLiteral("R2 \u00B7 Colour pass"));
    EXPECT_EQ(stats[2].name, "Colour pass");
    EXPECT_EQ(stats[2].cats, (std::map<Category, double>{{Category::color, 3600}}));
    EXPECT_TRUE(stats[2].isCurrent);
    EXPECT_DOUBLE_EQ(stats[2].total(), 3600);
}

TEST_F(Revisions, NumbersFollowStartOrderAfterMoveAndDelete) {
    store.addRevision("P", "a", at(10));
    store.addRevision("P", "b", at(12));
    store.addRevision("P", "c", at(14));
    store.addRevision("Other", "x", at(11));
    // Ids stay with their revisions while numbers shift, so this list, read before the edits,
    // still finds "a" and "b" later on.
    auto revs = store.revisions("P");

    // Adding before R1 appends the next number without renumbering.
    store.addRevision("P", "early", at(9));
    EXPECT_EQ(numbersAndStarts("P"),
              (std::vector<std::pair<int, double>>{{4, at(9)}, {1, at(10)}, {2, at(12)}, {3, at(14)}}));
    // Index 0 is the earliest start, which is "early" at 9:00, not the revision numbered 1.
    store.deleteRevision(store.revisions("P")[0].id);

    // Moving R2 before R1 swaps their numbers.
    store.moveRevision(revs[1].id, at(8));
    EXPECT_EQ(numbersAndStarts("P"), (std::vector<std::pair<int, double>>{{1, at(8)}, {2, at(10)}, {3, at(14)}}));

    // Deleting a round gives its time to the round before it.
    store.insertSegment("P", Category::editing, at(10), at(11));
    store.deleteRevision(revs[0].id);  // "a" at 10:00
    EXPECT_EQ(numbersAndStarts("P"), (std::vector<std::pair<int, double>>{{1, at(8)}, {2, at(14)}}));
    // Index 0 is the original, so index 1 is the round from 8:00, which now reaches to 14:00 and
    // takes in the hour at 10:00.
    EXPECT_DOUBLE_EQ(store.revisionStats("P")[1].cats[Category::editing], 3600);
    // The other project is untouched.
    EXPECT_EQ(numbersAndStarts("Other"), (std::vector<std::pair<int, double>>{{1, at(11)}}));

    // Unknown ids change nothing.
    store.moveRevision(999999, at(1));
    store.deleteRevision(999999);
    store.renameRevision(999999, "zzz");
    EXPECT_EQ(store.revisions("P").size(), 2u);
}

TEST_F(Revisions, RenameKeepsTheNameAsPassed) {
    store.addRevision("P", "", at(10));
    const qint64 id = store.revisions("P")[0].id;
    EXPECT_EQ(store.revisions("P")[0].title(), "R1");
    // The semicolon and the quotes must come back exactly as they went in.
    store.renameRevision(id, "Client notes; \"v2\"");
    EXPECT_EQ(store.revisions("P")[0].name, "Client notes; \"v2\"");
    EXPECT_EQ(store.revisions("P")[0].project, "P");
}
