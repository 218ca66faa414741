// The refresh reads again only what changed. After every kind of write, and when a day, a week
// or a month begins, a model that has refreshed all along must publish exactly what a new model
// on a new store over the same file publishes on its first refresh.
#include "model_fixture.h"

#include "model/full_count_thread.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <string_view>

namespace {

class IncrementalRefresh : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        if (billed) {
            // Billing rounding applies to the application's own file name only.
            Settings::shared().setRoundMinutes(15);
            store = std::make_unique<Store>(QFileInfo(store->path()).path() + QStringLiteral("/tracker.db"));
            store->setClock([this] { return clock; });
            makeModel();
        }
        path = store->path();
        const auto acme = store->addClient(QStringLiteral("ACME Films"), 90);
        ASSERT_TRUE(acme);
        Retainer r;
        r.fee = 3100;
        r.start = at(2026, 1, 1);
        r.end = at(2026, 12, 31);
        store->setRetainer(*acme, r);
        store->createProject(QStringLiteral("Retained"), acme);
        store->setBudget(QStringLiteral("Live cut"), 3, 80, 0);
        for (int d = 1; d <= 40; ++d) {
            const double day = at(2026, 3, 18) - d * 86400.0 + 0.123 * d;
            seg(QStringLiteral("Live cut"), Category::editing, day + 9 * 3600, 3000.37 + d);
            seg(QStringLiteral("Retained"), Category::color, day + 14 * 3600, 1700.11 * (d % 3 + 1));
            seg(QStringLiteral("Other"), Category::audio, day + 16 * 3600, 900.7);
        }
        store->addRevision(QStringLiteral("Live cut"), QStringLiteral("Notes"), at(2026, 3, 10));
        open = store->insertSegment(QStringLiteral("Live cut"), Category::editing, clock - 600.5, clock - 10);
        ASSERT_TRUE(open);
        goLive(QStringLiteral("Live cut"), clock - 3600);
        model->setExpanded({QStringLiteral("Live cut"), QStringLiteral("Retained")});
        model->openStatsProject(QStringLiteral("Retained"));
    }

    // The tracker's write: the open row grows to the clock, and its status follows.
    void tick(double seconds = 2) {
        clock += seconds;
        store->updateEnd(*open, clock);
        TrackerStatus s = model->status();
        s.at = clock;
        s.today.clear();
        const QString live = s.project.value_or(QStringLiteral("Live cut"));
        for (const auto& [c, secs] : store->projectTotals(live, LocalCalendar::startOfDay(clock), clock + 1))
            if (isPost(c)) s.today[c] = secs;
        model->setStatus(s);
    }

    // One kept model per period tab, each refreshed all along on its tab, against a model made
    // from scratch on the same file.
    void expectSameAsFromScratch(const char* step) {
        SCOPED_TRACE(step);
        if (kept.empty()) {
            for (Period p : Periods::allCases) {
                kept.push_back(std::make_unique<AppModel>(store.get(), [this] { return clock; }));
                kept.back()->setScheduler([](double, std::function<void()>) {});
                kept.back()->setPeriod(p);
            }
        }
        for (auto& m : kept) {
            // Equal values leave the refresh's inputs as they were.
            m->setStatus(model->status());
            m->setExpanded(model->expanded());
            m->setStatsProjectName(model->statsProjectName());
            m->refresh();
            m->refresh();  // once more with nothing changed
        }
        compareWithFresh();
        // Opening a store writes to the file; the kept models take that in now, so the next
        // step's refresh sees only the step's own change.
        for (auto& m : kept) m->refresh();
    }

    void compareWithFresh() {
        Store fresh(path);
        fresh.setClock([this] { return clock; });
        compareWith(fresh);
    }

    // Against new models on `fresh`, a store opened once (opening one writes to the file, which
    // makes the kept models read everything again).
    void compareWith(Store& fresh) {
        for (std::size_t i = 0; i < kept.size(); ++i) {
            AppModel& m = *kept[i];
            SCOPED_TRACE(rawValue(m.period()).toStdString());
            AppModel full(&fresh, [this] { return clock; });
            full.setScheduler([](double, std::function<void()>) {});
            full.setStatus(m.status());
            full.setExpanded(m.expanded());
            full.setClientOpen(m.clientOpen());
            full.setStatsProjectName(m.statsProjectName());
            full.setSearch(m.search());
            full.setPeriod(m.period());
#define SAME(name) EXPECT_TRUE(m.name() == full.name()) << #name
            SAME(projectInfos); SAME(clients); SAME(rows); SAME(longest); SAME(groups); SAME(grand);
            SAME(grandPhases); SAME(earnedToday); SAME(todayTotal); SAME(todayProjects);
            SAME(earnedPeriod); SAME(withoutRate); SAME(earnedWeek); SAME(noted); SAME(ignoredList);
            SAME(liveToday); SAME(liveAllTime); SAME(liveRevision); SAME(liveBudget); SAME(liveCost);
            SAME(liveType); SAME(liveFilmText); SAME(liveAllTimePost); SAME(liveAllTimeTotal);
            SAME(liveEarned); SAME(liveQuoted); SAME(liveExtras); SAME(liveCompletedText);
            SAME(liveSessionSince); SAME(liveSessionSecs); SAME(revisionStats); SAME(manualEntries);
            SAME(extras); SAME(statsProject);
#undef SAME
        }
    }

    // One kept model per tab that refreshes after every write, as the app does each second.
    void refreshKept() {
        for (auto& m : kept) {
            m->setStatus(model->status());
            m->refresh();
        }
    }

    // Runs `sql` on a connection of its own, as another program would.
    void writeFromAnotherConnection(const char* sql) {
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &raw), SQLITE_OK);
        sqlite3_busy_timeout(raw, 5000);
        EXPECT_EQ(sqlite3_exec(raw, sql, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close_v2(raw);
    }

    // The kept models' full counts, held back until the test runs them.
    std::vector<std::function<void()>> held;
    void holdFullCounts() {
        for (auto& m : kept) m->setFullCountExecutor([this](std::function<void()> work) { held.push_back(std::move(work)); });
    }

    bool billed = false;
    std::vector<std::unique_ptr<AppModel>> kept;
    QString path;
    std::optional<qint64> open;
};

