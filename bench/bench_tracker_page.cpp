// The tracker page's one-second update: the model's refresh plus the page's sync, with the
// page's widgets created once and then updated in place, on generated databases of 1, 3 or
// 10 years (offscreen). The widget count before and after the timed updates is reported, so
// a sync that leaks or rebuilds widgets shows as growth.
//
//   tarnvelle_bench_tracker_page --tv-years=N [--tv-data=DIR] [benchmark flags]
//
// The database comes from the same cache as tarnvelle_bench (DIR/<N>y/tracker.db), generated
// when missing; every run works on a scratch copy.

#include "bench_env.h"
#include "bench_status.h"
#include "history_generator.h"

#include "foundation/local_calendar.h"
#include "model/app_model.h"
#include "store/store.h"
#include "ui/kit/animations.h"
#include "ui/main/main_view.h"
#include "ui/main/tracker_page.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

double benchNow = 0;
Store* store = nullptr;
AppModel* model = nullptr;
TrackerPage* page = nullptr;
QString live;
std::optional<qint64> openRow;  // the live project's row the tracker counts on

TrackerStatus liveStatus() { return countingStatus(*store, live, benchNow); }

void pageUpdateBench(benchmark::State& state, Period period) {
    model->setPeriod(period);
    model->refresh();
    page->sync();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the last tab's cards
    const auto before = double(page->findChildren<QWidget*>().size());
    int second = 0;
    for (auto _ : state) {
        benchNow += 1;
        // The tracker lengthens the open row every two seconds.
        if (openRow && ++second % 2 == 0) store->updateEnd(*openRow, benchNow);
        model->setDisplaySeconds(static_cast<qint64>(model->liveSecondsNow()));
        model->refresh();
        page->sync();
        state.PauseTiming();
        QCoreApplication::processEvents();  // the coalesced syncs of the page's own parts
        state.ResumeTiming();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    state.counters["cards"] = double(page->cards().size());
    state.counters["widgets"] = double(page->findChildren<QWidget*>().size());
    state.counters["widget_growth"] = double(page->findChildren<QWidget*>().size()) - before;
}

// Settles the page: posted syncs, layouts, shows and paints, and the deferred deletes.
void settle() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A switch from the Today tab to `period` on the page on screen, until it has settled: the
// model's refresh, the page's sync, its layout and its paint.
void tabSwitchBench(benchmark::State& state, Period period) {
    for (auto _ : state) {
        state.PauseTiming();
        model->setPeriod(Period::today);
        model->refresh();
        page->sync();
        settle();
        state.ResumeTiming();
        model->setPeriod(period);
        model->refresh();
        page->sync();
        settle();
    }
    state.counters["cards"] = double(page->cards().size());
}

// The search cleared on the All tab: every project's card comes back.
void clearSearchBench(benchmark::State& state) {
    model->setPeriod(Period::all);
    for (auto _ : state) {
        state.PauseTiming();
        model->setSearch(QStringLiteral("no such project"));
        model->refresh();
        page->sync();
        settle();
        state.ResumeTiming();
        model->setSearch(QString());
        model->refresh();
        page->sync();
        settle();
    }
    state.counters["cards"] = double(page->cards().size());
    model->setSearch(QString());
}

QString historyPath;

// Start-up up to the first painted frame, as the application goes: the store opens (with its
// check of every page), the model is made, the main window is built, the first refresh runs,
// and the window shows and paints. The tallies are counted in the first refresh, or on the
// model's worker thread from the moment the model is made (as the application does).
void startupBench(benchmark::State& state, bool worker) {
    for (auto _ : state) {
        Store s(historyPath);
        s.setClock([] { return benchNow; });
        AppModel m(&s, [] { return benchNow; });
        m.setScheduler([](double, std::function<void()>) {});
        if (worker) m.useFullCountThread();
        {
            MainView view(&m);
            view.resize(1100, 720);
            m.refresh();
            view.show();
            QCoreApplication::processEvents();
            state.PauseTiming();
            view.hide();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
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
    QCoreApplication::setApplicationName(QStringLiteral("Tarnvelle"));
    Animations::setEnabled(false);

    HistoryShape shape;
    shape.years = years;
    const QString path = home.path() + QStringLiteral("/scratch/tracker.db");
    if (!copyCachedHistory(dataDir, shape, path)) return 1;
    historyPath = path;
    Store s(path);
    store = &s;
    benchNow = HistoryShape{}.now;
    s.setClock([] { return benchNow; });
    live = liveProjectOf(s, benchNow);
    openRow = s.insertSegment(live, Category::editing, benchNow, benchNow + 1);
    AppModel m(&s, [] { return benchNow; });
    model = &m;
    m.setScheduler([](double, std::function<void()>) {});
    m.setStatus(liveStatus());
    m.refresh();
    TrackerPage p(&m);
    page = &p;
    p.resize(880, 2000);
    p.show();

    const std::string y = "/" + std::to_string(years) + "y";
    for (Period period : {Period::today, Period::week, Period::all})
        benchmark::RegisterBenchmark(("trackerPage/" + shortLabel(period).toStdString() + y).c_str(),
                                     pageUpdateBench, period)
            ->Unit(benchmark::kMillisecond);
    for (Period period : {Period::week, Period::all})
        benchmark::RegisterBenchmark(("trackerPage/switchTo" + shortLabel(period).toStdString() + y).c_str(),
                                     tabSwitchBench, period)
            ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("trackerPage/clearSearchAll" + y).c_str(), clearSearchBench)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("startup/firstFrame/countInPlace" + y).c_str(), startupBench, false)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark(("startup/firstFrame/countOnWorker" + y).c_str(), startupBench, true)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    // 1,000 updates at least, for the widget count.
    benchmark::RegisterBenchmark(("trackerPage/Today1000" + y).c_str(), pageUpdateBench, Period::today)
        ->Iterations(1000)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
