#pragma once

#include <QDBusConnection>
#include <QString>

#include <optional>

struct xcb_connection_t;

// Seconds since the user's last keyboard or mouse input.
class IdleSource {
public:
    virtual ~IdleSource() = default;
    // None when no source of the desktop can tell.
    virtual std::optional<double> secondsSinceLastInput() = 0;
};

// Asks GNOME's idle monitor (org.gnome.Mutter.IdleMonitor GetIdletime), else the
// freedesktop screensaver service (GetSessionIdleTime), else the X screensaver extension.
// Each source that is absent or fails is skipped; nothing here blocks for long.
class LinuxIdleSource : public IdleSource {
public:
    // The session bus and the X display of the environment.
    LinuxIdleSource();
    // A given bus (tests pass a private one) and X display name (empty: $DISPLAY; a
    // display name of "-" skips X), waiting at most `timeoutMs` for each D-Bus answer.
    LinuxIdleSource(QDBusConnection bus, QString display, int timeoutMs = callTimeoutMs);
    ~LinuxIdleSource() override;
    LinuxIdleSource(const LinuxIdleSource&) = delete;
    LinuxIdleSource& operator=(const LinuxIdleSource&) = delete;

    std::optional<double> secondsSinceLastInput() override;

    std::optional<double> fromMutter();
    std::optional<double> fromScreenSaver();
    std::optional<double> fromX();

    // Longest wait for one D-Bus answer.
    static constexpr int callTimeoutMs = 200;

private:
    QDBusConnection bus_;
    QString display_;
    int timeoutMs_ = callTimeoutMs;
    xcb_connection_t* x_ = nullptr;
    int screen_ = 0;
};

// An idle source that reports what the test sets.
class FakeIdleSource : public IdleSource {
public:
    std::optional<double> seconds;
    std::optional<double> secondsSinceLastInput() override { return seconds; }
};
