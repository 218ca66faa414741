// Value types, the model's first state and its change signal.

#include "model_fixture.h"

#include "model/app_section.h"
#include "model/model_types.h"
#include "model/stats_types.h"

#include <QSignalSpy>

// Checks the model from the inside out: first enums and value types as plain functions and copies,
// then AppModel's static calculations, and last a live AppModel built by the ModelTest fixture.
// Local dates are turned into seconds through LocalCalendar, so expected and computed moments
// follow the same calendar. The fixture tests share a store, the settings, a clock they move by
// hand and a count of change signals. Order matters there: settings must be written before
// makeModel(), which reads them, while stored segments show up as rows only after a refresh.
TEST(ModelTypes, PeriodWindows) {
    const auto t = [](int y, int mo, int d, int h, int mi) {
        return LocalCalendar::fromDateTime(QDateTime(QDate(y, mo, d), QTime(h, mi)));
    };
    // Monday 10:00: the week starts that Monday at midnight.
    const double monday = t(2026, 3, 16, 10, 0);
    EXPECT_EQ(range(Period::week, monday).first, t(2026, 3, 16, 0, 0));
    // Sunday 23:59: six days earlier.
    const double sunday = t(2026, 3, 22, 23, 59);
    EXPECT_EQ(range(Period::week, sunday).first, t(2026, 3, 16, 0, 0));
    // On the first of the month the month starts today.
    const double first = t(2026, 4, 1, 9, 0);
    EXPECT_EQ(range(Period::month, first).first, t(2026, 4, 1, 0, 0));
    EXPECT_EQ(range(Period::month, sunday).first, t(2026, 3, 1, 0, 0));
    EXPECT_EQ(range(Period::today, sunday).first, t(2026, 3, 22, 0, 0));
    // A session window has the same bounds as today's, so range() alone can't tell the two periods
    // apart.
    EXPECT_EQ(range(Period::session, sunday).first, t(2026, 3, 22, 0, 0));
    // The end depends on the given moment, not on the period: for Sunday 23:59:00 it is 23:59:01,
    // never the end of the day, week or month.
    for (Period p : Periods::allCases) EXPECT_EQ(range(p, sunday).second, sunday + 1);
    EXPECT_EQ(range(Period::all, sunday).first, 0);
    // A week across the change to summer time (29 March 2026 in Berlin).
    const double afterDst = t(2026, 3, 30, 8, 0);
    EXPECT_EQ(range(Period::week, afterDst).first, t(2026, 3, 30, 0, 0));
    // Noon on the day of the change must go back by calendar days. Subtracting six and a half days
    // of 86,400 seconds would land on Sunday 22 March at 23:00 in Berlin, an hour before the right
    // Monday.
    EXPECT_EQ(range(Period::week, t(2026, 3, 29, 12, 0)).first, t(2026, 3, 23, 0, 0));
}

TEST(ModelTypes, RawValuesMatchExactly) {
    EXPECT_EQ(fromRaw<Period>("All time"), Period::all);
    // Matching is case-sensitive and an unknown text gives no value, so each caller has to choose
    // its own fallback.
    EXPECT_EQ(fromRaw<Period>("all time"), std::nullopt);
    EXPECT_EQ(shortLabel(Period::session), "Session");
    // The raw text and the short label differ here, so a label can't be passed to fromRaw() in
    // place of the raw value.
    EXPECT_EQ(rawValue(Period::session), "Current session");
    // Sort keys use lower-case raw texts while periods and calendar views are capitalised, so
    // there is no common spelling to normalise to.
    EXPECT_EQ(fromRaw<SortKey>("Name"), std::nullopt);
    EXPECT_EQ(fromRaw<SortKey>("duration"), SortKey::duration);
    EXPECT_EQ(label(SortKey::lastEdited), "Last edited");
    // Last edited and duration start in descending order, names in ascending order.
    EXPECT_FALSE(defaultAscending(SortKey::lastEdited));
    EXPECT_FALSE(defaultAscending(SortKey::duration));
    EXPECT_TRUE(defaultAscending(SortKey::name));
    EXPECT_EQ(fromRaw<CalView>("Week"), CalView::week);
    EXPECT_EQ(fromRaw<CalView>("week"), std::nullopt);
    EXPECT_EQ(fromRaw<AppSection>("Stats"), AppSection::stats);
    EXPECT_EQ(fromRaw<SidebarMode>("Open"), std::nullopt);
    EXPECT_EQ(width(SidebarMode::open), 196);
    EXPECT_EQ(width(SidebarMode::icons), 68);
    EXPECT_EQ(width(SidebarMode::hidden), 0);
    EXPECT_EQ(rawValue(ClientScope::all), "All time");
    EXPECT_EQ(fromRaw<StatsMode>("Month"), StatsMode::month);
}

