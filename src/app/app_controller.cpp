#include "app/app_controller.h"

#include "app/applications_move.h"
#include "app/desktop_install.h"
#include "app/main_window.h"
#include "app/mini_panel.h"
#include "foundation/category.h"
#include "foundation/login_item.h"
#include "foundation/settings.h"
#include "foundation/wall_clock.h"
#include "model/app_model.h"
#include "onboarding/demo_data.h"
#include "onboarding/demo_files.h"
#include "onboarding/tour_stops.h"
#include "platform/display_sleep.h"
#include "platform/resolve_watcher.h"
#include "platform/session_watcher.h"
#include "platform/sleep_watcher.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDateTime>
#include <QDesktopServices>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTimer>
#include <QUrl>

namespace {

// An application-wide event filter that hands every event to one function; the function
// answers true to consume the event.
class EventMonitor : public QObject {
public:
    using Handler = std::function<bool(QObject*, QEvent*)>;
    EventMonitor(Handler handler, QObject* parent) : QObject(parent), handler_(std::move(handler)) {
        qApp->installEventFilter(this);
    }
    ~EventMonitor() override {
        if (qApp) qApp->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        return handler_ ? handler_(watched, event) : false;
    }

private:
    Handler handler_;
};

bool isTextInput(QWidget* widget) {
    if (!widget) return false;
    if (qobject_cast<QLineEdit*>(widget) || qobject_cast<QTextEdit*>(widget) ||
        qobject_cast<QPlainTextEdit*>(widget) || qobject_cast<QAbstractSpinBox*>(widget))
        return true;
    if (auto* combo = qobject_cast<QComboBox*>(widget)) return combo->isEditable();
    return false;
}

bool pausable(TrackState state) {
    return state == TrackState::active || state == TrackState::export_ || state == TrackState::idle;
}

}  // namespace

AppController::AppController(AppControllerOptions options, QObject* parent)
    : QObject(parent), store(options.storePath, options.checkStoreInBackground), options_(std::move(options)) {
    // The page check reads the whole file on a connection of its own while the application
    // starts; its answer comes back to this thread.
    storeCheck_ = store.pendingCheck();
    if (!options_.storeCheckWhenAsked) startStoreCheck();
}

void AppController::startStoreCheck() {
    if (!storeCheck_ || storeCheckThread_.joinable()) return;
    storeCheckThread_ = std::thread([this, check = storeCheck_, gate = options_.beforeStoreCheck] {
        if (gate) gate();
        check->run();
        QMetaObject::invokeMethod(this, [this] { storeCheckDone(); }, Qt::QueuedConnection);
    });
}

AppController::~AppController() {
    // A check still reading stops; its answer is not waited for.
    if (storeCheck_) storeCheck_->cancel();
    if (storeCheckThread_.joinable()) storeCheckThread_.join();
    // The tracker's callbacks hold this controller weakly; stop it while the store lives.
    if (tracker_ && !terminated_) tracker_->stop();
    tracker_.reset();
    delete backMonitor.data();
    delete deleteMonitor.data();
    if (model_) model_->setController({});
    // A tour still running: its demo database goes, the model reads nothing of it any more.
    if (demoStore) {
        if (model_) model_->setStore(&store);
        DemoData::discard(std::move(demoStore));
    }
    for (QPointer<PromptPanel>* slot : {&awayPanel, &budgetPanel, &adminPanel, &onboardingWindow, &setupWindow})
        delete slot->data();
    delete tourPanel.data();
    if (mainMenu && !mainMenu->parent()) delete mainMenu.data();
    delete window.data();
    delete mini.data();
}

AppModel& AppController::model() {
    if (!model_) {
        model_ = std::make_unique<AppModel>(&store, options_.clock);
        // Another program's write is counted off the main thread, and so is the count at launch.
        model_->useFullCountThread(std::move(options_.startedCount));
        model_->tourStops = Tour::stops();
    }
    return *model_;
}

Tracker& AppController::tracker() {
    if (!tracker_) tracker_ = std::make_unique<Tracker>(store, options_.trackerEnvironment);
    return *tracker_;
}

double AppController::now() const {
    if (options_.clock) return options_.clock();
    return wallClockNow();
}

