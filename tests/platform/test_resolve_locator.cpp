/*
 * Checks how a running Resolve is found through /proc and when the scripting tool of its install
 * is accepted. Most tests build a folder of fake process entries, an install folder, or both, hand
 * them to LinuxResolveLocator through its Options, and compare the ResolveInstance that comes
 * back. One test starts a real process and scans the real /proc. The SharedProcessScan tests use
 * counters of link reads, scans and tool checks to show what is reused between callers. Those
 * counters outlive a locator, so a test needs either a process folder not scanned before or a
 * difference from an earlier reading.
 */
#include "platform/process_scan.h"
#include "platform/resolve_locator.h"

#include "test_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A fake /proc: one folder per pid holding an "exe" link to the given path.
QString fakeProc(const std::vector<std::pair<QString, QString>>& entries) {
    // Names are used as they come, so an entry that is no pid, such as "self", can be planted as
    // well.
    const QString root = TestEnv::freshDir(QStringLiteral("proc"));
    for (const auto& [pid, exe] : entries) {
        QDir().mkpath(root + QLatin1Char('/') + pid);
        // A symbolic link may point to a file that does not exist, so entries can name
        // /opt/resolve on a machine without it.
        QFile::link(exe, root + QLatin1Char('/') + pid + QStringLiteral("/exe"));
    }
    return root;
}

// <root>/libs/Fusion/fuscript as a real file with the given mode.
QString installTool(const QString& root, mode_t mode) {
    // The folders get their mode from the umask. A test that needs a folder with other rights
    // changes it after this call.
    QDir().mkpath(root + QStringLiteral("/libs/Fusion"));
    const QString tool = root + QStringLiteral("/libs/Fusion/fuscript");
    QFile file(tool);
    file.open(QIODevice::WriteOnly);
    file.write("#!/bin/sh\n");
    // Closed before the chmod in the next step, which sets the mode exactly; a mode given when a
    // file is created would be cut down by the umask, and 0757 could lose its write bit for
    // others.
    file.close();
    ::chmod(QFile::encodeName(tool).constData(), mode);
    return tool;
}

}  // namespace

// The root is what is left once /bin/resolve is taken off an absolute path, spaces included. A
// longer file name, a folder other than bin, a relative path and an empty one all give no root.
TEST(ResolveLocator, InstallRootOfAnExecutable) {
    const std::vector<std::pair<QString, std::optional<QString>>> cases = {
        {"/opt/resolve/bin/resolve", QStringLiteral("/opt/resolve")},
        {"/home/me/DaVinci Resolve/bin/resolve", QStringLiteral("/home/me/DaVinci Resolve")},
        {"/opt/resolve/bin/resolve.bak", std::nullopt},
        {"/opt/resolve/libs/resolve", std::nullopt},
        {"/usr/bin/bash", std::nullopt},
        {"bin/resolve", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [exe, root] : cases)
        EXPECT_EQ(LinuxResolveLocator::installRootOf(exe), root) << exe.toStdString();
}

// Pids are compared as numbers: 45 comes before 120, although as text "120" would sort first. Pid
// 9 is lower still but has no bin folder above its file, and "self" is no pid. The kernel adds "
// (deleted)" to the link when a running program's file has been removed, for instance by an
// update, and the suffix has to be gone from the reported executable.
TEST(ResolveLocator, FindsTheFirstResolveProcessByPid) {
    LinuxResolveLocator::Options options;
    options.procRoot = fakeProc({
        {"17", "/usr/bin/bash"},
        {"120", "/srv/other/bin/resolve"},
        {"9", "/srv/x/resolve"},
        {"45", "/opt/resolve/bin/resolve (deleted)"},
        {"self", "/opt/resolve/bin/resolve"},
    });
    LinuxResolveLocator locator(options);
    const std::optional<ResolveInstance> found = locator.find();
    ASSERT_TRUE(found);
    EXPECT_EQ(found->pid, 45);
    EXPECT_EQ(found->executable, QStringLiteral("/opt/resolve/bin/resolve"));
    EXPECT_EQ(found->installRoot, QStringLiteral("/opt/resolve"));
    // The test creates no such file and leaves knownRoots at its default. The path is expected all
    // the same, as for the known root without a tool in the trust test below.
    EXPECT_EQ(found->scriptingTool, QStringLiteral("/opt/resolve/libs/Fusion/fuscript"));

    const std::vector<ResolveInstance> all = locator.findAll();
    // Stops the test on a wrong size, since the lines below index the second element.
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[1].pid, 120);
    EXPECT_FALSE(all[1].scriptingTool);  // not a known install and no trusted tool there
}

