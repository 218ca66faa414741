#include "platform/sleep_watcher.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QTimer>

namespace {

const QString login1 = QStringLiteral("org.freedesktop.login1");
const QString login1Path = QStringLiteral("/org/freedesktop/login1");
const QString login1Manager = QStringLiteral("org.freedesktop.login1.Manager");

}  // namespace

LinuxSleepWatcher::LinuxSleepWatcher(QObject* parent) : LinuxSleepWatcher(QDBusConnection::systemBus(), parent) {}

LinuxSleepWatcher::LinuxSleepWatcher(const QDBusConnection& systemBus, QObject* parent, int releaseAfterMs)
    : SleepWatcher(parent), bus_(systemBus) {
    releaseTimer_ = new QTimer(this);
    releaseTimer_->setSingleShot(true);
    releaseTimer_->setInterval(releaseAfterMs);
    connect(releaseTimer_, &QTimer::timeout, this, [this] { releaseLock(); });
    if (!bus_.isConnected()) return;
    bus_.connect(login1, login1Path, login1Manager, QStringLiteral("PrepareForSleep"), this,
                 SLOT(onPrepareForSleep(bool)));
    takeLock();
}

LinuxSleepWatcher::~LinuxSleepWatcher() { releaseLock(); }

bool LinuxSleepWatcher::holdingLock() const {
    std::lock_guard<std::mutex> guard(lockMutex_);
    return lock_.isValid();
}

void LinuxSleepWatcher::readyForSleep() { releaseLock(); }

void LinuxSleepWatcher::releaseLock() {
    QDBusUnixFileDescriptor released;
    {
        std::lock_guard<std::mutex> guard(lockMutex_);
        released.swap(lock_);
    }
    // `released` closes its descriptor here, which lets logind go on.
}

void LinuxSleepWatcher::onPrepareForSleep(bool start) { handlePrepareForSleep(start); }

void LinuxSleepWatcher::handlePrepareForSleep(bool start) {
    if (start) {
        if (sleeping_) return;
        sleeping_ = true;
        // Held at most this long, whatever the receivers do.
        if (holdingLock()) releaseTimer_->start();
        emit sleepChanged(true);
        return;
    }
    if (!sleeping_) return;
    sleeping_ = false;
    releaseTimer_->stop();
    releaseLock();  // a lock left over from a sleep that came without our release
    emit sleepChanged(false);
    takeLock();
}

void LinuxSleepWatcher::takeLock() {
    if (!bus_.isConnected() || requesting_ || holdingLock()) return;
    if (!(bus_.connectionCapabilities() & QDBusConnection::UnixFileDescriptorPassing)) return;
    QDBusMessage call = QDBusMessage::createMethodCall(login1, login1Path, login1Manager, QStringLiteral("Inhibit"));
    call << QStringLiteral("sleep") << QStringLiteral("Tarnvelle")
         << QStringLiteral("Closing the running time segment") << QStringLiteral("delay");
    requesting_ = true;
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        requesting_ = false;
        QDBusPendingReply<QDBusUnixFileDescriptor> reply = *w;
        if (reply.isError() || !reply.value().isValid()) return;
        // Sleep was announced while the request was on its way: the lock is of no use now.
        if (sleeping_) return;
        std::lock_guard<std::mutex> guard(lockMutex_);
        lock_ = reply.value();
    });
}
