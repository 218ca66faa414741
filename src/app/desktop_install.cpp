/*
 * Answers from what is on disk at each call, keeping no state. Both lookups try their candidates
 * in order and take the first whose files exist; they share the step from a program's path to its
 * sibling share folder.
 */
#include "app/desktop_install.h"

#include "app/app_icon.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace DesktopInstall {

namespace {

// Folders can carry the execute bit too, hence the isFile test.
bool runnable(const QString& path) {
    const QFileInfo info(path);
    return !path.isEmpty() && info.isFile() && info.isExecutable();
}

// The share folder beside the program's bin folder.
QString shareOf(const QString& program) {
    // /usr/bin/tarnvelle gives /usr/bin/../share: the ".." stays in, so callers that return a path
    // clean it.
    return QFileInfo(program).absoluteDir().absoluteFilePath(QStringLiteral("../share"));
}

}  // namespace

bool isInstalledCopy(const QString& program) {
    if (!runnable(program)) return false;
    return QFileInfo::exists(shareOf(program) + QStringLiteral("/applications/tarnvelle.desktop"));
}

QString autostartProgram(const QString& running) {
    if (isInstalledCopy(running)) return QFileInfo(running).absoluteFilePath();
    const QStringList candidates{
        QStringLiteral(TARNVELLE_INSTALLED_BINARY),
        QDir::homePath() + QStringLiteral("/.local/bin/tarnvelle"),
        QStandardPaths::findExecutable(QStringLiteral("tarnvelle")),
    };
    // findExecutable gives an empty string when the PATH has no match; runnable() turns that down.
    for (const QString& candidate : candidates)
        if (isInstalledCopy(candidate)) return QDir::cleanPath(QFileInfo(candidate).absoluteFilePath());
    return running;
}

QString iconThemePath(const QString& running) {
    const QString symbolic = QStringLiteral("/hicolor/symbolic/apps/") + QLatin1String(AppIcon::symbolicName) +
                             QStringLiteral(".svg");
    for (const QString& dir : {QDir::cleanPath(shareOf(running) + QStringLiteral("/icons")),
                               QStringLiteral(TARNVELLE_BUILD_ICON_DIR)})
        if (QFileInfo::exists(dir + symbolic)) return dir;
    return {};
}

}  // namespace DesktopInstall
