// The refresh: candidates of each period, the live project's figures, the lists of the
// projects open on screen and the project page's record.

#include "model_fixture.h"

// Fills a small store by hand and checks what the model's refresh publishes from it. Each test
// writes time, budgets or entries to the store, gives the model a tracker status, a period or an
// open page, and then reads the figures back. A new period is read straight after its setter,
// while a change in the store or the status shows only once a refresh or such a setter has run.
// Dates are fixed around 18 March 2026, the day the tests treat as today. The signal counter has
// to be zeroed just before the run it measures.
TEST_F(ModelTest, EmptyDatabase) {
    goLive("Nothing Yet");
    for (Period p : Periods::allCases) {
        model->setPeriod(p);
        EXPECT_TRUE(model->rows().empty());
        EXPECT_TRUE(model->groups().empty());
        EXPECT_TRUE(model->todayProjects().empty());
        EXPECT_TRUE(model->projectInfos().empty());
        // With no rows the longest total is 1, not 0 like the other figures.
        EXPECT_EQ(model->longest(), 1);
        EXPECT_EQ(model->earnedToday(), 0);
        EXPECT_EQ(model->earnedPeriod(), 0);
        EXPECT_EQ(model->earnedWeek(), 0);
        EXPECT_EQ(model->todayTotal(), 0);
        EXPECT_EQ(model->withoutRate(), 0);
        EXPECT_EQ(model->liveAllTime(), 0);
    }
}

// A project without any time is listed in every period and marked new. One recorded second ends
// both, however short it is.
TEST_F(ModelTest, ProjectCreatedByHandIsListedUntilItHasTime) {
    store->createProjectByHand("Fresh");
    for (Period p : Periods::allCases) {
        model->setPeriod(p);
        ASSERT_EQ(rowNames(), QStringList({"Fresh"})) << rawValue(p).toStdString();
        EXPECT_TRUE(row("Fresh")->isNew);
    }
    // One second of time, last week: from now on only where its time lies.
    seg("Fresh", Category::editing, at(2026, 3, 10, 9), 1);
    // 10 March lies in the month of the 18th but not in today, and no first sighting is set for a
    // session, so only the month finds the second.
    model->setPeriod(Period::today);
    EXPECT_TRUE(rowNames().isEmpty());
    model->setPeriod(Period::session);
    EXPECT_TRUE(rowNames().isEmpty());
    model->setPeriod(Period::month);
    EXPECT_EQ(rowNames(), QStringList({"Fresh"}));
    EXPECT_FALSE(row("Fresh")->isNew);
}

// A completion date inside the period is enough for a row, even when all the project's time lies
// earlier.
TEST_F(ModelTest, ProjectCompletedInThePeriodIsListedWithoutTime) {
    seg("Wrapped", Category::editing, at(2026, 2, 10, 9), 3600);
    store->setCompleted("Wrapped", at(2026, 3, 17, 15));  // yesterday
    // Same time and completion as Wrapped, so its absence from every list below comes from the
    // ignored flag alone.
    seg("Dropped", Category::editing, at(2026, 2, 10, 9), 3600);
    store->setCompleted("Dropped", at(2026, 3, 17, 15));
    store->setIgnored("Dropped", true);

    // The completion on the 17th falls in the week and the month of the 18th, but not in today.
    // The session does not list it either, as the project was never sighted in one.
    const std::pair<Period, bool> cases[] = {{Period::today, false},
                                             {Period::session, false},
                                             {Period::week, true},
                                             {Period::month, true},
                                             {Period::all, true}};
    for (const auto& [p, listed] : cases) {
        model->setPeriod(p);
        EXPECT_EQ(rowNames(), listed ? QStringList({"Wrapped"}) : QStringList())
            << rawValue(p).toStdString();
    }
    model->setPeriod(Period::week);
    // The row is there for the completion only: its single hour is from 10 February, outside the
    // week.
    EXPECT_EQ(row("Wrapped")->total, 0);
}