// Two ways to find nothing: a process folder without Resolve in it, and a folder that does not
// exist. Both have to end in an empty result rather than an error.
TEST(ResolveLocator, NothingRunningOrNoProcFolder) {
    LinuxResolveLocator::Options options;
    options.procRoot = fakeProc({{"3", "/usr/bin/bash"}});
    EXPECT_FALSE(LinuxResolveLocator(options).find());
    options.procRoot = TestEnv::freshDir(QStringLiteral("proc-missing")) + QStringLiteral("/none");
    EXPECT_FALSE(LinuxResolveLocator(options).find());
    EXPECT_TRUE(ProcessScan::runningProcesses(options.procRoot).empty());
}

TEST(ResolveLocator, FindsARealResolveProcess) {
    // /proc shows the resolved path of an executable. Were the test folder reached through a link,
    // comparing against the unresolved path would fail.
    const QString root = QFileInfo(TestEnv::freshDir(QStringLiteral("real-resolve"))).canonicalFilePath();
    QDir().mkpath(root + QStringLiteral("/bin"));
    const QString exe = root + QStringLiteral("/bin/resolve");
    // QFile::copy takes the permissions along, so the copy can be executed.
    ASSERT_TRUE(QFile::copy(QStringLiteral(TARNVELLE_FAKE_RESOLVE), exe));
    QProcess resolve;
    resolve.start(exe, {});
    // The pid is known and the new program is in place only after this, so a scan made earlier
    // could miss it.
    ASSERT_TRUE(resolve.waitForStarted());

    const std::vector<RunningProcess> processes = ProcessScan::runningProcesses();
    EXPECT_NE(std::find(processes.begin(), processes.end(), RunningProcess{resolve.processId(), exe}),
              processes.end());
    LinuxResolveLocator::Options options;
    // No fuscript is installed under this root. Making the root a known one is what lets the tool
    // path below be reported.
    options.knownRoots = {root};
    bool found = false;
    for (const ResolveInstance& instance : LinuxResolveLocator(options).findAll()) {
        // The real /proc may hold other Resolve processes, so they are passed over by pid. The
        // flag makes the test fail if the loop never meets ours.
        if (instance.pid != resolve.processId()) continue;
        found = true;
        EXPECT_EQ(instance.installRoot, root);
        EXPECT_EQ(instance.scriptingTool, root + QStringLiteral("/libs/Fusion/fuscript"));
    }
    EXPECT_TRUE(found);
    // Ended and waited for here, so that the QProcess destructor does not meet a process that is
    // still running.
    resolve.kill();
    resolve.waitForFinished();
}

