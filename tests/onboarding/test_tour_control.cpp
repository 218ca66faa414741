// The guided tour run through the controller: starting over a fresh demo database, every step,
// each way of ending it, and the user's database, state and files exactly as before.

#include "test_tour_fixture.h"
#include "onboarding/demo_files.h"

#include "foundation/client_logos.h"
#include "foundation/local_calendar.h"
#include "foundation/logo_store.h"
#include "foundation/theme.h"
#include "model/demo_data.h"
#include "onboarding/demo_data.h"
#include "onboarding/intro_view.h"
#include "onboarding/onboarding_buttons.h"
#include "onboarding/tour_final_card.h"
#include "onboarding/tour_steps.h"
#include "onboarding/welcome_card.h"
#include "ui/kit/animations.h"
#include "ui/kit/pill_button.h"
#include "ui/kit/press_style.h"
#include "ui/sheets/revision_form.h"
#include "ui/sheets/revision_sheet.h"

#include <QTest>

namespace {

// Counts in whichever database the model currently shows, so during a tour it reads the demo
// store. The calendar demo's entry is recognised by its note on the live project.
int demoFilmingEntries(AppModel& m) {
    int n = 0;
    for (const ManualEntry& e : m.store()->manualEntries(DemoData::live))
        if (e.note == DemoData::addNote) ++n;
    return n;
}

}  // namespace

TEST_F(TourTest, StartShowsDemoDataAndEndPutsTheUserStateBack) {
    // The values set below differ from what the tour shows at its start, so a field the tour
    // forgot to put back would stand out in the final comparison. The selected day lies 40 days,
    // or 3,456,000 seconds, before now.
    launchForTour();
    AppModel& m = model();
    m.setSidebar(SidebarMode::hidden);
    m.setSection(AppSection::calendar);
    m.setCalViewValue(CalView::day);
    m.setCalSelected(nowValue - 86400 * 40);
    m.setCalMonth(AppModel::monthStart(nowValue - 86400 * 40));
    m.setPeriod(Period::week);
    m.setExpanded({QStringLiteral("Ferry doc")});
    m.setClientOpen({QStringLiteral("Ferry doc")});
    m.setClientSel(1);
    m.setHideCompleted(true);
    m.setSearch(QStringLiteral("fer"));
    // The fields are filled by position, so this order must match the one in TourSaved and the
    // second copy taken after the tour.
    const TourSaved before{m.section(),   m.period(),      m.expanded(),      m.clientOpen(),
                           m.clientSel(), m.search(),      m.hideCompleted(), m.sidebar(),
                           m.calView(),   m.calSelected(), m.calMonth()};
    // The version moves by one at the start and by one at the end. Logos are looked up differently
    // during a tour, and the change tells views holding a logo to fetch it again.
    const qint64 logos = LogoStore::shared().version();

    controller->startTour();
    ASSERT_TRUE(m.demo());
    // The model is pointed at another store, while the controller's own store stays the user's for
    // the whole tour.
    EXPECT_NE(m.store(), &controller->store);
    EXPECT_EQ(demoDatabases().size(), 1);
    EXPECT_TRUE(ClientLogos::demo());
    EXPECT_EQ(LogoStore::shared().version(), logos + 1);
    EXPECT_EQ(m.tourStep(), 0);
    EXPECT_EQ(m.section(), AppSection::tracker);
    EXPECT_EQ(m.period(), Period::all);
    EXPECT_TRUE(m.search().isEmpty());
    EXPECT_TRUE(m.expanded().empty());
    EXPECT_FALSE(m.clientSel());
    EXPECT_FALSE(m.hideCompleted());
    // The tour points at side-panel items, so a hidden panel shows as icons.
    EXPECT_EQ(m.sidebar(), SidebarMode::icons);
    EXPECT_EQ(m.status().project, DemoData::live);
    // The cards are the demo's, and none of the user's.
    std::set<QString> shown;
    // A set drops order and duplicates, so the comparison is about which projects are shown, with
    // neither a missing nor an extra name allowed.
    for (const ProjectRow& row : m.rows()) shown.insert(row.name);
    EXPECT_EQ(shown, (std::set<QString>{DemoData::live, DemoData::cardProject, DemoData::doneProject,
                                        DemoData::rally, DemoData::social}));

    // The tracker's status arriving meanwhile is held back, and shown when the tour ends.
    controller->handleStatus(statusFor(QStringLiteral("Ferry doc")));
    EXPECT_EQ(m.status().project, DemoData::live);

    controller->endTour();
    EXPECT_FALSE(m.demo());
    EXPECT_EQ(m.store(), &controller->store);
    EXPECT_FALSE(m.tourStep());
    // The saved state is given up once it has been put back, which leaves a later endTour nothing
    // to restore.
    EXPECT_FALSE(controller->tourSaved);
    EXPECT_FALSE(ClientLogos::demo());
    EXPECT_EQ(LogoStore::shared().version(), logos + 2);
    const TourSaved after{m.section(),   m.period(),      m.expanded(),      m.clientOpen(),
                          m.clientSel(), m.search(),      m.hideCompleted(), m.sidebar(),
                          m.calView(),   m.calSelected(), m.calMonth()};
    EXPECT_EQ(after, before);
    // The panel showed as icons during the tour, yet the stored preference must still be the
    // user's "hidden".
    EXPECT_EQ(Settings::shared().sidebar(), QStringLiteral("hidden"));
    EXPECT_EQ(m.status().project, QStringLiteral("Ferry doc"));
    EXPECT_TRUE(demoFiles().isEmpty());
}

