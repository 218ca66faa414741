// The calendar's data and navigation in the model, on a real store across a change of
// daylight saving time and a month boundary.

#include "calendar_fixture.h"

namespace {
const QString promo = QStringLiteral("Promo");
const QString docu = QStringLiteral("Docu");
const QString untitled = QStringLiteral("New Project 2");
}  // namespace

TEST_F(CalendarTest, GridWeeksAreMondayFirstLocalMidnights) {
    struct Case {
        int year, month;
        size_t weeks;
        QDate first;
    };
    const Case cases[] = {
        {2027, 2, 4, QDate(2027, 2, 1)},    // 28 days from a Monday: no leading days
        {2026, 3, 6, QDate(2026, 2, 23)},   // 31 days from a Sunday, over the spring change
        {2026, 6, 5, QDate(2026, 6, 1)},    // 30 days from a Monday
        {2026, 8, 6, QDate(2026, 7, 27)},   // 31 days from a Saturday
        {2026, 11, 6, QDate(2026, 10, 26)}, // 30 days from a Sunday
        {2026, 10, 5, QDate(2026, 9, 28)},  // the autumn change (25-hour Sunday)
    };
    for (const Case& c : cases) {
        model->calSelect(at(c.year, c.month, 1));
        const auto& grid = model->calGrid();
        ASSERT_EQ(grid.size(), c.weeks) << c.year << "-" << c.month;
        QDate expected = c.first;
        for (const auto& week : grid) {
            ASSERT_EQ(week.size(), 7u);
            for (double day : week) {
                EXPECT_EQ(LocalCalendar::toDateTime(day), QDateTime(expected, QTime(0, 0)))
                    << expected.toString(Qt::ISODate).toStdString();
                expected = expected.addDays(1);
            }
        }
    }
}

TEST_F(CalendarTest, DaysSplitAtMidnightAndMarkFilmingAndPreproduction) {
    // Across the month boundary, in the grid's leading days.
    seg(promo, Category::editing, at(2026, 2, 28, 23), at(2026, 3, 1, 1));
    // On the 23-hour Sunday: 00:30–04:00 on the clock is 2.5 hours.
    seg(promo, Category::color, at(2026, 3, 29, 0, 30), at(2026, 3, 29, 4));
    // Filming and pre-production only mark their days.
    manual(docu, Category::filming, at(2026, 3, 10, 9), at(2026, 3, 10, 17));
    manual(docu, Category::preprod, at(2026, 3, 11, 9), at(2026, 3, 11, 10));
    // Five hours on a trailing day of April.
    seg(docu, Category::admin, at(2026, 4, 2, 9), at(2026, 4, 2, 14));
    // A long entry that began days before the grid still reaches into it.
    manual(docu, Category::admin, at(2026, 2, 18, 9), at(2026, 2, 23, 2));
    // Resolve's default names never count.
    seg(untitled, Category::editing, at(2026, 3, 18, 9), at(2026, 3, 18, 11));
    model->refresh();

    const auto& days = model->calDays();
    EXPECT_EQ(days.at(at(2026, 2, 28)).at(Category::editing), 3600);
    EXPECT_EQ(days.at(at(2026, 3, 1)).at(Category::editing), 3600);
    EXPECT_EQ(days.at(at(2026, 3, 29)).at(Category::color), 9000);
    EXPECT_EQ(days.at(at(2026, 4, 2)).at(Category::admin), 18000);
    EXPECT_FALSE(days.count(at(2026, 3, 10)));
    EXPECT_FALSE(days.count(at(2026, 3, 18)));
    EXPECT_EQ(days.at(at(2026, 2, 23)).at(Category::admin), 2 * 3600);
    EXPECT_EQ(days.size(), 5u);
    EXPECT_EQ(model->calFilmDays(), (std::set<double>{at(2026, 3, 10)}));
    EXPECT_EQ(model->calPreDays(), (std::set<double>{at(2026, 3, 11)}));
    // Leading and trailing days raise the busiest day but not the month's total.
    EXPECT_EQ(model->calMonthTotal(), 3600 + 9000);
    EXPECT_EQ(model->calMaxDay(), 18000);
    EXPECT_EQ(model->calAllProjects(), (std::vector<QString>{docu, promo}));

    // A grid whose busiest day is 40 minutes still scales against an hour.
    model->calShiftMonth(2);
    EXPECT_TRUE(model->calDays().empty());
    EXPECT_EQ(model->calMaxDay(), 3600);
}

