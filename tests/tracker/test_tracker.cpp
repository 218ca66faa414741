// The tracker end to end: a fake Resolve process found by the process scan, the real bridge
// running the fake scripting tool as a child, a real store, and the tracker's own thread.
#include "tracker/tracker.h"

#include "fake_tool.h"
#include "print_helpers.h"
#include "store/store.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>

namespace {

constexpr double T0 = 1773133200;  // 10 March 2026, 10:00 in Berlin

QByteArray answer(const QByteArray& project, const QByteArray& page) {
    return "TVL\x1f" + project + "\x1f" + page + "\x1f" + "false\n";
}

class Desk {
public:
    explicit Desk(const QString& name)
        : tool(name), store(TestEnv::freshDir(name + QStringLiteral("-db")) + QStringLiteral("/t.db")) {
        QDir().mkpath(tool.root() + QStringLiteral("/bin"));
        const QString exe = tool.root() + QStringLiteral("/bin/resolve");
        QFile::copy(QStringLiteral(TARNVELLE_FAKE_RESOLVE), exe);
        resolve.start(exe, {});
        resolve.waitForStarted();
        LinuxResolveLocator::Options options;
        options.knownRoots = {tool.root()};
        locator = std::make_unique<LinuxResolveLocator>(options);
        tool.scenario({QStringLiteral("watch 20 state")});
    }
    ~Desk() {
        if (resolve.state() != QProcess::NotRunning) {
            resolve.kill();
            resolve.waitForFinished();
        }
    }

    Tracker::Environment environment() {
        Tracker::Environment env;
        env.clock = [this] { return now.load(); };
        // Only the Resolve this test started counts (other tests may run their own).
        env.findResolve = [this]() -> std::optional<ResolveInstance> {
            for (const ResolveInstance& found : locator->findAll())
                if (found.pid == resolve.processId()) return found;
            return std::nullopt;
        };
        env.idleSeconds = [] { return std::optional<double>(0.0); };
        env.idleThreshold = [] { return 30.0; };
        return env;
    }

    // Waits until the bridge has parsed a line at the present instant, then moves the
    // clock on by one poll and polls.
    bool poll(Tracker& tracker, const QString& expectProject = QString()) {
        const bool fresh = QTest::qWaitFor(
            [&] {
                const auto latest = tracker.latestReading();
                return latest && latest->at == now.load() &&
                       (expectProject.isEmpty() || latest->project == expectProject);
            },
            20000);
        now = now.load() + 2;
        tracker.schedule();
        tracker.waitForQueue();
        QCoreApplication::sendPostedEvents();
        return fresh;
    }

    std::vector<SegmentRow> rows() { return store.segments(0, 4e9); }

    FakeTool tool;
    Store store;
    QProcess resolve;
    std::unique_ptr<LinuxResolveLocator> locator;
    std::atomic<double> now{T0};
};

}  // namespace

TEST(TrackerEndToEnd, RecordsPerProjectAndTaskAndStopsWithNoChildLeft) {
    Desk desk(QStringLiteral("e2e"));
    desk.tool.write(QStringLiteral("state"), answer("Film A", "edit"));
    Tracker tracker(desk.store, desk.environment());
    std::vector<TrackerStatus> statuses;
    tracker.setOnStatus([&](const TrackerStatus& s) { statuses.push_back(s); });

    tracker.schedule();  // launches the tool; nothing read yet, nothing reported
    tracker.waitForQueue();
    for (int i = 0; i < 70; ++i) ASSERT_TRUE(desk.poll(tracker)) << i;
    desk.tool.write(QStringLiteral("state"), answer("Film B", "color"));
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(desk.poll(tracker, QStringLiteral("Film B"))) << i;
    ASSERT_FALSE(statuses.empty());
    EXPECT_EQ(statuses.back().state, TrackState::active);
    EXPECT_EQ(statuses.back().project, QStringLiteral("Film B"));
    EXPECT_EQ(statuses.back().session.size(), 2u);

    const QList<qint64> launches = desk.tool.launches();
    ASSERT_EQ(launches.size(), 1);
    EXPECT_TRUE(processAlive(launches[0]));
    tracker.stop();
    EXPECT_FALSE(processAlive(launches[0]));

    const std::vector<SegmentRow> rows = desk.rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].project, QStringLiteral("Film A"));
    EXPECT_EQ(rows[0].category, Category::editing);
    EXPECT_EQ(rows[0].start, T0 + 2);
    EXPECT_GE(rows[0].end, T0 + 130);
    EXPECT_EQ(rows[0].reason, QStringLiteral("switch"));
    EXPECT_EQ(rows[1].project, QStringLiteral("Film B"));
    EXPECT_EQ(rows[1].category, Category::color);
    EXPECT_EQ(rows[1].start, rows[0].end + 2);
    EXPECT_EQ(rows[1].end, desk.now.load());
    EXPECT_EQ(rows[1].reason, QStringLiteral("stop"));

    // A poll after stop() starts nothing again.
    tracker.schedule();
    tracker.waitForQueue();
    EXPECT_EQ(desk.tool.launches().size(), 1);
}