// Each project has its own start of the session, the moment it was first sighted, instead of one
// start for all.
TEST_F(ModelTest, SessionPeriodCountsFromEachProjectsFirstSighting) {
    const double nine = at(2026, 3, 18, 9);
    seg("A", Category::editing, nine, 3600);
    seg("A", Category::color, nine + 3600, 1800);
    seg("B", Category::editing, nine, 600);
    TrackerStatus s;
    // A is sighted at 10:00, just as its editing ends, so only the 1800 s of color count. B has
    // time but no sighting and gets no row; Quiet has a sighting but no time and gets one with 0.
    s.session = {{"A", nine + 3600}, {"Quiet", nine}};
    model->setStatus(s);
    model->setPeriod(Period::session);
    QStringList names = rowNames();
    names.sort();
    EXPECT_EQ(names, QStringList({"A", "Quiet"}));
    EXPECT_EQ(row("A")->cats, (CatSeconds{{Category::color, 1800}}));
    EXPECT_EQ(row("Quiet")->total, 0);

    // An empty session lists only never-worked projects.
    store->createProjectByHand("Fresh");
    model->setStatus(TrackerStatus{});
    model->setPeriod(Period::session);
    EXPECT_EQ(rowNames(), QStringList({"Fresh"}));
}

// One live project with filming, post-production, a revision and an extra, so that each figure can
// be told from the others by its number.
TEST_F(ModelTest, LiveFigures) {
    const double nine = at(2026, 3, 18, 9);
    store->setBudget("Promo", 20, 40, 0);
    PhaseQuote q;
    q.filmOn = true;
    q.filmByDay = false;
    q.filmRate = 100;
    store->setPhases("Promo", q);
    store->setCompleted("Promo", at(2026, 3, 18, 11));
    seg("Promo", Category::editing, at(2026, 3, 2, 9), 7200);
    seg("Promo", Category::filming, at(2026, 3, 3, 9), 3600);
    seg("Promo", Category::color, nine, 1800);
    store->addRevision("Promo", "Notes", nine + 900);
    Extra e;
    e.project = "Promo";
    e.amount = 25;
    e.date = nine;
    store->saveExtra(e);

    TrackerStatus s;
    s.state = TrackState::active;
    s.project = "Promo";
    s.category = Category::color;
    s.at = clock;
    s.today = {{Category::color, 1800}};
    s.session = {{"Promo", nine + 900}};
    model->setStatus(s);
    model->refresh();

    EXPECT_EQ(model->liveToday(), s.today);
    // 2 h of editing, 1 h of filming and half an hour of color make 12600 s. The post-production
    // figure below leaves the filming out: 9000 s, the 2.5 h the budget counts as used.
    EXPECT_EQ(model->liveAllTime(), 7200 + 3600 + 1800);
    EXPECT_EQ(model->liveAllTimeTotal(), 7200 + 3600 + 1800);
    EXPECT_EQ(model->liveAllTimePost(), 7200 + 1800);
    ASSERT_TRUE(model->liveRevision());
    EXPECT_EQ(model->liveRevision()->title, "R1 \u00B7 Notes");
    ASSERT_TRUE(model->liveBudget());
    EXPECT_NEAR(model->liveBudget()->usedHours, 2.5, 1e-9);
    ASSERT_TRUE(model->liveCost());  // two lines: filming and post-production
    EXPECT_EQ(model->liveType(), ProjectType::full);
    // Each phase is priced at its own rate: 2.5 h at 40 and 1 h at 100 give 200. The extra of 25
    // is not part of it and has its own figure.
    EXPECT_NEAR(model->liveEarned(), 2.5 * 40 + 1 * 100, 1e-6);
    // Only the 20 post-production hours are quoted; filming has a rate here but adds nothing to
    // the quote.
    EXPECT_NEAR(model->liveQuoted(), 20 * 40, 1e-6);
    EXPECT_EQ(model->liveExtras(), 25);
    EXPECT_FALSE(model->liveFilmText().isEmpty());
    EXPECT_EQ(model->liveCompletedText(), completedDate(at(2026, 3, 18, 11), clock));
    EXPECT_EQ(model->liveSessionSince(), nine + 900);
    // The color segment runs from 9:00 to 9:30 and the sighting is at 9:15, so the segment is cut
    // there and 900 of its 1800 s count.
    EXPECT_EQ(model->liveSessionSecs(), 900);

    // No revision: one statistic only, so none.
    goLive("Plain");
    seg("Plain", Category::editing, nine, 60);
    model->refresh();
    EXPECT_EQ(model->liveRevision(), std::nullopt);
    EXPECT_EQ(model->liveCost(), std::nullopt);
    EXPECT_EQ(model->liveSessionSince(), 0);
    EXPECT_EQ(model->liveSessionSecs(), 0);
}

