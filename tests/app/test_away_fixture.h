/*
 * Runs a real AppController on a fresh database file, with notifications and sound replaced by
 * fakes and the time read from one settable field. SetUp resets the shared settings before it
 * fills the options and builds the controller. A test queues replies with answer() before the call
 * that asks, then checks the recorded alerts, the store and the model. TearDown destroys the
 * controller before it drains the event loop and resets the settings, so that later tests start
 * clean.
 */
#pragma once

// A controller on a temporary database with a test clock, answered questions and fake
// desktop services, for the prompt, notification, destructive-action and notes tests.

#include "app/app_controller.h"
#include "foundation/local_calendar.h"
#include "foundation/settings.h"
#include "model/app_model.h"
#include "platform/desktop_notifications.h"
#include "platform/system_sound.h"
#include "test_env.h"
#include "ui/kit/animations.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <deque>
#include <memory>

inline double localAt(int y, int mo, int d, int h = 12, int mi = 0, int s = 0) {
    return LocalCalendar::fromDateTime(QDateTime(QDate(y, mo, d), QTime(h, mi, s)));
}

class PromptsControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Settings::shared().resetForTesting();
        Settings::shared().setCurrency(QStringLiteral("EUR"));
        Animations::setEnabled(false);
        // Backups of earlier tests carry the same stamp and would block this test's ones.
        QDir data(QFileInfo(Store::defaultPath()).absolutePath());
        for (const QString& name : data.entryList({QStringLiteral("Backup before *")}, QDir::Files))
            data.remove(name);
        notifications = std::make_shared<FakeDesktopNotifications>();
        sound = std::make_shared<FakeSystemSound>();
        AppControllerOptions o;
        o.storePath = TestEnv::freshDir(QStringLiteral("controller")) + QStringLiteral("/test.db");
        // Reads the field at each call, so assigning clock in a test moves the controller's time
        // at once.
        o.clock = [this] { return clock; };
        o.questions.alert = [this](const AlertSpec& spec) {
            alerts.push_back(spec);
            // With no reply queued a default answer goes back; the alert has been recorded by
            // then, so it still counts.
            if (answers.empty()) return AlertAnswer{};
            AlertAnswer a = answers.front();
            answers.pop_front();
            return a;
        };
        o.terminate = [] {};
        o.settleIn = [] { return false; };
        o.resolveRunning = [] { return false; };
        o.statusItemEnabled = false;
        o.notifications = notifications;
        o.sound = sound;
        controller = std::make_unique<AppController>(o);
        controller->store.setClock([this] { return clock; });
    }

    void TearDown() override {
        controller.reset();
        QCoreApplication::processEvents();
        Settings::shared().resetForTesting();
    }

    AppController& c() { return *controller; }
    AppModel& model() { return controller->model(); }
    Store& store() { return controller->store; }

    // The next alert's answer: the button index, and the field text for a text question.
    void answer(int button, const QString& field = QString()) {
        AlertAnswer a;
        a.button = button;
        a.fieldText = field;
        answers.push_back(a);
    }

    // Changes just the project and state of the current status and sets it on the model directly,
    // without the controller's handleStatus.
    void live(const QString& project) {
        TrackerStatus s = model().status();
        s.project = project;
        s.state = TrackState::active;
        model().setStatus(s);
    }

    double clock = localAt(2026, 3, 10, 14);
    std::shared_ptr<FakeDesktopNotifications> notifications;
    std::shared_ptr<FakeSystemSound> sound;
    std::vector<AlertSpec> alerts;
    std::deque<AlertAnswer> answers;
    // Declared last and so destroyed first: its callbacks read the fields above.
    std::unique_ptr<AppController> controller;
};
