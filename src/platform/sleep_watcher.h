#pragma once

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <QString>

#include <mutex>

class QTimer;

// Tells when the machine is about to sleep and when it woke up. While it waits for sleep it
// may hold the sleep back for a moment, until the application says it has closed its open
// time (readyForSleep()).
class SleepWatcher : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;
    ~SleepWatcher() override = default;

    // The application has finished its work for the coming sleep: let the machine go.
    // Safe to call from any thread and more than once; does nothing when nothing is held.
    virtual void readyForSleep() = 0;

  signals:
    // The machine is about to sleep (true) or has woken (false).
    void sleepChanged(bool sleeping);
};

// logind's PrepareForSleep on the system bus. While awake it holds a "delay" inhibitor lock
// for sleep; when sleep is announced it emits sleepChanged(true) and keeps the lock until
// readyForSleep() or, at the latest, `releaseAfterMs` later; on wake it emits
// sleepChanged(false) and takes a new lock. Without a bus or without logind it stays inert.
class LinuxSleepWatcher : public SleepWatcher {
    Q_OBJECT
  public:
    // Longest time the sleep is held back when readyForSleep() is not called.
    static constexpr int defaultReleaseAfterMs = 3000;

    // The system bus of the environment.
    explicit LinuxSleepWatcher(QObject* parent = nullptr);
    // A given bus (tests pass a private one).
    explicit LinuxSleepWatcher(const QDBusConnection& systemBus, QObject* parent = nullptr,
                               int releaseAfterMs = defaultReleaseAfterMs);
    ~LinuxSleepWatcher() override;

    void readyForSleep() override;

    // True while an inhibitor lock is held.
    bool holdingLock() const;
    // True while a request for a lock is under way.
    bool requestingLock() const { return requesting_; }
    // True between the announcement of sleep and the wake.
    bool sleeping() const { return sleeping_; }

    // What the bus reports, applied (public so it can be driven without logind).
    void handlePrepareForSleep(bool start);

  private slots:
    void onPrepareForSleep(bool start);

  private:
    void takeLock();
    void releaseLock();

    QDBusConnection bus_;
    QTimer* releaseTimer_ = nullptr;
    mutable std::mutex lockMutex_;
    QDBusUnixFileDescriptor lock_;
    bool requesting_ = false;
    bool sleeping_ = false;
};

// A watcher the test drives; counts readyForSleep() calls.
class FakeSleepWatcher : public SleepWatcher {
    Q_OBJECT
  public:
    using SleepWatcher::SleepWatcher;
    int readyCalls = 0;
    void readyForSleep() override { ++readyCalls; }
    void goToSleep() { emit sleepChanged(true); }
    void wake() { emit sleepChanged(false); }
};
