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

    bool operator==(const ResolveInstance&) const = default;
};

// Finds Resolve among the running processes.
class ResolveLocator {
public:
    virtual ~ResolveLocator() = default;
    // The first Resolve process, or none when Resolve is not running.
    virtual std::optional<ResolveInstance> find() = 0;
};

// Scans /proc for a process whose executable is <install>/bin/resolve. The scripting tool
// is taken from a known install root as it is; from any other install only when the file
// (symlinks resolved) is owned by the trusted owner (root) and writable by nobody else.
class LinuxResolveLocator : public ResolveLocator {
public:
    struct Options {
        QString procRoot = QStringLiteral("/proc");
        QStringList knownRoots = {QStringLiteral("/opt/resolve")};
        unsigned trustedOwner = 0;
        // A scan of the same folder made at most this many seconds ago is used again (the
        // tracker and the Resolve watcher poll about every 2 s and share one scan). 0: always
        // a new scan; executable links are read only for new processes either way.
        double shareScanFor = 0;
    };
    // How long the application's pollers share one scan.
    static constexpr double pollShare = 1.9;

    // /proc, the default install root, scans shared for pollShare.
    LinuxResolveLocator();
    explicit LinuxResolveLocator(Options options);

    std::optional<ResolveInstance> find() override;
    // Every Resolve process, by ascending pid.
    std::vector<ResolveInstance> findAll();

    // "<install>/libs/Fusion/fuscript", when it may be run for Resolve installed at `root`.
    std::optional<QString> scriptingToolFor(const QString& installRoot) const;
    // The install root of an executable path "<install>/bin/resolve", or none.
    static std::optional<QString> installRootOf(const QString& executable);
    static QString scriptingToolPath(const QString& installRoot);

private:
    bool isKnownRoot(const QString& installRoot) const;
    Options options_;
};

// A locator that reports what the test sets.
class FakeResolveLocator : public ResolveLocator {
public:
    std::optional<ResolveInstance> instance;
    std::optional<ResolveInstance> find() override { return instance; }
};
