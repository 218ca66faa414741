#pragma once

#include <QString>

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

}  // namespace ProcessScan
