// A full disk, for real (a small tmpfs filled to the last byte): an export into it says so
// and leaves no file, and a start on it says so and starts once there is room again.

#include "test_away_fixture.h"
#include "test_controller_fixture.h"

#include "ui/kit/sheet_footer.h"
#include "ui/sheets/export_sheet.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <QDir>
#include <QFile>

namespace {

// A small tmpfs mounted on `dir` for the scope; mounted() is false where the test may not mount.
class SmallDisk {
public:
    explicit SmallDisk(QString dir) : dir_(std::move(dir)) {
        mounted_ = ::mount("tmpfs", dir_.toUtf8().constData(), "tmpfs", 0, "size=4m") == 0;
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(dir_.toUtf8().constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool mounted() const { return mounted_; }
    // Fills it to the last byte, then takes the pages the file system's counts still give
    // out one file at a time, until new files get none.
    void fill() {
        const int fd = ::open(filler(0).toUtf8().constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        ASSERT_GE(fd, 0);
        const QByteArray block(4096, 'x');
        while (::write(fd, block.constData(), block.size()) > 0) {}
        while (::write(fd, block.constData(), 1) > 0) {}
        ::close(fd);
        for (int n = 1, refused = 0; refused < 8 && n < 1000; ++n) {
            const int more = ::open(filler(n).toUtf8().constData(), O_WRONLY | O_CREAT, 0600);
            if (more < 0) break;
            const bool took = ::write(more, "x", 1) == 1 && ::fsync(more) == 0;
            ::close(more);
            refused = took ? 0 : refused + 1;
            fillers_ = n + 1;
        }
    }
    void makeRoom() {
        for (int n = 0; n < std::max(fillers_, 1); ++n) QFile::remove(filler(n));
    }
    // Every file in it but the fillers.
    QStringList files() const {
        QStringList names = QDir(dir_).entryList(QDir::Files | QDir::Hidden | QDir::System);
        names.removeIf([](const QString& name) { return name.startsWith(QStringLiteral("filler")); });
        return names;
    }

private:
    QString filler(int n) const { return dir_ + QStringLiteral("/filler") + QString::number(n); }
    int fillers_ = 0;
    QString dir_;
    bool mounted_ = false;
};

}  // namespace

TEST_F(PromptsControllerTest, AnExportOntoAFullDiskSaysSoAndLeavesNoFile) {
    const QString folder = TestEnv::freshDir(QStringLiteral("export-full"));
    SmallDisk disk(folder);
    if (!disk.mounted()) GTEST_SKIP() << "needs a tmpfs mount (root)";
    const QString project = QStringLiteral("Spot");
    ASSERT_TRUE(store().createProjectByHand(project));
    ASSERT_TRUE(store().insertSegment(project, Category::editing, clock - 7200, clock - 3600));
    std::optional<QString> asked;
    c().savePanel = [&](const QString& suggested, const QString&) -> std::optional<QString> {
        asked = suggested;
        return folder + QLatin1Char('/') + QFileInfo(suggested).fileName();
    };
    disk.fill();
    for (const bool pdf : {false, true}) {
        SCOPED_TRACE(pdf ? "PDF" : "CSV");
        alerts.clear();
        asked.reset();
        c().exportCSV(project);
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
    EXPECT_EQ(written.readAll(), store().csv(project).toUtf8());
}

TEST_F(ControllerTest, AStartOnAFullDiskSaysSoAndStartsOnceThereIsRoom) {
    SmallDisk disk(dir);
    if (!disk.mounted()) GTEST_SKIP() << "needs a tmpfs mount (root)";
    { ASSERT_TRUE(Store(dir + QStringLiteral("/tracker.db")).insertSegment(QStringLiteral("A"), Category::editing, 0, 10)); }
    disk.fill();
    AppControllerOptions o = options();
    o.questions.alert = [&](const AlertSpec& spec) {
        alerts.push_back(spec);
        // Retry while the disk is still full, then once there is room.
        if (alerts.size() == 2) disk.makeRoom();
        return AlertAnswer{0};
    };
    controller = std::make_unique<AppController>(std::move(o));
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
    EXPECT_EQ(controller->store.projectDays(QStringLiteral("A")).size(), 1u);
    // It writes again.
    EXPECT_TRUE(controller->store.createProjectByHand(QStringLiteral("B")));
    controller->applicationWillTerminate();
    controller.reset();
}

TEST_F(ControllerTest, AStartOnAFullDiskCanQuitOrGoOnWithoutSaving) {
    SmallDisk disk(dir);
    if (!disk.mounted()) GTEST_SKIP() << "needs a tmpfs mount (root)";
    { ASSERT_TRUE(Store(dir + QStringLiteral("/tracker.db")).insertSegment(QStringLiteral("A"), Category::editing, 0, 10)); }
    disk.fill();
    answer = AlertAnswer{1};  // Quit
    make();
    controller->applicationDidFinishLaunching();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, QStringLiteral("The disk is full"));
    EXPECT_EQ(terminations, 1);
    EXPECT_FALSE(controller->launched());
    controller.reset();

    alerts.clear();
    answer = AlertAnswer{2};  // Continue Anyway
    make();
    controller->applicationDidFinishLaunching();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_TRUE(controller->launched());
    EXPECT_FALSE(controller->store.isUsable());
    controller->applicationWillTerminate();
    controller.reset();
}
