// The benchmarks: the model's one-second refresh per period tab, the tracker's counting tick,
// and the store's heaviest reads, on generated databases of 1, 3 or 10 years.
//
//   tarnvelle_bench --tv-years=N [--tv-data=DIR] [--tv-generate] [benchmark flags]
//
// The database of N years is generated once into DIR/<N>y/tracker.db and reused; every run
// works on a scratch copy, so the benchmarks' own writes never change the cached file.

#include "bench_env.h"
#include "bench_status.h"
#include "history_generator.h"

#include "foundation/local_calendar.h"
#include "foundation/settings.h"
#include "model/app_model.h"
#include "store/store.h"
#include "tracker/tracker.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sqlite3.h>
#include "bench_count.h"

#include <valgrind/callgrind.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

struct Options {
    int years = 1;
    QString dataDir = QStringLiteral("bench-data");
    bool generateOnly = false;
    int countRuns = 0;  // --tv-count=N: instruction counts under callgrind instead of timings
    double now = 0;     // --tv-now=SECONDS: the history ends then (with --tv-generate only)
};

double peakRssMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB on Linux
}

// Everything the benchmarks share: the store on the scratch copy, the model and the names.
struct Bench {
    HistoryShape shape;
    QString path;
    double dbMiB = 0;
    std::unique_ptr<Store> store;
    std::unique_ptr<AppModel> model;
    QString live;
    QString largest;
    QString counting;  // the open project with the most rows: the tracker counts on it
};
Bench* bench = nullptr;
// "Now" for the store and the model; fixed except while the clock runs in refreshCounting.
double benchNow = 0;

// The database of the wanted size, generated when the cache has none.
QString cachedDatabase(const Options& opt, const HistoryShape& shape) {
    const QString dir = QDir(opt.dataDir).absoluteFilePath(QStringLiteral("%1y").arg(opt.years));
    const QString file = dir + QStringLiteral("/tracker.db");
    if (QFileInfo::exists(file)) return file;

    // Built in memory when /dev/shm is there (one sync per statement costs minutes on disk),
    // then copied into the cache under a temporary name and renamed.
    const QString shm = QStringLiteral("/dev/shm");
    QTemporaryDir work(QFileInfo(shm).isWritable() ? shm + QStringLiteral("/tarnvelle-gen-XXXXXX")
                                                   : dir + QStringLiteral(".building-XXXXXX"));
    if (!work.isValid()) return {};
    const QString building = work.path();
    QElapsedTimer timer;
    timer.start();
    HistoryFacts facts;
    {
        Store store(building + QStringLiteral("/tracker.db"));
        if (!store.isUsable()) {
            std::fprintf(stderr, "cannot create a database in %s\n", qPrintable(building));
            return {};
        }
        facts = generateHistory(store, shape);
    }
    std::printf("generated %d years in %.1f s: %lld tracked segments, %lld hand-added, %d projects, "
                "%d clients, %d revisions, %d extras, %d notes; live project \"%s\"\n",
                opt.years, double(timer.elapsed()) / 1000.0, facts.trackedSegments, facts.manualEntries,
                facts.projects, facts.clients, facts.revisions, facts.extras, facts.notes,
                qPrintable(facts.liveProject));
    QDir().mkpath(dir);
    const QString partial = file + QStringLiteral(".partial");
    QFile::remove(partial);
    if (!QFile::copy(building + QStringLiteral("/tracker.db"), partial) || !QFile::rename(partial, file)) {
        std::fprintf(stderr, "cannot store the database in %s\n", qPrintable(dir));
        QFile::remove(partial);
        return {};
    }
    return file;
}

QString largestProjectOf(Store& store, double now) {
    QString largest;
    double most = -1;
    for (const auto& [name, cats] : store.totals(0, now + 1)) {
        double sum = 0;
        for (const auto& [c, s] : cats) sum += s;
        if (sum > most) most = sum, largest = name;
    }
    return largest;
}

// The open project (not completed, not removed) with the most rows.
QString countingProjectOf(Store& store) {
    const auto infos = store.allProjectInfo();
    QString best;
    std::size_t most = 0;
    for (const auto& [name, info] : infos) {
        if (info.completedAt || info.ignored) continue;
        const std::size_t rows = store.projectSegments(name, 0, 1e12).size();
        if (rows > most) most = rows, best = name;
    }
    return best;
}