TEST(ModelTypes, BannersAndFilters) {
    const Banner a = Banner::make("T", "B", false);
    const Banner b = Banner::make("T", "B", false);
    // Two banners made from the same text are still different, while a copy equals its source.
    // Comparing banners therefore tells a repeated message from the same one.
    EXPECT_NE(a, b);
    const Banner copy = a;
    EXPECT_EQ(copy, a);

    EXPECT_EQ(CalFilter::all(), CalFilter::all());
    EXPECT_EQ(CalFilter::client(3), CalFilter::client(3));
    EXPECT_NE(CalFilter::client(3), CalFilter::client(4));
    // Client 0 is an ordinary filter value and must not be taken as a marker for no filter.
    EXPECT_NE(CalFilter::client(0), CalFilter::all());
    EXPECT_EQ(CalFilter::forProject("A"), CalFilter::forProject("A"));
    EXPECT_NE(CalFilter::forProject("A"), CalFilter::forProject("B"));
    // Equal filters have to hash alike to work as keys in a Qt hash. Unequal ones may collide, so
    // nothing is checked about them.
    EXPECT_EQ(qHash(CalFilter::client(3)), qHash(CalFilter::client(3)));

    EXPECT_EQ(ClientGroup{}.total(), 0);
    EXPECT_EQ(CalDayRow{}.total(), 0);
    CalDayRow r;
    r.cats = {{Category::editing, 60}, {Category::filming, 30}};
    EXPECT_EQ(r.total(), 90);
}

TEST(ModelTypes, CompletedDateAndSpan) {
    const auto t = [](int y, int mo, int d) {
        return LocalCalendar::fromDateTime(QDateTime(QDate(y, mo, d), QTime(12, 0)));
    };
    const double now = t(2026, 6, 1);
    // The expected text goes through the default QLocale too, so the check doesn't depend on the
    // language of the machine. The year is left out because it matches that of now; the December
    // 2025 date below keeps it.
    EXPECT_EQ(completedDate(t(2026, 3, 3), now), QLocale().toString(QDate(2026, 3, 3), "d MMM"));
    EXPECT_EQ(completedDate(t(2025, 12, 31), now),
              QLocale().toString(QDate(2025, 12, 31), "d MMM yyyy"));

    StatsProjectData d;
    EXPECT_EQ(d.spanText(now), "no time yet");
    // With both ends on one day the span shrinks to a single date instead of repeating it around a
    // dash.
    d.firstDay = d.lastDay = t(2026, 3, 3);
    EXPECT_EQ(d.spanText(now), completedDate(t(2026, 3, 3), now));
    d.lastDay = t(2026, 3, 5);
    EXPECT_EQ(d.spanText(now), completedDate(t(2026, 3, 3), now) + " \u2013 " +
                                   completedDate(t(2026, 3, 5), now));
}

TEST(ModelStatics, MonthStart) {
    const double jan31 = LocalCalendar::fromDateTime(QDateTime(QDate(2026, 1, 31), QTime(23, 59)));
    EXPECT_EQ(AppModel::monthStart(jan31),
              LocalCalendar::fromDateTime(QDateTime(QDate(2026, 1, 1), QTime(0, 0))));
}

TEST(ModelStatics, RetainersAndEarningInfos) {
    Retainer r1;
    r1.fee = 100;
    Retainer r2;
    r2.fee = 200;
    Client a{1, "A", 50, r1, {}};
    Client b{2, "B", 50, std::nullopt, {}};
    Client a2{1, "A again", 50, r2, {}};
    auto map = AppModel::retainers({a, b, a2});
    // Three clients give one entry: B has no retainer and is left out, and both others share ID 1.
    // The size is asserted first because map[1] would itself add a missing entry.
    ASSERT_EQ(map.size(), 1u);
    EXPECT_EQ(map[1].fee, 200);  // the later client wins

    ProjectInfo paid;
    paid.clientID = 1;
    paid.rate = 80;
    paid.phases.preRate = 40;
    paid.phases.filmRate = 500;
    paid.budgetHours = 10;
    ProjectInfo own = paid;
    own.clientID = 2;
    AppModel::ProjectInfos infos{{"Paid", paid}, {"Own", own}};
    auto out = AppModel::earningInfos(infos, map);
    // Client 1 pays through a retainer, so its project's hourly and phase rates drop to zero and
    // its hours earn nothing on top of the fee. The hour budget stays, and client 2's project
    // passes through unchanged.
    EXPECT_EQ(out["Paid"].rate, 0);
    EXPECT_EQ(out["Paid"].phases.preRate, 0);
    EXPECT_EQ(out["Paid"].phases.filmRate, 0);
    EXPECT_EQ(out["Paid"].budgetHours, 10);
    EXPECT_EQ(out["Own"], own);
    EXPECT_EQ(AppModel::earningInfos(infos, {}), infos);
}

