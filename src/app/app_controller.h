#pragma once

// The one long-lived controller of the running application. It owns the store, the model,
// the tracker, the main window, the mini timer panel, the status item, the prompt panels,
// the timers, observers and event monitors, wires them together at launch in one fixed
// order and tears them down at shutdown.
//
// One class split over several files of src/app/:
//   app_controller.cpp   construction, launch, shutdown, status and away handlers, monitors
//   window_modes.cpp     modes, the main window and mini panel, pin, drag, window delegate
//   prompt_presenter.cpp panel recipe and placement; modal_questions.cpp the two questions
//   main_menu.cpp        the main menu, the Settings menu and their actions
//   status_item.cpp, status_menu.cpp, menu_bar_clock.cpp, menu_bar_popover.cpp
//                        the status item, its menu, the clock and the popover
//   notifications.cpp, away_prompt.cpp, project_prompts.cpp, time_prompts.cpp,
//   client_prompts.cpp, destructive_actions.cpp, notes_windows.cpp
//                        notifications, prompts, destructive actions and notes
//   app_controller_tour.cpp  starting and ending the guided tour, the store prompts write to
// Every member declared here has exactly one definition in one of those files: the shell
// links as one library, so a declared member without a definition breaks every link.
//
// Main thread only. Every closure the controller hands to a timer, a watcher, an event
// filter, the tracker or a panel captures QPointer<AppController> (and QPointer to the
// panel) and does nothing once the controller is gone.

#include "app/modal_questions.h"
#include "app/prompt_presenter.h"
#include "app/tour_saved.h"
#include "foundation/appearance.h"
#include "foundation/category.h"
#include "foundation/mode.h"
#include "model/app_controller_hooks.h"
#include "onboarding/resolve_check.h"
#include "model/app_section.h"
#include "store/budget_summary.h"
#include "store/records.h"
#include "store/store.h"
#include "tracker/tracker.h"
#include "tracker/tracker_status.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <thread>
#include <vector>

class AppModel;
class BulkChange;
class MainWindow;
class MiniPanel;
class QAction;
class QEvent;
class QMenu;
class QMenuBar;
class QProgressDialog;
class QScreen;
class QTimer;
struct ReportOptions;
class QWidget;

// Desktop services (src/platform/): one interface each, a Linux implementation and a fake.
class SessionWatcher;
class SleepWatcher;
class DisplaySleep;
class ResolveWatcher;
class DesktopNotifications;
class SystemSound;
class StatusNotifierItem;
class StatusTray;
struct StartedCount;
struct TrayIcon;
class MenuBarPopover;

// What the controller takes from outside. Left empty: the database at its default path, the
// wall clock, native dialogs, the real cursor and quitting; a service left empty is simply
// absent (main.cpp passes the Linux ones, tests their fakes).
struct AppControllerOptions {
    // The database file; empty = the default database in the data folder.
    QString storePath;
    // Handed to the tracker when it is created.
    Tracker::Environment trackerEnvironment;
    // "Now" in seconds since 1970.
    std::function<double()> clock;
    // The modal questions (alerts and the one-line text question).
    ModalQuestions questions;
    // Asks the application to quit (default: QCoreApplication::exit on the next turn).
    std::function<void()> terminate;
    // The mouse position in global coordinates (default: QCursor::pos()).
    std::function<QPoint()> cursorPos;
    // Whether Resolve runs now (default: the Resolve watcher's answer).
    std::function<bool()> resolveRunning;
    // Runs the move guard (default: InstallSpot::settleIn with the real environment).
    std::function<bool()> settleIn;
    // Shows a pop-up menu at a global point and returns when it closed (default: exec).
    std::function<void(QMenu* menu, const QPoint& at)> execMenu;
    // Whether the database's page check (a read of the whole file) runs on a thread of its own
    // while the application starts, rather than before the store opens: the window shows at
    // once, and nothing is written to the file until the check has passed (main.cpp sets it).
    bool checkStoreInBackground = false;
    // With it, the check waits for startStoreCheck() (main.cpp: once the first frame is on
    // screen, so that the check does not take a core from the launch); quitting first runs it.
    bool storeCheckWhenAsked = false;
    // Tests: runs on that thread before the check does (a gate the test opens).
    std::function<void()> beforeStoreCheck;
    // The full count of the database's tallies, begun at launch before the controller (main.cpp);
    // the model's first refresh takes it.
    std::shared_ptr<StartedCount> startedCount;
    // Whether a tray is looked for (tests switch it off). Without a tray the status menu
    // still exists, and the menu-bar-only mode falls back to the mini timer.
    bool statusItemEnabled = true;

