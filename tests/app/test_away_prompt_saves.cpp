// What the project, time and client prompts write when they are saved, skipped or deleted.

#include "test_away_fixture.h"

#include "foundation/project_colors.h"

class PromptSaves : public PromptsControllerTest {
protected:
    std::vector<ManualEntry> manual(const QString& p) { return store().manualEntries(p); }
};

TEST_F(PromptSaves, NewProjectWithShootDays) {
    AppController::BudgetValues v;
    v.trimmedName = QStringLiteral("Harbour \u2013 Spring shoot");
    v.phases.filmOn = true;
    v.phases.filmByDay = true;
    v.phases.filmRate = 800;
    v.filmOn = true;
    v.filmByDay = true;
    v.filmRateValue = 800;
    v.colorIndex = 5;
    v.roundMode = 15;
    // Day hours are handed over as text; the save parses "10" into the number 10 that is checked
    // on the project below.
    v.dayHours = QStringLiteral("10");
    v.rateValue = 90;
    v.shootSegments = {{localAt(2026, 3, 2, 8), localAt(2026, 3, 2, 18), 1.0},
                       {localAt(2026, 3, 3, 8), localAt(2026, 3, 3, 18), 1.5}};
    // Starts away from the tracker, so the section checked after the save can only have been
    // changed by it.
    model().setSection(AppSection::calendar);
    ASSERT_TRUE(c().saveBudgetValues(QString(), true, v));
    const QString p = v.trimmedName;
    const auto info = store().projectInfo(p);
    ASSERT_TRUE(info);
    // Saving counts as having answered the prompt, just as skipping does in the next test.
    EXPECT_TRUE(info->asked);
    EXPECT_EQ(info->phases, v.phases);
    EXPECT_EQ(info->roundMode, 15);
    EXPECT_DOUBLE_EQ(info->dayHours, 10);
    EXPECT_DOUBLE_EQ(info->rate, 90);
    EXPECT_DOUBLE_EQ(info->budgetHours, 0);
    EXPECT_EQ(info->warned, 0);
    EXPECT_FALSE(info->overAt);
    EXPECT_EQ(ProjectColors::index(p), 5);
    // The shoot's unit and rate are also kept in the settings as the last used ones, apart from
    // the project's own phases.
    EXPECT_TRUE(Settings::shared().lastFilmByDay());
    EXPECT_DOUBLE_EQ(Settings::shared().lastFilmDayRate(), 800);
    const auto days = manual(p);
    ASSERT_EQ(days.size(), 2u);
    EXPECT_EQ(days[0].category, Category::filming);
    // Entries come newest first: 3 March was passed second but is read at index 0, with its 1.5
    // days.
    EXPECT_EQ(days[0].days, std::optional<double>(1.5));
    EXPECT_TRUE(days[0].byDay);
    EXPECT_EQ(model().section(), AppSection::tracker);

    // The same name again: nothing written, the panel stays.
    v.shootSegments.clear();
    // A different rate makes an overwrite visible: the stored 90 would turn into 1 if the refused
    // save had written anything.
    v.rateValue = 1;
    EXPECT_FALSE(c().saveBudgetValues(QString(), true, v));
    EXPECT_DOUBLE_EQ(store().projectInfo(p)->rate, 90);
    // An empty name is refused too, so a new project needs a name that is both given and unused.
    v.trimmedName.clear();
    EXPECT_FALSE(c().saveBudgetValues(QString(), true, v));
}

TEST_F(PromptSaves, ExistingProjectWritesNoShootDaysAndSkipMarksAsked) {
    store().registerProject(QStringLiteral("Spot"));
    AppController::BudgetValues v;
    v.filmOn = true;
    v.filmByDay = false;
    v.filmRateValue = 0;
    // The same kind of segment that a new project stores as a filming entry; for an existing
    // project the save succeeds and leaves it out.
    v.shootSegments = {{localAt(2026, 3, 2, 8), localAt(2026, 3, 2, 18), std::nullopt}};
    // With filmByDay off the hourly rate is the one concerned. It is set to 55 beforehand so that
    // storing the 0 from the form would show.
    Settings::shared().setLastFilmHourRate(55);
    ASSERT_TRUE(c().saveBudgetValues(QStringLiteral("Spot"), false, v));
    EXPECT_TRUE(manual(QStringLiteral("Spot")).empty());
    EXPECT_FALSE(Settings::shared().lastFilmByDay());
    EXPECT_DOUBLE_EQ(Settings::shared().lastFilmHourRate(), 55);  // a rate of 0 changes nothing

    store().registerProject(QStringLiteral("Fresh"));
    EXPECT_FALSE(store().projectInfo(QStringLiteral("Fresh"))->asked);
    c().skipBudget(QStringLiteral("Fresh"), false);
    EXPECT_TRUE(store().projectInfo(QStringLiteral("Fresh"))->asked);
    // With the flag set the form was for a new project, so skipping it must not create the typed
    // name. Without the flag, skipping marks the existing project as asked.
    c().skipBudget(QStringLiteral("Typed"), true);
    EXPECT_FALSE(store().projectInfo(QStringLiteral("Typed")));
}