// Each way out of a tour walked through all eighteen steps.
enum class Ending { startTracking, returnKey, skip, quit };

// The parameter picks the way out, so the full walk runs once for each ending, each time from a
// newly set up fixture.
class TourEndingTest : public TourTest, public ::testing::WithParamInterface<Ending> {};

TEST_P(TourEndingTest, EveryStepThenOutLeavesTheUserDatabaseAsItWas) {
    launchForTour();
    AppModel& m = model();
    // The dump is the yardstick for the user's database. The check after it makes sure it holds
    // real data, as two empty dumps would be equal as well.
    const std::string userBefore = userDump();
    ASSERT_NE(userBefore.find("Ferry doc"), std::string::npos);
    m.setSidebar(SidebarMode::hidden);

    controller->startTour();
    const std::vector<TourStepInfo>& steps = Tour::steps();
    // Each step is checked against its entry in the table rather than against fixed values, so a
    // changed step needs no change here, apart from the scroll targets listed further down.
    for (int n = 0; n < static_cast<int>(steps.size()); ++n) {
        SCOPED_TRACE(n);
        const TourStepInfo& info = steps[static_cast<size_t>(n)];
        m.tourGo(n);
        EXPECT_EQ(m.tourStep(), n);
        EXPECT_EQ(m.section(), info.section);
        // The whole set is compared: a step that names no card must also close the one the
        // previous step had opened.
        EXPECT_EQ(m.expanded(), info.expand ? std::set<QString>{*info.expand} : std::set<QString>{});
        EXPECT_EQ(m.status().state, info.idle ? TrackState::idle : TrackState::active);
        if (info.calView) {
            EXPECT_EQ(m.calView(), *info.calView);
            EXPECT_EQ(m.calSelected(), *DemoData::featuredDay);
        }
        if (info.expand) {
            // An expanded card needs its lists loaded by the time the step is set. If the project
            // had no entry, at() would throw and fail the test.
            EXPECT_FALSE(m.revisionStats().at(*info.expand).empty());
        }
        // Placing a step finishes in delayed work, so the flag is read after that work and the
        // events it posts have run.
        runDelayed();
        QCoreApplication::processEvents();
        EXPECT_FALSE(m.tourPlacing());
        // The list scrolls to the card a step names, and to the top when the tour begins.
        const std::map<int, QString> scrolls{{0, QStringLiteral("__pageTop")},
                                             {7, DemoData::cardProject},
                                             {8, DemoData::doneProject},
                                             {9, DemoData::rally}};
        // Steps outside the map must clear the target. Step 10, for example, expects no value,
        // although step 9 had asked for the rally card.
        EXPECT_EQ(m.tourScroll(), scrolls.count(n) ? std::optional<QString>(scrolls.at(n)) : std::nullopt);
        if (info.extra == TourExtra::calendarAdd) {
            // Called twice on purpose: the second call must find the entry in place and add no
            // second one, so the count stays at 1.
            m.tourAddFilming();
            m.tourAddFilming();
            EXPECT_EQ(demoFilmingEntries(m), 1);
        } else {
            // On the step after the calendar demo this also proves that moving on took the filming
            // entry away.
            EXPECT_EQ(demoFilmingEntries(m), 0);
        }
    }
    ASSERT_TRUE(m.demo());

    // The card is built for each ending, but skip and quit go to the controller directly and never
    // touch it.
    TourFinalCard card(&m);
    card.resize(420, 420);
    card.show();
    QApplication::setActiveWindow(&card);
    switch (GetParam()) {
        case Ending::startTracking:
            QTest::mouseClick(card.startButton(), Qt::LeftButton);
            break;
        case Ending::returnKey:
            QTest::keyClick(&card, Qt::Key_Return);
            break;
        case Ending::skip:
            controller->endTour();
            break;
        case Ending::quit:
            // Quitting in the middle of a tour has to end it too, otherwise the demo files and the
            // changed sidebar would outlive the run.
            controller->applicationWillTerminate();
            break;
    }
    EXPECT_FALSE(m.demo());
    // The names are printed on failure, so a companion file left behind can be told from the
    // database itself.
    EXPECT_TRUE(demoFiles().isEmpty()) << demoFiles().join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(userDump(), userBefore);
    EXPECT_EQ(Settings::shared().sidebar(), QStringLiteral("hidden"));
}

