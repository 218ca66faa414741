#include "platform/idle_source.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QDBusVirtualObject>
#include <QDeadlineTimer>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

#include "private_bus.h"
#include "private_x_server.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

// Answers the idle-time calls of GNOME's idle monitor and the freedesktop screensaver.
class FakeIdleService : public QDBusVirtualObject {
public:
    std::atomic<qulonglong> mutterMs{0};
    std::atomic<bool> mutterFails{false};
    std::atomic<uint> screenSaverSeconds{0};

    QString introspect(const QString&) const override { return QString(); }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.member() == QLatin1String("GetIdletime") &&
            message.interface() == QLatin1String("org.gnome.Mutter.IdleMonitor")) {
            if (mutterFails)
                connection.send(message.createErrorReply(QStringLiteral("org.example.Failed"),
                                                         QStringLiteral("no idle monitor")));
            else
                connection.send(message.createReply(QVariant::fromValue(mutterMs.load())));
            return true;
        }
        if (message.member() == QLatin1String("GetSessionIdleTime") &&
            message.interface() == QLatin1String("org.freedesktop.ScreenSaver")) {
            connection.send(message.createReply(QVariant::fromValue(screenSaverSeconds.load())));
            return true;
        }
        return false;
    }
};

// The fake service on a thread of its own, so that blocking calls get answers; the thread ends
// with it.
struct ServiceThread {
    ServiceThread() {
        thread.start();
        service.moveToThread(&thread);
    }
    ~ServiceThread() {
        thread.quit();
        thread.wait();
    }
    QThread thread;
    FakeIdleService service;
};

// The bus's news of a name's owner as a connection receives it: a source on that connection
// has had the same news once wait() returns.
class OwnerNews {
public:
    OwnerNews(const QDBusConnection& connection, const QString& name)
        : watcher_(name, connection, QDBusServiceWatcher::WatchForOwnerChange) {
        QObject::connect(&watcher_, &QDBusServiceWatcher::serviceOwnerChanged, &watcher_,
                         [this](const QString&, const QString&, const QString& owner) { owner_ = owner; });
    }
    // Until the name's newest owner is `owner` (empty: none); false after a long wait.
    bool waitFor(const QString& owner) {
        const QDeadlineTimer deadline(20000);
        while (owner_ != owner && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        return owner_ == owner;
    }

private:
    QDBusServiceWatcher watcher_;
    std::optional<QString> owner_;
};

}  // namespace

TEST(IdleSource, WithoutABusOrADisplayEverySourceFailsSoft) {
    LinuxIdleSource source;  // the test bus address leads nowhere and DISPLAY is unset
    EXPECT_FALSE(source.fromMutter());
    EXPECT_FALSE(source.fromScreenSaver());
    EXPECT_FALSE(source.fromX());
    EXPECT_FALSE(source.secondsSinceLastInput());
    LinuxIdleSource noServer(QDBusConnection(QStringLiteral("never-connected")),
                             QStringLiteral(":4321"));
    EXPECT_FALSE(noServer.secondsSinceLastInput());
}

