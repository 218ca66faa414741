#pragma once

#include <QProcess>
#include <QStandardPaths>
#include <QString>

// A private X server (Xvfb) for one test. ok() is false when Xvfb is missing or did not start;
// the test then skips.
class PrivateXServer {
  public:
    PrivateXServer() {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty()) return;
        // Xvfb picks a free display and writes its number to stdout once it accepts clients.
        process_.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                              QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                              QStringLiteral("640x480x24")});
        if (!process_.waitForStarted(20000)) return;
        while (!process_.canReadLine() && process_.waitForReadyRead(20000)) {
        }
        const QString number = QString::fromUtf8(process_.readLine()).trimmed();
        if (!number.isEmpty()) display_ = QStringLiteral(":") + number;
    }
    ~PrivateXServer() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    bool ok() const { return !display_.isEmpty(); }
    QString display() const { return display_; }
    // Shuts the server down before the test ends, for tests of what happens once it is gone.
    void stop() {
        if (process_.state() == QProcess::NotRunning) return;
        process_.terminate();
        process_.waitForFinished();
    }

  private:
    QProcess process_;
    QString display_;
};