INSTANTIATE_TEST_SUITE_P(Endings, TourEndingTest,
                         ::testing::Values(Ending::startTracking, Ending::returnKey, Ending::skip,
                                           Ending::quit));

TEST_F(TourTest, ADemoDatabaseLeftByACrashGoesAtTheNextLaunch) {
    launchForTour();
    const std::string userBefore = userDump();
    // What a run that died during the tour leaves: the database and its companions.
    std::unique_ptr<Store> left = DemoData::makeStore(nowValue);
    const QString path = left->path();
    // The store is closed first and its hold released after. Both are needed to imitate a dead
    // run: a name still held by this process would be skipped by the clean-up as belonging to a
    // live tour.
    left.reset();
    DemoFiles::release(path);  // the run died: its lock went with it
    // Empty files are enough here, as the clean-up goes by the name.
    for (const char* suffix : {"-wal", "-shm"}) {
        QFile f(path + QLatin1String(suffix));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ASSERT_EQ(demoFiles().size(), 3);
    // No folder was passed to makeStore, so this confirms that the default one is the fixture's
    // temporary folder, where the launch will look.
    EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(tmp).absoluteFilePath());

    // The first controller is shut down and destroyed before the next launch, so that two never
    // work on the same user database at once.
    controller->applicationWillTerminate();
    controller.reset();
    launch();
    EXPECT_TRUE(demoFiles().isEmpty()) << demoFiles().join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(userDump(), userBefore);
}

TEST_F(TourTest, StartingTwiceRestartsAndEndingTwiceChangesNothing) {
    launchForTour();
    AppModel& m = model();
    // A section other than the tour's first one, so the saved state can be told from the tour's
    // own.
    m.setSection(AppSection::stats);
    controller->startTour();
    Store* demo = m.store();
    // Moves away from step 0, so the restart below has something to reset.
    m.tourGo(9);
    controller->startTour();
    EXPECT_EQ(m.tourStep(), 0);
    // The restart keeps the demo store that is already open. Pointers to it stay valid, and no
    // second demo file appears.
    EXPECT_EQ(m.store(), demo);
    EXPECT_EQ(demoDatabases().size(), 1);
    // The state saved is still the user's, not the tour's.
    EXPECT_EQ(controller->tourSaved->section, AppSection::stats);

    controller->endTour();
    EXPECT_EQ(m.section(), AppSection::stats);
    // The user moves on after the tour. If the second endTour restored the saved state again, the
    // section would jump back to stats.
    m.setSection(AppSection::clients);
    controller->handleStatus(statusFor(QStringLiteral("Ferry doc")));
    controller->endTour();
    EXPECT_EQ(m.section(), AppSection::clients);
    EXPECT_EQ(m.store(), &controller->store);
}