void AppController::terminate() {
    // exit() rather than quit(): quit() first asks every window to close, and the main
    // window answers a close by asking to terminate.
    if (options_.terminate) {
        options_.terminate();
        return;
    }
    QMetaObject::invokeMethod(qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

// ---- launch ----

void AppController::applicationWillFinishLaunching(const QStringList& arguments) {
    LoginItem::setStartedByLogin(LoginItem::isLoginLaunch(arguments));
}

Mode AppController::startMode(bool onboarded, bool showWithResolve, bool loginLaunch,
                              bool resolveRunning, Mode lastVisibleMode, Mode mode) {
    if (!onboarded) return Mode::full;
    if (!showWithResolve) return mode;
    if (loginLaunch) return resolveRunning ? lastVisibleMode : Mode::menubar;
    return lastVisibleMode == Mode::mini ? Mode::mini : Mode::full;
}

bool AppController::resolveIsRunning() const {
    if (options_.resolveRunning) return options_.resolveRunning();
    if (options_.resolveWatcher) return options_.resolveWatcher->isRunning();
    return false;
}

void AppController::applicationDidFinishLaunching() {
    // 1. The move guard may be relaunching another copy: then nothing is set up.
    const bool relaunching = options_.settleIn ? options_.settleIn() : InstallSpot::settleIn();
    if (relaunching) return;
    if (!checkStore()) {
        terminate();
        return;
    }
    // A tour the last run never ended left its demo database behind.
    DemoFiles::removeLeftovers();
    launched_ = true;
    // Start at login runs the installed copy when there is one; an entry written by a copy
    // that has moved since is pointed at the current one.
    LoginItem::setProgram(DesktopInstall::autostartProgram(QCoreApplication::applicationFilePath()));
    LoginItem::refresh();

    // 2. The model and its way back to the controller.
    model();
    fillHooks();
    model().setController(hooks_);

    // 3. The appearance (colours are read from the preference at paint time).
    setAppearance(Settings::shared().appearance());

    // 4-6. Menus and windows.
    buildMainMenu();
    createMainWindow();
    createMiniPanel();

    // 7. The status item.
    createStatusItem();

    // 8. The tracker and its two callbacks, both delivered on the main thread.
    QPointer<AppController> self(this);
    tracker().setOnAway([self](const QString& project, Category category, double start, double end) {
        if (self) self->handleAway(project, category, start, end);
    });
    tracker().setOnStatus([self](const TrackerStatus& status) {
        if (self) self->handleStatus(status);
    });

    // 9-10. Lock, screensaver, sleep and display; Resolve's activation, launch and quit.
    installObservers();

    // 11. Notifications.
    startNotificationChecks();

    // 12. Tracking starts; until the store's page check has passed, what it counts waits in memory.
    if (store.checkPending()) {
        tracker().holdWrites();
        writesHeldForCheck_ = true;
    }
    tracker().start();

    // 13-14. The one-second refresh, one refresh now and the clock's first tick.
    startRefreshTimer();
    model().refresh();
    clockTick();

    // 15. The start mode.
    Settings& settings = Settings::shared();
    setMode(startMode(settings.onboarded(), settings.showWithResolve(), LoginItem::startedByLogin(),
                      resolveIsRunning(), settings.lastVisibleMode(), settings.mode()));

    // 16. The full window comes forward on the next turn, with the introduction on a first run.
    // Until then the prompts the application opens by itself (a project Resolve reports) wait,
    // so that the welcome panel is the first question, whichever came first.
    if (Settings::shared().mode() != Mode::menubar) {
        launchTurnPending_ = true;
        QMetaObject::invokeMethod(
            this,
            [self] {
                if (!self) return;
                if (Settings::shared().mode() == Mode::full) {
                    if (self->window) {
                        self->window->show();
                        self->window->raise();
                        self->window->activateWindow();
                    }
                    self->activateIgnoringOtherApps();
                    if (!Settings::shared().onboarded()) self->showOnboarding();
                }
                self->launchTurnPending_ = false;
                emit self->launchTurnDone();
            },
            Qt::QueuedConnection);
    }

    // 17. The event monitors.
    installMonitors();

    // A preferences file that could not be used is said in the window, not only on stderr.
    if (const std::optional<QString> problem = Settings::shared().fileProblem())
        model().showBanner(QStringLiteral("Preferences not loaded"), *problem, true);
}

void AppController::storeCheckDone(bool wait) {
    if (!storeCheck_ || (!wait && !storeCheck_->answer())) return;
    const std::shared_ptr<Store::PageCheck> check = std::move(storeCheck_);
    if (storeCheckThread_.joinable()) storeCheckThread_.join();
    else check->run();  // quitting before it was started: it runs here
    const Store::OpenProblem problem = store.finishCheck(*check);
    // Before the launch has read the store, the launch reports what is wrong with it.
    if (!launched_) return;
    if (problem != Store::OpenProblem::none && !wait) {
        if (!checkStore()) {
            terminate();
            return;
        }
        // Going on without the file: nothing of it shows any more.
        model().refresh();
    }
    if (writesHeldForCheck_ && tracker_) tracker_->releaseWrites(std::nullopt);
    writesHeldForCheck_ = false;
}

bool AppController::checkStore() {
    // Another program holding the database: wait for the user to close it, or quit.
    while (store.openProblem() == Store::OpenProblem::busy) {
        AlertSpec busy;
        busy.style = AlertSpec::Style::warning;
        busy.title = QStringLiteral("The database is in use by another program");
        busy.message = QStringLiteral("Another program holds “%1”. Close it, then choose Retry.").arg(store.path());
        busy.buttons = {QStringLiteral("Retry"), QStringLiteral("Quit")};
        if (alert(busy).button != 0) return false;
        if (store.reopen()) return true;
    }
    // A full disk: free some space and try again, quit, or go on without saving.
    while (store.openProblem() == Store::OpenProblem::full) {
        AlertSpec full;
        full.style = AlertSpec::Style::warning;
        full.title = QStringLiteral("The disk is full");
        full.message = QStringLiteral("Tarnvelle can't write its database “%1”: the disk is full. Free some space, "
                                      "then choose Retry. Until then, nothing you track is saved.")
                           .arg(store.path());
        full.buttons = {QStringLiteral("Retry"), QStringLiteral("Quit"), QStringLiteral("Continue Anyway")};
        const int chosen = alert(full).button;
        if (chosen == 2) return true;
        if (chosen != 0) return false;
        if (store.reopen()) return true;
    }
    if (store.isUsable()) return true;
    AlertSpec spec;
    spec.style = AlertSpec::Style::warning;
    spec.title = QStringLiteral("Tarnvelle can't open its database");
    spec.message = QStringLiteral("The file “%1” could not be opened, or it is not a Tarnvelle database. "
                                  "Until this is fixed, nothing you track is saved.")
                       .arg(store.path());
    spec.buttons = {QStringLiteral("Quit"), QStringLiteral("Continue Anyway")};
    std::optional<QString> backup;
    if (store.openProblem() == Store::OpenProblem::damaged) {
        backup = Store::newestBackup();
        spec.message = QStringLiteral("The file “%1” is damaged. Tarnvelle has left it as it is. "
                                      "Until this is fixed, nothing you track is saved.")
                           .arg(store.path());
        if (backup) {
            spec.message += QStringLiteral("\n\nThe newest backup is “%1”. To use it, quit and put it in place "
                                           "of the damaged file.")
                                .arg(*backup);
            spec.buttons.push_back(QStringLiteral("Show Backup"));
        }
    }
    const int chosen = alert(spec).button;
    if (chosen == 2 && backup) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(*backup).absolutePath()));
        return false;
    }
    return chosen == 1;
}