TEST_F(PromptSaves, NewClientQuestions) {
    Settings::shared().setDefaultRate(75);
    // Replies are used in the order of the questions: the name first, then the hourly rate.
    answer(0, QStringLiteral("Acme"));
    // The point groups thousands and the comma marks decimals, so this text is read as 1250.5.
    answer(0, QStringLiteral("1.250,5"));
    const auto client = c().promptNewClient();
    ASSERT_TRUE(client);
    EXPECT_EQ(client->name, QStringLiteral("Acme"));
    EXPECT_DOUBLE_EQ(client->rate, 1250.5);
    ASSERT_EQ(alerts.size(), 2u);
    EXPECT_EQ(alerts[1].title, QStringLiteral("Default hourly rate for Acme"));
    // The rate question is filled in with the default rate from the settings, 75, as text.
    EXPECT_EQ(alerts[1].fieldText, std::optional<QString>(QStringLiteral("75")));

    // The rate question cancelled, or a blank name: nothing is added.
    answer(0, QStringLiteral("Studio"));
    // Button 1 cancels the rate question. The name accepted before it is dropped as well, because
    // the client is added after both answers.
    answer(1);
    EXPECT_FALSE(c().promptNewClient());
    answer(0, QStringLiteral(" \t "));
    EXPECT_FALSE(c().promptNewClient());
    EXPECT_EQ(store().clients().size(), 1u);
}

TEST_F(PromptSaves, AddTimeProjectListAndPrefill) {
    store().insertSegment(QStringLiteral("Beta"), Category::editing, localAt(2026, 3, 9, 9), localAt(2026, 3, 9, 10));
    store().insertSegment(QStringLiteral("Alpha"), Category::editing, localAt(2026, 3, 8, 9), localAt(2026, 3, 8, 10));
    store().registerProject(QStringLiteral("Zulu"));
    store().registerProject(QStringLiteral("Delta"));
    auto fill = c().manualTimePrefill(QStringLiteral("From Resolve"), Category::admin, std::nullopt,
                                      localAt(2026, 3, 10, 9));
    // Projects with tracked time come first, latest first: Beta on 9 March, Alpha on 8 March.
    // Those without time follow by name, Delta before Zulu although Zulu was registered first. The
    // given name is not in the store and goes last.
    EXPECT_EQ(fill.allProjects, (QStringList{QStringLiteral("Beta"), QStringLiteral("Alpha"), QStringLiteral("Delta"),
                                             QStringLiteral("Zulu"), QStringLiteral("From Resolve")}));
    EXPECT_EQ(fill.project, QStringLiteral("From Resolve"));
    // No duration can be worked out from a start alone, so an admin entry is offered one hour.
    EXPECT_EQ(fill.duration, QStringLiteral("1:00"));
    EXPECT_FALSE(fill.date);  // a start was given

    Settings::shared().setLastFilmByDay(true);
    // When filming was last entered by the day, no hours are suggested. The empty project name
    // gives no project rather than an empty one.
    fill = c().manualTimePrefill(QString(), Category::filming, std::nullopt, localAt(2026, 3, 10, 9));
    EXPECT_FALSE(fill.duration);
    EXPECT_FALSE(fill.project);

    // The clock stands at 10 March 14:00, so 12 March lies ahead and is dropped.
    fill = c().manualTimePrefill(QString(), Category::admin, localAt(2026, 3, 12, 15), std::nullopt);
    EXPECT_FALSE(fill.date);  // a future day is ignored
    fill = c().manualTimePrefill(QString(), Category::admin, localAt(2026, 3, 5, 15), std::nullopt);
    // A past day is accepted but cut to its midnight: 15:00 on 5 March becomes 0:00.
    EXPECT_EQ(fill.date, std::optional<double>(localAt(2026, 3, 5, 0)));
}

