/*
 * Sends notifications to the desktop's notification server over D-Bus and reports clicks back
 * under the app's own identifiers. The constructor first asks what the server can do; until the
 * answer comes post() queues, and afterwards it sends at once. send() builds the call with
 * notifyArguments() and, on the reply, files the server's number in shown_ with the identifier and
 * info. The click and close signals name a notification by that number alone, so shown_ is what
 * ties them to it.
 */
#include "platform/desktop_notifications.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDir>
#include <QUrl>

namespace {

// Also the interface name, which is why calls pass it twice.
const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");

}  // namespace

LinuxDesktopNotifications::LinuxDesktopNotifications(QObject* parent)
    : LinuxDesktopNotifications(QDBusConnection::sessionBus(), QStringLiteral("Tarnvelle"), parent) {}

LinuxDesktopNotifications::LinuxDesktopNotifications(const QDBusConnection& bus, const QString& appName,
                                                     QObject* parent)
    : DesktopNotifications(parent), bus_(bus), appName_(appName) {
    // With no bus nothing is asked, and post() drops what it gets instead of queueing it.
    if (!bus_.isConnected()) return;
    bus_.connect(service, path, service, QStringLiteral("ActionInvoked"), this, SLOT(onActionInvoked(uint, QString)));
    bus_.connect(service, path, service, QStringLiteral("NotificationClosed"), this,
                 SLOT(onNotificationClosed(uint, uint)));
    const QDBusMessage call = QDBusMessage::createMethodCall(service, path, service, QStringLiteral("GetCapabilities"));
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        QDBusPendingReply<QStringList> reply = *w;
        // Without an answer the notifications still go out, only without buttons.
        capabilities_ = reply.isError() ? QStringList() : reply.value();
        // An error sets capabilities_ too, as an empty list, so the queue is released either way
        // and goes out in posting order.
        std::vector<DesktopNotification> waiting;
        waiting.swap(waiting_);
        for (const auto& notification : waiting) send(notification);
    });
}

LinuxDesktopNotifications::~LinuxDesktopNotifications() = default;

void LinuxDesktopNotifications::setCategoryActions(const QString& category,
                                                   const std::vector<NotificationAction>& actions) {
    // Replaces the category's earlier list. It is looked up when a notification is sent, so one
    // still queued gets the newer buttons.
    categories_[category] = actions;
}

void LinuxDesktopNotifications::post(const DesktopNotification& notification) {
    if (!bus_.isConnected()) return;
    // Unset means not answered yet; an empty list is an answer and passes.
    if (!capabilities_) {
        waiting_.push_back(notification);
        return;
    }
    send(notification);
}

QVariantList LinuxDesktopNotifications::notifyArguments(const DesktopNotification& notification, quint32 replacesId,
                                                        const QStringList& capabilities) const {
    // Servers with body markup read the body as a subset of HTML: names such as "Tom & Jerry"
    // or "<intro>" must show as typed.
    const QString body = capabilities.contains(QStringLiteral("body-markup")) ? notification.body.toHtmlEscaped()
                                                                               : notification.body;
    QStringList actions;
    if (capabilities.contains(QStringLiteral("actions"))) {
        // The protocol wants a flat list of key and label in turn: a category with two buttons
        // gives six strings, the default action's pair first. An unknown category leaves just that
        // pair.
        actions << defaultAction() << QStringLiteral("Open");
        if (notification.category) {
            const auto it = categories_.find(*notification.category);
            if (it != categories_.end()) {
                for (const auto& action : it->second) actions << action.identifier << action.title;
            }
        }
    }
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("tarnvelle"));
    if (notification.sound) {
        if (capabilities.contains(QStringLiteral("sound")))
            hints.insert(QStringLiteral("sound-name"), QStringLiteral("message-new-instant"));
    } else {
        hints.insert(QStringLiteral("suppress-sound"), true);
    }
    // The urgency hint has to be a byte on the wire; an int would go out as another D-Bus type.
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue(static_cast<uchar>(notification.urgency)));
    // A file is named by its path, which every server reads as the application icon, and as
    // the image by its URI; a theme name goes as it is.
    if (QDir::isAbsolutePath(notification.icon))
        hints.insert(QStringLiteral("image-path"), QUrl::fromLocalFile(notification.icon).toString(QUrl::FullyEncoded));
    // Order and types must match Notify's signature, so the id is forced to uint and the timeout
    // to int. The -1 leaves the expiry to the server.
    return {appName_,
            QVariant::fromValue<uint>(replacesId),
            notification.icon,
            notification.title,
            body,
            actions,
            hints,
            QVariant::fromValue<int>(-1)};
}

void LinuxDesktopNotifications::send(const DesktopNotification& notification) {
    // 0 asks for a new notification; the number of one filed under the same identifier asks the
    // server to replace it.
    quint32 replaces = 0;
    for (const auto& [serverId, shown] : shown_) {
        if (shown.identifier == notification.identifier) replaces = serverId;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, service, QStringLiteral("Notify"));
    call.setArguments(notifyArguments(notification, replaces, capabilities_.value_or(QStringList())));
    ++pendingNotify_;
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    const QString identifier = notification.identifier;
    const QVariantMap info = notification.info;
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, identifier, info](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        --pendingNotify_;
        QDBusPendingReply<uint> reply = *w;
        if (reply.isError()) return;
        // Drops older entries for this identifier before filing the new number, so the map holds
        // at most one per identifier. After an error the old entry stays as it was.
        for (auto it = shown_.begin(); it != shown_.end();) {
            it = it->second.identifier == identifier ? shown_.erase(it) : std::next(it);
        }
        shown_[reply.value()] = Shown{identifier, info};
    });
}

void LinuxDesktopNotifications::handleActionInvoked(quint32 serverId, const QString& actionKey) {
    const auto it = shown_.find(serverId);
    if (it == shown_.end()) return;  // another application's notification
    // A copy, because a slot connected to responded() may lead to shown_ being changed while the
    // arguments are still in use.
    const Shown shown = it->second;
    emit responded(shown.identifier, actionKey, shown.info);
}

// Other applications' numbers can arrive here too; erasing a missing key does nothing.
void LinuxDesktopNotifications::handleClosed(quint32 serverId) { shown_.erase(serverId); }

void LinuxDesktopNotifications::onActionInvoked(uint serverId, const QString& actionKey) {
    handleActionInvoked(serverId, actionKey);
}

void LinuxDesktopNotifications::onNotificationClosed(uint serverId, uint) { handleClosed(serverId); }
