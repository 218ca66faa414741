// "Reset…" on the settings page through the real controller: a backup that cannot be
// written leaves the data, the tracker's open segment and the notes windows as they were;
// a reset that worked leaves the tracker no row of the old database to write to.

#include "app/app_controller.h"
#include "foundation/settings.h"
#include "model/app_model.h"
#include "test_env.h"
#include "ui/kit/animations.h"
#include "ui/settings/settings_page.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <deque>

// Runs the reset from a click on the page's button down to the database, with the outside inputs
// replaced: a clock the tests move by hand, a fixed reading of one project, and queued answers to
// the alerts. A test first tracks some time, then builds the page over the controller's model,
// calls pressReset, and reads the outcome from the recorded alerts, the tracker and the store. The
// lambdas hold the fixture pointer, so now, alerts and answers are shared by the controller and
// the test body.
class SettingsReset : public ::testing::Test {
  protected:
    void SetUp() override {
        Settings::shared().resetForTesting();
        Animations::setEnabled(false);
        QDir data(QFileInfo(Store::defaultPath()).absolutePath());
        // The clock starts at the same value in every test and backup names carry its time, so a
        // folder left by an earlier run would stand in the way of a later backup.
        for (const QString& name : data.entryList({QStringLiteral("Backup before *")}, QDir::AllEntries))
            if (!QDir(data.filePath(name)).removeRecursively()) data.remove(name);
        AppControllerOptions o;
        o.storePath = TestEnv::freshDir(QStringLiteral("reset")) + QStringLiteral("/test.db");
        o.clock = [this] { return now; };
        Tracker::Environment& env = o.trackerEnvironment;
        env.clock = [this] { return now; };
        env.findResolve = []() -> std::optional<ResolveInstance> {
            return ResolveInstance{1, QStringLiteral("/opt/resolve/bin/resolve"), QStringLiteral("/opt/resolve"),
                                   QStringLiteral("/opt/resolve/libs/Fusion/fuscript")};
        };
        env.idleSeconds = [] { return std::optional<double>(0.0); };
        env.idleThreshold = [] { return 30.0; };
        env.isExecutable = [](const QString&) { return true; };
        env.reading = [](const QString&, double at) -> std::optional<ResolveReader::Reading> {
            return ResolveReader::Reading{QStringLiteral("Harbour Film"), QStringLiteral("edit"), false, false, at};
        };
        env.stopReading = [] {};
        // Records each alert before answering it, so the tests can count them. Once the queue is
        // empty the answer is a default AlertAnswer, which is what the result message after
        // pressReset's two answers gets.
        o.questions.alert = [this](const AlertSpec& spec) {
            alerts.push_back(spec);
            AlertAnswer a;
            if (!answers.empty()) {
                a = answers.front();
                answers.pop_front();
            }
            return a;
        };
        o.terminate = [] {};
        o.settleIn = [] { return false; };
        o.resolveRunning = [] { return true; };
        o.statusItemEnabled = false;
        controller = std::make_unique<AppController>(o);
        controller->store.setClock([this] { return now; });
        Settings::shared().setOnboarded(true);
        controller->applicationWillFinishLaunching({});
        controller->applicationDidFinishLaunching();
        QApplication::processEvents();
    }
    void TearDown() override {
        controller->applicationWillTerminate();
        controller.reset();
        // Deferred deletions are sent by hand because no event loop runs here to do it. The
        // settings are cleared after that, once the controller that uses them has gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Settings::shared().resetForTesting();
    }

    // Two ticks a few seconds apart: the tracker opens and lengthens one segment.
    void track() {
        Tracker& t = controller->tracker();
        for (int i = 0; i < 2; ++i) {
            t.tick(true, QStringLiteral("/opt/resolve/libs/Fusion/fuscript"), 0, 30, now);
            now += 4;
        }
    }
    // Queues both answers before the click, since the questions come up while it is handled:
    // button 0 for the first, button 0 and the typed word for the second. The page must exist by
    // then.
    void pressReset() {
        AlertAnswer yes;
        yes.button = 0;
        answers.push_back(yes);
        AlertAnswer word = yes;
        word.fieldText = QStringLiteral("reset");
        answers.push_back(word);
        QTest::mouseClick(page->resetButton(), Qt::LeftButton, {}, page->resetButton()->rect().center());
        QApplication::processEvents();
    }