TEST(IdleSource, AsksGnomeFirstThenTheFreedesktopScreenSaver) {
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
        GTEST_SKIP() << "dbus-daemon is not installed";
    PrivateBus bus;
    ASSERT_TRUE(bus.ok());

    ServiceThread running;
    FakeIdleService& service = running.service;
    QDBusConnection server = bus.connect(QStringLiteral("idle-server"));
    ASSERT_TRUE(server.isConnected());
    ASSERT_TRUE(server.registerVirtualObject(QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core"), &service));
    ASSERT_TRUE(server.registerVirtualObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &service));
    QDBusConnection client = bus.connect(QStringLiteral("idle-client"));
    ASSERT_TRUE(client.isConnected());
    // A loaded machine may take a while to route an answer through the bus.
    LinuxIdleSource source(client, QStringLiteral("-"), 20000);
    OwnerNews screenSaverNews(client, QStringLiteral("org.freedesktop.ScreenSaver"));
    OwnerNews mutterNews(client, QStringLiteral("org.gnome.Mutter.IdleMonitor"));

    EXPECT_FALSE(source.secondsSinceLastInput());  // no service names yet

    ASSERT_TRUE(server.registerService(QStringLiteral("org.freedesktop.ScreenSaver")));
    ASSERT_TRUE(screenSaverNews.waitFor(server.baseService()));
    service.screenSaverSeconds = 42;
    EXPECT_EQ(source.secondsSinceLastInput(), 42.0);

    ASSERT_TRUE(server.registerService(QStringLiteral("org.gnome.Mutter.IdleMonitor")));
    ASSERT_TRUE(mutterNews.waitFor(server.baseService()));
    service.mutterMs = 1500;
    EXPECT_EQ(source.secondsSinceLastInput(), 1.5);

    service.mutterFails = true;
    EXPECT_EQ(source.secondsSinceLastInput(), 42.0);

    server.unregisterService(QStringLiteral("org.freedesktop.ScreenSaver"));
    EXPECT_FALSE(source.secondsSinceLastInput());

    server.unregisterObject(QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core"));
    server.unregisterObject(QStringLiteral("/org/freedesktop/ScreenSaver"));
    QDBusConnection::disconnectFromBus(QStringLiteral("idle-client"));
    QDBusConnection::disconnectFromBus(QStringLiteral("idle-server"));
}

// The freedesktop interface answers in seconds, but in milliseconds where KDE provides it.
TEST(IdleSource, TheFreedesktopUnitFollowsItsProvider) {
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
        GTEST_SKIP() << "dbus-daemon is not installed";
    PrivateBus bus(PrivateBus::Activation::none);
    ASSERT_TRUE(bus.ok());
    ServiceThread running;
    FakeIdleService& service = running.service;
    QDBusConnection server = bus.connect(QStringLiteral("ss-server"));
    QDBusConnection other = bus.connect(QStringLiteral("ss-other"));
    ASSERT_TRUE(server.registerVirtualObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &service));
    ASSERT_TRUE(server.registerService(QStringLiteral("org.freedesktop.ScreenSaver")));
    const QDBusConnection client = bus.connect(QStringLiteral("ss-client"));
    LinuxIdleSource source(client, QStringLiteral("-"), 20000);
    OwnerNews kdeNews(client, QStringLiteral("org.kde.screensaver"));

    enum class Kde { absent, sameOwner, otherOwner };
    const struct {
        Kde kde;
        uint answer;
        double seconds;
    } cases[] = {
        {Kde::absent, 42, 42.0},
        {Kde::sameOwner, 42500, 42.5},   // KIdleTime
        {Kde::otherOwner, 42, 42.0},
    };
    for (const auto& c : cases) {
        server.unregisterService(QStringLiteral("org.kde.screensaver"));
        other.unregisterService(QStringLiteral("org.kde.screensaver"));
        if (c.kde == Kde::sameOwner) { ASSERT_TRUE(server.registerService(QStringLiteral("org.kde.screensaver"))); }
        if (c.kde == Kde::otherOwner) { ASSERT_TRUE(other.registerService(QStringLiteral("org.kde.screensaver"))); }
        if (c.kde != Kde::absent) {
            ASSERT_TRUE(kdeNews.waitFor(c.kde == Kde::sameOwner ? server.baseService() : other.baseService()));
        }
        service.screenSaverSeconds = c.answer;
        EXPECT_EQ(source.fromScreenSaver(), c.seconds) << int(c.kde);
        EXPECT_EQ(source.secondsSinceLastInput(), c.seconds) << int(c.kde);
    }
    server.unregisterObject(QStringLiteral("/org/freedesktop/ScreenSaver"));
}

// The tracker asks every 2 s: a desktop without one of the services costs no call to it per
// ask, nor does asking which provider holds the freedesktop name; a name that gains an owner
// is asked at once.
TEST(IdleSource, AsksNoServiceWithoutAnOwnerAndTheProviderOnlyWhenItChanges) {
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
        GTEST_SKIP() << "dbus-daemon is not installed";
    PrivateBus bus(PrivateBus::Activation::none);
    ASSERT_TRUE(bus.ok());
    ServiceThread running;
    FakeIdleService& service = running.service;
    QDBusConnection server = bus.connect(QStringLiteral("few-server"));
    ASSERT_TRUE(server.registerVirtualObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &service));
    const QDBusConnection client = bus.connect(QStringLiteral("few-client"));
    LinuxIdleSource source(client, QStringLiteral("-"), 20000);
    OwnerNews screenSaverNews(client, QStringLiteral("org.freedesktop.ScreenSaver"));
    OwnerNews kdeNews(client, QStringLiteral("org.kde.screensaver"));

    for (int i = 0; i < 10; ++i) EXPECT_FALSE(source.secondsSinceLastInput());
    EXPECT_EQ(source.busCalls(), 2);  // each service once

    ASSERT_TRUE(server.registerService(QStringLiteral("org.freedesktop.ScreenSaver")));
    ASSERT_TRUE(screenSaverNews.waitFor(server.baseService()));
    service.screenSaverSeconds = 42;
    EXPECT_EQ(source.secondsSinceLastInput(), 42.0);
    const qint64 afterFirst = source.busCalls();  // the idle time and the two owners
    EXPECT_EQ(afterFirst, 5);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(source.secondsSinceLastInput(), 42.0);
    EXPECT_EQ(source.busCalls(), afterFirst + 10);  // the idle time only

    // KDE takes the name: its unit (milliseconds) from the next ask on.
    ASSERT_TRUE(server.registerService(QStringLiteral("org.kde.screensaver")));
    ASSERT_TRUE(kdeNews.waitFor(server.baseService()));
    service.screenSaverSeconds = 42500;
    EXPECT_EQ(source.secondsSinceLastInput(), 42.5);

    // A service that is never announced is still asked now and then.
    LinuxIdleSource unannounced(client, QStringLiteral("-"), 20000);
    server.unregisterService(QStringLiteral("org.freedesktop.ScreenSaver"));
    ASSERT_TRUE(screenSaverNews.waitFor(QString()));
    const qint64 before = unannounced.busCalls();
    for (int i = 0; i < LinuxIdleSource::absentRetry; ++i) EXPECT_FALSE(unannounced.fromScreenSaver());
    EXPECT_EQ(unannounced.busCalls(), before + 1);
    EXPECT_FALSE(unannounced.fromScreenSaver());
    EXPECT_EQ(unannounced.busCalls(), before + 2);

    server.unregisterObject(QStringLiteral("/org/freedesktop/ScreenSaver"));
}

