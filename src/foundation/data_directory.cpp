#include "foundation/data_directory.h"

#include <QDir>
#include <QFile>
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
        // operations inside the folder. Client names, rates and money are private: the
        // folder is its owner's alone.
        QDir().mkpath(path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    });
    return path;
}

QString dataFilePath(const QString& name) { return dataDirectory() + QLatin1Char('/') + name; }
