// Prompts in front one at a time, with the keyboard; and the tour's tray step, whose bubble
// keeps the keyboard and its clicks while the popover shows beside it. Keys and clicks go in
// as the window system delivers them: to the window that has the focus.

#include "test_controller_fixture.h"
#include "test_status_fixture.h"

#include "app/menu_bar_popover.h"
#include "app/prompt_presenter.h"
#include "onboarding/tour_bubble.h"
#include "onboarding/tour_panel_view.h"
#include "onboarding/tour_steps.h"
#include "onboarding/welcome_card.h"
#include "platform/window_hints.h"
#include "onboarding/onboarding_buttons.h"
#include "wait_for.h"

#include <QApplication>
#include <QScreen>
#include <QTest>
#include <QWindow>

namespace {

void settle() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The window that has the keyboard holds `widget`.
bool hasKeyboard(QWidget* widget) {
    return widget && QGuiApplication::focusWindow() && QGuiApplication::focusWindow() == widget->window()->windowHandle();
}

void press(Qt::Key key) {
    ASSERT_TRUE(QGuiApplication::focusWindow());
    QTest::keyClick(QGuiApplication::focusWindow(), key);
    settle();
}

// A click at the widget's middle, through the window it is in.
void click(QWidget* widget) {
    ASSERT_TRUE(widget);
    QWindow* window = widget->window()->windowHandle();
    ASSERT_TRUE(window);
    QTest::mouseClick(widget, Qt::LeftButton);
    settle();
}

// A pop-up or a modal window another test left open would take every key and click.
void closePopups() {
    while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    for (int i = 0; i < 10 && QApplication::activeModalWidget(); ++i) QApplication::activeModalWidget()->hide();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible()) w->hide();
    settle();
}

}  // namespace

class PromptOrder : public ControllerTest {
  protected:
    void SetUp() override {
        ControllerTest::SetUp();
        closePopups();
    }
};

TEST_F(PromptOrder, ANewProjectAtTheFirstLaunchWaitsForTheWelcomePanelWhichKeepsTheKeyboard) {
    Settings::shared().setOnboarded(false);
    Settings::shared().setShowWithResolve(false);
    launch();
    settle();
    QPointer<PromptPanel> welcome = controller->onboardingWindow;
    ASSERT_TRUE(welcome && welcome->isVisible());
    EXPECT_TRUE(hasKeyboard(welcome));

    // Resolve reports a project never seen: its details prompt is built, and waits.
    controller->handleStatus(statusFor(QStringLiteral("Brand film")));
    settle();
    QPointer<PromptPanel> details = controller->budgetPanel;
    ASSERT_TRUE(details);
    EXPECT_EQ(details->windowTitle(), QStringLiteral("New project"));
    EXPECT_FALSE(details->isVisible());
    EXPECT_TRUE(PromptPresenter::waitsInTurn(details));
    EXPECT_TRUE(welcome->isVisible());
    EXPECT_TRUE(hasKeyboard(welcome));

    // The user answers the welcome panel ("Skip"): now the project's question comes, in front
    // and with the keyboard.
    auto* card = welcome->findChild<WelcomeCard*>();
    ASSERT_TRUE(card);
    card->actions().onSkip();
    settle();
    EXPECT_FALSE(welcome && welcome->isVisible());
    EXPECT_TRUE(Settings::shared().onboarded());
    ASSERT_TRUE(details);
    EXPECT_TRUE(details->isVisible());
    EXPECT_FALSE(PromptPresenter::waitsInTurn(details));
    EXPECT_TRUE(hasKeyboard(details));
    // Return reaches it: its primary button saves and closes it.
    press(Qt::Key_Return);
    ASSERT_TRUE(details);
    EXPECT_FALSE(details->isVisible());
    const std::optional<ProjectInfo> info = controller->store.projectInfo(QStringLiteral("Brand film"));
    ASSERT_TRUE(info);
    EXPECT_TRUE(info->asked);
}

TEST_F(PromptOrder, WithNothingOpenANewProjectShowsAtOnceAndAPromptTheUserOpensIsNotHeldBack) {
    launch();
    settle();
    // Nothing open: the details of a new project show at once, with the keyboard.
    controller->handleStatus(statusFor(QStringLiteral("Wedding")));
    settle();
    QPointer<PromptPanel> details = controller->budgetPanel;
    ASSERT_TRUE(details && details->isVisible());
    EXPECT_TRUE(hasKeyboard(details));

    // Asked for by the user ("Show Introduction…"), a prompt opens at once.
    controller->showOnboarding();
    settle();
    ASSERT_TRUE(controller->onboardingWindow && controller->onboardingWindow->isVisible());
    EXPECT_TRUE(hasKeyboard(controller->onboardingWindow));
}

