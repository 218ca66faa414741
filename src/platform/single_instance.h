#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <memory>

// Keeps the application to one running copy: the first launch claims the place, a later one
// asks the first to show its full window and then ends.
class SingleInstance : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;
    ~SingleInstance() override = default;

    // True when this process is the one to run (the first, or nothing can tell); false when
    // another copy runs: it has been asked to show its full window and this launch should end.
    virtual bool claim() = 0;

  signals:
    // A later launch asked this copy to show its full window.
    void showRequested();
};

class InstanceObject;

// A well-known name on the session bus. claim() asks for the name (no queueing, no
// replacement); when another process owns it, it calls that process's "Show" and answers
// false. Every call waits `timeoutMs` at most; without a bus claim() answers true.
class DBusSingleInstance : public SingleInstance {
    Q_OBJECT
  public:
    static QString defaultServiceName() { return QStringLiteral("app.tarnvelle.Tarnvelle"); }
    static QString objectPath() { return QStringLiteral("/app/tarnvelle/Tarnvelle"); }
    static QString interfaceName() { return QStringLiteral("app.tarnvelle.Tarnvelle.Instance"); }
    static constexpr int defaultTimeoutMs = 2000;

    // The session bus of the environment.
    explicit DBusSingleInstance(QObject* parent = nullptr);
    // A given bus and name (tests).
    DBusSingleInstance(const QDBusConnection& bus, const QString& serviceName, QObject* parent = nullptr,
                       int timeoutMs = defaultTimeoutMs);
    ~DBusSingleInstance() override;

    bool claim() override;
    // True once this process owns the name.
    bool owner() const { return owner_; }

  private:
    QDBusConnection bus_;
    QString serviceName_;
    int timeoutMs_ = defaultTimeoutMs;
    bool owner_ = false;
    std::unique_ptr<InstanceObject> object_;
};

// The test decides whether another copy runs.
class FakeSingleInstance : public SingleInstance {
    Q_OBJECT
  public:
    using SingleInstance::SingleInstance;
    bool otherRunning = false;
    int claims = 0;
    bool claim() override {
        ++claims;
        return !otherRunning;
    }
    void requestShow() { emit showRequested(); }
};

// A lock on a file in the data folder (flock), held for the life of the process: a second copy
// finds it taken even when the session bus cannot tell the two apart. The kernel drops it when
// the process ends, however it ends.
class InstanceLock {
  public:
    explicit InstanceLock(QString path);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // True when this process holds the lock (now or already); false when another holds it.
    // A file that cannot be opened cannot tell: true.
    bool acquire();
    bool held() const { return held_; }
    const QString& path() const { return path_; }

  private:
    QString path_;
    int fd_ = -1;
    bool held_ = false;
};
