#pragma once

// A controller on a store in a fresh folder, with a fixed clock, a tracker that sees no
// Resolve, fake desktop services, and alerts, menus and quitting recorded instead of shown.

#include "app/app_controller.h"
#include "app/main_window.h"
#include "app/mini_panel.h"
#include "foundation/settings.h"
#include "model/app_model.h"
#include "platform/display_sleep.h"
#include "platform/resolve_watcher.h"
#include "platform/session_watcher.h"
#include "platform/sleep_watcher.h"
#include "test_env.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

class ControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Settings::shared().resetForTesting();
        // This has to follow the reset, which would otherwise discard the flag.
        Settings::shared().setOnboarded(true);
        dir = TestEnv::freshDir(QStringLiteral("controller"));
    }

    void TearDown() override {
        // A test that created no controller leaves the pointer null, so the shutdown call is
        // guarded. It runs while the object is still alive, and the reset below then destroys it.
        if (controller) controller->applicationWillTerminate();
        controller.reset();
        // No event loop runs between tests, so objects handed to deleteLater() would linger into
        // the next test. This delivers their pending deletions now, before the settings are reset.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Settings::shared().resetForTesting();
    }

    AppControllerOptions options() {
        AppControllerOptions o;
        o.storePath = dir + QStringLiteral("/tracker.db");
        o.clock = [this] { return nowValue; };
        Tracker::Environment& env = o.trackerEnvironment;
        env.clock = [this] { return nowValue; };
        // One field, resolveShows, drives all three answers about Resolve: whether an instance is
        // found, whether its tool counts as executable, and which project is read. Setting it
        // makes Resolve appear with that project open; clearing it makes all three fail together.
        env.findResolve = [this]() -> std::optional<ResolveInstance> {
            if (!resolveShows) return std::nullopt;
            return ResolveInstance{1, QStringLiteral("/opt/resolve/bin/resolve"), QStringLiteral("/opt/resolve"),
                                   QStringLiteral("/opt/resolve/libs/Fusion/fuscript")};
        };
        // Zero idle seconds against a threshold of 30 keeps the user from counting as idle.
        env.idleSeconds = [] { return std::optional<double>(0.0); };
        env.idleThreshold = [] { return 30.0; };
        env.isExecutable = [this](const QString&) { return resolveShows.has_value(); };
        env.reading = [this](const QString&, double at) -> std::optional<ResolveReader::Reading> {
            if (!resolveShows) return std::nullopt;
            return ResolveReader::Reading{*resolveShows, QStringLiteral("edit"), false, false, at};
        };
        env.stopReading = [] {};
        o.questions.alert = [this](const AlertSpec& spec) {
            alerts.push_back(spec);
            return answer;
        };
        o.terminate = [this] { ++terminations; };
        o.cursorPos = [this] { return cursor; };
        // This flag belongs to the fake watcher and is independent of resolveShows, so a test that
        // needs both views of Resolve to agree must set both.
        o.resolveRunning = [this] { return resolve->running; };
        o.settleIn = [] { return false; };
        // Records the entries and position and returns at once, where a real popup would block the
        // test. The titles are cleared first, so they describe the latest menu alone.
        o.execMenu = [this](QMenu* menu, const QPoint& at) {
            poppedTitles.clear();
            for (QAction* a : menu->actions()) poppedTitles << a->text();
            poppedAt = at;
        };
        o.statusItemEnabled = false;
        // The fakes are shared with the controller, so a test can keep changing them through its
        // own pointers after launch.
        o.sessionWatcher = session;
        o.sleepWatcher = sleep;
        o.displaySleep = display;
        o.resolveWatcher = resolve;
        return o;
    }

    // Creates the controller (store opened, nothing else).
    AppController& make() {
        controller = std::make_unique<AppController>(options());
        return *controller;
    }

    // Creates and launches it, then runs the deferred start-up step.
    AppController& launch(const QStringList& arguments = {}) {
        make();
        controller->applicationWillFinishLaunching(arguments);
        controller->applicationDidFinishLaunching();
        QCoreApplication::processEvents();
        return *controller;
    }

    // Valid only after make() or launch(), because it dereferences the controller.
    AppModel& model() { return controller->model(); }

    QString dir;
    // What the fake scripting tool reports (none: nothing).
    std::optional<QString> resolveShows;
    double nowValue = 1'780'000'000;  // a fixed "now"
    QPoint cursor{100, 100};
    AlertAnswer answer{0};
    std::vector<AlertSpec> alerts;
    int terminations = 0;
    QStringList poppedTitles;
    QPoint poppedAt;
    std::shared_ptr<FakeSessionWatcher> session = std::make_shared<FakeSessionWatcher>();
    std::shared_ptr<FakeSleepWatcher> sleep = std::make_shared<FakeSleepWatcher>();
    std::shared_ptr<FakeDisplaySleep> display = std::make_shared<FakeDisplaySleep>();
    std::shared_ptr<FakeResolveWatcher> resolve = std::make_shared<FakeResolveWatcher>();
    std::unique_ptr<AppController> controller;
};

// A status of the tracker about a project.
inline TrackerStatus statusFor(const QString& project, TrackState state = TrackState::active,
                               Category category = Category::editing) {
    TrackerStatus s;
    s.state = state;
    s.project = project;
    // The category is filled in for an active status alone; for other states the argument is
    // ignored and the field keeps its default.
    if (state == TrackState::active) s.category = category;
    s.message = QStringLiteral("Editing");
    return s;
}