TEST_F(TourTest, StepsOutsideTheTableLeavingTheFullWindowOrANotificationEndTheTour) {
    launchForTour();
    // The table has eighteen steps, numbered 0 to 17, so -1 and 18 are the nearest values outside
    // it on either side.
    const std::vector<std::pair<const char*, std::function<void()>>> ways{
        {"step -1", [this] { model().tourGo(-1); }},
        {"step 18", [this] { model().tourGo(18); }},
        {"mini timer", [this] { controller->setMode(Mode::mini); }},
        {"menu bar", [this] { controller->setMode(Mode::menubar); }},
        {"notification",
         [this] {
             controller->notificationResponse(QStringLiteral("weekly-1"), QString(), {});
             // The response may be acted on in a later event, so the events run before the loop
             // looks at the result.
             QCoreApplication::processEvents();
         }},
    };
    for (const auto& [name, way] : ways) {
        SCOPED_TRACE(name);
        // The mini timer and menu bar cases leave the app in another mode, so each round first
        // goes back to the full window.
        controller->setMode(Mode::full);
        controller->startTour();
        ASSERT_TRUE(model().demo());
        way();
        EXPECT_FALSE(model().demo());
        EXPECT_FALSE(model().tourStep());
        EXPECT_TRUE(demoFiles().isEmpty());
    }
}

TEST_F(TourTest, PromptsAndSheetsDuringTheTourWriteOnlyTheDemoData) {
    launchForTour();
    AppModel& m = model();
    const std::string userBefore = userDump();
    // Logo files are found by client id alone, and the two databases hand out ids independently.
    // This test builds on that clash: one id stands for a user client and a demo client at once.
    const QString logoFolder = ClientLogos::folder();
    // A logo of the user's first client; the demo's first client has the same id.
    const qint64 userClient = controller->store.clients().front().id;
    QDir().mkpath(logoFolder);
    QImage logo(16, 16, QImage::Format_ARGB32);
    logo.fill(Qt::red);
    ASSERT_TRUE(logo.save(ClientLogos::originalURL(userClient)));
    const QStringList logosBefore = QDir(logoFolder).entryList(QDir::Files);
    controller->startTour();
    Store& demo = *m.store();
    bool sameID = false;
    for (const Client& c : demo.clients()) sameID |= c.id == userClient;
    // A precondition of the logo checks: without a shared id they would pass even if the tour did
    // touch the user's logos.
    EXPECT_TRUE(sameID);
    // The file exists on disk, yet the lookup must find nothing during the tour, or the demo
    // client would wear the user's logo.
    EXPECT_FALSE(ClientLogos::original(userClient));

    AppController::ManualTimeValues time;
    time.project = DemoData::rally;
    time.category = Category::admin;
    // An hour back with a length of 1800 seconds, so the entry ends half an hour before now and
    // does not reach into the future.
    time.startDate = nowValue - 3600;
    time.seconds = 1800;
    time.note = QStringLiteral("Tour admin");
    EXPECT_TRUE(controller->saveManualTime(time));

    int logosWritten = 0;
    AppController::ClientValues client;
    client.name = QStringLiteral("Tour client");
    client.rateValue = 50;
    client.logoChanged = true;
    // Counts instead of writing. The prompt says the logo changed, but in a tour the write must be
    // left out, because the file would land in the user's logo folder under the new client's id.
    client.writeLogo = [&logosWritten](qint64) { ++logosWritten; };
    EXPECT_TRUE(controller->saveClient(std::nullopt, client));
    EXPECT_EQ(logosWritten, 0);

    // Budget, extra, notes and completion each take their own path to the database, so each is
    // used once while the demo store is in place.
    controller->saveBudget(DemoData::rally, 33, 90);
    Extra extra;
    extra.project = DemoData::rally;
    extra.kind = ExtraKind::parking;
    extra.date = nowValue;
    extra.amount = 12;
    EXPECT_TRUE(controller->saveExtraValue(DemoData::rally, extra));
    controller->openNotes(DemoData::rally);
    m.setCompleted(DemoData::live, true);

    bool found = false;
    for (const ManualEntry& e : demo.manualEntries(DemoData::rally))
        found |= e.note == QStringLiteral("Tour admin");
    EXPECT_TRUE(found);
    EXPECT_EQ(demo.projectInfo(DemoData::rally)->budgetHours, 33);
    bool clientThere = false;
    for (const Client& c : demo.clients()) clientThere |= c.name == QStringLiteral("Tour client");
    EXPECT_TRUE(clientThere);

    // The whole-database actions make backups in the data folder: they wait for the tour's end.
    const size_t alertsBefore = alerts.size();
    controller->removeProjectInteractive(DemoData::rally);
    controller->mergeProjectInteractive(DemoData::rally);
    controller->resetAllStats();
    ASSERT_EQ(alerts.size(), alertsBefore + 3);
    EXPECT_EQ(alerts[alertsBefore].title, QStringLiteral("Nothing was removed"));
    EXPECT_EQ(alerts[alertsBefore + 1].title, QStringLiteral("Nothing was merged"));
    EXPECT_EQ(alerts[alertsBefore + 2].title, QStringLiteral("Nothing was reset"));
    // The alert alone would not prove that nothing happened, so the project must still be there.
    EXPECT_TRUE(demo.projectInfo(DemoData::rally).has_value());

    // Deleting a demo client takes no logo of the user's client with its id.
    EXPECT_TRUE(controller->deleteClientInteractive(userClient));

    controller->endTour();
    // The notes window and the prompts of the demo data closed with it.
    EXPECT_TRUE(controller->noteWindows.empty());
    // Checked after endTour rather than during it, so anything written while the tour is being
    // closed down would show up as well.
    EXPECT_EQ(userDump(), userBefore);
    EXPECT_EQ(QDir(logoFolder).entryList(QDir::Files), logosBefore);
    EXPECT_TRUE(ClientLogos::original(userClient));
    // Backups would lie next to the user's database, so that folder is searched rather than the
    // demo's.
    const QStringList backups =
        QDir(QFileInfo(controller->store.path()).absolutePath()).entryList({QStringLiteral("Backup*")});
    EXPECT_TRUE(backups.isEmpty());

    // After the tour the same prompt writes into the user's data again.
    time.project = QStringLiteral("Ferry doc");
    EXPECT_TRUE(controller->saveManualTime(time));
    EXPECT_NE(userDump(), userBefore);
}

