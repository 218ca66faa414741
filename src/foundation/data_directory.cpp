#include "foundation/data_directory.h"

#include <QDir>
#include <QStandardPaths>

#include <mutex>

QString dataDirectory() {
    static std::once_flag once;
    static QString path;
    std::call_once(once, [] {
        QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        if (base.isEmpty()) base = QDir::homePath() + QStringLiteral("/.local/share");
        path = QDir::cleanPath(base + QStringLiteral("/Brenquistal"));
        // A failure (no permission, a file in the way) is left to the later file
        // operations inside the folder.
        QDir().mkpath(path);
    });
    return path;
}

QString dataFilePath(const QString& name) { return dataDirectory() + QLatin1Char('/') + name; }
