#include "platform/idle_source.h"
#include "platform/x_connection.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QVariant>

#include <xcb/screensaver.h>
#include <xcb/xcb.h>

#include <cstdlib>

namespace {

// An X11 session, not Wayland (where X clients are only part of the desktop).
bool isX11Session() {
    const QByteArray type = qgetenv("XDG_SESSION_TYPE");
    if (type == "x11") return true;
    if (type == "wayland" || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) return false;
    return !qEnvironmentVariableIsEmpty("DISPLAY");
}

}  // namespace

LinuxIdleSource::LinuxIdleSource()
    : LinuxIdleSource(QDBusConnection::sessionBus(), QString(), callTimeoutMs, isX11Session()) {}

LinuxIdleSource::LinuxIdleSource(QDBusConnection bus, QString display, int timeoutMs, bool preferX)
    : bus_(std::move(bus)), display_(std::move(display)), timeoutMs_(timeoutMs), preferX_(preferX) {}

LinuxIdleSource::~LinuxIdleSource() {
    if (x_) xcb_disconnect(x_);
}

std::optional<double> LinuxIdleSource::secondsSinceLastInput() {
    if (preferX_)
        if (auto seconds = fromX()) return seconds;
    if (auto seconds = fromMutter()) return seconds;
    if (auto seconds = fromScreenSaver()) return seconds;
    return preferX_ ? std::nullopt : fromX();
}

namespace {

std::optional<qulonglong> callUnsigned(QDBusConnection& bus, const QString& service,
                                       const QString& path, const QString& interface,
                                       const QString& method, int timeoutMs) {
    if (!bus.isConnected()) return std::nullopt;
    const QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, method);
    const QDBusMessage reply = bus.call(call, QDBus::Block, timeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    bool ok = false;
    const qulonglong value = reply.arguments().constFirst().toULongLong(&ok);
    if (!ok) return std::nullopt;
    return value;
}

}  // namespace

std::optional<double> LinuxIdleSource::fromMutter() {
    const auto ms = callUnsigned(bus_, QStringLiteral("org.gnome.Mutter.IdleMonitor"),
                                 QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core"),
                                 QStringLiteral("org.gnome.Mutter.IdleMonitor"),
                                 QStringLiteral("GetIdletime"), timeoutMs_);
    if (!ms) return std::nullopt;
    return static_cast<double>(*ms) / 1000.0;
}

std::optional<double> LinuxIdleSource::fromScreenSaver() {
    const auto value = callUnsigned(bus_, QStringLiteral("org.freedesktop.ScreenSaver"),
                                    QStringLiteral("/org/freedesktop/ScreenSaver"),
                                    QStringLiteral("org.freedesktop.ScreenSaver"),
                                    QStringLiteral("GetSessionIdleTime"), timeoutMs_);
    if (!value) return std::nullopt;
    if (screenSaverIsKde()) return static_cast<double>(*value) / 1000.0;
    return static_cast<double>(*value);
}

bool LinuxIdleSource::screenSaverIsKde() {
    QDBusConnectionInterface* names = bus_.interface();
    if (!names) return false;
    const QDBusReply<QString> freedesktop = names->serviceOwner(QStringLiteral("org.freedesktop.ScreenSaver"));
    const QDBusReply<QString> kde = names->serviceOwner(QStringLiteral("org.kde.screensaver"));
    return freedesktop.isValid() && kde.isValid() && freedesktop.value() == kde.value();
}

std::optional<double> LinuxIdleSource::fromX() {
    if (!ensureXConnection(x_, display_, &screen_)) return std::nullopt;
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(x_, &xcb_screensaver_id);
    if (!extension || !extension->present) return std::nullopt;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(x_));
    for (int i = 0; i < screen_ && it.rem; ++i) xcb_screen_next(&it);
    if (!it.rem) return std::nullopt;
    xcb_screensaver_query_info_reply_t* info = xcb_screensaver_query_info_reply(
        x_, xcb_screensaver_query_info(x_, it.data->root), nullptr);
    if (!info) return std::nullopt;
    const double seconds = static_cast<double>(info->ms_since_user_input) / 1000.0;
    std::free(info);
    return seconds;
}