TEST_F(CalendarTest, CompletedProjectsAreListedOnTheirDayInsideTheGrid) {
    store->setCompleted(QStringLiteral("Zeta"), at(2026, 4, 3, 15));   // trailing grid day
    store->setCompleted(QStringLiteral("Alpha"), at(2026, 4, 3, 9));
    store->setCompleted(QStringLiteral("Later"), at(2026, 4, 20, 9));  // outside the grid
    store->setCompleted(QStringLiteral("Gone"), at(2026, 3, 5, 9));
    store->setIgnored(QStringLiteral("Gone"), true);
    store->setCompleted(QStringLiteral("Untitled Project"), at(2026, 3, 5, 9));
    model->refresh();
    EXPECT_EQ(model->calCompleted(),
              (AppModel::DayProjects{{at(2026, 4, 3), {QStringLiteral("Alpha"), QStringLiteral("Zeta")}}}));
}

TEST_F(CalendarTest, SelectedDayAndWeekAreCutToTheirLocalBounds) {
    const qint64 client = store->addClient(QStringLiteral("Short cuts"), 80).value();
    store->setProjectClient(promo, client);
    // Saturday night into the 23-hour Sunday, and Sunday into Monday.
    seg(promo, Category::editing, at(2026, 3, 28, 22), at(2026, 3, 29, 4));
    seg(docu, Category::audio, at(2026, 3, 29, 23), at(2026, 3, 30, 1));
    manual(docu, Category::filming, at(2026, 3, 29, 10), at(2026, 3, 29, 12));
    manual(QStringLiteral("Shoot only"), Category::filming, at(2026, 3, 29, 13), at(2026, 3, 29, 14));
    // Earlier in the week, with a break note at 09:30:45 on Tuesday.
    seg(docu, Category::editing, at(2026, 3, 24, 8), at(2026, 3, 24, 9, 30, 45));
    store->setBreakNote(at(2026, 3, 24, 9, 30, 45), QStringLiteral("Lunch"));
    store->setBreakNote(at(2026, 3, 31, 9), QStringLiteral("Next week"));

    model->calSelect(at(2026, 3, 29));
    const double sunday = at(2026, 3, 29), monday = at(2026, 3, 30);
    ASSERT_EQ(monday - sunday, 23 * 3600);
    const auto& day = model->calDaySegments();
    ASSERT_EQ(day.size(), 4u);
    EXPECT_EQ(day[0].project, promo);
    EXPECT_EQ(day[0].start, sunday);
    EXPECT_EQ(day[0].end, at(2026, 3, 29, 4));
    EXPECT_EQ(day[3].end, monday);

    // Rows: the busiest first; a filming-only project has a row without seconds.
    const auto& rows = model->calDayRows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].name, promo);
    EXPECT_EQ(rows[0].client, QStringLiteral("Short cuts"));
    EXPECT_EQ(rows[0].total(), 3 * 3600);  // 00:00–04:00 on the clock
    EXPECT_EQ(rows[1].name, docu);
    EXPECT_EQ(rows[1].total(), 3600);
    EXPECT_EQ(rows[2].name, QStringLiteral("Shoot only"));
    EXPECT_EQ(rows[2].total(), 0);
    EXPECT_FALSE(rows[2].client);

    EXPECT_EQ(model->calWeekStart(), at(2026, 3, 23));
    const auto& week = model->calWeekSegments();
    ASSERT_EQ(week.size(), 5u);
    EXPECT_EQ(week.front().start, at(2026, 3, 24, 8));
    EXPECT_EQ(week.back().end, monday);  // cut at the week's end
    EXPECT_EQ(model->calBreakNotes(),
              (AppModel::BreakNotes{{static_cast<qint64>(at(2026, 3, 24, 9, 30)) / 60, QStringLiteral("Lunch")}}));
}