// The open project with the most rows among those of a client with a retainer (`retainer`)
// or of no client at all.
QString countingProjectOf(Store& store, bool retainer) {
    std::set<qint64> retained;
    for (const Client& c : store.clients())
        if (c.retainer) retained.insert(c.id);
    const auto infos = store.allProjectInfo();
    QString best;
    std::size_t most = 0;
    for (const auto& [name, info] : infos) {
        if (info.completedAt || info.ignored) continue;
        if (retainer ? !(info.clientID && retained.count(*info.clientID)) : info.clientID.has_value()) continue;
        const std::size_t rows = store.projectSegments(name, 0, 1e12).size();
        if (rows > most) most = rows, best = name;
    }
    return best;
}

TrackerStatus liveStatus(const Bench& b, const QString& project) {
    return countingStatus(*b.store, project, benchNow);
}

void addCommonCounters(benchmark::State& state) {
    state.counters["db_MiB"] = bench->dbMiB;
    state.counters["peak_rss_MiB"] = peakRssMiB();
}

void refreshBench(benchmark::State& state, Period period) {
    AppModel& model = *bench->model;
    model.setPeriod(period);  // refreshes once
    model.refresh();
    for (auto _ : state) model.refresh();
    benchmark::DoNotOptimize(model.rows().size());
    state.counters["rows"] = double(model.rows().size());
    addCommonCounters(state);
}

// The refresh while the tracker counts: before every refresh the open row of the counting
// project grows by two seconds (the tracker's write) and the clock moves on with it. Only the
// refresh is timed.
void refreshCountingBench(benchmark::State& state) {
    Bench& b = *bench;
    AppModel& model = *b.model;
    const double start = benchNow;
    const auto id = b.store->insertSegment(b.counting, Category::editing, benchNow, benchNow + 1);
    if (!id) {
        state.SkipWithError("no row for the counting project");
        return;
    }
    model.setStatus(liveStatus(b, b.counting));
    model.setPeriod(Period::today);
    for (auto _ : state) {
        state.PauseTiming();
        benchNow += 2;
        b.store->updateEnd(*id, benchNow);
        state.ResumeTiming();
        model.refresh();
    }
    state.counters["project_rows"] = double(b.store->projectSegments(b.counting, 0, 1e12).size());
    b.store->deleteSegment(*id);
    benchNow = start;
    model.setStatus(liveStatus(b, b.live));
    model.refresh();
}

void allProjectInfoBench(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(bench->store->allProjectInfo());
    state.counters["projects"] = double(bench->store->allProjectInfo().size());
}

void allTimeTotalsBench(benchmark::State& state) {
    const double to = bench->shape.now + 1;
    for (auto _ : state) benchmark::DoNotOptimize(bench->store->totals(0, to));
}

// Opening a second store on the database: the integrity check of its pages, the layout check
// and the opening statements.
void openBench(benchmark::State& state) {
    for (auto _ : state) {
        Store store(bench->path);
        benchmark::DoNotOptimize(store.isUsable());
    }
}