void AppController::fillHooks() {
    hooks_ = std::make_shared<AppControllerHooks>();
    QPointer<AppController> self(this);
    AppControllerHooks& h = *hooks_;
    // While the tour runs, the demo's live card reaches no real tracker: the user's own time
    // keeps being recorded as it was.
    auto real = [self] { return self && !self->model().demo(); };
    h.trackerSetPaused = [self, real](bool paused) {
        if (real()) self->tracker().setPaused(paused);
    };
    h.trackerResumeNow = [self, real] {
        if (real()) self->tracker().resumeNow();
    };
    h.trackerRemoveFromSession = [self, real](const QString& project) {
        if (real()) self->tracker().removeFromSession(project);
    };
    h.trackerSplitNow = [self, real](const QString& reason) {
        if (real()) self->tracker().splitNow(reason);
    };
    h.notifyBudget = [self](const QString& project, int level, const BudgetSummary& budget, bool test,
                            std::function<void()> completion) {
        if (self) self->notifyBudget(project, level, budget, test, std::move(completion));
    };
    h.statusChanged = [self] {
        if (self) self->statusChanged();
    };
    h.bringAwayPromptToFront = [self] {
        if (self) self->bringAwayPromptToFront();
    };
    h.setMode = [self](Mode mode) {
        if (self) self->setMode(mode);
    };
    h.applyPin = [self] {
        if (self) self->applyPin();
    };
    h.sidebarChanged = [self](SidebarMode from, SidebarMode to) {
        if (self) self->sidebarChanged(from, to);
    };
    h.showManualTimePrompt = [self](const QString& project, Category category, std::optional<double> date,
                                    std::optional<double> start) {
        if (self) self->showManualTimePrompt(project, category, date, start);
    };
    h.showDayEntryPrompt = [self](double date, const QString& project) {
        if (self) self->showDayEntryPrompt(date, project);
    };
    h.showExtraPrompt = [self](const QString& project, const std::optional<Extra>& extra) {
        if (self) self->showExtraPrompt(project, extra);
    };
    h.showRevisionSheet = [self](const QString& project, std::optional<qint64> revisionID) {
        if (self) self->showRevisionSheet(project, revisionID);
    };
    h.showBudgetPrompt = [self](const QString& project, bool isNew, bool creating) {
        if (self) self->showBudgetPrompt(project, isNew, creating);
    };
    h.openNotes = [self](const QString& project) {
        if (self) self->openNotes(project);
    };
    h.exportCSV = [self](const QString& project) {
        if (self) self->exportCSV(project);
    };
    h.pickReportLogo = [self] { return self && self->pickReportLogo(); };
    h.removeProjectInteractive = [self](const QString& project) {
        if (self) self->removeProjectInteractive(project);
    };
    h.mergeProjectInteractive = [self](const QString& project) {
        if (self) self->mergeProjectInteractive(project);
    };
    h.confirm = [self](const QString& title, const QString& message, const QString& ok) {
        return self ? self->confirm(title, message, ok) : false;
    };
    h.promptText = [self](const QString& title, const QString& message, const QString& defaultValue,
                          const QString& ok) -> std::optional<QString> {
        if (!self) return std::nullopt;
        return self->promptText(title, message, defaultValue, ok);
    };
    h.popUpSettingsMenu = [self] {
        if (self) self->popUpSettingsMenu();
    };
    h.showNewProject = [self] {
        if (self) self->showNewProject();
    };
    h.dragMini = [self] {
        if (self) self->dragMini();
    };
    h.endDragMini = [self] {
        if (self) self->endDragMini();
    };
    h.showClientEditor = [self](std::optional<qint64> clientID) {
        if (self) self->showClientEditor(clientID);
    };
    h.deleteClientInteractive = [self](qint64 id) { return self && self->deleteClientInteractive(id); };
    h.setAppearance = [self](Appearance appearance) {
        if (self) self->setAppearance(appearance);
    };
    h.showOnboarding = [self] {
        if (self) self->showOnboarding();
    };
    h.resetAllStats = [self] {
        if (self) self->resetAllStats();
    };
    h.endTour = [self] {
        if (self) self->endTour();
    };
    h.updateTourPanel = [self] {
        if (self) self->updateTourPanel();
    };
}

