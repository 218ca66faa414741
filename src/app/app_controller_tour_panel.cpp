#include "app/app_controller.h"

// The borderless panel that holds the tour's bubble beside the main window or under the tray item.

void AppController::updateTourPanel() {}

void AppController::hideTourPanel() {
    if (tourPanel) tourPanel->hide();
}