TEST_F(IncrementalRefresh, PublishesWhatAFullRefreshDoesAfterEveryKindOfWrite) {
    expectSameAsFromScratch("start");
    for (int i = 0; i < 5; ++i) tick(2.0000013);
    expectSameAsFromScratch("counting");
    clock += 1;  // a second without a write
    expectSameAsFromScratch("no write");

    // The tracker's short row, deleted; a switch of task.
    store->closeSegment(*open, clock, QStringLiteral("switch"));
    const auto shortRow = store->insertSegment(QStringLiteral("Live cut"), Category::color, clock, clock + 0.3);
    ASSERT_TRUE(shortRow);
    store->deleteSegment(*shortRow);
    open = store->insertSegment(QStringLiteral("Live cut"), Category::color, clock, clock + 2);
    tick();
    expectSameAsFromScratch("short row deleted, task switched");

    // Hand-added time, also ending later today (the figures then grow with the clock alone).
    const auto manual = store->addManual(QStringLiteral("Retained"), Category::admin, clock - 7200, clock + 1800,
                                         QStringLiteral("Call"), 0, false, std::nullopt);
    ASSERT_TRUE(manual);
    expectSameAsFromScratch("hand-added ahead of now");
    clock += 600;
    expectSameAsFromScratch("the clock runs into it");
    store->updateManual(*manual, clock - 9000, clock - 8000, std::nullopt);
    expectSameAsFromScratch("moved");
    store->deleteManual(*manual);
    expectSameAsFromScratch("deleted");

    // Projects, extras, notes, revisions.
    store->saveExtra(Extra{0, QStringLiteral("Live cut"), ExtraKind::parking, clock - 100, QString(), 12.5});
    store->setNote(QStringLiteral("Other"), QStringLiteral("Call back"));
    store->addRevision(QStringLiteral("Live cut"), QStringLiteral("Second"), clock - 300);
    store->setCompleted(QStringLiteral("Other"), clock - 50);
    store->setBudget(QStringLiteral("Retained"), 2, 0, 0);
    tick();
    expectSameAsFromScratch("projects, extras, notes, revisions");

    // Another connection's write.
    writeFromAnotherConnection("INSERT INTO segments(project, category, start, end) VALUES "
                               "('Live cut', 'Editing', 1773700000.25, 1773703000.5)");
    expectSameAsFromScratch("another connection");
}