TEST_F(TourTest, StepChangesThatMoveThePageSetThePlacingFlag) {
    launchForTour();
    AppModel& m = model();
    controller->startTour();
    runDelayed();
    // (from, to, placing)
    const std::vector<std::tuple<int, int, bool>> cases{
        {0, 1, false}, {6, 7, true},  {7, 8, true},    {8, 9, true},
        {3, 4, false}, {9, 10, true}, {10, 11, false}, {11, 14, true},
    };
    for (const auto& [from, to, placing] : cases) {
        SCOPED_TRACE(::testing::Message() << from << " -> " << to);
        // Going to the starting step may set the flag by itself. The delayed work clears it, so
        // the value read after the second move belongs to that move.
        m.tourGo(from);
        runDelayed();
        ASSERT_FALSE(m.tourPlacing());
        m.tourGo(to);
        EXPECT_EQ(m.tourPlacing(), placing);
        runDelayed();
        EXPECT_FALSE(m.tourPlacing());
    }
}

TEST_F(TourTest, CalendarAndClientStepsShowTheRightDayAndList) {
    launchForTour();
    AppModel& m = model();
    controller->startTour();

    // Leaving the calendar demo's step for any other removes its filming entry.
    m.tourGo(13);
    m.tourAddFilming();
    ASSERT_EQ(demoFilmingEntries(m), 1);
    // Looks in the week the model has loaded, not in the store. Together with demoFilmingEntries
    // it shows that the displayed list follows both the adding and the removing.
    const auto hasBlock = [&m] {
        for (const SegmentRow& row : m.calWeekSegments())
            if (row.note == DemoData::addNote) return true;
        return false;
    };
    EXPECT_TRUE(hasBlock());
    m.tourGo(12);
    EXPECT_EQ(demoFilmingEntries(m), 0);
    m.tourGo(10);
    EXPECT_FALSE(hasBlock());

    // Without a featured day the calendar steps show today.
    const auto featured = DemoData::featuredDay;
    DemoData::featuredDay.reset();
    m.tourGo(11);
    // The selected day is kept as the start of the local day, not as the present moment.
    EXPECT_EQ(m.calSelected(), LocalCalendar::startOfDay(nowValue));
    EXPECT_EQ(m.calView(), CalView::day);
    DemoData::featuredDay = featured;

    m.tourGo(14);
    // A client is opened on purpose: step 15 shows the list, so it must clear both the selection
    // and the loaded detail.
    m.setClientSel(m.clients().front().id);
    m.tourGo(15);
    EXPECT_EQ(m.section(), AppSection::clients);
    EXPECT_FALSE(m.clientSel());
    EXPECT_FALSE(m.clientDetail());

    // Going back from another page to the expanded card finds its lists loaded.
    m.tourGo(7);
    // Counted before at() is used, so missing lists give a plain failure instead of an exception.
    ASSERT_EQ(m.revisionStats().count(DemoData::cardProject), 1u);
    EXPECT_FALSE(m.revisionStats().at(DemoData::cardProject).empty());
    EXPECT_FALSE(m.manualEntries().at(DemoData::cardProject).empty());
}

