// The program itself on a real X server (Xvfb) under real window managers (openbox, xfwm4),
// with no compositor and no tray: its mini timer is on screen and above other windows, its
// prompts are fixed-size dialogs, and the popover (once a tray shows the item) is drawn
// without a black margin.

#include "fake_status_watcher.h"
#include "private_bus.h"
#include "test_env.h"
#include "wait_for.h"

#include <QDBusMessage>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace {

// A child process the test owns: ended (and reaped) whatever way the test leaves.
class Child {
  public:
    ~Child() { stop(); }
    QProcess process;
    void stop() {
        if (process.state() == QProcess::NotRunning) return;
        process.terminate();
        if (!process.waitForFinished(3000)) {
            process.kill();
            process.waitForFinished(3000);
        }
    }
};

// The test's own connection to the X server, to read what the window manager made of the
// program's windows and to take a screenshot.
class XView {
  public:
    explicit XView(const QString& display) {
        c_ = xcb_connect(display.toLocal8Bit().constData(), nullptr);
        if (xcb_connection_has_error(c_)) return;
        root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
    }
    ~XView() { xcb_disconnect(c_); }
    bool ok() const { return root_ != XCB_WINDOW_NONE; }
    xcb_window_t rootWindow() const { return root_; }

    xcb_atom_t atom(const char* name) {
        auto* r = xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(r);
        return a;
    }
    std::vector<uint32_t> property(xcb_window_t w, const char* name, xcb_atom_t type) {
        std::vector<uint32_t> out;
        auto* r = xcb_get_property_reply(c_, xcb_get_property(c_, 0, w, atom(name), type, 0, 1024), nullptr);
        if (r && r->format == 32) {
            const auto* d = static_cast<const uint32_t*>(xcb_get_property_value(r));
            out.assign(d, d + xcb_get_property_value_length(r) / 4);
        }
        std::free(r);
        return out;
    }
    bool has(xcb_window_t w, const char* list, const char* item) {
        const std::vector<uint32_t> atoms = property(w, list, XCB_ATOM_ATOM);
        return std::find(atoms.begin(), atoms.end(), atom(item)) != atoms.end();
    }
    // A window manager runs once it has named its check window and frames a window it is given.
    // A probe mapped while it was still starting may go unnoticed: a new one is tried then.
    bool windowManagerRuns() {
        if (property(root_, "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW).empty()) return false;
        if (probe_ != XCB_WINDOW_NONE && probeAge_.hasExpired(500)) {
            xcb_destroy_window(c_, probe_);
            probe_ = XCB_WINDOW_NONE;
        }
        if (probe_ == XCB_WINDOW_NONE) {
            probe_ = xcb_generate_id(c_);
            xcb_create_window(c_, XCB_COPY_FROM_PARENT, probe_, root_, 0, 0, 20, 20, 0,
                              XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
            xcb_map_window(c_, probe_);
            xcb_flush(c_);
            probeAge_.start();
        }
        auto* tree = xcb_query_tree_reply(c_, xcb_query_tree(c_, probe_), nullptr);
        const bool framed = tree && tree->parent != root_;
        std::free(tree);
        if (framed) {
            xcb_destroy_window(c_, probe_);
            probe_ = XCB_WINDOW_NONE;
            xcb_flush(c_);
        }
        return framed;
    }
    QByteArray title(xcb_window_t w) {
        auto* r = xcb_get_property_reply(c_, xcb_get_property(c_, 0, w, atom("_NET_WM_NAME"), atom("UTF8_STRING"), 0, 256),
                                         nullptr);
        QByteArray out;
        if (r) out = QByteArray(static_cast<const char*>(xcb_get_property_value(r)), xcb_get_property_value_length(r));
        std::free(r);
        return out;
    }
    xcb_window_t activeWindow() {
        const std::vector<uint32_t> active = property(root_, "_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW);
        return active.empty() ? xcb_window_t(XCB_WINDOW_NONE) : active[0];
    }
    bool compositorRuns() {
        auto* r = xcb_get_selection_owner_reply(c_, xcb_get_selection_owner(c_, atom("_NET_WM_CM_S0")), nullptr);
        const bool owned = r && r->owner != XCB_WINDOW_NONE;
        std::free(r);
        return owned;
    }

    struct Window {
        xcb_window_t id = XCB_WINDOW_NONE;
        QRect frame;  // on the root window
        bool viewable = false;
    };
    // Every window of process `pid` (by _NET_WM_PID), at any depth below the root.
    std::vector<Window> windowsOf(qint64 pid) {
        std::vector<Window> out;
        collect(root_, pid, out);
        return out;
    }
    QImage screenshot(const QRect& area) {
        auto* r = xcb_get_image_reply(c_,
                                      xcb_get_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, root_, int16_t(area.x()),
                                                    int16_t(area.y()), uint16_t(area.width()),
                                                    uint16_t(area.height()), ~0u),
                                      nullptr);
        if (!r) return {};
        QImage image(xcb_get_image_data(r), area.width(), area.height(), QImage::Format_RGB32);
        QImage copy = image.copy();
        std::free(r);
        return copy;
    }

  private:
    void collect(xcb_window_t parent, qint64 pid, std::vector<Window>& out) {
        auto* tree = xcb_query_tree_reply(c_, xcb_query_tree(c_, parent), nullptr);
        if (!tree) return;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        const int count = xcb_query_tree_children_length(tree);
        for (int i = 0; i < count; ++i) {
            const xcb_window_t w = children[i];
            const std::vector<uint32_t> owner = property(w, "_NET_WM_PID", XCB_ATOM_CARDINAL);
            if (!owner.empty() && owner[0] == uint32_t(pid)) {
                Window found;
                found.id = w;
                auto* attributes = xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, w), nullptr);
                found.viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
                std::free(attributes);
                auto* geometry = xcb_get_geometry_reply(c_, xcb_get_geometry(c_, w), nullptr);
                auto* at = xcb_translate_coordinates_reply(c_, xcb_translate_coordinates(c_, w, root_, 0, 0), nullptr);
                if (geometry && at) found.frame = QRect(at->dst_x, at->dst_y, geometry->width, geometry->height);
                std::free(geometry);
                std::free(at);
                out.push_back(found);
            } else {
                collect(w, pid, out);
            }
        }
        std::free(tree);
    }

    xcb_connection_t* c_ = nullptr;
    xcb_window_t root_ = XCB_WINDOW_NONE;
    xcb_window_t probe_ = XCB_WINDOW_NONE;
    QElapsedTimer probeAge_;
};

struct WindowManagerCase {
    const char* binary;
    std::vector<const char*> arguments;
};

class WindowManagerRun : public ::testing::TestWithParam<WindowManagerCase> {
  protected:
    void SetUp() override {
        const WindowManagerCase& wm = GetParam();
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty()) GTEST_SKIP() << "Xvfb is not installed";
        wmPath_ = QStandardPaths::findExecutable(QString::fromLatin1(wm.binary));
        if (wmPath_.isEmpty()) GTEST_SKIP() << wm.binary << " is not installed";
        if (!bus_.ok()) GTEST_SKIP() << "dbus-daemon is not installed";