TEST(ResolveLocator, AToolOutsideAKnownInstallMustBeOwnedByTheTrustedOwnerAndWritableByNoOneElse) {
    const QString base = QFileInfo(TestEnv::freshDir(QStringLiteral("trust"))).canonicalFilePath();
    LinuxResolveLocator::Options options;
    options.knownRoots = {base + QStringLiteral("/known")};
    // The files made below belong to the user running the tests, so that user has to be the
    // trusted owner for the 0755 case to pass.
    options.trustedOwner = ::getuid();
    const LinuxResolveLocator locator(options);

    struct Case {
        const char* name;
        mode_t mode;
        bool accepted;
    };
    // Only the write bits differ: 0755 lets just the owner write, 0775 adds the group's bit 020,
    // and 0757 adds the others' bit 002. Either extra bit is enough for a refusal.
    for (const Case& c : {Case{"owner only", 0755, true}, Case{"group writable", 0775, false},
                          Case{"others writable", 0757, false}}) {
        // Each case gets its own folder, "group writable" becoming group-writable, so no mode is
        // left over from the case before.
        const QString root = base + QLatin1Char('/') + QLatin1String(c.name).toString().replace(' ', '-');
        const QString tool = installTool(root, c.mode);
        EXPECT_EQ(locator.scriptingToolFor(root), c.accepted ? std::optional(tool) : std::nullopt) << c.name;
    }

    // Owned by someone else.
    LinuxResolveLocator::Options strict = options;
    // Both ids have to move away from the file's owner. Ownership by the running user can be
    // enough too, as the test that checks the tool once per scan shows by setting runningUser
    // alone.
    strict.trustedOwner = ::getuid() + 1;
    strict.runningUser = ::getuid() + 1;
    const QString owned = base + QStringLiteral("/owned");
    installTool(owned, 0755);
    EXPECT_FALSE(LinuxResolveLocator(strict).scriptingToolFor(owned));

    // A link is judged, and run, by the file it points to.
    const QString target = installTool(base + QStringLiteral("/target"), 0755);
    const QString linked = base + QStringLiteral("/linked");
    QDir().mkpath(linked + QStringLiteral("/libs/Fusion"));
    QFile::link(target, linked + QStringLiteral("/libs/Fusion/fuscript"));
    // The answer is the resolved target, not the path of the link. The comparison works because
    // base was made canonical at the top.
    EXPECT_EQ(locator.scriptingToolFor(linked), target);

    // Outside the known roots a tool that does not exist gives no path, unlike the known install
    // that follows.
    EXPECT_FALSE(locator.scriptingToolFor(base + QStringLiteral("/missing")));
    // A known install whose tool is missing keeps its path: the tracker says it is missing.
    EXPECT_EQ(locator.scriptingToolFor(base + QStringLiteral("/known")),
              base + QStringLiteral("/known/libs/Fusion/fuscript"));
}

TEST(SharedProcessScan, ReadsTheLinksOfNewProcessesOnlyAndSharesRecentScans) {
    const QString root = fakeProc({{"10", "/usr/bin/editor"}, {"20", "/opt/resolve/bin/resolve"}, {"30", ""}});
    QFile::remove(root + QStringLiteral("/30/exe"));  // a process whose link cannot be read
    // The same root gives the same object, so the counters read below belong to this folder alone.
    ProcessScan::SharedScan& scan = ProcessScan::SharedScan::of(root);
    EXPECT_EQ(&scan, &ProcessScan::SharedScan::of(root));
    const std::vector<RunningProcess> both = {{10, "/usr/bin/editor"}, {20, "/opt/resolve/bin/resolve"}};

    // An age of 0 accepts no earlier result, so each such call scans anew.
    EXPECT_EQ(scan.processes(0), both);
    EXPECT_EQ(scan.processes(0), both);  // a second sighting reads the links once more
    const qint64 linksAfterTwo = scan.linksRead();
    // Three entries in two scans make 3 * 2 = 6 reads. The attempt for pid 30 counts as well,
    // although it has no link to read.
    EXPECT_EQ(linksAfterTwo, 6);

    // From the third scan on a known process costs no link read at all: pointing its link
    // elsewhere shows nothing, since a running process cannot change its file without exec.
    QFile::remove(root + QStringLiteral("/10/exe"));
    QFile::link(QStringLiteral("/usr/bin/other"), root + QStringLiteral("/10/exe"));
    EXPECT_EQ(scan.processes(0), both);
    EXPECT_EQ(scan.linksRead(), linksAfterTwo);

    // A pid used again by a new process has a new /proc entry: its link is read.
    QDir().mkpath(root + QStringLiteral("/new20"));
    QFile::link(QStringLiteral("/usr/bin/shell"), root + QStringLiteral("/new20/exe"));
    QDir(root + QStringLiteral("/20")).removeRecursively();
    QDir(root).rename(QStringLiteral("new20"), QStringLiteral("20"));
    QDir(root + QStringLiteral("/30")).removeRecursively();
    const std::vector<RunningProcess> replaced = {{10, "/usr/bin/editor"}, {20, "/usr/bin/shell"}};
    EXPECT_EQ(scan.processes(0), replaced);
    // Only the new pid 20 is read, 6 + 1 = 7. Pid 10 still shows the editor although its link now
    // names another file.
    EXPECT_EQ(scan.linksRead(), linksAfterTwo + 1);

    // Callers within the sharing age get the last scan; a quit process is gone from the next one.
    const qint64 scans = scan.scans();
    QDir(root + QStringLiteral("/10")).removeRecursively();
    // An age of 3600 accepts the last scan, so the list still holds pid 10, whose folder is
    // already gone. The call with 0 after it scans and leaves only pid 20.
    EXPECT_EQ(scan.processes(3600), replaced);
    EXPECT_EQ(scan.scans(), scans);
    EXPECT_EQ(scan.processes(0), (std::vector<RunningProcess>{{20, "/usr/bin/shell"}}));
}