TEST(ModelStatics, RetainerIncome) {
    const auto t = [](int y, int mo, int d) {
        return LocalCalendar::fromDateTime(QDateTime(QDate(y, mo, d), QTime(0, 0)));
    };
    Retainer r;
    r.fee = 1000;
    r.start = t(2026, 3, 1);
    r.end = t(2026, 3, 31);
    // The retainer's last day counts in full, while the window's end is exclusive: 1 March up to 1
    // April covers all 31 days and gives the whole fee.
    EXPECT_NEAR(AppModel::retainerIncome(r, t(2026, 3, 1), t(2026, 4, 1)), 1000, 1e-9);
    // Ending at midnight on 16 March leaves days 1 to 15, so 1000 × 15 / 31, about 483.87.
    EXPECT_NEAR(AppModel::retainerIncome(r, t(2026, 3, 1), t(2026, 3, 16)), 1000.0 * 15 / 31, 1e-9);
    EXPECT_EQ(AppModel::retainerIncome(r, t(2026, 4, 1), t(2026, 5, 1)), 0);
    // A window ending inside a day counts that whole day.
    EXPECT_NEAR(AppModel::retainerIncome(r, t(2026, 3, 1), t(2026, 3, 2) + 3600), 2000.0 / 31, 1e-9);
    r.fee = 0;
    EXPECT_EQ(AppModel::retainerIncome(r, t(2026, 3, 1), t(2026, 4, 1)), 0);
    // The day walk stops after 4,000 days.
    r.fee = 30;
    r.start = 0;
    r.end = t(2040, 1, 1);
    // From 1970 to 2040 there are over 25,000 days, far beyond the limit. The check sets an upper
    // bound, not an exact sum.
    EXPECT_LT(AppModel::retainerIncome(r, 0, t(2040, 1, 1)), 4001);
}

TEST_F(ModelTest, FirstStateReadsPreferencesAndNothingElse) {
    EXPECT_EQ(model->period(), Period::today);
    EXPECT_EQ(model->section(), AppSection::tracker);
    EXPECT_EQ(model->calView(), CalView::month);
    EXPECT_EQ(model->calFilter(), CalFilter::all());
    EXPECT_EQ(model->statsMode(), StatsMode::month);
    EXPECT_EQ(model->clientScope(), ClientScope::all);
    EXPECT_EQ(model->liveType(), ProjectType::edit);
    EXPECT_EQ(model->longest(), 1);
    EXPECT_EQ(model->calMaxDay(), 1);
    EXPECT_EQ(model->status().state, TrackState::starting);
    EXPECT_EQ(model->status().message, "Starting\u2026");
    // Both calendar dates derive from the fixture's clock: the first of its month and midnight of
    // its day.
    EXPECT_EQ(model->calMonth(), at(2026, 3, 1));
    EXPECT_EQ(model->calSelected(), at(2026, 3, 18));
    EXPECT_EQ(model->sidebar(), SidebarMode::open);
    EXPECT_EQ(model->sortKey(), SortKey::lastEdited);
    EXPECT_EQ(model->currency(), Settings::shared().currency());
    EXPECT_EQ(model->idleSeconds(), Settings::shared().idleSeconds());

    // No refresh until asked, even with data in the store.
    seg("Promo", Category::editing, at(2026, 3, 18, 9), 3600);
    // The new model is built over a store that already holds a segment, so the empty rows show
    // that construction doesn't read it.
    makeModel();
    EXPECT_TRUE(model->rows().empty());
    model->refresh();
    EXPECT_EQ(model->rows().size(), 1u);
}

