// The main menu bar, the Settings menu (also as a pop-up at the mouse) and the commands
// behind them and behind the status menu.

#include "app/app_appearance.h"
#include "app/app_controller.h"
#include "app/main_window.h"
#include "app/mini_panel.h"
#include "foundation/brand.h"
#include "foundation/desktop_words.h"
#include "foundation/durations.h"
#include "foundation/login_item.h"
#include "foundation/money.h"
#include "foundation/settings.h"
#include "model/app_model.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCursor>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <algorithm>
#include <array>

namespace {

// Seconds before the timer pauses, in the order the rows appear. A stored value that is missing
// here counts as custom in fillSettingsMenu, so adding a number turns that value from the custom
// row into a row of its own.
constexpr std::array<qint64, 5> idleChoices{10, 30, 60, 300, 600};

enum class EditCommand { undo, redo, cut, copy, paste, selectAll };

// The standard text commands, sent to the focused text field.
void runEdit(EditCommand command) {
    // Without a focused widget this is null, qobject_cast of null gives null, and so every branch
    // below is passed over and the command does nothing.
    QWidget* focus = QApplication::focusWidget();
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(focus)) {
        if (command == EditCommand::selectAll) spin->selectAll();
        return;
    }
    if (auto* line = qobject_cast<QLineEdit*>(focus)) {
        switch (command) {
        case EditCommand::undo: line->undo(); break;
        case EditCommand::redo: line->redo(); break;
        case EditCommand::cut: line->cut(); break;
        case EditCommand::copy: line->copy(); break;
        case EditCommand::paste: line->paste(); break;
        case EditCommand::selectAll: line->selectAll(); break;
        }
        return;
    }
    // QTextEdit and QPlainTextEdit have these slots under the same names but share no base class
    // that declares them, so the generic lambda is compiled once for each of the two types.
    auto apply = [command](auto* edit) {
        switch (command) {
        case EditCommand::undo: edit->undo(); break;
        case EditCommand::redo: edit->redo(); break;
        case EditCommand::cut: edit->cut(); break;
        case EditCommand::copy: edit->copy(); break;
        case EditCommand::paste: edit->paste(); break;
        case EditCommand::selectAll: edit->selectAll(); break;
        }
    };
    if (auto* text = qobject_cast<QTextEdit*>(focus)) apply(text);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(focus)) apply(plain);
}

}  // namespace

// ---- building ----

namespace {

// Adds a command whose action runs on the main queue once the menu has closed.
QAction* addCommand(QMenu* menu, AppController* controller, const QString& title,
                    std::function<void(AppController&)> action, const QKeySequence& key = {}) {
    QAction* item = menu->addAction(title);
    if (!key.isEmpty()) item->setShortcut(key);
    // The weak pointer turns null when the controller is destroyed, so the handlers below can hold
    // it without keeping the controller alive.
    QPointer<AppController> self(controller);
    // The controller is the context object, so Qt drops this connection when the controller goes.
    // Both lambdas copy what they need, because they run long after addCommand has returned.
    QObject::connect(item, &QAction::triggered, controller, [self, action] {
        // Queuing lets the click handler return first. An action may open a dialog or lead to the
        // menu being rebuilt, and the pop-up menu is a local object that can be gone by then, so
        // the queued call relies only on its own copies and never on the item.
        QMetaObject::invokeMethod(
            self.data(),
            [self, action] {
                if (self) action(*self);
            },
            Qt::QueuedConnection);
    });
    return item;
}

// The mark shows the state at the time the row is built. A click makes Qt flip it without asking
// the settings, and it agrees with them again once fillSettingsMenu rebuilds the rows.
QAction* addCheckable(QMenu* menu, AppController* controller, const QString& title, bool checked,
                      std::function<void(AppController&)> action) {
    QAction* item = addCommand(menu, controller, title, std::move(action));
    item->setCheckable(true);
    item->setChecked(checked);
    return item;
}

}  // namespace

