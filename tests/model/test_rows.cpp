// Which projects of a period get a row, in which order, and the client groups.

#include "model_fixture.h"

// Checks which projects get a row, in what order, what a row holds, and how rows add up to client
// groups and the period's summary. Each test seeds the store, sets a period, sort key, search text
// or status on the model, and reads the rows by name. The setters for period, sort, search and
// hiding rebuild the list at once; after a change in the store or the status, one of them or a
// refresh has to run first. The live project comes first and stays listed even when completed
// projects are hidden.
TEST_F(ModelTest, DefaultNamedIgnoredAndCompletedProjects) {
    const double nine = at(2026, 3, 18, 9);
    // An hour of work today does not give it a row, because it still has a default name.
    seg("Untitled Project 3", Category::editing, nine, 3600);
    seg("Skipped", Category::editing, nine, 3600);
    store->setIgnored("Skipped", true);
    seg("Done", Category::editing, nine, 3600);
    store->setCompleted("Done", at(2026, 3, 18, 11));
    seg("Live Done", Category::editing, nine, 3600);
    store->setCompleted("Live Done", at(2026, 3, 18, 11));
    goLive("Live Done");

    model->refresh();
    EXPECT_EQ(rowNames(), QStringList({"Live Done", "Done"}));

    model->toggleHideCompleted();  // the completed live project stays listed
    EXPECT_EQ(rowNames(), QStringList({"Live Done"}));
    // The choice is written to the shared settings, not only held in the model.
    EXPECT_TRUE(Settings::shared().hideCompleted());
}

// Outside the session a project needs enough time for a row; inside it, having been sighted is
// enough.
TEST_F(ModelTest, VisibilityOutsideAndInsideTheSession) {
    const double nine = at(2026, 3, 17, 9);
    seg("Prep", Category::preprod, nine, 1800);     // phases not empty
    seg("Blink", Category::editing, nine, 0.4);     // a few tenths only
    seg("Filmed", Category::filming, nine, 30);     // under a minute of filming
    model->setPeriod(Period::week);
    // The 0.4 s of editing and the 30 s of filming are too little. The 1800 s of pre-production
    // are enough, though they leave the row's total at 0.
    EXPECT_EQ(rowNames(), QStringList({"Prep"}));
    ASSERT_TRUE(row("Prep"));
    EXPECT_EQ(row("Prep")->total, 0);
    EXPECT_TRUE(row("Prep")->cats.empty());  // pre-production never shows in cats

    TrackerStatus s;
    s.state = TrackState::active;
    s.project = "Blink";
    s.category = Category::editing;
    s.at = clock;
    // Gone has no time in the store at all and is listed for its sighting. Filmed has time but no
    // sighting, so it is missing below.
    s.session = {{"Prep", nine - 60}, {"Blink", nine - 60}, {"Gone", clock - 60}};
    model->setStatus(s);
    model->setPeriod(Period::session);
    QStringList names = rowNames();
    names.sort();
    EXPECT_EQ(names, QStringList({"Blink", "Gone", "Prep"}));
}

TEST_F(ModelTest, SearchByNameOrClient) {
    const double nine = at(2026, 3, 18, 9);
    const qint64 acme = *store->addClient("ACME Films", 0);
    seg("Color Grade Promo", Category::color, nine, 600);
    seg("Trailer", Category::editing, nine, 600);
    store->setProjectClient("Trailer", acme);
    // Matches by its own name, while Trailer matches only through its client, so a search for acme
    // has to look at both.
    seg("acme-less", Category::editing, nine, 600);
    seg("Other", Category::editing, nine, 600);

    struct Case {
        QString search;
        QStringList want;
    };
    // Case is ignored, and spaces and tabs around the text are dropped. A line break stays part of
    // the text, so no name contains it.
    const Case cases[] = {
        {"grade", {"Color Grade Promo"}},
        {"  GRADE\t", {"Color Grade Promo"}},
        {"acme", {"Trailer", "acme-less"}},
        {"films", {"Trailer"}},
        {"", {"Color Grade Promo", "Other", "Trailer", "acme-less"}},
        {"\ngrade", {}},  // line breaks are not trimmed
    };
    model->setSort(SortKey::name);
    for (const Case& c : cases) {
        model->setSearch(c.search);
        QStringList got = rowNames();
        // Both lists are sorted the same way, so the row order plays no part here.
        got.sort(Qt::CaseInsensitive);
        QStringList want = c.want;
        want.sort(Qt::CaseInsensitive);
        EXPECT_EQ(got, want) << c.search.toStdString();
    }
}

TEST_F(ModelTest, SortOrder) {
    const double nine = at(2026, 3, 18, 9);
    // Lengths and starts are chosen so that the keys disagree: alpha is longest with 300 s, while
    // Beta ends last, at 800 s past nine, after alpha at 500 and gamma at 100.
    seg("gamma", Category::editing, nine, 100);
    seg("alpha", Category::editing, nine + 200, 300);
    seg("Beta", Category::editing, nine + 600, 200);
    model->setSort(SortKey::name);
    EXPECT_EQ(rowNames(), QStringList({"alpha", "Beta", "gamma"}));
    model->toggleSortDirection();
    EXPECT_EQ(rowNames(), QStringList({"gamma", "Beta", "alpha"}));
    // The longest comes first, and below it the latest edited. The reversal does not stick to the
    // name key, which ascends again further down.
    model->setSort(SortKey::duration);
    EXPECT_EQ(rowNames(), QStringList({"alpha", "Beta", "gamma"}));
    model->setSort(SortKey::lastEdited);
    EXPECT_EQ(rowNames(), QStringList({"Beta", "alpha", "gamma"}));

    // Live first, then projects created by hand, then open before completed.
    seg("zeta", Category::editing, nine, 50);
    seg("aardvark", Category::editing, nine, 50);
    // First by name but completed, so it has to end up last; zeta, last by name, moves to the top
    // because it is live.
    store->setCompleted("aardvark", nine);
    store->createProjectByHand("New One");
    goLive("zeta");
    model->setSort(SortKey::name);
    EXPECT_EQ(rowNames(), QStringList({"zeta", "New One", "alpha", "Beta", "gamma", "aardvark"}));
    EXPECT_TRUE(row("New One")->isNew);
    EXPECT_TRUE(row("zeta")->isLive);
}

