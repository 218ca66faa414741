// The status item follows the trays that come and go: a panel that starts after the
// application, an X11 tray standing in for a missing watcher, and the mini timer standing in
// for any tray without ever replacing the user's mode.

#include "test_controller_fixture.h"

#include "app/tray_host.h"
#include "fake_status_watcher.h"

#include <QAction>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

namespace {

// An X11 tray that shows whatever it is given.
class FakeXTray : public StatusTray {
  public:
    explicit FakeXTray(int* alive) : alive_(alive) { ++*alive_; }
    ~FakeXTray() override { --*alive_; }
    bool isShown() const override { return !icon.isNull(); }
    void setIcon(const QImage& image) override { icon = image; }
    void setLabel(const QString&) override {}
    void setToolTip(const QString&, const QString&) override {}
    void setMenu(const std::vector<StatusMenuItem>&) override {}
    QImage icon;

  private:
    int* alive_;
};

class TrayTest : public ControllerTest {
  protected:
    void SetUp() override {
        ControllerTest::SetUp();
        Settings::shared().setShowWithResolve(false);
    }
    // Launches with a tray host on the private bus; `xTray` says whether an X11 tray runs.
    void launchWithHost() {
        TrayHost::Parts parts;
        parts.item = std::make_shared<StatusNotifierItem>(QStringLiteral("Tarnvelle"), f.itemBus);
        parts.fallbackAvailable = [this] { return xTray; };
        parts.makeFallback = [this] { return std::make_unique<FakeXTray>(&xTrays); };
        parts.pollMs = 20;
        host = std::make_shared<TrayHost>(std::move(parts));
        AppControllerOptions o = options();
        o.statusItemEnabled = true;
        o.statusTray = host;
        controller = std::make_unique<AppController>(std::move(o));
        controller->applicationDidFinishLaunching();
        QCoreApplication::processEvents();
    }

