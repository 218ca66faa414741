#include "platform/single_instance.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSignalSpy>
#include <QThread>

#include "private_bus.h"
#include "test_env.h"

#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <memory>

#include <atomic>
#include <memory>

namespace {

const QString name = QStringLiteral("app.tarnvelle.Test");

// A later launch, run on a thread of its own while this one keeps serving the bus.
bool secondLaunch(PrivateBus& bus, const QString& connectionName) {
    QDBusConnection connection = bus.connect(connectionName);
    std::atomic<int> result{-1};
    std::unique_ptr<QThread> thread(QThread::create([&] {
        DBusSingleInstance second(connection, name);
        result = second.claim() ? 1 : 0;
    }));
    thread->start();
    QDeadlineTimer deadline(20000);
    while (!thread->isFinished() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    thread->wait();
    return result == 1;
}

TEST(SingleInstance, WithoutABusEveryLaunchRuns) {
    DBusSingleInstance instance;  // the test environment has no session bus
    EXPECT_TRUE(instance.claim());
    EXPECT_FALSE(instance.owner());
}

TEST(SingleInstance, ALaterLaunchShowsTheFirstAndEnds) {
    PrivateBus bus;
    if (!bus.ok()) GTEST_SKIP() << "no dbus-daemon";
    {
        DBusSingleInstance first(bus.connect(QStringLiteral("first")), name);
        QSignalSpy shows(&first, &SingleInstance::showRequested);
        ASSERT_TRUE(first.claim());
        EXPECT_TRUE(first.owner());
        EXPECT_TRUE(first.claim());  // asking again changes nothing

        EXPECT_FALSE(secondLaunch(bus, QStringLiteral("second")));
        if (shows.isEmpty()) {
            ASSERT_TRUE(shows.wait(10000));
        }
        EXPECT_EQ(shows.count(), 1);
        EXPECT_FALSE(secondLaunch(bus, QStringLiteral("third")));
        if (shows.count() < 2) {
            ASSERT_TRUE(shows.wait(10000));
        }
        EXPECT_EQ(shows.count(), 2);
    }
    // The first copy quit: the next launch runs.
    DBusSingleInstance next(bus.connect(QStringLiteral("next")), name);
    QDeadlineTimer deadline(10000);
    bool claimed = next.claim();
    while (!claimed && !deadline.hasExpired()) {  // the release may still be on its way
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        claimed = next.claim();
    }
    EXPECT_TRUE(claimed);
}

TEST(SingleInstance, AHolderThatCannotShowStillKeepsItsPlace) {
    PrivateBus bus;
    if (!bus.ok()) GTEST_SKIP() << "no dbus-daemon";
    QDBusConnection holder = bus.connect(QStringLiteral("holder"));
    ASSERT_TRUE(holder.registerService(name));
    DBusSingleInstance later(bus.connect(QStringLiteral("later")), name);
    EXPECT_FALSE(later.claim());
    EXPECT_FALSE(later.owner());
}

}  // namespace

TEST(SingleInstance, TheLockInTheDataFolderKeepsASecondCopyOutForTheLifeOfTheFirst) {
    const QString path = TestEnv::freshDir(QStringLiteral("instance-lock")) + QStringLiteral("/tarnvelle.lock");
    auto first = std::make_unique<InstanceLock>(path);
    ASSERT_TRUE(first->acquire());
    EXPECT_TRUE(first->acquire());  // held already
    InstanceLock second(path);
    EXPECT_FALSE(second.acquire());
    EXPECT_FALSE(second.held());
    // Another process cannot take it either.
    if (!QStandardPaths::findExecutable(QStringLiteral("flock")).isEmpty()) {
        EXPECT_EQ(QProcess::execute(QStringLiteral("flock"), {QStringLiteral("-n"), path, QStringLiteral("true")}), 1);
    }
    first.reset();  // the first copy ends
    EXPECT_TRUE(second.acquire());
    // A folder that cannot hold the file cannot tell: the copy runs.
    EXPECT_TRUE(InstanceLock(QStringLiteral("/proc/self/none/tarnvelle.lock")).acquire());
}