    std::shared_ptr<SessionWatcher> sessionWatcher;
    std::shared_ptr<SleepWatcher> sleepWatcher;
    std::shared_ptr<DisplaySleep> displaySleep;
    std::shared_ptr<ResolveWatcher> resolveWatcher;
    std::shared_ptr<DesktopNotifications> notifications;
    std::shared_ptr<SystemSound> sound;
    // The tray behind the status item (default: the StatusNotifierItem, else the system tray).
    std::shared_ptr<StatusTray> statusTray;
};

class AppController : public QObject {
    Q_OBJECT

public:
    // Minimum width of the main window's page area, in points.
    static constexpr double pageMinWidth = 740;

    // Opens the store (and migrates it) at once; creates nothing else.
    explicit AppController(AppControllerOptions options = {}, QObject* parent = nullptr);
    ~AppController() override;
    AppController(const AppController&) = delete;
    AppController& operator=(const AppController&) = delete;

    // ---- the long-lived pieces ----
    // Created on first use, on this controller's store.
    AppModel& model();
    Tracker& tracker();
    // The hooks the model holds weakly; filled at launch.
    std::shared_ptr<AppControllerHooks> hooks() const { return hooks_; }
    const AppControllerOptions& options() const { return options_; }
    double now() const;

    // ---- launch and shutdown ----
    // Records whether this is a login launch (from the autostart argument).
    void applicationWillFinishLaunching(const QStringList& arguments);
    // The launch order.
    // Starts the database's page check held back by storeCheckWhenAsked (once; a no-op
    // otherwise).
    void startStoreCheck();
    void applicationDidFinishLaunching();
    // Saves notes, stops the tracker.
    void applicationWillTerminate();
    // A second launch (or a reopen request): the full window when the windows exist.
    bool applicationShouldHandleReopen(bool hasVisibleWindows);
    // Asks the application to quit.
    void terminate();
    // The store's page check answered (or, with `wait`, is waited for): writes go ahead after a
    // good one; any other answer is reported as at opening.
    void storeCheckDone(bool wait = false);

    // The start mode of a launch.
    static Mode startMode(bool onboarded, bool showWithResolve, bool loginLaunch,
                          bool resolveRunning, Mode lastVisibleMode, Mode mode);

    // ---- tracker callbacks and observers ----
    void handleStatus(TrackerStatus status);
    void handleAway(const QString& project, Category category, double start, double end);
    // Adds or removes an away reason ("lock", "screensaver", "sleep", "display") and tells
    // the tracker whether any reason remains.
    void setAway(const QString& reason, bool on);
    // Resolve came to the front, started, quit.
    void resolveActivated();
    void resolveLaunched();
    void resolveTerminated();
    // One firing of the one-second refresh timer.
    void refreshTick();

    // ---- window modes ----
    void setMode(Mode mode);
    void applyPin();
    void dragMini();
    void endDragMini();
    // The concrete appearance (dark or light), also for "Match System".
    Appearance appAppearance() const;
    // Window delegate: false for the main window (the application quits instead).
    bool windowShouldClose(QWidget* window);
    void windowWillClose(QWidget* window);
    // Makes the controller the window's delegate: its close runs windowShouldClose and
    // windowWillClose (main window, welcome and setup panels, notes windows).
    void delegateWindow(QWidget* window);

