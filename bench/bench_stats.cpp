// The statistics page: the model's rebuild of the snapshot of the chosen week or month (from
// the store's per-range totals), the page's first show (the forced rebuild, the widgets and
// the first paint) and the page's 15-s refresh while the tracker counts (the rebuild, the
// page's sync and the repaint), offscreen, with the interface's animations off and on
// ("/animated", the user's default). `floor/<period>` is the plain SQL read of the rebuild's
// windows' totals: for the period, the window it is compared with and each chart column up to
// now, the seconds per project and task, one grouped statement each on a connection of its own,
// prepared once, through the index on the rows' end (as the store reads a window).
//
//   tarnvelle_bench_stats --tv-years=N [--tv-data=DIR] [--tv-count=RUNS] [benchmark flags]
//
// With --tv-count the cases run RUNS times each under callgrind's client requests instead of
// Google Benchmark: one dump per case, named after it (see bench/count for reading them).

#include "bench_env.h"
#include "bench_status.h"
#include "history_generator.h"

#include "foundation/local_calendar.h"
#include "model/app_model.h"
#include "store/store.h"
#include "ui/kit/animations.h"
#include "ui/stats/stats_page.h"

#include <QApplication>
#include <QPalette>

#include <sqlite3.h>

#include <benchmark/benchmark.h>
#include "bench_count.h"

#include <valgrind/callgrind.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

double benchNow = 0;
Store* store = nullptr;
AppModel* model = nullptr;
QWidget* host = nullptr;
QString live;
std::optional<qint64> openRow;  // the live project's row the tracker counts on

void settle() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The floor: the plain SQL reads of the totals of the windows a rebuild reads.
struct PlainReads {
    sqlite3* db = nullptr;
    sqlite3_stmt* totals = nullptr;
    ~PlainReads() {
        sqlite3_finalize(totals);
        sqlite3_close_v2(db);
    }
};
PlainReads* plain = nullptr;

std::vector<std::pair<double, double>> rebuildWindows(StatsMode mode) {
    const StatsRange r = model->statsRange(mode, 0);
    const StatsRange p = model->statsRange(mode, -1);
    std::vector<std::pair<double, double>> out{{r.start, std::min(benchNow + 1, r.end)},
                                               {p.start, std::min(p.start + (benchNow - r.start), p.end)}};
    double at = r.start;
    for (int i = 0; i < 7 && at < r.end && !(at > benchNow); ++i) {
        // A day, or the days up to the next Monday, as the chart's columns.
        const double next = mode == StatsMode::week
                                ? LocalCalendar::nextDay(at)
                                : std::min(LocalCalendar::addDays(at, 8 - LocalCalendar::dateOf(at).dayOfWeek()), r.end);
        out.emplace_back(at, std::min(benchNow + 1, next));
        at = next;
    }
    return out;
}

double plainRead(const std::vector<std::pair<double, double>>& windows) {
    double sum = 0;
    for (const auto& [from, to] : windows) {
        sqlite3_reset(plain->totals);
        sqlite3_bind_double(plain->totals, 1, from);
        sqlite3_bind_double(plain->totals, 2, to);
        while (sqlite3_step(plain->totals) == SQLITE_ROW) {
            benchmark::DoNotOptimize(sqlite3_column_text(plain->totals, 0));
            benchmark::DoNotOptimize(sqlite3_column_text(plain->totals, 1));
            sum += sqlite3_column_double(plain->totals, 2);
        }
    }
    return sum;
}

void floorBench(benchmark::State& state, StatsMode mode) {
    const auto windows = rebuildWindows(mode);
    for (auto _ : state) benchmark::DoNotOptimize(plainRead(windows));
}

int widgetCount() { return int(host->findChildren<QWidget*>().size()); }

// The snapshot alone, as the model rebuilds it.
void statsBench(benchmark::State& state, StatsMode mode) {
    model->setStats(mode, 0);
    for (auto _ : state) {
        model->refreshInsights(true);
        benchmark::DoNotOptimize(model->stats());
    }
}

// The page built and shown on the period, until its first frame is painted.
void showPage() {
    auto* page = new StatsPage(model, host);
    page->setGeometry(host->rect());
    page->show();
    settle();
}

void hidePage() {
    qDeleteAll(host->findChildren<StatsPage*>(Qt::FindDirectChildrenOnly));
    settle();
}

// The page's 15-s refresh: the tracker has counted on, the model rebuilds the snapshot and
// the page updates and repaints.
void refreshPage() {
    benchNow += 15;
    if (openRow) store->updateEnd(*openRow, benchNow);
    model->refreshInsights(false);
    settle();
}

void pageShowBench(benchmark::State& state, StatsMode mode, bool animated) {
    Animations::setEnabled(animated);
    model->setStats(mode, 0);
    for (auto _ : state) {
        showPage();
        state.PauseTiming();
        hidePage();
        state.ResumeTiming();
    }
    Animations::setEnabled(false);
}

