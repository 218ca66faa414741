#pragma once

// The main window's views on a model over a real store with an injected clock; the fake
// controller also records the hooks only these views use.

#include "../../model/model_fixture.h"

#include "ui/kit/animations.h"
#include "ui/main/tracker_page.h"

#include <QApplication>
#include <QCoreApplication>
#include <QPointer>
#include <QTest>

class MainViewsTest : public ModelTest {
protected:
    void SetUp() override {
        Animations::setEnabled(false);
        ModelTest::SetUp();
        AppControllerHooks& h = *fake.hooks;
        h.popUpSettingsMenu = [this] { fake.log("popUpSettingsMenu"); };
        h.showNewProject = [this] { fake.log("showNewProject"); };
        h.dragMini = [this] { fake.log("dragMini"); };
        h.endDragMini = [this] { fake.log("endDragMini"); };
    }

    // Lets the coalesced syncs run.
    static void settle() {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        // A tracker page on screen shows a new period's list a frame after its tabs.
        for (QWidget* w : QApplication::allWidgets())
            if (auto* shown = dynamic_cast<TrackerPage*>(w); shown && shown->listFollowing()) {
                const QPointer<TrackerPage> page(shown);
                QTest::qWaitFor([&page] { return !page || !page->listFollowing(); }, 2000);
                settle();
                return;
            }
    }

    void refresh() {
        model->refresh();
        settle();
    }
};
