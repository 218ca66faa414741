// The controller's tour panel: beside the main window for the steps whose bubble sits outside
// it, following the window, hidden (and kept) for the steps inside it, gone with the tour; and
// the main window's overlay while a step shows.

#include "test_controller_fixture.h"

#include "onboarding/tour_bubble.h"
#include "onboarding/tour_overlay.h"
#include "onboarding/tour_panel_view.h"
#include "ui/main/main_view.h"

#include <QLayout>
#include <QScreen>

namespace {

void settle() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

}  // namespace

class TourPanel : public ControllerTest {
  protected:
    void SetUp() override {
        ControllerTest::SetUp();
        Settings::shared().setShowWithResolve(false);
        Settings::shared().setMode(Mode::full);
    }
    // Launches with a small main window at the screen's top left (room beside it) and a tour.
    MainWindow* launchSmallWithTour() {
        launch();
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        MainWindow* w = controller->window;
        w->setMinimumSize(100, 100);
        w->setGeometry(screen.left() + 20, screen.top() + 20, 300, 360);
        settle();
        model().setDemo(true);
        return w;
    }
    void step(int n) {
        model().setTourStep(n);
        controller->updateTourPanel();
        settle();
    }
};

TEST_F(TourPanel, SitsBesideTheWindowFollowsItAndHidesForStepsInside) {
    MainWindow* w = launchSmallWithTour();

    step(10);  // the week calendar: beside the window
    QPointer<QWidget> panel = controller->tourPanel;
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(model().tourOutside());
    EXPECT_FALSE(model().tourArrowX());
    const QRect frame = w->frameGeometry();
    EXPECT_EQ(panel->x(), frame.x() + frame.width() - 6);
    EXPECT_NEAR(panel->geometry().center().y(), frame.center().y(), 1.0);
    ASSERT_TRUE(panel->findChild<TourPanelView*>());
    EXPECT_EQ(panel->findChild<TourPanelView*>()->shownStep(), 10);

    // The window moves, the panel goes with it.
    w->move(w->x() + 40, w->y());
    settle();
    EXPECT_EQ(panel->x(), w->frameGeometry().x() + w->frameGeometry().width() - 6);

    // A step inside the window hides the panel but keeps it for later.
    step(0);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(model().tourOutside());
    step(11);
    EXPECT_EQ(controller->tourPanel, panel);
    EXPECT_TRUE(panel->isVisible());

    // The tour is over: the panel is gone.
    model().setDemo(false);
    controller->updateTourPanel();
    settle();
    EXPECT_FALSE(controller->tourPanel);
    EXPECT_FALSE(panel);
}

// After the shoot step's panel with its example, the next panel step is sized to its own
// bubble, not left at the height of the one before.
TEST_F(TourPanel, EachPanelStepIsSizedToItsOwnContent) {
    launchSmallWithTour();
    step(6);  // "A shoot is days": the bubble and the filming example
    QPointer<QWidget> panel = controller->tourPanel;
    ASSERT_TRUE(panel && panel->isVisible());
    const int withExample = panel->height();
    for (const int next : {7, 10}) step(next);  // inside, then the week calendar beside the window
    ASSERT_TRUE(panel->isVisible());
    auto* view = panel->findChild<TourPanelView*>();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->shownStep(), 10);
    EXPECT_EQ(panel->height(), view->sizeHint().height());
    EXPECT_LT(panel->height(), withExample - 150);
    // The bubble itself fills the panel but for the arrow's room and the shadow's margin.
    EXPECT_LE(panel->height() - view->bubble()->height(), 6 + 10 + 26 + 2);
}

TEST_F(TourPanel, StaysInsideWhenNeitherSideHasRoom) {
    launch();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    MainWindow* w = controller->window;
    w->setMinimumSize(100, 100);
    w->setGeometry(screen.adjusted(8, 8, -8, -8));
    settle();
    model().setDemo(true);
    step(14);
    EXPECT_FALSE(model().tourOutside());
    ASSERT_TRUE(controller->tourPanel);
    EXPECT_FALSE(controller->tourPanel->isVisible());
}

TEST_F(TourPanel, TheMainWindowCarriesTheOverlayWhileAStepShows) {
    launch();
    QLayoutItem* item = controller->window->pageArea()->layout()->itemAt(0);
    auto* view = item ? dynamic_cast<MainView*>(item->widget()) : nullptr;
    ASSERT_TRUE(view);
    model().setDemo(true);
    model().setTourStep(3);
    settle();
    ASSERT_TRUE(qobject_cast<TourOverlay*>(view->tourOverlay()));
    EXPECT_EQ(view->tourOverlay()->geometry(), view->rect());
    model().setTourStep(std::nullopt);
    settle();
    EXPECT_FALSE(view->tourOverlay());
}