void AppController::installObservers() {
    QPointer<AppController> self(this);
    if (SessionWatcher* session = options_.sessionWatcher.get()) {
        connect(session, &SessionWatcher::lockChanged, this, [self](bool locked) {
            if (self) self->setAway(QStringLiteral("lock"), locked);
        });
        connect(session, &SessionWatcher::screensaverChanged, this, [self](bool active) {
            if (self) self->setAway(QStringLiteral("screensaver"), active);
        });
    }
    if (SleepWatcher* sleep = options_.sleepWatcher.get()) {
        connect(sleep, &SleepWatcher::sleepChanged, this, [self](bool sleeping) {
            if (!self) return;
            self->setAway(QStringLiteral("sleep"), sleeping);
            if (!sleeping || !self->tracker_) return;
            // The machine may sleep once the tracker has closed its open time.
            self->tracker_->post([self] {
                QMetaObject::invokeMethod(
                    qApp,
                    [self] {
                        if (self && self->options_.sleepWatcher) self->options_.sleepWatcher->readyForSleep();
                    },
                    Qt::QueuedConnection);
            });
        });
    }
    if (DisplaySleep* display = options_.displaySleep.get()) {
        connect(display, &DisplaySleep::asleepChanged, this, [self](bool asleep) {
            if (self) self->setAway(QStringLiteral("display"), asleep);
        });
    }
    if (ResolveWatcher* resolve = options_.resolveWatcher.get()) {
        connect(resolve, &ResolveWatcher::activated, this, [self] {
            if (self) self->resolveActivated();
        });
        connect(resolve, &ResolveWatcher::launched, this, [self] {
            if (self) self->resolveLaunched();
        });
        connect(resolve, &ResolveWatcher::terminated, this, [self] {
            if (self) self->resolveTerminated();
        });
    }
}

void AppController::startRefreshTimer() {
    auto* timer = new QTimer(this);
    timer->setInterval(1000);
    timer->setTimerType(Qt::PreciseTimer);
    QPointer<AppController> self(this);
    connect(timer, &QTimer::timeout, this, [self] {
        if (self) self->refreshTick();
    });
    timer->start();
    refreshTimer = timer;
}

void AppController::refreshTick() {
    model().refresh();
    if (menuOpen) updateMenu();
}

