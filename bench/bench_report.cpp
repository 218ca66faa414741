// The exports of one project: the PDF overview of the largest project (most tracked rows) of a
// generated history, reading its report data and drawing the page as the export does after the
// sheet closes; and the PDF and the CSV of a project of 100,000 tracked rows over 696 days,
// written into the scratch copy, next to a plain read of its rows (the floor), also as the
// export's worker makes them, on a read-only copy of the store.
//
//   tarnvelle_bench_report --tv-years=N [--tv-data=DIR] [benchmark flags]

#include "bench_env.h"
#include "history_generator.h"

#include "report/report_data.h"
#include "report/report_pdf.h"
#include "store/store.h"

#include <QApplication>
#include <QFile>

#include "foundation/local_calendar.h"

#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <cstdlib>
#include <random>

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

const QString kHuge = QStringLiteral("Hundred thousand");

// 100,000 tracked rows of kHuge, about 144 a day on the 696 days before `now`'s, with the end reasons
// the tracker writes; written with a plain connection in one transaction.
bool addHugeProject(const QString& path, double now) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(db);
        return false;
    }
    bool ok = sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_stmt* st = nullptr;
    ok = ok && sqlite3_prepare_v2(db, "INSERT INTO segments(project, category, start, end, end_reason) VALUES (?,?,?,?,?)",
                                  -1, &st, nullptr) == SQLITE_OK;
    std::mt19937_64 rng(696);
    const char* const tasks[] = {"Editing", "Color", "Audio", "Export"};
    const char* const reasons[] = {nullptr, nullptr, nullptr, "switch", "pause", "idle"};
    const QByteArray project = kHuge.toUtf8();
    const double firstDay = LocalCalendar::addDays(LocalCalendar::startOfDay(now), -696);
    int rows = 0;
    for (int day = 0; day < 696 && ok; ++day) {
        double t = LocalCalendar::addDays(firstDay, day) + 9 * 3600.0;
        const int perDay = day < 695 ? (100000 - rows) / (696 - day) : 100000 - rows;
        for (int i = 0; i < perDay && ok; ++i, ++rows) {
            const double length = 60 + double(rng() % 300) + double(rng() % 1000) / 1000;
            const char* reason = reasons[rng() % 6];
            sqlite3_reset(st);
            sqlite3_bind_text(st, 1, project.constData(), int(project.size()), SQLITE_STATIC);
            sqlite3_bind_text(st, 2, tasks[(rows / 7) % 4], -1, SQLITE_STATIC);
            sqlite3_bind_double(st, 3, t);
            sqlite3_bind_double(st, 4, t + length);
            if (reason) sqlite3_bind_text(st, 5, reason, -1, SQLITE_STATIC);
            else sqlite3_bind_null(st, 5);
            ok = sqlite3_step(st) == SQLITE_DONE;
            t += length + double(rng() % 40);
        }
    }
    sqlite3_finalize(st);
    ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close_v2(db);
    return ok;
}

void reportDataBench(benchmark::State& state, Store* store, QString project, double now) {
    for (auto _ : state) {
        const ReportData data = reportData(*store, project, now);
        benchmark::DoNotOptimize(data.days.data());
    }
}

// The report's days read one window at a time, as they were before the one-pass read.
void perDayReadsBench(benchmark::State& state, Store* store, QString project, double now) {
    for (auto _ : state) {
        std::size_t n = 0;
        for (const auto& [start, seconds] : store->projectDayTotals(project, now + 1)) {
            if (seconds < 60) continue;
            n += store->projectTotals(project, start, std::min(LocalCalendar::nextDay(start), now + 1)).size();
        }
        benchmark::DoNotOptimize(n);
    }
}

// The per-day totals the project page reads every second while the project is live.
void dayTotalsBench(benchmark::State& state, Store* store, QString project, double now) {
    for (auto _ : state) {
        const auto days = store->projectDayTotals(project, now + 1);
        benchmark::DoNotOptimize(days.size());
    }
}

void csvBench(benchmark::State& state, Store* store, QString project) {
    double bytes = 0;
    for (auto _ : state) {
        const QByteArray file = store->csvBytes(project);
        bytes = double(file.size());
        benchmark::DoNotOptimize(file.constData());
    }
    state.counters["csv_KiB"] = bytes / 1024;
}

// What the export's worker does: a read-only copy of the store made, the file's bytes made on it.
void copyExportBench(benchmark::State& state, Store* store, QString project, double now, bool pdf) {
    double bytes = 0;
    for (auto _ : state) {
        const std::unique_ptr<Store> copy = store->readCopy();
        if (!copy) {
            state.SkipWithError("no copy");
            return;
        }
        const std::optional<QByteArray> made = pdf ? ReportPDF::data(reportData(*copy, project, now), ReportOptions{}, now)
                                                   : std::optional<QByteArray>(copy->csvBytes(project));
        bytes = made ? double(made->size()) : 0;
        benchmark::DoNotOptimize(made);
    }
    state.counters["KiB"] = bytes / 1024;
}

