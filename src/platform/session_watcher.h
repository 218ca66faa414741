#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <QStringList>
#include <QVariantMap>

// Tells when the session is locked or unlocked and when the screensaver starts or stops.
// Each signal fires on a change only, on the thread that owns the watcher.
class SessionWatcher : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;
    ~SessionWatcher() override = default;

    // The last state seen (false until something said otherwise).
    virtual bool locked() const = 0;
    virtual bool screensaverActive() const = 0;

  signals:
    // The screen was locked (true) or unlocked (false).
    void lockChanged(bool locked);
    // The screensaver started (true) or stopped (false).
    void screensaverChanged(bool active);
};

// Listens on the session bus for ActiveChanged of org.gnome.ScreenSaver and of
// org.freedesktop.ScreenSaver (the screensaver) and on the system bus for logind's LockedHint
// of this session (the lock). The current state of each is read once, asynchronously, at
// creation. Without a bus or without the services it stays inert; nothing here blocks.
class LinuxSessionWatcher : public SessionWatcher {
    Q_OBJECT
  public:
    // The session and system buses of the environment.
    explicit LinuxSessionWatcher(QObject* parent = nullptr);
    // Given buses (tests pass private ones; a disconnected one is skipped).
    LinuxSessionWatcher(const QDBusConnection& sessionBus, const QDBusConnection& systemBus,
                        QObject* parent = nullptr);
    ~LinuxSessionWatcher() override;

    bool locked() const override { return locked_; }
    bool screensaverActive() const override { return screensaver_; }

    // The object path of this session at logind once it is known; empty before or without one.
    QString sessionPath() const { return sessionPath_; }

    // What the bus reports, applied (public so the state logic can be tested on its own).
    void handleScreensaverActive(bool active);
    void handleLockedHint(bool locked);

  private slots:
    void onScreensaverActiveChanged(bool active);
    void onSessionPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                    const QStringList& invalidated);

  private:
    void watchScreensavers();
    void findSession(bool byPid);
    void watchSession(const QString& path);
    void readLockedHint();
    void readScreensaver(const QString& service, const QString& path);

    QDBusConnection session_;
    QDBusConnection system_;
    QString sessionPath_;
    bool locked_ = false;
    bool screensaver_ = false;
};

// A watcher the test drives.
class FakeSessionWatcher : public SessionWatcher {
    Q_OBJECT
  public:
    using SessionWatcher::SessionWatcher;
    bool locked() const override { return locked_; }
    bool screensaverActive() const override { return screensaver_; }
    void setLocked(bool locked) {
        if (locked == locked_) return;
        locked_ = locked;
        emit lockChanged(locked);
    }
    void setScreensaverActive(bool active) {
        if (active == screensaver_) return;
        screensaver_ = active;
        emit screensaverChanged(active);
    }

  private:
    bool locked_ = false;
    bool screensaver_ = false;
};