// ---- tracker callbacks and observers ----

void AppController::handleStatus(TrackerStatus status) {
    const bool paused = model().demo() ? pausedBeforeTour : model().paused();
    if (paused && status.project && pausable(status.state)) {
        status.state = TrackState::paused;
        status.message = TrackerMessages::paused;
    }
    lastRealStatus = status;
    if (model().demo()) return;
    model().setStatus(status);
    clockTick();

    if (!status.project) return;
    const QString project = *status.project;
    if (isDefaultProjectName(project) || promptedThisRun.count(project)) return;
    const bool added = store.registerProject(project);
    const std::optional<ProjectInfo> info = store.projectInfo(project);
    if (added || (info && !info->asked)) {
        promptedThisRun.insert(project);
        showBudgetPrompt(project, true, false);
    }
}

void AppController::handleAway(const QString& project, Category category, double start, double end) {
    if (!Settings::shared().askAboutAway()) return;
    // No prompt opens over the tour; a later period replaces a held one, as it would an open question.
    if (model().demo()) {
        heldAway = HeldAway{project, category, start, end};
        return;
    }
    showAwayPrompt(project, category, start, end);
}

void AppController::setAway(const QString& reason, bool on) {
    if (on) awayReasons.insert(reason);
    else awayReasons.erase(reason);
    tracker().setSessionLocked(awayReasons.count(QStringLiteral("lock")) ||
                               awayReasons.count(QStringLiteral("screensaver")));
    tracker().setLocked(!awayReasons.empty(), now());
}

void AppController::resolveActivated() {
    // During the tour the model's pause is the demo's; a real pause ends as always.
    if (model().demo()) {
        if (pausedBeforeTour) tracker().setPaused(false);
        pausedBeforeTour = false;
        return;
    }
    if (!model().paused()) return;
    model().setPaused(false);
}

void AppController::resolveLaunched() {
    if (!Settings::shared().showWithResolve()) return;
    setMode(Settings::shared().lastVisibleMode());
}

void AppController::resolveTerminated() {
    if (!Settings::shared().showWithResolve()) return;
    setMode(Mode::menubar);
}

// ---- event monitors ----

void AppController::installMonitors() {
    QPointer<AppController> self(this);
    backMonitor = new EventMonitor(
        [self](QObject* watched, QEvent* event) { return self ? self->handleBackEvent(watched, event) : false; },
        this);
    deleteMonitor = new EventMonitor(
        [self](QObject* watched, QEvent* event) { return self ? self->handleDeleteKey(watched, event) : false; },
        this);
}

void AppController::removeMonitors() {
    delete backMonitor.data();
    backMonitor = nullptr;
}

bool AppController::handleBackEvent(QObject* watched, QEvent* event) {
    if (!window || !watched->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (widget->window() != window.data()) return false;
    bool back = false;
    // A quick second press of the back button arrives as a double click.
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
        back = static_cast<QMouseEvent*>(event)->button() == Qt::BackButton;
    } else if (event->type() == QEvent::NativeGesture) {
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        back = gesture->gestureType() == Qt::SwipeNativeGesture && gesture->delta().x() != 0;
    }
    if (!back) return false;
    return model().goBack();
}

bool AppController::handleDeleteKey(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !window || !watched->isWidgetType()) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Backspace && key->key() != Qt::Key_Delete) return false;
    const Qt::KeyboardModifiers held =
        key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (held) return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (widget->window() != window.data()) return false;
    if (isTextInput(QApplication::focusWidget()) || isTextInput(widget)) return false;
    if (!model().hoverDelete) return false;
    std::function<void()> action = model().hoverDelete;
    QMetaObject::invokeMethod(this, [action] { action(); }, Qt::QueuedConnection);
    return true;
}

bool AppController::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Close && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (!windowShouldClose(widget)) {
            event->ignore();
            return true;
        }
        // The close goes ahead.
        windowWillClose(widget);
    }
    return QObject::eventFilter(watched, event);
}

// ---- shutdown and reopen ----

void AppController::applicationWillTerminate() {
    if (terminated_) return;
    terminated_ = true;
    // Quitting during the tour ends it: the user's state and preferences are put back and the
    // demo database is deleted.
    if (model_ && model_->demo()) endTour();
    if (window) window->saveFrame();
    removeMonitors();
    // What was counted while the page check ran is written once it has passed.
    storeCheckDone(true);
    saveAllNotes();
    if (tracker_) tracker_->stop();
}

bool AppController::applicationShouldHandleReopen(bool) {
    if (window && mini) setMode(Mode::full);
    return true;
}
