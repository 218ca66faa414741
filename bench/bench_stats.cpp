// The statistics page's rebuild (the snapshot of the chosen week or month, from the store's
// per-range totals), as the model runs it while the page is shown.
//
//   tarnvelle_bench_stats --tv-years=N [--tv-data=DIR] [benchmark flags]

#include "bench_env.h"
#include "history_generator.h"

#include "model/app_model.h"
#include "store/store.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>


namespace {

double benchNow = 0;

void statsBench(benchmark::State& state, AppModel* model, StatsMode mode) {
    model->setStatsMode(mode);
    for (auto _ : state) {
        model->refreshInsights(true);
        benchmark::DoNotOptimize(model->stats());
    }
}

}  // namespace

int main(int argc, char** argv) {
    int years = 1;
    QString dataDir = QStringLiteral("bench-data");
    if (!BenchEnv::takeYearsAndData(argc, argv, years, dataDir)) return 2;
    const std::unique_ptr<QTemporaryDir> home = BenchEnv::privateHome();
    if (!home) return 1;
    QCoreApplication app(argc, argv);

    HistoryShape shape;
    shape.years = years;
    const QString scratch = home->path() + QStringLiteral("/scratch/tracker.db");
    if (!copyCachedHistory(dataDir, shape, scratch)) return 1;
    benchNow = shape.now;
    Store store(scratch);
    if (!store.isUsable()) return 1;
    store.setClock([] { return benchNow; });
    AppModel model(&store, [] { return benchNow; });
    model.setScheduler([](double, std::function<void()>) {});
    model.setSection(AppSection::stats);

    const std::string y = "/" + std::to_string(years) + "y";
    benchmark::RegisterBenchmark(("stats/week" + y).c_str(), statsBench, &model, StatsMode::week)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("stats/month" + y).c_str(), statsBench, &model, StatsMode::month)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