void csvBench(benchmark::State& state) {
    qint64 bytes = 0;
    for (auto _ : state) {
        const QString text = bench->store->csv(bench->largest);
        bytes = text.size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["csv_chars"] = double(bytes);
}


// The tracker's tick while a project counts: every tick extends the open segment. `largestOpen`
// picks the project: today's live one, or the open project with the most rows.
void trackerTickBench(benchmark::State& state, bool largestOpen) {
    double now = bench->shape.now;
    Tracker::Environment env;
    env.clock = [&now] { return now; };
    env.isExecutable = [](const QString&) { return true; };
    const QString live = largestOpen ? bench->counting : bench->live;
    env.reading = [live](const QString&, double at) -> std::optional<ResolveReader::Reading> {
        return ResolveReader::Reading{live, QStringLiteral("edit"), false, false, at};
    };
    env.stopReading = [] {};
    Tracker tracker(*bench->store, env);
    const std::optional<QString> tool = QStringLiteral("/opt/resolve/libs/Fusion/fuscript");
    // Open the project and its segment, then count.
    for (int i = 0; i < 3; ++i) {
        now += 2;
        tracker.tick(true, tool, 0, 30, now);
    }
    QCoreApplication::sendPostedEvents();
    int n = 0;
    for (auto _ : state) {
        now += 2;
        tracker.tick(true, tool, 0, 30, now);
        if (++n % 64 == 0) {
            state.PauseTiming();
            QCoreApplication::sendPostedEvents();  // the statuses posted to the main thread
            state.ResumeTiming();
        }
    }
    QCoreApplication::sendPostedEvents();
    const auto open = tracker.openSegment();
    if (!open || open->project != live) state.SkipWithError("the tick did not count the live project");
}

// Instruction counts, for bench/count: each case runs `runs` times after a warm-up, and only
// those runs are collected; callgrind writes one dump per case, named after it. Outside
// callgrind the requests do nothing and this just runs the cases.
void countCase(const std::string& name, int runs, const std::function<void()>& before,
               const std::function<void()>& measured) {
    countRuns(name, runs, {.warmups = 3, .before = before}, measured);
}

void countInstructions(Bench& b, int runs, const std::string& y) {
    AppModel& model = *b.model;
    const auto refresh = [&model] { model.refresh(); };
    CALLGRIND_START_INSTRUMENTATION;
    for (Period p : Periods::allCases) {
        model.setPeriod(p);
        countCase("refresh/" + shortLabel(p).toStdString() + y, runs, {}, refresh);
    }
    // A tab switch: the full refresh of the tab, coming from another one (Today, or All to Today).
    for (Period p : Periods::allCases) {
        const Period from = p == Period::today ? Period::all : Period::today;
        countCase("tabSwitch/" + shortLabel(p).toStdString() + y, runs, [&model, from] { model.setPeriod(from); },
                  [&model, p] { model.setPeriod(p); });
    }
    // The All tab's first rows, asked on Today for the tracker page's first 24 cards made ahead.
    model.setPeriod(Period::today);
    countCase("allRowsAhead/All" + y, runs, {}, [&model] { benchmark::DoNotOptimize(model.allRowsAhead(24)); });

    // The tracker counting between refreshes, on today's tab and on every other one.
    const double start = benchNow;
    const auto id = b.store->insertSegment(b.counting, Category::editing, benchNow, benchNow + 1);
    if (!id) return;
    model.setStatus(liveStatus(b, b.counting));
    const auto tick = [&b, id] {
        benchNow += 2;
        b.store->updateEnd(*id, benchNow);
    };
    for (Period p : Periods::allCases) {
        model.setPeriod(p);
        countCase("refreshCounting/" + shortLabel(p).toStdString() + y, runs, tick, refresh);
    }

    // A refresh right after a short row of the counting project is deleted (the tracker's
    // sub-second segments, an entry removed by hand).
    model.setPeriod(Period::today);
    std::optional<qint64> shortRow;
    const auto deleteOne = [&] {
        benchNow += 2;
        b.store->updateEnd(*id, benchNow);
        shortRow = b.store->insertSegment(b.counting, Category::color, benchNow, benchNow + 0.3);
        model.refresh();
        if (shortRow) b.store->deleteSegment(*shortRow);
    };
    countCase("refreshAfterDelete/Today" + y, runs, deleteOne, refresh);

    // Another program's write (seen through data_version) makes every project's tallies due
    // for a count. The refresh right after it publishes the last figures again while the count
    // runs elsewhere (held back here, and run outside the counted part); the main thread's
    // other part is taking the count's result and the full refresh that follows it.
    std::vector<std::function<void()>> held;
    model.setFullCountExecutor([&held](std::function<void()> work) { held.push_back(std::move(work)); });
    Store other(b.path);
    int writes = 0;
    const auto otherWrites = [&] {
        benchNow += 2;
        b.store->updateEnd(*id, benchNow);
        model.refresh();
        other.setNote(b.live, QStringLiteral("Call back %1").arg(++writes));
    };
    const auto runHeld = [&held] {
        for (const auto& work : held) work();
        held.clear();
    };
    countCase("refreshAfterOtherWrite/Today" + y, runs, [&] { otherWrites(); }, [&] {
        refresh();
        CALLGRIND_TOGGLE_COLLECT;
        runHeld();
        QCoreApplication::sendPostedEvents();
        CALLGRIND_TOGGLE_COLLECT;
    });
    countCase("fullCountTaken/Today" + y, runs, [&] {
        otherWrites();
        refresh();
        runHeld();
    }, [] { QCoreApplication::sendPostedEvents(); });
    // The count itself, on the worker.
    std::shared_ptr<TallyCount> count;
    countCase("fullCount/worker" + y, runs, [&] {
        other.setNote(b.live, QStringLiteral("Call back %1").arg(++writes));
        count = b.store->fullCount();
    }, [&] {
        if (count) count->run();
    });
    b.store->totals(0, 1);  // counted here, so the next runs start from current tallies
    model.setFullCountExecutor({});
    b.store->deleteSegment(*id);
    benchNow = start;
    model.setStatus(liveStatus(b, b.live));

    // Counting on a project of a client with a retainer, and on one without a client.
    const auto countOn = [&](const QString& project, const std::string& label, bool everyTab) {
        if (project.isEmpty()) return;
        const auto row = b.store->insertSegment(project, Category::editing, benchNow, benchNow + 1);
        if (!row) return;
        std::fprintf(stderr, "%s: \"%s\"\n", label.c_str(), qPrintable(project));
        model.setPeriod(Period::today);
        model.setStatus(liveStatus(b, project));
        const auto grow = [&b, row] {
            benchNow += 2;
            b.store->updateEnd(*row, benchNow);
        };
        for (Period p : Periods::allCases) {
            if (!everyTab && p != Period::today) continue;
            model.setPeriod(p);
            countCase(label + "/" + shortLabel(p).toStdString() + y, runs, grow, refresh);
        }
        b.store->deleteSegment(*row);
        benchNow = start;
        model.setStatus(liveStatus(b, b.live));
        model.setPeriod(Period::today);
    };
    countOn(countingProjectOf(*b.store, true), "refreshCountingRetainer", true);
    countOn(countingProjectOf(*b.store, false), "refreshCountingNoClient", false);

    // The floor: today's totals per project and task by one plain statement (on the index of
    // the rows' ends, so it reads today's rows only).
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(b.path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db,
                           "SELECT project, category, SUM(MIN(end, ?) - MAX(start, ?)) FROM segments INDEXED BY seg_end\n"
                           "WHERE end > ? AND start < ? GROUP BY project, category",
                           -1, &st, nullptr);
        const double from = LocalCalendar::startOfDay(benchNow), to = benchNow + 1;
        countCase("floor/todayTotals" + y, runs, {}, [st, from, to] {
            sqlite3_reset(st);
            sqlite3_bind_double(st, 1, to);
            sqlite3_bind_double(st, 2, from);
            sqlite3_bind_double(st, 3, from);
            sqlite3_bind_double(st, 4, to);
            ProjectSeconds totals;
            while (sqlite3_step(st) == SQLITE_ROW) {
                const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
                const auto* cat = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
                const auto c = fromRaw<Category>(QString::fromUtf8(cat ? cat : ""));
                if (c) totals[QString::fromUtf8(name ? name : "")][*c] += std::max(0.0, sqlite3_column_double(st, 2));
            }
            benchmark::DoNotOptimize(totals);
        });
        sqlite3_finalize(st);
    }
    sqlite3_close_v2(db);
    CALLGRIND_STOP_INSTRUMENTATION;
}