TEST_F(TourTest, TheFinalCardsWaysOut) {
    launchForTour();
    AppModel& m = model();
    controller->startTour();
    Store* demo = m.store();
    m.tourGo(17);
    TourFinalCard card(&m);
    card.resize(420, 420);
    card.show();

    QTest::mouseClick(card.backButton(), Qt::LeftButton);
    EXPECT_EQ(m.tourStep(), 16);
    // The card acts on the model and not on a step of its own, so this one card can be used again
    // after each move.
    m.tourGo(17);
    QTest::mouseClick(card.replayButton(), Qt::LeftButton);
    EXPECT_EQ(m.tourStep(), 0);
    // Replaying goes back to step 0 over the same demo database, just as a second startTour does.
    EXPECT_EQ(m.store(), demo);
    EXPECT_EQ(demoDatabases().size(), 1);

    // The client editor opens after the tour ended: the new client is the user's.
    m.tourGo(17);
    // The order matters: the tour ends before the editor opens. Otherwise the client typed in
    // below would go into the demo database and vanish with it.
    QTest::mouseClick(card.clientButton(), Qt::LeftButton);
    EXPECT_FALSE(m.demo());
    ASSERT_TRUE(controller->adminPanel);
    EXPECT_TRUE(controller->adminPanel->isVisible());
    AppController::ClientValues client;
    client.name = QStringLiteral("First client");
    EXPECT_TRUE(controller->saveClient(std::nullopt, client));
    bool mine = false;
    for (const Client& c : controller->store.clients()) mine |= c.name == QStringLiteral("First client");
    EXPECT_TRUE(mine);
}

TEST_F(TourTest, ScreenshotsOfTheMainWindowOnThreeSteps) {
    // Remembered because the switch is global; with animations off each step is grabbed as it
    // settles.
    const bool animated = Animations::enabled();
    Animations::setEnabled(false);
    launchForTour();
    AppModel& m = model();
    controller->startTour();
    const QString folder = QStringLiteral(TARNVELLE_ARTIFACTS_DIR "/onboarding");
    QDir().mkpath(folder);
    ASSERT_TRUE(controller->window);
    controller->window->resize(1180, 780);
    for (int step : {0, 10, 15}) {
        m.tourGo(step);
        runDelayed();
        for (bool dark : {true, false}) {
            Theme::ScopedAppearance appearance(dark);
            // A new appearance or step can post layout and paint work that posts more in turn, so
            // a few rounds run before the grab.
            for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
            const QImage shot = controller->window->grab().toImage();
            EXPECT_FALSE(shot.isNull());
            shot.save(folder + QStringLiteral("/tour-step-%1-%2.png").arg(step).arg(dark ? "dark" : "light"));
        }
    }

    // The closing card, hosted over a dimmed backdrop as the overlay shows it.
    m.tourGo(17);
    QWidget host;
    host.setAutoFillBackground(true);
    TourFinalCard* card = new TourFinalCard(&m, &host);
    card->setFixedWidth(400);
    card->adjustSize();
    card->move(60, 50);
    // The card stands at 60, 50 with a width of 400, which leaves 60 on both sides of the 520 and,
    // with 120 added to its height, 70 below it.
    host.resize(520, card->height() + 120);
    host.show();
    for (bool dark : {true, false}) {
        Theme::ScopedAppearance appearance(dark);
        QPalette pal = host.palette();
        pal.setColor(QPalette::Window, Theme::nsBG());
        host.setPalette(pal);
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
        host.grab().save(folder + QStringLiteral("/tour-final-card-%1.png").arg(dark ? "dark" : "light"));
    }
    // A lower bound on the height, to catch a card whose contents collapsed.
    EXPECT_GT(card->height(), 300);

    controller->endTour();
    Animations::setEnabled(animated);
}

