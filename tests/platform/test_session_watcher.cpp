/*
 * Checks that LinuxSessionWatcher turns several sources into two plain states, locked and
 * screensaver active, and tells each change once. The lock comes from logind on the system bus;
 * the screensaver comes from services on the session bus and from the X server. The first tests
 * use no bus and call the handlers directly. The bus tests put fake services on a private bus,
 * wait until the watcher has asked for the starting state, and then send signals from several
 * connections. The last test switches the screen saver of a private X server.
 */
#include "platform/session_watcher.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QSignalSpy>

#include "private_bus.h"
#include "private_x_server.h"
#include "wait_for.h"

#include <xcb/xcb.h>

#include <gtest/gtest.h>

namespace {

using Changes = std::vector<std::pair<QString, bool>>;

// Both signals go into one list, so their order relative to each other is checked too. States
// reached before this call do not appear in it. The list is held by reference and has to live as
// long as the watcher may emit.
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
    // Gives queued calls a chance to run, so the silence checked below is not just an event loop
    // that had no turn.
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
    // Desktops that offer two screensaver interfaces send the news twice; an unlock that
    // was never preceded by a lock is no news either. The screensaver runs while any of
    // its sources says so.
    const QString gnome = QStringLiteral("org.gnome.ScreenSaver");
    const QString freedesktop = QStringLiteral("org.freedesktop.ScreenSaver");
    // Eleven calls lead to four changes. The first screensaver source switches it on and the
    // second adds nothing; the repeated lock is silent. Gnome stopping leaves freedesktop, and
    // freedesktop stopping leaves the X source, so only the end of the X source switches it off.
    watcher.handleLockedHint(false);
    watcher.handleScreensaverActive(gnome, true);
    watcher.handleScreensaverActive(freedesktop, true);
    watcher.handleLockedHint(true);
    watcher.handleLockedHint(true);
    watcher.handleScreensaverActive(gnome, false);
    EXPECT_TRUE(watcher.screensaverActive());
    watcher.handleScreensaverActive(LinuxSessionWatcher::xSource(), true);
    watcher.handleScreensaverActive(freedesktop, false);
    // A name the watcher does not know must not be kept as a source. If it were, the end of the X
    // source below would not end the screensaver.
    watcher.handleScreensaverActive(QStringLiteral("org.example.NotOurs"), true);
    EXPECT_TRUE(watcher.screensaverActive());
    watcher.handleScreensaverActive(LinuxSessionWatcher::xSource(), false);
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
    // When false, GetSession fails even for "auto", and the session can only be found through
    // GetSessionByPID.
    bool autoWorks = true;
    bool lockedHint = false;
    // Every call is noted before it is looked at, including those that are not answered, so a test
    // can see which way the watcher took.
    QStringList calls;

    QString introspect(const QString&) const override { return {}; }
    // True means that a reply, be it an error, has been sent. False leaves the call to Qt D-Bus.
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
        // The arguments of Get are the interface and then the property, so the name is argument 1.
        // The path is compared because one object serves both the manager's path and the
        // session's.
        if (m.member() == QLatin1String("Get") && m.path() == sessionPath &&
            m.arguments().value(1).toString() == QLatin1String("LockedHint")) {
            // A Get reply carries a variant. A bare bool would have another D-Bus signature.
            c.send(m.createReply(QVariant::fromValue(QDBusVariant(lockedHint))));
            return true;
        }
        return false;
    }
};

// Answers GetActive and counts how often it was asked. Tests wait for that count before they send
// signals, so that the first question is not still on its way when the state changes.
class FakeScreensaver : public QDBusVirtualObject {
  public:
    bool active = false;
    int asked = 0;
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& m, const QDBusConnection& c) override {
        if (m.member() != QLatin1String("GetActive")) return false;
        ++asked;
        c.send(m.createReply(active));
        return true;
    }
};

// Path and interface are free arguments, so any connection can send a signal that looks like a
// screensaver's. What gives the sender away is the bus name of side.
void activeChanged(QDBusConnection& side, const QString& path, const QString& interface, bool on) {
    QDBusMessage signal = QDBusMessage::createSignal(path, interface, QStringLiteral("ActiveChanged"));
    signal << on;
    side.send(signal);
}

// Returns once the bus has taken everything `side` sent before, so that what another
// connection sends next arrives after it.
void flush(QDBusConnection& side) { side.interface()->serviceOwner(QStringLiteral("org.freedesktop.DBus")); }