        home_ = TestEnv::freshDir(QStringLiteral("wm-home"));
        // A white root: whatever the program leaves undrawn shows as black, never the desktop.
        xvfb_.process.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                                   QStringLiteral("tcp"), QStringLiteral("-wr"), QStringLiteral("-screen"),
                                   QStringLiteral("0"), QStringLiteral("800x600x24")});
        ASSERT_TRUE(xvfb_.process.waitForStarted(10000));
        ASSERT_TRUE(waitFor([this] { return xvfb_.process.canReadLine(); }, 10000)) << "Xvfb did not start";
        display_ = QStringLiteral(":") + QString::fromUtf8(xvfb_.process.readLine()).trimmed();

        QStringList arguments;
        for (const char* a : wm.arguments) arguments << QString::fromLatin1(a);
        wm_.process.setProcessEnvironment(environment());
        wm_.process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        wm_.process.setStandardOutputFile(QProcess::nullDevice());
        wm_.process.start(wmPath_, arguments);
        ASSERT_TRUE(wm_.process.waitForStarted(10000));
        x_ = std::make_unique<XView>(display_);
        ASSERT_TRUE(x_->ok());
        ASSERT_TRUE(waitFor([this] { return x_->windowManagerRuns(); }, 15000))
            << wm.binary << " did not take over the screen (" << (wm_.process.state() == QProcess::Running ? "running" : "ended")
            << ", check window: " << !x_->property(x_->rootWindow(), "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW).empty() << ")";
        ASSERT_FALSE(x_->compositorRuns());
    }

    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display_);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus_.address());
        env.insert(QStringLiteral("HOME"), home_);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home_ + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home_ + QStringLiteral("/data"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home_ + QStringLiteral("/cache"));
        env.insert(QStringLiteral("XDG_CONFIG_DIRS"), QStringLiteral("/etc/xdg"));
        env.insert(QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("1"));
        env.remove(QStringLiteral("SESSION_MANAGER"));
        // libxkbcommon-x11 strndup()s the keymap names X sends, which are counted, not
        // NUL-terminated: a bounded read that AddressSanitizer's strict string checks take for
        // an overflow. The real program on a real X server gets every other check.
        QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
        asan.replace(QStringLiteral("strict_string_checks=1"), QStringLiteral("strict_string_checks=0"));
        if (!asan.isEmpty()) env.insert(QStringLiteral("ASAN_OPTIONS"), asan);
        return env;
    }

    // Starts the program with these preferences.
    void launch(const QByteArray& preferences) {
        const QString folder = home_ + QStringLiteral("/config/Tarnvelle");
        ASSERT_TRUE(QDir().mkpath(folder));
        QFile file(folder + QStringLiteral("/preferences.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(preferences);
        file.close();
        app_.process.setProcessEnvironment(environment());
        app_.process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        app_.process.setStandardOutputFile(QProcess::nullDevice());
        app_.process.start(QStringLiteral(TARNVELLE_BINARY), {});
        ASSERT_TRUE(app_.process.waitForStarted(10000));
    }

    // The program's viewable window of this size, once the window manager shows it. The bounds
    // of these waits are generous: the sanitized program on a busy machine can take many seconds
    // to start and paint, and a wait ends as soon as its condition holds.
    std::optional<XView::Window> shownWindow(const QSize& size, int ms = 30000) {
        std::optional<XView::Window> found;
        waitFor(
            [&] {
                for (const XView::Window& w : x_->windowsOf(app_.process.processId()))
                    if (w.viewable && w.frame.size() == size) found = w;
                return found.has_value();
            },
            ms);
        return found;
    }

    PrivateBus bus_;
    Child xvfb_;
    Child wm_;
    Child app_;
    QString wmPath_;
    QString home_;
    QString display_;
    std::unique_ptr<XView> x_;
};

const QSize miniSize(230, 96);

}  // namespace

