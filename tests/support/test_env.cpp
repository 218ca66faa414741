/*
 * Makes one temporary folder per process on first use, hands out subfolders below it, and switches
 * the process's time zone.
 */
#include "test_env.h"

#include <QDir>
#include <QTemporaryDir>
#include <QUuid>

#include <cstdlib>
#include <ctime>
#include <memory>

namespace {
std::unique_ptr<QTemporaryDir>& tempRoot() {
    // Destroyed at normal exit, which deletes the whole tree.
    static std::unique_ptr<QTemporaryDir> dir;
    return dir;
}
}  // namespace

namespace TestEnv {

QString root() {
    auto& dir = tempRoot();
    if (!dir) {
        dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/tarnvelle-test-XXXXXX"));
    }
    return dir->path();
}

QString freshDir(const QString& name) {
    // The UUID keeps repeated calls with one name apart.
    const QString path = root() + QLatin1Char('/') + name + QLatin1Char('-') +
                         QUuid::createUuid().toString(QUuid::Id128);
    QDir().mkpath(path);
    return path;
}

void setTimeZone(const char* tz) {
    setenv("TZ", tz, 1);
    // localtime_r may otherwise keep the old zone.
    tzset();
}

}  // namespace TestEnv
