// The program entry: one application object, one controller, the event loop.

#include "app/app_controller.h"
#include "app/app_icon.h"
#include "app/command_line.h"
#include "app/main_window.h"
#include "foundation/brand.h"
#include "foundation/data_directory.h"
#include "foundation/login_item.h"
#include "model/full_count_thread.h"
#include "platform/appearance_portal.h"
#include "platform/desktop_notifications.h"
#include "platform/display_sleep.h"
#include "platform/resolve_watcher.h"
#include "platform/session_watcher.h"
#include "platform/single_instance.h"
#include "platform/sleep_watcher.h"
#include "platform/system_sound.h"
#include "store/store.h"
#include "ui/kit/animations.h"

#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>

#include <sys/socket.h>
#include <unistd.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

// Window placement, staying on top and the active window need X: run on Qt's xcb
// platform (X11 or XWayland) when an X server is reachable, unless a platform was chosen.
void choosePlatform() {
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) return;
    if (qEnvironmentVariableIsEmpty("DISPLAY")) return;
    qputenv("QT_QPA_PLATFORM", "xcb");
}

// SIGTERM, SIGINT and SIGHUP (log-out, shutdown, Ctrl-C) end the run like Quit does, so the
// open time is closed and notes are saved: the handler only writes one byte to a socket
// that the event loop watches.
int signalFds[2] = {-1, -1};

void onSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalFds[0], &byte, 1);
}

void quitOnSignals(QObject* context) {
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalFds) != 0) return;
    auto* notifier = new QSocketNotifier(signalFds[1], QSocketNotifier::Read, context);
    QObject::connect(notifier, &QSocketNotifier::activated, context, [notifier] {
        notifier->setEnabled(false);
        char byte = 0;
        [[maybe_unused]] const ssize_t got = ::read(signalFds[1], &byte, 1);
        QCoreApplication::exit(0);
    });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(signal, &action, nullptr);
}

#if defined(__GLIBC__)
// The resident memory in bytes; 0 when it cannot be read.
long long residentBytes() {
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    long pages = 0, resident = 0;
    const int got = std::fscanf(f, "%ld %ld", &pages, &resident);
    std::fclose(f);
    return got == 2 ? (long long)resident * ::sysconf(_SC_PAGESIZE) : 0;
}
#endif