    // ---- prompt panels and modal questions ----
    // Sizes the panel to its content and shows it in front, on the screen of the visible
    // main window, mini panel or status item.
    void present(PromptPanel* panel);
    void fitToContent(PromptPanel* panel);
    // The view laid out at its fitting size at the origin.
    QWidget* fixedHosting(QWidget* view);
    // Steps 1-4 of the panel recipe: closes the slot's panel, makes a new one.
    PromptPanel* makePanel(QPointer<PromptPanel>& slot, const QString& title);
    // Welcome and setup slots: when their panel exists, brings it to the front and answers
    // true (build nothing then).
    bool bringToFront(const QPointer<PromptPanel>& slot);
    // Closes the panel (the slot keeps it until it is replaced).
    void closePanel(PromptPanel* panel);
    // True only when the action button was chosen.
    bool confirm(const QString& title, const QString& message, const QString& ok);
    // Confirm with the action button marked destructive.
    bool confirmDestructive(const QString& title, const QString& message, const QString& ok);
    // The typed text on the action button (possibly empty), none on "Cancel".
    std::optional<QString> promptText(const QString& title, const QString& message,
                                      const QString& defaultValue,
                                      const QString& ok = QStringLiteral("OK"));
    // Any alert; activates the application first.
    AlertAnswer alert(const AlertSpec& spec);
    // The window an alert belongs to and stacks above: an open modal question, else the
    // active prompt panel, else the prompt panel on screen (it floats above the main window),
    // else the active window or the main window. None when nothing is shown.
    QWidget* alertOwner() const;
    // Brings the application forward (its visible window) ignoring other applications.
    void activateIgnoringOtherApps();

    // ---- main menu and Settings menu ----
    void buildMainMenu();
    void fillSettingsMenu(QMenu* menu);
    void popUpSettingsMenu();
    // Menu delegate, shared by the Settings menu and the status menu.
    void menuWillOpen(QMenu* menu);
    void menuDidClose(QMenu* menu);
    void menuFull();
    void menuMini();
    void menuBarOnly();
    void menuTracker();
    void menuCalendar();
    void menuStats();
    void menuClientsPage();
    void showClients();
    void menuBack();
    void menuToggleSidebar();
    void sidebarChanged(SidebarMode from, SidebarMode to);
    void openSettingsPage();
    void menuNewRevision();
    void menuPause();
    void menuComplete();
    void menuQuit();
    void pickAppearance(int tag);
    void setAppearance(Appearance appearance);
    // Gives everything Qt draws itself the palette of appAppearance() (also when the system's
    // appearance changed under "Match System").
    void applyAppearance();
    // The desktop's colour scheme changed: with "System" chosen, everything shown follows it.
    void systemAppearanceChanged();
    void pickCurrency(int tag);
    void untrackToggle(const QVariant& representedObject);
    void pickIdle(int tag);
    void customIdle();
    void toggleAway();
    void toggleLogin();
    void toggleWithResolve();
    // "Check for Updates…": updates come through the system's package manager.
    void checkForUpdates();

    // ---- guided tour entry points ----
    void startTour();
    void endTour();
    // The tour panel holding the bubble when a step's bubble sits outside the main window.
    void updateTourPanel();
    void hideTourPanel();
    // The store the prompts, sheets and notes windows write to: the tour's demo store while
    // the tour runs, else the user's.
    Store& writeStore();
    // Says that a whole-database action waits until the tour is over; true when it must wait.
    bool refuseDuringTour(const QString& title);
    // The tour's demo store (the model reads it while the tour runs) and the state put aside.
    std::unique_ptr<Store> demoStore;
    std::optional<TourSaved> tourSaved;
    // The real pause of the tracker when the tour started; the demo's pause button leaves it.
    bool pausedBeforeTour = false;
    // Closes the prompt panels of the shared slots and the notes windows (saving their notes):
    // what was opened on one store is not left writing into the other.
    void closeTourBoundaryWindows();
    void showResolveSetup();
    // Whether Resolve is ready to be read, from the running Resolve and the model's status.
    ResolveCheck resolveCheck();