TEST_F(PromptSaves, PreProductionRateGoesIntoThePhase) {
    store().registerProject(QStringLiteral("Spot"));
    AppController::ManualTimeValues v;
    v.project = QStringLiteral("Spot");
    v.category = Category::preprod;
    v.startDate = localAt(2026, 3, 9, 9);
    v.seconds = 7200;
    v.rateValue = 60;
    // Spaces and the line break around the note are trimmed before it is stored.
    v.note = QStringLiteral("  storyboard \n");
    ASSERT_TRUE(c().saveManualTime(v));
    const auto info = store().projectInfo(QStringLiteral("Spot"));
    // The save turns the project's pre-production phase on and puts the rate there, since the
    // project had no such phase before.
    EXPECT_TRUE(info->phases.preOn);
    EXPECT_DOUBLE_EQ(info->phases.preRate, 60);
    const auto rows = store().projectSegments(QStringLiteral("Spot"), 0, clock + 1);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].note, QStringLiteral("storyboard"));
    EXPECT_DOUBLE_EQ(rows[0].seconds(), 7200);
    EXPECT_TRUE(model().expanded().count(QStringLiteral("Spot")));
    // Two hours at 60 would show as 120 here if the entry carried the rate too. It shows 0 because
    // the rate is held by the phase.
    EXPECT_DOUBLE_EQ(store().entryEarnings(0, clock + 1)[QStringLiteral("Spot")], 0);  // no rate of its own

    // A zero duration and a missing one are both refused, and the row count below stays at the one
    // entry saved before.
    v.seconds = 0;
    EXPECT_FALSE(c().saveManualTime(v));
    v.seconds.reset();
    EXPECT_FALSE(c().saveManualTime(v));
    EXPECT_EQ(store().projectSegments(QStringLiteral("Spot"), 0, clock + 1).size(), 1u);
}

TEST_F(PromptSaves, RetainerEntriesKeepARateOnlyOutOfScope) {
    AppController::ManualTimeValues v;
    v.project = QStringLiteral("Typed");
    // Lists the name as one to create. The project does not exist until the save goes through, and
    // a refused save must not leave it behind.
    v.newProjects[QStringLiteral("Typed")] = std::nullopt;
    v.category = Category::admin;
    v.startDate = localAt(2026, 3, 9, 9);
    v.seconds = 3600;
    v.rateValue = 100;
    v.retainerClient = 1;
    v.outOfScope = true;
    ASSERT_TRUE(c().saveManualTime(v));
    EXPECT_TRUE(store().projectInfo(QStringLiteral("Typed")));  // created on save
    // One hour at 100, out of the retainer's scope, keeps its own rate and earns 100.
    EXPECT_NEAR(store().entryEarnings(0, clock + 1)[QStringLiteral("Typed")], 100, 1e-6);
    v.outOfScope = false;
    // Two hours later is 11:00, an hour after the first entry ended, so the two do not overlap.
    v.startDate += 7200;
    ASSERT_TRUE(c().saveManualTime(v));
    // The second hour is within the retainer's scope and adds nothing. With a rate of its own the
    // total would be 200.
    EXPECT_NEAR(store().entryEarnings(0, clock + 1)[QStringLiteral("Typed")], 100, 1e-6);
}

TEST_F(PromptSaves, FilmingOverThreeDaysByTheDay) {
    AppController::ManualTimeValues v;
    v.project = QStringLiteral("Shoot");
    v.category = Category::filming;
    v.isMultiDay = true;
    v.byDay = true;
    v.rateValue = 700;
    // Full days on 2 and 3 March and a half day on 4 March. Each segment becomes an entry of its
    // own with its day count.
    for (int d = 2; d <= 4; ++d)
        v.daySegments.push_back({localAt(2026, 3, d, 8), localAt(2026, 3, d, 18), d == 4 ? 0.5 : 1.0});
    ASSERT_TRUE(c().saveManualTime(v));
    const auto days = manual(QStringLiteral("Shoot"));
    ASSERT_EQ(days.size(), 3u);
    // Newest first again, so index 0 is the half day of 4 March and index 2 the full day of 2
    // March.
    EXPECT_EQ(days[0].days, std::optional<double>(0.5));
    EXPECT_EQ(days[2].days, std::optional<double>(1.0));
    const auto info = store().projectInfo(QStringLiteral("Shoot"));
    // The project was not set up beforehand; after the save it exists with its filming phase on
    // and the day rate of 700.
    EXPECT_TRUE(info->phases.filmOn);
    EXPECT_DOUBLE_EQ(info->phases.filmRate, 700);
    EXPECT_DOUBLE_EQ(Settings::shared().lastFilmDayRate(), 700);
}

