#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

#include <atomic>
#include <optional>

#include <QDBusConnection>

class QDBusPendingCallWatcher;
class QDBusVariant;

// The desktop's light/dark preference from the XDG desktop portal (org.freedesktop.appearance
// "color-scheme", read with org.freedesktop.portal.Settings ReadOne, or Read on older portals),
// kept up to date through its SettingChanged signal. It also reads the desktop's animation switch
// (org.gnome.desktop.interface "enable-animations", which GNOME's portal offers), the Linux form
// of "reduce motion". Without a session bus or a portal it stays inert: nothing is known, the
// theme falls back to the palette's lightness and motion is not reduced.
class AppearancePortal : public QObject {
    Q_OBJECT
  public:
    // The portal's values: 0 no preference, 1 prefer dark, 2 prefer light.
    enum class ColorScheme { noPreference = 0, dark = 1, light = 2 };

    // Connects to the session bus (when there is one), starts an asynchronous read and watches
    // for changes. Never blocks and never fails.
    explicit AppearancePortal(QObject* parent = nullptr);
    // The same on a given bus connection (tests run a private bus).
    explicit AppearancePortal(const QDBusConnection& bus, QObject* parent = nullptr);
    ~AppearancePortal() override;

    // True when a session bus is connected (the portal itself may still be missing).
    bool busConnected() const { return busConnected_; }
    // True while a read of the portal's values is under way.
    bool reading() const { return pendingReads_ > 0; }
    // The last scheme the portal reported; none before an answer or without a portal.
    std::optional<ColorScheme> colorScheme() const;
    // True for "prefer dark", false for "prefer light", none otherwise.
    std::optional<bool> prefersDark() const;

    // Makes this portal Theme's source for "Match System": the portal's answer when it has one,
    // else the palette's lightness. The portal must outlive the theme's use of it; the
    // destructor removes the hook again.
    void installAsThemeProvider();

    // True when the desktop switched animations off; none when it did not say.
    std::optional<bool> reduceMotion() const;
    // Makes this portal LaunchIntro's reduce-motion source (removed again by the destructor).
    void installAsReduceMotionProvider();

    // The scheme in a reply or signal value (a number, possibly wrapped in D-Bus variants);
    // none for anything else.
    static std::optional<ColorScheme> parseColorScheme(const QVariant& value);

    // Handles a SettingChanged signal; emits changed() when the scheme or the animation switch
    // changed.
    void handleSettingChanged(const QString& nameSpace, const QString& key, const QVariant& value);

  signals:
    // The system's scheme or animation switch changed (or became known): repaint.
    void changed();

  private slots:
    void onSettingChanged(const QString& nameSpace, const QString& key, const QDBusVariant& value);

  private:
    void startRead(const QString& nameSpace, const QString& key, bool legacy);
    void onReadFinished(QDBusPendingCallWatcher* watcher, const QString& nameSpace, const QString& key,
                        bool legacy);
    void handleValue(const QString& nameSpace, const QString& key, const QVariant& value);

    QDBusConnection bus_;
    bool busConnected_ = false;
    bool themeInstalled_ = false;
    bool motionInstalled_ = false;
    int pendingReads_ = 0;
    // -1: unknown, else the ColorScheme value.
    std::atomic<int> scheme_{-1};
    // -1: unknown, 0: animations on, 1: animations off.
    std::atomic<int> reduceMotion_{-1};
};