// The floor: every row of the project read once with a plain statement and summed per task.
void plainRowsBench(benchmark::State& state, QString path, QString project) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(db);
        state.SkipWithError("no database");
        return;
    }
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT category, start, end FROM segments INDEXED BY seg_project WHERE project=?", -1, &st,
                       nullptr);
    const QByteArray name = project.toUtf8();
    for (auto _ : state) {
        sqlite3_reset(st);
        sqlite3_bind_text(st, 1, name.constData(), int(name.size()), SQLITE_STATIC);
        double sum = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            benchmark::DoNotOptimize(sqlite3_column_text(st, 0));
            sum += sqlite3_column_double(st, 2) - sqlite3_column_double(st, 1);
        }
        benchmark::DoNotOptimize(sum);
    }
    sqlite3_finalize(st);
    sqlite3_close_v2(db);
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
    if (project.isEmpty() || !addHugeProject(scratch, shape.now)) return 1;
    Store store(scratch);
    if (!store.isUsable()) return 1;
    store.setClock([now = shape.now] { return now; });

    // TV_DUMP=DIR: writes both projects' CSV and their report days, read in one pass and day by
    // day (as hexadecimal floats), for comparing builds and ways; runs no benchmark.
    if (const char* dump = std::getenv("TV_DUMP")) {
        const QString dir = QString::fromLocal8Bit(dump);
        for (const QString& name : {project, kHuge}) {
            const QString file = dir + QLatin1Char('/') + QString(name).replace(QLatin1Char(' '), QLatin1Char('_'));
            QFile csv(file + QStringLiteral(".csv"));
            if (csv.open(QIODevice::WriteOnly)) csv.write(store.csvBytes(name));
            const ReportData data = reportData(store, name, shape.now);
            QFile days(file + QStringLiteral(".days"));
            if (!days.open(QIODevice::WriteOnly)) return 1;
            for (const ReportDay& day : data.days) {
                const double end = std::min(LocalCalendar::nextDay(day.day), shape.now + 1);
                const CategorySeconds own = store.projectTotals(name, day.day, end);
                for (const auto& [c, seconds] : day.cats)
                    days.write(QString::asprintf("%.0f %s %a %a\n", day.day, qPrintable(rawValue(c)), seconds,
                                                 own.count(c) ? own.at(c) : -1.0)
                                   .toUtf8());
            }
        }
        return 0;
    }

    const std::string y = "/" + std::to_string(years) + "y";
    const auto ms = benchmark::kMillisecond;
    benchmark::RegisterBenchmark(("report/largestProjectPdf" + y).c_str(), exportBench, &store, project, shape.now)
        ->Unit(ms);
    benchmark::RegisterBenchmark(("report/hundredThousandPdf" + y).c_str(), exportBench, &store, kHuge, shape.now)
        ->Unit(ms);
    benchmark::RegisterBenchmark(("report/hundredThousandData" + y).c_str(), reportDataBench, &store, kHuge,
                                 shape.now)
        ->Unit(ms);
    benchmark::RegisterBenchmark(("report/hundredThousandCsv" + y).c_str(), csvBench, &store, kHuge)->Unit(ms);
    benchmark::RegisterBenchmark(("export/hundredThousandCsvOnCopy" + y).c_str(), copyExportBench, &store, kHuge,
                                 shape.now, false)
        ->Unit(ms);
    benchmark::RegisterBenchmark(("export/hundredThousandPdfOnCopy" + y).c_str(), copyExportBench, &store, kHuge,
                                 shape.now, true)
        ->Unit(ms);
    benchmark::RegisterBenchmark(("dayTotals/largestProject" + y).c_str(), dayTotalsBench, &store, project, shape.now)
        ->Unit(ms);
    benchmark::RegisterBenchmark(("dayTotals/hundredThousand" + y).c_str(), dayTotalsBench, &store, kHuge, shape.now)
        ->Unit(ms);
    benchmark::RegisterBenchmark(("floor/hundredThousandRows" + y).c_str(), plainRowsBench, scratch, kHuge)->Unit(ms);
    // Slow (seconds): run it with --benchmark_filter=perDay.
    benchmark::RegisterBenchmark(("report/hundredThousandPerDayReads" + y).c_str(), perDayReadsBench, &store, kHuge,
                                 shape.now)
        ->Unit(ms)
        ->Iterations(1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
