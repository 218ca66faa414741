#include "platform/idle_source.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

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

// A private session bus for one test.
class PrivateBus {
public:
    PrivateBus() {
        daemon.start(QStringLiteral("dbus-daemon"),
                     {QStringLiteral("--session"), QStringLiteral("--nofork"),
                      QStringLiteral("--print-address=1")});
        if (!daemon.waitForStarted(20000)) return;
        while (!daemon.canReadLine() && daemon.waitForReadyRead(20000)) {
        }
        address = QString::fromUtf8(daemon.readLine().trimmed());
    }
    ~PrivateBus() {
        daemon.kill();
        daemon.waitForFinished();
    }
    QProcess daemon;
    QString address;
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
    ASSERT_FALSE(bus.address.isEmpty());

    // The service answers on its own connection and thread, so blocking calls get answers.
    QThread serviceThread;
    serviceThread.start();
    FakeIdleService service;
    service.moveToThread(&serviceThread);
    QDBusConnection server = QDBusConnection::connectToBus(bus.address, QStringLiteral("idle-server"));
    ASSERT_TRUE(server.isConnected());
    ASSERT_TRUE(server.registerVirtualObject(QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core"), &service));
    ASSERT_TRUE(server.registerVirtualObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &service));
    QDBusConnection client = QDBusConnection::connectToBus(bus.address, QStringLiteral("idle-client"));
    ASSERT_TRUE(client.isConnected());
    // A loaded machine may take a while to route an answer through the bus.
    LinuxIdleSource source(client, QStringLiteral("-"), 20000);

    EXPECT_FALSE(source.secondsSinceLastInput());  // no service names yet

    ASSERT_TRUE(server.registerService(QStringLiteral("org.freedesktop.ScreenSaver")));
    service.screenSaverSeconds = 42;
    EXPECT_EQ(source.secondsSinceLastInput(), 42.0);

    ASSERT_TRUE(server.registerService(QStringLiteral("org.gnome.Mutter.IdleMonitor")));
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
    serviceThread.quit();
    serviceThread.wait();
}

TEST(IdleSource, ReadsTheXScreenSaverExtension) {
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
        GTEST_SKIP() << "Xvfb is not installed";
    QProcess xvfb;
    xvfb.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"),
                                        QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    ASSERT_TRUE(xvfb.waitForStarted(20000));
    while (!xvfb.canReadLine() && xvfb.waitForReadyRead(10000)) {
    }
    const QString display = QLatin1Char(':') + QString::fromUtf8(xvfb.readLine().trimmed());
    ASSERT_GT(display.size(), 1);

    LinuxIdleSource source(QDBusConnection(QStringLiteral("never-connected")), display);
    const std::optional<double> idle = source.secondsSinceLastInput();
    ASSERT_TRUE(idle);
    EXPECT_GE(*idle, 0.0);
    EXPECT_LT(*idle, 3600.0);

    xvfb.terminate();
    xvfb.waitForFinished();
    // The server is gone: the source says so instead of failing.
    EXPECT_FALSE(source.fromX());
}
