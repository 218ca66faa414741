#include "onboarding/demo_files.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <map>
#include <mutex>

namespace DemoFiles {

namespace {

// The locks this process holds: path → descriptor. The descriptor stays open while held; its
// flock goes with it.
std::mutex heldMutex;
std::map<QString, int>& heldLocks() {
    static std::map<QString, int> locks;
    return locks;
}

const QString kCompanions[] = {QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")};

bool removePlain(const QFileInfo& info) {
    return info.exists() && !info.isSymLink() && QFile::remove(info.absoluteFilePath());
}

}  // namespace

bool isDemoFile(const QString& fileName) {
    static const QRegularExpression pattern(QStringLiteral(
        "^Tarnvelle-tour-[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}\\.db"
        "(-wal|-shm|-journal)?$"));
    return pattern.match(fileName).hasMatch();
}

bool hold(const QString& given) {
    const QString path = QFileInfo(given).absoluteFilePath();
    std::lock_guard lock(heldMutex);
    if (heldLocks().count(path)) return true;
    // Never through a link: O_NOFOLLOW refuses one.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    heldLocks()[path] = fd;
    return true;
}

void release(const QString& given) {
    const QString path = QFileInfo(given).absoluteFilePath();
    std::lock_guard lock(heldMutex);
    const auto found = heldLocks().find(path);
    if (found == heldLocks().end()) return;
    ::close(found->second);
    heldLocks().erase(found);
}

int removeLeftovers(const QString& folder) {
    int removed = 0;
    const QDir dir(folder);
    for (const QFileInfo& info :
         dir.entryInfoList({QStringLiteral("Tarnvelle-tour-*.db")}, QDir::Files | QDir::System)) {
        // Only plain files of ours; a link is never followed.
        if (info.isSymLink() || !isDemoFile(info.fileName())) continue;
        const int fd = ::open(QFile::encodeName(info.absoluteFilePath()).constData(),
                              O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) continue;
        // A touring copy holds its database: it and its companions stay. The lock is kept
        // while they are removed, so no tour can take them up meanwhile.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            for (const QString& suffix : kCompanions)
                if (removePlain(QFileInfo(info.absoluteFilePath() + suffix))) ++removed;
            if (QFile::remove(info.absoluteFilePath())) ++removed;
        }
        ::close(fd);
    }
    // Companions left without their database.
    for (const QFileInfo& info :
         dir.entryInfoList({QStringLiteral("Tarnvelle-tour-*.db-*")}, QDir::Files | QDir::System)) {
        if (info.isSymLink() || !isDemoFile(info.fileName())) continue;
        const QString db = info.absoluteFilePath().left(info.absoluteFilePath().lastIndexOf(QLatin1Char('-')));
        if (QFileInfo::exists(db)) continue;
        if (removePlain(info)) ++removed;
    }
    return removed;
}

}  // namespace DemoFiles