TEST_F(TourTest, TheDemosPauseButtonLeavesTheRealPauseAsItWas) {
    launchForTour();
    AppModel& m = model();
    // Both starting values are needed: with just one, a tour that always ended paused, or always
    // running, could pass.
    for (bool pausedBefore : {false, true}) {
        SCOPED_TRACE(pausedBefore);
        m.setPausedValue(pausedBefore);
        controller->startTour();
        // The demo starts unpaused even if the user had paused, and the button below then changes
        // the demo's status alone.
        EXPECT_FALSE(m.paused());
        m.playPausePressed();
        EXPECT_EQ(m.status().state, TrackState::paused);
        EXPECT_EQ(m.status().project, DemoData::live);
        // The tracker's status meanwhile is marked by the real pause only.
        controller->handleStatus(statusFor(QStringLiteral("Ferry doc")));
        // The incoming status is kept for the end of the tour. With a real pause it is stored as
        // paused, otherwise as active, whatever the demo button did before.
        EXPECT_EQ(controller->lastRealStatus.state, pausedBefore ? TrackState::paused : TrackState::active);
        controller->endTour();
        // Ending brings back the pause and shows the status kept meanwhile, so the two agree
        // again.
        EXPECT_EQ(m.paused(), pausedBefore);
        EXPECT_EQ(m.status().state, pausedBefore ? TrackState::paused : TrackState::active);
    }
}

TEST_F(TourTest, EveryWayInStartsTheTour) {
    launchForTour();
    // Searches the direct entries of one menu by exact title and gives null if none fits, which
    // the callers use as the sign to look elsewhere or fail.
    auto findAction = [](QMenu* menu, const QString& title) -> QAction* {
        for (QAction* a : menu->actions())
            if (a->text() == title) return a;
        return nullptr;
    };
    const QString take = QStringLiteral("Take the Tour\u2026");
    const std::vector<std::pair<const char*, std::function<void()>>> ways{
        {"Help menu",
         [&] {
             QMenu* help = nullptr;
             for (QAction* a : controller->mainMenu->actions())
                 if (a->menu() && findAction(a->menu(), take)) help = a->menu();
             // A failed assertion leaves just this lambda; the checks in the loop below then fail
             // too, because no tour was started.
             ASSERT_TRUE(help);
             findAction(help, take)->trigger();
         }},
        {"welcome card",
         [&] {
             controller->showOnboarding();
             ASSERT_TRUE(controller->onboardingWindow);
             auto* card = controller->onboardingWindow->findChild<WelcomeCard*>();
             ASSERT_TRUE(card);
             card->tourButton()->click();
         }},
        {"introduction",
         [&] {
             controller->showResolveSetup();
             ASSERT_TRUE(controller->setupWindow);
             auto* intro = controller->setupWindow->findChild<IntroView*>();
             ASSERT_TRUE(intro && intro->tourButton());
             // The last step is gone to first, since that is where the introduction offers its
             // tour button.
             intro->go(IntroView::steps - 1);
             intro->tourButton()->click();
         }},
    };
    for (const auto& [name, way] : ways) {
        SCOPED_TRACE(name);
        way();
        // A way in may start the tour from a later event, after the card or sheet that was clicked
        // has finished its own handling.
        QCoreApplication::processEvents();
        EXPECT_TRUE(model().demo());
        EXPECT_EQ(model().tourStep(), 0);
        controller->endTour();
    }
}

