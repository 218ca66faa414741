/*
 * Merges several screensaver sources into one flag and follows logind's LockedHint in another,
 * emitting a signal only when a flag changes. The constructor fills sources_, subscribes on the
 * session bus, looks up this session at logind and starts the X poll if a server is reachable. Bus
 * questions are asynchronous, so their answers arrive later through the event loop. Signals,
 * answers and polls all end in handleScreensaverActive() or handleLockedHint(), which compare with
 * the last state.
 */
#include "platform/session_watcher.h"
#include "platform/x_connection.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QTimer>

#include <xcb/screensaver.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <unistd.h>

namespace {

const QString login1 = QStringLiteral("org.freedesktop.login1");
const QString login1Path = QStringLiteral("/org/freedesktop/login1");
const QString login1Manager = QStringLiteral("org.freedesktop.login1.Manager");
const QString login1Session = QStringLiteral("org.freedesktop.login1.Session");
const QString properties = QStringLiteral("org.freedesktop.DBus.Properties");

// The bus name, object path and interface (named like the service) of each screensaver:
// GNOME's shell and gnome-screensaver offer the first, KDE, Xfce and others the second, MATE
// the third.
const std::pair<QString, QString> screensavers[] = {
    {QStringLiteral("org.gnome.ScreenSaver"), QStringLiteral("/org/gnome/ScreenSaver")},
    {QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("/org/freedesktop/ScreenSaver")},
    {QStringLiteral("org.mate.ScreenSaver"), QStringLiteral("/org/mate/ScreenSaver")},
};

// Gives none for anything but a real boolean, so callers can tell "no usable answer" from false; a
// string "true" is not converted.
std::optional<bool> boolOf(const QVariant& value) {
    QVariant v = value;
    // Properties.Get wraps its value in a D-Bus variant, which Qt hands over as a QDBusVariant
    // inside the QVariant. The loop peels off however many layers there are.
    while (v.canConvert<QDBusVariant>() && v.userType() == qMetaTypeId<QDBusVariant>())
        v = v.value<QDBusVariant>().variant();
    if (v.typeId() != QMetaType::Bool) return std::nullopt;
    return v.toBool();
}

}  // namespace

LinuxSessionWatcher::LinuxSessionWatcher(QObject* parent)
    : LinuxSessionWatcher(QDBusConnection::sessionBus(), QDBusConnection::systemBus(), QString(), parent) {}

LinuxSessionWatcher::LinuxSessionWatcher(const QDBusConnection& sessionBus, const QDBusConnection& systemBus,
                                         const QString& display, QObject* parent)
    : SessionWatcher(parent), session_(sessionBus), system_(systemBus), display_(display) {
    // The list must be complete before the watches start: source() hands out pointers into it, and
    // adding an entry later could move them.
    for (const auto& [name, path] : screensavers) sources_.push_back(Source{name, path});
    // The empty path marks the X server's entry, which has no bus object; watchScreensavers()
    // skips it.
    sources_.push_back(Source{xSource(), QString()});
    if (session_.isConnected()) watchScreensavers();
    if (system_.isConnected()) findSession(false);
    // An X server reachable now is asked again and again; without one nothing polls.
    if (ensureXConnection(x_, display_, &xScreen_)) {
        xTimer_ = new QTimer(this);
        connect(xTimer_, &QTimer::timeout, this, &LinuxSessionWatcher::pollXScreensaver);
        xTimer_->start(xPollMs);
        // The first reading is taken at once; the timer alone would leave the state unknown for
        // the first 2 seconds.
        pollXScreensaver();
    }
}

LinuxSessionWatcher::~LinuxSessionWatcher() {
    if (x_) xcb_disconnect(x_);
}

// Finds the entry by exact name, or null for a name that is not listed; callers then ignore the
// report.
LinuxSessionWatcher::Source* LinuxSessionWatcher::source(const QString& name) {
    for (Source& s : sources_)
        if (s.name == name) return &s;
    return nullptr;
}

void LinuxSessionWatcher::handleScreensaverActive(const QString& source, bool active) {
    Source* s = this->source(source);
    if (!s) return;
    s->active = active;
    updateScreensaver();
}

// The sources are joined with "or": if GNOME's and the X server's are both active and GNOME's
// stops, the result stays true and nothing is emitted. Only when the last one stops does the
// signal go out.
void LinuxSessionWatcher::updateScreensaver() {
    bool active = false;
    for (const Source& s : sources_) active = active || s.active;
    if (active == screensaver_) return;
    // Stored before the signal, so a slot that calls screensaverActive() already sees the new
    // value.
    screensaver_ = active;
    emit screensaverChanged(active);
}

void LinuxSessionWatcher::handleLockedHint(bool locked) {
    if (locked == locked_) return;
    locked_ = locked;
    emit lockChanged(locked);
}

void LinuxSessionWatcher::onScreensaverActiveChanged(bool active, const QDBusMessage& message) {
    // Each service sends on its own interface; the match already took only its owner's.
    handleScreensaverActive(message.interface(), active);
}

