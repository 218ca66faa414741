/*
 * Turns two polled readings, the process the locator finds and the active window, into launched,
 * terminated and activated signals. start() takes a baseline without emitting and arms the timer;
 * each poll() then compares new readings with instance_ and resolveActive_ and emits only the
 * differences. Within a poll the process scan comes before the window check, because
 * isResolveWindow() compares the window's pid with the one in instance_.
 */
#include "platform/resolve_watcher.h"
#include "platform/x_connection.h"

#include <QTimer>

#include <xcb/xcb.h>

#include <cstdlib>

LinuxResolveWatcher::LinuxResolveWatcher(QObject* parent)
    : ResolveWatcher(parent), ownLocator_(std::make_unique<LinuxResolveLocator>()) {
    // The code below uses locator_ alone, owned or not; ownLocator_ only keeps this one alive and
    // stays empty in the other constructors.
    locator_ = ownLocator_.get();
    probe_ = [this] { return readActiveWindow(); };
}

LinuxResolveWatcher::LinuxResolveWatcher(ResolveLocator& locator, const QString& display, QObject* parent)
    : ResolveWatcher(parent), locator_(&locator), display_(display) {
    probe_ = [this] { return readActiveWindow(); };
}

LinuxResolveWatcher::LinuxResolveWatcher(ResolveLocator& locator, ActiveWindowProbe probe, QObject* parent)
    : ResolveWatcher(parent), locator_(&locator), probe_(std::move(probe)) {}

LinuxResolveWatcher::~LinuxResolveWatcher() {
    if (x_) xcb_disconnect(x_);
}

// Calling it again takes a new baseline, so a Resolve that started or quit while polling was
// stopped is noted without a signal.
void LinuxResolveWatcher::start(int intervalMs) {
    scan();
    if (probe_) {
        const auto window = probe_();
        resolveActive_ = window && isResolveWindow(*window, instance_ ? std::optional<qint64>(instance_->pid)
                                                                      : std::nullopt);
    }
    // Counting from zero puts the next process scan on the second tick, as the baseline scan has
    // just been made.
    polls_ = 0;
    // The timer is made and connected once; a second connection would run poll() twice a tick.
    if (!timer_) {
        timer_ = new QTimer(this);
        connect(timer_, &QTimer::timeout, this, [this] { poll(); });
    }
    timer_->start(intervalMs);
}

void LinuxResolveWatcher::stop() {
    if (timer_) timer_->stop();
}

bool LinuxResolveWatcher::polling() const { return timer_ && timer_->isActive(); }

bool LinuxResolveWatcher::isRunning() {
    if (!scanned_) scan();
    return instance_.has_value();
}

void LinuxResolveWatcher::scan() {
    instance_ = locator_->find();
    scanned_ = true;
}

void LinuxResolveWatcher::poll(bool scanNow) {
    ++polls_;
    if (scanNow || !scanned_ || polls_ % scanEvery == 0) {
        const std::optional<ResolveInstance> before = instance_;
        // With no earlier scan there is nothing to compare with, so a Resolve found now is the
        // baseline and not a launch.
        const bool first = !scanned_;
        scan();
        if (!first) {
            const bool wasRunning = before.has_value();
            const bool running = instance_.has_value();
            // Resolve quit and came back between two scans: pid 4100 before and 4200 now gives
            // terminated, then launched, so listeners end the old run before they begin the new
            // one.
            const bool replaced = wasRunning && running && before->pid != instance_->pid;
            if ((wasRunning && !running) || replaced) emit terminated();
            if ((!wasRunning && running) || replaced) emit launched();
        }
    }
    if (!probe_) return;
    const auto window = probe_();
    const bool active =
        window && isResolveWindow(*window, instance_ ? std::optional<qint64>(instance_->pid) : std::nullopt);
    // Only the step from not active to active is reported. A window that could not be read counts
    // as not active.
    const bool was = resolveActive_;
    resolveActive_ = active;
    if (active && !was) emit activated();
}

bool LinuxResolveWatcher::isResolveWindow(const ActiveWindow& window, const std::optional<qint64>& resolvePid) {
    if (window.window == 0) return false;
    // When both pids are known they decide alone: a window of pid 500 is not Resolve's 400, even
    // if its WM_CLASS says resolve. The names count only when either pid is missing.
    if (window.pid && resolvePid) return *window.pid == *resolvePid;
    const auto isResolveName = [](const QString& name) {
        return name.compare(QLatin1String("resolve"), Qt::CaseInsensitive) == 0;
    };
    return isResolveName(window.instanceName) || isResolveName(window.className);
}

namespace {

xcb_atom_t atom(xcb_connection_t* x, const char* name) { return xAtom(x, name, true); }

// The raw value of a window property, empty when it is missing or of another type.
QByteArray windowProperty(xcb_connection_t* x, xcb_window_t window, xcb_atom_t name, xcb_atom_t type, uint32_t words) {
    if (name == XCB_ATOM_NONE) return {};
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(x, xcb_get_property(x, 0, window, name, type, 0, words), nullptr);
    if (!reply) return {};
    QByteArray value;
    // On a type mismatch the server still replies, with the actual type and no value, so a reply
    // alone proves nothing. The length requested is in 4-byte units, the length copied in bytes.
    if (reply->type == type) {
        value = QByteArray(static_cast<const char*>(xcb_get_property_value(reply)),
                           xcb_get_property_value_length(reply));
    }
    std::free(reply);
    return value;
}

}  // namespace

std::optional<ActiveWindow> LinuxResolveWatcher::readActiveWindow() {
    // Noted before ensureXConnection() can put a new connection in x_: atom numbers belong to one
    // server run, so those of an earlier connection must be asked for again.
    const bool kept = x_ && !xcb_connection_has_error(x_);
    if (!ensureXConnection(x_, display_, &screen_)) return std::nullopt;
    if (!kept) activeAtom_ = pidAtom_ = XCB_ATOM_NONE;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(x_));
    // Steps to the connection's own screen, as each screen has its own root window; running out of
    // screens leaves rem at 0.
    for (int i = 0; i < screen_ && it.rem; ++i) xcb_screen_next(&it);
    if (!it.rem || !it.data) return std::nullopt;

    if (activeAtom_ == XCB_ATOM_NONE) activeAtom_ = atom(x_, "_NET_ACTIVE_WINDOW");
    if (pidAtom_ == XCB_ATOM_NONE) pidAtom_ = atom(x_, "_NET_WM_PID");
    const QByteArray active = windowProperty(x_, it.data->root, activeAtom_, XCB_ATOM_WINDOW, 1);
    if (active.size() < 4) return std::nullopt;
    ActiveWindow window;
    // Copied rather than cast, since the byte array promises no alignment for a 32-bit read.
    std::memcpy(&window.window, active.constData(), 4);
    if (window.window == 0) return std::nullopt;

    const QByteArray pid = windowProperty(x_, window.window, pidAtom_, XCB_ATOM_CARDINAL, 1);
    if (pid.size() >= 4) {
        quint32 value = 0;
        std::memcpy(&value, pid.constData(), 4);
        if (value != 0) window.pid = value;
    }
    // WM_CLASS: two NUL-terminated strings, instance then class.
    const QByteArray wmClass = windowProperty(x_, window.window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 64);
    // The value "a", NUL, "b", NUL splits into "a", "b" and an empty last part, which is ignored.
    const QList<QByteArray> parts = wmClass.split('\0');
    if (!parts.isEmpty()) window.instanceName = QString::fromLatin1(parts.value(0));
    if (parts.size() > 1) window.className = QString::fromLatin1(parts.value(1));
    return window;
}
