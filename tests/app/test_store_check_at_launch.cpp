// The database's page check at launch runs on a thread of its own: the window shows at once,
// what the tracker counts meanwhile waits in memory and lands once the check has passed, and a
// damaged file is reported as at opening and never written.

#include "test_controller_fixture.h"

#include <QFile>

#include <sqlite3.h>

#include <future>
#include <thread>

namespace {

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class StoreCheckAtLaunch : public ControllerTest {
protected:
    void SetUp() override {
        ControllerTest::SetUp();
        Settings::shared().setShowWithResolve(false);
        Settings::shared().setMode(Mode::full);
        path = dir + QStringLiteral("/tracker.db");
        Store store(path);
        for (int i = 0; i < 3000; ++i)
            store.insertSegment(QStringLiteral("Project %1").arg(i % 40), Category::editing, 1.7e9 + i * 100.0,
                                1.7e9 + i * 100.0 + 50);
    }

    void TearDown() override {
        open();  // a test that failed early must not leave the check waiting
        ControllerTest::TearDown();
    }

    // Launches with the check on its thread, stopped at the gate until open().
    void launchChecking(bool whenAsked = false) {
        AppControllerOptions o = options();
        o.checkStoreInBackground = true;
        o.storeCheckWhenAsked = whenAsked;
        o.beforeStoreCheck = [this] {
            checkThread = std::this_thread::get_id();
            gate.wait();
        };
        controller = std::make_unique<AppController>(std::move(o));
        controller->applicationWillFinishLaunching({});
        controller->applicationDidFinishLaunching();
        QCoreApplication::processEvents();
    }

    void open() {
        if (!opened) gateOpen.set_value();
        opened = true;
    }

    // Lets the check run and waits, in the event loop, for its answer to reach the controller.
    void openAndWaitForTheAnswer() {
        open();
        while (controller->store.checkPending()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        controller->tracker().waitForQueue();
    }

    // One poll of the tracker while Resolve shows `project`, `seconds` after the last.
    void tick(double seconds) {
        nowValue += seconds;
        controller->tracker().tick(true, fuscript, 0, 30, nowValue);
        QCoreApplication::processEvents();
    }

    qint64 rowsOf(const char* project) {
        sqlite3* db = nullptr;
        sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* st = nullptr;
        qint64 n = -1;
        if (sqlite3_prepare_v2(db, "SELECT count(*) FROM segments WHERE project=?", -1, &st, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(st, 1, project, -1, SQLITE_TRANSIENT);
            if (sqlite3_step(st) == SQLITE_ROW) n = sqlite3_column_int64(st, 0);
        }
        sqlite3_finalize(st);
        sqlite3_close_v2(db);
        return n;
    }

    QString path;
    const QString fuscript = QStringLiteral("/opt/resolve/libs/Fusion/fuscript");
    std::promise<void> gateOpen;
    std::shared_future<void> gate = gateOpen.get_future().share();
    bool opened = false;
    std::thread::id checkThread;
};

}  // namespace

TEST_F(StoreCheckAtLaunch, TheWindowShowsAtOnceAndTheTrackedTimeLandsAfterTheCheck) {
    resolveShows = QStringLiteral("Music Video");
    launchChecking();
    ASSERT_TRUE(controller->launched());
    EXPECT_TRUE(alerts.empty());
    ASSERT_TRUE(controller->window);
    EXPECT_TRUE(controller->window->isVisible());
    ASSERT_TRUE(controller->store.checkPending());
    // The history shows while the check waits.
    EXPECT_EQ(controller->store.segments(0, 4e9).size(), 3000u);

    const double first = nowValue;
    controller->tracker().waitForQueue();
    tick(2);
    tick(2);
    // Counted, kept in memory, not yet in the file, and not shown as a failure to save.
    const std::optional<Tracker::OpenSegment> open = controller->tracker().openSegment();
    ASSERT_TRUE(open.has_value());
    EXPECT_EQ(open->id, 0);
    EXPECT_EQ(rowsOf("Music Video"), 0);
    EXPECT_FALSE(model().status().notSaved.has_value());

    openAndWaitForTheAnswer();
    EXPECT_NE(checkThread, std::thread::id());
    EXPECT_NE(checkThread, std::this_thread::get_id());
    EXPECT_TRUE(alerts.empty());
    EXPECT_TRUE(controller->store.isUsable());
    EXPECT_EQ(rowsOf("Music Video"), 1);
    const std::vector<SegmentRow> rows = controller->store.segments(first - 1, nowValue + 1);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].project, "Music Video");
    EXPECT_DOUBLE_EQ(rows[0].start, first);
    EXPECT_DOUBLE_EQ(rows[0].end, nowValue);