TEST(SharedProcessScan, TheApplicationsLocatorsShareOneScan) {
    const QString root = fakeProc({{"7", "/opt/resolve/bin/resolve"}});
    LinuxResolveLocator::Options options;
    options.procRoot = root;
    options.shareScanFor = LinuxResolveLocator::pollShare;
    // Each locator has its own copy of the options; the equal procRoot is what leads both to one
    // scan.
    LinuxResolveLocator tracker(options), watcher(options);
    ASSERT_TRUE(tracker.find());
    ASSERT_TRUE(watcher.find());
    // Exactly 1 is right only because this root was not scanned earlier in the same process.
    EXPECT_EQ(ProcessScan::SharedScan::of(root).scans(), 1);
}

// The tracker and the Resolve watcher both look for Resolve every 2 s: the tool's folders are
// checked once per scan, not once per caller, and again with the next scan.
TEST(SharedProcessScan, TheApplicationsLocatorsCheckTheToolOncePerScan) {
    const QString install = TestEnv::freshDir(QStringLiteral("checked-once"));
    installTool(install, 0755);
    QDir().mkpath(install + QStringLiteral("/bin"));
    const QString root = fakeProc({{"9", install + QStringLiteral("/bin/resolve")}});
    LinuxResolveLocator::Options options;
    options.procRoot = root;
    options.runningUser = ::getuid();
    // Long enough that a slow test run does not bring a second scan in between.
    options.shareScanFor = 3600;
    LinuxResolveLocator tracker(options), watcher(options);

    // The counter belongs to the class, not to a locator, and earlier tests have raised it. Only
    // differences from this value mean something.
    const qint64 before = LinuxResolveLocator::toolChecks();
    const std::optional<ResolveInstance> first = tracker.find();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->scriptingTool);
    EXPECT_EQ(watcher.find(), first);
    EXPECT_EQ(tracker.find(), first);
    // Three calls from two locators, one check of the tool.
    EXPECT_EQ(LinuxResolveLocator::toolChecks(), before + 1);

    // Other rules are answered for themselves.
    LinuxResolveLocator::Options stricter = options;
    stricter.runningUser = ::getuid() + 1;
    stricter.trustedOwner = ::getuid() + 1;
    // The scan is still shared, but the kept answer was given for other owners, so the tool is
    // checked once more. The process is still found; its tool moves from scriptingTool to
    // refusedTool.
    const std::optional<ResolveInstance> refused = LinuxResolveLocator(stricter).find();
    ASSERT_TRUE(refused);
    EXPECT_FALSE(refused->scriptingTool);
    EXPECT_TRUE(refused->refusedTool);
    EXPECT_EQ(LinuxResolveLocator::toolChecks(), before + 2);

    // A new scan looks at the tool again: made writable by others, it is refused at once.
    options.shareScanFor = 0;
    ::chmod(QFile::encodeName(install + QStringLiteral("/libs/Fusion/fuscript")).constData(), 0777);
    // With an age of 0 this call scans again, and the kept answer goes with the old scan. That
    // brings the third check, which sees mode 0777.
    const std::optional<ResolveInstance> again = LinuxResolveLocator(options).find();
    ASSERT_TRUE(again);
    EXPECT_FALSE(again->scriptingTool);
    EXPECT_EQ(LinuxResolveLocator::toolChecks(), before + 3);
}