// At rest, the clock past every row, a switch of tab takes what the last full refresh read of
// all time and reads only its own window; after any write through the store or from another
// program it reads all time again. Every tab, visited twice between writes, shows a full
// refresh's figures.
TEST_F(IncrementalRefresh, TabSwitchesAtRestPublishWhatAFullRefreshDoesAfterEachWrite) {
    kept.push_back(std::make_unique<AppModel>(store.get(), [this] { return clock; }));
    AppModel& m = *kept.back();
    m.setScheduler([](double, std::function<void()>) {});
    m.setStatus(model->status());
    Store fresh(path);
    fresh.setClock([this] { return clock; });
    const auto throughTheTabs = [&](const char* step) {
        SCOPED_TRACE(step);
        for (int round = 0; round < 2; ++round) {
            for (Period p : {Period::today, Period::week, Period::month, Period::session, Period::all}) {
                m.setPeriod(p);
                compareWith(fresh);
            }
        }
        m.setSearch(QStringLiteral("re"));
        compareWith(fresh);
        m.setSearch(QString());
    };
    clock += 60;  // the open row ended before the clock
    throughTheTabs("at rest");
    const auto acme = store->addClient(QStringLiteral("ACME Films"), 90);
    ASSERT_TRUE(acme);
    store->updateClient(*acme, QStringLiteral("ACME Films"), 120, std::nullopt);
    throughTheTabs("a client's rate");
    store->setProjectClient(QStringLiteral("Other"), acme);
    store->setBudget(QStringLiteral("Other"), 1, 50, 0);
    throughTheTabs("a project's client and budget");
    store->saveExtra(Extra{0, QStringLiteral("Other"), ExtraKind::parking, clock - 100, QString(), 12.5});
    throughTheTabs("an extra");
    writeFromAnotherConnection("INSERT INTO segments(project, category, start, end) VALUES "
                               "('Other', 'Editing', 1773700000.25, 1773703000.5)");
    throughTheTabs("another program's row");
    // A row that lies after the clock (the clock was set back) comes in as the clock reaches
    // it, with nothing written.
    ASSERT_TRUE(store->insertSegment(QStringLiteral("Other"), Category::editing, clock + 100, clock + 500));
    for (int i = 0; i < 3; ++i) {
        clock += 200;
        throughTheTabs("a row after the clock");
    }
    clock = at(2026, 3, 19, 0, 0, 30);
    throughTheTabs("past midnight");
    {
        // The tracker goes on after the night at rest: its refresh builds on the tabs' last one.
        SCOPED_TRACE("counting after midnight");
        m.setPeriod(Period::week);
        tick();
        refreshKept();
        compareWithFresh();
    }
    clock = at(2026, 3, 23, 0, 0, 30);
    throughTheTabs("a new week");
}

// Shoots planned ahead (hand-added filming days of the retainer client's project, and an extra
// dated on the first) keep the reads at rest until the clock reaches one; as the clock passes
// the first with no refresh in it (the computer asleep) and goes through the second, with
// nothing written, every tab shows a full refresh's figures.
TEST_F(IncrementalRefresh, APlannedShootAheadIsTakenInAsTheClockReachesIt) {
    kept.push_back(std::make_unique<AppModel>(store.get(), [this] { return clock; }));
    AppModel& m = *kept.back();
    m.setScheduler([](double, std::function<void()>) {});
    m.setStatus(model->status());
    clock += 60;  // the open row ended before the clock
    const double shoot = clock + 3 * 3600;
    ASSERT_TRUE(store->addManual(QStringLiteral("Retained"), Category::filming, shoot, shoot + 2 * 3600,
                                 QStringLiteral("Shoot"), 0, true, std::nullopt));
    const double next = shoot + 86400;
    ASSERT_TRUE(store->addManual(QStringLiteral("Retained"), Category::filming, next, next + 2 * 3600,
                                 QStringLiteral("Shoot"), 0, true, std::nullopt));
    store->saveExtra(Extra{0, QStringLiteral("Retained"), ExtraKind::parking, shoot + 3600, QString(), 9.5});
    Store fresh(path);
    fresh.setClock([this] { return clock; });
    m.refresh();  // takes in the fresh store's opening
    for (const double t : {clock, clock + 1800, shoot - 5, shoot + 2 * 3600 + 5, next + 600, next + 3600.5,
                           next + 2 * 3600 + 5}) {
        clock = t;
        SCOPED_TRACE(t - shoot);  // seconds after the first shoot's start
        for (Period p : {Period::today, Period::all, Period::week, Period::all, Period::month}) {
            m.setPeriod(p);
            compareWith(fresh);
        }
    }
}

