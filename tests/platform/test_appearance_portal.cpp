/*
 * Exercises AppearancePortal from two directions. The first tests hand values straight to its
 * parser and to handleSettingChanged, with no bus in play. The later ones put a fake settings
 * object on a private bus, so the first reads and the later signals both travel over D-Bus. Either
 * way a value becomes the portal's scheme or motion state, changed announces it, and Theme or
 * LaunchIntro answer from it once the portal is installed as their provider. Theme, Settings and
 * the application palette are shared by the whole process, so the tests that alter them put them
 * back.
 */
#include "platform/appearance_portal.h"

#include "foundation/brand.h"
#include "foundation/settings.h"
#include "foundation/theme.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QPalette>
#include <QSignalSpy>

#include "private_bus.h"

#include <gtest/gtest.h>

namespace {

using Scheme = AppearancePortal::ColorScheme;

TEST(AppearancePortalTest, WithoutABusItStaysInert) {
    AppearancePortal portal;
    EXPECT_FALSE(portal.busConnected());
    EXPECT_FALSE(portal.colorScheme());
    EXPECT_FALSE(portal.prefersDark());

    // As the theme's provider it falls back to the palette's lightness.
    Settings::shared().setAppearance(Appearance::system);
    // The palette belongs to the whole application, so a copy is kept for the end. Only the window
    // colour is darkened, to 0x22 (34 of 255) per channel, and that alone must make the fallback
    // say dark, as the portal has no scheme to offer.
    const QPalette saved = QGuiApplication::palette();
    QPalette dark = saved;
    dark.setColor(QPalette::Window, QColor(0x22, 0x22, 0x22));
    QGuiApplication::setPalette(dark);
    portal.installAsThemeProvider();
    EXPECT_TRUE(Theme::systemIsDark());
    QGuiApplication::setPalette(saved);
    Settings::shared().resetForTesting();
}

TEST(AppearancePortalTest, ParsesTheSchemeInEveryWrapping) {
    EXPECT_EQ(AppearancePortal::parseColorScheme(QVariant::fromValue(1u)), Scheme::dark);
    EXPECT_EQ(AppearancePortal::parseColorScheme(QVariant::fromValue(2u)), Scheme::light);
    EXPECT_EQ(AppearancePortal::parseColorScheme(QVariant::fromValue(0u)), Scheme::noPreference);
    // Read (the older call) wraps the value in one more variant.
    const QVariant once = QVariant::fromValue(QDBusVariant(QVariant::fromValue(1u)));
    const QVariant twice = QVariant::fromValue(QDBusVariant(once));
    EXPECT_EQ(AppearancePortal::parseColorScheme(once), Scheme::dark);
    EXPECT_EQ(AppearancePortal::parseColorScheme(twice), Scheme::dark);
    // The parser must check the type as well as the number. 3u is the first value past the known 0
    // to 2; 1.0 and true would both convert to 1, so a plain toUInt() would report them as dark.
    for (const QVariant& bad : {QVariant(), QVariant(QStringLiteral("dark")), QVariant(3u), QVariant(-1),
                                QVariant(1.0), QVariant(true)}) {
        EXPECT_FALSE(AppearancePortal::parseColorScheme(bad)) << bad.typeName();
    }
}

TEST(AppearancePortalTest, SettingChangedUpdatesTheThemeAndSignalsOnce) {
    Settings::shared().setAppearance(Appearance::system);
    {
        // The inner scope ends the portal's life before the palette check below, while the
        // application and its theme live on.
        AppearancePortal portal;
        portal.installAsThemeProvider();
        QSignalSpy spy(&portal, &AppearancePortal::changed);

        const QString ns = QStringLiteral("org.freedesktop.appearance");
        portal.handleSettingChanged(ns, QStringLiteral("color-scheme"), QVariant::fromValue(1u));
        EXPECT_EQ(spy.count(), 1);
        EXPECT_TRUE(Theme::isDark());
        EXPECT_EQ(Theme::text(), Theme::color(Theme::ThemeColor::text, true));

        portal.handleSettingChanged(ns, QStringLiteral("color-scheme"), QVariant::fromValue(1u));
        EXPECT_EQ(spy.count(), 1);  // unchanged
        portal.handleSettingChanged(ns, QStringLiteral("accent-color"), QVariant::fromValue(2u));
        portal.handleSettingChanged(QStringLiteral("org.gnome.desktop.interface"),
                                    QStringLiteral("color-scheme"), QVariant::fromValue(2u));
        // Namespace and key are right here but the value can't be parsed, so the event is dropped
        // whole: the scheme stays dark rather than becoming unset, and nothing is signalled.
        portal.handleSettingChanged(ns, QStringLiteral("color-scheme"), QVariant(QStringLiteral("x")));
        EXPECT_EQ(spy.count(), 1);
        EXPECT_EQ(portal.colorScheme(), Scheme::dark);

        portal.handleSettingChanged(ns, QStringLiteral("color-scheme"), QVariant::fromValue(2u));
        EXPECT_EQ(spy.count(), 2);
        EXPECT_FALSE(Theme::isDark());
        // The portal ends its life on dark, the opposite of the light palette set next. If its
        // last answer outlived it, systemIsDark() would still be true below.
        portal.handleSettingChanged(ns, QStringLiteral("color-scheme"), QVariant::fromValue(1u));
    }
    // The destroyed portal no longer answers for the system.
    QPalette light = QGuiApplication::palette();
    light.setColor(QPalette::Window, QColor(0xF0, 0xF0, 0xF0));
    const QPalette saved = QGuiApplication::palette();
    QGuiApplication::setPalette(light);
    EXPECT_FALSE(Theme::systemIsDark());
    QGuiApplication::setPalette(saved);
    Settings::shared().resetForTesting();
}

}  // namespace

