// The PDF overview of the largest project (most tracked rows) of a generated history: reading
// its report data and drawing the page, as the export does after the sheet closes.
//
//   tarnvelle_bench_report --tv-years=N [--tv-data=DIR] [benchmark flags]

#include "bench_env.h"
#include "history_generator.h"

#include "report/report_data.h"
#include "report/report_pdf.h"
#include "store/store.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <sqlite3.h>

namespace {

// The project with the most tracked rows, read with a plain connection.
QString largestProject(const QString& path) {
    sqlite3* db = nullptr;
    QString name;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT project FROM segments GROUP BY project ORDER BY COUNT(*) DESC LIMIT 1", -1,
                               &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
    }
    sqlite3_close_v2(db);
    return name;
}

void exportBench(benchmark::State& state, Store* store, QString project, double now) {
    double bytes = 0;
    for (auto _ : state) {
        const ReportData data = reportData(*store, project, now);
        const auto pdf = ReportPDF::data(data, ReportOptions{}, now);
        if (!pdf) {
            state.SkipWithError("no PDF");
            return;
        }
        bytes = double(pdf->size());
        benchmark::DoNotOptimize(pdf->constData());
    }
    state.counters["pdf_KiB"] = bytes / 1024;
}

}  // namespace

int main(int argc, char** argv) {
    int years = 1;
    QString dataDir = QStringLiteral("bench-data");
    if (!BenchEnv::takeYearsAndData(argc, argv, years, dataDir)) return 2;
    const std::unique_ptr<QTemporaryDir> home = BenchEnv::privateHome();
    if (!home) return 1;
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);

    HistoryShape shape;
    shape.years = years;
    const QString scratch = home->path() + QStringLiteral("/scratch/tracker.db");
    if (!copyCachedHistory(dataDir, shape, scratch)) return 1;
    const QString project = largestProject(scratch);
    Store store(scratch);
    if (project.isEmpty() || !store.isUsable()) return 1;

    const std::string y = "/" + std::to_string(years) + "y";
    benchmark::RegisterBenchmark(("report/largestProjectPdf" + y).c_str(), exportBench, &store, project, shape.now)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
