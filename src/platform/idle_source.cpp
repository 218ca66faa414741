/*
 * Finds how long the user has been idle by asking several desktop sources in turn and converting
 * the first answer to seconds. The two D-Bus sources share callUnsigned(), which remembers
 * services that had no owner and skips them for a while; the X source keeps its own connection. A
 * service watcher clears what was remembered about a name when its owner changes, which relies on
 * the bus signals being delivered between asks. An empty result means that the source could not
 * tell, and the next one is tried.
 */
#include "platform/idle_source.h"
#include "platform/x_connection.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusServiceWatcher>
#include <QVariant>

#include <xcb/screensaver.h>
#include <xcb/xcb.h>

#include <cstdlib>

namespace {

// An X11 session, not Wayland (where X clients are only part of the desktop).
bool isX11Session() {
    // An explicit session type of x11 wins even if WAYLAND_DISPLAY is set. With another type, such
    // as tty, DISPLAY decides, but only when nothing points to Wayland.
    const QByteArray type = qgetenv("XDG_SESSION_TYPE");
    if (type == "x11") return true;
    if (type == "wayland" || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) return false;
    return !qEnvironmentVariableIsEmpty("DISPLAY");
}

}  // namespace

LinuxIdleSource::LinuxIdleSource()
    : LinuxIdleSource(QDBusConnection::sessionBus(), QString(), callTimeoutMs, isX11Session()) {}

namespace {

const QString mutterService = QStringLiteral("org.gnome.Mutter.IdleMonitor");
const QString screenSaverService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kdeScreenSaverService = QStringLiteral("org.kde.screensaver");

}  // namespace

LinuxIdleSource::LinuxIdleSource(QDBusConnection bus, QString display, int timeoutMs, bool preferX)
    : bus_(std::move(bus)), display_(std::move(display)), timeoutMs_(timeoutMs), preferX_(preferX) {
    if (!bus_.isConnected()) return;
    // Its match rules reach the bus before any later call: an owner that comes after a call
    // found none is announced.
    owners_ = std::make_unique<QDBusServiceWatcher>(mutterService, bus_, QDBusServiceWatcher::WatchForOwnerChange);
    owners_->addWatchedService(screenSaverService);
    owners_->addWatchedService(kdeScreenSaverService);
    // The watcher is also the connection's context object, so the lambda and the `this` it
    // captures go away with owners_.
    QObject::connect(owners_.get(), &QDBusServiceWatcher::serviceOwnerChanged, owners_.get(),
                     [this](const QString& service) { ownerChanged(service); });
}

LinuxIdleSource::~LinuxIdleSource() {
    if (x_) xcb_disconnect(x_);
}

std::optional<double> LinuxIdleSource::secondsSinceLastInput() {
    // The tests are on the optional, not on the number, so 0.0 seconds is a full answer and ends
    // the search. X is asked once per call, either first or last.
    if (preferX_)
        if (auto seconds = fromX()) return seconds;
    if (auto seconds = fromMutter()) return seconds;
    if (auto seconds = fromScreenSaver()) return seconds;
    return preferX_ ? std::nullopt : fromX();
}

void LinuxIdleSource::ownerChanged(const QString& service) {
    absent_.erase(service);
    // The units of the screensaver service depend on who owns its two names; Mutter's name has no
    // part in that.
    if (service != mutterService) kde_.reset();
}

std::optional<qulonglong> LinuxIdleSource::callUnsigned(const QString& service, const QString& path,
                                                        const QString& interface, const QString& method) {
    if (!bus_.isConnected()) return std::nullopt;
    // Nobody to ask: the tracker asks every 2 s, and each ask would be a round trip for an error.
    if (const auto absent = absent_.find(service); absent != absent_.end()) {
        // The failed call stored 0. With absentRetry at 30 the next 29 asks are skipped, and the
        // thirtieth drops the entry and calls again.
        if (++absent->second < absentRetry) return std::nullopt;
        absent_.erase(absent);
    }
    const QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, method);
    ++busCalls_;
    const QDBusMessage reply = bus_.call(call, QDBus::Block, timeoutMs_);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        // Only a missing owner is remembered. A timeout or another error leaves the service to be
        // called at the next ask, since somebody may still answer there.
        const QString error = reply.errorName();
        if (error == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
            error == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner"))
            absent_[service] = 0;
    }
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    bool ok = false;
    const qulonglong value = reply.arguments().constFirst().toULongLong(&ok);
    if (!ok) return std::nullopt;
    return value;
}

std::optional<double> LinuxIdleSource::fromMutter() {
    const auto ms = callUnsigned(mutterService, QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core"),
                                 QStringLiteral("org.gnome.Mutter.IdleMonitor"), QStringLiteral("GetIdletime"));
    if (!ms) return std::nullopt;
    return static_cast<double>(*ms) / 1000.0;
}

std::optional<double> LinuxIdleSource::fromScreenSaver() {
    const auto value = callUnsigned(screenSaverService, QStringLiteral("/org/freedesktop/ScreenSaver"),
                                    QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("GetSessionIdleTime"));
    if (!value) return std::nullopt;
    // An answer of 90000 from KDE and one of 90 from another provider both mean 90 seconds.
    if (screenSaverIsKde()) return static_cast<double>(*value) / 1000.0;
    return static_cast<double>(*value);
}

bool LinuxIdleSource::screenSaverIsKde() {
    // Without the watcher nothing would reset the cached answer, so it is used only when owners_
    // exists.
    if (kde_ && owners_) return *kde_;
    QDBusConnectionInterface* names = bus_.interface();
    if (!names) return false;
    busCalls_ += 2;
    const QDBusReply<QString> freedesktop = names->serviceOwner(screenSaverService);
    const QDBusReply<QString> kde = names->serviceOwner(kdeScreenSaverService);
    // Both names must resolve to the same unique bus name. A failed lookup counts as not KDE, and
    // that answer is cached too.
    kde_ = freedesktop.isValid() && kde.isValid() && freedesktop.value() == kde.value();
    return *kde_;
}

std::optional<double> LinuxIdleSource::fromX() {
    if (!ensureXConnection(x_, display_, &screen_)) return std::nullopt;
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(x_, &xcb_screensaver_id);
    if (!extension || !extension->present) return std::nullopt;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(x_));
    // Steps to the screen the connection was opened for: screen 1 needs one step. If the server
    // has fewer screens, rem reaches 0 and there is no root window to ask about.
    for (int i = 0; i < screen_ && it.rem; ++i) xcb_screen_next(&it);
    if (!it.rem) return std::nullopt;
    xcb_screensaver_query_info_reply_t* info = xcb_screensaver_query_info_reply(
        x_, xcb_screensaver_query_info(x_, it.data->root), nullptr);
    if (!info) return std::nullopt;
    const double seconds = static_cast<double>(info->ms_since_user_input) / 1000.0;
    std::free(info);
    return seconds;
}
