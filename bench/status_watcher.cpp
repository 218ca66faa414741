// A panel's tray in its least form, for bench/app-cpu: the StatusNotifierWatcher on the session
// bus with a host registered, so that the application's status item shows and nothing else
// stands in for it. Like a panel, it reads what an item announces: the label comes with its
// signal, the icon and the tooltip are read back when they change. Each registration and the
// number of reads are written to standard output.

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QStringList>
#include <QTextStream>

namespace {

const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString itemInterface = QStringLiteral("org.kde.StatusNotifierItem");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

class Watcher : public QDBusVirtualObject {
    Q_OBJECT
  public:
    explicit Watcher(QDBusConnection bus) : bus_(std::move(bus)) {}

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override {
        const QString member = message.member();
        if (member == QLatin1String("RegisterStatusNotifierItem")) {
            QString service = message.arguments().value(0).toString();
            if (service.startsWith(QLatin1Char('/'))) service = message.service();
            items_ << service;
            bus_.send(message.createReply());
            follow(service);
            say(QStringLiteral("registered ") + service);
            return true;
        }
        if (member == QLatin1String("RegisterStatusNotifierHost")) {
            bus_.send(message.createReply());
            return true;
        }
        if (member == QLatin1String("Get") && message.interface() == propertiesInterface) {
            const QString name = message.arguments().value(1).toString();
            QVariant value;
            if (name == QLatin1String("IsStatusNotifierHostRegistered")) value = true;
            else if (name == QLatin1String("ProtocolVersion")) value = 0;
            else if (name == QLatin1String("RegisteredStatusNotifierItems")) value = items_;
            else return false;
            bus_.send(message.createReply(QVariant::fromValue(QDBusVariant(value))));
            return true;
        }
        return false;
    }

  public slots:
    void onNewIcon(const QDBusMessage& signal) { read(signal.service(), QStringLiteral("IconPixmap")); }
    void onNewToolTip(const QDBusMessage& signal) { read(signal.service(), QStringLiteral("ToolTip")); }
    void onNewLabel(const QDBusMessage&) { ++labels_; }

  private:
    void follow(const QString& service) {
        const QString path = QStringLiteral("/StatusNotifierItem");
        bus_.connect(service, path, itemInterface, QStringLiteral("NewIcon"), this, SLOT(onNewIcon(QDBusMessage)));
        bus_.connect(service, path, itemInterface, QStringLiteral("NewToolTip"), this,
                     SLOT(onNewToolTip(QDBusMessage)));
        bus_.connect(service, path, itemInterface, QStringLiteral("XAyatanaNewLabel"), this,
                     SLOT(onNewLabel(QDBusMessage)));
        // A panel reads everything once when an item arrives.
        QDBusMessage all = QDBusMessage::createMethodCall(service, path, propertiesInterface, QStringLiteral("GetAll"));
        all << itemInterface;
        bus_.asyncCall(all);
    }
    void read(const QString& service, const QString& property) {
        QDBusMessage get = QDBusMessage::createMethodCall(service, QStringLiteral("/StatusNotifierItem"),
                                                          propertiesInterface, QStringLiteral("Get"));
        get << itemInterface << property;
        bus_.asyncCall(get);
        ++reads_;
    }
    void say(const QString& line) {
        QTextStream out(stdout);
        out << line << Qt::endl;
    }

    QDBusConnection bus_;
    QStringList items_;
    int reads_ = 0;
    int labels_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return 1;
    Watcher watcher(bus);
    if (!bus.registerVirtualObject(QStringLiteral("/StatusNotifierWatcher"), &watcher)) return 1;
    if (!bus.registerService(watcherService)) return 1;
    QTextStream(stdout) << "watching" << Qt::endl;
    return app.exec();
}

#include "status_watcher.moc"