// The tracker's first status can be handled before the launch's deferred step: the welcome
// panel still comes first, and the project's question after it.
TEST_F(PromptOrder, AtLaunchTheWelcomePanelComesFirstEvenWhenResolveReportsANewProjectBeforeIt) {
    Settings::shared().setOnboarded(false);
    Settings::shared().setShowWithResolve(false);
    make();
    controller->applicationWillFinishLaunching({});
    controller->applicationDidFinishLaunching();
    controller->handleStatus(statusFor(QStringLiteral("Brand film")));
    QPointer<PromptPanel> details = controller->budgetPanel;
    ASSERT_TRUE(details);
    EXPECT_FALSE(details->isVisible());
    settle();

    QPointer<PromptPanel> welcome = controller->onboardingWindow;
    ASSERT_TRUE(welcome && welcome->isVisible());
    ASSERT_TRUE(waitFor([&] { return hasKeyboard(welcome); }));
    ASSERT_TRUE(details);
    EXPECT_FALSE(details->isVisible());
    EXPECT_TRUE(PromptPresenter::waitsInTurn(details));
    EXPECT_EQ(PromptPresenter::openPrompts(), QList<PromptPanel*>{welcome.data()});

    // "Skip for now", clicked: the project's question follows, with the keyboard.
    auto* card = welcome->findChild<WelcomeCard*>();
    ASSERT_TRUE(card);
    click(card->skipButton());
    EXPECT_FALSE(welcome && welcome->isVisible());
    ASSERT_TRUE(details);
    ASSERT_TRUE(waitFor([&] { return details && details->isVisible() && hasKeyboard(details); }));
    EXPECT_EQ(PromptPresenter::openPrompts(), QList<PromptPanel*>{details.data()});
    // Escape reaches it: "Skip" marks the project as asked.
    press(Qt::Key_Escape);
    ASSERT_TRUE(details);
    EXPECT_FALSE(details->isVisible());
    const std::optional<ProjectInfo> info = controller->store.projectInfo(QStringLiteral("Brand film"));
    ASSERT_TRUE(info);
    EXPECT_TRUE(info->asked);
}

// "Welcome back" opens by itself: it waits behind the question the user has in front, keeps the
// figures frozen meanwhile, and then comes with the keyboard.
TEST_F(PromptOrder, WelcomeBackWaitsForTheQuestionInFrontAndThenTakesTheKeyboard) {
    launch();
    settle();
    controller->showNewProject();
    settle();
    QPointer<PromptPanel> details = controller->budgetPanel;
    ASSERT_TRUE(details && details->isVisible());
    ASSERT_TRUE(waitFor([&] { return hasKeyboard(details); }));

    controller->handleAway(QStringLiteral("Brand film"), Category::editing, nowValue - 600, nowValue);
    settle();
    QPointer<PromptPanel> away = controller->awayPanel;
    ASSERT_TRUE(away);
    EXPECT_EQ(away->windowTitle(), QStringLiteral("Welcome back"));
    EXPECT_FALSE(away->isVisible());
    EXPECT_TRUE(PromptPresenter::waitsInTurn(away));
    EXPECT_TRUE(details->isVisible());
    EXPECT_TRUE(hasKeyboard(details));
    // The question is pending: the clock keeps the hold, and the play button brings forward
    // the prompt in front instead of dropping the question.
    ASSERT_TRUE(model().awayHold());
    controller->clockTick();
    EXPECT_TRUE(model().awayHold());
    controller->bringAwayPromptToFront();
    settle();
    EXPECT_TRUE(model().awayHold());
    EXPECT_FALSE(away->isVisible());
    EXPECT_TRUE(hasKeyboard(details));

    // Escape closes the sheet in front; then "Welcome back" is in front, with the keyboard.
    press(Qt::Key_Escape);
    EXPECT_FALSE(details && details->isVisible());
    ASSERT_TRUE(waitFor([&] { return away && away->isVisible() && hasKeyboard(away); }));
    EXPECT_EQ(PromptPresenter::openPrompts(), QList<PromptPanel*>{away.data()});
    // Escape there is Discard.
    press(Qt::Key_Escape);
    EXPECT_FALSE(away && away->isVisible());
    EXPECT_FALSE(model().awayHold());
    ASSERT_TRUE(model().banner());
    EXPECT_TRUE(model().banner()->title.endsWith(QStringLiteral("away \u00B7 not counted")))
        << model().banner()->title.toStdString();
}

// A question replaced while it waits never shows: the later away period takes its place.
TEST_F(PromptOrder, AWaitingWelcomeBackReplacedByALaterOneShowsOnlyTheLaterOne) {
    launch();
    settle();
    controller->showNewProject();
    settle();
    QPointer<PromptPanel> details = controller->budgetPanel;
    ASSERT_TRUE(details && details->isVisible());
    controller->handleAway(QStringLiteral("Brand film"), Category::editing, nowValue - 900, nowValue - 600);
    settle();
    QPointer<PromptPanel> first = controller->awayPanel;
    controller->handleAway(QStringLiteral("Brand film"), Category::color, nowValue - 300, nowValue);
    settle();
    QPointer<PromptPanel> second = controller->awayPanel;
    ASSERT_TRUE(second);
    EXPECT_NE(first, second);
    EXPECT_TRUE(PromptPresenter::waitsInTurn(second));

    press(Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] { return second && second->isVisible() && hasKeyboard(second); }));
    EXPECT_FALSE(first && first->isVisible());
    EXPECT_EQ(PromptPresenter::openPrompts(), QList<PromptPanel*>{second.data()});
}

