#pragma once

#include "platform/resolve_locator.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QTimer;
struct xcb_connection_t;

// Tells when DaVinci Resolve starts, quits and comes to the front.
class ResolveWatcher : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;
    ~ResolveWatcher() override = default;

    // True when Resolve runs now.
    virtual bool isRunning() = 0;

  signals:
    // Resolve was started after the watcher began watching.
    void launched();
    // A running Resolve quit.
    void terminated();
    // Resolve's window became the active window (another application was in front before).
    void activated();
};

// The active top-level window as the window manager reports it.
struct ActiveWindow {
    quint32 window = 0;
    std::optional<qint64> pid;  // _NET_WM_PID, when the window has one
    QString instanceName;       // WM_CLASS, first part
    QString className;          // WM_CLASS, second part

    bool operator==(const ActiveWindow&) const = default;
};

// Polls the processes for Resolve (through a ResolveLocator) and the X server's active
// window (_NET_ACTIVE_WINDOW with its _NET_WM_PID and WM_CLASS). Resolve running when the
// watcher starts is no launch. Without an X server activation is never reported; launch and
// quit still are.
class LinuxResolveWatcher : public ResolveWatcher {
    Q_OBJECT
  public:
    // Reads the active window; none when there is none or nothing can tell.
    using ActiveWindowProbe = std::function<std::optional<ActiveWindow>()>;

    static constexpr int defaultIntervalMs = 1000;
    // The process list is scanned every this many polls.
    static constexpr int scanEvery = 2;

    // The /proc scan and the X display of the environment.
    explicit LinuxResolveWatcher(QObject* parent = nullptr);
    // A given locator (not owned; must outlive the watcher) and X display name (empty:
    // $DISPLAY; "-" skips X).
    LinuxResolveWatcher(ResolveLocator& locator, const QString& display, QObject* parent = nullptr);
    // A given locator and active-window probe (tests).
    LinuxResolveWatcher(ResolveLocator& locator, ActiveWindowProbe probe, QObject* parent = nullptr);
    ~LinuxResolveWatcher() override;

    // Scans once for the running state (no signal) and starts polling every `intervalMs`.
    void start(int intervalMs = defaultIntervalMs);
    void stop();
    bool polling() const;

    // Scans now when the watcher has not scanned yet, else the last scan's answer.
    bool isRunning() override;
    // The Resolve process of the last scan.
    std::optional<ResolveInstance> instance() const { return instance_; }

    // One poll: the process scan (every scanEvery-th poll, or when `scanNow`) and the
    // active window; emits what changed.
    void poll(bool scanNow = false);

    // True when `window` belongs to Resolve: its process is Resolve's, or, when the window
    // names no process, its WM_CLASS is Resolve's.
    static bool isResolveWindow(const ActiveWindow& window, const std::optional<qint64>& resolvePid);

    // The active window of an X server (none without one).
    std::optional<ActiveWindow> readActiveWindow();

  private:
    void scan();

    std::unique_ptr<ResolveLocator> ownLocator_;
    ResolveLocator* locator_ = nullptr;
    ActiveWindowProbe probe_;
    QString display_;
    QTimer* timer_ = nullptr;
    xcb_connection_t* x_ = nullptr;
    int screen_ = 0;
    // The atoms a poll reads, asked for once a connection: those a window manager has not
    // made yet are asked for again at the next poll.
    uint32_t activeAtom_ = 0, pidAtom_ = 0;
    bool scanned_ = false;
    int polls_ = 0;
    std::optional<ResolveInstance> instance_;
    bool resolveActive_ = false;
};

// A Resolve the test starts, quits and activates.
class FakeResolveWatcher : public ResolveWatcher {
    Q_OBJECT
  public:
    using ResolveWatcher::ResolveWatcher;
    bool running = false;
    bool isRunning() override { return running; }
    void launch() {
        running = true;
        emit launched();
    }
    void quit() {
        running = false;
        emit terminated();
    }
    void activate() { emit activated(); }
};