    // ---- status item, clock, popover (shelltray) ----
    // The menu-bar title as drawn: the state glyph in its colour, then the timer text.
    struct StatusTitle {
        QString glyph;
        QColor glyphColor;
        QString timer;
        bool operator==(const StatusTitle&) const = default;
    };
    // One information row of the status menu: an optional coloured dot, then the text in
    // the bold or the regular menu font, in its colour.
    struct InfoLine {
        QString text;
        std::optional<QColor> dot;
        bool bold = false;
        QColor color;
        bool operator==(const InfoLine&) const = default;
    };
    // The status item in the tray, its classic menu (built even without a tray) and the
    // first title.
    void createStatusItem();
    // Redraws the item's icon, label and tooltip; nothing without an item.
    void updateStatusItem();
    void clockTick();
    void statusChanged();
    // A click on the item: the right button opens the classic menu at `at` (the cursor
    // when null), any other toggles the popover.
    void statusClicked(Qt::MouseButton button, QPoint at = {});
    void updateMenu();
    static InfoLine infoLine(const QString& text, std::optional<QColor> dot, bool bold);
    // The tray icon for a title at each size: the mark (in a tone for the panel when its colour
    // is known) with the state glyph as a badge in its colour.
    static TrayIcon statusIcons(const StatusTitle& title, std::optional<bool> panelDark);
    // Writes a line into a menu row (text, dot icon, font).
    static void applyInfoLine(QAction* item, const InfoLine& line);
    void showAbout();
    void toggleMenuPanel();
    void closeMenuPanel();
    void watchOutsideClicks(QWidget* popover);
    void stopWatchingOutsideClicks();
    // Gives an open popover appAppearance() (after setAppearance).
    void applyPopoverAppearance();
    // The screen rectangle of the status item's icon, when the tray tells one.
    std::optional<QRect> statusItemGeometry() const;

    StatusTray* statusItem = nullptr;
    QPointer<QMenu> classicMenu;
    QPointer<MenuBarPopover> menuPanel;
    QPointer<QTimer> clockTimer;
    std::optional<QString> clockProject;
    bool menuOpen = false;
    QPointer<QAction> mHeader, mState, mToday;
    std::map<Category, QPointer<QAction>> mCats;
    QPointer<QAction> mRevision, mAllTime, mBudget;
    QPointer<QAction> mNewRevision, mPause, mAdmin, mComplete;
    QPointer<QObject> panelClickMonitor;
    QPointer<QObject> panelResignObserver, panelCloseObserver;
    // The title last drawn, and the About panel while it is open.
    StatusTitle statusTitle;
    QPointer<QWidget> aboutPanel;
    // ---- end ----

    // ---- notifications, prompts, destructive actions, notes (shellprompts) ----
    void notifyBudget(const QString& project, int level, const BudgetSummary& budget, bool test,
                      std::function<void()> completion);
    void startNotificationChecks();
    void checkNotifications();
    // The checks share one read of every project's record (`infos`).
    void checkRetainers(const std::map<QString, ProjectInfo>& infos);
    void checkForgotten(const std::map<QString, ProjectInfo>& infos);
    void checkWeekly(const std::map<QString, ProjectInfo>& infos);
    // A notification was chosen (action empty for the notification itself).
    void notificationResponse(const QString& id, const QString& action, const QVariantMap& info);

    void showAwayPrompt(const QString& project, Category category, double start, double end);
    void bringAwayPromptToFront();

