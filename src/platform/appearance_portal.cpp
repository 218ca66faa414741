/*
 * Keeps two desktop settings, the colour scheme and the animation switch, cached in atomics and
 * answers from that cache without touching the bus. The constructor subscribes to the change
 * signal and then starts two asynchronous reads; replies and signals both end in handleValue(),
 * which stores a value and emits changed() only if it differs. The install methods hand Theme and
 * LaunchIntro callbacks that read the cache through this object, so the destructor takes them
 * back.
 */
#include "platform/appearance_portal.h"

#include "foundation/brand.h"
#include "foundation/theme.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QPalette>

namespace {
const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kAppearance = QStringLiteral("org.freedesktop.appearance");
const QString kColorScheme = QStringLiteral("color-scheme");
const QString kInterfaceSettings = QStringLiteral("org.gnome.desktop.interface");
const QString kAnimations = QStringLiteral("enable-animations");

bool paletteIsDark() {
    // Without a QGuiApplication there is no palette to ask, and the answer is light.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;
    return QGuiApplication::palette().color(QPalette::Window).lightnessF() < 0.5;
}

// Read wraps its answer in one more variant than ReadOne, so layers are peeled until a plain value
// is left. The limit of four bounds the loop on oddly nested input; what is still wrapped then
// fails the callers' type checks.
QVariant unwrap(const QVariant& value) {
    QVariant v = value;
    for (int depth = 0; depth < 4 && v.metaType() == QMetaType::fromType<QDBusVariant>(); ++depth) {
        v = qvariant_cast<QDBusVariant>(v).variant();
    }
    return v;
}
}  // namespace

AppearancePortal::AppearancePortal(QObject* parent)
    : AppearancePortal(QDBusConnection::sessionBus(), parent) {}

AppearancePortal::AppearancePortal(const QDBusConnection& bus, QObject* parent) : QObject(parent), bus_(bus) {
    busConnected_ = bus_.isConnected();
    if (!busConnected_) return;
    // Subscribed before the first reads, so a change made while they are under way isn't missed.
    bus_.connect(kService, kPath, kInterface, QStringLiteral("SettingChanged"), this,
                 SLOT(onSettingChanged(QString, QString, QDBusVariant)));
    startRead(kAppearance, kColorScheme, false);
    startRead(kInterfaceSettings, kAnimations, false);
}

AppearancePortal::~AppearancePortal() {
    if (busConnected_) {
        bus_.disconnect(kService, kPath, kInterface, QStringLiteral("SettingChanged"), this,
                        SLOT(onSettingChanged(QString, QString, QDBusVariant)));
    }
    // The callbacks capture this, so leaving one in place would let a later paint use a dead
    // object. An instance that never installed one leaves the current provider alone.
    if (themeInstalled_) Theme::setSystemDarkProvider({});
    if (motionInstalled_) LaunchIntro::setReduceMotionProvider({});
}

std::optional<AppearancePortal::ColorScheme> AppearancePortal::colorScheme() const {
    const int v = scheme_.load();
    if (v < 0) return std::nullopt;
    return static_cast<ColorScheme>(v);
}

std::optional<bool> AppearancePortal::prefersDark() const {
    const auto scheme = colorScheme();
    // noPreference and a value not yet known both give none, which sends the theme callback to the
    // palette.
    if (scheme == ColorScheme::dark) return true;
    if (scheme == ColorScheme::light) return false;
    return std::nullopt;
}

std::optional<bool> AppearancePortal::reduceMotion() const {
    const int v = reduceMotion_.load();
    if (v < 0) return std::nullopt;
    return v == 1;
}

void AppearancePortal::installAsThemeProvider() {
    themeInstalled_ = true;
    // The desktop's own palette as it is now, before the application puts its own in place
    // (which follows the chosen appearance and says nothing about the desktop's).
    const bool desktopPaletteDark = paletteIsDark();
    // Read the cached answer only: colours resolve while painting, never wait for the bus.
    Theme::setSystemDarkProvider([this, desktopPaletteDark] {
        if (const auto dark = prefersDark()) return *dark;
        return desktopPaletteDark;
    });
}