TEST(TrackerEndToEnd, ResolveQuittingStopsTheToolAndReportsIt) {
    Desk desk(QStringLiteral("e2e-quit"));
    desk.tool.write(QStringLiteral("state"), answer("Film A", "fusion"));
    Tracker tracker(desk.store, desk.environment());
    std::vector<TrackerStatus> statuses;
    tracker.setOnStatus([&](const TrackerStatus& s) { statuses.push_back(s); });
    tracker.schedule();
    tracker.waitForQueue();
    // Past the first 120 s: quitting Resolve after a shorter visit keeps nothing of it.
    for (int i = 0; i < 62; ++i) ASSERT_TRUE(desk.poll(tracker));
    ASSERT_EQ(desk.tool.launches().size(), 1);
    const qint64 toolPid = desk.tool.launches()[0];

    desk.resolve.kill();
    desk.resolve.waitForFinished();
    desk.now = desk.now.load() + 2;
    tracker.schedule();
    tracker.waitForQueue();
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(processAlive(toolPid));
    ASSERT_FALSE(statuses.empty());
    EXPECT_EQ(statuses.back().state, TrackState::off);
    EXPECT_EQ(statuses.back().message, QStringLiteral("Resolve isn't running"));
    const std::vector<SegmentRow> rows = desk.rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].category, Category::fusion);
    EXPECT_EQ(rows[0].reason, QStringLiteral("stop"));
}

// The tool gave one answer and then only error lines; the scripting tool started after them
// reports that Resolve refuses scripting. The tracker starts it 8 s after the last reading,
// says so, and closes the segment instead of counting on the last good reading.
TEST(TrackerEndToEnd, AToolThatOnlyFailsIsReplacedAndItsSuccessorIsHeard) {
    Desk desk(QStringLiteral("e2e-errors"));
    desk.tool.scenario({QStringLiteral("line TVL\\eFilm A\\eedit\\efalse"), QStringLiteral("every 100 TVL\\eERR")}, 1);
    desk.tool.scenario({QStringLiteral("every 100 TVL\\eNORESOLVE")}, 2);
    Tracker tracker(desk.store, desk.environment());
    std::vector<TrackerStatus> statuses;
    tracker.setOnStatus([&](const TrackerStatus& s) { statuses.push_back(s); });
    tracker.schedule();
    tracker.waitForQueue();
    ASSERT_TRUE(desk.poll(tracker));  // T0 + 2: counting on Film A
    ASSERT_FALSE(statuses.empty());
    EXPECT_EQ(statuses.back().state, TrackState::active);

    // Error lines only, then the relaunch at T0 + 10 (more than 8 s after the reading of T0).
    for (int i = 0; i < 4; ++i) {
        desk.now = desk.now.load() + 2;
        tracker.schedule();
        tracker.waitForQueue();
        QCoreApplication::sendPostedEvents();
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return desk.tool.launches().size() == 2; }, 20000));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto latest = tracker.latestReading();
            return latest && latest->noResolve;
        },
        20000));
    desk.now = desk.now.load() + 2;
    tracker.schedule();
    tracker.waitForQueue();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(statuses.back().state, TrackState::error);
    EXPECT_EQ(statuses.back().message, TrackerMessages::cantReach);
    EXPECT_FALSE(tracker.openSegment());
    const std::vector<SegmentRow> rows = desk.rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_LE(rows[0].end, T0 + 10);
    tracker.stop();
}

TEST(TrackerEndToEnd, StartPollsAtOnceOnTheTrackerThread) {
    Store store(TestEnv::freshDir(QStringLiteral("e2e-start")) + QStringLiteral("/t.db"));
    Tracker::Environment env;
    env.clock = [] { return T0; };
    env.findResolve = [] { return std::optional<ResolveInstance>(); };
    env.idleSeconds = [] { return std::optional<double>(); };
    env.idleThreshold = [] { return 30.0; };
    std::atomic<QThread*> tickThread{nullptr};
    env.stopReading = [] {};
    env.reading = [](const QString&, double) { return std::optional<ResolveReader::Reading>(); };
    Tracker tracker(store, env);
    tracker.post([&] { tickThread = QThread::currentThread(); });
    std::vector<TrackerStatus> statuses;
    tracker.setOnStatus([&](const TrackerStatus& s) { statuses.push_back(s); });
    tracker.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !statuses.empty(); }, 20000));
    EXPECT_EQ(statuses[0].state, TrackState::off);
    EXPECT_EQ(statuses[0].at, T0);
    EXPECT_TRUE(statuses[0].idleUnavailable);  // no idle source answered
    ASSERT_NE(tickThread.load(), nullptr);
    EXPECT_EQ(tickThread.load()->objectName(), QStringLiteral("tarnvelle.tracker"));
    EXPECT_NE(tickThread.load(), QThread::currentThread());
    tracker.stop();
    EXPECT_EQ(Tracker::idleSeconds(), 0.0);  // no desktop here: unknown counts as present
}