    void showNewProject();
    void menuNewProject();
    void showBudgetPrompt(const QString& project, bool isNew, bool creating);
    std::optional<Client> promptNewClient();
    Store::WriteProblem saveBudget(const QString& project, double hours, double rate);
    void showExtraPrompt(const QString& project, const std::optional<Extra>& extra);
    // Opens the export sheet of a project (PDF overview or CSV).
    void exportCSV(const QString& project);
    // The export sheet's save: the PDF overview or the CSV time log of the user's own data.
    // After the save panel, the file is made and written on a worker thread while the event
    // loop goes on (the tracker counts, the refresh runs), with a busy window once it has taken
    // bulkProgressDelayMs; returns when it has ended. One export at a time.
    void savePDF(const QString& project, const ReportOptions& options);
    void saveCSV(const QString& project);
    bool exportRunning = false;
    // Tests: runs on the export's worker thread before it reads (to hold it midway).
    std::function<void()> exportWorkerStarting;
    // Lets the user pick the custom report logo; true when one was stored.
    bool pickReportLogo();
    // The save and open panels of the export and the report logo: the chosen path, none on
    // Cancel. Empty = the native dialogs.
    std::function<std::optional<QString>(const QString& suggestedPath, const QString& filter)> savePanel;
    std::function<std::optional<QString>(const QString& title, const QString& filter)> openPanel;

    void openManualTime(const QString& project, Category category, std::optional<double> date,
                        std::optional<double> start);
    void menuAdmin();
    void showManualTimePrompt(const QString& project, Category category,
                              std::optional<double> date, std::optional<double> start);
    void showDayEntryPrompt(double date, const QString& project);
    void showRevisionSheet(const QString& project, std::optional<qint64> revisionID);

    void showClientEditor(std::optional<qint64> clientID);
    bool deleteClientInteractive(qint64 id);
    void addClientInteractive();
    void editClientInteractive(qint64 id);

    void mergeProjectInteractive(const QString& project);
    void removeProjectInteractive(const QString& project);
    void resetAllStats();

    void openNotes(const QString& project);
    void showOnboarding();
    // Saves every open notes window's note at once (shutdown).
    void saveAllNotes();
    // Closes every notes window without saving it (their notes were deleted).
    void discardNotesWindows();
    // When the window is a notes window: saves its note, forgets it, answers true.
    bool noteWindowClosing(QWidget* window);
    // False while the notes window's text cannot be stored (it then stays open).
    bool noteWindowMayClose(QWidget* window);

    // One open notes window per project.
    std::map<QString, QPointer<QWidget>> noteWindows;

    // The two destructive questions with an accessory control. Empty = the native dialog.
    // Merge: the chosen target (one of `candidates`, `selected` preselected), none on Cancel.
    std::function<std::optional<QString>(const QString& title, const QString& message,
                                         const QStringList& candidates, int selected)>
        mergeQuestion;
    // Remove: none on Cancel, else whether the check box (shown ticked) was left ticked.
    std::function<std::optional<bool>(const QString& title, const QString& message,
                                      const QString& checkBox)>
        removeQuestion;

    // Runs a removal, merge or reset on a thread of its own while the main thread goes on (the
    // tracker's writes are refused as busy meanwhile and kept), with a progress window once it
    // has taken bulkProgressDelayMs; returns when it has ended. `changing` says what it does
    // after the backup.
    void runBulkChange(const std::shared_ptr<BulkChange>& change, const QString& changing);
    // runBulkChange with the tracker's writes held from before it to its end, and then told
    // of the change when it was committed (`tracked` without its instant).
    void runTrackedChange(const std::shared_ptr<BulkChange>& change, const QString& changing,
                          Tracker::StoreChange tracked);
    // Tests: sees each bulk change before it starts (to hold it midway).
    std::function<void(BulkChange& change)> bulkChangeStarting;
    int bulkProgressDelayMs = 300;
    // The busy window of a bulk change or an export: modal, no cancel button, shown once the
    // work has taken bulkProgressDelayMs; a range of 0 … 0 moves without a figure.
    void setUpBusyWindow(QProgressDialog& window, const QString& label, int maximum) const;
    // True while a bulk change runs: no second one starts.
    bool bulkChangeRunning = false;

