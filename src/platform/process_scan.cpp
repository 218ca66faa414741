#include "platform/process_scan.h"

#include <QByteArray>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include <dirent.h>
#include <unistd.h>

namespace ProcessScan {

std::vector<RunningProcess> runningProcesses(const QString& procRoot) {
    std::vector<RunningProcess> found;
    const QByteArray root = QFile::encodeName(procRoot);
    DIR* dir = ::opendir(root.constData());
    if (!dir) return found;
    while (dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (*name == '\0' || !std::all_of(name, name + std::strlen(name),
                                          [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        const QByteArray link = root + '/' + name + "/exe";
        char target[PATH_MAX];
        const ssize_t n = ::readlink(link.constData(), target, sizeof target - 1);
        if (n <= 0) continue;
        QString executable = QFile::decodeName(QByteArray(target, static_cast<qsizetype>(n)));
        // A file replaced while the process runs keeps its old name with this suffix.
        const QLatin1String deleted(" (deleted)");
        if (executable.endsWith(deleted)) executable.chop(deleted.size());
        found.push_back({QByteArray(name).toLongLong(), executable});
    }
    ::closedir(dir);
    std::sort(found.begin(), found.end(),
              [](const RunningProcess& a, const RunningProcess& b) { return a.pid < b.pid; });
    return found;
}

}  // namespace ProcessScan