void AppearancePortal::installAsReduceMotionProvider() {
    motionInstalled_ = true;
    LaunchIntro::setReduceMotionProvider([this] { return reduceMotion().value_or(false); });
}

std::optional<AppearancePortal::ColorScheme> AppearancePortal::parseColorScheme(const QVariant& value) {
    const QVariant v = unwrap(value);
    bool ok = false;
    qlonglong n = 0;
    // The types are listed because toLongLong() would also convert strings, booleans and doubles:
    // the text 1 must not pass as dark. Of the numbers only 0 to 2 are valid, so a 3 gives none.
    switch (v.metaType().id()) {
        case QMetaType::UInt:
        case QMetaType::Int:
        case QMetaType::UShort:
        case QMetaType::Short:
        case QMetaType::UChar:
        case QMetaType::ULongLong:
        case QMetaType::LongLong:
            n = v.toLongLong(&ok);
            break;
        default:
            return std::nullopt;
    }
    if (!ok || n < 0 || n > 2) return std::nullopt;
    return static_cast<ColorScheme>(n);
}

void AppearancePortal::handleSettingChanged(const QString& nameSpace, const QString& key,
                                            const QVariant& value) {
    handleValue(nameSpace, key, value);
}

void AppearancePortal::onSettingChanged(const QString& nameSpace, const QString& key,
                                        const QDBusVariant& value) {
    handleValue(nameSpace, key, value.variant());
}

void AppearancePortal::handleValue(const QString& nameSpace, const QString& key, const QVariant& value) {
    if (nameSpace == kAppearance && key == kColorScheme) {
        const auto scheme = parseColorScheme(value);
        // An unreadable value keeps the last known one.
        if (!scheme) return;
        const int v = static_cast<int>(*scheme);
        // exchange() returns the old value, so storing and comparing are one step. From -1, a
        // first answer of 0 counts as a change too and is announced.
        if (scheme_.exchange(v) != v) emit changed();
    } else if (nameSpace == kInterfaceSettings && key == kAnimations) {
        const QVariant v = unwrap(value);
        if (v.metaType().id() != QMetaType::Bool) return;
        // The sense is turned round: animations on (true) is stored as 0, off as 1.
        const int reduce = v.toBool() ? 0 : 1;
        if (reduceMotion_.exchange(reduce) != reduce) emit changed();
    }
}

// The call gets two seconds; a timeout arrives as an error reply and ends in onReadFinished() as
// well. pendingReads_ goes up here and down there, once per call, which keeps reading() right
// across the Read retry too.
void AppearancePortal::startRead(const QString& nameSpace, const QString& key, bool legacy) {
    QDBusMessage msg = QDBusMessage::createMethodCall(
        kService, kPath, kInterface, legacy ? QStringLiteral("Read") : QStringLiteral("ReadOne"));
    msg << nameSpace << key;
    ++pendingReads_;
    QDBusPendingCall call = bus_.asyncCall(msg, 2000);
    auto* watcher = new QDBusPendingCallWatcher(call, this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, nameSpace, key, legacy](QDBusPendingCallWatcher* w) {
                onReadFinished(w, nameSpace, key, legacy);
            });
}

void AppearancePortal::onReadFinished(QDBusPendingCallWatcher* watcher, const QString& nameSpace,
                                      const QString& key, bool legacy) {
    watcher->deleteLater();
    --pendingReads_;
    const QDBusMessage reply = watcher->reply();
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        // Portals before version 2 only offer Read; any other error (no portal, no such
        // setting) leaves the value unknown.
        if (!legacy && reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.UnknownMethod")) {
            startRead(nameSpace, key, true);
        }
        return;
    }
    handleValue(nameSpace, key, reply.arguments().constFirst());
}