TEST_F(PromptSaves, ClientEditorSaveAndDelete) {
    const auto id = store().addClient(QStringLiteral("Acme"), 50);
    ASSERT_TRUE(id);
    for (const auto& [name, hours] : std::vector<std::pair<QString, int>>{{QStringLiteral("Small"), 1},
                                                                         {QStringLiteral("Big"), 5},
                                                                         {QStringLiteral("Mid"), 3}}) {
        store().setProjectClient(name, *id);
        // Gives the projects 1, 5 and 3 hours in turn. Big with 5 hours is expected first and
        // Small with 1 hour last, unlike the order of insertion.
        store().insertSegment(name, Category::editing, localAt(2026, 3, 9, 8), localAt(2026, 3, 9, 8 + hours));
    }
    const auto linked = c().clientProjects(*id);
    ASSERT_EQ(linked.size(), 3u);
    EXPECT_EQ(linked[0].first, QStringLiteral("Big"));
    EXPECT_EQ(linked[2].first, QStringLiteral("Small"));

    // A new client under an existing name is refused; the existing client saves.
    AppController::ClientValues v;
    // The name is trimmed before it is compared, so this counts as the existing Acme and cannot be
    // added as a new client.
    v.name = QStringLiteral("  Acme\t");
    v.rateValue = 65;
    int logoWrites = 0;
    // Counts the calls in place of writing a file. The save uses this callback only when
    // logoChanged is set.
    v.writeLogo = [&](qint64) { ++logoWrites; };
    EXPECT_FALSE(c().saveClient(std::nullopt, v));
    ASSERT_EQ(store().clients().size(), 1u);
    EXPECT_NE(store().clients()[0].rate, 65);
    EXPECT_TRUE(c().saveClient(*id, v));
    EXPECT_DOUBLE_EQ(store().clients()[0].rate, 65);
    EXPECT_EQ(logoWrites, 0);  // the logo was not changed
    v.logoChanged = true;
    c().saveClient(*id, v);
    EXPECT_EQ(logoWrites, 1);

    // Selects the client so that the delete has a selection to clear.
    model().setClientSel(*id);
    answer(1);  // "Cancel"
    EXPECT_FALSE(c().deleteClientInteractive(*id));
    EXPECT_EQ(store().clients().size(), 1u);
    answer(0);
    EXPECT_TRUE(c().deleteClientInteractive(*id));
    EXPECT_EQ(alerts.back().title, QStringLiteral("Delete Acme?"));
    EXPECT_EQ(alerts.back().destructiveButton, std::optional<int>(0));
    EXPECT_TRUE(store().clients().empty());
    // Deleting a client keeps its projects and removes just their link to it.
    EXPECT_FALSE(store().projectInfo(QStringLiteral("Big"))->clientID);
    EXPECT_FALSE(model().clientSel());
    EXPECT_FALSE(c().deleteClientInteractive(*id));  // unknown now: nothing asked
    EXPECT_EQ(alerts.size(), 3u);
}

TEST_F(PromptSaves, ExtraSaveOpensTheCard) {
    // No value means there is nothing to save, and the call reports false.
    EXPECT_FALSE(c().saveExtraValue(QStringLiteral("Spot"), std::nullopt));
    Extra e;
    e.project = QStringLiteral("Spot");
    e.amount = 42;
    e.date = localAt(2026, 3, 9);
    ASSERT_TRUE(c().saveExtraValue(QStringLiteral("Spot"), e));
    EXPECT_EQ(store().extras(QStringLiteral("Spot")).size(), 1u);
    EXPECT_TRUE(model().expanded().count(QStringLiteral("Spot")));
}

TEST_F(PromptSaves, MenuAdminNeedsALiveProject) {
    c().menuAdmin();  // nothing tracked: nothing happens (and nothing breaks)
    EXPECT_FALSE(c().adminPanel);
}

TEST_F(PromptSaves, AnEntryWithoutADurationLeavesNoNewProjectOrPhaseBehind) {
    AppController::ManualTimeValues v;
    v.project = QStringLiteral("Typed");
    v.newProjects[QStringLiteral("Typed")] = std::nullopt;
    v.category = Category::preprod;
    v.startDate = localAt(2026, 3, 9, 9);
    v.rateValue = 60;
    // Tries a missing duration and then a zero one. The duration has to be checked before the
    // project is created, or the refused save would leave an empty project.
    for (const std::optional<qint64> seconds : {std::optional<qint64>(), std::optional<qint64>(0)}) {
        v.seconds = seconds;
        EXPECT_FALSE(c().saveManualTime(v));
        EXPECT_FALSE(store().projectInfo(QStringLiteral("Typed")));
    }
    store().registerProject(QStringLiteral("Spot"));
    v.project = QStringLiteral("Spot");
    v.newProjects.clear();
    // The seconds are still 0 from the loop's last pass. Here the project exists, so the risk is a
    // pre-production phase switched on by a save that is then refused.
    EXPECT_FALSE(c().saveManualTime(v));
    EXPECT_FALSE(store().projectInfo(QStringLiteral("Spot"))->phases.preOn);
}
