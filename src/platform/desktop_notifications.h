#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <map>
#include <optional>
#include <vector>

class QDBusMessage;
class QDBusPendingCallWatcher;

// A button of a notification.
struct NotificationAction {
    QString identifier;
    QString title;

    bool operator==(const NotificationAction&) const = default;
};

// One notification to show at once.
struct DesktopNotification {
    // Our own identifier; posting the same identifier again replaces the earlier one.
    QString identifier;
    QString title;
    QString body;
    // A category registered with setCategoryActions gives the notification its buttons.
    std::optional<QString> category;
    // Handed back with the user's response.
    QVariantMap info;
    // Plays the desktop's notification sound.
    bool sound = true;
    // How pressing it is: critical ones stay on screen until the user closes them.
    enum class Urgency : uchar { low = 0, normal = 1, critical = 2 };
    Urgency urgency = Urgency::normal;
    // The icon: an absolute path of an image file, or a name of the icon theme; none when empty.
    QString icon;

    bool operator==(const DesktopNotification&) const = default;
};

// Posts notifications to the desktop and reports the user's responses.
class DesktopNotifications : public QObject {
    Q_OBJECT
  public:
    // The action of a click on the notification itself.
    static QString defaultAction() { return QStringLiteral("default"); }

    using QObject::QObject;
    ~DesktopNotifications() override = default;

    // The buttons of every notification of `category`, in order.
    virtual void setCategoryActions(const QString& category, const std::vector<NotificationAction>& actions) = 0;
    // Shows one notification; failures are dropped.
    virtual void post(const DesktopNotification& notification) = 0;

  signals:
    // The user clicked a notification (`action` = defaultAction()) or one of its buttons.
    void responded(const QString& identifier, const QString& action, const QVariantMap& info);
};

// org.freedesktop.Notifications on the session bus: Notify, ActionInvoked and
// NotificationClosed. Buttons (and the click on the notification) are offered only when the
// server's GetCapabilities lists "actions"; texts are escaped where it lists "body-markup".
// The urgency goes as the "urgency" hint; an icon file as the application icon and, as a
// file URI, the "image-path" hint, an icon name as the application icon alone.
// Posts made before the capabilities are known wait for them. Without a bus or a server it
// stays inert; nothing here blocks.
class LinuxDesktopNotifications : public DesktopNotifications {
    Q_OBJECT
  public:
    // The session bus of the environment.
    explicit LinuxDesktopNotifications(QObject* parent = nullptr);
    // A given bus (tests pass a private one) and application name.
    LinuxDesktopNotifications(const QDBusConnection& bus, const QString& appName, QObject* parent = nullptr);
    ~LinuxDesktopNotifications() override;

    void setCategoryActions(const QString& category, const std::vector<NotificationAction>& actions) override;
    void post(const DesktopNotification& notification) override;

    // The server's capabilities once known; none before the answer.
    std::optional<QStringList> capabilities() const { return capabilities_; }
    // True while posts wait for the capabilities or for the server's answers.
    bool busy() const {
        return bus_.isConnected() && (!capabilities_ || !waiting_.empty() || pendingNotify_ > 0);
    }
    // Notifications shown and not yet closed, by the server's id.
    std::size_t shownCount() const { return shown_.size(); }

    // The arguments of Notify for one notification under the given capabilities (public
    // so the message can be checked without a server).
    QVariantList notifyArguments(const DesktopNotification& notification, quint32 replacesId,
                                 const QStringList& capabilities) const;

    // What the server reports, applied.
    void handleActionInvoked(quint32 serverId, const QString& actionKey);
    void handleClosed(quint32 serverId);

  private slots:
    void onActionInvoked(uint serverId, const QString& actionKey);
    void onNotificationClosed(uint serverId, uint reason);

  private:
    struct Shown {
        QString identifier;
        QVariantMap info;
    };
    void send(const DesktopNotification& notification);

    QDBusConnection bus_;
    QString appName_;
    std::optional<QStringList> capabilities_;
    std::map<QString, std::vector<NotificationAction>> categories_;
    std::vector<DesktopNotification> waiting_;
    std::map<quint32, Shown> shown_;
    int pendingNotify_ = 0;
};

// Keeps what was posted; the test answers for the user.
class FakeDesktopNotifications : public DesktopNotifications {
    Q_OBJECT
  public:
    using DesktopNotifications::DesktopNotifications;
    std::map<QString, std::vector<NotificationAction>> categories;
    std::vector<DesktopNotification> posted;

    void setCategoryActions(const QString& category, const std::vector<NotificationAction>& actions) override {
        categories[category] = actions;
    }
    void post(const DesktopNotification& notification) override { posted.push_back(notification); }
    // The user answers the last notification posted with `identifier`.
    void respond(const QString& identifier, const QString& action) {
        for (auto it = posted.rbegin(); it != posted.rend(); ++it) {
            if (it->identifier == identifier) {
                emit responded(identifier, action, it->info);
                return;
            }
        }
    }
};