TEST_F(CalendarTest, FilterNarrowsEveryFigureAndNamesItself) {
    const qint64 client = store->addClient(QStringLiteral("Short cuts"), 80).value();
    store->setProjectClient(promo, client);
    store->createProject(docu, std::nullopt);
    seg(promo, Category::editing, at(2026, 3, 16, 9), at(2026, 3, 16, 11));
    seg(docu, Category::editing, at(2026, 3, 16, 12), at(2026, 3, 16, 13));
    seg(QStringLiteral("No record"), Category::editing, at(2026, 3, 16, 14), at(2026, 3, 16, 15));
    seg(QStringLiteral("Untitled Project"), Category::editing, at(2026, 3, 16, 16), at(2026, 3, 16, 17));
    model->refresh();
    EXPECT_EQ(model->calFilterLabel(), QStringLiteral("All projects"));
    EXPECT_EQ(model->calMonthTotal(), 4 * 3600);

    model->setCalFilter(CalFilter::client(client));
    EXPECT_EQ(model->calFilterLabel(), QStringLiteral("Short cuts"));
    EXPECT_EQ(model->calMonthTotal(), 2 * 3600);
    model->calSelect(at(2026, 3, 16));
    ASSERT_EQ(model->calDayRows().size(), 1u);
    EXPECT_EQ(model->calDayRows()[0].name, promo);
    EXPECT_EQ(model->calAllProjects().size(), 3u);  // the choices ignore the filter

    model->setCalFilter(CalFilter::client(client + 40));  // a client that no longer exists
    EXPECT_EQ(model->calFilterLabel(), QStringLiteral("Client"));
    EXPECT_EQ(model->calMonthTotal(), 0);

    model->setCalFilter(CalFilter::forProject(docu));
    EXPECT_EQ(model->calFilterLabel(), docu);
    EXPECT_EQ(model->calMonthTotal(), 3600);
    EXPECT_EQ(model->calSelected(), at(2026, 3, 16));
}

TEST_F(CalendarTest, ShiftMovesByTheViewAcrossTheTimeChange) {
    model->calSelect(at(2026, 3, 25));
    model->setCalView(CalView::week);
    model->calShift(1);
    EXPECT_EQ(model->calSelected(), at(2026, 4, 1));
    EXPECT_EQ(model->calMonth(), at(2026, 4, 1));
    EXPECT_EQ(model->calWeekStart(), at(2026, 3, 30));
    model->calShift(-1);
    EXPECT_EQ(model->calSelected(), at(2026, 3, 25));

    model->setCalView(CalView::day);
    model->calSelect(at(2026, 3, 29));
    model->calShift(1);
    EXPECT_EQ(model->calSelected(), at(2026, 3, 30));
    model->calShift(-2);
    EXPECT_EQ(model->calSelected(), at(2026, 3, 28));

    model->setCalView(CalView::month);
    model->calShift(-1);  // shows February, selects its first day
    EXPECT_EQ(model->calMonth(), at(2026, 2, 1));
    EXPECT_EQ(model->calSelected(), at(2026, 2, 1));
    model->calShift(1);  // back to the month of today
    EXPECT_EQ(model->calSelected(), at(2026, 3, 18));
}

TEST_F(CalendarTest, JumpsStepThroughTheFilteredProjectsWorkedDays) {
    seg(promo, Category::editing, at(2026, 2, 20, 9), at(2026, 2, 20, 10));
    seg(promo, Category::editing, at(2026, 3, 2, 9), at(2026, 3, 2, 10));
    seg(promo, Category::editing, at(2026, 3, 16, 9), at(2026, 3, 16, 10));
    seg(promo, Category::editing, at(2026, 3, 25, 9), at(2026, 3, 25, 10));  // after today
    // Without a project filter there is nothing to jump to.
    EXPECT_FALSE(model->calLastWorked());
    EXPECT_EQ(model->calWorkedThisMonth(), 0);

    model->setCalFilter(CalFilter::forProject(promo));
    EXPECT_EQ(model->calSelected(), at(2026, 3, 16));
    EXPECT_EQ(model->calLastWorked(), at(2026, 3, 16));
    EXPECT_EQ(model->calWorkedThisMonth(), 3);

    model->calJumpWorked(1);
    EXPECT_EQ(model->calSelected(), at(2026, 3, 25));
    int changes = 0;
    auto watch = QObject::connect(model.get(), &AppModel::changed, [&changes] { ++changes; });
    model->calJumpWorked(1);  // the last one: nothing changes, nothing is refreshed
    EXPECT_EQ(model->calSelected(), at(2026, 3, 25));
    EXPECT_EQ(changes, 0);
    QObject::disconnect(watch);

    model->calJumpWorked(-1);
    model->calJumpWorked(-1);
    model->calJumpWorked(-1);  // into February: the month follows
    EXPECT_EQ(model->calSelected(), at(2026, 2, 20));
    EXPECT_EQ(model->calMonth(), at(2026, 2, 1));
    EXPECT_EQ(model->calWorkedThisMonth(), 1);
    model->calJumpWorked(-1);
    EXPECT_EQ(model->calSelected(), at(2026, 2, 20));

    // Worked days added meanwhile show at the next refresh.
    seg(promo, Category::editing, at(2026, 2, 24, 9), at(2026, 2, 24, 10));
    model->refresh();
    EXPECT_EQ(model->calWorkedThisMonth(), 2);
}