    StatusWatcherBus f;
    std::shared_ptr<TrayHost> host;
    bool xTray = false;
    int xTrays = 0;
};

bool haveDaemon() { return !QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty(); }

TEST_F(TrayTest, APanelStartingLateGetsTheItemAndTheStandInGoes) {
    if (!haveDaemon()) GTEST_SKIP() << "dbus-daemon is not installed";
    ASSERT_TRUE(f.setUp());
    Settings::shared().setMode(Mode::menubar);
    Settings::shared().setLastVisibleMode(Mode::full);
    launchWithHost();
    // No tray at all yet: the mini timer stands in, the chosen mode stays.
    QTRY_VERIFY_WITH_TIMEOUT(controller->mini->isVisible(), 20000);
    EXPECT_EQ(host->showing(), TrayHost::Showing::none);
    EXPECT_EQ(Settings::shared().mode(), Mode::menubar);
    EXPECT_EQ(Settings::shared().lastVisibleMode(), Mode::full);

    // An X11 tray appears: the item shows there, with its icon set before it shows.
    xTray = true;
    QTRY_COMPARE_WITH_TIMEOUT(host->showing(), TrayHost::Showing::fallback, 20000);
    EXPECT_EQ(xTrays, 1);
    EXPECT_FALSE(controller->mini->isVisible());

    // The panel's watcher starts seconds later: the item registers and moves over to it.
    ASSERT_TRUE(f.startWatcher());
    QTRY_COMPARE_WITH_TIMEOUT(host->showing(), TrayHost::Showing::item, 20000);
    EXPECT_EQ(f.watcher.registered.size(), 1);
    EXPECT_EQ(xTrays, 0);
    EXPECT_FALSE(controller->mini->isVisible());

    // Every tray goes away: the stand-in comes back, the mode is still the user's.
    xTray = false;
    f.stopWatcher();
    QTRY_VERIFY_WITH_TIMEOUT(controller->mini->isVisible(), 20000);
    EXPECT_EQ(Settings::shared().mode(), Mode::menubar);
    EXPECT_EQ(Settings::shared().lastVisibleMode(), Mode::full);
}

TEST_F(TrayTest, TheItemsTooltipHoldsTheLiveTimeForTraysThatDrawNoLabel) {
    // xfce4-panel and KDE show the item's icon and tooltip, never its label.
    if (!haveDaemon()) GTEST_SKIP() << "dbus-daemon is not installed";
    ASSERT_TRUE(f.setUp());
    ASSERT_TRUE(f.startWatcher());
    auto item = std::make_shared<StatusNotifierItem>(QStringLiteral("Tarnvelle"), f.itemBus);
    AppControllerOptions o = options();
    o.statusItemEnabled = true;
    o.statusTray = item;
    controller = std::make_unique<AppController>(std::move(o));
    controller->createStatusItem();
    QTRY_VERIFY_WITH_TIMEOUT(item->isShown(), 20000);

    TrackerStatus counting = statusFor(QStringLiteral("Hochzeit Müller"));
    counting.at = nowValue;
    counting.today[Category::editing] = 3723;
    model().setStatus(counting);
    controller->clockTick();
    const auto toolTip = [&] {
        return readToolTip(readItemProperty(f.hostBus, item->serviceName(), QStringLiteral("ToolTip")));
    };
    SeenToolTip tip = toolTip();
    EXPECT_EQ(tip.title, QStringLiteral("Tarnvelle"));
    EXPECT_TRUE(tip.body.startsWith(QStringLiteral("1:02:03<br/>"))) << tip.body.toStdString();
    EXPECT_TRUE(tip.body.contains(QStringLiteral("Hochzeit Müller"))) << tip.body.toStdString();

    // Five seconds on, the host is told and reads the new time.
    QAction announced;
    QSignalSpy announcements(&announced, &QAction::triggered);
    ASSERT_TRUE(f.hostBus.connect(item->serviceName(), QStringLiteral("/StatusNotifierItem"),
                                  QStringLiteral("org.kde.StatusNotifierItem"), QStringLiteral("NewToolTip"),
                                  &announced, SLOT(trigger())));
    nowValue += 5;
    controller->clockTick();
    QTRY_VERIFY_WITH_TIMEOUT(announcements.count() >= 1, 20000);
    tip = toolTip();
    EXPECT_TRUE(tip.body.startsWith(QStringLiteral("1:02:08<br/>"))) << tip.body.toStdString();
    EXPECT_EQ(readItemProperty(f.hostBus, item->serviceName(), QStringLiteral("XAyatanaLabel")).toString(),
              QStringLiteral("1:02:08"));
}

TEST_F(TrayTest, TheUsersModeOutlivesATraylessStart) {
    // A start without any tray stands the mini timer in for the menu bar...
    Settings::shared().setMode(Mode::menubar);
    AppControllerOptions o = options();
    o.statusItemEnabled = true;
    o.statusTray = std::make_shared<TrayHost>(TrayHost::Parts{});
    controller = std::make_unique<AppController>(std::move(o));
    controller->applicationDidFinishLaunching();
    QCoreApplication::processEvents();
    EXPECT_TRUE(controller->mini->isVisible());
    controller->applicationWillTerminate();
    controller.reset();
    EXPECT_EQ(Settings::shared().mode(), Mode::menubar);

    // ...and the next start with a tray shows the menu bar alone again.
    AppControllerOptions withTray = options();
    withTray.statusItemEnabled = true;
    auto x = std::make_shared<FakeXTray>(&xTrays);
    withTray.statusTray = x;
    controller = std::make_unique<AppController>(std::move(withTray));
    controller->applicationDidFinishLaunching();
    QCoreApplication::processEvents();
    EXPECT_FALSE(controller->mini->isVisible());
    EXPECT_FALSE(controller->window->isVisible());
    EXPECT_EQ(Settings::shared().mode(), Mode::menubar);
}

}  // namespace