TEST_P(WindowManagerRun, TheMiniTimerShowsAboveOtherWindowsOnEveryWorkspace) {
    launch(R"({"onboarded": true, "showWithResolve": false, "mode": "mini", "lastVisibleMode": "mini"})");
    const std::optional<XView::Window> mini = shownWindow(miniSize);
    ASSERT_TRUE(mini) << "the mini timer never showed under " << GetParam().binary;
    EXPECT_TRUE(x_->has(mini->id, "_NET_WM_STATE", "_NET_WM_STATE_ABOVE"));
    EXPECT_TRUE(x_->property(mini->id, "WM_TRANSIENT_FOR", XCB_ATOM_WINDOW).empty());
    // Every workspace, as the window manager took it.
    EXPECT_TRUE(waitFor(
        [&] {
            const std::vector<uint32_t> desktop = x_->property(mini->id, "_NET_WM_DESKTOP", XCB_ATOM_CARDINAL);
            return !desktop.empty() && desktop[0] == 0xFFFFFFFFu;
        },
        20000));
}

TEST_P(WindowManagerRun, WithoutATrayTheMenuBarModeShowsTheMiniTimerAndATrayGetsThePopoverWithoutABlackMargin) {
    FakeStatusWatcher watcher;
    QDBusConnection watcherBus = bus_.connect(QStringLiteral("wm-watcher"));
    ASSERT_TRUE(watcherBus.registerVirtualObject(QStringLiteral("/StatusNotifierWatcher"), &watcher));

    launch(R"({"onboarded": true, "showWithResolve": false, "mode": "menubar", "lastVisibleMode": "full"})");
    ASSERT_TRUE(shownWindow(miniSize)) << "no tray, and no mini timer either, under " << GetParam().binary;

    // A tray comes: the item registers with it, and a click on it opens the popover.
    watcher.host = true;
    ASSERT_TRUE(watcherBus.registerService(QStringLiteral("org.kde.StatusNotifierWatcher")));
    ASSERT_TRUE(waitFor([&] { return !watcher.registered.isEmpty(); }, 10000));
    watcher.announceHost(watcherBus, true);
    const QString service = watcher.registered.first();
    std::optional<XView::Window> popover;
    ASSERT_TRUE(waitFor(
        [&] {
            QDBusMessage click = QDBusMessage::createMethodCall(service, QStringLiteral("/StatusNotifierItem"),
                                                                QStringLiteral("org.kde.StatusNotifierItem"),
                                                                QStringLiteral("Activate"));
            click.setArguments({400, 20});
            watcherBus.call(click, QDBus::Block, 5000);
            for (const XView::Window& w : x_->windowsOf(app_.process.processId()))
                if (w.viewable && w.frame.width() >= 340 && w.frame.width() < 400 && w.frame.height() > 100)
                    popover = w;
            return popover.has_value();
        },
        20000))
        << "the popover never showed";
    // Once it has drawn its content (the middle is neither the white root nor unpainted black),
    // a look at it and around it.
    const QRect around = popover->frame.adjusted(-8, -8, 8, 8).intersected(QRect(0, 0, 800, 600));
    QImage shot;
    ASSERT_TRUE(waitFor(
        [&] {
            shot = x_->screenshot(around);
            if (shot.isNull()) return false;
            const QRgb middle = shot.pixel(popover->frame.center() - around.topLeft()) & 0xFFFFFF;
            return middle != 0 && middle != 0xFFFFFF;
        },
        20000));
    QDir().mkpath(QStringLiteral(TARNVELLE_ARTIFACTS_DIR "/window_manager"));
    shot.save(QStringLiteral(TARNVELLE_ARTIFACTS_DIR "/window_manager/popover-") +
              QString::fromLatin1(GetParam().binary) + QStringLiteral(".png"));
    // No black band along any side: every pixel of the frame's outer 24 points, away from the
    // corners, is drawn.
    const QRect frame = popover->frame.translated(-around.topLeft());
    int black = 0, looked = 0;
    for (int y = frame.top(); y <= frame.bottom(); ++y)
        for (int x = frame.left(); x <= frame.right(); ++x) {
            const bool band = x < frame.left() + 24 || x > frame.right() - 24 || y < frame.top() + 24 ||
                              y > frame.bottom() - 24;
            const bool corner = (x < frame.left() + 16 || x > frame.right() - 16) &&
                                (y < frame.top() + 16 || y > frame.bottom() - 16);
            if (!band || corner) continue;
            ++looked;
            if ((shot.pixel(x, y) & 0xFFFFFF) == 0) ++black;
        }
    EXPECT_GT(looked, 1000);
    EXPECT_EQ(black, 0) << "black pixels along the popover's edge";
    watcherBus.unregisterObject(QStringLiteral("/StatusNotifierWatcher"));
}

