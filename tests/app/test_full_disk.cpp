// A full disk, for real (a small tmpfs filled to the last byte): an export into it says so
// and leaves no file, and a start on it says so and starts once there is room again.

#include "test_away_fixture.h"
#include "test_controller_fixture.h"

#include "ui/kit/sheet_footer.h"
#include "ui/sheets/export_sheet.h"

#include "small_tmpfs.h"

#include <QFile>

// These tests run an export and the application's start against a small tmpfs that is filled up
// and later given room. The mount must come before anything is written to the folder, and the
// tests are skipped where it is not possible. The export goes through the real form and its main
// button, once per format, and must leave a single alert and no file. The start tests put the
// database itself on the full disk and try each of the three answers to the alert.
TEST_F(PromptsControllerTest, AnExportOntoAFullDiskSaysSoAndLeavesNoFile) {
    const QString folder = TestEnv::freshDir(QStringLiteral("export-full"));
    SmallTmpfs disk(folder);
    if (!disk.mounted()) GTEST_SKIP() << "needs a tmpfs mount (root)";
    const QString project = QStringLiteral("Spot");
    ASSERT_TRUE(store().createProjectByHand(project));
    ASSERT_TRUE(store().insertSegment(project, Category::editing, clock - 7200, clock - 3600));
    // This is emptied for each format, so a value found after the button press proves that the
    // save panel was asked in that round.
    std::optional<QString> asked;
    c().savePanel = [&](const QString& suggested, const QString&) -> std::optional<QString> {
        asked = suggested;
        return folder + QLatin1Char('/') + QFileInfo(suggested).fileName();
    };
    ASSERT_TRUE(disk.fill());
    for (const bool pdf : {false, true}) {
        SCOPED_TRACE(pdf ? "PDF" : "CSV");
        alerts.clear();
        asked.reset();
        c().exportCSV(project);
        // A QPointer turns null if the panel is deleted, so the lookups below don't follow a stale
        // pointer.
        QPointer<PromptPanel> panel = c().adminPanel.data();
        ASSERT_TRUE(panel);
        auto* form = panel->findChild<ExportForm*>();
        ASSERT_TRUE(form);
        form->setPdf(pdf);
        QCoreApplication::processEvents();
        auto* footer = panel->findChild<SheetFooter*>();
        ASSERT_TRUE(footer);
        footer->triggerPrimary();
        QCoreApplication::processEvents();
        ASSERT_TRUE(asked);
        EXPECT_TRUE(asked->endsWith(pdf ? QStringLiteral(".pdf") : QStringLiteral(".csv")));
        // One alert, with the reason in words; nothing half written is left.
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0].title, QStringLiteral("Couldn't export"));
        EXPECT_EQ(alerts[0].message, QStringLiteral("The disk is full"));
        // A file cut short by the full disk would appear in this list.
        EXPECT_EQ(disk.files(), QStringList());
    }
    // With room again the same export writes its whole file and says nothing.
    disk.makeRoom();
    alerts.clear();
    c().exportCSV(project);
    ASSERT_TRUE(c().adminPanel);
    c().adminPanel->findChild<ExportForm*>()->setPdf(false);
    QCoreApplication::processEvents();
    c().adminPanel->findChild<SheetFooter*>()->triggerPrimary();
    QCoreApplication::processEvents();
    EXPECT_TRUE(alerts.empty());
    ASSERT_EQ(disk.files().size(), 1u);
    QFile written(folder + QLatin1Char('/') + disk.files().front());
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The comparison is byte for byte with the store's own text, so a shortened file would not
    // pass.
    EXPECT_EQ(written.readAll(), store().csv(project).toUtf8());
}

TEST_F(ControllerTest, AStartOnAFullDiskSaysSoAndStartsOnceThereIsRoom) {
    // The tmpfs is mounted over the fixture's folder, so the database made next lies on it.
    SmallTmpfs disk(dir);
    if (!disk.mounted()) GTEST_SKIP() << "needs a tmpfs mount (root)";
    {
        // This store is a temporary: it closes at the end of the statement and leaves a database
        // with one segment for the controller to open.
        ASSERT_TRUE(Store(dir + QStringLiteral("/tracker.db"))
                        .insertSegment(QStringLiteral("A"), Category::editing, 0, 10));
    }
    ASSERT_TRUE(disk.fill());
    AppControllerOptions o = options();
    // The answer is always button 0, Retry. The first retry meets a disk that is still full and
    // brings the second alert; room is made before that one is answered, so the next retry
    // succeeds and there are exactly two alerts.
    o.questions.alert = [&](const AlertSpec& spec) {
        alerts.push_back(spec);
        // Retry while the disk is still full, then once there is room.
        if (alerts.size() == 2) disk.makeRoom();
        return AlertAnswer{0};
    };
    controller = std::make_unique<AppController>(std::move(o));
    // The store already knows the reason once the controller is built; the user is asked only when
    // launching finishes.
    ASSERT_EQ(controller->store.openProblem(), Store::OpenProblem::full);
    controller->applicationDidFinishLaunching();
    ASSERT_EQ(alerts.size(), 2u);
    for (const AlertSpec& alert : alerts) {
        EXPECT_EQ(alert.title, QStringLiteral("The disk is full"));
        EXPECT_TRUE(alert.message.contains(dir + QStringLiteral("/tracker.db")));
        EXPECT_EQ(alert.buttons, (std::vector<QString>{QStringLiteral("Retry"), QStringLiteral("Quit"),
                                                       QStringLiteral("Continue Anyway")}));
    }
    EXPECT_TRUE(controller->launched());
    EXPECT_TRUE(controller->store.isUsable());
    EXPECT_EQ(terminations, 0);
    // The segment written before the disk filled up is still there, so the retry opened the old
    // data and not a new database.
    EXPECT_EQ(controller->store.projectDays(QStringLiteral("A")).size(), 1u);
    // It writes again.
    EXPECT_TRUE(controller->store.createProjectByHand(QStringLiteral("B")));
    controller->applicationWillTerminate();
    controller.reset();
}

TEST_F(ControllerTest, AStartOnAFullDiskCanQuitOrGoOnWithoutSaving) {
    SmallTmpfs disk(dir);
    if (!disk.mounted()) GTEST_SKIP() << "needs a tmpfs mount (root)";
    {
        ASSERT_TRUE(Store(dir + QStringLiteral("/tracker.db"))
                        .insertSegment(QStringLiteral("A"), Category::editing, 0, 10));
    }
    ASSERT_TRUE(disk.fill());
    // The number is the button's place in the alert: Retry 0, Quit 1, Continue Anyway 2.
    answer = AlertAnswer{1};  // Quit
    make();
    controller->applicationDidFinishLaunching();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, QStringLiteral("The disk is full"));
    EXPECT_EQ(terminations, 1);
    // Quitting asks for termination before the launch completes, so the controller never counts as
    // launched.
    EXPECT_FALSE(controller->launched());
    // The first controller goes before the next one opens the same database. The disk is still
    // full, so the same alert comes again.
    controller.reset();

    alerts.clear();
    answer = AlertAnswer{2};  // Continue Anyway
    make();
    controller->applicationDidFinishLaunching();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_TRUE(controller->launched());
    // Continuing launches the application, but the store stays unusable because nothing has made
    // room.
    EXPECT_FALSE(controller->store.isUsable());
    controller->applicationWillTerminate();
    controller.reset();
}
