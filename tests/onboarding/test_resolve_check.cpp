// The readiness check against a fake Resolve install: a real process of the fake Resolve
// executable found by the real process scan, and the statuses the tracker reports.

#include "onboarding/resolve_check.h"
#include "platform/resolve_locator.h"
#include "test_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

TrackerStatus statusOf(TrackState state, const QString& message) {
    TrackerStatus s;
    s.state = state;
    s.message = message;
    return s;
}

// An install root holding the fake Resolve as bin/resolve, the fake scripting tool, and
// optionally the desktop entry the installer writes.
class FakeInstall {
  public:
    explicit FakeInstall(const QString& folderName, const QString& desktopName = {}) {
        const QString base = QFileInfo(TestEnv::freshDir(QStringLiteral("install"))).canonicalFilePath();
        root = base + QLatin1Char('/') + folderName;
        QDir().mkpath(root + QStringLiteral("/bin"));
        QDir().mkpath(root + QStringLiteral("/libs/Fusion"));
        QFile::copy(QStringLiteral(TARNVELLE_FAKE_RESOLVE), root + QStringLiteral("/bin/resolve"));
        QFile::copy(QStringLiteral(TARNVELLE_FAKE_FUSCRIPT), root + QStringLiteral("/libs/Fusion/fuscript"));
        if (!desktopName.isEmpty()) {
            QDir().mkpath(root + QStringLiteral("/share"));
            QFile entry(root + QStringLiteral("/share/DaVinciResolve.desktop"));
            entry.open(QIODevice::WriteOnly);
            entry.write("[Desktop Entry]\nType=Application\nName=" + desktopName.toUtf8() +
                        "\nExec=/opt/resolve/bin/resolve\n[Desktop Action New]\nName=Studio Helper\n");
        }
    }
    ~FakeInstall() { stop(); }

    bool start() {
        process.start(root + QStringLiteral("/bin/resolve"), {});
        return process.waitForStarted();
    }
    void stop() {
        if (process.state() == QProcess::NotRunning) return;
        process.kill();
        process.waitForFinished();
    }
    // What the process scan finds of this install (other tests may run their own Resolve).
    std::optional<ResolveInstance> found() const {
        LinuxResolveLocator::Options options;
        options.knownRoots = {root};
        for (const ResolveInstance& instance : LinuxResolveLocator(options).findAll()) {
            if (instance.installRoot == root) return instance;
        }
        return std::nullopt;
    }

    QString root;
    QProcess process;
};

const TrackerStatus refusedStatus = statusOf(TrackState::error, TrackerMessages::cantReach);
const TrackerStatus waitingStatus = statusOf(TrackState::error, TrackerMessages::waiting);
const TrackerStatus idleStatus = statusOf(TrackState::idle, QStringLiteral("Idle"));

}  // namespace

TEST(ResolveCheck, MissingOrNotRunningIsNeverReady) {
    // No install at all, and an install whose Resolve is not running.
    EXPECT_EQ(ResolveReadiness::check(std::nullopt, idleStatus), ResolveCheck());
    FakeInstall install(QStringLiteral("resolve"));
    EXPECT_FALSE(install.found());
    const ResolveCheck answer = ResolveReadiness::check(install.found(), idleStatus);
    EXPECT_FALSE(answer.running);
    EXPECT_FALSE(answer.studio.has_value());
    EXPECT_FALSE(answer.scripting.has_value());
    EXPECT_FALSE(answer.allGood());
}

TEST(ResolveCheck, RunningResolveByStatusAndEdition) {
    FakeInstall plain(QStringLiteral("resolve"));
    FakeInstall studio(QStringLiteral("resolve-studio"));
    ASSERT_TRUE(plain.start());
    ASSERT_TRUE(studio.start());
    const std::optional<ResolveInstance> plainFound = plain.found();
    const std::optional<ResolveInstance> studioFound = studio.found();
    ASSERT_TRUE(plainFound);
    ASSERT_TRUE(studioFound);

    struct Case {
        const char* name;
        const std::optional<ResolveInstance>& resolve;
        TrackerStatus status;
        std::optional<bool> studio;
        std::optional<bool> scripting;
    };
    const Case cases[] = {
        // Answering wins over the names: a Resolve that answers is Studio.
        {"answering", plainFound, idleStatus, true, true},
        {"no project open", plainFound, statusOf(TrackState::off, TrackerMessages::noProject), true, true},
        // Refused: scripting false, the edition never concluded false.
        {"refused", plainFound, refusedStatus, std::nullopt, false},
        {"refused studio", studioFound, refusedStatus, true, false},
        // Not reported yet, still waiting, the tool missing: nothing decided about scripting.
        {"starting studio", studioFound, TrackerStatus(), true, std::nullopt},
        {"waiting", plainFound, waitingStatus, std::nullopt, std::nullopt},
        {"no tool", plainFound, statusOf(TrackState::error, TrackerMessages::noScriptingTool), std::nullopt,
         std::nullopt},
        {"other off", plainFound, statusOf(TrackState::off, TrackerMessages::resolveNotRunning), std::nullopt,
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ResolveCheck answer = ResolveReadiness::check(c.resolve, c.status);
        EXPECT_TRUE(answer.running);
        EXPECT_EQ(answer.studio, c.studio);
        EXPECT_EQ(answer.scripting, c.scripting);
        EXPECT_EQ(answer.allGood(), c.studio == true && c.scripting == true);
    }
}

TEST(ResolveCheck, TheStudioEditionIsReadFromTheInstallsNamesInAnyCase) {
    FakeInstall entry(QStringLiteral("resolve"), QStringLiteral("DaVinci Resolve STUDIO"));
    ResolveInstance resolve{1, entry.root + QStringLiteral("/bin/resolve"), entry.root, std::nullopt};
    EXPECT_TRUE(ResolveReadiness::candidateTexts(resolve).contains(QStringLiteral("DaVinci Resolve STUDIO")));
    EXPECT_EQ(ResolveReadiness::check(resolve, waitingStatus).studio, true);

    // The free edition's entry says nothing of Studio.
    FakeInstall free(QStringLiteral("resolve"), QStringLiteral("DaVinci Resolve"));
    resolve = {1, free.root + QStringLiteral("/bin/resolve"), free.root, std::nullopt};
    EXPECT_EQ(ResolveReadiness::check(resolve, waitingStatus).studio, std::nullopt);
    // Only the [Desktop Entry] group names the application.
    EXPECT_FALSE(ResolveReadiness::candidateTexts(resolve).contains(QStringLiteral("Studio Helper")));
}