// The tour's tray step: the popover shows beside the bubble, and the bubble has the keyboard
// and its clicks.
class TourTrayStep : public ControllerTest {
  protected:
    void SetUp() override {
        ControllerTest::SetUp();
        closePopups();
        Settings::shared().setShowWithResolve(false);
        Settings::shared().setMode(Mode::full);
        AppControllerOptions o = options();
        o.statusItemEnabled = true;
        o.statusTray = tray;
        controller = std::make_unique<AppController>(std::move(o));
        controller->applicationWillFinishLaunching({});
        controller->applicationDidFinishLaunching();
        settle();
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        controller->window->setMinimumSize(100, 100);
        controller->window->setGeometry(screen.left() + 20, screen.top() + 60, 300, 360);
        settle();
        model().setDemo(true);
    }
    // Shows the tray step and waits until it is in place: the panel placed beside the popover,
    // both on screen, the bubble shown in it (it stays hidden while the page under the tour
    // still moves) and its window holding the keyboard (activation reaches the window system
    // as an event of its own, which a busy machine delivers later).
    TourBubble* trayStep() {
        const int last = int(Tour::steps().size()) - 2;
        EXPECT_EQ(Tour::steps()[size_t(last)].placement, TourPlacement::statusItem);
        model().tourGo(last);
        TourBubble* bubble = nullptr;
        const bool ready = waitFor([&] {
            if (!model().tourOutside() || !controller->tourPanel) return false;
            auto* view = controller->tourPanel->findChild<TourPanelView*>();
            bubble = view ? view->bubble() : nullptr;
            QWindow* window = bubble ? bubble->window()->windowHandle() : nullptr;
            return window && window->isExposed() && bubble->isVisible() && controller->menuPanel &&
                   controller->menuPanel->isVisible() && hasKeyboard(bubble);
        });
        EXPECT_TRUE(ready) << "the tray step never came in place with the keyboard";
        return ready ? bubble : nullptr;
    }
    std::shared_ptr<RecordingTray> tray = std::make_shared<RecordingTray>();
};

TEST_F(TourTrayStep, ReturnMovesOnWhileThePopoverShows) {
    TourBubble* bubble = trayStep();
    ASSERT_TRUE(bubble);
    ASSERT_TRUE(controller->menuPanel && controller->menuPanel->isVisible());
    EXPECT_FALSE(QApplication::activePopupWidget());
    EXPECT_TRUE(hasKeyboard(bubble));
    press(Qt::Key_Return);
    const std::optional<int> finalStep(int(Tour::steps().size()) - 1);
    EXPECT_TRUE(waitFor([&] {
        return model().tourStep() == finalStep && !(controller->menuPanel && controller->menuPanel->isVisible());
    })) << "step " << model().tourStep().value_or(-1);
}

TEST_F(TourTrayStep, OneClickOnNextMovesOn) {
    TourBubble* bubble = trayStep();
    ASSERT_TRUE(bubble);
    ASSERT_TRUE(controller->menuPanel && controller->menuPanel->isVisible());
    click(bubble->nextButton());
    const std::optional<int> finalStep(int(Tour::steps().size()) - 1);
    EXPECT_TRUE(waitFor([&] { return model().tourStep() == finalStep; })) << "step " << model().tourStep().value_or(-1);
}

// Without a compositor the popover is the card alone, opaque and shaped; with one, the card has
// its shadow's room around it. Its place on screen is the card's either way.
TEST_F(TourTrayStep, WithoutACompositorThePopoverHasNoClearMargin) {
    CompositorWatch::setForTesting(false);
    TourBubble* bubble = trayStep();
    ASSERT_TRUE(bubble);
    MenuBarPopover* popover = controller->menuPanel;
    ASSERT_TRUE(popover && popover->isVisible());
    EXPECT_FALSE(popover->composited());
    EXPECT_EQ(popover->cardRect().topLeft(), QPointF(0, 0));
    EXPECT_EQ(popover->size(), popover->cardRect().size().toSize());
    EXPECT_FALSE(popover->mask().isEmpty());
    popover->grab().save(QStringLiteral(TARNVELLE_ARTIFACTS_DIR "/popover-opaque.png"));

    // A compositor starts: the shadow's room comes back, the card stays where it was.
    const QPoint card = popover->mapToGlobal(popover->cardRect().topLeft().toPoint());
    CompositorWatch::setForTesting(true);
    settle();
    EXPECT_TRUE(popover->composited());
    EXPECT_EQ(popover->cardRect().left(), MenuBarPopover::shadowMargin);
    EXPECT_EQ(popover->mapToGlobal(popover->cardRect().topLeft().toPoint()), card);
    EXPECT_TRUE(popover->mask().isEmpty());
    CompositorWatch::setForTesting(std::nullopt);
}