    double now = 1'780'000'000;
    std::vector<AlertSpec> alerts;
    std::deque<AlertAnswer> answers;
    std::unique_ptr<AppController> controller;
    std::unique_ptr<SettingsPage> page;
};

TEST_F(SettingsReset, AFailedBackupLeavesEverythingAsItWas) {
    Store& store = controller->store;
    const QString project = QStringLiteral("Harbour Film");
    track();
    store.setNote(project, QStringLiteral("Client wants the long cut"));
    controller->openNotes(project);
    const auto open = controller->tracker().openSegment();
    ASSERT_TRUE(open.has_value());
    const double total = store.projectTotals(project, 0, now + 1)[Category::editing];

    // A folder stands where the backup file would go, so it cannot be written.
    const QString stamp = QDateTime::fromSecsSinceEpoch(qint64(now)).toString(QStringLiteral("yyyy-MM-dd HHmmss"));
    // The stamp has whole seconds, so the clock must not move between here and the press. The
    // inner folder x keeps the blocking folder from being empty.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(Store::defaultPath()).absolutePath() + QStringLiteral("/Backup before reset ") +
                              stamp + QStringLiteral(".db/x")));

    page = std::make_unique<SettingsPage>(&controller->model());
    pressReset();
    ASSERT_EQ(alerts.size(), 3u);
    EXPECT_EQ(alerts[2].title, QStringLiteral("Nothing was reset"));
    // The same segment is still open; the tracker's poll may have lengthened it meanwhile.
    const auto after = controller->tracker().openSegment();
    ASSERT_TRUE(after.has_value());
    EXPECT_EQ(after->id, open->id);
    EXPECT_EQ(after->start, open->start);
    EXPECT_EQ(controller->noteWindows.count(project), 1u);
    // The total may grow only by as much as the open segment's end moved: an end 4 seconds further
    // on adds 4.
    EXPECT_DOUBLE_EQ(store.projectTotals(project, 0, now + 1)[Category::editing], total + after->end - open->end);
    EXPECT_EQ(store.note(project), QStringLiteral("Client wants the long cut"));

    // The count goes on in the same segment.
    track();
    EXPECT_EQ(controller->tracker().openSegment()->id, open->id);
}

TEST_F(SettingsReset, AfterAResetTheTrackerStartsANewSegmentAndNotesStayDeleted) {
    Store& store = controller->store;
    const QString project = QStringLiteral("Harbour Film");
    track();
    store.insertSegment(QStringLiteral("Other"), Category::color, now - 7200, now - 3600);
    store.setNote(project, QStringLiteral("Gone after the reset"));
    controller->openNotes(project);
    ASSERT_TRUE(controller->tracker().openSegment().has_value());

    page = std::make_unique<SettingsPage>(&controller->model());
    // Track leaves the clock 8 seconds past its start in both tests, so without this second the
    // backup would get the name the other test blocks.
    now += 1;  // a stamp of its own
    pressReset();
    ASSERT_EQ(alerts.size(), 3u);
    EXPECT_EQ(alerts[2].title, QStringLiteral("All stats were reset"));
    controller->tracker().waitForQueue();
    // What the tracker counted before the reset went with it; it counts on from the reset.
    const auto kept = controller->tracker().openSegment();
    ASSERT_TRUE(kept.has_value());
    // The test's clock has stood still since the press, so the start is exactly the reset time and
    // not the first tick, 9 seconds earlier.
    EXPECT_EQ(kept->start, now);
    EXPECT_TRUE(controller->noteWindows.empty());
    // Finishes destroying the closed notes windows first, so a note written back on their way out
    // would be caught by the next check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(store.note(project).isEmpty());

    track();
    const auto fresh = controller->tracker().openSegment();
    ASSERT_TRUE(fresh.has_value());
    EXPECT_GT(store.projectTotals(project, 0, now + 1)[Category::editing], 0);
    EXPECT_TRUE(store.projectTotals(QStringLiteral("Other"), 0, now + 1).empty());
}