// A private bus with a stand-in portal, so the real D-Bus path runs: ReadOne, the older Read,
// and the SettingChanged signal.
namespace {

// QDBusContext lets a slot see the call it is serving, which value() needs to send an error reply
// in place of a result.
class FakePortalSettings : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
  public:
    uint scheme = 1;
    // While unset, the animation key is answered with NotFound, like a desktop that lacks the
    // switch.
    std::optional<bool> animations;
    // Counts calls of Read only. ReadOne leaves it alone, so the tests can tell which of the two
    // calls the portal used.
    int reads = 0;

  public slots:
    // value() already returns a variant, and wrapping it again gives the double nesting of the
    // older call, which the portal has to peel off.
    QDBusVariant Read(const QString& ns, const QString& key) {
        ++reads;
        return QDBusVariant(QVariant::fromValue(value(ns, key)));
    }

  signals:
    void SettingChanged(const QString& ns, const QString& key, const QDBusVariant& value);

  protected:
    // Not a slot, so ExportAllSlots keeps it off the bus; Read and ReadOne share it.
    QDBusVariant value(const QString& ns, const QString& key) {
        if (ns == QLatin1String("org.freedesktop.appearance") && key == QLatin1String("color-scheme"))
            return QDBusVariant(QVariant::fromValue(scheme));
        if (ns == QLatin1String("org.gnome.desktop.interface") && key == QLatin1String("enable-animations") &&
            animations)
            return QDBusVariant(QVariant(*animations));
        // Once an error reply is sent, Qt ignores what the slot returns, so the empty variant
        // below never reaches the caller.
        sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"), QStringLiteral("no"));
        return {};
    }
};

class FakeModernPortalSettings : public FakePortalSettings {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
  public slots:
    // Passes the value on with a single wrapping. Read is inherited and stays callable, so a zero
    // read count means that the portal preferred this call.
    QDBusVariant ReadOne(const QString& ns, const QString& key) { return value(ns, key); }
};

// The object goes up before the name is claimed, so whoever finds the name also finds the object.
// ExportAllSignals is what turns an emit on the object into a signal on the bus. False if either
// step fails.
bool servePortal(QDBusConnection& bus, FakePortalSettings* settings) {
    return bus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), settings,
                              QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals) &&
           bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"));
}

TEST(AppearancePortalBusTest, ReadsTheSchemeAndFollowsChanges) {
    PrivateBus bus(PrivateBus::Activation::none);
    if (!bus.ok()) GTEST_SKIP() << "no dbus-daemon";
    QDBusConnection portalSide = bus.connect(QStringLiteral("portal-side"));
    ASSERT_TRUE(portalSide.isConnected());
    FakeModernPortalSettings settings;
    ASSERT_TRUE(servePortal(portalSide, &settings));

    AppearancePortal portal(bus.connect(QStringLiteral("app-side")));
    ASSERT_TRUE(portal.busConnected());
    // The spy can be attached after construction because the first read is asynchronous: its
    // answer is handled only when wait() runs the event loop.
    QSignalSpy spy(&portal, &AppearancePortal::changed);
    ASSERT_TRUE(spy.wait(5000));
    EXPECT_EQ(portal.colorScheme(), Scheme::dark);
    EXPECT_EQ(settings.reads, 0);  // ReadOne answered

    emit settings.SettingChanged(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"),
                                 QDBusVariant(QVariant::fromValue(2u)));
    ASSERT_TRUE(spy.wait(5000));
    EXPECT_EQ(portal.colorScheme(), Scheme::light);
    EXPECT_EQ(portal.prefersDark(), false);
    EXPECT_FALSE(portal.reduceMotion());  // this desktop has no animation switch
    EXPECT_FALSE(portal.reading());
}

