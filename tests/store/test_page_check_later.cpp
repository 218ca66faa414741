// A store opened with its page check left for later: reads at once, writes nothing to the file
// until the check has passed, and gives a damaged file up untouched.

#include <gtest/gtest.h>

#include <QFile>

#include <functional>
#include <thread>

#include "store/store.h"
#include "store_fixture.h"

using namespace StoreFixture;

namespace {

// Reads the main database file only, not a write-ahead log beside it. A file that cannot be opened
// gives an empty array.
QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ASSERT_TRUE needs a function returning void, and leaves only this helper when it fails, not the
// test that called it.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A database of 3000 rows over 40 projects, closed again.
void fill(const QString& path) {
    // The store closes when this function returns, so a caller can read or damage the file
    // afterwards. Each project gets 75 rows, and the gaps of 50 seconds keep neighbouring rows
    // apart.
    Store store(path);
    for (int i = 0; i < 3000; ++i)
        store.insertSegment(QStringLiteral("Project %1").arg(i % 40), Category::editing, i * 100.0, i * 100.0 + 50);
}

// Runs the check on a thread of its own, as the application does, and waits for it.
void runElsewhere(Store::PageCheck& check) {
    // The thread holds check by reference, so it has to be joined before returning; the join also
    // makes its answer visible to the caller.
    std::thread worker([&check] { check.run(); });
    worker.join();
}

class PageCheckLater : public ::testing::Test {
protected:
    // The settings are shared by the whole process, so what an earlier test set would otherwise
    // still apply here.
    void SetUp() override { Settings::shared().resetForTesting(); }
};

}  // namespace

TEST_F(PageCheckLater, ReadsAtOnceAndWritesOnlyAfterThePagesPassed) {
    const QString path = freshDb("check-later-sound");
    fill(path);
    const QByteArray before = bytesOf(path);

    Store store(path, true);
    ASSERT_TRUE(store.checkPending());
    EXPECT_TRUE(store.isUsable());
    EXPECT_EQ(store.openProblem(), Store::OpenProblem::none);
    EXPECT_EQ(store.totals(0, 1e12).size(), 40u);
    EXPECT_EQ(store.segments(0, 1e12).size(), 3000u);

    // Every write is refused as busy, the tracker's kind of refusal it keeps and tries again.
    Store::WriteProblem problem = Store::WriteProblem::none;
    EXPECT_FALSE(store.insertSegment("New", Category::editing, 1e6, 1e6 + 10, &problem).has_value());
    EXPECT_EQ(problem, Store::WriteProblem::busy);
    EXPECT_EQ(store.updateEnd(1, 1e9), Store::WriteProblem::busy);
    EXPECT_FALSE(store.registerProject("New"));
    EXPECT_FALSE(store.removeProject("Project 1", false).has_value());
    // SQLite keeps user_version in the file's header, so even this statement would change the
    // bytes compared next.
    EXPECT_FALSE(store.execForTesting("PRAGMA user_version=7"));
    EXPECT_EQ(bytesOf(path), before);
    {
        // A second connection also sees rows that sit in the write-ahead log, which the comparison
        // of the main file's bytes would miss.
        RawDb raw(path);
        EXPECT_EQ(raw.int64("SELECT count(*) FROM segments"), 3000);
        EXPECT_EQ(raw.int64("SELECT count(*) FROM projects WHERE project='New'"), 0);
    }

    // The store and the caller share the check, which lets it run on another thread. Running it
    // only records an answer; the store changes state when finishCheck hands that answer over.
    const std::shared_ptr<Store::PageCheck> check = store.pendingCheck();
    ASSERT_TRUE(check);
    EXPECT_FALSE(check->answer().has_value());
    runElsewhere(*check);
    EXPECT_EQ(check->answer(), std::optional(Store::OpenProblem::none));
    EXPECT_TRUE(store.checkPending());  // until the store has taken the answer
    EXPECT_EQ(store.finishCheck(*check), Store::OpenProblem::none);
    EXPECT_FALSE(store.checkPending());
    EXPECT_FALSE(store.pendingCheck());

    const std::optional<qint64> id = store.insertSegment("New", Category::editing, 1e6, 1e6 + 10);
    ASSERT_TRUE(id.has_value());
    EXPECT_EQ(store.updateEnd(*id, 1e6 + 20), Store::WriteProblem::none);
    // The row began with 10 seconds and updateEnd moved its end by 10 more, so 20 shows that both
    // writes arrived.
    EXPECT_DOUBLE_EQ(store.totals(0, 1e12)["New"][Category::editing], 20.0);
    RawDb raw(path);
    EXPECT_EQ(raw.int64("SELECT count(*) FROM segments"), 3001);
}

