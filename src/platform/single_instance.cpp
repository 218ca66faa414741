#include "platform/single_instance.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QMetaObject>
#include <QPointer>
#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

// The object a later launch calls; "Show" asks for the full window.
class InstanceObject : public QDBusVirtualObject {
  public:
    InstanceObject(QDBusConnection bus, SingleInstance* owner) : bus_(std::move(bus)), owner_(owner) {}

    QString introspect(const QString& path) const override {
        if (path != DBusSingleInstance::objectPath()) return {};
        return QStringLiteral("<interface name=\"%1\"><method name=\"Show\"/></interface>")
            .arg(DBusSingleInstance::interfaceName());
    }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override {
        if (message.type() != QDBusMessage::MethodCallMessage) return false;
        if (message.member() != QLatin1String("Show") ||
            (!message.interface().isEmpty() && message.interface() != DBusSingleInstance::interfaceName())) {
            bus_.send(message.createErrorReply(QDBusError::UnknownMethod, QStringLiteral("No such method")));
            return true;
        }
        // Messages may arrive on the bus's own thread: the signal goes out on the owner's.
        QPointer<SingleInstance> owner = owner_;
        QMetaObject::invokeMethod(
            owner_.data(),
            [owner] {
                if (owner) emit owner->showRequested();
            },
            Qt::QueuedConnection);
        bus_.send(message.createReply());
        return true;
    }

  private:
    QDBusConnection bus_;
    QPointer<SingleInstance> owner_;
};

DBusSingleInstance::DBusSingleInstance(QObject* parent)
    : DBusSingleInstance(QDBusConnection::sessionBus(), defaultServiceName(), parent) {}

DBusSingleInstance::DBusSingleInstance(const QDBusConnection& bus, const QString& serviceName, QObject* parent,
                                       int timeoutMs)
    : SingleInstance(parent), bus_(bus), serviceName_(serviceName), timeoutMs_(timeoutMs) {}

DBusSingleInstance::~DBusSingleInstance() {
    if (object_) bus_.unregisterObject(objectPath());
    if (owner_) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ReleaseName"));
        call << serviceName_;
        bus_.call(call, QDBus::NoBlock);
    }
}

bool DBusSingleInstance::claim() {
    if (owner_) return true;
    if (!bus_.isConnected()) return true;  // nothing can tell: run

    // The object first, so a later launch that finds the name finds "Show" too.
    if (!object_) {
        object_ = std::make_unique<InstanceObject>(bus_, this);
        if (!bus_.registerVirtualObject(objectPath(), object_.get())) object_.reset();
    }

    // RequestName with "do not queue" and without replacement: 1 primary owner, 3 exists,
    // 4 already the owner.
    QDBusMessage request = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("RequestName"));
    request << serviceName_ << static_cast<uint>(0x4);
    const QDBusMessage reply = bus_.call(request, QDBus::Block, timeoutMs_);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return true;
    const uint result = reply.arguments().constFirst().toUInt();
    if (result == 1 || result == 4) {
        owner_ = true;
        return true;
    }
    if (object_) {
        bus_.unregisterObject(objectPath());
        object_.reset();
    }
    const QDBusMessage show = QDBusMessage::createMethodCall(serviceName_, objectPath(), interfaceName(),
                                                            QStringLiteral("Show"));
    bus_.call(show, QDBus::Block, timeoutMs_);
    // Another copy owns the name, whether or not it answered: two copies would count twice.
    return false;
}

InstanceLock::InstanceLock(QString path) : path_(std::move(path)) {}

InstanceLock::~InstanceLock() {
    if (fd_ >= 0) ::close(fd_);  // closing the file releases the lock
}

bool InstanceLock::acquire() {
    if (held_) return true;
    if (fd_ < 0) fd_ = ::open(QFile::encodeName(path_).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) return true;  // nothing can tell: run
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) return errno != EWOULDBLOCK;
    held_ = true;
    return true;
}