TEST_F(CalendarTest, HalfHourTimeChangeOfLordHowe) {
    // On Lord Howe Island the clocks go back half an hour at 02:00 on Sunday 5 April 2026.
    useTimeZone("Australia/Lord_Howe", 2026, 4, 8);
    const double sunday = at(2026, 4, 5), monday = at(2026, 4, 6);
    ASSERT_EQ(monday - sunday, 24.5 * 3600);
    seg(promo, Category::editing, at(2026, 4, 4, 23), at(2026, 4, 5, 3));
    manual(promo, Category::admin, at(2026, 4, 5, 22), at(2026, 4, 6, 0, 30));
    model->refresh();

    const auto& grid = model->calGrid();
    ASSERT_EQ(grid.size(), 5u);
    EXPECT_EQ(grid[0][0], at(2026, 3, 30));
    for (const auto& week : grid)
        for (double day : week) EXPECT_EQ(LocalCalendar::toDateTime(day).time(), QTime(0, 0));
    EXPECT_EQ(grid[0][6], sunday);
    EXPECT_EQ(grid[1][0], monday);

    const auto& days = model->calDays();
    EXPECT_EQ(days.at(at(2026, 4, 4)).at(Category::editing), 3600);
    EXPECT_EQ(days.at(sunday).at(Category::editing), 3.5 * 3600);  // 00:00–03:00 with half an hour twice
    EXPECT_EQ(days.at(sunday).at(Category::admin), 2 * 3600);
    EXPECT_EQ(days.at(monday).at(Category::admin), 1800);
    EXPECT_EQ(model->calMonthTotal(), 3600 + 3.5 * 3600 + 2 * 3600 + 1800);

    model->calSelect(sunday);
    double total = 0;
    for (const CalDayRow& r : model->calDayRows()) total += r.total();
    EXPECT_EQ(total, 5.5 * 3600);
    EXPECT_EQ(model->calWeekStart(), at(2026, 3, 30));
    model->setCalView(CalView::day);
    model->calShift(1);
    EXPECT_EQ(model->calSelected(), monday);
    model->setCalView(CalView::week);
    model->calShift(-1);
    EXPECT_EQ(model->calSelected(), at(2026, 3, 30));
}

namespace {
// A second model on the same store reads every calendar figure afresh for the same view.
void expectSameAsFreshRead(const AppModel& shown, Store& store, const std::function<double()>& clock) {
    AppModel fresh(&store, clock);
    fresh.setScheduler([](double, std::function<void()>) {});
    fresh.setSection(AppSection::calendar);
    fresh.setCalMonth(shown.calMonth());
    fresh.setCalSelected(shown.calSelected());
    fresh.setCalViewValue(shown.calView());
    fresh.setCalFilterValue(shown.calFilter());
    if (const auto project = shown.calFilter().projectValue()) {
        std::vector<double> days = store.projectDays(*project);
        std::sort(days.begin(), days.end());
        fresh.setCalProjectDays(days);
    }
    fresh.refresh();
    EXPECT_EQ(shown.calGrid(), fresh.calGrid());
    EXPECT_EQ(shown.calDays(), fresh.calDays());
    EXPECT_EQ(shown.calFilmDays(), fresh.calFilmDays());
    EXPECT_EQ(shown.calPreDays(), fresh.calPreDays());
    EXPECT_EQ(shown.calMonthTotal(), fresh.calMonthTotal());
    EXPECT_EQ(shown.calMaxDay(), fresh.calMaxDay());
    EXPECT_EQ(shown.calCompleted(), fresh.calCompleted());
    EXPECT_EQ(shown.calDaySegments(), fresh.calDaySegments());
    EXPECT_EQ(shown.calDayRows(), fresh.calDayRows());
    EXPECT_EQ(shown.calWeekStart(), fresh.calWeekStart());
    EXPECT_EQ(shown.calWeekSegments(), fresh.calWeekSegments());
    EXPECT_EQ(shown.calBreakNotes(), fresh.calBreakNotes());
    EXPECT_EQ(shown.calAllProjects(), fresh.calAllProjects());
    EXPECT_EQ(shown.calProjectDays(), fresh.calProjectDays());
}
}  // namespace