TEST_F(ModelTest, PreferenceMirrorsAreCorrectedOnCreation) {
    struct Case {
        QString sidebar, sortKey;
        SidebarMode wantSidebar;
        SortKey wantKey;
    };
    // A saved "hidden" sidebar comes back as icons, and an unknown one as open. "Name" fails the
    // case-sensitive match and falls back to last edited, as an empty key does.
    const Case cases[] = {
        {"hidden", "Name", SidebarMode::icons, SortKey::lastEdited},
        {"icons", "", SidebarMode::icons, SortKey::lastEdited},
        {"bogus", "duration", SidebarMode::open, SortKey::duration},
        {"open", "name", SidebarMode::open, SortKey::name},
    };
    for (const Case& c : cases) {
        Settings::shared().setSidebar(c.sidebar);
        Settings::shared().setSortKey(c.sortKey);
        Settings::shared().setGroupByClient(true);
        Settings::shared().setHideCompleted(true);
        Settings::shared().setSortAscending(true);
        makeModel();
        EXPECT_EQ(model->sidebar(), c.wantSidebar) << c.sidebar.toStdString();
        EXPECT_EQ(model->sortKey(), c.wantKey) << c.sortKey.toStdString();
        EXPECT_TRUE(model->groupByClient());
        EXPECT_TRUE(model->hideCompleted());
        EXPECT_TRUE(model->sortAscending());
    }
}

TEST_F(ModelTest, EveryAssignmentSignalsAfterStoring) {
    bool sawNewValue = false;
    // The slot reads the value back through the getter, so a signal sent before the value is
    // stored would leave the flag false.
    QObject::connect(model.get(), &AppModel::changed,
                     [&] { sawNewValue = model->tourStep() == std::optional<int>(3); });
    changes = 0;
    model->setTourStep(3);
    EXPECT_TRUE(sawNewValue);
    model->setTourStep(3);
    EXPECT_EQ(changes, 2);  // also when equal

    // Plain fields signal nothing.
    changes = 0;
    model->hoverDelete = [] {};
    model->tourScrolled = true;
    model->insightsAt = 5;
    model->setStore(store.get());
    EXPECT_EQ(changes, 0);
}

TEST_F(ModelTest, PeriodAndSearchRefreshOnEveryAssignment) {
    seg("Promo", Category::editing, at(2026, 3, 18, 9), 3600);
    model->setPeriod(Period::today);  // unchanged value still refreshes
    EXPECT_EQ(model->rows().size(), 1u);
    // Added after the first refresh, so a second row can appear only if setSearch() refreshes
    // again.
    seg("Other", Category::editing, at(2026, 3, 18, 10), 3600);
    model->setSearch("");
    EXPECT_EQ(model->rows().size(), 2u);
}

TEST_F(ModelTest, SectionSideEffectsOnlyWhenThePageChanges) {
    seg("Promo", Category::editing, at(2026, 3, 18, 9), 3600);
    model->setSection(AppSection::tracker);  // same page: no refresh
    EXPECT_TRUE(model->rows().empty());

    // Set while still on the tracker page, to show that entering the stats page keeps the chosen
    // project; leaving it clears the choice.
    model->setStatsProjectName("Promo");
    model->setSection(AppSection::stats);
    EXPECT_EQ(model->statsProjectName(), std::optional<QString>("Promo"));  // kept on the stats page
    EXPECT_EQ(model->rows().size(), 1u);                                    // refreshed
    EXPECT_EQ(model->insightsAt, clock);                                    // insights forced

    model->setSection(AppSection::tracker);
    EXPECT_EQ(model->statsProjectName(), std::nullopt);

    model->setSection(AppSection::clients);
    // Turning the calendar off leads to the tracker even from the clients page, not back to the
    // page before.
    model->setShowCalendar(false);
    EXPECT_EQ(model->section(), AppSection::tracker);
    model->setShowCalendar(true);
    EXPECT_EQ(model->section(), AppSection::calendar);
    EXPECT_TRUE(model->showCalendar());
}

TEST_F(ModelTest, InsightsThrottle) {
    // Forcing skips the waiting time but not the page check, so on the tracker page the timestamp
    // stays at 0.
    model->refreshInsights(true);
    EXPECT_EQ(model->insightsAt, 0);  // not on a stats or clients page
    model->setSection(AppSection::stats);
    const double first = model->insightsAt;
    // Ten seconds after the last run an unforced call is skipped. After the forced run resets the
    // timestamp, 15 seconds are enough for an unforced call to go through.
    clock += 10;
    model->refreshInsights(false);
    EXPECT_EQ(model->insightsAt, first);
    model->refreshInsights(true);
    EXPECT_EQ(model->insightsAt, clock);
    clock += 15;
    model->refreshInsights(false);
    EXPECT_EQ(model->insightsAt, clock);
}