void sendLockedHint(QDBusConnection& bus, const QString& path, const QVariantMap& changed,
                    const QStringList& invalidated = {}) {
    QDBusMessage signal = QDBusMessage::createSignal(path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                     QStringLiteral("PropertiesChanged"));
    // PropertiesChanged carries the interface, the changed values and the names of the invalidated
    // properties, in this order.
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
    // The name is claimed after the objects are in place, so whoever finds the service finds them
    // too.
    ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.login1")));

    LinuxSessionWatcher watcher(QDBusConnection(QStringLiteral("none")), bus.connect(QStringLiteral("app-side")));
    // The spy is connected after the watcher was made and still sees the first lock, because the
    // replies from the bus are handled only once the event loop runs.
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
    // This signal and the one before it leave on the same connection as the one below and so
    // arrive first. Had either counted, the total at the end would not be 3.
    sendLockedHint(service, logind.sessionPath, {{QStringLiteral("IdleHint"), true}});
    // A property that is only invalidated is read again.
    logind.lockedHint = true;
    sendLockedHint(service, logind.sessionPath, {}, {QStringLiteral("LockedHint")});
    ASSERT_TRUE(spy.wait(10000));
    EXPECT_TRUE(watcher.locked());
    // Locked at the start, unlocked by the signal, locked by the second reading: three changes.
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
    // The watcher must have asked both services before any signal is sent; an answer of "not
    // running" would otherwise compete with the signal.
    ASSERT_TRUE(waitFor([&] { return gnomeSaver.asked == 1 && kdeSaver.asked == 1; }));
    activeChanged(gnome, QStringLiteral("/org/gnome/ScreenSaver"), QStringLiteral("org.gnome.ScreenSaver"), true);
    ASSERT_TRUE(spy.wait(10000));
    EXPECT_TRUE(watcher.screensaverActive());
    // KDE sends the signal from a second object as well; the screensaver stops once both
    // have said so.
    activeChanged(kde, QStringLiteral("/ScreenSaver"), QStringLiteral("org.freedesktop.ScreenSaver"), true);
    // Without this, gnome's stop could overtake kde's start. The screensaver would then seem to
    // stop and start again, and the count below would be 4 instead of 2.
    flush(kde);
    activeChanged(gnome, QStringLiteral("/org/gnome/ScreenSaver"), QStringLiteral("org.gnome.ScreenSaver"), false);
    flush(gnome);
    activeChanged(kde, QStringLiteral("/ScreenSaver"), QStringLiteral("org.freedesktop.ScreenSaver"), false);
    ASSERT_TRUE(spy.wait(10000));
    EXPECT_FALSE(watcher.screensaverActive());
    // Gnome's start and kde's stop are the two changes. Kde's start and gnome's stop happen while
    // the other one is running.
    EXPECT_EQ(spy.count(), 2);
    // A look-alike signal from a process that is not the screensaver changes nothing.
    QDBusConnection other = bus.connect(QStringLiteral("other-side"));
    activeChanged(other, QStringLiteral("/org/gnome/ScreenSaver"), QStringLiteral("org.gnome.ScreenSaver"), true);
    activeChanged(kde, QStringLiteral("/org/freedesktop/ScreenSaver"), QStringLiteral("org.freedesktop.ScreenSaver"),
                  true);
    ASSERT_TRUE(spy.wait(10000));
    EXPECT_EQ(spy.count(), 3);
    EXPECT_TRUE(watcher.screensaverActive());
}

// The bus name serves as the interface name too, so it is passed to activeChanged as well as to
// registerService.
struct Saver {
    QString name;
    QString path;
};
const Saver gnomeSaver{QStringLiteral("org.gnome.ScreenSaver"), QStringLiteral("/org/gnome/ScreenSaver")};
const Saver freedesktopSaver{QStringLiteral("org.freedesktop.ScreenSaver"),
                             QStringLiteral("/org/freedesktop/ScreenSaver")};
const Saver mateSaver{QStringLiteral("org.mate.ScreenSaver"), QStringLiteral("/org/mate/ScreenSaver")};