// A retainer's term ends while the tracker rests, nothing written: a card of its client's
// project without time is priced at the project's own rates again, as a fresh model prices it.
TEST_F(IncrementalRefresh, ATermEndingAtRestPricesTheCardsAsAFreshModelDoes) {
    kept.push_back(std::make_unique<AppModel>(store.get(), [this] { return clock; }));
    AppModel& m = *kept.back();
    m.setScheduler([](double, std::function<void()>) {});
    m.setStatus(model->status());
    const auto studio = store->addClient(QStringLiteral("Studio North"), 0);
    ASSERT_TRUE(studio);
    Retainer r;
    r.fee = 900;
    r.start = at(2026, 3, 1);
    r.end = LocalCalendar::startOfDay(clock);  // its last day is today
    store->setRetainer(*studio, r);
    ASSERT_TRUE(store->createProjectByHand(QStringLiteral("Pitch")));
    store->setProjectClient(QStringLiteral("Pitch"), studio);
    store->setBudget(QStringLiteral("Pitch"), 10, 80, 0);
    Store fresh(path);
    fresh.setClock([this] { return clock; });
    const auto pitchCost = [&m] {
        for (const ProjectRow& row : m.rows())
            if (row.name == QStringLiteral("Pitch")) return std::optional<ProjectCost>(row.cost);
        return std::optional<ProjectCost>();
    };
    clock += 60;  // the open row ended before the clock
    for (Period p : {Period::all, Period::today, Period::all}) {
        m.setPeriod(p);
        compareWith(fresh);
    }
    const std::optional<ProjectCost> inTerm = pitchCost();
    clock = LocalCalendar::nextDay(LocalCalendar::startOfDay(clock)) + 30;
    for (Period p : {Period::today, Period::all}) {
        m.setPeriod(p);
        compareWith(fresh);
    }
    ASSERT_TRUE(inTerm && pitchCost());
    EXPECT_NE(inTerm->quotedMoney(), pitchCost()->quotedMoney());
}

// Many ticks of the tracker with a refresh after each (and seconds without a write between
// them), with billing rounding on, the live project open on screen and on its project page, and
// a search: the refreshes that only follow the open row's growth publish what a full refresh does.
class CountingRefresh : public IncrementalRefresh {
protected:
    void SetUp() override {
        billed = true;
        IncrementalRefresh::SetUp();
        store->setBudget(QStringLiteral("Other"), 400, 55, 0);
        store->saveExtra(Extra{0, QStringLiteral("Live cut"), ExtraKind::parking, clock - 4000, QString(), 7.25});
        model->setExpanded({QStringLiteral("Live cut"), QStringLiteral("Other")});
    }
};

TEST_F(CountingRefresh, EveryTickPublishesWhatAFullRefreshDoes) {
    expectSameAsFromScratch("start");
    for (const bool onPage : {false, true}) {
        if (onPage) model->openStatsProject(QStringLiteral("Live cut"));
        for (int i = 1; i <= 60; ++i) {
            tick(1.7 + 0.013 * i);
            refreshKept();
            if (i % 3 == 0) {
                clock += 1.0000003;  // a second without a write
                refreshKept();
            }
            if (i % 20 == 0) expectSameAsFromScratch(onPage ? "on its page" : "counting");
        }
    }
    for (auto& m : kept) m->setSearch(QStringLiteral("cut"));
    for (int i = 0; i < 10; ++i) {
        tick(2.0001);
        refreshKept();
    }
    expectSameAsFromScratch("searched");
}