    // What the prompts' save actions write, for the sheets that fill them in.
    // The project details sheet's values.
    struct BudgetValues {
        QString trimmedName;
        qint64 clientID = 0;  // 0 = no client
        PhaseQuote phases;
        int colorIndex = 0;
        bool filmOn = false;
        bool filmByDay = true;
        double filmRateValue = 0;
        int roundMode = -1;
        QString dayHours;  // empty = the client's shoot-day rule
        double rateValue = 0;
        struct ShootDay {
            double start = 0;
            double end = 0;
            std::optional<double> days;
        };
        std::vector<ShootDay> shootSegments;
    };
    // Save of the project details sheet: true when it wrote (the panel then closes), false
    // when a new project's name is empty or taken (the panel stays open).
    bool saveBudgetValues(const QString& project, bool creating, const BudgetValues& values);
    // Skip of the project details sheet: marks an existing project as asked.
    void skipBudget(const QString& project, bool creating);
    // A refused save: its reason shows in `panel`, which stays open with what was typed; true
    // when `problem` is one.
    bool refusedIn(PromptPanel* panel, Store::WriteProblem problem);
    // Save of the extra-cost sheet: false (nothing written) without an extra to store, or when
    // the store refused it (the panel then says why).
    bool saveExtraValue(const QString& project, const std::optional<Extra>& extra);

    // The "Add Time" sheet's prefill.
    struct ManualTimePrefill {
        QStringList allProjects;        // most recently worked on first
        std::optional<QString> project;  // preselected
        std::optional<double> date;     // the day to add time on, when given and not future
        std::optional<QString> duration;  // "1:00" when asked at a time slot
    };
    ManualTimePrefill manualTimePrefill(const QString& project, Category category,
                                        std::optional<double> date, std::optional<double> start);
    // The "Add Time" sheet's values.
    struct ManualTimeValues {
        QString project;
        Category category = Category::admin;
        std::map<QString, std::optional<qint64>> newProjects;  // typed names and their client
        double startDate = 0;
        std::optional<qint64> retainerClient;
        bool outOfScope = false;
        bool rateLocked = false;
        double rateValue = 0;
        bool byDay = false;
        bool isMultiDay = false;
        struct Day {
            double start = 0;
            double end = 0;
            std::optional<double> days;
        };
        std::vector<Day> daySegments;
        std::optional<qint64> seconds;
        std::optional<double> billedDays;
        QString note;
        bool canSave = true;
    };
    // Save of the "Add Time" sheet: true when it wrote.
    bool saveManualTime(const ManualTimeValues& values);
    // The new-project question of the "Add Time" sheet: the typed name, none on Cancel.
    std::optional<QString> askNewProjectName();
    // Save of the revision sheet: `save` writes the revision (the form's own save) and tells
    // whether it was stored; the panel closes only then.
    bool saveRevision(const QString& project, bool isNew, bool startsNow, const std::function<bool()>& save);

    // The client editor's linked projects: (name, all-time seconds), most first.
    std::vector<std::pair<QString, double>> clientProjects(qint64 clientID);
    // A client other than `except` whose name is the same as `name` up to case and Unicode form.
    std::optional<Client> sameNamedClient(const QString& name, std::optional<qint64> except);
    // Says that a client of that name exists already.
    void alertClientNameTaken(const QString& existing);
    // The client editor's values.
    struct ClientValues {
        QString name;
        double rateValue = 0;
        std::optional<ShootRules> shoot;
        std::optional<Retainer> retainer;
        bool logoChanged = false;
        // Writes the sheet's logo, original and framing for the client (ClientLogos::save).
        std::function<void(qint64 clientID)> writeLogo;
    };
    // Save of the client editor (none = a new client): true when it wrote (the panel then
    // closes); false, after saying so, when the name belongs to another client.
    bool saveClient(std::optional<qint64> clientID, const ClientValues& values);
    // ---- end ----

