/*
 * Finds running instances of the application by the path of their executable, derives the install
 * root from it and decides which scripting tool may be used with that install. Processes come from
 * the shared scan of the proc folder. findAll() works out every match on each call, while find()
 * stops at the first and keeps its answer per set of rules, shared by all locators, for as long as
 * the scan number stays the same. A tool is accepted only after ownership and write permissions
 * were checked on the file and on the folders above it.
 */
#include "platform/resolve_locator.h"

#include "platform/process_scan.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <map>
#include <mutex>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The last answer of find() per folder and rules, with the scan it came from.
struct FoundInScan {
    qint64 scan = 0;
    std::optional<ResolveInstance> found;
};

std::mutex foundLock;
std::atomic<qint64> toolChecksMade{0};

// Callers must hold foundLock. The map is allocated once and never destroyed, so it remains usable
// while other static objects are torn down.
std::map<QString, FoundInScan>& foundByRules() {
    static auto* found = new std::map<QString, FoundInScan>;
    return *found;
}

}  // namespace

LinuxResolveLocator::LinuxResolveLocator() : LinuxResolveLocator(Options{.shareScanFor = pollShare}) {}

LinuxResolveLocator::LinuxResolveLocator(Options options) : options_(std::move(options)) {}

std::optional<QString> LinuxResolveLocator::installRootOf(const QString& executable) {
    if (!executable.startsWith(QLatin1Char('/'))) return std::nullopt;
    const QString clean = QDir::cleanPath(executable);
    const QLatin1String tail("/bin/resolve");
    // "/opt/app/bin/resolve" gives "/opt/app". A bare "/bin/resolve" gives none, because its root
    // would be an empty string.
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
        // A known root may be a symlink while the kernel reports resolved paths. If "/opt/app"
        // links to "/srv/app", the process shows up under "/srv/app" and matches only through this
        // form.
        const QString canonical = QFileInfo(known).canonicalFilePath();
        if (!canonical.isEmpty() && canonical == clean) return true;
    }
    return false;
}

bool LinuxResolveLocator::trustedEntry(const QString& path, bool folder) const {
    // lstat does not follow links, so a symlink passes neither as a file nor as a folder. Callers
    // resolve the path first.
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) return false;
    if (folder ? !S_ISDIR(info.st_mode) : !S_ISREG(info.st_mode)) return false;
    // unsigned(-1) stands for the user running this program; any other value replaces that user in
    // the check.
    const unsigned user = options_.runningUser == unsigned(-1) ? unsigned(::getuid()) : options_.runningUser;
    if (info.st_uid != options_.trustedOwner && info.st_uid != user) return false;
    if (!(info.st_mode & (S_IWGRP | S_IWOTH))) return true;
    // A folder others can write to passes only with the sticky bit, which keeps them from renaming
    // or deleting entries they do not own: mode 1777 passes, 0775 does not.
    return folder && (info.st_mode & S_ISVTX);
}

// `refused` tells the two empty results apart: it stays false when the path does not resolve to a
// file, and becomes true when the file exists but it or a folder above it fails the checks.
std::optional<QString> LinuxResolveLocator::safeTool(const QString& path, bool* refused) const {
    if (refused) *refused = false;
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (canonical.isEmpty()) return std::nullopt;
    const auto chainTrusted = [this](QString folder) {
        for (;;) {
            if (!trustedEntry(folder, true)) return false;
            // The root has to end the loop, since its parent folder is again "/".
            if (folder == QLatin1String("/")) return true;
            folder = QFileInfo(folder).absolutePath();
        }
    };
    const QString linkFolder = QFileInfo(QFileInfo(path).absolutePath()).canonicalFilePath();
    const QString realFolder = QFileInfo(canonical).absolutePath();
    // A tool that is no link (the usual install) has one chain of folders, checked once.
    const bool trusted = trustedEntry(canonical, false) && chainTrusted(realFolder) && !linkFolder.isEmpty() &&
                         (linkFolder == realFolder || chainTrusted(linkFolder));
    if (!trusted) {
        if (refused) *refused = true;
        return std::nullopt;
    }
    return canonical;
}

std::optional<QString> LinuxResolveLocator::scriptingToolFor(const QString& installRoot) const {
    const QString tool = scriptingToolPath(installRoot);
    const bool known = isKnownRoot(installRoot);
    // Under a known root the expected path is returned even when nothing exists there yet. Being
    // known does not skip the checks once the file exists.
    if (!QFileInfo::exists(tool)) return known ? std::optional(tool) : std::nullopt;
    const std::optional<QString> safe = safeTool(tool);
    // Both the link's folders and the real file's are trusted, so either path runs the same file.
    return safe && known ? std::optional(tool) : safe;
}

ResolveInstance LinuxResolveLocator::instanceFor(qint64 pid, const QString& executable,
                                                 const QString& installRoot) const {
    ResolveInstance instance{pid, executable, installRoot, scriptingToolFor(installRoot), std::nullopt};
    // Set only when a file is there but was not accepted, so a missing tool is not reported as
    // refused.
    if (!instance.scriptingTool && QFileInfo::exists(scriptingToolPath(installRoot)))
        instance.refusedTool = scriptingToolPath(installRoot);
    return instance;
}

std::vector<ResolveInstance> LinuxResolveLocator::findAll() {
    std::vector<ResolveInstance> found;
    for (const RunningProcess& process : ProcessScan::SharedScan::of(options_.procRoot).processes(options_.shareScanFor)) {
        const std::optional<QString> root = installRootOf(process.executable);
        if (!root) continue;
        found.push_back(instanceFor(process.pid, process.executable, *root));
    }
    return found;
}

std::optional<ResolveInstance> LinuxResolveLocator::find() {
    qint64 scan = 0;
    const std::vector<RunningProcess> processes =
        ProcessScan::SharedScan::of(options_.procRoot).processes(options_.shareScanFor, &scan);
    // Within one scan the answer can only differ by what the tool's folders became since the
    // first caller looked: the next scan looks again.
    const QString rules = options_.procRoot + QChar(0) + options_.knownRoots.join(QChar(0)) + QChar(0) +
                          QString::number(options_.trustedOwner) + QChar(0) + QString::number(options_.runningUser);
    {
        std::lock_guard guard(foundLock);
        const auto it = foundByRules().find(rules);
        if (it != foundByRules().end() && it->second.scan == scan) return it->second.found;
    }
    // The lock is not held during the file checks. Two threads may both work out the answer for
    // one scan; the later one simply overwrites the entry.
    std::optional<ResolveInstance> found;
    for (const RunningProcess& process : processes) {
        const std::optional<QString> root = installRootOf(process.executable);
        if (!root) continue;
        ++toolChecksMade;
        found = instanceFor(process.pid, process.executable, *root);
        // The list is sorted by pid, so the match with the lowest pid wins.
        break;
    }
    std::lock_guard guard(foundLock);
    // An empty answer is stored too, so later callers within the same scan do not search the list
    // again.
    foundByRules()[rules] = FoundInScan{scan, found};
    return found;
}

qint64 LinuxResolveLocator::toolChecks() { return toolChecksMade; }