// Losing the live project does not clear everything. Code that reads the kept figures has to know
// for itself whether a project is live, since their values do not tell.
TEST_F(ModelTest, WithoutALiveProjectTenFiguresResetAndFiveStay) {
    const double nine = at(2026, 3, 18, 9);
    store->setBudget("Promo", 20, 40, 0);
    seg("Promo", Category::editing, nine, 3600);
    TrackerStatus s;
    s.state = TrackState::active;
    s.project = "Promo";
    s.at = clock;
    s.today = {{Category::editing, 3600}};
    s.session = {{"Promo", nine}};
    model->setStatus(s);
    model->refresh();
    // Without a figure above zero here, the check below that it is kept would prove nothing.
    ASSERT_GT(model->liveEarned(), 0);

    model->setStatus(TrackerStatus{});
    model->refresh();
    EXPECT_TRUE(model->liveToday().empty());
    EXPECT_EQ(model->liveAllTime(), 0);
    EXPECT_EQ(model->liveAllTimeTotal(), 0);
    EXPECT_EQ(model->liveBudget(), std::nullopt);
    EXPECT_EQ(model->liveType(), ProjectType::edit);
    EXPECT_EQ(model->liveFilmText(), "");
    EXPECT_EQ(model->liveExtras(), 0);
    // Kept from the last live project.
    EXPECT_EQ(model->liveAllTimePost(), 3600);
    // Still the one hour at 40, although the budget it was priced from is already gone.
    EXPECT_NEAR(model->liveEarned(), 40, 1e-6);
    EXPECT_EQ(model->liveSessionSince(), nine);
    EXPECT_EQ(model->liveSessionSecs(), 3600);
}

// A project's lists are loaded when its card is expanded, when it is open on the client page or
// when it has the project page. Closed has the same kind of entry but is opened nowhere, so the
// size of 3 shows it was left out.
TEST_F(ModelTest, OpenProjectsListsFollowTheScreen) {
    const double nine = at(2026, 3, 18, 9);
    store->addManual("Card", Category::admin, nine, nine + 600, "call", 0, false, std::nullopt);
    store->addManual("Client", Category::admin, nine, nine + 600, "", 0, false, std::nullopt);
    store->addManual("Page", Category::admin, nine, nine + 600, "", 0, false, std::nullopt);
    store->addManual("Closed", Category::admin, nine, nine + 600, "", 0, false, std::nullopt);
    model->toggleExpanded("Card");
    model->setClientOpen({"Client"});
    model->setStatsProjectName("Page");
    model->refresh();
    // No revision or extra was stored for these projects, so the checks are about the key being
    // present, not about what it holds.
    for (const char* p : {"Card", "Client", "Page"}) {
        EXPECT_EQ(model->manualEntries().count(p), 1u) << p;
        EXPECT_EQ(model->revisionStats().count(p), 1u) << p;
        EXPECT_EQ(model->extras().count(p), 1u) << p;
    }
    EXPECT_EQ(model->manualEntries().size(), 3u);
    EXPECT_EQ(model->manualEntries().at("Card").size(), 1u);

    model->toggleExpanded("Card");  // collapse: dropped on the next run
    EXPECT_EQ(model->manualEntries().count("Card"), 1u);
    model->refresh();
    EXPECT_EQ(model->manualEntries().count("Card"), 0u);
    EXPECT_EQ(model->revisionStats().count("Card"), 0u);
    EXPECT_EQ(model->extras().count("Card"), 0u);
}