    // ---- stored state (core) ----
    Store store;
    QPointer<MainWindow> window;
    QPointer<MiniPanel> mini;
    QPointer<QTimer> refreshTimer;
    struct DragStart {
        QPoint mouse;
        QPoint origin;
    };
    std::optional<DragStart> dragStart;
    QPointer<QMenuBar> mainMenu;
    QPointer<QMenu> settingsMenu;
    QPointer<PromptPanel> budgetPanel;
    std::set<QString> promptedThisRun;
    QPointer<PromptPanel> onboardingWindow;
    QPointer<PromptPanel> setupWindow;
    TrackerStatus lastRealStatus;
    std::set<QString> awayReasons;
    QPointer<QWidget> tourPanel;
    QPointer<PromptPanel> adminPanel;
    QPointer<QObject> backMonitor;
    QPointer<QObject> deleteMonitor;
    QPointer<PromptPanel> awayPanel;
    // An away period that came while the tour ran: asked about when the tour ends.
    struct HeldAway {
        QString project;
        Category category = Category::editing;
        double start = 0;
        double end = 0;
    };
    std::optional<HeldAway> heldAway;

    // True once the launch went past the move guard.
    bool launched() const { return launched_; }
    // From the end of the launch until its deferred step (the full window forward, the welcome
    // panel on a first run) has run: the prompts the application opens by itself wait for it.
    bool launchTurnPending() const { return launchTurnPending_; }

signals:
    // The launch's deferred step has run.
    void launchTurnDone();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // ---- core helpers ----
    // Tells the user when the database cannot be used; false when they chose to quit.
    bool checkStore();
    void fillHooks();
    void installObservers();
    void startRefreshTimer();
    void installMonitors();
    void removeMonitors();
    void createMainWindow();
    void createMiniPanel();
    // Back gesture and Delete key; true when the event was consumed.
    bool handleBackEvent(QObject* watched, QEvent* event);
    bool handleDeleteKey(QObject* watched, QEvent* event);
    bool resolveIsRunning() const;
    QScreen* presentationScreen() const;

    // ---- status item, clock, popover (shelltray) ----
    // A tray came or went: a menu-bar-only mode shows or drops its stand-in, the mini timer.
    void trayShownChanged();
    // The classic menu with its rows, in their order.
    void buildClassicMenu();
    void exportStatusMenu();
    void statusMenuTriggered(int id);
    // Where the popover hangs: below the item, or above it when the item sits low; `side` is
    // the room its window takes beyond the card.
    QPoint popoverOrigin(const QSize& size, int side) const;
    std::shared_ptr<StatusTray> statusTray_;
    QPoint statusClickPoint_;
    // When the popover last closed (ms since 1970): a click on the item that closed it by
    // leaving it does not open it again at once.
    qint64 popoverClosedMs_ = 0;
    QString statusIconKey_;
    // ---- end ----

    // ---- notifications, prompts, destructive actions, notes (shellprompts) ----
    void send(const QString& id, const QString& title, const QString& body,
              const std::optional<QString>& category, const QVariantMap& info);
    // Saves and forgets the project's notes window and closes it, where one is open.
    void closeNotesWindow(const QString& project);
    bool responsesConnected_ = false;
    // ---- end ----

    // ---- export (export_prompts.cpp) ----
    // During the tour, a project the user's own database does not have: says so (nothing is
    // exported) and answers true.
    bool exportsTourProject(const QString& project);
    // Offers the save panel with the suggested file name, then runs make on a worker with a
    // read-only copy of the store and writes its bytes to the chosen file there; make answers
    // none when it could not make them (then `unmade` is said). Says why a write failed.
    void saveFile(const QString& suggestedName, const QString& filter,
                  std::function<std::optional<QByteArray>(Store& store)> make, const AlertSpec& unmade);
    // ---- end ----

    AppControllerOptions options_;
    std::unique_ptr<AppModel> model_;
    std::unique_ptr<Tracker> tracker_;
    std::shared_ptr<AppControllerHooks> hooks_;
    bool launched_ = false;
    bool launchTurnPending_ = false;
    // The store's page check at start-up, on its thread; the tracker's writes held until it ends.
    std::shared_ptr<Store::PageCheck> storeCheck_;
    std::thread storeCheckThread_;
    bool writesHeldForCheck_ = false;
    bool terminated_ = false;
};
