// The reset on large databases: its backup and its one transaction, and how long the main
// thread's reads wait while it runs on another thread.
//
//   tarnvelle_bench_reset [--tv-rows=N] [Google Benchmark flags]   (default 100,000 rows)
//   tarnvelle_bench_reset --tv-rows=N --tv-count                   (one reset, for callgrind)

#include "bench_env.h"

#include "foundation/data_directory.h"
#include "store/bulk_change.h"
#include "store/store.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <valgrind/callgrind.h>

#include <algorithm>
#include <atomic>
#include <thread>

namespace {

qint64 rows = 100000;
QString templatePath;
QString scratchPath;
double stampClock = 1.7e9;

// A database of `count` tracked segments over 60 projects and the post-production tasks, laid
// out by the store itself, with a projects row, a note, two revisions and an extra per project.
bool generate(const QString& path, qint64 count) {
    { Store create(path); }
    sqlite3* db = nullptr;
    if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK) return false;
    const std::string n = std::to_string(count);
    const std::string sql =
        "BEGIN;"
        "WITH RECURSIVE k(x) AS (SELECT 0 UNION ALL SELECT x + 1 FROM k WHERE x < " + n + " - 1) "
        "INSERT INTO segments(project, category, start, end, end_reason) "
        "SELECT 'Project ' || (x % 60), "
        "CASE x % 5 WHEN 0 THEN 'Editing' WHEN 1 THEN 'Color' WHEN 2 THEN 'Audio' WHEN 3 THEN 'Fusion' "
        "ELSE 'Export' END, 1.5e9 + x * 300.0, 1.5e9 + x * 300.0 + 60 + (x % 200), 'switch' FROM k;"
        "WITH RECURSIVE k(x) AS (SELECT 0 UNION ALL SELECT x + 1 FROM k WHERE x < 59) "
        "INSERT INTO projects(project, budget_hours, rate, asked) SELECT 'Project ' || x, 40, 60, 1 FROM k;"
        "INSERT INTO notes(project, text, updated) SELECT project, 'call the client', 0 FROM projects;"
        "INSERT INTO revisions(project, number, name, started) SELECT project, 1, 'first', 1.6e9 FROM projects;"
        "INSERT INTO revisions(project, number, name, started) SELECT project, 2, 'second', 1.61e9 FROM projects;"
        "INSERT INTO extras(project, kind, date, note, amount, distance, distance_rate, return_trip) "
        "SELECT project, 'parking', 1.6e9, '', 5, 0, 0, 0 FROM projects;"
        "COMMIT;";
    const bool ok = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!ok) std::fprintf(stderr, "generate: %s\n", sqlite3_errmsg(db));
    sqlite3_close(db);
    return ok;
}

bool freshScratch() {
    for (const char* suffix : {"", "-wal", "-shm"}) QFile::remove(scratchPath + QLatin1String(suffix));
    return QFile::copy(templatePath, scratchPath);
}

// A store as the application has it: opened, with its tallies counted.
std::unique_ptr<Store> openStore() {
    auto store = std::make_unique<Store>(scratchPath);
    store->setClock([] { return stampClock; });
    stampClock += 1;  // every backup gets a name of its own
    store->totals(0, 2e9);
    return store;
}

void dropBackups() {
    const QDir folder(dataDirectory());
    for (const QString& name : folder.entryList({QStringLiteral("Backup before *")}, QDir::Files))
        QFile::remove(folder.filePath(name));
}

// The whole reset: the backup, checked and made durable, and the deleting transaction.
void resetBench(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        if (!freshScratch()) state.SkipWithError("no scratch copy");
        auto store = openStore();
        state.ResumeTiming();
        if (!store->resetAll()) state.SkipWithError("the reset failed");
        state.PauseTiming();
        store.reset();
        dropBackups();
        state.ResumeTiming();
    }
    state.counters["rows"] = double(rows);
    state.counters["db_MiB"] = double(QFileInfo(templatePath).size()) / (1024.0 * 1024.0);
}

// The reset on another thread, as the application runs it, while this thread reads what the
// model's refresh reads first: the longest of those reads is what the window would wait.
void mainThreadBench(benchmark::State& state) {
    std::vector<double> times;
    for (auto _ : state) {
        state.PauseTiming();
        if (!freshScratch()) state.SkipWithError("no scratch copy");
        auto store = openStore();
        const auto change = store->resetChange();
        state.ResumeTiming();
        std::thread worker([change] { change->run(); });
        QElapsedTimer read;
        while (change->step() != BulkChange::Step::done) {
            read.start();
            store->changeStamp();
            benchmark::DoNotOptimize(store->totals(1.5e9 + double(rows) * 300.0 - 86400, 2e9));
            benchmark::DoNotOptimize(store->projectNames());
            const double ms = double(read.nsecsElapsed()) / 1e6;
            // Reads while the reset runs; the one that first sees its commit is the next refresh's.
            if (change->step() != BulkChange::Step::done) times.push_back(ms);
        }
        worker.join();
        state.PauseTiming();
        if (!change->backup()) state.SkipWithError("the reset failed");
        store.reset();
        dropBackups();
        state.ResumeTiming();
    }
    std::sort(times.begin(), times.end());
    if (!times.empty()) {
        state.counters["median_read_ms"] = times[times.size() / 2];
        state.counters["p99_read_ms"] = times[std::min(times.size() - 1, times.size() * 99 / 100)];
        state.counters["longest_read_ms"] = times.back();
    }
    state.counters["reads"] = double(times.size()) / double(state.iterations());
}

}  // namespace

int main(int argc, char** argv) {
    bool count = false;
    std::vector<char*> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind("--tv-rows=", 0) == 0)
            rows = std::atoll(a.c_str() + 10);
        else if (a == "--tv-count")
            count = true;
        else
            rest.push_back(argv[i]);
    }
    int benchArgc = int(rest.size());
    const auto home = BenchEnv::privateHome();
    if (!home || rows < 1) return 2;
    QCoreApplication app(argc, argv);
    templatePath = home->path() + QStringLiteral("/scratch/template.db");
    scratchPath = home->path() + QStringLiteral("/scratch/tracker.db");
    if (!generate(templatePath, rows)) return 1;

    if (count) {
        // One reset, counted from the backup's start to the commit (both threads).
        if (!freshScratch()) return 1;
        auto store = openStore();
        const auto change = store->resetChange();
        CALLGRIND_START_INSTRUMENTATION;
        CALLGRIND_ZERO_STATS;
        const bool ok = change->run();
        const std::string label = "reset/" + std::to_string(rows);
        CALLGRIND_DUMP_STATS_AT(label.c_str());
        return ok ? 0 : 1;
    }

    benchmark::RegisterBenchmark("reset", resetBench)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
    benchmark::RegisterBenchmark("resetMainThreadReads", mainThreadBench)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(3);
    benchmark::Initialize(&benchArgc, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
