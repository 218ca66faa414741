// The All tab reads its period from the all-time totals themselves. With every row of the
// history inside this month, it must list and sum exactly what the Month tab does.

#include "model_fixture.h"

namespace {

struct Published {
    std::vector<ProjectRow> rows;
    std::vector<ClientGroup> groups;
    CatSeconds grand;
    PhaseTotals grandPhases;
    double longest = 0;
    double earnedPeriod = 0;
    int withoutRate = 0;
    double liveAllTimeTotal = 0;
    double liveEarned = 0;
};

Published published(const AppModel& m) {
    return {m.rows(),         m.groups(),          m.grand(),
            m.grandPhases(),  m.longest(),         m.earnedPeriod(),
            m.withoutRate(),  m.liveAllTimeTotal(), m.liveEarned()};
}

void expectSame(const Published& a, const Published& b) {
    ASSERT_EQ(a.rows.size(), b.rows.size());
    for (std::size_t i = 0; i < a.rows.size(); ++i)
        EXPECT_EQ(a.rows[i], b.rows[i]) << "row " << i << " " << a.rows[i].name.toStdString();
    EXPECT_EQ(a.groups, b.groups);
    EXPECT_EQ(a.grand, b.grand);
    EXPECT_EQ(a.grandPhases, b.grandPhases);
    EXPECT_EQ(a.longest, b.longest);
    EXPECT_EQ(a.earnedPeriod, b.earnedPeriod);
    EXPECT_EQ(a.withoutRate, b.withoutRate);
    EXPECT_EQ(a.liveAllTimeTotal, b.liveAllTimeTotal);
    EXPECT_EQ(a.liveEarned, b.liveEarned);
}

}  // namespace

TEST_F(ModelTest, AllTabListsAndSumsWhatTheMonthDoesWhenAllTimeIsThisMonth) {
    const double d2 = at(2026, 3, 2, 9), d10 = at(2026, 3, 10, 9), d18 = at(2026, 3, 18, 9);
    const auto client = store->addClient("Northlight", 70);
    store->setBudget("Agency Cut", 2, 90, 0);
    store->setProjectClient("Agency Cut", client);
    seg("Agency Cut", Category::editing, d2, 5000);
    seg("Agency Cut", Category::color, d10, 1800);
    seg("Agency Cut", Category::preprod, d10 + 7200, 900);
    seg("Agency Cut", Category::filming, d18 - 7200, 3600);
    store->setBudget("Trailer", 0, 55, 0);
    seg("Trailer", Category::audio, d10, 2400);
    seg("Trailer", Category::editing, d18, 1200);
    seg("No Rate", Category::editing, d2, 3000);
    seg("Untitled Project 2", Category::editing, d10, 3600);  // never listed
    seg("New Project", Category::editing, d10, 600);
    seg("Shelved", Category::editing, d2, 3600);
    store->setIgnored("Shelved", true);
    store->setCompleted("Done Early", at(2026, 3, 5, 12));  // completed, no time at all
    seg("Wrapped", Category::editing, d2, 4000);
    store->setCompleted("Wrapped", at(2026, 3, 12, 12));
    store->createProjectByHand("Fresh");  // made by hand, never worked on
    goLive("Trailer");

    for (SortKey key : SortKeys::allCases) {
        model->setSort(key);
        model->setPeriod(Period::month);
        model->refresh();
        const Published month = published(*model);
        model->setPeriod(Period::all);
        model->refresh();
        const Published all = published(*model);
        expectSame(month, all);

        QStringList names;
        for (const ProjectRow& r : all.rows) names << r.name;
        names.sort();
        EXPECT_EQ(names, QStringList({"Agency Cut", "Done Early", "Fresh", "No Rate", "Trailer",
                                      "Wrapped"}));
    }
    // The period's empty entries (completed or new without time) add no time to the live
    // project, nor anywhere else, on a second refresh either.
    model->refresh();
    EXPECT_EQ(model->liveAllTimeTotal(), 3600.0);
    EXPECT_EQ(model->grand().count(Category::preprod), 0u);
    ASSERT_TRUE(row("Fresh"));
    EXPECT_TRUE(row("Fresh")->isNew);
    EXPECT_EQ(row("Done Early")->total, 0);
    // "No Rate", "Wrapped" and the unrated filming of "Agency Cut"; the default-named
    // "New Project" is not counted.
    EXPECT_EQ(model->withoutRate(), 3);
}
