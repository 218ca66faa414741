// Window modes: the full window, the mini timer and the status item alone; the main
// window and the mini panel; the pin; the mini panel's drag; the window delegate.

#include "app/app_controller.h"
#include "app/main_window.h"
#include "app/mini_panel.h"
#include "foundation/brand.h"
#include "foundation/login_item.h"
#include "foundation/settings.h"
#include "foundation/theme.h"
#include "model/app_model.h"
#include "platform/status_notifier_item.h"
#include "ui/main/main_view.h"
#include "ui/main/mini_view.h"

#include <QApplication>
#include <QCursor>
#include <QMenuBar>

namespace {

// Shows a window again after its flags changed, where it was.
void setStaysOnTop(QWidget* w, bool on) {
    if (w->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == on) return;
    const bool visible = w->isVisible();
    w->setWindowFlag(Qt::WindowStaysOnTopHint, on);
    if (visible) w->show();
}

}  // namespace

void AppController::createMainWindow() {
    const double side = width(model().sidebar());
    auto* w = new MainWindow;
    w->setWindowTitle(Brand::name());
    if (mainMenu) w->setMenuBar(mainMenu);
    w->setPage(new MainView(&model()));
    // The sizes are the content's: the in-window menu bar comes on top of them.
    w->resize(w->frameForContent(QSize(static_cast<int>(side + 470), 760)));
    w->setMinimumSize(w->frameForContent(QSize(static_cast<int>(side + pageMinWidth), 560)));
    // A first launch opens centred on the primary screen.
    if (const QRect area = availableGeometryFor(QRect()); !area.isEmpty()) {
        QRect frame(QPoint(), w->size().boundedTo(area.size()));
        frame.moveCenter(area.center());
        w->move(frame.topLeft());
    }
    w->setAutosaveName(QStringLiteral("MainWindow"));
    w->restoreFrame();
    const int minWidth = static_cast<int>(side + pageMinWidth);
    if (w->width() < minWidth) w->resize(minWidth, w->height());
    // On a small screen (or a large scale factor) even the minimum size may not fit.
    w->fitToScreen();
    window = w;
    delegateWindow(w);
}

void AppController::createMiniPanel() {
    auto* panel = new MiniPanel;
    panel->setContent(new MiniView(&model()));
    QPointer<AppController> self(this);
    panel->onDrag = [self] {
        if (self) self->dragMini();
    };
    panel->onDragEnd = [self] {
        if (self) self->endDragMini();
    };
    QPoint origin;
    if (const std::optional<QPointF> saved = Settings::shared().miniOrigin()) {
        origin = saved->toPoint();
    } else if (const QRect visible = availableGeometryFor(QRect()); !visible.isEmpty()) {
        // Top-right corner 20 points in from the right edge and below the top.
        origin = QPoint(visible.x() + visible.width() - 250, visible.y() + 20);
    }
    // The panel opens where all of it can be seen, also from an origin saved on a screen
    // that has gone or shrunk since.
    const QRect frame(origin, panel->size());
    panel->move(fitFrameInto(frame, availableGeometryFor(frame)).topLeft());
    mini = panel;
}

void AppController::setMode(Mode mode) {
    if (!window || !mini) return;
    if (model().demo() && mode != Mode::full) endTour();
    Settings& settings = Settings::shared();
    // The user's choice is what is stored, also when it cannot show right now.
    settings.setMode(mode);
    if (mode != Mode::menubar) settings.setLastVisibleMode(mode);
    // Without any tray the status item cannot show: the mini timer stands in for it until a
    // tray appears (trayShownChanged).
    const bool trayShows = statusItem && statusItem->isShown();
    if (mode == Mode::menubar && options_.statusItemEnabled && !trayShows) {
        window->hide();
        mini->show();
        mini->raise();
        applyPin();
        return;
    }
    switch (mode) {
    case Mode::full:
        mini->hide();
        // "Hide" minimises the window: coming back to the full window undoes that too.
        if (window->isMinimized()) window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
        window->show();
        window->raise();
        window->activateWindow();
        activateIgnoringOtherApps();
        break;
    case Mode::mini:
        window->hide();
        mini->show();
        mini->raise();
        break;
    case Mode::menubar:
        window->hide();
        mini->hide();
        break;
    }
    applyPin();
}

void AppController::trayShownChanged() {
    // The icon may need the other variant for the new tray's panel.
    statusIconKey_.clear();
    updateStatusItem();
    if (window && mini && Settings::shared().mode() == Mode::menubar) setMode(Mode::menubar);
}

void AppController::applyPin() {
    if (!window) return;
    const bool pinned = Settings::shared().pinned();
    // Each showing applies the workspaces anew; a window on screen is moved over at once.
    const bool changed = window->joinsAllWorkspaces() != pinned;
    window->setJoinsAllWorkspaces(pinned);
    setStaysOnTop(window, pinned);
    if (changed && window->isVisible()) setOnAllWorkspaces(window, pinned);
}

void AppController::dragMini() {
    if (!mini) return;
    const QPoint mouse = options_.cursorPos ? options_.cursorPos() : QCursor::pos();
    if (!dragStart) dragStart = DragStart{mouse, mini->pos()};
    mini->move(dragStart->origin + (mouse - dragStart->mouse));
}

void AppController::endDragMini() {
    dragStart.reset();
    if (!mini) return;
    Settings::shared().setMiniOrigin(QPointF(mini->pos()));
}

Appearance AppController::appAppearance() const {
    const Appearance chosen = Settings::shared().appearance();
    if (const std::optional<bool> dark = forcedDark(chosen)) return *dark ? Appearance::dark : Appearance::light;
    return Theme::systemIsDark() ? Appearance::dark : Appearance::light;
}

void AppController::delegateWindow(QWidget* w) {
    if (w) w->installEventFilter(this);
}

bool AppController::windowShouldClose(QWidget* w) {
    if (w && w == window.data()) {
        terminate();
        return false;
    }
    return noteWindowMayClose(w);
}

void AppController::windowWillClose(QWidget* w) {
    if (!w) return;
    if (setupWindow && w == setupWindow.data()) {
        setupWindow = nullptr;
        w->deleteLater();
        return;
    }
    if (onboardingWindow && w == onboardingWindow.data()) {
        onboardingWindow = nullptr;
        w->deleteLater();
        model().setLaunchAtLogin(LoginItem::isEnabled());
        model().setShowWithResolve(Settings::shared().showWithResolve());
        return;
    }
    noteWindowClosing(w);
}