// "New Revision…" starting now, during the tour: the revision goes to the demo data and the
// user's running segment is not split for it (no real segment ends for a revision).
TEST_F(TourTest, ARevisionStartedNowInTheTourLeavesTheRealSegmentRunning) {
    launchForTour();
    resolveShows = QStringLiteral("Ferry doc");
    const QString fuscript = QStringLiteral("/opt/resolve/libs/Fusion/fuscript");
    // A few ticks two seconds apart give the real tracker a running segment, the thing a revision
    // could split.
    for (int i = 0; i < 3; ++i) {
        controller->tracker().tick(true, fuscript, 0, 30, nowValue);
        nowValue += 2;
    }
    ASSERT_TRUE(controller->tracker().openSegment());
    // Counts in the user's store through the controller, so the result means the same during and
    // after a tour. Segments without a reason do not match.
    auto revisionSplits = [this] {
        int n = 0;
        for (const SegmentRow& r : controller->store.segments(0, 4e9))
            n += r.reason == std::optional<QString>(QStringLiteral("revision"));
        return n;
    };
    // Goes through the real sheet with its preset start of "now" and confirms with Return. Waiting
    // for the tracker's queue comes last, because a split may be written there and would otherwise
    // be missed by the counts that follow.
    auto startNow = [this, fuscript](const QString& project) {
        // The real tracker holds an open segment when the revision starts.
        nowValue += 2;
        controller->tracker().tick(true, fuscript, 0, 30, nowValue);
        ASSERT_TRUE(controller->tracker().openSegment());
        controller->showRevisionSheet(project, std::nullopt);
        ASSERT_TRUE(controller->adminPanel);
        QCoreApplication::processEvents();
        auto* sheet = qobject_cast<RevisionSheet*>(controller->adminPanel->contentView());
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->form()->mode(), RevisionStartMode::now);
        QTest::keyClick(sheet, Qt::Key_Return);
        QCoreApplication::processEvents();
        controller->tracker().waitForQueue();
    };

    controller->startTour();
    Store& demo = *model().store();
    // The demo data may come with revisions of its own, so the test looks for one more rather than
    // for a fixed number.
    const auto demoRevisions = demo.revisions(DemoData::live).size();
    EXPECT_EQ(revisionSplits(), 0);
    startNow(DemoData::live);
    EXPECT_EQ(demo.revisions(DemoData::live).size(), demoRevisions + 1);
    EXPECT_EQ(revisionSplits(), 0);
    // The user's database must not get the revision under the demo project's name either.
    EXPECT_TRUE(controller->store.revisions(DemoData::live).empty());
    controller->endTour();

    // Outside the tour the same sheet splits the running segment at the revision.
    startNow(QStringLiteral("Ferry doc"));
    EXPECT_EQ(controller->store.revisions(QStringLiteral("Ferry doc")).size(), 1u);
    EXPECT_EQ(revisionSplits(), 1);
}

TEST_F(TourTest, NothingOfTheTourReachesTheRealPreferencesAndAnExportSaysWhatItReads) {
    launchForTour();
    Settings& settings = Settings::shared();
    // A rate of 300 and "not by day" differ from the values saved during the tour, 450 and 460 by
    // the day, so a leak from either prompt would be seen.
    settings.setLastFilmDayRate(300);
    settings.setLastFilmByDay(false);
    settings.flush();
    // Taken as the raw stored value, so the comparison also holds when no project colour has been
    // set yet.
    const QVariant colorsBefore = settings.value(QStringLiteral("projectColors"));
    controller->startTour();
    ASSERT_TRUE(model().demo());

    // The demo project's details saved with a filming rate by the day and a colour.
    AppController::BudgetValues details;
    details.trimmedName = DemoData::rally;
    details.filmOn = true;
    details.filmByDay = true;
    details.filmRateValue = 450;
    details.colorIndex = 3;
    details.phases.filmOn = true;
    EXPECT_TRUE(controller->saveBudgetValues(DemoData::rally, false, details));
    AppController::ManualTimeValues time;
    time.project = DemoData::rally;
    time.category = Category::filming;
    time.byDay = true;
    time.rateValue = 460;
    time.startDate = nowValue - 7200;
    time.seconds = 3600;
    EXPECT_TRUE(controller->saveManualTime(time));
    EXPECT_EQ(settings.lastFilmDayRate(), 300);
    EXPECT_FALSE(settings.lastFilmByDay());
    EXPECT_EQ(settings.value(QStringLiteral("projectColors")), colorsBefore);

    // An export of a demo project: the user's own database has no such project.
    int panels = 0;
    // Stands in for the save dialog and answers as if it was cancelled. The count shows whether
    // the export got as far as asking for a file name.
    controller->savePanel = [&panels](const QString&, const QString&) -> std::optional<QString> {
        ++panels;
        return std::nullopt;
    };
    const std::size_t alertsBefore = alerts.size();
    controller->saveCSV(DemoData::rally);
    ASSERT_EQ(alerts.size(), alertsBefore + 1);
    EXPECT_EQ(alerts.back().title, QStringLiteral("Exports read your own data"));
    EXPECT_EQ(panels, 0);  // no empty file offered
    controller->endTour();
}
