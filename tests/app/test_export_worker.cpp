// Exports are made and written on a worker thread: the event loop goes on meanwhile (with a busy
// window), the file is the store's own text, a failed write still says so, and a controller gone
// before the worker ends is never touched.

#include "test_away_fixture.h"

#include "report/report_data.h"

#include <QApplication>
#include <QFile>
#include <QProgressDialog>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Waits on the calling thread until `flag` is set, at most a few seconds.
void waitFor(const std::atomic<bool>& flag) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!flag.load() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

class ExportWorker : public PromptsControllerTest {
protected:
    void SetUp() override {
        PromptsControllerTest::SetUp();
        folder = TestEnv::freshDir(QStringLiteral("export-worker"));
        for (int i = 0; i < 300; ++i) {
            const double start = clock - 86400.0 * 20 + i * 3000.0;
            ASSERT_TRUE(store().insertSegment(project, i % 3 ? Category::editing : Category::color, start,
                                              start + 1200));
        }
        c().savePanel = [this](const QString& suggested, const QString&) -> std::optional<QString> {
            return target.isEmpty() ? folder + QLatin1Char('/') + QFileInfo(suggested).fileName() : target;
        };
        c().bulkProgressDelayMs = 0;
    }

    const QString project = QStringLiteral("Harbour; night");
    QString folder;
    QString target;
};

}  // namespace

TEST_F(ExportWorker, TheEventLoopGoesOnWithABusyWindowWhileTheWorkerMakesTheFile) {
    for (const bool pdf : {false, true}) {
        SCOPED_TRACE(pdf ? "PDF" : "CSV");
        alerts.clear();
        // The worker waits until the main thread has shown the busy window from its event loop.
        std::atomic<bool> busyShown{false};
        std::thread::id workerThread;
        c().exportWorkerStarting = [&] {
            workerThread = std::this_thread::get_id();
            waitFor(busyShown);
        };
        int ticks = 0;
        QTimer timer;
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            ++ticks;
            auto* busy = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
            if (busy && busy->isVisible() && busy->labelText().startsWith(QStringLiteral("Exporting \u201CHarbour; night")))
                busyShown = true;
        });
        timer.start();
        if (pdf)
            c().savePDF(project, ReportOptions{});
        else
            c().saveCSV(project);
        timer.stop();

        EXPECT_TRUE(busyShown);
        EXPECT_GT(ticks, 0);
        EXPECT_NE(workerThread, std::thread::id());
        EXPECT_NE(workerThread, std::this_thread::get_id());
        EXPECT_TRUE(alerts.empty());
        EXPECT_FALSE(c().exportRunning);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        const QString file =
            folder + (pdf ? QStringLiteral("/Harbour; night \u2013 overview.pdf") : QStringLiteral("/Harbour; night \u2013 time log.csv"));
        const QByteArray written = readAll(file);
        if (pdf) {
            EXPECT_TRUE(written.startsWith("%PDF"));
            EXPECT_GT(written.size(), 10000);
        } else {
            EXPECT_EQ(written, store().csv(project).toUtf8());
        }
    }
}

TEST_F(ExportWorker, AFailedWriteIsSaidAndLeavesNoFile) {
    target = folder + QStringLiteral("/missing/log.csv");
    c().saveCSV(project);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, QStringLiteral("Couldn't export"));
    EXPECT_FALSE(alerts[0].message.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_FALSE(c().exportRunning);
    // The next export goes ahead.
    target.clear();
    c().saveCSV(project);
    EXPECT_EQ(alerts.size(), 1u);
    EXPECT_EQ(readAll(folder + QStringLiteral("/Harbour; night \u2013 time log.csv")), store().csv(project).toUtf8());
}

TEST_F(ExportWorker, AControllerGoneBeforeTheWorkerEndsIsNotTouched) {
    const QByteArray expected = store().csv(project).toUtf8();
    // The main thread closes the controller (and its store and window) while the worker waits.
    std::atomic<bool> closed{false};
    c().exportWorkerStarting = [&closed] { waitFor(closed); };
    QTimer::singleShot(0, [this, &closed] {
        controller.reset();
        closed = true;
    });
    c().saveCSV(project);
    EXPECT_FALSE(controller);
    EXPECT_TRUE(alerts.empty());
    // The worker read its own copy of the store: the file is whole.
    EXPECT_EQ(readAll(folder + QStringLiteral("/Harbour; night \u2013 time log.csv")), expected);
}