// In an X11 session the X extension is asked first; elsewhere the desktop's services are.
TEST(IdleSource, PrefersTheXExtensionInAnX11Session) {
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
        GTEST_SKIP() << "dbus-daemon or Xvfb is not installed";
    PrivateXServer xvfb;
    ASSERT_TRUE(xvfb.ok());
    PrivateBus bus(PrivateBus::Activation::none);
    ASSERT_TRUE(bus.ok());
    ServiceThread running;
    FakeIdleService& service = running.service;
    service.mutterMs = 7200000;  // two hours
    QDBusConnection server = bus.connect(QStringLiteral("x-server"));
    ASSERT_TRUE(server.registerVirtualObject(QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core"), &service));
    ASSERT_TRUE(server.registerService(QStringLiteral("org.gnome.Mutter.IdleMonitor")));
    const QDBusConnection client = bus.connect(QStringLiteral("x-client"));

    LinuxIdleSource x11(client, xvfb.display(), 20000, true);
    const auto fromX = x11.secondsSinceLastInput();
    ASSERT_TRUE(fromX);
    EXPECT_LT(*fromX, 3600.0);
    LinuxIdleSource wayland(client, xvfb.display(), 20000, false);
    EXPECT_EQ(wayland.secondsSinceLastInput(), 7200.0);

    // Without the X server the X11 session falls back to the services.
    xvfb.stop();
    EXPECT_EQ(x11.secondsSinceLastInput(), 7200.0);
    server.unregisterObject(QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core"));
}

TEST(IdleSource, ReadsTheXScreenSaverExtension) {
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
        GTEST_SKIP() << "Xvfb is not installed";
    PrivateXServer xvfb;
    ASSERT_TRUE(xvfb.ok());
    const QString display = xvfb.display();

    LinuxIdleSource source(QDBusConnection(QStringLiteral("never-connected")), display);
    const std::optional<double> idle = source.secondsSinceLastInput();
    ASSERT_TRUE(idle);
    EXPECT_GE(*idle, 0.0);
    EXPECT_LT(*idle, 3600.0);

    xvfb.stop();
    // The server is gone: the source says so instead of failing.
    EXPECT_FALSE(source.fromX());
}
