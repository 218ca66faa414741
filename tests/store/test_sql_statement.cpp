#include "store/sql_statement.h"

#include "store_fixture.h"

#include <gtest/gtest.h>

namespace {

// A connection that keeps its statements, with a small table.
class KeptConnection {
public:
    KeptConnection() {
        sqlite3_open(":memory:", &db);
        sqlite3_exec(db, "CREATE TABLE t (n INTEGER)", nullptr, nullptr, nullptr);
        SqlStatement::keepPrepared(db);
    }
    ~KeptConnection() {
        SqlStatement::forgetConnection(db);
        sqlite3_close_v2(db);
    }
    sqlite3* db = nullptr;
};

}  // namespace

TEST(SqlStatement, AKeptStatementIsPreparedOnceAndComesBackResetWithFreshBindings) {
    KeptConnection c;
    for (int n : {1, 2, 3}) ASSERT_TRUE(sqlExec(c.db, "INSERT INTO t (n) VALUES (?)", {Val(n)}));

    const char* const query = "SELECT n FROM t WHERE n >= ? ORDER BY n";
    sqlite3_stmt* first = nullptr;
    {
        SqlStatement st(c.db, query, {Val(2)});
        ASSERT_TRUE(st.next());  // left in the middle of its rows
        EXPECT_EQ(st.int64(0), 2);
        first = st.handle();
    }
    EXPECT_FALSE(sqlite3_stmt_busy(first));  // no read left open behind the caller's back
    {
        SqlStatement st(c.db, query, {Val(3)});
        EXPECT_EQ(st.handle(), first);
        ASSERT_TRUE(st.next());
        EXPECT_EQ(st.int64(0), 3);
        EXPECT_FALSE(st.next());
    }
    {
        // Bindings do not carry over: an unbound parameter is NULL, which matches no row.
        SqlStatement st(c.db, query);
        EXPECT_FALSE(st.next());
    }
}

TEST(SqlStatement, TheSameTextNestedInsideItselfGetsAStatementOfItsOwn) {
    KeptConnection c;
    for (int n : {1, 2}) sqlExec(c.db, "INSERT INTO t (n) VALUES (?)", {Val(n)});
    const char* const query = "SELECT n FROM t ORDER BY n";
    std::vector<std::pair<qint64, qint64>> pairs;
    SqlStatement outer(c.db, query);
    while (outer.next()) {
        SqlStatement inner(c.db, query);
        EXPECT_NE(inner.handle(), outer.handle());
        while (inner.next()) pairs.emplace_back(outer.int64(0), inner.int64(0));
    }
    EXPECT_EQ(pairs, (std::vector<std::pair<qint64, qint64>>{{1, 1}, {1, 2}, {2, 1}, {2, 2}}));
}

TEST(SqlStatement, AStoreReadLeavesNoReadOpenForAnotherConnectionsCheckpoint) {
    const QString path = StoreFixture::freshDb(QStringLiteral("kept-statements"));
    Store store(path);
    store.insertSegment(QStringLiteral("A"), Category::editing, 0, 100);
    store.lastEdited();
    store.totals(0, 50);
    StoreFixture::RawDb raw(path);
    ASSERT_TRUE(raw.exec("INSERT INTO segments(project, category, start, end) VALUES ('B', 'Editing', 0, 5)"));
    // A truncating checkpoint waits for every reader: it succeeds only when the store's kept
    // statements hold no read transaction.
    int logFrames = -1, done = -1;
    EXPECT_EQ(sqlite3_wal_checkpoint_v2(raw.handle(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, &logFrames, &done),
              SQLITE_OK);
    EXPECT_EQ(store.totals(0, 50)[QStringLiteral("B")][Category::editing], 5);
}