TEST_F(CountingRefresh, AWriteOrAMidnightBetweenTicksIsTakenIn) {
    expectSameAsFromScratch("start");
    tick();
    refreshKept();
    // A hand-added row of another project, then ticks again.
    store->addManual(QStringLiteral("Other"), Category::audio, clock - 500, clock - 400, QString(), 0, false,
                     std::nullopt);
    tick();
    refreshKept();
    tick();
    expectSameAsFromScratch("hand-added between ticks");
    // The open row counting across midnight.
    clock = at(2026, 3, 18, 23, 59, 57);
    tick(0);
    refreshKept();
    tick(2.5);
    expectSameAsFromScratch("past midnight");
    tick();
    expectSameAsFromScratch("after midnight");
}

// Another project's hand-added row planned a few seconds ahead: the counting refreshes take
// it in as the clock reaches it and once it is over.
TEST_F(CountingRefresh, AnotherProjectsRowPlannedAheadIsTakenInAsTheClockReachesIt) {
    expectSameAsFromScratch("start");
    ASSERT_TRUE(store->addManual(QStringLiteral("Other"), Category::admin, clock + 9, clock + 21, QString(), 0, false,
                                 std::nullopt));
    refreshKept();
    for (int i = 1; i <= 16; ++i) {
        tick();
        refreshKept();
        if (i % 4 == 0) expectSameAsFromScratch(i < 5 ? "before it" : i < 11 ? "in it" : "after it");
    }
}

// The billing rounding is a preference, not in the store: changing it prices every project
// again, while the tracker counts and while nothing is written.
TEST_F(CountingRefresh, ARoundingChangeIsTakenInWhileCountingAndAtRest) {
    expectSameAsFromScratch("start");
    tick();
    refreshKept();
    Settings::shared().setRoundMinutes(30);
    tick();
    expectSameAsFromScratch("counting");
    store->closeSegment(*open, clock, QStringLiteral("idle"));
    clock += 5;
    refreshKept();
    clock += 1;
    refreshKept();
    Settings::shared().setRoundMinutes(60);
    expectSameAsFromScratch("at rest");
}

// Cards opened and closed, a client page's projects and the project page opened and closed (the
// live project's too, closed by going to another page): the figures stay a full refresh's, while
// the tracker counts and at rest.
TEST_F(CountingRefresh, ProjectsOpenedAndClosedOnScreenKeepTheFiguresOfAFullRefresh) {
    expectSameAsFromScratch("start");
    const QString live = QStringLiteral("Live cut"), other = QStringLiteral("Other"),
                  retained = QStringLiteral("Retained");
    for (const bool counting : {true, false}) {
        SCOPED_TRACE(counting ? "counting" : "at rest");
        if (!counting) {
            store->closeSegment(*open, clock, QStringLiteral("idle"));
            clock += 2;
            refreshKept();
        }
        const auto step = [&](const char* what, const std::function<void(AppModel&)>& action) {
            SCOPED_TRACE(what);
            if (counting) tick();
            else clock += 1;
            for (auto& m : kept) {
                m->setStatus(model->status());
                m->refresh();
                action(*m);
                m->refresh();
            }
            compareWithFresh();
            for (auto& m : kept) m->refresh();
        };
        step("the live project's page", [&](AppModel& m) { m.openStatsProject(live); });
        step("a card opened", [&](AppModel& m) { m.toggleExpanded(retained); });
        step("the page left for Settings", [&](AppModel& m) {
            m.setSection(AppSection::settings);
            EXPECT_FALSE(m.statsProject());
        });
        step("another project's page", [&](AppModel& m) { m.openStatsProject(other); });
        step("a client page's projects", [&](AppModel& m) { m.setClientOpen({retained, other}); });
        step("the page closed, the cards and the client's projects too", [&](AppModel& m) {
            m.goBack();
            m.setExpanded({});
            m.setClientOpen({});
        });
        for (auto& m : kept)
            EXPECT_TRUE(m->revisionStats().empty() && m->manualEntries().empty() && m->extras().empty());
    }
}

