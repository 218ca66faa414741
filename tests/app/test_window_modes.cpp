// The three window modes, the main window's and mini panel's frames, the pin, the mini
// panel's drag and the window delegate.

#include "test_controller_fixture.h"

#include "foundation/login_item.h"
#include "foundation/theme.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QTest>

#include <QScreen>

namespace {

class WindowModes : public ControllerTest {
protected:
    void SetUp() override {
        ControllerTest::SetUp();
        Settings::shared().setShowWithResolve(false);
        Settings::shared().setMode(Mode::full);
    }
};

TEST_F(WindowModes, AFirstLaunchOpensAtTheMinimumWidthCentred) {
    launch();
    MainWindow* w = controller->window;
    const int side = 196;  // the open side panel
    // The content gets these sizes; the in-window menu bar comes on top.
    const int bar = w->menuBarHeight();
    EXPECT_GT(bar, 10);
    EXPECT_EQ(w->minimumSize(), QSize(side + 740, 560 + bar));
    EXPECT_EQ(w->size(), QSize(side + 740, 760 + bar));
    EXPECT_EQ(w->centralWidget()->height() + bar, w->height());
    EXPECT_EQ(w->windowTitle(), "Tarnvelle");
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_LE(std::abs(w->frameGeometry().center().x() - screen.center().x()), 2);
}

TEST_F(WindowModes, TheFrameComesBackFromAnEarlierRun) {
    launch();
    controller->window->move(40, 50);
    controller->window->resize(1300, 900);
    controller->applicationWillTerminate();  // saves a frame whose delayed save is pending
    ASSERT_TRUE(MainWindow::savedFrame("MainWindow").has_value());
    EXPECT_EQ(MainWindow::savedFrame("MainWindow")->size(), QSize(1300, 900));
    controller.reset();
    launch();
    EXPECT_EQ(controller->window->size(), QSize(1300, 900));
    EXPECT_EQ(controller->window->pos(), QPoint(40, 50));
}

// A frame saved on a screen that has since gone keeps only its size: the window opens
// where it can be seen.
TEST_F(WindowModes, AFrameSavedOffEveryScreenKeepsTheWindowInSight) {
    Settings::shared().setValue(MainWindow::frameKey("MainWindow"),
                                QVariantMap{{"x", 50000}, {"y", 40000}, {"width", 1000}, {"height", 700}});
    launch();
    MainWindow* w = controller->window;
    EXPECT_EQ(w->size(), QSize(1000, 700));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(screen.intersects(w->frameGeometry()));
}

// A small screen (or a scale factor of 2): the size, the minimum size and a saved frame are
// limited to what the screen has room for, and the mini panel stays on it.
TEST_F(WindowModes, WindowsFitIntoASmallScreen) {
    const QRect area(0, 24, 900, 540);  // below a panel; narrower than the minimum width
    availableGeometryForTesting = [area](const QRect&) { return area; };
    const auto restore = qScopeGuard([] { availableGeometryForTesting = nullptr; });
    struct Case {
        const char* name;
        std::optional<QRect> savedFrame;
        std::optional<QPoint> miniOrigin;
    };
    const Case cases[] = {
        {"first launch", std::nullopt, std::nullopt},
        {"frame larger than the screen", QRect(500, 300, 1300, 900), QPoint(1900, 1100)},
        {"frame hanging off the bottom right", QRect(600, 400, 900, 500), QPoint(800, 500)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Settings::shared().remove(MainWindow::frameKey("MainWindow"));
        Settings::shared().setMiniOrigin(std::nullopt);
        if (c.savedFrame)
            Settings::shared().setValue(MainWindow::frameKey("MainWindow"),
                                        QVariantMap{{"x", c.savedFrame->x()},
                                                    {"y", c.savedFrame->y()},
                                                    {"width", c.savedFrame->width()},
                                                    {"height", c.savedFrame->height()}});
        if (c.miniOrigin) Settings::shared().setMiniOrigin(QPointF(*c.miniOrigin));
        controller.reset();
        launch();
        MainWindow* w = controller->window;
        EXPECT_EQ(w->minimumSize(), QSize(900, 540));
        EXPECT_EQ(w->size(), QSize(900, 540));
        EXPECT_EQ(w->pos(), area.topLeft());
        const QRect mini(controller->mini->pos(), controller->mini->size());
        EXPECT_TRUE(area.contains(mini)) << mini.x() << "," << mini.y();
    }
    // Fitted to the screen's edge, not moved further than needed.
    EXPECT_EQ(controller->mini->pos(), QPoint(900 - 230, 24 + 540 - 96));
    EXPECT_EQ(fitFrameInto(QRect(100, 100, 300, 200), area), QRect(100, 100, 300, 200));
    EXPECT_EQ(fitFrameInto(QRect(-50, 500, 300, 200), area), QRect(0, 364, 300, 200));

    // Opening the side panel widens the window, but never past the screen's edge.
    controller->model().setSidebar(SidebarMode::icons);
    controller->model().setSidebar(SidebarMode::open);
    QCoreApplication::processEvents();
    const QRect frame(controller->window->pos(), controller->window->size());
    EXPECT_TRUE(area.contains(frame)) << frame.width() << "x" << frame.height();
}

// "Hide" minimises the window; the full window (status menu, a second launch) brings it back.
TEST_F(WindowModes, TheFullWindowComesBackFromHide) {
    launch();
    controller->window->showMinimized();
    ASSERT_TRUE(controller->window->isMinimized());
    controller->setMode(Mode::mini);
    controller->setMode(Mode::full);
    EXPECT_FALSE(controller->window->isMinimized());
    EXPECT_TRUE(controller->window->isVisible());
}

TEST_F(WindowModes, EachModeShowsItsWindowAndIsRemembered) {
    launch();
    AppController& c = *controller;
    c.setMode(Mode::mini);
    EXPECT_FALSE(c.window->isVisible());
    EXPECT_TRUE(c.mini->isVisible());
    EXPECT_EQ(Settings::shared().mode(), Mode::mini);
    EXPECT_EQ(Settings::shared().lastVisibleMode(), Mode::mini);

    c.setMode(Mode::menubar);
    EXPECT_FALSE(c.window->isVisible());
    EXPECT_FALSE(c.mini->isVisible());
    EXPECT_EQ(Settings::shared().mode(), Mode::menubar);
    EXPECT_EQ(Settings::shared().lastVisibleMode(), Mode::mini);  // never the menu bar

    c.setMode(Mode::full);
    EXPECT_TRUE(c.window->isVisible());
    EXPECT_FALSE(c.mini->isVisible());
    EXPECT_EQ(Settings::shared().lastVisibleMode(), Mode::full);
}

TEST_F(WindowModes, AMiniTimerDragIsAnchoredWhereTheButtonWentDown) {
    launch();
    MiniPanel* m = controller->mini;
    const QPoint start = m->pos();
    // The press is at (500, 400); the first motion already reads (520, 410).
    cursor = {500, 400};
    QTest::mousePress(m, Qt::LeftButton, {}, QPoint(20, 20));
    cursor = {520, 410};
    QMouseEvent motion(QEvent::MouseMove, QPointF(40, 30), QPointF(m->mapToGlobal(QPoint(40, 30))), Qt::NoButton,
                       Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m, &motion);
    EXPECT_EQ(m->pos(), start + QPoint(20, 10));  // the whole way from the press
    QTest::mouseRelease(m, Qt::LeftButton, {}, QPoint(40, 30));
    EXPECT_FALSE(controller->dragStart.has_value());
}

TEST_F(WindowModes, ThePinSurvivesModeChanges) {
    launch();
    AppController& c = *controller;
    Settings::shared().setPinned(true);
    c.applyPin();
    EXPECT_TRUE(c.window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(c.window->joinsAllWorkspaces());
    c.setMode(Mode::mini);
    c.setMode(Mode::full);
    EXPECT_TRUE(c.window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(c.window->isVisible());
    Settings::shared().setPinned(false);
    c.applyPin();
    EXPECT_FALSE(c.window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(c.window->joinsAllWorkspaces());
    EXPECT_TRUE(c.window->isVisible());
}

TEST_F(WindowModes, LeavingTheFullWindowEndsTheTour) {
    launch();
    model().setDemo(true);
    controller->setMode(Mode::full);
    EXPECT_TRUE(model().demo());
    controller->setMode(Mode::mini);
    EXPECT_FALSE(model().demo());
}

TEST_F(WindowModes, ClosingTheMainWindowQuitsInsteadOfClosing) {
    launch();
    EXPECT_FALSE(controller->window->close());
    EXPECT_EQ(terminations, 1);
    EXPECT_TRUE(controller->window->isVisible());
}

// With the real termination: a close of the main window, and a quit request of the desktop
// (which first asks every window to close), both end the event loop and run the shutdown.
TEST_F(WindowModes, ClosingTheMainWindowEndsTheEventLoop) {
    for (bool viaQuit : {false, true}) {
        make();
        AppControllerOptions o = options();
        o.terminate = nullptr;
        controller = std::make_unique<AppController>(std::move(o));
        controller->applicationDidFinishLaunching();
        QCoreApplication::processEvents();
        AppController* c = controller.get();
        QObject guard;
        QMetaObject::Connection shutdown = QObject::connect(
            qApp, &QCoreApplication::aboutToQuit, &guard, [c] { c->applicationWillTerminate(); });
        QTimer::singleShot(0, &guard, [c, viaQuit] {
            if (viaQuit) QCoreApplication::quit();
            else c->window->close();
        });
        QTimer safety;  // only ends a hung loop; a working close ends it at once
        safety.setSingleShot(true);
        QObject::connect(&safety, &QTimer::timeout, [] { QCoreApplication::exit(2); });
        safety.start(10000);
        EXPECT_EQ(QCoreApplication::exec(), 0) << viaQuit;
        QObject::disconnect(shutdown);
        EXPECT_TRUE(c->tracker().stopping()) << viaQuit;
    }
}

TEST_F(WindowModes, TheMiniPanelFloatsAtTheTopRightAndFollowsTheDrag) {
    launch();
    MiniPanel* m = controller->mini;
    EXPECT_EQ(m->size(), QSize(230, 96));
    EXPECT_TRUE(m->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(m->windowFlags().testFlag(Qt::FramelessWindowHint));
    const QRect visible = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(m->pos(), QPoint(visible.x() + visible.width() - 250, visible.y() + 20));

    const QPoint start = m->pos();
    cursor = {500, 400};
    controller->dragMini();
    cursor = {530, 390};
    controller->dragMini();
    cursor = {420, 300};
    controller->dragMini();
    EXPECT_EQ(m->pos(), start + QPoint(-80, -100));
    controller->endDragMini();
    EXPECT_FALSE(controller->dragStart.has_value());
    ASSERT_TRUE(Settings::shared().miniOrigin().has_value());
    EXPECT_EQ(Settings::shared().miniOrigin()->toPoint(), start + QPoint(-80, -100));

    // A new drag starts from where the last one ended.
    cursor = {0, 0};
    controller->dragMini();
    cursor = {10, 10};
    controller->dragMini();
    EXPECT_EQ(m->pos(), start + QPoint(-70, -90));
    controller->endDragMini();

    controller->applicationWillTerminate();
    launch();
    // The drag ended above the top of the screen: the next launch opens the panel on it.
    EXPECT_EQ(Settings::shared().miniOrigin()->toPoint(), start + QPoint(-70, -90));
    EXPECT_EQ(controller->mini->pos(), QPoint(start.x() - 70, visible.y()));

    // Dragged back on screen, the panel opens where it was left.
    cursor = {0, 0};
    controller->dragMini();
    cursor = {-20, 300};
    controller->dragMini();
    controller->endDragMini();
    const QPoint left = controller->mini->pos();
    controller->applicationWillTerminate();
    launch();
    EXPECT_EQ(controller->mini->pos(), left);
}

TEST_F(WindowModes, MatchSystemResolvesToTheSystemAppearance) {
    launch();
    Settings::shared().setAppearance(Appearance::system);
    Theme::setSystemDarkProvider([] { return true; });
    EXPECT_EQ(controller->appAppearance(), Appearance::dark);
    Theme::setSystemDarkProvider([] { return false; });
    EXPECT_EQ(controller->appAppearance(), Appearance::light);
    Settings::shared().setAppearance(Appearance::dark);
    EXPECT_EQ(controller->appAppearance(), Appearance::dark);
    Theme::setSystemDarkProvider({});
}

// The desktop switches its colour scheme while the app runs: "System" follows at once, the
// application palette and the views with it; a chosen appearance stays.
TEST_F(WindowModes, MatchSystemFollowsTheDesktopWithoutARestart) {
    bool desktopDark = true;
    Theme::setSystemDarkProvider([&desktopDark] { return desktopDark; });
    const auto restore = qScopeGuard([] { Theme::setSystemDarkProvider({}); });
    Settings::shared().setAppearance(Appearance::system);
    launch();
    const auto windowColour = [](bool dark) {
        Theme::ScopedAppearance scope(dark);
        return Theme::nsBG();
    };
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), windowColour(true));
    int changes = 0;
    QObject::connect(&model(), &AppModel::changed, [&changes] { ++changes; });

    desktopDark = false;
    controller->systemAppearanceChanged();
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), windowColour(false));
    EXPECT_FALSE(Theme::isDark());
    EXPECT_GE(changes, 1);

    Settings::shared().setAppearance(Appearance::dark);
    controller->applyAppearance();
    desktopDark = true;
    changes = 0;
    desktopDark = false;
    controller->systemAppearanceChanged();
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), windowColour(true));
    EXPECT_EQ(changes, 0);
}

TEST_F(WindowModes, ClosingTheWelcomePanelClearsItsSlotAndRereadsItsChoices) {
    launch();
    PromptPanel* panel = controller->makePanel(controller->onboardingWindow, "Welcome");
    controller->delegateWindow(panel);
    controller->present(panel);
    Settings::shared().setShowWithResolve(false);
    model().setShowWithResolve(true);
    EXPECT_TRUE(panel->close());
    EXPECT_FALSE(controller->onboardingWindow);
    EXPECT_FALSE(model().showWithResolve());
    EXPECT_EQ(model().launchAtLogin(), LoginItem::isEnabled());

    PromptPanel* setup = controller->makePanel(controller->setupWindow, "Set up Resolve");
    controller->delegateWindow(setup);
    controller->present(setup);
    EXPECT_TRUE(setup->close());
    EXPECT_FALSE(controller->setupWindow);
}

}  // namespace