TEST(AppearancePortalBusTest, TheDesktopAnimationSwitchReducesMotion) {
    PrivateBus bus(PrivateBus::Activation::none);
    if (!bus.ok()) GTEST_SKIP() << "no dbus-daemon";
    QDBusConnection portalSide = bus.connect(QStringLiteral("portal-side"));
    FakeModernPortalSettings settings;
    // The meaning is inverted on the way: animations off must come out as reduced motion on.
    settings.animations = false;
    ASSERT_TRUE(servePortal(portalSide, &settings));
    {
        AppearancePortal portal(bus.connect(QStringLiteral("app-side")));
        portal.installAsReduceMotionProvider();
        // Waits for reading() to clear instead of for changed, since scheme and animations are
        // separate settings and the first signal may tell of the scheme alone.
        QDeadlineTimer deadline(5000);
        while (portal.reading() && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        }
        EXPECT_EQ(portal.reduceMotion(), true);
        EXPECT_TRUE(LaunchIntro::reduceMotion());

        QSignalSpy spy(&portal, &AppearancePortal::changed);
        emit settings.SettingChanged(QStringLiteral("org.gnome.desktop.interface"),
                                     QStringLiteral("enable-animations"), QDBusVariant(QVariant(true)));
        ASSERT_TRUE(spy.wait(5000));
        EXPECT_FALSE(LaunchIntro::reduceMotion());
        emit settings.SettingChanged(QStringLiteral("org.gnome.desktop.interface"),
                                     QStringLiteral("enable-animations"), QDBusVariant(QVariant(false)));
        ASSERT_TRUE(spy.wait(5000));
        EXPECT_TRUE(LaunchIntro::reduceMotion());
    }
    EXPECT_FALSE(LaunchIntro::reduceMotion());  // the hook left with the portal
}

TEST(AppearancePortalBusTest, FallsBackToReadOnOlderPortals) {
    PrivateBus bus(PrivateBus::Activation::none);
    if (!bus.ok()) GTEST_SKIP() << "no dbus-daemon";
    QDBusConnection portalSide = bus.connect(QStringLiteral("portal-side"));
    // This object has no ReadOne slot, so that call ends in an error and the portal has to try
    // again with Read.
    FakePortalSettings settings;
    settings.scheme = 2;
    ASSERT_TRUE(servePortal(portalSide, &settings));

    AppearancePortal portal(bus.connect(QStringLiteral("app-side")));
    QSignalSpy spy(&portal, &AppearancePortal::changed);
    ASSERT_TRUE(spy.wait(5000));
    EXPECT_EQ(portal.colorScheme(), Scheme::light);
    // Only a lower bound, because the counter goes up for whichever key is read.
    EXPECT_GE(settings.reads, 1);
}

TEST(AppearancePortalBusTest, ABusWithoutPortalLeavesItInert) {
    PrivateBus bus(PrivateBus::Activation::none);
    if (!bus.ok()) GTEST_SKIP() << "no dbus-daemon";
    AppearancePortal portal(bus.connect(QStringLiteral("app-side")));
    // Connected speaks of the bus alone; it holds even though nobody owns the portal's name.
    EXPECT_TRUE(portal.busConnected());
    QSignalSpy spy(&portal, &AppearancePortal::changed);
    // True straight after construction, before any event is processed: the constructor starts the
    // reads without waiting for them.
    EXPECT_TRUE(portal.reading());
    QDeadlineTimer deadline(5000);  // the call fails fast with ServiceUnknown
    while (portal.reading() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    EXPECT_FALSE(portal.reading());
    EXPECT_EQ(spy.count(), 0);
    EXPECT_FALSE(portal.colorScheme());
}

}  // namespace

#include "test_appearance_portal.moc"