void pageRefreshBench(benchmark::State& state, StatsMode mode, bool animated) {
    Animations::setEnabled(animated);
    model->setStats(mode, 0);
    showPage();
    const double before = widgetCount();
    for (auto _ : state) refreshPage();
    state.counters["widgets"] = widgetCount();
    state.counters["widget_growth"] = widgetCount() - before;
    hidePage();
    Animations::setEnabled(false);
}

void countCase(const std::string& name, int runs, const std::function<void()>& measured,
               const std::function<void()>& after) {
    countRuns(name, runs, {.warmups = 2, .after = after}, measured);
}

void countInstructions(int runs, const std::string& y) {
    CALLGRIND_START_INSTRUMENTATION;
    for (StatsMode mode : {StatsMode::week, StatsMode::month}) {
        const std::string m = mode == StatsMode::week ? "week" : "month";
        model->setStats(mode, 0);
        const auto windows = rebuildWindows(mode);
        countCase("floor/" + m + y, runs, [&windows] { benchmark::DoNotOptimize(plainRead(windows)); }, {});
        countCase("stats/" + m + y, runs, [] { model->refreshInsights(true); }, {});
        // The 15-s rebuild while the tracker counts, without the page.
        countCase("stats/counting/" + m + y, runs,
                  [] {
                      benchNow += 15;
                      if (openRow) store->updateEnd(*openRow, benchNow);
                      model->refreshInsights(false);
                  },
                  {});
        for (bool animated : {false, true}) {
            Animations::setEnabled(animated);
            const std::string a = animated ? "/animated" : "";
            countCase("statsPage/show" + a + "/" + m + y, runs, showPage, hidePage);
            showPage();
            countCase("statsPage/refresh" + a + "/" + m + y, runs, refreshPage, {});
            hidePage();
        }
        Animations::setEnabled(false);
    }
    CALLGRIND_STOP_INSTRUMENTATION;
}

TrackerStatus liveStatus() {
    TrackerStatus s;
    s.state = TrackState::active;
    s.project = live;
    s.category = Category::editing;
    s.at = benchNow;
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    int years = 1;
    const int countRuns = BenchEnv::takeCount(argc, argv);
    QString dataDir = QStringLiteral("bench-data");
    if (!BenchEnv::takeYearsAndData(argc, argv, years, dataDir)) return 2;
    const std::unique_ptr<QTemporaryDir> home = BenchEnv::privateHome();
    if (!home) return 1;
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Tarnvelle"));
    Animations::setEnabled(false);

    HistoryShape shape;
    shape.years = years;
    const QString scratch = home->path() + QStringLiteral("/scratch/tracker.db");
    if (!copyCachedHistory(dataDir, shape, scratch)) return 1;
    benchNow = shape.now;
    Store s(scratch);
    if (!s.isUsable()) return 1;
    store = &s;
    s.setClock([] { return benchNow; });
    live = liveProjectOf(s, benchNow);
    openRow = s.insertSegment(live, Category::editing, benchNow, benchNow + 1);
    AppModel m(&s, [] { return benchNow; });
    model = &m;
    m.setScheduler([](double, std::function<void()>) {});
    m.setStatus(liveStatus());
    m.setSection(AppSection::stats);

    // The page area of the main window.
    QWidget window;
    host = &window;
    window.resize(880, 1000);
    window.show();
    settle();

    PlainReads reads;
    plain = &reads;
    if (sqlite3_open_v2(scratch.toUtf8().constData(), &reads.db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return 1;
    sqlite3_prepare_v2(reads.db,
                       "SELECT project, category, SUM(MIN(end, ?2) - MAX(start, ?1)) FROM segments INDEXED BY seg_end "
                       "WHERE end > ?1 AND start < ?2 GROUP BY project, category",
                       -1, &reads.totals, nullptr);
    if (!reads.totals) return 1;

    const std::string y = "/" + std::to_string(years) + "y";
    if (countRuns > 0) {
        countInstructions(countRuns, y);
        return 0;
    }
    for (StatsMode mode : {StatsMode::week, StatsMode::month}) {
        const std::string n = mode == StatsMode::week ? "week" : "month";
        benchmark::RegisterBenchmark(("floor/" + n + y).c_str(), floorBench, mode)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("stats/" + n + y).c_str(), statsBench, mode)->Unit(benchmark::kMillisecond);
        for (bool animated : {false, true}) {
            const std::string a = animated ? "/animated" : "";
            benchmark::RegisterBenchmark(("statsPage/show" + a + "/" + n + y).c_str(), pageShowBench, mode, animated)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("statsPage/refresh" + a + "/" + n + y).c_str(), pageRefreshBench, mode,
                                         animated)
                ->Unit(benchmark::kMillisecond);
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
