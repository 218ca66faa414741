/*
 * Tests LinuxDisplaySleep first with a scripted reader in place of the X server, where each poll()
 * takes one reading and may emit asleepChanged, then with displays that can't be opened and with a
 * real Xvfb.
 */
#include "platform/display_sleep.h"

#include <QSignalSpy>

#include "private_x_server.h"

#include <gtest/gtest.h>

#include <deque>

namespace {

TEST(DisplaySleep, ReportsEachChangeOnceAndWakesWhenNothingCanTell) {
    // Unknown counts as awake. The readings switch the state at the 3rd, 5th, 6th and 7th poll,
    // which gives four signals; repeated readings, and the unknown at the start, give none.
    std::deque<std::optional<bool>> readings = {std::nullopt, false, true, true, std::nullopt, true, false, false};
    LinuxDisplaySleep display([&readings]() -> std::optional<bool> {
        const auto value = readings.front();
        readings.pop_front();
        return value;
    });
    QSignalSpy spy(&display, &DisplaySleep::asleepChanged);
    std::vector<bool> states;
    while (!readings.empty()) {
        display.poll();
        states.push_back(display.asleep());
    }
    EXPECT_EQ(states, (std::vector<bool>{false, false, true, true, false, true, false, false}));
    ASSERT_EQ(spy.count(), 4);
    EXPECT_TRUE(spy.at(0).at(0).toBool());
    EXPECT_FALSE(spy.at(1).at(0).toBool());
}

TEST(DisplaySleep, WithoutAnXServerItStaysAwake) {
    for (const QString& name : {QString(), QStringLiteral("-"), QStringLiteral(":4711")}) {
        LinuxDisplaySleep display(name);  // DISPLAY is unset in the tests
        EXPECT_FALSE(display.readDpms()) << name.toStdString();
        display.start();
        // Polling goes on although no reading succeeds; only stop() ends it.
        EXPECT_TRUE(display.polling());
        EXPECT_FALSE(display.asleep());
        display.stop();
        EXPECT_FALSE(display.polling());
    }
}

TEST(DisplaySleep, ReadsTheDpmsStateOfARealServer) {
    PrivateXServer x;
    if (!x.ok()) GTEST_SKIP() << "no Xvfb";
    LinuxDisplaySleep display(x.display());
    const auto state = display.readDpms();
    // An empty reading means the state can't be told, which is different from a display that is
    // on.
    if (!state) GTEST_SKIP() << "this X server has no DPMS";
    EXPECT_FALSE(*state);  // a fresh server's display is on
    display.poll();
    EXPECT_FALSE(display.asleep());
}

}  // namespace
