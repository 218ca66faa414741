#include "platform/session_watcher.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

#include <unistd.h>

namespace {

const QString login1 = QStringLiteral("org.freedesktop.login1");
const QString login1Path = QStringLiteral("/org/freedesktop/login1");
const QString login1Manager = QStringLiteral("org.freedesktop.login1.Manager");
const QString login1Session = QStringLiteral("org.freedesktop.login1.Session");
const QString properties = QStringLiteral("org.freedesktop.DBus.Properties");

struct ScreensaverService {
    QString service;
    QString path;
};

// GNOME's shell offers the first, KDE, Xfce and others the second.
const ScreensaverService screensavers[] = {
    {QStringLiteral("org.gnome.ScreenSaver"), QStringLiteral("/org/gnome/ScreenSaver")},
    {QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("/org/freedesktop/ScreenSaver")},
};

std::optional<bool> boolOf(const QVariant& value) {
    QVariant v = value;
    while (v.canConvert<QDBusVariant>() && v.userType() == qMetaTypeId<QDBusVariant>())
        v = v.value<QDBusVariant>().variant();
    if (v.typeId() != QMetaType::Bool) return std::nullopt;
    return v.toBool();
}

}  // namespace

LinuxSessionWatcher::LinuxSessionWatcher(QObject* parent)
    : LinuxSessionWatcher(QDBusConnection::sessionBus(), QDBusConnection::systemBus(), parent) {}

LinuxSessionWatcher::LinuxSessionWatcher(const QDBusConnection& sessionBus, const QDBusConnection& systemBus,
                                         QObject* parent)
    : SessionWatcher(parent), session_(sessionBus), system_(systemBus) {
    if (session_.isConnected()) watchScreensavers();
    if (system_.isConnected()) findSession(false);
}

LinuxSessionWatcher::~LinuxSessionWatcher() = default;

void LinuxSessionWatcher::handleScreensaverActive(bool active) {
    if (active == screensaver_) return;
    screensaver_ = active;
    emit screensaverChanged(active);
}

void LinuxSessionWatcher::handleLockedHint(bool locked) {
    if (locked == locked_) return;
    locked_ = locked;
    emit lockChanged(locked);
}

void LinuxSessionWatcher::onScreensaverActiveChanged(bool active) { handleScreensaverActive(active); }

void LinuxSessionWatcher::onSessionPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                                     const QStringList& invalidated) {
    if (interface != login1Session) return;
    const auto it = changed.constFind(QStringLiteral("LockedHint"));
    if (it != changed.constEnd()) {
        if (const auto locked = boolOf(*it)) handleLockedHint(*locked);
    } else if (invalidated.contains(QStringLiteral("LockedHint"))) {
        readLockedHint();
    }
}

void LinuxSessionWatcher::watchScreensavers() {
    for (const auto& s : screensavers) {
        // Any path of the service: some desktops send the signal from more than one object.
        session_.connect(s.service, QString(), s.service, QStringLiteral("ActiveChanged"), this,
                         SLOT(onScreensaverActiveChanged(bool)));
        readScreensaver(s.service, s.path);
    }
}

void LinuxSessionWatcher::readScreensaver(const QString& service, const QString& path) {
    const QDBusMessage call = QDBusMessage::createMethodCall(service, path, service, QStringLiteral("GetActive"));
    auto* watcher = new QDBusPendingCallWatcher(session_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const QDBusMessage reply = w->reply();
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return;
        // Only a running screensaver is news; "not active" is what we assume already.
        if (boolOf(reply.arguments().constFirst()) == true) handleScreensaverActive(true);
    });
}

void LinuxSessionWatcher::findSession(bool byPid) {
    QDBusMessage call;
    if (byPid) {
        call = QDBusMessage::createMethodCall(login1, login1Path, login1Manager, QStringLiteral("GetSessionByPID"));
        call << static_cast<uint>(::getpid());
    } else {
        call = QDBusMessage::createMethodCall(login1, login1Path, login1Manager, QStringLiteral("GetSession"));
        call << QStringLiteral("auto");
    }
    auto* watcher = new QDBusPendingCallWatcher(system_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, byPid](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        QDBusPendingReply<QDBusObjectPath> reply = *w;
        if (reply.isError() || reply.value().path().isEmpty()) {
            // Older logind has no "auto"; a process outside any session has no session at all.
            if (!byPid && reply.error().type() != QDBusError::ServiceUnknown) findSession(true);
            return;
        }
        watchSession(reply.value().path());
    });
}

void LinuxSessionWatcher::watchSession(const QString& path) {
    sessionPath_ = path;
    system_.connect(login1, path, properties, QStringLiteral("PropertiesChanged"), this,
                    SLOT(onSessionPropertiesChanged(QString, QVariantMap, QStringList)));
    readLockedHint();
}

void LinuxSessionWatcher::readLockedHint() {
    if (sessionPath_.isEmpty()) return;
    QDBusMessage call = QDBusMessage::createMethodCall(login1, sessionPath_, properties, QStringLiteral("Get"));
    call << login1Session << QStringLiteral("LockedHint");
    auto* watcher = new QDBusPendingCallWatcher(system_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const QDBusMessage reply = w->reply();
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return;
        if (const auto locked = boolOf(reply.arguments().constFirst())) handleLockedHint(*locked);
    });
}
