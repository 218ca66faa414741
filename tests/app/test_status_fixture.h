/*
 * Lets tests drive the controller's status item through plain members. SetUp() passes in lambdas
 * that read and write the fixture, so time moves only when a test changes now, and effects are
 * read from tray, menusShown, shownMenu and terminations. The status() helper only fills the
 * model; a test then calls a controller method such as clockTick() or updateMenu() to have it
 * drawn.
 */
#pragma once

// A controller with a recorded tray behind its status item, a fixed clock and pop-up menus
// recorded instead of shown; statuses are handed straight to the model.

#include "app/app_controller.h"
#include "foundation/settings.h"
#include "model/app_model.h"
#include "platform/status_notifier_item.h"
#include "test_env.h"

#include <QCoreApplication>
#include <QMenu>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

// GoogleTest finds these overloads by argument-dependent lookup, so a failed comparison prints
// readable text.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QStringList& list, std::ostream* os) {
    *os << '[' << list.join(QStringLiteral(", ")).toStdString() << ']';
}

// Records what the controller shows in the tray.
class RecordingTray : public StatusTray {
  public:
    bool isShown() const override { return true; }
    void setIcon(const QImage& image) override {
        icon = image;
        ++iconSets;
    }
    void setLabel(const QString& text) override { label = text; }
    void setToolTip(const QString& title, const QString& body) override {
        tipTitle = title;
        tipBody = body;
    }
    void setMenu(const std::vector<StatusMenuItem>& items) override { menu = items; }
    QRect geometry() const override { return where; }

    QImage icon;
    // Counts calls, which tells an icon drawn again from one left alone even when both images are
    // equal.
    int iconSets = 0;
    QString label, tipTitle, tipBody;
    std::vector<StatusMenuItem> menu;
    QRect where{600, 0, 24, 24};

    // The exported row with this label, if any.
    const StatusMenuItem* row(const QString& text) const {
        // The result points into menu and is valid only until the next setMenu(). The first match
        // wins.
        for (const StatusMenuItem& item : menu)
            if (item.label == text) return &item;
        return nullptr;
    }
};

class StatusTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Settings::shared().resetForTesting();
        AppControllerOptions o;
        o.storePath = TestEnv::freshDir(QStringLiteral("status")) + QStringLiteral("/tracker.db");
        o.clock = [this] { return now; };
        // The fixture shares ownership, so the recording can be read however long the controller
        // keeps its own reference.
        o.statusTray = tray;
        o.cursorPos = [] { return QPoint(300, 12); };
        o.execMenu = [this](QMenu* menu, const QPoint& at) {
            menusShown.push_back(at);
            shownMenu = menu;
        };
        o.terminate = [this] { ++terminations; };
        controller = std::make_unique<AppController>(std::move(o));
        controller->createStatusItem();
    }

    void TearDown() override {
        controller.reset();
        // Finishes deletions the controller left pending, so none of them runs during the next
        // test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Settings::shared().resetForTesting();
    }

    AppModel& model() { return controller->model(); }

    // A status of `state` for `project` (none: no project) with `seconds` of Editing today,
    // made at the current instant.
    void status(TrackState state, std::optional<QString> project, double seconds,
                std::optional<Category> category = Category::editing) {
        TrackerStatus s;
        s.state = state;
        s.project = project;
        // The category is dropped in states other than active and export_, whatever the caller
        // passed.
        s.category = (state == TrackState::active || state == TrackState::export_) ? category : std::nullopt;
        s.message = project ? QStringLiteral("Working") : QStringLiteral("No project open in Resolve");
        s.at = now;
        // Without a project, seconds is ignored and today stays empty.
        if (project) s.today[Category::editing] = seconds;
        model().setStatus(s);
    }

    double now = 1765800000.0;
    std::shared_ptr<RecordingTray> tray = std::make_shared<RecordingTray>();
    std::unique_ptr<AppController> controller;
    std::vector<QPoint> menusShown;
    QMenu* shownMenu = nullptr;
    int terminations = 0;
};
