#pragma once

// Stands in for the panel's StatusNotifierWatcher on a private bus: records every
// registration and, when told, answers whether a host (the panel's tray) is there.

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QEventLoop>
#include <QSize>
#include <QStringList>

#include "private_bus.h"

#include <optional>

class FakeStatusWatcher : public QDBusVirtualObject {
  public:
    QStringList registered;
    // None: the watcher does not offer IsStatusNotifierHostRegistered.
    std::optional<bool> host;

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.member() == QLatin1String("RegisterStatusNotifierItem")) {
            registered.append(message.arguments().value(0).toString());
            connection.send(message.createReply());
            return true;
        }
        if (message.member() == QLatin1String("Get") && host &&
            message.arguments().value(1).toString() == QLatin1String("IsStatusNotifierHostRegistered")) {
            connection.send(message.createReply(QVariant::fromValue(QDBusVariant(*host))));
            return true;
        }
        return false;
    }
    // A host started (or stopped): the watcher says so on the bus.
    void announceHost(const QDBusConnection& connection, bool on) {
        host = on;
        connection.send(QDBusMessage::createSignal(
            QStringLiteral("/StatusNotifierWatcher"), QStringLiteral("org.kde.StatusNotifierWatcher"),
            on ? QStringLiteral("StatusNotifierHostRegistered") : QStringLiteral("StatusNotifierHostUnregistered")));
    }
};

// A private bus with three connections: the watcher's (its name claimed on demand), the
// item's and the host's.
struct StatusWatcherBus {
    PrivateBus bus;
    FakeStatusWatcher watcher;
    QDBusConnection watcherBus{QStringLiteral("sni-watcher")};
    QDBusConnection itemBus{QStringLiteral("sni-item")};
    QDBusConnection hostBus{QStringLiteral("sni-host")};

    bool setUp() {
        if (!bus.ok()) return false;
        watcherBus = bus.connect(QStringLiteral("sni-watcher"));
        itemBus = bus.connect(QStringLiteral("sni-item"));
        hostBus = bus.connect(QStringLiteral("sni-host"));
        return watcherBus.isConnected() && itemBus.isConnected() && hostBus.isConnected() &&
               watcherBus.registerVirtualObject(QStringLiteral("/StatusNotifierWatcher"), &watcher);
    }
    bool startWatcher() { return watcherBus.registerService(QStringLiteral("org.kde.StatusNotifierWatcher")); }
    void stopWatcher() { watcherBus.unregisterService(QStringLiteral("org.kde.StatusNotifierWatcher")); }
    ~StatusWatcherBus() {
        watcherBus.unregisterObject(QStringLiteral("/StatusNotifierWatcher"));
        QDBusConnection::disconnectFromBus(QStringLiteral("sni-watcher"));
        QDBusConnection::disconnectFromBus(QStringLiteral("sni-item"));
        QDBusConnection::disconnectFromBus(QStringLiteral("sni-host"));
    }
};

// The item's ToolTip (sa(iiay)ss) as a host reads it.
struct SeenToolTip {
    QString iconName;
    QList<QSize> icons;
    QString title;
    QString body;
};

inline SeenToolTip readToolTip(const QVariant& value) {
    SeenToolTip tip;
    const QDBusArgument arg = qvariant_cast<QDBusArgument>(value);
    arg.beginStructure();
    arg >> tip.iconName;
    arg.beginArray();
    while (!arg.atEnd()) {
        int w = 0, h = 0;
        QByteArray bytes;
        arg.beginStructure();
        arg >> w >> h >> bytes;
        arg.endStructure();
        if (bytes.size() == w * h * 4) tip.icons << QSize(w, h);
    }
    arg.endArray();
    arg >> tip.title >> tip.body;
    arg.endStructure();
    return tip;
}

// A property of the item read from the host's side, without blocking the thread the item
// answers on; invalid when the call fails.
inline QVariant readItemProperty(const QDBusConnection& host, const QString& service, const QString& name) {
    QDBusMessage msg = QDBusMessage::createMethodCall(service, QStringLiteral("/StatusNotifierItem"),
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    msg << QStringLiteral("org.kde.StatusNotifierItem") << name;
    QDBusConnection bus = host;
    QDBusPendingCallWatcher watcher(bus.asyncCall(msg, 20000));
    QEventLoop loop;
    QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
    if (!watcher.isFinished()) loop.exec();
    const QDBusMessage reply = watcher.reply();
    if (reply.type() != QDBusMessage::ReplyMessage) return {};
    return qvariant_cast<QDBusVariant>(reply.arguments().value(0)).variant();
}