TEST(SessionWatcherBus, AScreensaverThatVanishesWhileRunningNoLongerHoldsTheSession) {
    // gnome-screensaver crashing after ActiveChanged(true), and the same for the other names.
    for (const Saver& s : {gnomeSaver, freedesktopSaver, mateSaver}) {
        SCOPED_TRACE(s.name.toStdString());
        PrivateBus bus(PrivateBus::Activation::none);
        if (!bus.ok()) GTEST_SKIP() << "no dbus-daemon";
        QDBusConnection side = bus.connect(QStringLiteral("saver-side"));
        FakeScreensaver saver;
        ASSERT_TRUE(side.registerVirtualObject(s.path, &saver));
        ASSERT_TRUE(side.registerService(s.name));

        LinuxSessionWatcher watcher(bus.connect(QStringLiteral("app-side")), QDBusConnection(QStringLiteral("none")));
        // The answer was "not running", which is no change, so the recording below begins from an
        // inactive screensaver.
        ASSERT_TRUE(waitFor([&] { return saver.asked == 1; }));
        Changes changes;
        record(watcher, changes);
        activeChanged(side, s.path, s.name, true);
        ASSERT_TRUE(waitFor([&] { return watcher.screensaverActive(); }));

        side.unregisterObject(s.path);
        side = QDBusConnection(QStringLiteral("gone"));  // the last reference, so the connection closes
        // Qt holds a reference of its own under the connection's name. With side pointing
        // elsewhere, dropping it closes the connection, and the daemon takes the bus name back. No
        // ActiveChanged(false) was sent, so only the lost name can tell the watcher that the
        // screensaver has ended.
        QDBusConnection::disconnectFromBus(QStringLiteral("saver-side"));
        ASSERT_TRUE(waitFor([&] { return !watcher.screensaverActive(); }));
        const Changes expected = {{QStringLiteral("screensaver"), true}, {QStringLiteral("screensaver"), false}};
        EXPECT_EQ(changes, expected);
    }
}

TEST(SessionWatcherBus, AScreensaverRunningAtStartIsSeenOnEveryName) {
    for (const Saver& s : {gnomeSaver, freedesktopSaver, mateSaver}) {
        SCOPED_TRACE(s.name.toStdString());
        PrivateBus bus(PrivateBus::Activation::none);
        if (!bus.ok()) GTEST_SKIP() << "no dbus-daemon";
        QDBusConnection side = bus.connect(QStringLiteral("saver-side"));
        FakeScreensaver saver;
        // No signal is sent in this test. The state can only come from the question the watcher
        // asks at the start.
        saver.active = true;
        ASSERT_TRUE(side.registerVirtualObject(s.path, &saver));
        ASSERT_TRUE(side.registerService(s.name));
        LinuxSessionWatcher watcher(bus.connect(QStringLiteral("app-side")), QDBusConnection(QStringLiteral("none")));
        EXPECT_TRUE(waitFor([&] { return watcher.screensaverActive(); }));
        // Locals go in reverse order, so saver would be destroyed before side. Its path is given
        // up while it still exists.
        side.unregisterObject(s.path);
    }
}