// The tracker's changes to the live project's own rows today, each refreshed on its own: short
// rows added and removed, a row closed early and a new task, also on a project whose client has
// a retainer (its first row today empty at first), and the project's last time today going.
TEST_F(IncrementalRefresh, TheTrackersChangesToTheLiveRowsPublishWhatAFullRefreshDoes) {
    expectSameAsFromScratch("start");
    for (const QString& live : {QStringLiteral("Live cut"), QStringLiteral("Retained")}) {
        SCOPED_TRACE(live.toStdString());
        store->closeSegment(*open, clock, QStringLiteral("switch"));
        clock += 1;
        open = store->insertSegment(live, Category::editing, clock, clock);
        ASSERT_TRUE(open);
        goLive(live, clock - 1800);
        refreshKept();
        tick();
        refreshKept();
        expectSameAsFromScratch("gone live");
        for (int i = 0; i < 3; ++i) {
            tick(1.75);
            refreshKept();
            const auto shortRow = store->insertSegment(live, Category::color, clock, clock + 0.3);
            ASSERT_TRUE(shortRow);
            refreshKept();
            store->deleteSegment(*shortRow);
            refreshKept();
        }
        expectSameAsFromScratch("short rows added and removed");
        store->closeSegment(*open, clock - 0.7, QStringLiteral("switch"));
        refreshKept();
        open = store->insertSegment(live, Category::audio, clock - 0.7, clock + 0.2);
        ASSERT_TRUE(open);
        refreshKept();
        tick();
        refreshKept();
        expectSameAsFromScratch("closed early, task switched");
    }
    // Every row of the retainer project's today removed, one at a time.
    const double today = LocalCalendar::startOfDay(clock);
    for (const SegmentRow& row : store->segments(today, clock + 1)) {
        if (row.project != QStringLiteral("Retained")) continue;
        store->deleteSegment(row.id);
        refreshKept();
    }
    expectSameAsFromScratch("its time today removed");
}

// Counting on a project of a client with a retainer: the days worked are kept while the tracker
// counts and today's is looked at again only when it may have gained or lost its first second.
// The money of today, the week and the period and the live cost stay those of a full refresh
// through the day's first second, writes elsewhere, the live project's hand-added time running
// past now, and midnight.
TEST_F(IncrementalRefresh, CountingOnARetainerClientsProjectKeepsTheFiguresOfAFullRefresh) {
    const QString live = QStringLiteral("Retained"), sibling = QStringLiteral("Retained too");
    const auto acme = store->projectInfo(live)->clientID;
    ASSERT_TRUE(acme);
    store->createProject(sibling, acme);
    const auto keptOn = [this](Period p) -> AppModel& {
        for (auto& m : kept)
            if (m->period() == p) return *m;
        return *kept.front();
    };
    expectSameAsFromScratch("start");

    // The live project's first row today is empty: today is not worked for its client yet.
    store->closeSegment(*open, clock, QStringLiteral("switch"));
    clock += 1;
    open = store->insertSegment(live, Category::editing, clock, clock);
    ASSERT_TRUE(open);
    goLive(live, clock - 1800);
    refreshKept();
    tick(0);
    expectSameAsFromScratch("its first row today empty");
    const double unworked = keptOn(Period::today).earnedToday();
    const double unworkedMonth = keptOn(Period::month).earnedPeriod();
    // Its first second: today's share of the fee (3,100 over March's 31 days) joins today, the
    // week and the period.
    tick(1.25);
    refreshKept();
    EXPECT_DOUBLE_EQ(keptOn(Period::today).earnedToday() - unworked, 100);
    EXPECT_DOUBLE_EQ(keptOn(Period::month).earnedPeriod() - unworkedMonth, 100);
    for (int i = 0; i < 4; ++i) {
        tick(1.5);
        refreshKept();
    }
    expectSameAsFromScratch("the day's first second");

    // Its time today removed again (the tracker's short first row deleted): the day is unworked
    // until the next second comes.
    store->deleteSegment(*open);
    clock += 1;
    open = store->insertSegment(live, Category::editing, clock, clock);
    ASSERT_TRUE(open);
    tick(0);
    expectSameAsFromScratch("its time today gone");
    EXPECT_DOUBLE_EQ(keptOn(Period::today).earnedToday(), unworked);
    tick(2);
    expectSameAsFromScratch("a first second again");

    // Elsewhere: the client's other project works today and stops again while the live one
    // counts, and another project's write.
    store->deleteSegment(*open);
    clock += 1;
    open = store->insertSegment(live, Category::editing, clock, clock);
    ASSERT_TRUE(open);
    tick(0);
    refreshKept();
    const auto other = store->addManual(sibling, Category::admin, clock - 900, clock - 300, QString(), 0, false,
                                        std::nullopt);
    ASSERT_TRUE(other);
    tick(0);
    expectSameAsFromScratch("its client's other project worked today");
    store->deleteSegment(*other);
    tick(0);
    expectSameAsFromScratch("and no longer");
    seg(QStringLiteral("Other"), Category::audio, clock - 200, 100);
    tick(2);
    expectSameAsFromScratch("another project's write");
    for (int i = 0; i < 3; ++i) {
        tick(2);
        refreshKept();
    }
    expectSameAsFromScratch("counting after the writes");

    // Hand-added time of its own with a rate of its own that runs past now: what it earns up to
    // now grows as the clock moves.
    ASSERT_TRUE(store->addManual(live, Category::admin, clock - 600, clock + 3000, QStringLiteral("Call"), 120,
                                 false, std::nullopt));
    tick(2);
    refreshKept();
    for (int i = 0; i < 5; ++i) {
        tick(30);
        refreshKept();
    }
    expectSameAsFromScratch("its own priced time running past now");

    // Counting across midnight: the new day is worked from its first second.
    clock = at(2026, 3, 18, 23, 59, 57);
    tick(0);
    refreshKept();
    tick(2);
    refreshKept();
    tick(2.5);
    expectSameAsFromScratch("past midnight");
    for (int i = 0; i < 3; ++i) {
        tick(2);
        refreshKept();
    }
    expectSameAsFromScratch("counting on the new day");
}

