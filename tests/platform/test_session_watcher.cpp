#include "platform/session_watcher.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QSignalSpy>

#include "private_bus.h"

#include <gtest/gtest.h>

namespace {

using Changes = std::vector<std::pair<QString, bool>>;

void record(SessionWatcher& watcher, Changes& changes) {
    QObject::connect(&watcher, &SessionWatcher::lockChanged,
                     [&changes](bool on) { changes.emplace_back(QStringLiteral("lock"), on); });
    QObject::connect(&watcher, &SessionWatcher::screensaverChanged,
                     [&changes](bool on) { changes.emplace_back(QStringLiteral("screensaver"), on); });
}

TEST(SessionWatcher, WithoutBusesItStaysInert) {
    // No session bus in the tests, and never the machine's own system bus.
    LinuxSessionWatcher watcher(QDBusConnection::sessionBus(), QDBusConnection(QStringLiteral("none")));
    Changes changes;
    record(watcher, changes);
    QCoreApplication::processEvents();
    EXPECT_FALSE(watcher.locked());
    EXPECT_FALSE(watcher.screensaverActive());
    EXPECT_TRUE(watcher.sessionPath().isEmpty());
    EXPECT_TRUE(changes.empty());
}

TEST(SessionWatcher, ReportsChangesOnlyOnce) {
    LinuxSessionWatcher watcher(QDBusConnection(QStringLiteral("none")), QDBusConnection(QStringLiteral("none")));
    Changes changes;
    record(watcher, changes);
    // Desktops that offer both screensaver interfaces send the news twice; an unlock that
    // was never preceded by a lock is no news either.
    watcher.handleLockedHint(false);
    watcher.handleScreensaverActive(true);
    watcher.handleScreensaverActive(true);
    watcher.handleLockedHint(true);
    watcher.handleLockedHint(true);
    watcher.handleScreensaverActive(false);
    watcher.handleLockedHint(false);
    const Changes expected = {{QStringLiteral("screensaver"), true},
                              {QStringLiteral("lock"), true},
                              {QStringLiteral("screensaver"), false},
                              {QStringLiteral("lock"), false}};
    EXPECT_EQ(changes, expected);
}

// Stand-ins for logind (manager and one session) and for a screensaver service.
class FakeLogind : public QDBusVirtualObject {
  public:
    QString sessionPath = QStringLiteral("/org/freedesktop/login1/session/_37");
    bool autoWorks = true;
    bool lockedHint = false;
    QStringList calls;

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& m, const QDBusConnection& c) override {
        calls << m.member();
        if (m.member() == QLatin1String("GetSession")) {
            if (!autoWorks || m.arguments().value(0).toString() != QLatin1String("auto")) {
                c.send(m.createErrorReply(QStringLiteral("org.freedesktop.login1.NoSuchSession"), QStringLiteral("no")));
            } else {
                c.send(m.createReply(QVariant::fromValue(QDBusObjectPath(sessionPath))));
            }
            return true;
        }
        if (m.member() == QLatin1String("GetSessionByPID")) {
            c.send(m.createReply(QVariant::fromValue(QDBusObjectPath(sessionPath))));
            return true;
        }
        if (m.member() == QLatin1String("Get") && m.path() == sessionPath &&
            m.arguments().value(1).toString() == QLatin1String("LockedHint")) {
            c.send(m.createReply(QVariant::fromValue(QDBusVariant(lockedHint))));
            return true;
        }
        return false;
    }
};

class FakeScreensaver : public QDBusVirtualObject {
  public:
    bool active = false;
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& m, const QDBusConnection& c) override {
        if (m.member() != QLatin1String("GetActive")) return false;
        c.send(m.createReply(active));
        return true;
    }
};

void sendLockedHint(QDBusConnection& bus, const QString& path, const QVariantMap& changed,
                    const QStringList& invalidated = {}) {
    QDBusMessage signal = QDBusMessage::createSignal(path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                     QStringLiteral("PropertiesChanged"));
    signal << QStringLiteral("org.freedesktop.login1.Session") << changed << invalidated;
    bus.send(signal);
}