// Puts the menus together from left to right and hands the bar to the window at the end. The
// command lambdas capture nothing: addCommand passes them the controller when they run, so a
// handler sees its state at that moment, such as whether there is a window.
void AppController::buildMainMenu() {
    auto* bar = new QMenuBar;
    const QString product = Brand::name();

    QMenu* app = bar->addMenu(product);
    addCommand(app, this, QStringLiteral("About ") + product, [](AppController& c) { c.showAbout(); });
    addCommand(app, this, QStringLiteral("Check for Updates\u2026"), [](AppController& c) { c.checkForUpdates(); });
    app->addSeparator();
    addCommand(app, this, QStringLiteral("Settings\u2026"), [](AppController& c) { c.openSettingsPage(); },
               QKeySequence(Qt::CTRL | Qt::Key_Comma));
    app->addSeparator();
    addCommand(
        app, this, DesktopWords::adapt(QStringLiteral("Hide ") + product),
        [](AppController& c) {
            // The window is minimised rather than hidden, so the desktop can still bring it back.
            // The check covers a controller that has no window at the time of the click.
            if (c.window) c.window->showMinimized();
        },
        QKeySequence(Qt::CTRL | Qt::Key_H));
    app->addSeparator();
    addCommand(app, this, QStringLiteral("Quit ") + product, [](AppController& c) { c.terminate(); },
               QKeySequence(Qt::CTRL | Qt::Key_Q));

    QMenu* edit = bar->addMenu(QStringLiteral("Edit"));
    addCommand(edit, this, QStringLiteral("New Project\u2026"), [](AppController& c) { c.menuNewProject(); },
               QKeySequence(Qt::CTRL | Qt::Key_N));
    edit->addSeparator();
    // The edit commands ignore the controller. runEdit looks up the focused field when the queued
    // call runs, so the text goes to whatever field has the focus then, not at the time the menu
    // was built.
    addCommand(edit, this, QStringLiteral("Undo"), [](AppController&) { runEdit(EditCommand::undo); },
               QKeySequence(Qt::CTRL | Qt::Key_Z));
    addCommand(edit, this, QStringLiteral("Redo"), [](AppController&) { runEdit(EditCommand::redo); },
               QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    edit->addSeparator();
    addCommand(edit, this, QStringLiteral("Cut"), [](AppController&) { runEdit(EditCommand::cut); },
               QKeySequence(Qt::CTRL | Qt::Key_X));
    addCommand(edit, this, QStringLiteral("Copy"), [](AppController&) { runEdit(EditCommand::copy); },
               QKeySequence(Qt::CTRL | Qt::Key_C));
    addCommand(edit, this, QStringLiteral("Paste"), [](AppController&) { runEdit(EditCommand::paste); },
               QKeySequence(Qt::CTRL | Qt::Key_V));
    addCommand(edit, this, QStringLiteral("Select All"), [](AppController&) { runEdit(EditCommand::selectAll); },
               QKeySequence(Qt::CTRL | Qt::Key_A));

    QMenu* settings = bar->addMenu(QStringLiteral("Settings"));
    // menuWillOpen and menuDidClose compare against this pointer to tell the Settings menu from
    // any other menu that reports to them.
    settingsMenu = settings;
    QPointer<AppController> self(this);
    // aboutToShow comes before the menu is drawn, so the rows can be replaced there and the user
    // sees the current settings on each opening.
    connect(settings, &QMenu::aboutToShow, this, [self, settings] {
        if (self) self->menuWillOpen(settings);
    });
    connect(settings, &QMenu::aboutToHide, this, [self, settings] {
        if (self) self->menuDidClose(settings);
    });
    // A first filling gives the menu its rows before it has ever been opened; later openings
    // replace them through menuWillOpen.
    fillSettingsMenu(settings);

    QMenu* view = bar->addMenu(QStringLiteral("View"));
    addCommand(view, this, QStringLiteral("Full Window"), [](AppController& c) { c.menuFull(); },
               QKeySequence(Qt::CTRL | Qt::Key_1));
    addCommand(view, this, QStringLiteral("Mini Timer"), [](AppController& c) { c.menuMini(); },
               QKeySequence(Qt::CTRL | Qt::Key_2));
    addCommand(
        view, this, DesktopWords::adapt(QStringLiteral("Menu Bar Only")),
        [](AppController& c) { c.menuBarOnly(); }, QKeySequence(Qt::CTRL | Qt::Key_3));
    view->addSeparator();
    addCommand(view, this, QStringLiteral("Tracker"), [](AppController& c) { c.menuTracker(); },
               QKeySequence(Qt::CTRL | Qt::Key_0));
    addCommand(view, this, QStringLiteral("Calendar"), [](AppController& c) { c.menuCalendar(); },
               QKeySequence(Qt::CTRL | Qt::Key_4));
    addCommand(view, this, QStringLiteral("Stats"), [](AppController& c) { c.menuStats(); },
               QKeySequence(Qt::CTRL | Qt::Key_5));
    addCommand(view, this, QStringLiteral("Clients"), [](AppController& c) { c.menuClientsPage(); },
               QKeySequence(Qt::CTRL | Qt::Key_6));
    view->addSeparator();
    addCommand(view, this, QStringLiteral("Back"), [](AppController& c) { c.menuBack(); },
               QKeySequence(Qt::CTRL | Qt::Key_BracketLeft));
    addCommand(view, this, QStringLiteral("Side Panel: Labels / Icons Only"),
               [](AppController& c) { c.menuToggleSidebar(); }, QKeySequence(Qt::META | Qt::CTRL | Qt::Key_S));

    QMenu* help = bar->addMenu(QStringLiteral("Help"));
    addCommand(help, this, QStringLiteral("Show Introduction\u2026"), [](AppController& c) { c.showOnboarding(); });
    addCommand(help, this, QStringLiteral("Take the Tour\u2026"), [](AppController& c) { c.startTour(); });

    mainMenu = bar;
    // QMainWindow takes ownership of the bar here. Until then it has no parent, as it was created
    // without one.
    if (window) window->setMenuBar(bar);
}

// Rebuilds every row from the current state instead of updating rows in place, so marks, the
// custom time and the list of untracked projects cannot lag behind. It serves both the menu in the
// bar and the pop-up, and works the same on a menu that is still empty.
void AppController::fillSettingsMenu(QMenu* menu) {
    if (!menu) return;
    // clear() keeps the submenus of the last filling alive as children: drop them too.
    const QList<QMenu*> submenus = menu->findChildren<QMenu*>(Qt::FindDirectChildrenOnly);
    menu->clear();
    // The list was taken before any new submenu is added, so only those of the last filling are
    // deleted. For a new menu it is empty.
    qDeleteAll(submenus);
    Settings& settings = Settings::shared();

    addCommand(menu, this, QStringLiteral("All Settings\u2026"), [](AppController& c) { c.openSettingsPage(); });
    menu->addSeparator();

    QAction* header = menu->addAction(QStringLiteral("Appearance"));
    // A disabled action serves as a caption: it cannot be clicked, and the indented rows below
    // read as its group.
    header->setEnabled(false);
    const Appearance chosen = settings.appearance();
    for (int i = 0; i < static_cast<int>(Appearances::allCases.size()); ++i) {
        const Appearance appearance = Appearances::allCases[static_cast<size_t>(i)];
        // The row carries its index, which pickAppearance looks up in the same allCases list. Both
        // places have to use that list in the same order.
        QAction* row = addCheckable(menu, this, QStringLiteral("    ") + label(appearance), appearance == chosen,
                                    [i](AppController& c) { c.pickAppearance(i); });
        row->setData(i);
    }
    menu->addSeparator();

    QMenu* currency = menu->addMenu(QStringLiteral("Currency"));
    currency->setTitle(QStringLiteral("Currency"));
    const QString code = settings.currency();
    const std::vector<CurrencyChoice>& choices = currencyChoices();
    for (int i = 0; i < static_cast<int>(choices.size()); ++i) {
        const CurrencyChoice& choice = choices[static_cast<size_t>(i)];
        // Rows are marked by comparing codes, so a stored code that is not among the choices
        // leaves all of them unmarked. The click passes the index, and pickCurrency reads the code
        // from the same list again.
        QAction* row = addCheckable(currency, this, choice.label, choice.code == code,
                                    [i](AppController& c) { c.pickCurrency(i); });
        row->setData(i);
    }

    addCommand(menu, this, QStringLiteral("Clients\u2026"), [](AppController& c) { c.showClients(); });

    const QStringList ignored = writeStore().ignoredProjects();
    // With nothing ignored the submenu is left out altogether rather than shown empty.
    if (!ignored.isEmpty()) {
        QMenu* untracked = menu->addMenu(QStringLiteral("Not Tracked Projects"));
        QAction* hint = untracked->addAction(QStringLiteral("Click one to track it again"));
        hint->setEnabled(false);
        for (const QString& name : ignored) {
            const QVariant represented(name);
            // A project name is shown as it is: an "&" in it is no keyboard accelerator.
            QString title = name;
            title.replace(QLatin1Char('&'), QStringLiteral("&&"));
            // The plain name travels in the variant, apart from the title. A project "A&B" has the
            // title "A&&B", which Qt draws as "A&B", while untrackToggle still receives "A&B" and
            // can find the project.
            QAction* row = addCommand(untracked, this, title,
                                      [represented](AppController& c) { c.untrackToggle(represented); });
            row->setData(represented);
        }
    }

    QMenu* idle = menu->addMenu(QStringLiteral("Pause When Inactive For"));
    const qint64 idleSeconds = settings.idleSeconds();
    // The loop value is captured by copy, so each row keeps its own number: the row for 300 calls
    // pickIdle(300). Here the tag is the time itself, not an index as in the two lists above.
    for (qint64 seconds : idleChoices) {
        QAction* row = addCheckable(idle, this, fmtShort(seconds), idleSeconds == seconds,
                                    [seconds](AppController& c) { c.pickIdle(static_cast<int>(seconds)); });
        row->setData(seconds);
    }
    idle->addSeparator();
    // True when no fixed row matches, so exactly one row of this submenu is marked. With 45
    // stored, the search reaches the end and the last row is marked and shows that time; with 60
    // stored, the 60 row is marked and the last one reads just "Custom…".
    const bool custom = std::find(idleChoices.begin(), idleChoices.end(), idleSeconds) == idleChoices.end();
    addCheckable(idle, this,
                 custom ? QStringLiteral("Custom: ") + fmtShort(idleSeconds) + QStringLiteral("\u2026")
                        : QStringLiteral("Custom\u2026"),
                 custom, [](AppController& c) { c.customIdle(); });

    addCheckable(menu, this, QStringLiteral("Ask About Time Away"), settings.askAboutAway(),
                 [](AppController& c) { c.toggleAway(); });
    menu->addSeparator();
    // This mark comes from LoginItem and not from Settings, unlike its neighbours.
    addCheckable(menu, this, QStringLiteral("Launch at Login"), LoginItem::isEnabled(),
                 [](AppController& c) { c.toggleLogin(); });
    addCheckable(menu, this, QStringLiteral("Show When DaVinci Resolve Opens"), settings.showWithResolve(),
                 [](AppController& c) { c.toggleWithResolve(); });
    menu->addSeparator();
    addCommand(menu, this, QStringLiteral("Reset All Stats\u2026"), [](AppController& c) { c.resetAllStats(); });
}

// Builds a menu for one use and fills it directly, since it is not connected to menuWillOpen.
// exec() blocks until the menu closes, after which the menu and its submenus are destroyed with
// the local object; the chosen command is queued on the controller and does not need them.
void AppController::popUpSettingsMenu() {
    QMenu menu;
    fillSettingsMenu(&menu);
    menu.addSeparator();
    addCommand(&menu, this, QStringLiteral("Show Introduction\u2026"), [](AppController& c) { c.showOnboarding(); });
    addCommand(&menu, this, QStringLiteral("Take the Tour\u2026"), [](AppController& c) { c.startTour(); });
    // The two hooks in options_ can each replace a step: one supplies the position, the other
    // shows the menu. An unset hook falls back to the real mouse position or to exec().
    const QPoint at = options_.cursorPos ? options_.cursorPos() : QCursor::pos();
    if (options_.execMenu) options_.execMenu(&menu, at);
    else menu.exec(at);
}

// The Settings menu is only refilled and leaves menuOpen alone. For any other menu, a null one
// included, the flag is set before updateMenu() runs, so that the update already sees the menu as
// open.
void AppController::menuWillOpen(QMenu* menu) {
    if (menu && menu == settingsMenu.data()) {
        fillSettingsMenu(menu);
        return;
    }
    menuOpen = true;
    updateMenu();
}

// Mirrors menuWillOpen: closing the Settings menu must not clear a flag that its opening never
// set.
void AppController::menuDidClose(QMenu* menu) {
    if (menu && menu == settingsMenu.data()) return;
    menuOpen = false;
}

// ---- commands ----

void AppController::menuFull() { setMode(Mode::full); }
void AppController::menuMini() { setMode(Mode::mini); }
void AppController::menuBarOnly() { setMode(Mode::menubar); }

// Like the other page commands, this first brings up the full window and then picks the section,
// so the page is chosen in the mode that shows it.
void AppController::menuTracker() {
    setMode(Mode::full);
    model().setSection(AppSection::tracker);
}

void AppController::menuCalendar() {
    setMode(Mode::full);
    model().setSection(AppSection::calendar);
}

void AppController::menuStats() {
    setMode(Mode::full);
    model().setSection(AppSection::stats);
}

void AppController::menuClientsPage() {
    setMode(Mode::full);
    model().setSection(AppSection::clients);
}

void AppController::showClients() { menuClientsPage(); }

void AppController::menuBack() {
    // Going back only makes sense for the page being looked at, so the shortcut does nothing while
    // another window is active.
    if (!window || !window->isActiveWindow()) return;
    model().goBack();
}

void AppController::menuToggleSidebar() {
    model().setSidebar(model().sidebar() == SidebarMode::open ? SidebarMode::icons : SidebarMode::open);
}

// Passes the change in panel width on to the window, so the page beside it keeps its width. If the
// panel went from 60 to 200 in a window 900 wide, the window would become 1040; closing the panel
// again takes the 140 off.
void AppController::sidebarChanged(SidebarMode from, SidebarMode to) {
    if (!window) return;
    const int minWidth = static_cast<int>(width(to) + pageMinWidth);
    // Read before the new minimum can grow the window by itself.
    const int grown = window->width() + static_cast<int>(width(to) - width(from));
    // The content height of 560 excludes an in-window menu bar, which frameForContent adds: a bar
    // of 24 makes the minimum 584. This has to precede resize(), because Qt holds a resize to the
    // minimum in force, and the old one could stop the window from narrowing.
    window->setMinimumSize(window->frameForContent(QSize(minWidth, 560)));
    window->resize(std::max(minWidth, grown), window->height());
    // A wider side panel never pushes the window past the screen's edge.
    window->fitToScreen();
}

void AppController::openSettingsPage() {
    closeMenuPanel();
    setMode(Mode::full);
    model().setSection(AppSection::settings);
}

void AppController::menuNewRevision() {
    // The project is copied out of the status once, so the check and the call use the same name.
    // With no current project the command does nothing.
    const std::optional<QString> project = model().status().project;
    if (!project) return;
    model().newRevision(*project);
}

void AppController::menuPause() { model().playPausePressed(); }

void AppController::menuComplete() {
    const std::optional<QString> project = model().status().project;
    if (!project) return;
    // Toggles: a project already completed is opened again, any other is marked as completed.
    model().setCompleted(*project, !model().isCompleted(*project));
}

void AppController::menuQuit() { terminate(); }

void AppController::pickAppearance(int tag) {
    // The tag is an index into allCases. One outside the list is ignored, so the lookup below
    // stays within bounds.
    if (tag < 0 || tag >= static_cast<int>(Appearances::allCases.size())) return;
    setAppearance(Appearances::allCases[static_cast<size_t>(tag)]);
}

void AppController::setAppearance(Appearance appearance) {
    // Stored first, because applyAppearance() takes no argument and works from the app's current
    // appearance rather than from the value passed in here.
    Settings::shared().setAppearance(appearance);
    // Colours are resolved while painting: every window repaints in the new appearance, and
    // what Qt draws itself takes the matching palette.
    applyAppearance();
    model().setAppearance(appearance);
    applyPopoverAppearance();
    if (mini) mini->update();
}

void AppController::applyAppearance() { AppAppearance::apply(appAppearance() == Appearance::dark); }

// Goes through the same steps as setAppearance except for storing, since the user's choice has not
// changed, only what it resolves to. A step added there for repainting is needed here as well.
void AppController::systemAppearanceChanged() {
    // Only "System" follows the desktop; a chosen dark or light stays as it is.
    const Appearance chosen = Settings::shared().appearance();
    if (forcedDark(chosen)) return;
    applyAppearance();
    // The views re-read what they cache per appearance, as after a choice in Settings.
    model().setAppearance(chosen);
    applyPopoverAppearance();
    if (mini) mini->update();
}

void AppController::pickCurrency(int tag) {
    const std::vector<CurrencyChoice>& choices = currencyChoices();
    if (tag < 0 || tag >= static_cast<int>(choices.size())) return;
    model().setCurrency(choices[static_cast<size_t>(tag)].code);
}

void AppController::untrackToggle(const QVariant& representedObject) {
    // Only a string can name a project; a variant of another type, or an empty one, is ignored.
    if (representedObject.typeId() != QMetaType::QString) return;
    model().trackAgain(representedObject.toString());
}

void AppController::pickIdle(int tag) { model().setIdle(tag); }
void AppController::customIdle() { model().customIdle(); }
void AppController::toggleAway() { model().toggleAskAboutAway(); }
void AppController::toggleLogin() { model().toggleLaunchAtLogin(); }
void AppController::toggleWithResolve() { model().toggleShowWithResolve(); }

// Only shows a message with a single button. Nothing is looked up or downloaded, because updating
// is left to the system's package manager.
void AppController::checkForUpdates() {
    AlertSpec spec;
    spec.title = QStringLiteral("Updates come with your system");
    spec.message = Brand::name() +
                   QStringLiteral(" is installed and updated by your system's package manager. "
                                  "Use your software updater to get the newest version.");
    spec.buttons = {QStringLiteral("OK")};
    alert(spec);
}