// The window manager draws the buttons a window's hints allow. Openbox 3.6 lets no hint of a
// decorated dialog take its minimise button away ("dont let mwm hints kill any buttons"), and
// draws the maximise slot, greyed, whenever minimise sits between it and the title; xfwm4
// follows the hints for both.
class FixedSizePrompts : public WindowManagerRun {};

TEST_P(FixedSizePrompts, TheWelcomePanelIsAFixedSizeDialogInFront) {
    launch(R"({"showWithResolve": false})");
    // The first launch: the main window and the welcome panel over it.
    std::optional<XView::Window> welcome;
    ASSERT_TRUE(waitFor(
        [&] {
            for (const XView::Window& w : x_->windowsOf(app_.process.processId()))
                if (w.viewable && x_->title(w.id) == "Welcome") welcome = w;
            return welcome.has_value();
        },
        30000))
        << "no welcome panel";
    // Where it first showed: it is placed by its whole frame before it maps, never moved once
    // framed (a move leaves the strip it uncovers unpainted without a compositor).
    const QRect firstShown = welcome->frame;
    EXPECT_TRUE(x_->has(welcome->id, "_NET_WM_STATE", "_NET_WM_STATE_ABOVE"));
    // It has the keyboard.
    EXPECT_TRUE(waitFor([&] { return x_->activeWindow() == welcome->id; }, 20000));
    // The window manager offers moving and closing it, never resizing or maximising it.
    ASSERT_TRUE(waitFor([&] { return !x_->property(welcome->id, "_NET_WM_ALLOWED_ACTIONS", XCB_ATOM_ATOM).empty(); },
                        20000));
    EXPECT_TRUE(x_->has(welcome->id, "_NET_WM_ALLOWED_ACTIONS", "_NET_WM_ACTION_CLOSE"));
    for (const char* action : {"_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT", "_NET_WM_ACTION_RESIZE"})
        EXPECT_FALSE(x_->has(welcome->id, "_NET_WM_ALLOWED_ACTIONS", action)) << action;
    if (std::string(GetParam().binary) != "openbox") {
        EXPECT_FALSE(x_->has(welcome->id, "_NET_WM_ALLOWED_ACTIONS", "_NET_WM_ACTION_MINIMIZE"));
    }
    // The hints as they stand on the mapped window (nothing of the toolkit's overwrote them):
    // Motif functions move and close alone, decorations the border, the title and the menu.
    const std::vector<uint32_t> motif = x_->property(welcome->id, "_MOTIF_WM_HINTS", x_->atom("_MOTIF_WM_HINTS"));
    ASSERT_GE(motif.size(), 3u);
    EXPECT_EQ(motif[0] & 3u, 3u);                        // functions and decorations given
    EXPECT_EQ(motif[1], 4u | 32u);                       // move, close
    EXPECT_EQ(motif[2] & (1u | 32u | 64u), 0u);          // not all, no minimise, no maximise button
    const std::vector<uint32_t> sizes = x_->property(welcome->id, "WM_NORMAL_HINTS", XCB_ATOM_WM_SIZE_HINTS);
    ASSERT_GE(sizes.size(), 9u);
    EXPECT_EQ(sizes[5], sizes[7]);                       // minimum width = maximum width
    EXPECT_EQ(sizes[6], sizes[8]);                       // minimum height = maximum height
    QRect shownNow;
    for (const XView::Window& w : x_->windowsOf(app_.process.processId()))
        if (w.id == welcome->id) shownNow = w.frame;
    EXPECT_EQ(shownNow, firstShown) << "moved after it showed";
    // A look at it once it has drawn its card.
    QImage shot;
    waitFor(
        [&] {
            shot = x_->screenshot(QRect(0, 0, 800, 600));
            return !shot.isNull() && (shot.pixel(welcome->frame.center()) & 0xFFFFFF) != 0xFFFFFF;
        },
        5000);
    QDir().mkpath(QStringLiteral(TARNVELLE_ARTIFACTS_DIR "/window_manager"));
    shot.save(QStringLiteral(TARNVELLE_ARTIFACTS_DIR "/window_manager/welcome-") +
              QString::fromLatin1(GetParam().binary) + QStringLiteral(".png"));
}

INSTANTIATE_TEST_SUITE_P(RealWindowManagers, WindowManagerRun,
                         ::testing::Values(WindowManagerCase{"openbox", {"--sm-disable"}},
                                           WindowManagerCase{"xfwm4", {"--compositor=off", "--sm-client-disable"}}),
                         [](const ::testing::TestParamInfo<WindowManagerCase>& info) {
                             return std::string(info.param.binary);
                         });
INSTANTIATE_TEST_SUITE_P(RealWindowManagers, FixedSizePrompts,
                         ::testing::Values(WindowManagerCase{"openbox", {"--sm-disable"}},
                                           WindowManagerCase{"xfwm4", {"--compositor=off", "--sm-client-disable"}}),
                         [](const ::testing::TestParamInfo<WindowManagerCase>& info) {
                             return std::string(info.param.binary);
                         });