TEST(SessionWatcherBus, FollowsTheLockHintOfItsSession) {
    PrivateBus bus;
    if (!bus.ok()) GTEST_SKIP() << "no dbus-daemon";
    QDBusConnection service = bus.connect(QStringLiteral("logind-side"));
    FakeLogind logind;
    logind.autoWorks = false;  // an older logind: the session is found by the process id
    logind.lockedHint = true;  // and the screen is locked already when we start
    ASSERT_TRUE(service.registerVirtualObject(QStringLiteral("/org/freedesktop/login1"), &logind));
    ASSERT_TRUE(service.registerVirtualObject(logind.sessionPath, &logind));
    ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.login1")));

    LinuxSessionWatcher watcher(QDBusConnection(QStringLiteral("none")), bus.connect(QStringLiteral("app-side")));
    QSignalSpy spy(&watcher, &SessionWatcher::lockChanged);
    ASSERT_TRUE(spy.wait(10000));
    EXPECT_EQ(watcher.sessionPath(), logind.sessionPath);
    EXPECT_TRUE(watcher.locked());
    EXPECT_TRUE(logind.calls.contains(QStringLiteral("GetSessionByPID")));

    sendLockedHint(service, logind.sessionPath, {{QStringLiteral("LockedHint"), false}});
    ASSERT_TRUE(spy.wait(10000));
    EXPECT_FALSE(watcher.locked());

    // Another session's change, and another property of ours, are no news.
    sendLockedHint(service, QStringLiteral("/org/freedesktop/login1/session/_99"),
                   {{QStringLiteral("LockedHint"), true}});
    sendLockedHint(service, logind.sessionPath, {{QStringLiteral("IdleHint"), true}});
    // A property that is only invalidated is read again.
    logind.lockedHint = true;
    sendLockedHint(service, logind.sessionPath, {}, {QStringLiteral("LockedHint")});
    ASSERT_TRUE(spy.wait(10000));
    EXPECT_TRUE(watcher.locked());
    EXPECT_EQ(spy.count(), 3);
}

TEST(SessionWatcherBus, FollowsTheScreensaverOfEitherDesktop) {
    PrivateBus bus;
    if (!bus.ok()) GTEST_SKIP() << "no dbus-daemon";
    QDBusConnection gnome = bus.connect(QStringLiteral("gnome-side"));
    QDBusConnection kde = bus.connect(QStringLiteral("kde-side"));
    FakeScreensaver gnomeSaver;
    FakeScreensaver kdeSaver;
    ASSERT_TRUE(gnome.registerVirtualObject(QStringLiteral("/org/gnome/ScreenSaver"), &gnomeSaver));
    ASSERT_TRUE(gnome.registerService(QStringLiteral("org.gnome.ScreenSaver")));
    ASSERT_TRUE(kde.registerVirtualObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &kdeSaver));
    ASSERT_TRUE(kde.registerService(QStringLiteral("org.freedesktop.ScreenSaver")));

    LinuxSessionWatcher watcher(bus.connect(QStringLiteral("app-side")), QDBusConnection(QStringLiteral("none")));
    QSignalSpy spy(&watcher, &SessionWatcher::screensaverChanged);
    const auto activeChanged = [](QDBusConnection& side, const QString& path, const QString& interface, bool on) {
        QDBusMessage signal = QDBusMessage::createSignal(path, interface, QStringLiteral("ActiveChanged"));
        signal << on;
        side.send(signal);
    };
    activeChanged(gnome, QStringLiteral("/org/gnome/ScreenSaver"), QStringLiteral("org.gnome.ScreenSaver"), true);
    ASSERT_TRUE(spy.wait(10000));
    EXPECT_TRUE(watcher.screensaverActive());
    // KDE sends the signal from a second object as well.
    activeChanged(kde, QStringLiteral("/ScreenSaver"), QStringLiteral("org.freedesktop.ScreenSaver"), false);
    ASSERT_TRUE(spy.wait(10000));
    EXPECT_FALSE(watcher.screensaverActive());
    // A look-alike signal from a process that is not the screensaver changes nothing.
    QDBusConnection other = bus.connect(QStringLiteral("other-side"));
    activeChanged(other, QStringLiteral("/org/gnome/ScreenSaver"), QStringLiteral("org.gnome.ScreenSaver"), true);
    activeChanged(kde, QStringLiteral("/org/freedesktop/ScreenSaver"), QStringLiteral("org.freedesktop.ScreenSaver"),
                  true);
    ASSERT_TRUE(spy.wait(10000));
    EXPECT_EQ(spy.count(), 3);
    EXPECT_TRUE(watcher.screensaverActive());
}

}  // namespace
