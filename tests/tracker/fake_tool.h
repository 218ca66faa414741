#pragma once

// A fake scripting tool in a temporary install: <root>/libs/Fusion/fuscript links to the
// fixture program, which plays the scenario files written here and records its launches.

#include "test_env.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QString>
#include <QStringList>

#include <signal.h>

class FakeTool {
public:
    explicit FakeTool(const QString& name) : root_(TestEnv::freshDir(name)) {
        QDir().mkpath(toolDir());
        QFile::link(QStringLiteral(TARNVELLE_FAKE_FUSCRIPT), path());
    }

    QString root() const { return root_; }
    QString toolDir() const { return root_ + QStringLiteral("/libs/Fusion"); }
    QString path() const { return toolDir() + QStringLiteral("/fuscript"); }

    // The scenario of every launch, or of the n-th launch only.
    void scenario(const QStringList& commands, int launch = 0) const {
        const QString name = launch > 0 ? QStringLiteral("scenario-%1.txt").arg(launch)
                                        : QStringLiteral("scenario.txt");
        write(name, commands.join(QLatin1Char('\n')).toUtf8() + '\n');
    }

    // Replaces a file beside the tool in one step (the tool may be reading it).
    void write(const QString& name, const QByteArray& bytes) const {
        const QString temp = toolDir() + QStringLiteral("/.") + name + QStringLiteral(".tmp");
        QFile file(temp);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(bytes);
        file.close();
        ::rename(QFile::encodeName(temp).constData(),
                 QFile::encodeName(toolDir() + QLatin1Char('/') + name).constData());
    }

    // Process ids of every launch so far, in order.
    QList<qint64> launches() const {
        QFile file(toolDir() + QStringLiteral("/launches.log"));
        QList<qint64> pids;
        if (!file.open(QIODevice::ReadOnly)) return pids;
        for (const QByteArray& line : file.readAll().split('\n'))
            if (!line.isEmpty()) pids << line.toLongLong();
        return pids;
    }

    // The arguments of the n-th launch.
    QStringList arguments(int launch) const {
        QFile file(toolDir() + QStringLiteral("/args-%1.bin").arg(launch));
        QStringList args;
        if (!file.open(QIODevice::ReadOnly)) return args;
        QList<QByteArray> parts = file.readAll().split('\0');
        if (!parts.isEmpty() && parts.last().isEmpty()) parts.removeLast();
        for (const QByteArray& part : parts) args << QString::fromUtf8(part);
        return args;
    }

private:
    QString root_;
};

// True while a process with this id exists (a zombie counts as gone).
inline bool processAlive(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return false;
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    return close < 0 || text.mid(close + 2, 1) != "Z";
}
