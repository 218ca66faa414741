// Start-up, the tracker's status and away handlers, the away reasons, Resolve's launch,
// quit and activation, the Delete-key and back monitors, reopen and shutdown.

#include "test_controller_fixture.h"

#include "foundation/login_item.h"

#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <sqlite3.h>

namespace {

// The table fixes an order of rules. Before onboarding the full window opens, whatever else is
// set. With show-with-Resolve on, a login start while Resolve is not running goes to the menu bar,
// and the other starts use the last visible mode. With it off, the stored mode is used. The fourth
// row, for example, has last mini and mode full but expects menubar, because login is true and
// running is false.
TEST(StartMode, FollowsOnboardingShowWithResolveLoginAndResolve) {
    struct Case {
        bool onboarded, withResolve, login, running;
        Mode last, mode, expected;
    };
    const Case cases[] = {
        {false, true, true, true, Mode::mini, Mode::menubar, Mode::full},
        {false, false, false, false, Mode::mini, Mode::menubar, Mode::full},
        {true, true, true, true, Mode::mini, Mode::full, Mode::mini},
        {true, true, true, false, Mode::mini, Mode::full, Mode::menubar},
        {true, true, false, false, Mode::mini, Mode::menubar, Mode::mini},
        {true, true, false, true, Mode::full, Mode::menubar, Mode::full},
        {true, false, true, true, Mode::full, Mode::menubar, Mode::menubar},
        {true, false, false, false, Mode::full, Mode::mini, Mode::mini},
    };
    for (const Case& c : cases) {
        // The four flags are printed on failure, since the loop would not otherwise show which row
        // broke.
        EXPECT_EQ(AppController::startMode(c.onboarded, c.withResolve, c.login, c.running, c.last, c.mode),
                  c.expected)
            << c.onboarded << c.withResolve << c.login << c.running;
    }
}

TEST_F(ControllerTest, LaunchWiresTheModelWindowsAndTimers) {
    // With this off the start mode is the stored one, so the full window is expected visible and
    // the mini window hidden.
    Settings::shared().setShowWithResolve(false);
    Settings::shared().setMode(Mode::full);
    launch();
    ASSERT_TRUE(controller->launched());
    EXPECT_EQ(model().controller(), controller->hooks());
    ASSERT_TRUE(controller->window);
    ASSERT_TRUE(controller->mini);
    ASSERT_TRUE(controller->refreshTimer);
    EXPECT_TRUE(controller->refreshTimer->isActive());
    // In milliseconds: the refresh runs once a second.
    EXPECT_EQ(controller->refreshTimer->interval(), 1000);
    EXPECT_TRUE(controller->window->isVisible());
    EXPECT_FALSE(controller->mini->isVisible());
    EXPECT_TRUE(controller->backMonitor);
    EXPECT_TRUE(controller->deleteMonitor);
    EXPECT_TRUE(controller->settingsMenu);
    EXPECT_EQ(controller->window->menuBar(), controller->mainMenu.data());
    EXPECT_FALSE(controller->tracker().stopping());

    // The model's window-level actions reach the controller.
    model().setMode(Mode::mini);
    EXPECT_EQ(Settings::shared().mode(), Mode::mini);
    EXPECT_TRUE(controller->mini->isVisible());
    // Goes through the model's controller pointer, so the recorded alert shows that the hooks lead
    // to the controller's question callback.
    EXPECT_TRUE(model().controller()->confirm("Sure?", "", "Yes"));
    EXPECT_EQ(alerts.size(), 1u);
}

TEST_F(ControllerTest, AMoveGuardRelaunchSetsNothingUp) {
    make();
    AppControllerOptions o = options();
    // Returning true here makes the launch stop before windows, timer or hooks exist. The calls
    // below must cope with their absence.
    o.settleIn = [] { return true; };
    controller = std::make_unique<AppController>(std::move(o));
    controller->applicationDidFinishLaunching();
    EXPECT_FALSE(controller->launched());
    EXPECT_FALSE(controller->window);
    EXPECT_FALSE(controller->mini);
    EXPECT_FALSE(controller->refreshTimer);
    EXPECT_FALSE(controller->hooks());
    EXPECT_TRUE(controller->applicationShouldHandleReopen(false));  // nothing to show
    // Without a finished launch a mode change is ignored, and the stored mode stays at full.
    controller->setMode(Mode::mini);
    EXPECT_EQ(Settings::shared().mode(), Mode::full);
}

TEST_F(ControllerTest, ADatabaseHeldByAnotherProgramOffersRetryAndQuit) {
    { Store(dir + "/tracker.db").insertSegment("A", Category::editing, 0, 10); }
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((dir + "/tracker.db").toUtf8().constData(), &other), SQLITE_OK);
    // A second connection takes the exclusive lock and leaves its transaction open, so the
    // controller's store finds the file busy. The inserted row is not committed and is rolled back
    // when the connection closes.
    ASSERT_EQ(sqlite3_exec(other, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; "
                                  "INSERT INTO break_notes(start, note) VALUES (1, 'held')",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    make();
    AppControllerOptions o = options();
    int asked = 0;
    // Replaces the usual alert callback because this one has to release the lock in the middle of
    // the questions.
    o.questions.alert = [&](const AlertSpec& spec) {
        alerts.push_back(spec);
        // The first time the user retries while the program still holds it; then closes it.
        if (++asked == 2) {
            sqlite3_close_v2(other);
            other = nullptr;
        }
        // Button 0 is Retry. The first retry meets the lock and leads to a second alert; the
        // second comes after the connection was closed and succeeds, hence two alerts.
        return AlertAnswer{0};
    };
    controller = std::make_unique<AppController>(std::move(o));
    // The store is opened during construction, where the failure is only noted. The question is
    // asked when the launch finishes.
    ASSERT_EQ(controller->store.openProblem(), Store::OpenProblem::busy);
    controller->applicationDidFinishLaunching();
    ASSERT_EQ(alerts.size(), 2u);
    EXPECT_EQ(alerts[0].title, "The database is in use by another program");
    EXPECT_EQ(alerts[0].buttons, (std::vector<QString>{"Retry", "Quit"}));
    EXPECT_TRUE(controller->launched());
    EXPECT_TRUE(controller->store.isUsable());
    // Still open only if the second alert never came.
    if (other) sqlite3_close_v2(other);
}

TEST_F(ControllerTest, AnUnusableDatabaseIsReportedBeforeAnythingStarts) {
    QFile junk(dir + "/tracker.db");
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // A file of 4096 equal bytes lacks the SQLite header, so it exists and can be read but does
    // not open as a database.
    junk.write(QByteArray(4096, 'x'));  // not a database
    junk.close();
    answer.button = 0;  // "Quit"
    make();
    // Construction alone asks nothing, even with an unusable store; the alert belongs to the
    // launch step below.
    ASSERT_FALSE(controller->store.isUsable());
    controller->applicationDidFinishLaunching();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, "Tarnvelle can't open its database");
    EXPECT_TRUE(alerts[0].message.contains(dir + "/tracker.db"));
    // Quit calls the terminate callback once and returns before anything is launched or any window
    // is made.
    EXPECT_EQ(terminations, 1);
    EXPECT_FALSE(controller->launched());
    EXPECT_FALSE(controller->window);

    alerts.clear();
    // The second button launches with the store still unusable, so the rest of the start-up has to
    // work without a database.
    answer.button = 1;  // "Continue Anyway"
    make();
    controller->applicationDidFinishLaunching();
    EXPECT_EQ(alerts.size(), 1u);
    EXPECT_TRUE(controller->launched());
    EXPECT_TRUE(controller->window);

    // A usable database asks nothing.
    QFile::remove(dir + "/tracker.db");
    alerts.clear();
    launch();
    EXPECT_TRUE(alerts.empty());
}

TEST_F(ControllerTest, LoginLaunchWithResolveFollowsWhetherResolveRuns) {
    Settings::shared().setShowWithResolve(true);
    Settings::shared().setLastVisibleMode(Mode::mini);
    // The extra argument is what marks a start as made by the login item. The last launch below
    // omits it.
    const QStringList login{"tarnvelle", LoginItem::loginLaunchArgument};

    launch(login);
    EXPECT_TRUE(LoginItem::startedByLogin());
    // Started by login with Resolve not running: only the menu bar, though the last visible mode
    // is mini.
    EXPECT_EQ(Settings::shared().mode(), Mode::menubar);
    EXPECT_FALSE(controller->window->isVisible());
    EXPECT_FALSE(controller->mini->isVisible());
    controller->applicationWillTerminate();

    // The same login start with Resolve running brings back the last visible mode, mini.
    resolve->running = true;
    launch(login);
    EXPECT_EQ(Settings::shared().mode(), Mode::mini);
    EXPECT_TRUE(controller->mini->isVisible());
    EXPECT_FALSE(controller->window->isVisible());
    controller->applicationWillTerminate();

    launch({"tarnvelle"});
    EXPECT_FALSE(LoginItem::startedByLogin());
}

TEST_F(ControllerTest, FirstLaunchOpensTheFullWindow) {
    Settings::shared().setOnboarded(false);
    Settings::shared().setShowWithResolve(false);
    // The stored mode would keep the start in the menu bar, so the full window can only come from
    // the onboarding rule.
    Settings::shared().setMode(Mode::menubar);
    launch();
    EXPECT_EQ(Settings::shared().mode(), Mode::full);
    EXPECT_TRUE(controller->window->isVisible());
}

TEST_F(ControllerTest, AStatusJustAfterPausingShowsAsPaused) {
    launch();
    model().setPausedValue(true);
    // A status can arrive just after the pause was set. These three states with a project are
    // turned into paused, message included, and the changed status is also the one remembered as
    // the last real one.
    for (TrackState state : {TrackState::active, TrackState::export_, TrackState::idle}) {
        controller->handleStatus(statusFor("Untitled Project", state));
        EXPECT_EQ(model().status().state, TrackState::paused);
        EXPECT_EQ(model().status().message, TrackerMessages::paused);
        EXPECT_EQ(controller->lastRealStatus.state, TrackState::paused);
    }
    // Without a project, or in another state, the status stays as it came.
    TrackerStatus off;
    off.state = TrackState::idle;
    off.message = "Idle";
    controller->handleStatus(off);
    EXPECT_EQ(model().status().state, TrackState::idle);
    controller->handleStatus(statusFor("Untitled Project", TrackState::error));
    EXPECT_EQ(model().status().state, TrackState::error);

    model().setPausedValue(false);
    controller->handleStatus(statusFor("Untitled Project"));
    EXPECT_EQ(model().status().state, TrackState::active);
}

TEST_F(ControllerTest, ANewProjectIsRegisteredAndPromptedOncePerRun) {
    launch();
    controller->handleStatus(statusFor("Wedding Film"));
    // An unknown project is registered first and then noted as prompted for this run, which keeps
    // later statuses from prompting again.
    EXPECT_TRUE(controller->promptedThisRun.count("Wedding Film"));
    ASSERT_TRUE(controller->store.projectInfo("Wedding Film").has_value());
    EXPECT_TRUE(controller->store.projectNames().contains("Wedding Film"));

    // A project whose prompt counts as shown never opens it from a status.
    controller->store.registerProject("Brand Spot");
    controller->store.markAsked("Brand Spot");
    controller->handleStatus(statusFor("Brand Spot"));
    EXPECT_FALSE(controller->promptedThisRun.count("Brand Spot"));

    // A known project not yet asked about is prompted.
    controller->store.registerProject("Music Video");
    controller->handleStatus(statusFor("Music Video"));
    EXPECT_TRUE(controller->promptedThisRun.count("Music Video"));

    // Default names are never registered or prompted.
    for (const QString& name : {QString("Untitled Project"), QString("New Project 3")}) {
        controller->handleStatus(statusFor(name));
        EXPECT_FALSE(controller->promptedThisRun.count(name));
        EXPECT_FALSE(controller->store.projectInfo(name).has_value());
    }
}

TEST_F(ControllerTest, DuringTheTourStatusesAreOnlyRemembered) {
    launch();
    controller->handleStatus(statusFor("Untitled Project", TrackState::idle));
    // From here the model shows tour data, and a real status must not replace it.
    model().setDemo(true);
    const TrackerStatus shown = model().status();
    controller->handleStatus(statusFor("Real Job"));
    EXPECT_EQ(model().status().state, shown.state);
    EXPECT_EQ(model().status().project, shown.project);
    // The status is kept aside while the screen stays as it was, and no prompt is noted for its
    // project.
    EXPECT_EQ(controller->lastRealStatus.project, QString("Real Job"));
    EXPECT_TRUE(controller->promptedThisRun.empty());

    // Ending the tour applies the remembered status and points the model back at the controller's
    // own store.
    controller->endTour();
    EXPECT_FALSE(model().demo());
    EXPECT_EQ(model().status().project, QString("Real Job"));
    EXPECT_EQ(model().store(), &controller->store);
}

TEST_F(ControllerTest, AwayReasonsClearOnlyWhenAllAreGone) {
    launch();
    session->setLocked(true);
    display->setAsleep(true);
    // Each source adds a reason under its own name and takes away just that one. Unlocking
    // therefore leaves "display" in the set, and the user counts as back once the set is empty.
    EXPECT_EQ(controller->awayReasons, (std::set<QString>{"display", "lock"}));
    session->setLocked(false);
    EXPECT_EQ(controller->awayReasons, std::set<QString>{"display"});
    display->setAsleep(false);
    EXPECT_TRUE(controller->awayReasons.empty());

    // Waking from sleep with the screen still locked keeps the lock.
    sleep->goToSleep();
    // The lock arrives during sleep. Waking removes the sleep reason alone, so "lock" is what
    // remains.
    session->setLocked(true);
    sleep->wake();
    EXPECT_EQ(controller->awayReasons, std::set<QString>{"lock"});
    // The screensaver coming and going while the screen is locked must leave the lock reason in
    // place as well.
    session->setScreensaverActive(true);
    session->setScreensaverActive(false);
    EXPECT_EQ(controller->awayReasons, std::set<QString>{"lock"});
}

TEST_F(ControllerTest, SleepIsAllowedOnceTheTrackerHasClosedItsTime) {
    launch();
    sleep->goToSleep();
    // The tracker closes its time on its own queue, and the answer comes back through the event
    // loop. Both steps are needed, in this order, before the ready call can be counted.
    controller->tracker().waitForQueue();
    QCoreApplication::processEvents();
    EXPECT_EQ(sleep->readyCalls, 1);
    sleep->wake();
    controller->tracker().waitForQueue();
    QCoreApplication::processEvents();
    // Waking gives no second ready call; the count stays at the one for going to sleep.
    EXPECT_EQ(sleep->readyCalls, 1);
}

TEST_F(ControllerTest, ResolveLaunchAndQuitSwitchModesOnlyWithShowWithResolve) {
    Settings::shared().setShowWithResolve(false);
    Settings::shared().setMode(Mode::full);
    launch();
    // Passing through mini before the menu bar makes mini the last visible mode, which the later
    // launch of Resolve returns to.
    controller->setMode(Mode::mini);
    controller->setMode(Mode::menubar);
    resolve->launch();
    // With show-with-Resolve off, neither the launch nor the quit of Resolve touches the mode.
    EXPECT_EQ(Settings::shared().mode(), Mode::menubar);
    resolve->quit();
    EXPECT_EQ(Settings::shared().mode(), Mode::menubar);

    Settings::shared().setShowWithResolve(true);
    resolve->launch();
    EXPECT_EQ(Settings::shared().mode(), Mode::mini);
    EXPECT_TRUE(controller->mini->isVisible());
    resolve->quit();
    EXPECT_EQ(Settings::shared().mode(), Mode::menubar);
    // The menu bar does not count as a visible mode, so the quit leaves mini remembered for the
    // next launch.
    EXPECT_EQ(Settings::shared().lastVisibleMode(), Mode::mini);
}

TEST_F(ControllerTest, BringingResolveForwardEndsAPause) {
    launch();
    resolve->activate();  // not paused: nothing happens
    EXPECT_FALSE(model().paused());
    model().setPaused(true);
    ASSERT_TRUE(model().paused());
    // The same activation that did nothing before now ends the pause, so the model's paused state
    // decides.
    resolve->activate();
    EXPECT_FALSE(model().paused());
}

TEST_F(ControllerTest, DeleteKeyRunsTheHoveredDeleteOutsideTextFields) {
    Settings::shared().setShowWithResolve(false);
    Settings::shared().setMode(Mode::full);
    launch();
    auto* page = new QWidget;
    // Lets the plain page take the keyboard focus, so that keys can be sent to something other
    // than a text field.
    page->setFocusPolicy(Qt::StrongFocus);
    auto* field = new QLineEdit("abc");
    auto* box = new QVBoxLayout(page);
    box->addWidget(field);
    controller->window->setPage(page);
    int deleted = 0;
    model().hoverDelete = [&deleted] { ++deleted; };

    QTest::keyClick(page, Qt::Key_Backspace);
    // The delete is put off to the next turn of the event loop, which is why each check below
    // first processes events.
    EXPECT_EQ(deleted, 0);  // runs on the next turn
    QCoreApplication::processEvents();
    EXPECT_EQ(deleted, 1);
    QTest::keyClick(page, Qt::Key_Delete);
    QCoreApplication::processEvents();
    EXPECT_EQ(deleted, 2);

    // With Ctrl or Shift held the keys are not taken as a delete, so the count stays at 2.
    QTest::keyClick(page, Qt::Key_Backspace, Qt::ControlModifier);
    QTest::keyClick(page, Qt::Key_Delete, Qt::ShiftModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(deleted, 2);

    // Places the cursor after the "c", so Backspace edits the text to "ab" and the hovered delete
    // does not run.
    field->setCursorPosition(3);
    QTest::keyClick(field, Qt::Key_Backspace);
    QCoreApplication::processEvents();
    EXPECT_EQ(deleted, 2);
    EXPECT_EQ(field->text(), "ab");

    // Another window's keys are not the main window's.
    QWidget other;
    other.show();
    QTest::keyClick(&other, Qt::Key_Delete);
    QCoreApplication::processEvents();
    EXPECT_EQ(deleted, 2);

    // With nothing hovered there is no callback, and the key must pass without calling an empty
    // function.
    model().hoverDelete = nullptr;
    QTest::keyClick(page, Qt::Key_Delete);
    QCoreApplication::processEvents();
    EXPECT_EQ(deleted, 2);
}

TEST_F(ControllerTest, TheBackButtonGoesBackOnlyWhenThereIsSomewhereToGo) {
    Settings::shared().setShowWithResolve(false);
    Settings::shared().setMode(Mode::full);
    launch();
    model().setSection(AppSection::clients);
    // The client need not exist in the store; a selection alone gives Back something to undo.
    model().setClientSel(7);
    QWidget* page = controller->window->pageArea();
    QTest::mousePress(page, Qt::BackButton);
    EXPECT_FALSE(model().clientSel().has_value());
    QTest::mousePress(page, Qt::BackButton);  // nothing left: passed on
    EXPECT_EQ(model().section(), AppSection::clients);

    // Pressed twice in quick succession, the second press comes as a double click.
    model().setClientSel(7);
    // Qt sends a double-click event in place of the second press, so handling presses alone would
    // lose every other quick click.
    QTest::mouseDClick(page, Qt::BackButton);
    EXPECT_FALSE(model().clientSel().has_value());

    model().setClientSel(7);
    // The left button goes through the same page and must leave the selection alone.
    QTest::mousePress(page, Qt::LeftButton);
    EXPECT_EQ(model().clientSel(), std::optional<qint64>(7));

    // The View menu's Back works only while the main window is the active one.
    QWidget other;
    other.show();
    // Makes another window active by hand, so that menuBack is called while the main window is
    // visible but not active.
    QApplication::setActiveWindow(&other);
    ASSERT_FALSE(controller->window->isActiveWindow());
    model().setClientSel(7);
    controller->menuBack();
    EXPECT_EQ(model().clientSel(), std::optional<qint64>(7));

    QApplication::setActiveWindow(controller->window);
    ASSERT_TRUE(controller->window->isActiveWindow());
    controller->menuBack();
    EXPECT_FALSE(model().clientSel().has_value());
}

TEST_F(ControllerTest, ReopenShowsTheFullWindow) {
    Settings::shared().setShowWithResolve(false);
    Settings::shared().setMode(Mode::menubar);
    launch();
    EXPECT_FALSE(controller->window->isVisible());
    // Reopening from the menu bar switches the stored mode to full as well as showing the window.
    EXPECT_TRUE(controller->applicationShouldHandleReopen(false));
    EXPECT_EQ(Settings::shared().mode(), Mode::full);
    EXPECT_TRUE(controller->window->isVisible());
}

TEST_F(ControllerTest, ShutdownStopsTheTrackerAndTheBackMonitor) {
    launch();
    resolveShows = QStringLiteral("Short Film");
    // Resolve shows a project for a while: the tracker holds an open segment.
    const QString fuscript = QStringLiteral("/opt/resolve/libs/Fusion/fuscript");
    // Ticks at t, t+2 and t+4 and leaves the time at t+6. After three ticks the tracker holds an
    // open segment for the project.
    for (int i = 0; i < 3; ++i) {
        controller->tracker().tick(true, fuscript, 0, 30, nowValue);
        nowValue += 2;
    }
    ASSERT_TRUE(controller->tracker().openSegment().has_value());
    nowValue += 1;
    controller->applicationWillTerminate();
    EXPECT_TRUE(controller->tracker().stopping());
    // The open time ends with the shutdown, marked as stopped.
    const std::vector<SegmentRow> rows = controller->store.segments(0, 4e9);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].project, QStringLiteral("Short Film"));
    EXPECT_EQ(rows[0].reason, std::optional<QString>(QStringLiteral("stop")));
    // The shutdown comes at t+7, so this bound is t+4, the last tick. The segment must keep all
    // the time up to then.
    EXPECT_GE(rows[0].end, nowValue - 3);
    EXPECT_FALSE(controller->backMonitor);
    controller->applicationWillTerminate();  // a second call changes nothing
}

TEST_F(ControllerTest, TheRefreshTickRereadsTheStore) {
    launch();
    // Written straight to the store, past the model. The tick is called by hand, so the test need
    // not wait for the timer to load it.
    controller->store.registerProject("Fresh");
    controller->refreshTick();
    EXPECT_TRUE(model().projectInfos().count("Fresh"));
}

}  // namespace
