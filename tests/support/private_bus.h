#pragma once

#include "test_env.h"

#include <QDBusConnection>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

// A private D-Bus daemon for one test, so a stand-in service and the code under test talk over
// a real bus. ok() is false when dbus-daemon is missing or did not start; the test then skips.
class PrivateBus {
  public:
    // `standard` runs the stock session configuration, which may start installed desktop services
    // on demand. `none` runs a bare bus that starts nothing, so a call to a missing service fails
    // at once with ServiceUnknown instead of waking a real one.
    enum class Activation { standard, none };

    explicit PrivateBus(Activation activation = Activation::standard) {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty()) return;
        QStringList arguments{QStringLiteral("--session")};
        if (activation == Activation::none) {
            const QString config = writeBareConfig();
            if (config.isEmpty()) return;
            arguments = {QStringLiteral("--config-file=") + config};
        }
        arguments << QStringLiteral("--nofork") << QStringLiteral("--print-address=1");
        process_.start(daemon, arguments);
        if (!process_.waitForStarted(20000)) return;
        while (!process_.canReadLine() && process_.waitForReadyRead(20000)) {
        }
        address_ = QString::fromUtf8(process_.readLine()).trimmed();
    }
    ~PrivateBus() {
        for (const QString& name : names_) QDBusConnection::disconnectFromBus(name);
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    bool ok() const { return !address_.isEmpty(); }
    QString address() const { return address_; }
    // A new connection under `name`; closed when the bus goes.
    QDBusConnection connect(const QString& name) {
        names_ << name;
        return QDBusConnection::connectToBus(address_, name);
    }

  private:
    // A session bus listening in a fresh folder, open to every sender and owner, with no service
    // folders. Returns the configuration file, or empty when it could not be written.
    static QString writeBareConfig() {
        const QString dir = TestEnv::freshDir(QStringLiteral("bus"));
        const QString config = dir + QStringLiteral("/bus.conf");
        QFile f(config);
        if (!f.open(QIODevice::WriteOnly)) return {};
        f.write(QStringLiteral(
                    "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN\" "
                    "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                    "<busconfig><type>session</type><listen>unix:dir=%1</listen>"
                    "<auth>EXTERNAL</auth><policy context=\"default\"><allow send_destination=\"*\"/>"
                    "<allow receive_sender=\"*\"/><allow own=\"*\"/></policy></busconfig>\n")
                    .arg(dir)
                    .toUtf8());
        return config;
    }

    QProcess process_;
    QString address_;
    QStringList names_;
};