// While the tracker counts, a refresh reads only the days its rows touch; what it shows must
// equal a full read after every kind of tracker change, under every filter.
TEST_F(CalendarTest, CountingRefreshesMatchAFullRead) {
    const qint64 client = store->addClient(QStringLiteral("Short cuts"), 80).value();
    store->setProjectClient(promo, client);
    seg(promo, Category::editing, at(2026, 3, 2, 9), at(2026, 3, 2, 12));
    seg(docu, Category::color, at(2026, 3, 17, 22), at(2026, 3, 18, 1));  // into today
    manual(docu, Category::filming, at(2026, 3, 18, 7), at(2026, 3, 18, 8));
    store->setBreakNote(at(2026, 3, 18, 9), QStringLiteral("Lunch"));
    const CalFilter filters[] = {CalFilter::all(), CalFilter::forProject(promo), CalFilter::client(client),
                                 CalFilter::forProject(docu)};
    for (const CalFilter& f : filters) {
        SCOPED_TRACE(f.kind == CalFilter::Kind::project ? f.project.toStdString() : "all or client");
        clock = at(2026, 3, 18, 12);
        model->setCalFilter(f);
        model->calSelect(at(2026, 3, 18));
        model->setCalView(CalView::week);
        const qint64 open = seg(promo, Category::editing, clock - 600, clock);
        model->refresh();
        expectSameAsFreshRead(*model, *store, [this] { return clock; });
        // The open row grows.
        for (int i = 0; i < 3; ++i) {
            clock += 2;
            store->updateEnd(open, clock);
            model->refresh();
        }
        expectSameAsFreshRead(*model, *store, [this] { return clock; });
        // A short row comes and goes; a new row of the same project starts.
        const qint64 shortRow = seg(promo, Category::audio, clock, clock + 0.4);
        model->refresh();
        store->deleteSegment(shortRow);
        clock += 30;
        const qint64 next = seg(promo, Category::fusion, clock - 20, clock);
        model->refresh();
        expectSameAsFreshRead(*model, *store, [this] { return clock; });
        // The open row of the filtered project's first day goes: the day is no longer worked.
        store->deleteSegment(open);
        store->deleteSegment(next);
        model->refresh();
        expectSameAsFreshRead(*model, *store, [this] { return clock; });
        // Another project counts.
        const qint64 other = seg(docu, Category::editing, clock, clock + 5);
        model->refresh();
        store->updateEnd(other, clock + 9);
        model->refresh();
        expectSameAsFreshRead(*model, *store, [this] { return clock; });
        store->deleteSegment(other);
    }
}

// Whatever else changes the store shows at the next refresh while the tracker counts: an edit
// of a past entry, an entry added by hand, a break note, another connection's write, a reset.
TEST_F(CalendarTest, ChangesToPastDaysShowWhileCounting) {
    const qint64 entry = manual(docu, Category::admin, at(2026, 3, 3, 9), at(2026, 3, 3, 10));
    seg(promo, Category::editing, at(2026, 3, 4, 9), at(2026, 3, 4, 11));
    const qint64 open = seg(promo, Category::editing, at(2026, 3, 18, 11), clock);
    model->calSelect(at(2026, 3, 4));
    const auto count = [&] {
        clock += 2;
        store->updateEnd(open, clock);
        model->refresh();
    };
    count();
    ASSERT_EQ(model->calDays().at(at(2026, 3, 3)).at(Category::admin), 3600);

    model->moveManual(entry, at(2026, 3, 5, 9), at(2026, 3, 5, 11), std::nullopt);
    EXPECT_FALSE(model->calDays().count(at(2026, 3, 3)));
    EXPECT_EQ(model->calDays().at(at(2026, 3, 5)).at(Category::admin), 2 * 3600);
    count();
    EXPECT_EQ(model->calDays().at(at(2026, 3, 5)).at(Category::admin), 2 * 3600);

    manual(docu, Category::audio, at(2026, 3, 4, 14), at(2026, 3, 4, 15));
    count();
    EXPECT_EQ(model->calDays().at(at(2026, 3, 4)).at(Category::audio), 3600);
    ASSERT_EQ(model->calDayRows().size(), 2u);

    store->setBreakNote(at(2026, 3, 4, 11), QStringLiteral("Walk"));
    count();
    EXPECT_EQ(model->calBreakNotes().size(), 1u);

    {
        Store other(store->path());
        other.insertSegment(QStringLiteral("Elsewhere"), Category::color, at(2026, 3, 6, 9), at(2026, 3, 6, 10));
    }
    count();
    EXPECT_EQ(model->calDays().at(at(2026, 3, 6)).at(Category::color), 3600);
    EXPECT_EQ(model->calAllProjects().front(), promo);
    expectSameAsFreshRead(*model, *store, [this] { return clock; });

    ASSERT_TRUE(store->resetAll());
    model->refresh();
    EXPECT_TRUE(model->calDays().empty());
    EXPECT_TRUE(model->calDaySegments().empty());
}
