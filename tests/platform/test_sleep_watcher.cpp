/*
 * Runs LinuxSleepWatcher against a fake logind on a private bus and checks when it takes and drops
 * its inhibitor lock. The lock is a pipe: the fake sends out the write end and keeps the read end,
 * so end of file there proves that the watcher closed its descriptor. The fixture publishes the
 * fake, then a test connects a watcher, waits until it holds the lock and sends PrepareForSleep
 * from the connection that owns the service name.
 */
#include "platform/sleep_watcher.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QDBusVirtualObject>
#include <QSignalSpy>

#include "private_bus.h"
#include "wait_for.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <thread>

namespace {

// logind's manager: Inhibit hands out the write end of a pipe, so the test sees the lock go
// when every copy of that end is closed.
class FakeLogind : public QDBusVirtualObject {
  public:
    QList<QVariantList> inhibits;
    std::vector<int> readEnds;

    ~FakeLogind() override {
        for (int fd : readEnds) ::close(fd);
    }
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& m, const QDBusConnection& c) override {
        if (m.member() != QLatin1String("Inhibit")) return false;
        inhibits << m.arguments();
        int fds[2];
        // Close-on-exec keeps the write end out of programs started later; a copy there would hold
        // the pipe open and hide the release.
        if (::pipe2(fds, O_CLOEXEC) != 0) return false;
        readEnds.push_back(fds[0]);
        // QDBusUnixFileDescriptor duplicates the descriptor it is given, so this function still
        // owns fds[1] and must close it, or the read end would never reach end of file.
        c.send(m.createReply(QVariant::fromValue(QDBusUnixFileDescriptor(fds[1]))));
        ::close(fds[1]);
        return true;
    }
    // True once the lock handed out last has been let go.
    bool lastReleased() const {
        if (readEnds.empty()) return false;
        pollfd p{readEnds.back(), POLLIN, 0};
        // A zero timeout makes this a check, not a wait. With all write ends closed, poll reports
        // the hang-up although only POLLIN was asked for, so the read below runs and returns 0.
        if (::poll(&p, 1, 0) != 1) return false;
        char c;
        return ::read(readEnds.back(), &c, 1) == 0;
    }
};

void prepareForSleep(QDBusConnection& bus, bool start) {
    QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/login1"),
                                                     QStringLiteral("org.freedesktop.login1.Manager"),
                                                     QStringLiteral("PrepareForSleep"));
    signal << start;
    bus.send(signal);
}

TEST(SleepWatcher, WithoutABusItStaysInert) {
    // Never the machine's own system bus: a disconnected one.
    LinuxSleepWatcher watcher(QDBusConnection(QStringLiteral("none")));
    QCoreApplication::processEvents();
    EXPECT_FALSE(watcher.holdingLock());
    EXPECT_FALSE(watcher.requestingLock());
    watcher.readyForSleep();
    QSignalSpy spy(&watcher, &SleepWatcher::sleepChanged);
    // Called directly, as no bus can deliver the signal. The second true repeats the current
    // state, so three calls give two signals.
    watcher.handlePrepareForSleep(true);
    watcher.handlePrepareForSleep(true);
    watcher.handlePrepareForSleep(false);
    ASSERT_EQ(spy.count(), 2);  // each change once
    EXPECT_TRUE(spy.at(0).at(0).toBool());
    EXPECT_FALSE(spy.at(1).at(0).toBool());
}

class SleepWatcherBus : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!bus.ok()) GTEST_SKIP() << "no dbus-daemon";
        service = bus.connect(QStringLiteral("logind-side"));
        ASSERT_TRUE(service.registerVirtualObject(QStringLiteral("/org/freedesktop/login1"), &logind));
        // The name comes after the object, so whoever sees the service can already call it.
        ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.login1")));
    }
    void TearDown() override {
        if (bus.ok()) service.unregisterObject(QStringLiteral("/org/freedesktop/login1"));
    }
    PrivateBus bus;
    // QDBusConnection has no default constructor; this disconnected one holds the place until
    // SetUp assigns the real connection.
    QDBusConnection service{QStringLiteral("unset")};
    FakeLogind logind;
};

TEST_F(SleepWatcherBus, HoldsSleepBackUntilTheAppIsReady) {
    LinuxSleepWatcher watcher(bus.connect(QStringLiteral("app-side")));
    ASSERT_TRUE(waitFor([&] { return watcher.holdingLock(); }));
    ASSERT_EQ(logind.inhibits.size(), 1);
    const QVariantList args = logind.inhibits.front();
    EXPECT_EQ(args.value(0).toString(), QStringLiteral("sleep"));
    EXPECT_EQ(args.value(3).toString(), QStringLiteral("delay"));

    QSignalSpy spy(&watcher, &SleepWatcher::sleepChanged);
    prepareForSleep(service, true);
    ASSERT_TRUE(spy.wait(10000));
    EXPECT_TRUE(spy.at(0).at(0).toBool());
    // Still held: the application has not closed its time yet.
    QCoreApplication::processEvents();
    EXPECT_TRUE(watcher.holdingLock());
    EXPECT_FALSE(logind.lastReleased());

    // The tracker's thread says it is done.
    std::thread([&watcher] { watcher.readyForSleep(); }).join();
    // No events run between the call and this check, so readyForSleep must drop the lock itself,
    // even from a foreign thread.
    EXPECT_FALSE(watcher.holdingLock());
    EXPECT_TRUE(waitFor([&] { return logind.lastReleased(); }));

    // Waking takes a new lock for the next sleep.
    prepareForSleep(service, false);
    ASSERT_TRUE(spy.wait(10000));
    EXPECT_FALSE(spy.at(1).at(0).toBool());
    ASSERT_TRUE(waitFor([&] { return watcher.holdingLock(); }));
    EXPECT_EQ(logind.inhibits.size(), 2);
    EXPECT_FALSE(logind.lastReleased());
}

TEST_F(SleepWatcherBus, LetsSleepGoWhenNobodyAnswers) {
    LinuxSleepWatcher watcher(bus.connect(QStringLiteral("app-side")), nullptr, 0);
    ASSERT_TRUE(waitFor([&] { return watcher.holdingLock(); }));
    prepareForSleep(service, true);
    EXPECT_TRUE(waitFor([&] { return logind.lastReleased(); }));
    // Nothing here calls readyForSleep. Losing the lock does not end the sleep state.
    EXPECT_TRUE(watcher.sleeping());
    EXPECT_FALSE(watcher.holdingLock());
}

TEST_F(SleepWatcherBus, ReleasesItsLockWhenItGoes) {
    {
        LinuxSleepWatcher watcher(bus.connect(QStringLiteral("app-side")));
        ASSERT_TRUE(waitFor([&] { return watcher.holdingLock(); }));
    }
    EXPECT_TRUE(waitFor([&] { return logind.lastReleased(); }));
}

}  // namespace