TEST_F(PageCheckLater, ADamagedFileIsGivenUpUntouchedWhenTheCheckAnswers) {
    const QString path = freshDb("check-later-damaged");
    fill(path);
    QByteArray bytes = bytesOf(path);
    // The file must be large enough for the damage to lie well behind its first page, where the
    // schema begins; otherwise the store could not open it for reading at all.
    ASSERT_GT(bytes.size(), 100 * 1024);
    // Overwrites 3 * 4096 = 12288 bytes from a third into the file. In a file of 122880 bytes that
    // is 40960 up to, but not including, 53248. The length stays the same, so only the contents
    // give the damage away.
    for (qsizetype i = bytes.size() / 3; i < bytes.size() / 3 + 3 * 4096; ++i) bytes[i] = char(0xA5 ^ i);
    writeBytes(path, bytes);

    Store store(path, true);
    // The schema is intact: the file opens for reading and its pages are checked later.
    ASSERT_TRUE(store.checkPending());
    EXPECT_FALSE(store.insertSegment("A", Category::editing, 0, 10).has_value());
    store.setBudget("Project 2", 10, 50, 0);
    EXPECT_FALSE(store.addClient("Acme", 10).has_value());
    store.totals(0, 1e12);  // reads of damaged pages come back as they may, and change nothing
    EXPECT_EQ(bytesOf(path), bytes);

    const std::shared_ptr<Store::PageCheck> check = store.pendingCheck();
    ASSERT_TRUE(check);
    runElsewhere(*check);
    EXPECT_EQ(store.finishCheck(*check), Store::OpenProblem::damaged);
    EXPECT_FALSE(store.checkPending());
    EXPECT_FALSE(store.isUsable());
    EXPECT_EQ(store.openProblem(), Store::OpenProblem::damaged);
    // A refused write now says failed instead of busy: no check is left to wait for, so trying
    // again would not help.
    Store::WriteProblem problem = Store::WriteProblem::none;
    EXPECT_FALSE(store.insertSegment("A", Category::editing, 0, 10, &problem).has_value());
    EXPECT_EQ(problem, Store::WriteProblem::failed);
    EXPECT_TRUE(store.totals(0, 1e12).empty());
    EXPECT_TRUE(store.allProjectInfo().empty());
    EXPECT_EQ(bytesOf(path), bytes);
    // Tried again, it is checked at once, and stays as it was.
    EXPECT_FALSE(store.reopen());
    EXPECT_EQ(store.openProblem(), Store::OpenProblem::damaged);
    EXPECT_EQ(bytesOf(path), bytes);
}

TEST_F(PageCheckLater, AFileThatNeedsAChangeToOpenIsCheckedAtOnce) {
    // Each case prepares a file that the store has to write to while opening. Such a write cannot
    // wait for a later check, so none may be pending and the first insert has to work.
    struct Case {
        const char* name;
        std::function<void(const QString& path)> make;
        QString file;
    };
    const Case cases[] = {
        {"a new file", [](const QString&) {}, QStringLiteral("test.db")},
        {"an older layout",
         [](const QString& path) {
             // Write-ahead logging is already on, so it is the layout that needs the change: a
             // lone segments table with five columns and no index.
             RawDb raw(path);
             raw.exec("PRAGMA journal_mode=WAL");
             raw.exec("CREATE TABLE segments (id INTEGER PRIMARY KEY, project TEXT NOT NULL, "
                      "category TEXT NOT NULL, start REAL NOT NULL, end REAL NOT NULL)");
             raw.exec("INSERT INTO segments(project, category, start, end) VALUES ('Old', 'Editing', 0, 10)");
         },
         QStringLiteral("test.db")},
        {"an index missing",
         [](const QString& path) {
             fill(path);
             RawDb(path).exec("DROP INDEX seg_len");
         },
         QStringLiteral("test.db")},
        {"a main database whose projects were never filled",
         [](const QString& path) {
             // This flag lives in the settings, not in the database, so the file itself is
             // complete and only the missing flag calls for work at opening.
             fill(path);
             Settings::shared().remove(QStringLiteral("projectsMigrated"));
         },
         QStringLiteral("tracker.db")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp runs once for the whole test, so the settings are reset again for each case; a
        // flag set or removed by one would otherwise reach the next.
        Settings::shared().resetForTesting();
        // c refers into the array, so the subtraction gives its index: the case of the missing
        // index works in check-later-change-2.
        const QString path = freshDb(QStringLiteral("check-later-change-") + QString::number(&c - cases), c.file);
        c.make(path);
        Store store(path, true);
        EXPECT_FALSE(store.checkPending());
        EXPECT_FALSE(store.pendingCheck());
        ASSERT_TRUE(store.isUsable());
        EXPECT_TRUE(store.insertSegment("B", Category::editing, 100, 110).has_value());
        RawDb raw(path);
        EXPECT_EQ(raw.one("PRAGMA journal_mode"), "wal");
        EXPECT_NE(raw.one("SELECT name FROM sqlite_master WHERE name='seg_len'"), "");
    }
}

TEST_F(PageCheckLater, ACancelledCheckLeavesTheWritesHeld) {
    const QString path = freshDb("check-later-cancelled");
    fill(path);
    Store store(path, true);
    const std::shared_ptr<Store::PageCheck> check = store.pendingCheck();
    ASSERT_TRUE(check);
    // Cancelled before it starts, the check runs through without leaving an answer.
    check->cancel();
    runElsewhere(*check);
    EXPECT_FALSE(check->answer().has_value());
    // Here none means that no damage was found, not that the pages passed. Without an answer the
    // check stays pending, and writes are still refused as busy.
    EXPECT_EQ(store.finishCheck(*check), Store::OpenProblem::none);
    EXPECT_TRUE(store.checkPending());
    Store::WriteProblem problem = Store::WriteProblem::none;
    EXPECT_FALSE(store.insertSegment("A", Category::editing, 0, 10, &problem).has_value());
    EXPECT_EQ(problem, Store::WriteProblem::busy);
}