void LinuxSessionWatcher::onScreensaverOwnerChanged(const QString& service, const QString&,
                                                    const QString& newOwner) {
    Source* s = source(service);
    if (!s) return;
    // Raised before anything else, so that an answer still on its way from the previous owner is
    // dropped: a question sent at generation 3 no longer matches at 4.
    ++s->generation;
    if (newOwner.isEmpty()) {
        // Gone (a crash, say): what it said last no longer holds.
        handleScreensaverActive(service, false);
        return;
    }
    // Replaced: the new owner says whether it runs; until then the old word stands, so a
    // screensaver that takes over a locked screen does not unlock it for a moment.
    readScreensaver(*s);
}

void LinuxSessionWatcher::onSessionPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                                     const QStringList& invalidated) {
    // The session object has other interfaces too, and their property changes arrive through the
    // same signal.
    if (interface != login1Session) return;
    const auto it = changed.constFind(QStringLiteral("LockedHint"));
    // The signal either carries the new value or merely lists the property as invalidated; in the
    // second case the value has to be asked for.
    if (it != changed.constEnd()) {
        if (const auto locked = boolOf(*it)) handleLockedHint(*locked);
    } else if (invalidated.contains(QStringLiteral("LockedHint"))) {
        readLockedHint();
    }
}

void LinuxSessionWatcher::watchScreensavers() {
    QStringList names;
    for (const auto& [name, path] : screensavers) names << name;
    // The constructor takes a single name; setWatchedServices() then replaces it with the full
    // list.
    auto* owners = new QDBusServiceWatcher(names.constFirst(), session_, QDBusServiceWatcher::WatchForOwnerChange, this);
    owners->setWatchedServices(names);
    connect(owners, &QDBusServiceWatcher::serviceOwnerChanged, this, &LinuxSessionWatcher::onScreensaverOwnerChanged);
    // For each service the subscription comes before the question, so a change that happens while
    // the answer is under way is still heard.
    for (Source& s : sources_) {
        if (s.path.isEmpty()) continue;
        // Any path of the service: some desktops send the signal from more than one object.
        session_.connect(s.name, QString(), s.name, QStringLiteral("ActiveChanged"), this,
                         SLOT(onScreensaverActiveChanged(bool, QDBusMessage)));
        readScreensaver(s);
    }
}

void LinuxSessionWatcher::readScreensaver(Source& s) {
    QDBusMessage call = QDBusMessage::createMethodCall(s.name, s.path, s.name, QStringLiteral("GetActive"));
    // Asking must not start another desktop's screensaver that is merely installed.
    call.setAutoStartService(false);
    auto* watcher = new QDBusPendingCallWatcher(session_.asyncCall(call), this);
    // The answer comes after this call has returned, so the name and generation are copied and the
    // entry is looked up again then, instead of keeping the reference.
    const QString name = s.name;
    const quint64 generation = s.generation;
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, name, generation](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        Source* s = source(name);
        if (!s || s->generation != generation) return;  // the owner changed meanwhile
        const QDBusMessage reply = w->reply();
        std::optional<bool> active;
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
            active = boolOf(reply.arguments().constFirst());
        // An owner that cannot say counts as not running, like no owner at all.
        handleScreensaverActive(name, active.value_or(false));
    });
}

// No reading counts as not running, so an X server that goes away cannot hold the screensaver flag
// on.
void LinuxSessionWatcher::pollXScreensaver() { handleScreensaverActive(xSource(), readXScreensaver().value_or(false)); }

std::optional<bool> LinuxSessionWatcher::readXScreensaver() {
    if (!ensureXConnection(x_, display_, &xScreen_)) return std::nullopt;
    // xcb keeps this reply in its own cache and owns it: it must not be freed, unlike the info
    // reply below.
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(x_, &xcb_screensaver_id);
    if (!extension || !extension->present) return std::nullopt;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(x_));
    for (int i = 0; i < xScreen_ && it.rem; ++i) xcb_screen_next(&it);
    if (!it.rem) return std::nullopt;
    xcb_screensaver_query_info_reply_t* info =
        xcb_screensaver_query_info_reply(x_, xcb_screensaver_query_info(x_, it.data->root), nullptr);
    if (!info) return std::nullopt;
    // Cycling means the saver is showing and has moved to its next picture, so it counts as on.
    const bool on = info->state == XCB_SCREENSAVER_STATE_ON || info->state == XCB_SCREENSAVER_STATE_CYCLE;
    std::free(info);
    return on;
}

// Asks logind for this session in at most two steps: first by the name "auto", then by this
// process's pid. byPid is true in the second, which ends the retries.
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
        // An empty path is treated like an error. If logind itself is absent (ServiceUnknown), the
        // second question is not sent, as it would have nobody to answer it.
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
    // Subscribed before the first read, so a lock that falls between the two is not missed.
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
        // A failed read leaves the lock state as it was; taking it for false would report an
        // unlock that nobody announced.
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return;
        if (const auto locked = boolOf(reply.arguments().constFirst())) handleLockedHint(*locked);
    });
}
