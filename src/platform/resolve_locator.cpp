#include "platform/resolve_locator.h"

#include "platform/process_scan.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

LinuxResolveLocator::LinuxResolveLocator() : LinuxResolveLocator(Options{.shareScanFor = pollShare}) {}

LinuxResolveLocator::LinuxResolveLocator(Options options) : options_(std::move(options)) {}

std::optional<QString> LinuxResolveLocator::installRootOf(const QString& executable) {
    if (!executable.startsWith(QLatin1Char('/'))) return std::nullopt;
    const QString clean = QDir::cleanPath(executable);
    const QLatin1String tail("/bin/resolve");
    if (!clean.endsWith(tail) || clean.size() == tail.size()) return std::nullopt;
    return clean.chopped(tail.size());
}

QString LinuxResolveLocator::scriptingToolPath(const QString& installRoot) {
    return QDir::cleanPath(installRoot + QStringLiteral("/libs/Fusion/fuscript"));
}

bool LinuxResolveLocator::isKnownRoot(const QString& installRoot) const {
    const QString clean = QDir::cleanPath(installRoot);
    for (const QString& known : options_.knownRoots) {
        if (QDir::cleanPath(known) == clean) return true;
        const QString canonical = QFileInfo(known).canonicalFilePath();
        if (!canonical.isEmpty() && canonical == clean) return true;
    }
    return false;
}

std::optional<QString> LinuxResolveLocator::scriptingToolFor(const QString& installRoot) const {
    const QString tool = scriptingToolPath(installRoot);
    if (isKnownRoot(installRoot)) return tool;
    // An install found only through a running process could have been placed by anyone:
    // run its tool only when nobody but the trusted owner can have changed it.
    const QString canonical = QFileInfo(tool).canonicalFilePath();
    if (canonical.isEmpty()) return std::nullopt;
    struct stat info {};
    if (::stat(QFile::encodeName(canonical).constData(), &info) != 0) return std::nullopt;
    if (!S_ISREG(info.st_mode)) return std::nullopt;
    if (info.st_uid != options_.trustedOwner) return std::nullopt;
    if (info.st_mode & (S_IWGRP | S_IWOTH)) return std::nullopt;
    return canonical;
}

std::vector<ResolveInstance> LinuxResolveLocator::findAll() {
    std::vector<ResolveInstance> found;
    for (const RunningProcess& process : ProcessScan::SharedScan::of(options_.procRoot).processes(options_.shareScanFor)) {
        const std::optional<QString> root = installRootOf(process.executable);
        if (!root) continue;
        found.push_back({process.pid, process.executable, *root, scriptingToolFor(*root)});
    }
    return found;
}

std::optional<ResolveInstance> LinuxResolveLocator::find() {
    for (const RunningProcess& process : ProcessScan::SharedScan::of(options_.procRoot).processes(options_.shareScanFor)) {
        const std::optional<QString> root = installRootOf(process.executable);
        if (!root) continue;
        return ResolveInstance{process.pid, process.executable, *root, scriptingToolFor(*root)};
    }
    return std::nullopt;
}
