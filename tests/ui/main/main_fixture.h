#pragma once

// The main window's views on a model over a real store with an injected clock; the fake
// controller also records the hooks only these views use.

#include "../../model/model_fixture.h"

#include "ui/kit/animations.h"

#include <QCoreApplication>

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
    }

    void refresh() {
        model->refresh();
        settle();
    }
};