bool parseOptions(int& argc, char** argv, Options& opt) {
    std::vector<char*> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind("--tv-years=", 0) == 0) {
            opt.years = std::atoi(a.c_str() + 11);
        } else if (a.rfind("--tv-data=", 0) == 0) {
            opt.dataDir = QString::fromLocal8Bit(a.c_str() + 10);
        } else if (a.rfind("--tv-count=", 0) == 0) {
            opt.countRuns = std::atoi(a.c_str() + 11);
        } else if (a.rfind("--tv-now=", 0) == 0) {
            opt.now = std::atof(a.c_str() + 9);
        } else if (a == "--tv-generate") {
            opt.generateOnly = true;
        } else {
            rest.push_back(argv[i]);
        }
    }
    for (std::size_t i = 0; i < rest.size(); ++i) argv[i] = rest[i];
    argc = int(rest.size());
    // Another end of the history is for a database of its own (bench/app-cpu), not the cache
    // the benchmarks read.
    return opt.years >= 1 && opt.years <= 50 && (opt.now == 0 || opt.generateOnly);
}

}  // namespace

int main(int argc, char** argv) {
    Options opt;
    if (!parseOptions(argc, argv, opt)) {
        std::fprintf(stderr, "usage: %s --tv-years=N [--tv-data=DIR] [--tv-generate [--tv-now=SECONDS]] [benchmark flags]\n",
                     argv[0]);
        return 2;
    }

    // A private home: the preferences and the data folder never touch the user's own.
    const std::unique_ptr<QTemporaryDir> privateHome = BenchEnv::privateHome();
    if (!privateHome) return 1;
    QTemporaryDir& home = *privateHome;

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Tarnvelle"));
    QCoreApplication::setOrganizationName(QStringLiteral("Tarnvelle"));

    Bench b;
    b.shape.years = opt.years;
    if (opt.now > 0) b.shape.now = opt.now;
    const QString cached = cachedDatabase(opt, b.shape);
    if (cached.isEmpty()) return 1;
    if (opt.generateOnly) {
        std::printf("%s: %.1f MiB\n", qPrintable(cached), double(QFileInfo(cached).size()) / 1048576.0);
        return 0;
    }

    b.path = home.path() + QStringLiteral("/scratch/tracker.db");
    if (!QFile::copy(cached, b.path)) {
        std::fprintf(stderr, "cannot copy %s\n", qPrintable(cached));
        return 1;
    }
    b.dbMiB = double(QFileInfo(b.path).size()) / 1048576.0;
    b.store = std::make_unique<Store>(b.path);
    const double now = b.shape.now;
    benchNow = now;
    b.store->setClock([] { return benchNow; });
    b.live = liveProjectOf(*b.store, now);
    b.largest = largestProjectOf(*b.store, now);
    b.counting = countingProjectOf(*b.store);
    b.model = std::make_unique<AppModel>(b.store.get(), [] { return benchNow; });
    b.model->setScheduler([](double, std::function<void()>) {});
    b.model->setStatus(liveStatus(b, b.live));
    bench = &b;

    if (opt.countRuns > 0) {
        countInstructions(b, opt.countRuns, "/" + std::to_string(opt.years) + "y");
        bench = nullptr;
        b.model.reset();
        b.store.reset();
        return 0;
    }

    const std::string y = "/" + std::to_string(opt.years) + "y";
    for (Period p : Periods::allCases)
        benchmark::RegisterBenchmark(("refresh/" + shortLabel(p).toStdString() + y).c_str(), refreshBench, p)
            ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("allProjectInfo" + y).c_str(), allProjectInfoBench)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("allTimeTotals" + y).c_str(), allTimeTotalsBench)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("csvLargest" + y).c_str(), csvBench)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("storeOpen" + y).c_str(), openBench)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark(("refreshCounting/Today" + y).c_str(), refreshCountingBench)
        ->Unit(benchmark::kMillisecond);
    // Last: it writes time into the scratch copy.
    // The tick runs on the tracker's own thread: wall time, not this thread's CPU time.
    benchmark::RegisterBenchmark(("trackerTick/live" + y).c_str(), trackerTickBench, false)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark(("trackerTick/largestOpen" + y).c_str(), trackerTickBench, true)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();

    benchmark::Initialize(&argc, argv);
    std::printf("database: %d years, %.1f MiB; live project \"%s\", largest \"%s\", counting \"%s\"\n",
                opt.years, b.dbMiB, qPrintable(b.live), qPrintable(b.largest), qPrintable(b.counting));
    std::fflush(stdout);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    bench = nullptr;
    b.model.reset();
    b.store.reset();
    return 0;
}
