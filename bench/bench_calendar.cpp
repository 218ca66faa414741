// The calendar's data refresh on generated databases: what runs every second while the
// calendar page shows, for the month view (with and without a project filter) and the week
// view.
//
//   tarnvelle_bench_calendar --tv-years=N [--tv-data=DIR] [benchmark flags]
//
// Shares the database cache of tarnvelle_bench (DIR/<N>y/tracker.db, generated when missing)
// and works on a scratch copy.

#include "bench_env.h"
#include "history_generator.h"

#include "foundation/local_calendar.h"
#include "model/app_model.h"
#include "store/store.h"

#include "ui/calendar/calendar_page.h"
#include "ui/calendar/hour_grid.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

double benchNow = 0;
Store* store = nullptr;
AppModel* model = nullptr;
AppModel::ProjectInfos infos;
AppModel::ClientNames clientNames;

// The calendar's refresh as the model runs it, on the records the refresh just read.
void calendarBench(benchmark::State& state, CalView view, bool projectFilter, int monthsBack) {
    model->setCalMonth(LocalCalendar::addMonths(AppModel::monthStart(benchNow), -monthsBack));
    model->setCalSelected(LocalCalendar::addDays(model->calMonth(), 14));
    model->setCalFilterValue(CalFilter::all());
    if (projectFilter && !model->calAllProjects().empty())
        model->setCalFilterValue(CalFilter::forProject(model->calAllProjects().front()));
    model->setCalViewValue(view);
    model->refreshCalendar(infos, clientNames);
    for (auto _ : state) model->refreshCalendar(infos, clientNames);
    benchmark::DoNotOptimize(model->calDays().size());
    state.counters["weekSegments"] = double(model->calWeekSegments().size());
    state.counters["projects"] = double(model->calAllProjects().size());
}

// The week hour grid of the busiest week: rebuilding its columns and painting it.
void weekGridBench(benchmark::State& state, double busiestMonday) {
    model->setCalFilterValue(CalFilter::all());
    model->setCalViewValue(CalView::week);
    model->setCalSelected(busiestMonday);
    model->setCalMonth(AppModel::monthStart(busiestMonday));
    model->refreshCalendar(infos, clientNames);
    HourGrid grid(*model, CalendarPage::weekDaysFor(*model), 26);
    grid.resize(900, grid.sizeHint().height());
    QImage image(grid.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        grid.sync();
        QPainter p(&image);
        grid.render(&p);
    }
    size_t blocks = 0;
    for (const auto& c : grid.columns()) blocks += c.blocks.shown.size();
    state.counters["segments"] = double(model->calWeekSegments().size());
    state.counters["blocks"] = double(blocks);
}

// The Monday of the week with the most segments.
double busiestWeek(double now, int years) {
    double best = LocalCalendar::startOfWeek(now);
    size_t most = 0;
    for (double monday = LocalCalendar::startOfWeek(now), n = 0; n < years * 53; ++n) {
        const double next = LocalCalendar::addDays(monday, 7);
        const size_t count = store->segments(monday, next).size();
        if (count > most) most = count, best = monday;
        monday = LocalCalendar::addDays(monday, -7);
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    int years = 1;
    QString dataDir = QStringLiteral("bench-data");
    if (!BenchEnv::takeYearsAndData(argc, argv, years, dataDir)) return 2;
    const std::unique_ptr<QTemporaryDir> privateHome = BenchEnv::privateHome();
    if (!privateHome) return 1;
    QTemporaryDir& home = *privateHome;
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);

    HistoryShape shape;
    shape.years = years;
    const QString scratch = home.path() + QStringLiteral("/tracker.db");
    if (!copyCachedHistory(dataDir, shape, scratch)) return 1;
    benchNow = shape.now;
    auto ownStore = std::make_unique<Store>(scratch);
    ownStore->setClock([] { return benchNow; });
    auto ownModel = std::make_unique<AppModel>(ownStore.get(), [] { return benchNow; });
    ownModel->setScheduler([](double, std::function<void()>) {});
    store = ownStore.get();
    model = ownModel.get();
    infos = store->allProjectInfo();
    for (const Client& c : store->clients()) clientNames[c.id] = c.name;
    model->refreshCalendar(infos, clientNames);

    const std::string y = "/" + std::to_string(years) + "y";
    benchmark::RegisterBenchmark(("calendar/month" + y).c_str(), calendarBench, CalView::month, false, 0)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("calendar/monthProject" + y).c_str(), calendarBench, CalView::month, true, 0)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("calendar/week" + y).c_str(), calendarBench, CalView::week, false, 0)
        ->Unit(benchmark::kMillisecond);
    // A month in the middle of the history reads no more than one near now.
    benchmark::RegisterBenchmark(("calendar/monthMidHistory" + y).c_str(), calendarBench, CalView::month, false,
                                 years * 6)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("calendar/weekGridBusiest" + y).c_str(), weekGridBench,
                                 busiestWeek(benchNow, years))
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    model = nullptr;
    store = nullptr;
    return 0;
}
