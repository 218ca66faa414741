/*
 * Drives the tray popover through the controller and checks what its view shows for a given
 * tracker status, and what its buttons set off. Tests feed a status, open the popover with
 * `open()`, put figures straight into the model, and call `settle()` before they read the labels,
 * because the view re-reads the model later in the event loop. Figures set by hand go in after the
 * opening, which refreshes them and would overwrite earlier ones. `open()` is a toggle, so a
 * popover still showing has to be closed before it is called again.
 */
#include "test_status_fixture.h"

#include "app/menu_bar_popover.h"
#include "foundation/durations.h"
#include "foundation/money.h"
#include "foundation/theme.h"
#include "model/stats_types.h"
#include "ui/kit/animations.h"
#include "ui/kit/category_bar.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/kit_label.h"
#include "ui/kit/pause_button.h"
#include "ui/kit/progress_ring.h"
#include "ui/kit/pulse_dot.h"

#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

namespace {

// Puts the whole time into the editing category, so the category times add up to `seconds`; a test
// that needs a mixed bar or a client sets `cats` or `client` afterwards.
ProjectStat stat(const QString& name, double seconds, double money, bool live = false) {
    ProjectStat s;
    s.name = name;
    s.seconds = seconds;
    s.money = money;
    s.cats = {{Category::editing, seconds}};
    s.isLive = live;
    return s;
}

}  // namespace

