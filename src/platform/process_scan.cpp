/*
 * Lists running processes by reading the exe link of each numeric folder under a proc root.
 * runningProcesses() does this afresh on every call, while SharedScan keeps its last list and
 * hands it out until it is too old for the caller. A new scan carries over what it knows of
 * processes seen before, which saves most link reads once the set of processes is steady. One
 * mutex per SharedScan guards its list, its known processes and its counters.
 */
#include "platform/process_scan.h"

#include <QByteArray>
#include <QFile>

#include <algorithm>
#include <chrono>
#include <memory>
#include <cerrno>
#include <climits>
#include <cstring>

#include <dirent.h>
#include <unistd.h>

namespace ProcessScan {

namespace {

bool isPid(const char* name) {
    return *name != '\0' && std::all_of(name, name + std::strlen(name), [](char c) { return c >= '0' && c <= '9'; });
}

// The executable of the process folder `name` under `root`; empty when it cannot be read.
QString readExecutable(const QByteArray& root, const char* name) {
    const QByteArray link = root + '/' + name + "/exe";
    char target[PATH_MAX];
    // readlink writes no terminating zero, so the name is built from the returned length. An error
    // and an empty target both give an empty name.
    const ssize_t n = ::readlink(link.constData(), target, sizeof target - 1);
    if (n <= 0) return QString();
    QString executable = QFile::decodeName(QByteArray(target, static_cast<qsizetype>(n)));
    // A file replaced while the process runs keeps its old name with this suffix.
    const QLatin1String deleted(" (deleted)");
    // For example, "/opt/app/bin/tool (deleted)" becomes "/opt/app/bin/tool".
    if (executable.endsWith(deleted)) executable.chop(deleted.size());
    return executable;
}

void sortByPid(std::vector<RunningProcess>& found) {
    std::sort(found.begin(), found.end(),
              [](const RunningProcess& a, const RunningProcess& b) { return a.pid < b.pid; });
}

double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

std::vector<RunningProcess> runningProcesses(const QString& procRoot) {
    std::vector<RunningProcess> found;
    const QByteArray root = QFile::encodeName(procRoot);
    DIR* dir = ::opendir(root.constData());
    if (!dir) return found;
    while (dirent* entry = ::readdir(dir)) {
        if (!isPid(entry->d_name)) continue;
        QString executable = readExecutable(root, entry->d_name);
        if (executable.isEmpty()) continue;
        found.push_back({QByteArray(entry->d_name).toLongLong(), std::move(executable)});
    }
    ::closedir(dir);
    sortByPid(found);
    return found;
}

SharedScan::SharedScan(QString procRoot) : root_(std::move(procRoot)) {}

SharedScan& SharedScan::of(const QString& procRoot) {
    static std::mutex mutex;
    static std::map<QString, std::unique_ptr<SharedScan>> scans;
    std::lock_guard lock(mutex);
    // Entries are never removed, so the returned reference stays valid until static objects are
    // destroyed. The key is the text as given: "/proc" and "/proc/" get separate scans.
    std::unique_ptr<SharedScan>& scan = scans[procRoot];
    if (!scan) scan = std::make_unique<SharedScan>(procRoot);
    return *scan;
}

std::vector<RunningProcess> SharedScan::processes(double maxAge, qint64* scan) {
    std::lock_guard lock(mutex_);
    const double now = steadySeconds();
    // With maxAge 1.5 and a scan at 100.0, a call at 101.2 reuses the list and one at 101.6 scans
    // again. The age runs from the start of the scan.
    if (lastAt_ < 0 || now - lastAt_ > maxAge || now < lastAt_) {
        scanLocked();
        lastAt_ = now;
    }
    if (scan) *scan = scans_;
    return last_;
}

// The caller must hold mutex_. An unreadable folder still counts as a scan, with an empty list.
void SharedScan::scanLocked() {
    ++scans_;
    last_.clear();
    const QByteArray root = QFile::encodeName(root_);
    DIR* dir = ::opendir(root.constData());
    if (!dir) {
        known_.clear();
        return;
    }
    std::map<qint64, Known> seen;
    while (dirent* entry = ::readdir(dir)) {
        if (!isPid(entry->d_name)) continue;
        const qint64 pid = QByteArray(entry->d_name).toLongLong();
        Known k;
        const auto it = known_.find(pid);
        // A different inode under the same pid leaves `k` blank, so a reused pid starts again at
        // zero sightings.
        if (it != known_.end() && it->second.inode == entry->d_ino) k = std::move(it->second);
        // A process seen for the first time may be between fork and exec: its link is read again
        // on the next scan, and kept from then on.
        if (k.sightings < 2) {
            k.inode = entry->d_ino;
            k.executable = readExecutable(root, entry->d_name);
            ++linksRead_;
        }
        ++k.sightings;
        if (!k.executable.isEmpty()) last_.push_back({pid, k.executable});
        seen.emplace_hint(seen.end(), pid, std::move(k));
    }
    ::closedir(dir);
    // Replacing the whole map drops the processes that have ended.
    known_ = std::move(seen);
    sortByPid(last_);
}

qint64 SharedScan::scans() const {
    std::lock_guard lock(mutex_);
    return scans_;
}

qint64 SharedScan::linksRead() const {
    std::lock_guard lock(mutex_);
    return linksRead_;
}

}  // namespace ProcessScan
