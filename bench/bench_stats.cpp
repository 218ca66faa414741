// The statistics page: the model's rebuild of the snapshot of the chosen week or month (from
// the store's per-range totals), the page's first show (the forced rebuild, the widgets and
// the first paint) and the page's 15-s refresh while the tracker counts (the rebuild, the
// page's sync and the repaint), offscreen.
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

#include <benchmark/benchmark.h>
#include <valgrind/callgrind.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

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

void pageShowBench(benchmark::State& state, StatsMode mode) {
    model->setStats(mode, 0);
    for (auto _ : state) {
        showPage();
        state.PauseTiming();
        hidePage();
        state.ResumeTiming();
    }
}

void pageRefreshBench(benchmark::State& state, StatsMode mode) {
    model->setStats(mode, 0);
    showPage();
    const double before = widgetCount();
    for (auto _ : state) refreshPage();
    state.counters["widgets"] = widgetCount();
    state.counters["widget_growth"] = widgetCount() - before;
    hidePage();
}

void countCase(const std::string& name, int runs, const std::function<void()>& measured,
               const std::function<void()>& after) {
    for (int i = 0; i < 2; ++i) {
        measured();
        if (after) after();
    }
    CALLGRIND_ZERO_STATS;
    for (int i = 0; i < runs; ++i) {
        measured();
        if (after) {
            CALLGRIND_TOGGLE_COLLECT;
            after();
            CALLGRIND_TOGGLE_COLLECT;
        }
    }
    const std::string label = name + " runs=" + std::to_string(runs);
    CALLGRIND_DUMP_STATS_AT(label.c_str());
}

void countInstructions(int runs, const std::string& y) {
    CALLGRIND_START_INSTRUMENTATION;
    for (StatsMode mode : {StatsMode::week, StatsMode::month}) {
        const std::string m = mode == StatsMode::week ? "week" : "month";
        model->setStats(mode, 0);
        countCase("stats/" + m + y, runs, [] { model->refreshInsights(true); }, {});
        countCase("statsPage/show/" + m + y, runs, showPage, hidePage);
        showPage();
        countCase("statsPage/refresh/" + m + y, runs, refreshPage, {});
        hidePage();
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

    const std::string y = "/" + std::to_string(years) + "y";
    if (countRuns > 0) {
        countInstructions(countRuns, y);
        return 0;
    }
    for (StatsMode mode : {StatsMode::week, StatsMode::month}) {
        const std::string n = mode == StatsMode::week ? "week" : "month";
        benchmark::RegisterBenchmark(("stats/" + n + y).c_str(), statsBench, mode)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("statsPage/show/" + n + y).c_str(), pageShowBench, mode)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("statsPage/refresh/" + n + y).c_str(), pageRefreshBench, mode)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