class PopoverTest : public StatusTest {
  protected:
    // Toggles, so it must start from a closed popover: with one showing, the call would close it
    // and the expectation fail. The view belongs to the popover, so the reference is good only
    // until that popover is replaced.
    MenuPanelView& open() {
        controller->toggleMenuPanel();
        EXPECT_TRUE(controller->menuPanel && controller->menuPanel->isVisible());
        return *controller->menuPanel->view();
    }
    // Lets the view's coalesced re-read run.
    static void settle() {
        // The second pass picks up events that the first one posted. Deferred deletes need the
        // explicit call, since `processEvents()` outside a running event loop leaves them queued.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

TEST_F(PopoverTest, AClickOnTheItemWhileShownClosesItAndTheNextOneBuildsANewOne) {
    status(TrackState::off, std::nullopt, 0);
    open();
    // A `QPointer` turns null when its object is deleted, which lets the test tell a popover that
    // is merely hidden from one that is gone.
    QPointer<MenuBarPopover> first = controller->menuPanel;
    EXPECT_TRUE(controller->panelClickMonitor);
    EXPECT_TRUE(controller->panelResignObserver);
    EXPECT_TRUE(controller->panelCloseObserver);

    controller->statusClicked(Qt::LeftButton);
    // Closing only hides the popover: `first` is still a live object here, and goes away once a
    // new one has taken its place.
    EXPECT_FALSE(first->isVisible());
    // Every close removes the watchers.
    EXPECT_FALSE(controller->panelClickMonitor);
    EXPECT_FALSE(controller->panelCloseObserver);

    controller->statusClicked(Qt::LeftButton);
    ASSERT_TRUE(controller->menuPanel);
    EXPECT_NE(controller->menuPanel.data(), first.data());
    EXPECT_TRUE(controller->menuPanel->isVisible());
    settle();
    EXPECT_FALSE(first);  // the closed one is dropped when replaced

    // Its card hangs below the item, centred under it and inside the screen; the window
    // around the card leaves room for the shadow.
    const QRectF card = controller->menuPanel->cardRect();
    // `cardRect()` is in the window's own coordinates, so the window's top left is added to get
    // the card's place on the screen, where the tray item's rectangle can be compared with it.
    const QRect frame(controller->menuPanel->geometry().topLeft() + card.topLeft().toPoint(), card.size().toSize());
    EXPECT_GT(frame.top(), tray->where.bottom());
    EXPECT_EQ(frame.width(), MenuPanelView::panelWidth);
    EXPECT_EQ(card.left(), MenuBarPopover::shadowMargin);

    // A second set of watchers never stays behind.
    const QPointer<QObject> oldMonitor = controller->panelClickMonitor;
    const QPointer<QObject> oldResign = controller->panelResignObserver;
    // Called while the first set is still installed, so it has to remove that set before it adds
    // its own; otherwise one outside click would be handled twice.
    controller->watchOutsideClicks(controller->menuPanel);
    settle();
    EXPECT_FALSE(oldMonitor);
    EXPECT_FALSE(oldResign);
    EXPECT_TRUE(controller->panelClickMonitor);
    controller->closeMenuPanel();
    controller->closeMenuPanel();  // closing a closed popover has no effect
    EXPECT_FALSE(controller->menuPanel->isVisible());
}

// A tray item in a screen corner: the popover's whole window, shadow included, stays on the
// screen.
TEST_F(PopoverTest, InACornerTheWholePopoverStaysOnTheScreen) {
    status(TrackState::off, std::nullopt, 0);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The two right-hand corners are moved in by the item's 24 pixels so that the item itself lies
    // on the screen; at the top left it can start exactly in the corner.
    for (const QPoint corner : {screen.topRight() + QPoint(-24, 0), screen.bottomRight() - QPoint(24, 24),
                                screen.topLeft()}) {
        tray->where = QRect(corner, QSize(24, 24));
        open();
        const QRect frame = controller->menuPanel->frameGeometry();
        EXPECT_TRUE(screen.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width();
        // Without this close, the next `open()` would toggle the popover shut instead of placing
        // it at the new corner.
        controller->closeMenuPanel();
        settle();
    }
}

TEST_F(PopoverTest, LiveBlockShowsTheProjectRingAndTimer) {
    status(TrackState::active, QStringLiteral("Promo"), 3723);
    controller->clockTick();
    model().setLiveBudget(BudgetSummary{10, 50, 4, false});
    MenuPanelView& view = open();
    model().setLiveBudget(BudgetSummary{10, 50, 4, false});  // the opening refreshed the figures
    settle();

    EXPECT_TRUE(view.liveBlock()->isVisibleTo(&view));
    EXPECT_FALSE(view.idleBlock()->isVisibleTo(&view));
    EXPECT_EQ(view.projectName()->text(), QStringLiteral("Promo"));
    EXPECT_EQ(view.subline()->text(), QString());
    RevisionStat revision;
    revision.title = QStringLiteral("R1");
    model().setLiveRevision(revision);
    settle();
    EXPECT_EQ(view.subline()->text(), QStringLiteral("R1"));
    EXPECT_EQ(view.stateText()->text(), QStringLiteral("Editing"));
    EXPECT_TRUE(view.stateDot()->active());
    // 3723 seconds are 3600 + 2 × 60 + 3, hence 1:02:03.
    EXPECT_EQ(view.timer()->text(), QStringLiteral("1:02:03"));
    ASSERT_TRUE(view.pauseButton());
    EXPECT_FALSE(view.pauseButton()->paused());
    // The expected text comes from the same `line()`, so this checks that the summary reaches the
    // label, not how it is worded.
    EXPECT_EQ(view.budgetLine()->text(), BudgetSummary({10, 50, 4, false}).line());
    EXPECT_EQ(view.budgetLine()->color(), Theme::positive());
    // The first 26 characters are the fixed wording with its trailing space; the figure behind it
    // is left out of the check.
    EXPECT_EQ(view.allTime()->text().left(26), QStringLiteral("All time on this project: "));

    // Without budget hours: an empty ring in the dim colour, the earnings line muted.
    model().setLiveBudget(BudgetSummary{0, 50, 2, false});
    settle();
    EXPECT_EQ(view.budgetLine()->color(), Theme::muted());
    EXPECT_EQ(view.budgetLine()->text(), BudgetSummary({0, 50, 2, false}).line());

    // The timer keeps moving with the clock while the popover is open.
    now += 1.2;
    controller->clockTick();
    settle();
    EXPECT_EQ(view.timer()->text(), QStringLiteral("1:02:04"));
}

TEST_F(PopoverTest, ACompletedProjectShowsTheDoneButtonThatReopensIt) {
    model().store()->createProjectByHand(QStringLiteral("Promo"));
    model().store()->setCompleted(QStringLiteral("Promo"), now - 60);
    status(TrackState::completed, QStringLiteral("Promo"), 100);
    MenuPanelView& view = open();
    ASSERT_TRUE(view.doneButton());
    EXPECT_FALSE(view.pauseButton());
    view.doneButton()->click();
    EXPECT_FALSE(model().isCompleted(QStringLiteral("Promo")));

    // The next status of the reopened project puts the pause button back into the ring.
    status(TrackState::idle, QStringLiteral("Promo"), 100);
    settle();
    // The ring's button is fetched again after each status, because the done and pause buttons
    // take each other's place and the one not in use is null.
    ASSERT_TRUE(view.pauseButton());
    EXPECT_TRUE(view.pauseButton()->paused());  // not counting: shows play
    EXPECT_EQ(view.ring()->content(), view.pauseButton());
}

TEST_F(PopoverTest, WithoutAProjectTheTrackersMessageShowsAndNoAllTimeText) {
    status(TrackState::off, std::nullopt, 0);
    MenuPanelView& view = open();
    EXPECT_FALSE(view.liveBlock()->isVisibleTo(&view));
    EXPECT_TRUE(view.idleBlock()->isVisibleTo(&view));
    EXPECT_EQ(view.idleMessage()->text(), QStringLiteral("No project open in Resolve"));
    EXPECT_FALSE(view.allTime()->isVisibleTo(&view));
    EXPECT_EQ(view.stateText()->text(), capitalizedLabel(model().stateLabel()));
    EXPECT_FALSE(view.projectsBlock()->isVisibleTo(&view));
}

TEST_F(PopoverTest, TodayBoxesAndTheFirstFourProjectsOfToday) {
    status(TrackState::active, QStringLiteral("B"), 100);
    MenuPanelView& view = open();

    // 59 seconds are less than a full minute and show as 0m: minutes are cut off, not rounded up.
    model().setTodayTotal(59);
    model().setEarnedToday(0);
    settle();
    EXPECT_EQ(view.todayValue()->text(), QStringLiteral("0m"));
    EXPECT_EQ(view.earnedValue()->text(), money(0));
    EXPECT_EQ(view.earnedValue()->color(), Theme::text());
    model().setTodayTotal(3600);
    model().setEarnedToday(120);
    settle();
    EXPECT_EQ(view.todayValue()->text(), QStringLiteral("1h 00m"));
    EXPECT_EQ(view.earnedValue()->color(), Theme::positive());

    // Five projects: four rows, the bars measured against the largest of all five.
    model().setTodayProjects({stat(QStringLiteral("A"), 1000, 0), stat(QStringLiteral("B"), 500, 80, true),
                              stat(QStringLiteral("C"), 250, 0), stat(QStringLiteral("D"), 100, 0),
                              stat(QStringLiteral("E"), 2000, 10)});
    settle();
    EXPECT_EQ(view.shownProjectRows(), 4);
    // Held by reference and read again after the later update, so the rows seen below are the
    // view's current ones.
    const auto& rows = view.projectRows();
    EXPECT_EQ(rows[0].name->text(), QStringLiteral("A"));
    // E is fifth and gets no row, yet its 2000 seconds set the scale: A is 1000 / 2000 = 0.5 and B
    // is 500 / 2000 = 0.25.
    EXPECT_DOUBLE_EQ(rows[0].fraction, 0.5);
    EXPECT_DOUBLE_EQ(rows[1].fraction, 0.25);
    EXPECT_EQ(rows[0].money->text(), QStringLiteral("\u2013"));
    EXPECT_EQ(rows[0].money->color(), Theme::dim());
    EXPECT_EQ(rows[1].money->text(), money(80));
    EXPECT_EQ(rows[1].money->color(), Theme::positive());
    EXPECT_EQ(rows[1].time->text(), fmtHM(500));
    EXPECT_TRUE(rows[1].dot->active());  // the live project pulses while counting
    EXPECT_FALSE(rows[0].dot->active());

    // Tiny totals divide by one, not by the largest.
    model().setTodayProjects({stat(QStringLiteral("A"), 0.5, 0)});
    settle();
    EXPECT_EQ(view.shownProjectRows(), 1);
    // 0.5 / 1 = 0.5; measured against itself, half a second would fill the whole bar.
    EXPECT_DOUBLE_EQ(rows[0].fraction, 0.5);
}

TEST_F(PopoverTest, ButtonsCloseThePopoverAndReachTheModesAndPages) {
    auto hooks = std::make_shared<AppControllerHooks>();
    std::vector<Mode> modes;
    // Records the requested mode instead of switching windows, so the loop can compare exactly
    // what each button asked for.
    hooks->setMode = [&](Mode m) { modes.push_back(m); };
    model().setController(hooks);
    status(TrackState::off, std::nullopt, 0);

    struct Case {
        const char* what;
        std::function<void(MenuPanelView&)> press;
        Mode mode;
        bool closes;
    };
    // Settings stays last: the section it selects is checked after the loop.
    const Case cases[] = {
        {"full window", [](MenuPanelView& v) { v.fullButton()->click(); }, Mode::full, true},
        {"mini timer", [](MenuPanelView& v) { v.miniButton()->click(); }, Mode::mini, true},
        {"settings", [](MenuPanelView& v) { v.settingsButton()->click(); }, Mode::full, true},
    };
    for (const Case& c : cases) {
        modes.clear();
        MenuPanelView& view = open();
        c.press(view);
        EXPECT_EQ(modes, std::vector<Mode>{c.mode}) << c.what;
        EXPECT_EQ(controller->menuPanel->isVisible(), !c.closes) << c.what;
    }
    EXPECT_EQ(model().section(), AppSection::settings);

    MenuPanelView& view = open();
    view.quitButton()->click();
    EXPECT_EQ(terminations, 1);
    EXPECT_EQ(view.newProjectButton()->title(), QStringLiteral("\uFF0B New project"));
    // The hook captures the local `modes` by reference, so the model must let go of it before the
    // test returns.
    model().setController({});
}

TEST_F(PopoverTest, ANewAppearanceReachesAnOpenPopoverAtOnce) {
    Settings::shared().setAppearance(Appearance::dark);
    status(TrackState::off, std::nullopt, 0);
    MenuPanelView& view = open();
    EXPECT_EQ(view.idleMessage()->palette().color(QPalette::WindowText), Theme::color(Theme::ThemeColor::dim, true));
    Settings::shared().setAppearance(Appearance::light);
    // No `settle()` follows: the new colours have to be in place when this call returns.
    controller->applyPopoverAppearance();
    EXPECT_EQ(view.idleMessage()->palette().color(QPalette::WindowText), Theme::color(Theme::ThemeColor::dim, false));
}

TEST(PopoverLabels, StateLabelsAreCapitalisedWordByWord) {
    EXPECT_EQ(capitalizedLabel(QStringLiteral("EDITING")), QStringLiteral("Editing"));
    EXPECT_EQ(capitalizedLabel(QStringLiteral("PAUSED \u00B7 IDLE")), QStringLiteral("Paused \u00B7 Idle"));
    EXPECT_EQ(capitalizedLabel(QStringLiteral("NOT TRACKING")), QStringLiteral("Not Tracking"));
    EXPECT_EQ(capitalizedLabel(QString()), QString());
}

TEST_F(PopoverTest, Screenshot) {
    // A still picture needs the final state, not a frame halfway through an animation. The switch
    // is global, so it is turned on again below for the tests that follow.
    Animations::setEnabled(false);
    status(TrackState::active, QStringLiteral("Harbour Lights – teaser"), 5025);
    controller->clockTick();
    MenuPanelView& view = open();
    model().setLiveBudget(BudgetSummary{10, 60, 7.5, false});
    model().setTodayTotal(9000);
    model().setEarnedToday(312.5);
    ProjectStat other = stat(QStringLiteral("Northwind spot"), 3200, 0);
    other.client = QStringLiteral("Northwind");
    other.cats = {{Category::color, 2000}, {Category::audio, 1200}};
    ProjectStat live = stat(QStringLiteral("Harbour Lights – teaser"), 5025, 312.5, true);
    live.cats = {{Category::editing, 4000}, {Category::fusion, 1025}};
    model().setTodayProjects({live, other});
    settle();
    // `save()` does not create missing folders and would fail without this.
    QDir().mkpath(QStringLiteral(TARNVELLE_ARTIFACTS_DIR));
    EXPECT_TRUE(controller->menuPanel->grab().save(QStringLiteral(TARNVELLE_ARTIFACTS_DIR "/popover.png")));
    EXPECT_GT(view.height(), 300);
    Animations::setEnabled(true);
    // Rows that stay on screen take their new names' widths.
    model().setTodayProjects({other, live});
    settle();
    EXPECT_EQ(view.projectRows()[0].name->shownText(), QStringLiteral("Northwind spot"));
    // This row showed the shorter "Northwind spot" before the swap; a width kept from that name
    // could cut this one off, which `shownText()` would reveal.
    EXPECT_EQ(view.projectRows()[1].name->shownText(), QStringLiteral("Harbour Lights – teaser"));
    EXPECT_EQ(view.projectRows()[0].client->shownText(), QStringLiteral("Northwind"));
}
