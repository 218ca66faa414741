#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// A running DaVinci Resolve as found among the processes.
struct ResolveInstance {
    qint64 pid = 0;
    QString executable;   // <install>/bin/resolve
    QString installRoot;  // <install>
    // <install>/libs/Fusion/fuscript when it may be run; none when it is not trusted.
    std::optional<QString> scriptingTool;
    // The tool's path when it was found but refused as not safe to run.
    std::optional<QString> refusedTool;

    bool operator==(const ResolveInstance&) const = default;
};

// Finds Resolve among the running processes.
class ResolveLocator {
public:
    virtual ~ResolveLocator() = default;
    // The first Resolve process, or none when Resolve is not running.
    virtual std::optional<ResolveInstance> find() = 0;
};

// Scans /proc for a process whose executable is <install>/bin/resolve. Its scripting tool is
// run only when the real file (links resolved), every folder above it and the folder that holds
// the link are owned by root or the running user and writable by nobody else (a shared folder
// with the sticky bit, such as /tmp, lets nobody replace what another user owns); otherwise
// it is refused. A tool that is not there at a known install root keeps its path, so the
// tracker can say it is missing.
class LinuxResolveLocator : public ResolveLocator {
public:
    struct Options {
        QString procRoot = QStringLiteral("/proc");
        QStringList knownRoots = {QStringLiteral("/opt/resolve")};
        unsigned trustedOwner = 0;            // root
        unsigned runningUser = unsigned(-1);  // the user running the app; -1: getuid()
        // A scan of the same folder made at most this many seconds ago is used again (the
        // tracker and the Resolve watcher poll about every 2 s and share one scan). 0: always
        // a new scan; executable links are read only for new processes either way.
        double shareScanFor = 0;
    };
    // How long the application's pollers share one scan.
    static constexpr double pollShare = 1.9;

    // Whether the tool at `path` may be run: its real path when it may; none when it is refused
    // (`refused` then tells so) or not there.
    std::optional<QString> safeTool(const QString& path, bool* refused = nullptr) const;

    // /proc, the default install root, scans shared for pollShare.
    LinuxResolveLocator();
    explicit LinuxResolveLocator(Options options);

    // Locators of the same folder and rules called for the same shared scan (the tracker and
    // the Resolve watcher, every 2 s) get one answer: its tool is checked once per scan.
    std::optional<ResolveInstance> find() override;
    // How often find() has checked the tool of the Resolve it found, in this process.
    static qint64 toolChecks();
    // Every Resolve process, by ascending pid.
    std::vector<ResolveInstance> findAll();

    // "<install>/libs/Fusion/fuscript", when it may be run for Resolve installed at `root`.
    std::optional<QString> scriptingToolFor(const QString& installRoot) const;
    // The instance of the process found, with its tool or the refused tool's path.
    ResolveInstance instanceFor(qint64 pid, const QString& executable, const QString& installRoot) const;
    // The install root of an executable path "<install>/bin/resolve", or none.
    static std::optional<QString> installRootOf(const QString& executable);
    static QString scriptingToolPath(const QString& installRoot);

private:
    bool isKnownRoot(const QString& installRoot) const;
    bool trustedEntry(const QString& path, bool folder) const;
    Options options_;
};

// A locator that reports what the test sets.
class FakeResolveLocator : public ResolveLocator {
public:
    std::optional<ResolveInstance> instance;
    std::optional<ResolveInstance> find() override { return instance; }
};
