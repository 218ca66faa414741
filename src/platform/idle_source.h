#pragma once

#include <QDBusConnection>
#include <QString>

#include <map>
#include <memory>
#include <optional>

class QDBusServiceWatcher;

struct xcb_connection_t;

// Seconds since the user's last keyboard or mouse input.
class IdleSource {
public:
    virtual ~IdleSource() = default;
    // None when no source of the desktop can tell.
    virtual std::optional<double> secondsSinceLastInput() = 0;
};

// Asks the X screensaver extension first in an X11 session (it is exact there), then GNOME's
// idle monitor (org.gnome.Mutter.IdleMonitor GetIdletime), then the freedesktop screensaver
// service (GetSessionIdleTime), and the X extension last elsewhere (under XWayland it sees only
// X clients' input). Each source's unit is pinned: the X extension and GNOME answer in
// milliseconds; GetSessionIdleTime in milliseconds when KDE provides it (KIdleTime), in seconds
// from other providers. Each source that is absent or fails is skipped; nothing here blocks
// for long. A service found without an owner is not called again until the bus announces one
// (or, should that announcement be missed, for `absentRetry` asks); which provider holds the
// freedesktop name is asked again only when one of the two names changes owner.
class LinuxIdleSource : public IdleSource {
public:
    // The session bus and the X display of the environment.
    LinuxIdleSource();
    // A given bus (tests pass a private one) and X display name (empty: $DISPLAY; a
    // display name of "-" skips X), waiting at most `timeoutMs` for each D-Bus answer.
    // `preferX` asks the X extension first, as in an X11 session.
    LinuxIdleSource(QDBusConnection bus, QString display, int timeoutMs = callTimeoutMs,
                    bool preferX = false);
    ~LinuxIdleSource() override;
    LinuxIdleSource(const LinuxIdleSource&) = delete;
    LinuxIdleSource& operator=(const LinuxIdleSource&) = delete;

    std::optional<double> secondsSinceLastInput() override;

    std::optional<double> fromMutter();
    std::optional<double> fromScreenSaver();
    // True when KDE provides org.freedesktop.ScreenSaver (the same owner holds
    // org.kde.screensaver): its idle time is in milliseconds.
    bool screenSaverIsKde();
    std::optional<double> fromX();

    // Longest wait for one D-Bus answer.
    static constexpr int callTimeoutMs = 200;
    // Asks after which a service without an owner is called again, announced or not.
    static constexpr int absentRetry = 30;

    // Calls made on the bus so far (idle times and owner lookups).
    qint64 busCalls() const { return busCalls_; }

private:
    std::optional<qulonglong> callUnsigned(const QString& service, const QString& path, const QString& interface,
                                           const QString& method);
    void ownerChanged(const QString& service);

    QDBusConnection bus_;
    QString display_;
    int timeoutMs_ = callTimeoutMs;
    bool preferX_ = false;
    xcb_connection_t* x_ = nullptr;
    int screen_ = 0;
    std::unique_ptr<QDBusServiceWatcher> owners_;
    std::map<QString, int> absent_;  // service without an owner -> asks skipped since
    std::optional<bool> kde_;        // screenSaverIsKde() until a name changes owner
    qint64 busCalls_ = 0;
};

// An idle source that reports what the test sets.
class FakeIdleSource : public IdleSource {
public:
    std::optional<double> seconds;
    std::optional<double> secondsSinceLastInput() override { return seconds; }
};
