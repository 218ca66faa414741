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

// What the tracker page makes the All tab's first cards from, while another tab shows, is the
// tab's own first rows: the same projects in the same order, each row as the tab then lists it.
TEST_F(ModelTest, TheAllTabsRowsAheadAreItsFirstRows) {
    const double lastYear = at(2025, 6, 3, 9), d2 = at(2026, 3, 2, 9), today = at(2026, 3, 18, 9);
    const auto northlight = store->addClient("Northlight", 70);
    const auto keep = store->addClient("Keepers", 0);
    Retainer fee;
    fee.fee = 3100;
    fee.start = at(2026, 3, 1);
    fee.end = at(2026, 3, 31);
    store->setRetainer(*keep, fee);
    store->setBudget("Agency Cut", 2, 90, 0);
    store->setProjectClient("Agency Cut", northlight);
    seg("Agency Cut", Category::editing, lastYear, 5000);
    seg("Agency Cut", Category::color, today, 1800);
    store->setProjectClient("Retained", keep);
    seg("Retained", Category::editing, d2, 7200);
    seg("Retained", Category::filming, d2 + 8000, 3600);
    store->setBudget("Trailer", 0, 55, 0);
    seg("Trailer", Category::audio, lastYear + 86400, 2400);
    store->setProjectClient("Old Spot", northlight);
    seg("Old Spot", Category::editing, lastYear - 86400, 3000);
    seg("No Rate", Category::editing, d2, 3000);
    seg("Untitled Project 2", Category::editing, d2, 3600);  // never listed
    seg("Shelved", Category::editing, d2, 3600);
    store->setIgnored("Shelved", true);
    store->setCompleted("Done Early", at(2026, 3, 5, 12));  // completed, no time at all
    seg("Wrapped", Category::editing, lastYear, 4000);
    store->setCompleted("Wrapped", at(2026, 3, 12, 12));
    store->createProjectByHand("Fresh");  // made by hand, never worked on
    goLive("Trailer");

    // The All tab's rows in list order (grouped: group by group).
    const auto listed = [this] {
        std::vector<ProjectRow> rows;
        if (!model->groupByClient()) return model->rows();
        for (const ClientGroup& g : model->groups()) rows.insert(rows.end(), g.rows.begin(), g.rows.end());
        return rows;
    };
    int cases = 0;
    for (SortKey key : SortKeys::allCases)
        for (bool grouped : {false, true})
            for (bool hide : {false, true})
                for (const char* search : {"", "o"}) {
                    SCOPED_TRACE(rawValue(key).toStdString() + (grouped ? " grouped" : "") +
                                 (hide ? " hiding completed" : "") + " search '" + search + "'");
                    model->setGroupByClient(grouped);
                    model->setHideCompleted(hide);
                    model->setSearch(QString::fromLatin1(search));
                    model->setPeriod(Period::today);
                    model->setSort(key);
                    const std::vector<ProjectRow> ahead = model->allRowsAhead(4);
                    const std::vector<ProjectRow> every = model->allRowsAhead(100);
                    model->setPeriod(Period::all);
                    model->refresh();
                    EXPECT_TRUE(model->allRowsAhead(4).empty());  // the tab shows: its rows are the list's
                    const std::vector<ProjectRow> all = listed();
                    ASSERT_GE(all.size(), 2u);
                    EXPECT_EQ(every, all);
                    const std::vector<ProjectRow> first(all.begin(), all.begin() + std::ptrdiff_t(std::min<std::size_t>(4, all.size())));
                    EXPECT_EQ(ahead, first);
                    ++cases;
                }
    EXPECT_EQ(cases, 24);
}