// Runs the same takeover twice; only the new owner's answer to GetActive differs. In both runs the
// watcher must hear the new owner and no longer the old one.
TEST(SessionWatcherBus, AScreensaverReplacedWhileRunningIsAskedAgain) {
    struct Case {
        const char* what;
        bool newOneRunning;
    };
    for (const Case& c : {Case{"the new one says it is not running", false},
                          Case{"the new one runs on", true}}) {
        SCOPED_TRACE(c.what);
        PrivateBus bus(PrivateBus::Activation::none);
        if (!bus.ok()) GTEST_SKIP() << "no dbus-daemon";
        const Saver& s = gnomeSaver;
        QDBusConnection first = bus.connect(QStringLiteral("first-saver"));
        FakeScreensaver firstSaver;
        ASSERT_TRUE(first.registerVirtualObject(s.path, &firstSaver));
        // Registered through interface() because QDBusConnection::registerService takes no
        // options. Without AllowReplacement the second screensaver could not take the name.
        // DontQueueService keeps the first from waiting to get it back.
        ASSERT_TRUE(first.interface()
                        ->registerService(s.name, QDBusConnectionInterface::DontQueueService,
                                          QDBusConnectionInterface::AllowReplacement)
                        .isValid());

        LinuxSessionWatcher watcher(bus.connect(QStringLiteral("app-side")), QDBusConnection(QStringLiteral("none")));
        ASSERT_TRUE(waitFor([&] { return firstSaver.asked == 1; }));
        Changes changes;
        record(watcher, changes);
        activeChanged(first, s.path, s.name, true);
        ASSERT_TRUE(waitFor([&] { return watcher.screensaverActive(); }));
        flush(first);

        // A new screensaver takes the name over; the old one lives on without it.
        QDBusConnection second = bus.connect(QStringLiteral("second-saver"));
        FakeScreensaver secondSaver;
        // Set before the name changes hands, because the watcher asks the new owner as soon as it
        // learns of it.
        secondSaver.active = c.newOneRunning;
        ASSERT_TRUE(second.registerVirtualObject(s.path, &secondSaver));
        // ServiceRegistered means the name was taken over at once. A queued request would leave
        // the first screensaver the owner, and the wait below would run out.
        ASSERT_EQ(second.interface()
                      ->registerService(s.name, QDBusConnectionInterface::ReplaceExistingService,
                                        QDBusConnectionInterface::DontAllowReplacement)
                      .value(),
                  QDBusConnectionInterface::ServiceRegistered);
        ASSERT_TRUE(waitFor([&] { return secondSaver.asked == 1; }));
        // When the new one is not running, its answer ends the screensaver here. When it is, the
        // state stays on.
        EXPECT_TRUE(waitFor([&] { return watcher.screensaverActive() == c.newOneRunning; }));

        // The old owner is no longer heard; the new one is, and ends what it runs.
        activeChanged(first, s.path, s.name, true);
        // Makes sure the old owner's signal is with the bus before the new owner's. If it were
        // heard in the first case, it would add a start and a stop to the list.
        flush(first);
        activeChanged(second, s.path, s.name, false);
        ASSERT_TRUE(waitFor([&] { return !watcher.screensaverActive(); }));
        QCoreApplication::processEvents();
        // One start and one stop in both cases. With a new screensaver that runs on, this also
        // means that the change of owner itself caused no short stop in between.
        const Changes expected = {{QStringLiteral("screensaver"), true}, {QStringLiteral("screensaver"), false}};
        EXPECT_EQ(changes, expected);
        // Both objects are locals that go before their connections, so their paths are given up
        // first.
        first.unregisterObject(s.path);
        second.unregisterObject(s.path);
    }
}

TEST(SessionWatcherX, FollowsTheXServersScreenSaver) {
    PrivateXServer server;
    if (!server.ok()) GTEST_SKIP() << "no Xvfb";
    xcb_connection_t* x = xcb_connect(server.display().toLocal8Bit().constData(), nullptr);
    ASSERT_FALSE(xcb_connection_has_error(x));
    // The check waits until the server has handled the request, so a reading made next sees the
    // new state. It returns null on success, which free accepts.
    const auto force = [x](uint8_t mode) { std::free(xcb_request_check(x, xcb_force_screen_saver_checked(x, mode))); };

    // Running already when the watcher starts.
    force(XCB_SCREEN_SAVER_ACTIVE);
    LinuxSessionWatcher watcher(QDBusConnection(QStringLiteral("none")), QDBusConnection(QStringLiteral("none")),
                                server.display());
    EXPECT_EQ(watcher.readXScreensaver(), std::optional<bool>(true));
    // True right after construction, without an event loop turn or a poll. Recording starts only
    // after this, so the first entry in the list is the stop.
    EXPECT_TRUE(watcher.screensaverActive());
    Changes changes;
    record(watcher, changes);

    force(XCB_SCREEN_SAVER_RESET);
    // Each poll is called by hand between two switches. Without one after the reset, the stop
    // would go unseen.
    watcher.pollXScreensaver();
    force(XCB_SCREEN_SAVER_ACTIVE);
    watcher.pollXScreensaver();
    // The test's own connection is closed before the server behind it is stopped.
    xcb_disconnect(x);
    // The server goes away with the saver on: nothing is known, so nothing holds the session.
    server.stop();
    watcher.pollXScreensaver();
    // No value is different from false: the server could not be asked. For the state both mean
    // that X does not keep the screensaver on, hence the last entry below.
    EXPECT_EQ(watcher.readXScreensaver(), std::nullopt);
    const Changes expected = {{QStringLiteral("screensaver"), false},
                              {QStringLiteral("screensaver"), true},
                              {QStringLiteral("screensaver"), false}};
    EXPECT_EQ(changes, expected);

    // Without an X server nothing is read.
    LinuxSessionWatcher none(QDBusConnection(QStringLiteral("none")), QDBusConnection(QStringLiteral("none")));
    EXPECT_EQ(none.readXScreensaver(), std::nullopt);
}

}  // namespace