    // Counting goes on into that row; at the end nothing counted is missing.
    tick(2);
    controller->applicationWillTerminate();
    const std::vector<SegmentRow> after = controller->store.segments(first - 1, nowValue + 1);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_DOUBLE_EQ(after[0].end, nowValue);
}

TEST_F(StoreCheckAtLaunch, QuittingBeforeTheCheckAnswersWaitsForItAndKeepsTheCount) {
    resolveShows = QStringLiteral("Brand Spot");
    launchChecking();
    const double first = nowValue;
    controller->tracker().waitForQueue();
    tick(2);
    open();
    controller->applicationWillTerminate();
    const std::vector<SegmentRow> rows = controller->store.segments(first - 1, nowValue + 1);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].project, "Brand Spot");
    EXPECT_DOUBLE_EQ(rows[0].start, first);
    EXPECT_DOUBLE_EQ(rows[0].end, nowValue);
    EXPECT_EQ(rows[0].reason, std::optional<QString>(QStringLiteral("stop")));
}

TEST_F(StoreCheckAtLaunch, ADamagedFileIsReportedWhenTheCheckAnswersAndNeverWritten) {
    QByteArray bytes = bytesOf(path);
    ASSERT_GT(bytes.size(), 100 * 1024);
    for (qsizetype i = bytes.size() / 3; i < bytes.size() / 3 + 3 * 4096; ++i) bytes[i] = char(0xA5 ^ i);
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    struct Case {
        const char* name;
        int button;  // "Quit" or "Continue Anyway"
        int terminations;
    };
    for (const Case& c : {Case{"quit", 0, 1}, Case{"continue anyway", 1, 0}}) {
        SCOPED_TRACE(c.name);
        alerts.clear();
        terminations = 0;
        gateOpen = std::promise<void>();
        gate = gateOpen.get_future().share();
        opened = false;
        answer.button = c.button;
        resolveShows = QStringLiteral("Wedding Film");
        launchChecking();
        ASSERT_TRUE(controller->launched());
        EXPECT_TRUE(controller->window->isVisible());
        EXPECT_TRUE(alerts.empty());
        controller->tracker().waitForQueue();
        tick(2);
        controller->handleStatus(statusFor("Wedding Film"));  // registers the project: refused
        controller->store.addClient("Acme", 10);

        openAndWaitForTheAnswer();
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0].title, "Tarnvelle can't open its database");
        EXPECT_TRUE(alerts[0].message.startsWith(
            QStringLiteral("The file “%1” is damaged. Tarnvelle has left it as it is.").arg(path)));
        EXPECT_EQ(terminations, c.terminations);
        EXPECT_FALSE(controller->store.isUsable());
        EXPECT_EQ(controller->store.openProblem(), Store::OpenProblem::damaged);
        tick(2);
        controller->applicationWillTerminate();
        controller.reset();
        EXPECT_EQ(bytesOf(path), bytes);
    }
}

// The application starts the check once its window is on screen: until then it does not run,
// and quitting before it was started runs it there and then, keeping what was counted.
TEST_F(StoreCheckAtLaunch, ACheckHeldUntilAskedRunsWhenAskedOrAtQuit) {
    for (const bool asked : {true, false}) {
        SCOPED_TRACE(asked ? "asked" : "quit first");
        const char* project = asked ? "Teaser" : "Trailer";
        resolveShows = QString::fromLatin1(project);
        launchChecking(true);
        open();
        const double first = nowValue;
        controller->tracker().waitForQueue();
        tick(2);
        for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
        EXPECT_EQ(checkThread, std::thread::id()) << "not started";
        EXPECT_TRUE(controller->store.checkPending());
        EXPECT_EQ(rowsOf(project), 0);
        if (asked) {
            controller->startStoreCheck();
            while (controller->store.checkPending()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            controller->tracker().waitForQueue();
            EXPECT_NE(checkThread, std::thread::id());
            EXPECT_EQ(rowsOf(project), 1);
        }
        controller->applicationWillTerminate();
        EXPECT_FALSE(controller->store.checkPending());
        std::vector<SegmentRow> rows = controller->store.segments(first - 1, nowValue + 1);
        std::erase_if(rows, [&](const SegmentRow& r) { return r.project != QString::fromLatin1(project); });
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_DOUBLE_EQ(rows[0].start, first);
        EXPECT_DOUBLE_EQ(rows[0].end, nowValue);
        controller.reset();
        checkThread = {};
    }
}