// Six installs are each judged twice, once as a known root and once as a found one, with the same
// result expected. Being known helps only a tool that is missing; one that exists has to pass the
// rule.
TEST(ResolveLocator, OneRuleForEveryInstallTheToolAndEveryFolderAboveIt) {
    const QString base = QFileInfo(TestEnv::freshDir(QStringLiteral("path-rule"))).canonicalFilePath();
    const auto setMode = [](const QString& path, mode_t mode) { ::chmod(QFile::encodeName(path).constData(), mode); };
    const QString good = base + QStringLiteral("/good");
    const QString writableTool = base + QStringLiteral("/writable-tool");
    const QString writableFolder = base + QStringLiteral("/writable-folder");
    const QString foreignOwner = base + QStringLiteral("/foreign-owner");
    const QString linkIntoOpen = base + QStringLiteral("/link-into-open");
    const QString stickyShared = base + QStringLiteral("/sticky");
    installTool(good, 0755);
    installTool(writableTool, 0757);
    installTool(writableFolder, 0755);
    // The tool itself keeps 0755, but whoever can write to libs could put another Fusion folder in
    // its place.
    setMode(writableFolder + QStringLiteral("/libs"), 0777);
    const QString foreignTool = installTool(foreignOwner, 0755);
    // Giving a file to another user needs root's rights, so the test has to run with them. The new
    // owner must differ from runningUser, or the case would be accepted.
    ASSERT_EQ(::chown(QFile::encodeName(foreignTool).constData(), ::getuid() + 4242, ::getgid()), 0);
    // A link from a trusted folder into a folder anyone may write to.
    const QString open = base + QStringLiteral("/open");
    const QString target = installTool(open, 0755);
    setMode(open + QStringLiteral("/libs/Fusion"), 0777);
    // The folders around the link keep their ordinary modes, so the refusal can only come from the
    // folder of the target.
    QDir().mkpath(linkIntoOpen + QStringLiteral("/libs/Fusion"));
    QFile::link(target, linkIntoOpen + QStringLiteral("/libs/Fusion/fuscript"));
    // A shared folder with the sticky bit: nobody can replace what another user owns in it.
    installTool(stickyShared, 0755);
    // 01777 is 0777 plus the sticky bit 01000. That one bit separates this accepted case from the
    // refused writable-folder one.
    setMode(stickyShared + QStringLiteral("/libs"), 01777);

    struct Case {
        QString root;
        bool accepted;
    };
    const Case cases[] = {{good, true},          {writableTool, false}, {writableFolder, false},
                          {foreignOwner, false}, {linkIntoOpen, false}, {stickyShared, true}};
    for (const bool known : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE((c.root + (known ? " known" : " found")).toStdString());
            LinuxResolveLocator::Options options;
            options.knownRoots = known ? QStringList{c.root} : QStringList{};
            options.runningUser = ::getuid();
            const LinuxResolveLocator locator(options);
            // Called directly with a made-up pid, so no process and no scan are involved.
            const ResolveInstance instance = locator.instanceFor(7, c.root + "/bin/resolve", c.root);
            EXPECT_EQ(instance.scriptingTool.has_value(), c.accepted);
            EXPECT_EQ(instance.refusedTool.has_value(), !c.accepted);
            // The refused path is built from the install root. For link-into-open it is therefore
            // the link, not the target in the open folder.
            if (!c.accepted) { EXPECT_EQ(*instance.refusedTool, LinuxResolveLocator::scriptingToolPath(c.root)); }
        }
    }
}
