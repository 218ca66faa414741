// The project names the pickers offer are the projects with rows (and the projects rows not
// removed from tracking), whether they come from the counted tallies or from the rows.

#include "store_fixture.h"

#include <gtest/gtest.h>

#include <functional>

using StoreFixture::RawDb;

namespace {

// What the rows and the projects table say, read straight from the file.
QStringList expectedNames(const QString& path) {
    RawDb raw(path);
    std::set<QString> names;
    // The two queries overlap where a project has both rows and a projects row; the set keeps such
    // a name once. A removed project is left out by both, even if it still has rows.
    for (const char* sql : {"SELECT DISTINCT project FROM segments WHERE project NOT IN "
                            "(SELECT project FROM projects WHERE ignored=1)",
                            "SELECT project FROM projects WHERE ignored=0"}) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(raw.handle(), sql, -1, &st, nullptr) != SQLITE_OK) continue;
        // SQLite's text pointer is valid only until the next step, so each name is copied into a
        // QString at once.
        while (sqlite3_step(st) == SQLITE_ROW)
            names.insert(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))));
        sqlite3_finalize(st);
    }
    QStringList list;
    for (const QString& name : names) list << name;
    return list;
}

// The store lists names without regard to case, while the set in expectedNames orders them by
// character. Sorting the store's list the same way makes the two comparable.
QStringList sorted(QStringList list) {
    list.sort();
    return list;
}

}  // namespace

TEST(ProjectNames, FollowEveryChangeOfTheRowsWhileTheTalliesAreCounted) {
    Settings::shared().resetForTesting();
    const QString path = StoreFixture::freshDb(QStringLiteral("project-names"));
    Store store(path);
    ASSERT_TRUE(store.insertSegment(QStringLiteral("Spot"), Category::editing, 1000, 2000));
    ASSERT_TRUE(store.insertSegment(QStringLiteral("Trailer"), Category::color, 3000, 4000));
    store.totals(0, 1e12);  // counts the tallies

    struct Step {
        const char* name;
        std::function<void()> change;
    };
    // Outlives the steps, because one stores the new row's id here and the next deletes that row.
    // The steps build on each other, so their order matters.
    qint64 teaser = 0;
    const std::vector<Step> steps = {
        {"as counted", [] {}},
        {"a row of a new project",
         [&] { teaser = *store.insertSegment(QStringLiteral("Teaser"), Category::audio, 5000, 6000); }},
        {"a project's only row deleted", [&] { ASSERT_EQ(store.deleteSegment(teaser), Store::WriteProblem::none); }},
        {"a project created by hand, no rows yet",
         [&] { ASSERT_TRUE(store.createProjectByHand(QStringLiteral("Pitch"))); }},
        {"a project removed from tracking",
         [&] { ASSERT_EQ(store.setIgnored(QStringLiteral("Trailer"), true), Store::WriteProblem::none); }},
        {"a hand-added row",
         [&] {
             ASSERT_TRUE(store.addManual(QStringLiteral("Promo"), Category::admin, 7000, 8000, QString(), 0, false,
                                         std::nullopt));
         }},
        {"another connection's rows",
         [&] {
             // The store is not told of these rows; it has to notice by itself that its tallies no
             // longer match the file.
             RawDb other(path);
             ASSERT_TRUE(other.exec("INSERT INTO segments(project, category, start, end) "
                                    "VALUES ('Elsewhere', 'Editing', 9000, 9500)"));
         }},
        {"another connection's delete",
         [&] {
             RawDb other(path);
             ASSERT_TRUE(other.exec("DELETE FROM segments WHERE project='Spot'"));
         }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        // Asked before the totals are counted again, so after a foreign change the names must be
        // right while the tallies are out of date. The second comparison covers the fresh tallies.
        EXPECT_EQ(sorted(store.projectNames()), expectedNames(path));
        store.totals(0, 1e12);  // counted again where another connection changed the rows
        EXPECT_EQ(sorted(store.projectNames()), expectedNames(path));
    }
}
