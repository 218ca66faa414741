/*
 * Drives LinuxResolveWatcher by hand and checks which of its three signals come out. The process
 * side is a FakeResolveLocator whose instance a test sets or clears; the window side is a probe
 * function or a real X display. start() takes the present state as given, and later calls to
 * poll() compare against it. Events keeps the signals in order, and take() hands over those since
 * the last look. The last test sets window properties on a private X server and reads them back
 * through the watcher.
 */
#include "platform/resolve_watcher.h"

#include <QSignalSpy>

#include "private_x_server.h"

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace {

// Two results differ only in the pid, so a restart has to be told from the pid alone.
ResolveInstance resolveAt(qint64 pid) {
    return ResolveInstance{pid, QStringLiteral("/opt/resolve/bin/resolve"), QStringLiteral("/opt/resolve"),
                           QStringLiteral("/opt/resolve/libs/Fusion/fuscript")};
}

// The lambdas hold this and the connections have no receiver object, so an Events must stay where
// it is and live as long as the watcher may emit.
struct Events {
    explicit Events(ResolveWatcher& watcher) {
        QObject::connect(&watcher, &ResolveWatcher::launched, [this] { log << QStringLiteral("launched"); });
        QObject::connect(&watcher, &ResolveWatcher::terminated, [this] { log << QStringLiteral("terminated"); });
        QObject::connect(&watcher, &ResolveWatcher::activated, [this] { log << QStringLiteral("activated"); });
    }
    // Leaves the log empty, so each expectation covers only what happened since the one before.
    QStringList take() { return std::exchange(log, {}); }
    QStringList log;
};

TEST(ResolveWatcher, TellsResolveWindowsByProcessOrElseByClass) {
    const ActiveWindow resolveWindow{7, 400, QStringLiteral("resolve"), QStringLiteral("resolve")};
    EXPECT_TRUE(LinuxResolveWatcher::isResolveWindow(resolveWindow, 400));
    // Another process's window, even one with a look-alike class, is not Resolve's.
    EXPECT_FALSE(LinuxResolveWatcher::isResolveWindow(resolveWindow, 401));
    EXPECT_FALSE(LinuxResolveWatcher::isResolveWindow({7, 401, QStringLiteral("konsole"), QStringLiteral("konsole")}, 400));
    // Without a process on either side the class decides.
    EXPECT_TRUE(LinuxResolveWatcher::isResolveWindow({7, std::nullopt, QStringLiteral("x"), QStringLiteral("Resolve")},
                                                     400));
    EXPECT_TRUE(LinuxResolveWatcher::isResolveWindow(resolveWindow, std::nullopt));
    // The pid 12 has nothing to be compared with, so the names decide. They have to match as a
    // whole: "resolver" only begins like Resolve.
    EXPECT_FALSE(LinuxResolveWatcher::isResolveWindow({7, 12, QStringLiteral("resolver"), QStringLiteral("Gedit")},
                                                      std::nullopt));
    // Window 0 means no window, and it is refused although the pid matches.
    EXPECT_FALSE(LinuxResolveWatcher::isResolveWindow({0, 400, QString(), QString()}, 400));
}

TEST(ResolveWatcher, ReportsLaunchesAndQuitsAfterItStarted) {
    FakeResolveLocator locator;
    locator.instance = resolveAt(400);
    // The empty probe leaves the window side out, so only launches and quits can be told.
    // poll(true) reads the process list in that very call, whatever the turn.
    LinuxResolveWatcher watcher(locator, LinuxResolveWatcher::ActiveWindowProbe());
    Events events(watcher);
    watcher.start();
    EXPECT_TRUE(watcher.isRunning());
    EXPECT_TRUE(events.take().isEmpty());  // running at start is no launch

    locator.instance.reset();
    watcher.poll(true);
    EXPECT_EQ(events.take(), QStringList{QStringLiteral("terminated")});
    EXPECT_FALSE(watcher.isRunning());
    // Still not running: a state that stays the same is not told again.
    watcher.poll(true);
    EXPECT_TRUE(events.take().isEmpty());

    locator.instance = resolveAt(500);
    watcher.poll(true);
    EXPECT_EQ(events.take(), QStringList{QStringLiteral("launched")});
    // Quit and started again between two scans: both are told.
    locator.instance = resolveAt(650);
    watcher.poll(true);
    // The pid went from 500 to 650 without an empty scan between, which can only be another
    // process. The quit has to be told before the launch.
    EXPECT_EQ(events.take(), (QStringList{QStringLiteral("terminated"), QStringLiteral("launched")}));
    EXPECT_EQ(watcher.instance(), resolveAt(650));

    // The process list is read on every second poll only.
    locator.instance.reset();
    watcher.poll();
    const QStringList first = events.take();
    watcher.poll();
    const QStringList second = events.take();
    // Which of the two polls reads the list depends on how many went before, so the test accepts 1
    // + 0 as well as 0 + 1.
    EXPECT_EQ(first.size() + second.size(), 1);
    EXPECT_FALSE(watcher.isRunning());
    watcher.stop();
}

TEST(ResolveWatcher, ReportsActivationWhenResolveComesToTheFront) {
    FakeResolveLocator locator;
    locator.instance = resolveAt(400);
    std::optional<ActiveWindow> front = ActiveWindow{7, 400, QStringLiteral("resolve"), QStringLiteral("resolve")};
    // The probe holds front by reference, so assigning to front decides what the next poll sees.
    LinuxResolveWatcher watcher(locator, [&front] { return front; });
    Events events(watcher);
    watcher.start();
    EXPECT_TRUE(watcher.polling());
    EXPECT_TRUE(events.take().isEmpty());  // already in front at start: nothing to tell

    watcher.poll();
    EXPECT_TRUE(events.take().isEmpty());
    front = ActiveWindow{9, 123, QStringLiteral("nautilus"), QStringLiteral("Nautilus")};
    watcher.poll();
    EXPECT_TRUE(events.take().isEmpty());
    // The window id changes from 11 to 7 further down without news. What counts is the step from
    // another program to Resolve, judged by the process.
    front = ActiveWindow{11, 400, QStringLiteral("resolve"), QStringLiteral("resolve")};  // another Resolve window
    watcher.poll();
    EXPECT_EQ(events.take(), QStringList{QStringLiteral("activated")});
    front = ActiveWindow{7, 400, QStringLiteral("resolve"), QStringLiteral("resolve")};
    watcher.poll();
    EXPECT_TRUE(events.take().isEmpty());  // from one of its windows to the next is no news
    // No active window counts as having left Resolve, so its return is told again.
    front.reset();  // the desktop itself in front
    watcher.poll();
    front = ActiveWindow{7, 400, QStringLiteral("resolve"), QStringLiteral("resolve")};
    watcher.poll();
    EXPECT_EQ(events.take(), QStringList{QStringLiteral("activated")});
}

TEST(ResolveWatcher, WithoutAnXServerOnlyActivationIsMissing) {
    FakeResolveLocator locator;
    // An empty name, a malformed one and a display where no server is expected. In each case
    // launches must still be told.
    for (const QString& display : {QString(), QStringLiteral("-"), QStringLiteral(":4711")}) {
        LinuxResolveWatcher watcher(locator, display);
        EXPECT_FALSE(watcher.readActiveWindow());
        // This first question also sets the starting state to not running, so the instance set
        // after start() counts as a launch.
        EXPECT_FALSE(watcher.isRunning());  // scans on first use
        Events events(watcher);
        watcher.start();
        locator.instance = resolveAt(3);
        watcher.poll(true);
        EXPECT_EQ(events.take(), QStringList{QStringLiteral("launched")});
        // The locator is shared by the three rounds. Left set, the next watcher would find Resolve
        // running at once, and no launch would follow.
        locator.instance.reset();
    }
}

// Sets a property on an X window of the test's own.
void setProperty(xcb_connection_t* x, xcb_window_t window, const char* name, xcb_atom_t type, uint8_t format,
                 uint32_t count, const void* data) {
    // The 0 asks the server to create the atom if it does not exist yet; no window manager has
    // done so here. The reply is allocated by xcb and has to be freed.
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(x, xcb_intern_atom(x, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    // ASSERT_NE needs a function returning void, and it leaves only this helper; the calling test
    // goes on.
    ASSERT_NE(atom, nullptr);
    xcb_change_property(x, XCB_PROP_MODE_REPLACE, window, atom->atom, type, format, count, data);
    std::free(atom);
}

TEST(ResolveWatcher, ReadsTheActiveWindowOfARealServer) {
    PrivateXServer server;
    if (!server.ok()) GTEST_SKIP() << "no Xvfb";
    const QByteArray name = server.display().toLocal8Bit();
    xcb_connection_t* x = xcb_connect(name.constData(), nullptr);
    ASSERT_FALSE(xcb_connection_has_error(x));
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x)).data;

    FakeResolveLocator locator;
    LinuxResolveWatcher reader(locator, server.display());
    // The root window has no _NET_ACTIVE_WINDOW yet, which has to give an empty result.
    EXPECT_FALSE(reader.readActiveWindow());  // no window manager has named one yet

    // What a window manager and Resolve's window would set.
    const xcb_window_t window = xcb_generate_id(x);
    // The window is not mapped. Only its properties are read, so it need not be visible.
    xcb_create_window(x, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 10, 10, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, 0, nullptr);
    const uint32_t pid = 4242;
    setProperty(x, window, "_NET_WM_PID", XCB_ATOM_CARDINAL, 32, 1, &pid);
    // WM_CLASS holds the instance name and the class name, each ended by a null. sizeof counts the
    // closing one too: 8 + 8 = 16 bytes.
    const char wmClass[] = "resolve\0Resolve";
    xcb_change_property(x, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, sizeof wmClass,
                        wmClass);
    setProperty(x, screen->root, "_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW, 32, 1, &window);
    // The reader has its own connection, and the server keeps requests in order only within one
    // connection.
    free(xcb_get_input_focus_reply(x, xcb_get_input_focus(x), nullptr));  // round trip: all of it applied

    const auto active = reader.readActiveWindow();
    ASSERT_TRUE(active);
    EXPECT_EQ(active->window, window);
    EXPECT_EQ(active->pid, 4242);
    EXPECT_EQ(active->instanceName, QStringLiteral("resolve"));
    EXPECT_EQ(active->className, QStringLiteral("Resolve"));
    EXPECT_TRUE(LinuxResolveWatcher::isResolveWindow(*active, 4242));
    xcb_disconnect(x);
}

}  // namespace
