#include "foundation/whole_file.h"

#include <QByteArray>
#include <QSaveFile>
#include <QString>

std::optional<QString> writeWholeFile(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    // Unbuffered: a write the disk has no room for fails here. Buffered, a small file's bytes
    // wait for commit(), whose flush failure Qt 6.4 does not report: it would commit a file
    // cut short as done.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return file.errorString();
    if (file.write(bytes) != bytes.size()) {
        const QString error = file.errorString();
        file.cancelWriting();
        return error;
    }
    if (!file.commit()) return file.errorString();
    return std::nullopt;
}
