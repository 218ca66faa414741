#pragma once

#include <QString>

#include <map>
#include <mutex>
#include <vector>

// One running process and the file it executes.
struct RunningProcess {
    qint64 pid = 0;
    QString executable;  // absolute path as the kernel reports it, symlinks resolved

    bool operator==(const RunningProcess&) const = default;
};

namespace ProcessScan {

// Every process under `procRoot` whose executable can be read, by ascending pid.
// Processes of other users that cannot be inspected are left out; a missing or
// unreadable `procRoot` gives an empty list.
std::vector<RunningProcess> runningProcesses(const QString& procRoot = QStringLiteral("/proc"));

// The same list, kept between scans so that callers polling the same folder share one scan and
// only new processes have their executable link read. A process is known by its pid and the
// inode of its /proc entry, which the kernel makes anew for every process, so a reused pid
// counts as new. Thread-safe.
class SharedScan {
public:
    explicit SharedScan(QString procRoot);

    // The processes of a scan made at most `maxAge` seconds ago, or of a new scan; `scan`,
    // when given, receives the number of the scan they come from (the first is 1).
    std::vector<RunningProcess> processes(double maxAge, qint64* scan = nullptr);

    // The one shared scan of a folder.
    static SharedScan& of(const QString& procRoot);

    // Scans made and executable links read so far.
    qint64 scans() const;
    qint64 linksRead() const;

private:
    struct Known {
        unsigned long long inode = 0;
        QString executable;  // empty when the link cannot be read
        int sightings = 0;
    };
    void scanLocked();

    const QString root_;
    mutable std::mutex mutex_;
    std::map<qint64, Known> known_;
    std::vector<RunningProcess> last_;
    double lastAt_ = -1;  // steady clock seconds of the last scan, -1 before the first
    qint64 scans_ = 0;
    qint64 linksRead_ = 0;
};

}  // namespace ProcessScan