TEST_F(IncrementalRefresh, PublishesWhatAFullRefreshDoesAtEachPeriodBoundary) {
    tick();
    expectSameAsFromScratch("before");
    store->closeSegment(*open, clock, QStringLiteral("idle"));
    // Midnight (Thursday), then Monday, then the first of April, with nothing written.
    for (const double when : {at(2026, 3, 19, 0, 0, 1), at(2026, 3, 23, 0, 0, 1), at(2026, 4, 1, 0, 0, 1)}) {
        clock = when - 2;
        expectSameAsFromScratch("just before");
        clock = when;
        expectSameAsFromScratch("just after");
    }
}

}  // namespace

namespace {

// After another connection's write the store's tallies are counted again away from the main
// thread. The counts are held back here and run when the test says.
TEST_F(IncrementalRefresh, AnotherConnectionsWriteIsCountedAwayWhileTheLastFiguresStay) {
    expectSameAsFromScratch("start");
    holdFullCounts();

    struct Shown {
        std::vector<ProjectRow> rows;
        CatSeconds grand;
        AppModel::ProjectInfos infos;
        double liveAllTimeTotal, todayTotal, earnedPeriod, earnedToday;
        bool operator==(const Shown&) const = default;
    };
    const auto shown = [](const AppModel& m) {
        return Shown{m.rows(), m.grand(), m.projectInfos(), m.liveAllTimeTotal(), m.todayTotal(), m.earnedPeriod(),
                     m.earnedToday()};
    };
    std::vector<Shown> before;
    for (auto& m : kept) before.push_back(shown(*m));

    writeFromAnotherConnection(
        "INSERT INTO segments(project, category, start, end, manual) VALUES "
        "('Live cut', 'Editing', 1773824400.5, 1773826200.25, 1);"
        "DELETE FROM segments WHERE id = (SELECT MAX(id) FROM segments WHERE project='Other')");
    // Refreshes meanwhile, also after a tracker's write: the last figures, no count on this thread.
    clock += 1;
    refreshKept();
    tick();
    refreshKept();
    EXPECT_EQ(held.size(), kept.size()) << "one count each, not one per refresh";
    EXPECT_FALSE(store->talliesCounted());
    for (std::size_t i = 0; i < kept.size(); ++i) EXPECT_TRUE(shown(*kept[i]) == before[i]) << i;

    // The counts read the file; the tracker writes before their results arrive: too late, so
    // each model makes another.
    for (const auto& work : held) work();
    held.clear();
    tick();
    refreshKept();
    QCoreApplication::processEvents();
    EXPECT_EQ(held.size(), kept.size());
    EXPECT_FALSE(store->talliesCounted());
    for (std::size_t i = 0; i < kept.size(); ++i) EXPECT_TRUE(shown(*kept[i]) == before[i]) << i;
    while (!held.empty()) {
        const std::function<void()> work = std::move(held.front());
        held.erase(held.begin());
        work();
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(store->talliesCounted());
    for (std::size_t i = 0; i < kept.size(); ++i)
        EXPECT_NE(shown(*kept[i]).liveAllTimeTotal, before[i].liveAllTimeTotal) << "the new figures are shown";
    compareWithFresh();
}

// A count that cannot read the file is made in the refresh instead.
TEST_F(IncrementalRefresh, ACountThatCannotReadTheFileIsMadeInPlace) {
    expectSameAsFromScratch("start");
    holdFullCounts();
    writeFromAnotherConnection("INSERT INTO segments(project, category, start, end) VALUES "
                               "('Other', 'Audio', 1773820000.5, 1773821000.75)");
    refreshKept();
    ASSERT_EQ(held.size(), kept.size());
    ASSERT_TRUE(QFile::rename(path, path + QStringLiteral(".away")));
    for (const auto& work : held) work();
    held.clear();
    ASSERT_TRUE(QFile::rename(path + QStringLiteral(".away"), path));
    QCoreApplication::processEvents();
    EXPECT_TRUE(held.empty()) << "no count made again away";
    EXPECT_TRUE(store->talliesCounted());
    compareWithFresh();
}

// The application's worker thread: a model that goes while its count runs waits for it, and
// one that stays takes the result posted back to it.
TEST_F(IncrementalRefresh, TheWorkerThreadsCountIsTakenOnTheMainThread) {
    expectSameAsFromScratch("start");
    for (auto& m : kept) m->useFullCountThread();
    writeFromAnotherConnection("DELETE FROM segments WHERE id = (SELECT MIN(id) FROM segments WHERE project='Live cut')");
    refreshKept();
    kept.erase(kept.begin());  // its count may still run: joined, and what it posts goes with it
    QElapsedTimer waited;
    waited.start();
    while (!store->talliesCounted() && waited.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    ASSERT_TRUE(store->talliesCounted());
    refreshKept();  // the models whose own count has not come back yet take the tallies now
    compareWithFresh();
}

// At launch the count starts before the store and the model exist: the model's first refresh
// takes it, and a file written after the count was made is counted again.
TEST_F(IncrementalRefresh, ACountStartedBeforeTheModelIsTakenByItsFirstRefresh) {
    for (const bool writtenSince : {false, true}) {
        SCOPED_TRACE(writtenSince);
        kept.clear();
        auto started = std::make_shared<StartedCount>();
        started->count = TallyCount::ahead(path);
        ASSERT_TRUE(started->count->run());
        started->thread = std::make_unique<FullCountThread>();
        started->thread->run([] {});  // the count's thread, still to be joined
        if (writtenSince)
            writeFromAnotherConnection("DELETE FROM segments WHERE id = (SELECT MIN(id) FROM segments WHERE project='Other')");
        auto launched = std::make_unique<Store>(path, true);
        launched->setClock([this] { return clock; });
        kept.push_back(std::make_unique<AppModel>(launched.get(), [this] { return clock; }));
        AppModel& m = *kept.back();
        m.setScheduler([](double, std::function<void()>) {});
        m.setStatus(model->status());
        m.useFullCountThread(started);
        EXPECT_FALSE(started->thread) << "the model's worker now";
        EXPECT_FALSE(launched->talliesCounted());
        m.refresh();
        EXPECT_TRUE(launched->talliesCounted());
        compareWithFresh();
        kept.clear();
    }
}

// Each refresh asks once whether another program committed (each ask is a read transaction on
// the file, every second), and still sees a commit made between two refreshes.
TEST_F(IncrementalRefresh, ARefreshAsksOnceForAnotherProgramsCommit) {
    expectSameAsFromScratch("start");
    for (const char* step : {"counting", "another program", "full"}) {
        SCOPED_TRACE(step);
        if (std::string_view(step) == "another program")
            writeFromAnotherConnection("UPDATE segments SET end = end + 7 WHERE project='Other'");
        tick();
        for (auto& m : kept) {
            if (std::string_view(step) == "full") m->setPeriod(m->period() == Period::all ? Period::today : Period::all);
            m->setStatus(model->status());
            const quint64 before = store->commitChecks();
            m->refresh();
            EXPECT_LE(store->commitChecks() - before, 1u) << rawValue(m->period()).toStdString();
        }
        compareWithFresh();
        for (auto& m : kept) m->refresh();  // takes in the fresh store's opening
    }
}

}  // namespace