TEST_F(ModelTest, RowFields) {
    const double nine = at(2026, 3, 18, 9);
    const qint64 client = *store->addClient("Northwind", 0);
    store->setProjectClient("Promo", client);
    store->setBudget("Promo", 10, 50, 0);
    seg("Promo", Category::editing, at(2026, 2, 2, 9), 7200);  // last month
    seg("Promo", Category::color, nine, 1800);
    seg("Promo", Category::preprod, nine + 3600, 900);
    seg("NoInfo", Category::editing, nine, 60);

    model->refresh();
    const ProjectRow* r = row("Promo");
    ASSERT_TRUE(r);
    // The two hours of February are outside the period, and pre-production is kept out of the
    // categories and the total.
    EXPECT_EQ(r->cats, (CatSeconds{{Category::color, 1800}}));
    EXPECT_EQ(r->total, 1800);
    // Pre-production does count as an edit: its segment ends at 10:15, after the color work.
    EXPECT_EQ(r->lastEdited, nine + 3600 + 900);
    EXPECT_EQ(r->client, std::optional<QString>("Northwind"));
    ASSERT_TRUE(r->budget);
    // 7200 s and 1800 s make 2.5 h; the 900 s of pre-production use up none of the budget.
    EXPECT_NEAR(r->budget->usedHours, 2.5, 1e-9);  // all-time post-production
    EXPECT_EQ(r->budget->hours, 10);
    EXPECT_EQ(r->phases.pre, 900);  // the period's pre-production
    // The card's money is the whole project's.
    EXPECT_NEAR(r->cost.usedMoney(), 2.5 * 50, 1e-6);
    EXPECT_FALSE(r->isNew);

    const ProjectRow* n = row("NoInfo");
    ASSERT_TRUE(n);
    // Budget and client are absent here, not filled with zeros or an empty name.
    EXPECT_FALSE(n->budget);
    EXPECT_FALSE(n->client);
    EXPECT_EQ(n->cost.usedMoney(), 0);
}

// The clients are created in the reverse of the expected order, and the project without a client
// has the longest row, so neither creation nor length can put the groups in this order.
TEST_F(ModelTest, ClientGroupsWithNoClientLast) {
    const double nine = at(2026, 3, 18, 9);
    const qint64 beta = *store->addClient("beta", 0);
    const qint64 alpha = *store->addClient("Alpha", 0);
    seg("B1", Category::editing, nine, 100);
    store->setProjectClient("B1", beta);
    seg("A1", Category::editing, nine, 200);
    store->setProjectClient("A1", alpha);
    seg("A2", Category::color, nine, 300);
    store->setProjectClient("A2", alpha);
    seg("Loose", Category::editing, nine, 400);
    model->setSort(SortKey::duration);

    const auto& g = model->groups();
    ASSERT_EQ(g.size(), 3u);
    EXPECT_EQ(g[0].name, "Alpha");
    EXPECT_EQ(g[1].name, "beta");
    EXPECT_EQ(g[2].name, "No client");
    ASSERT_EQ(g[0].rows.size(), 2u);
    EXPECT_EQ(g[0].rows[0].name, "A2");  // list order kept
    EXPECT_EQ(g[0].cats, (CatSeconds{{Category::editing, 200}, {Category::color, 300}}));
    EXPECT_EQ(g[0].total(), 500);
    // The longest single row, Loose with 400 s, not the Alpha group's 500.
    EXPECT_EQ(model->longest(), 400);
}

TEST_F(ModelTest, SummaryPerPeriod) {
    const double nine = at(2026, 3, 17, 9);
    seg("Shoot", Category::filming, nine, 3600);
    seg("Shoot", Category::preprod, nine, 1200);
    seg("Shoot", Category::editing, nine, 600);
    model->setPeriod(Period::month);
    // Filming is summed, pre-production is not.
    EXPECT_EQ(model->grand(), (CatSeconds{{Category::filming, 3600}, {Category::editing, 600}}));
    EXPECT_EQ(model->grandPhases().pre, 1200);
    // The filming hour is in the phase totals as well as in the categories above.
    EXPECT_EQ(model->grandPhases().filmDaySecs, 3600);

    TrackerStatus s;
    // A second before the segments begin, so none of them is cut.
    s.session = {{"Shoot", nine - 1}};
    model->setStatus(s);
    model->setPeriod(Period::session);
    // In the session filming is left out of the sum too, although it lies after the sighting; only
    // the editing remains.
    EXPECT_EQ(model->grand(), (CatSeconds{{Category::editing, 600}}));

    // Nothing listed: neutral figures.
    store->setIgnored("Shoot", true);
    model->setPeriod(Period::month);
    EXPECT_TRUE(model->rows().empty());
    EXPECT_TRUE(model->groups().empty());
    EXPECT_TRUE(model->grand().empty());
    EXPECT_EQ(model->grandPhases(), PhaseTotals());
    EXPECT_EQ(model->longest(), 1);
}