// Runs `work` once `window` has painted its first frame and that frame is on screen, after the
// launch animation when it plays (so that none of its frames waits for the work or shares a core
// with it), or after `latest` milliseconds when the window has not painted by then (a launch
// into the mini timer or the tray).
class AfterFirstFrame : public QObject {
public:
    AfterFirstFrame(std::function<QWidget*()> window, std::function<void()> work, int latest)
        : window_(std::move(window)), work_(std::move(work)) {
        qApp->installEventFilter(this);
        QTimer::singleShot(latest, this, [this] { fire(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched == window_()) {
            qApp->removeEventFilter(this);
            // Work queued right behind the paint would hold the frame back from the screen; the
            // animation's end comes well after the frame.
            const double wait = LaunchIntro::plays() ? LaunchIntro::remaining() : 0.1;
            QTimer::singleShot(static_cast<int>(wait * 1000) + 50, this, [this] { fire(); });
        }
        return false;
    }

private:
    void fire() {
        if (!work_) return;
        qApp->removeEventFilter(this);
        const std::function<void()> work = std::move(work_);
        work_ = nullptr;
        work();
    }

    std::function<QWidget*()> window_;
    std::function<void()> work_;
};

}  // namespace

int main(int argc, char* argv[]) {
#if defined(__GLIBC__)
    // Blocks of a megabyte or more (a window's background, a view's snapshot for a fade) get
    // memory of their own, handed back to the system when freed. Left to itself the C library
    // raises that bar to the largest block freed so far and keeps twice as much free at the top
    // of its heap: such images then land in the heap, small blocks settle in the room they
    // leave, and the footprint grew by megabytes over the first minutes of use.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 20);
#endif
    // --help and --version answer before any window, bus name or database exists.
    if (const std::optional<int> code = CommandLine::handle(argc, argv)) return *code;
    choosePlatform();

    // One running copy: a second launch asks the first to show its full window and ends. The
    // lock in the data folder keeps two copies from counting into one database also when the
    // session bus cannot tell them apart.
    InstanceLock lock(dataFilePath(QStringLiteral("tarnvelle.lock")));
    const bool first = lock.acquire();
    // The first refresh needs every project's tallies, a read of the whole history: the only
    // copy counts them on threads of their own while the application object, the windows and
    // the controller are made.
    std::shared_ptr<StartedCount> startedCount;
    if (first) {
        startedCount = std::make_shared<StartedCount>();
        startedCount->count = TallyCount::ahead(Store::defaultPath());
        startedCount->thread = std::make_unique<FullCountThread>();
        startedCount->thread->run([count = startedCount->count] { count->run(); });
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(Brand::name());
    // No display name: Qt would append it to every window title.
    QApplication::setApplicationVersion(CommandLine::version());
    QApplication::setDesktopFileName(QStringLiteral("tarnvelle"));
    // The drawn icon's large sizes (256 and 512 pixels, nine tenths of its pixels) are drawn once
    // the main window's first frame is on screen and its launch animation has played; until
    // then the window manager has the sizes up to 128.
    const bool drawnIcon = !AppIcon::hasThemeIcon();
    QApplication::setWindowIcon(AppIcon::windowIcon(128));
    // The application lives on in the mini timer and the status item with no window open;
    // closing the main window quits through the controller.
    QApplication::setQuitOnLastWindowClosed(false);
    // Benchmarks compare runs without interface animations.
    if (qgetenv("TARNVELLE_ANIMATIONS") == "off") Animations::setEnabled(false);

    DBusSingleInstance instance;
    if (!instance.claim()) return 0;
    if (!first) {
        const QString text = Brand::name() +
                             QStringLiteral(" is already running, and this copy cannot reach it. Use the running "
                                            "copy from its tray item, or quit it before starting another.");
        std::fprintf(stderr, "%s\n", qPrintable(text));
        QMessageBox::warning(nullptr, Brand::name(), text);
        return 1;
    }

    const QStringList arguments = QApplication::arguments();

    AppearancePortal portal;
    portal.installAsThemeProvider();
    portal.installAsReduceMotionProvider();

    AppControllerOptions options;
    // The window does not wait for the database's page check; the first writes do. The check
    // reads the whole file: it starts once the window is on screen and its launch has played.
    options.checkStoreInBackground = true;
    options.storeCheckWhenAsked = true;
    options.startedCount = std::move(startedCount);
    options.sessionWatcher = std::make_shared<LinuxSessionWatcher>();
    options.sleepWatcher = std::make_shared<LinuxSleepWatcher>();
    auto display = std::make_shared<LinuxDisplaySleep>();
    display->start();
    options.displaySleep = display;
    auto resolve = std::make_shared<LinuxResolveWatcher>();
    resolve->start();
    options.resolveWatcher = resolve;
    options.notifications = std::make_shared<LinuxDesktopNotifications>();
    options.sound = std::make_shared<LinuxSystemSound>([] { QApplication::beep(); });

    // The controller lives for the whole run.
    AppController controller(std::move(options));
    QObject::connect(&portal, &AppearancePortal::changed, &controller,
                     [&controller] { controller.systemAppearanceChanged(); });
    QObject::connect(&instance, &SingleInstance::showRequested, &controller,
                     [&controller] { controller.applicationShouldHandleReopen(false); });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &controller,
                     [&controller] { controller.applicationWillTerminate(); });
    quitOnSignals(&controller);

    controller.applicationWillFinishLaunching(arguments);
    AfterFirstFrame afterFirstFrame([&controller]() -> QWidget* { return controller.window.data(); },
                                    [drawnIcon, &controller] {
                                        controller.startStoreCheck();
                                        if (drawnIcon) QApplication::setWindowIcon(AppIcon::windowIcon());
                                    },
                                    5000);
    QTimer::singleShot(0, &controller, [&controller] { controller.applicationDidFinishLaunching(); });
#if defined(__GLIBC__)
    // Large drawings (an animation's frames, a long page's shadows) leave freed memory that the C
    // library keeps in its heap. Handing it back stalls this thread for tens of milliseconds, so
    // it is done when nobody looks: ten seconds after the user has left the application's
    // windows (to cut in Resolve, say), and while they stay in them only once the footprint has
    // grown well past what it was after the last time.
    long long trimmedTo = 0;
    const auto handBack = [&trimmedTo] {
        malloc_trim(0);
        trimmedTo = residentBytes();
    };
    QTimer trim;
    QObject::connect(&trim, &QTimer::timeout, [&trimmedTo, handBack] {
        constexpr long long margin = 32LL << 20;
        const long long resident = residentBytes();
        if (trimmedTo == 0) trimmedTo = resident;
        else if (resident >= trimmedTo + margin) handBack();
    });
    trim.start(60 * 1000);
    QTimer left;
    left.setSingleShot(true);
    left.setInterval(10 * 1000);
    QObject::connect(&left, &QTimer::timeout, [handBack] {
        if (QGuiApplication::applicationState() != Qt::ApplicationActive) handBack();
    });
    QObject::connect(&app, &QGuiApplication::applicationStateChanged, &left, [&left](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive) left.stop();
        else if (!left.isActive()) left.start();
    });
#endif
    return app.exec();
}
