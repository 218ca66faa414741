#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>

#include <QStringList>
#include <QVariantMap>

#include <optional>
#include <vector>

class QTimer;
struct xcb_connection_t;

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

// Listens on the session bus for ActiveChanged of org.gnome.ScreenSaver,
// org.freedesktop.ScreenSaver and org.mate.ScreenSaver, polls the X screen-saver extension's
// state (the screensaver), and on the system bus follows logind's LockedHint of this session
// (the lock). The screensaver runs while any of these says so. Each service's state is read at
// creation and read again whenever its bus name gets a new owner; a name without an owner
// counts as not running, so a screensaver that crashed or was replaced cannot leave the
// session locked. Without a bus, a service or an X server it stays inert; nothing here blocks
// on the bus.
class LinuxSessionWatcher : public SessionWatcher {
    Q_OBJECT
  public:
    static constexpr int xPollMs = 2000;

    // The session and system buses and the X display of the environment.
    explicit LinuxSessionWatcher(QObject* parent = nullptr);
    // Given buses (tests pass private ones; a disconnected one is skipped) and X display
    // (empty: $DISPLAY; "-": no X server).
    LinuxSessionWatcher(const QDBusConnection& sessionBus, const QDBusConnection& systemBus,
                        const QString& display = QStringLiteral("-"), QObject* parent = nullptr);
    ~LinuxSessionWatcher() override;

    bool locked() const override { return locked_; }
    bool screensaverActive() const override { return screensaver_; }

    // The object path of this session at logind once it is known; empty before or without one.
    QString sessionPath() const { return sessionPath_; }

    // What a screensaver reports, applied (public so the state logic can be tested on its own).
    // `source` is one of the bus names above, or xSource for the X server.
    void handleScreensaverActive(const QString& source, bool active);
    void handleLockedHint(bool locked);
    static QString xSource() { return QStringLiteral("x11"); }

    // Reads the X server's screen-saver state once (the timer does so every xPollMs).
    void pollXScreensaver();
    // The X screen-saver state: true on or cycling, false off or disabled, none without an X
    // server or without the extension.
    std::optional<bool> readXScreensaver();

  private slots:
    void onScreensaverActiveChanged(bool active, const QDBusMessage& message);
    void onScreensaverOwnerChanged(const QString& service, const QString& oldOwner, const QString& newOwner);
    void onSessionPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                    const QStringList& invalidated);

  private:
    struct Source {
        QString name;
        QString path;
        bool active = false;
        // Raised at every change of owner, so a late answer of the one before is dropped.
        quint64 generation = 0;
    };
    Source* source(const QString& name);
    void updateScreensaver();
    void watchScreensavers();
    void findSession(bool byPid);
    void watchSession(const QString& path);
    void readLockedHint();
    void readScreensaver(Source& s);

    QDBusConnection session_;
    QDBusConnection system_;
    QString display_;
    xcb_connection_t* x_ = nullptr;
    int xScreen_ = 0;
    QTimer* xTimer_ = nullptr;
    std::vector<Source> sources_;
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
