#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QTimer;
struct xcb_connection_t;

// Tells when the displays went to sleep and woke again. A hint: where nothing can tell, the
// displays count as awake.
class DisplaySleep : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;
    ~DisplaySleep() override = default;

    // The last state seen.
    virtual bool asleep() const = 0;

  signals:
    // The displays went to sleep (true) or woke (false).
    void asleepChanged(bool asleep);
};

// The X server's DPMS state, polled: the displays sleep while DPMS is enabled and its power
// level is standby, suspend or off. Without an X server, or one without DPMS, it stays awake.
class LinuxDisplaySleep : public DisplaySleep {
    Q_OBJECT
  public:
    // Reads the state: true asleep, false awake, none when nothing can tell.
    using Probe = std::function<std::optional<bool>()>;

    static constexpr int defaultIntervalMs = 3000;

    // The X display of the environment.
    explicit LinuxDisplaySleep(QObject* parent = nullptr);
    // A given X display name (empty: $DISPLAY; "-" skips X), or a probe of the test's.
    LinuxDisplaySleep(const QString& display, QObject* parent = nullptr);
    LinuxDisplaySleep(Probe probe, QObject* parent = nullptr);
    ~LinuxDisplaySleep() override;

    bool asleep() const override { return asleep_; }

    // Starts polling every `intervalMs` (and polls once at once); stop() ends it.
    void start(int intervalMs = defaultIntervalMs);
    void stop();
    bool polling() const;

    // One poll: reads the state and emits a change.
    void poll();

    // The DPMS state of an X server: none without a server or without the extension.
    std::optional<bool> readDpms();

  private:
    Probe probe_;
    QString display_;
    QTimer* timer_ = nullptr;
    xcb_connection_t* x_ = nullptr;
    bool asleep_ = false;
};

// A display state the test drives.
class FakeDisplaySleep : public DisplaySleep {
    Q_OBJECT
  public:
    using DisplaySleep::DisplaySleep;
    bool asleep() const override { return asleep_; }
    void setAsleep(bool asleep) {
        if (asleep == asleep_) return;
        asleep_ = asleep;
        emit asleepChanged(asleep);
    }

  private:
    bool asleep_ = false;
};