TEST_F(ModelTest, ProjectPageRecord) {
    const qint64 client = *store->addClient("Northwind", 0);
    store->setProjectClient("Doc", client);
    // A rate without quoted hours: the page still prices the time.
    store->setBudget("Doc", 0, 60, 0);
    seg("Doc", Category::editing, at(2026, 3, 2, 9), 3600);
    seg("Doc", Category::editing, at(2026, 3, 5, 9), 30);  // under a minute
    seg("Doc", Category::color, at(2026, 3, 9, 9), 120);
    goLive("Doc", std::nullopt, TrackState::paused);

    model->openStatsProject("Doc");
    ASSERT_TRUE(model->statsProject());
    // Refers to the model's own record, not to a copy, so it is read only before the page moves to
    // another project.
    const StatsProjectData& d = *model->statsProject();
    EXPECT_EQ(model->section(), AppSection::stats);
    EXPECT_EQ(d.name, "Doc");
    EXPECT_EQ(d.client, std::optional<QString>("Northwind"));
    EXPECT_TRUE(d.isLive);  // whatever the state
    EXPECT_EQ(d.rate, 60);
    EXPECT_EQ(d.cats, (CatSeconds{{Category::editing, 3630}, {Category::color, 120}}));
    EXPECT_EQ(d.days.size(), 3u);
    // The 30 s of 5 March keep their place in the list of days but do not count as a day worked.
    EXPECT_EQ(d.dayCount, 2);
    EXPECT_EQ(d.firstDay, at(2026, 3, 2));
    EXPECT_EQ(d.lastDay, at(2026, 3, 9));
    // The short day is still billed: 3750 s at 60 an hour come to 62.5.
    EXPECT_NEAR(d.cost.usedMoney(), (3630 + 120) / 3600.0 * 60, 1e-6);

    // A project without a record.
    model->setStatsProjectName("Nobody");
    model->refresh();
    // An unknown name still gets a record, with a zero rate and no client, so the page has
    // something to show.
    EXPECT_EQ(model->statsProject()->rate, 0);
    EXPECT_EQ(model->statsProject()->client, std::nullopt);
    EXPECT_EQ(model->statsProject()->spanText(clock), "no time yet");

    // Closing the page: the next run clears the record once, then leaves it alone.
    model->setStatsProjectName(std::nullopt);
    // Zeroed after the setter, so that only the signals of the refresh are counted.
    changes = 0;
    model->refresh();
    EXPECT_EQ(model->statsProject(), std::nullopt);
    const int withClear = changes;
    changes = 0;
    model->refresh();
    // The run that clears the record sends one signal more than the next, which finds it already
    // empty.
    EXPECT_EQ(changes, withClear - 1);
}

TEST_F(ModelTest, RefreshPublishesEveryFigureEachRun) {
    seg("Promo", Category::editing, at(2026, 3, 18, 9), 60);
    // A first run brings the model up to date, so the counted one has nothing new to publish.
    model->refresh();
    changes = 0;
    model->refresh();
    const int perRun = changes;
    // One signal per published figure, also when unchanged: 18 list and money figures,
    // the ten live figures reset without a live project.
    EXPECT_EQ(perRun, 28);
    changes = 0;
    model->refresh();
    EXPECT_EQ(changes, perRun);
}
