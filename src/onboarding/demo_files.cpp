#include "onboarding/demo_files.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace DemoFiles {

bool isDemoFile(const QString& fileName) {
    static const QRegularExpression pattern(QStringLiteral(
        "^Tarnvelle-tour-[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}\\.db"
        "(-wal|-shm|-journal)?$"));
    return pattern.match(fileName).hasMatch();
}

int removeLeftovers(const QString& folder) {
    int removed = 0;
    const QDir dir(folder);
    for (const QFileInfo& info :
         dir.entryInfoList({QStringLiteral("Tarnvelle-tour-*")}, QDir::Files | QDir::System)) {
        // Only plain files of ours; a link is never followed.
        if (info.isSymLink() || !isDemoFile(info.fileName())) continue;
        if (QFile::remove(info.absoluteFilePath())) ++removed;
    }
    return removed;
}

}  // namespace DemoFiles
