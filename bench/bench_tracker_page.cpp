// The tracker page's one-second update: the model's refresh plus the page's sync, with the
// page's widgets created once and then updated in place, the switches between the period tabs,
// and the scroll of a fresh All tab to its end, on generated databases of 1, 10 or 30 years
// (offscreen). The widget count before and after the timed updates is reported, so a sync that
// leaks or rebuilds widgets shows as growth.
//
//   tarnvelle_bench_tracker_page --tv-years=N [--tv-data=DIR] [benchmark flags]
//   valgrind --tool=callgrind --instr-atstart=no tarnvelle_bench_tracker_page --tv-years=N --tv-count=RUNS
//
// Every page case runs with animations off (".../off") and on (".../on", the user's default).
// With animations on, the animations run on a frame clock the bench steps: 16 ms a frame, each
// frame painted, until no animation is left, so a case counts every frame of the motion it
// starts and never waits for the wall clock. "longest_run_ms" is the longest single step of
// the main thread in an iteration (the sync with its first layout and paint, or one frame).
//
// With --tv-count the cases run RUNS times after a warm-up under callgrind instead, each
// collected into its own dump ("<case> runs=<n>"); bench/tab-switch sums them up.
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
#include "ui/kit/page_scroll.h"
#include "ui/main/main_view.h"
#include "ui/main/tracker_page.h"

#include <QAnimationDriver>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QScrollBar>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include "bench_count.h"

#include <valgrind/callgrind.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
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

// The animation clock: it moves one frame each time the bench steps it.
class FrameClock : public QAnimationDriver {
public:
    static constexpr int frameMs = 16;
    qint64 elapsed() const override { return now_; }
    // The animation framework counts from the driver's start on.
    void start() override {
        now_ = 0;
        QAnimationDriver::start();
    }
    void step() {
        now_ += frameMs;
        advance();
    }

private:
    qint64 now_ = 0;
};
FrameClock* frameClock = nullptr;

// The longest step of the main thread since the last reset (ms), and the frames stepped.
double longestRunMs = 0;
long framesRun = 0;

void posted() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Settles the page after a change: posted syncs, layouts, shows and paints, and the deferred
// deletes; with animations on, then every frame until no animation runs (a guard of 2 s).
// `started` is when the change began, so its first step counts the sync too.
void settle(QElapsedTimer started = {}) {
    posted();
    if (started.isValid()) longestRunMs = std::max(longestRunMs, started.nsecsElapsed() / 1e6);
    for (int frame = 0; frame < 125 && frameClock->isRunning(); ++frame) {
        QElapsedTimer t;
        t.start();
        frameClock->step();
        ++framesRun;
        posted();
        longestRunMs = std::max(longestRunMs, t.nsecsElapsed() / 1e6);
    }
}

void pageUpdate(int& second) {
    benchNow += 1;
    // The tracker lengthens the open row every two seconds.
    if (openRow && ++second % 2 == 0) store->updateEnd(*openRow, benchNow);
    model->setDisplaySeconds(static_cast<qint64>(model->liveSecondsNow()));
    model->refresh();
    page->sync();
}

void pageUpdateBench(benchmark::State& state, Period period, bool animated) {
    Animations::setEnabled(animated);
    model->setPeriod(period);
    model->refresh();
    page->sync();
    settle();
    const auto before = double(page->findChildren<QWidget*>().size());
    int second = 0;
    longestRunMs = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        pageUpdate(second);
        // The coalesced syncs of the page's own parts, its paint, and the frames of what moved.
        settle(t);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    state.counters["cards"] = double(page->cards().size());
    state.counters["widgets"] = double(page->findChildren<QWidget*>().size());
    state.counters["widget_growth"] = double(page->findChildren<QWidget*>().size()) - before;
    state.counters["longest_run_ms"] = longestRunMs;
    Animations::setEnabled(false);
}

void showPeriod(Period period) {
    model->setPeriod(period);
    model->refresh();
    page->sync();
}

// A switch from the tab `from` to `to` on the page on screen, until it has settled: the
// model's refresh, the page's sync, its layout and its paint, and with animations on every
// frame of the motion.
void tabSwitchBench(benchmark::State& state, Period from, Period to, bool animated) {
    Animations::setEnabled(animated);
    longestRunMs = 0;
    long frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        showPeriod(from);
        settle();
        longestRunMs = 0;
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        const long framesBefore = framesRun;
        showPeriod(to);
        settle(t);
        frames += framesRun - framesBefore;
    }
    state.counters["cards"] = double(page->cards().size());
    state.counters["frames"] = benchmark::Counter(double(frames), benchmark::Counter::kAvgIterations);
    state.counters["longest_run_ms"] = longestRunMs;
    Animations::setEnabled(false);
}

// Scrolls the page from where it is to the end of its list, a quarter of a screen a step (a
// quick turn of the wheel), each step settled; returns the steps.
int scrollToEnd() {
    QScrollBar* bar = page->scroll()->verticalScrollBar();
    int steps = 0;
    while (bar->value() < bar->maximum() && steps < 100000) {
        QElapsedTimer t;
        t.start();
        bar->setValue(bar->value() + std::max(1, bar->pageStep() / 4));
        settle(t);
        ++steps;
    }
    return steps;
}

// The All tab just switched to, at its top: the cards below its first screens are not made.
void freshAllTab() {
    showPeriod(Period::today);
    settle();
    showPeriod(Period::all);
    settle();
    page->scroll()->verticalScrollBar()->setValue(0);
    settle();
}

// Scrolling the All tab from the top to the end of the list right after a switch to it: the
// cards are made as they come into view. "longest_run_ms" is the longest step.
void scrollAllBench(benchmark::State& state, bool animated) {
    Animations::setEnabled(animated);
    double longest = 0;
    long steps = 0;
    for (auto _ : state) {
        state.PauseTiming();
        freshAllTab();
        longestRunMs = 0;
        state.ResumeTiming();
        steps += scrollToEnd();
        longest = std::max(longest, longestRunMs);
    }
    state.counters["cards"] = double(page->cards().size());
    state.counters["steps"] = benchmark::Counter(double(steps), benchmark::Counter::kAvgIterations);
    state.counters["scroll_height"] = double(page->scroll()->verticalScrollBar()->maximum());
    state.counters["longest_run_ms"] = longest;
    Animations::setEnabled(false);
}

// The search cleared on the All tab: every project's card comes back.
void clearSearchBench(benchmark::State& state, bool animated) {
    Animations::setEnabled(animated);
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
    Animations::setEnabled(false);
}

// Instruction counts: each case runs `runs` times after a warm-up, and only those runs are
// collected, into a dump of their own. Outside callgrind the requests do nothing. With
// --tv-count-only=TEXT only the cases whose names hold TEXT run.
std::string countOnly;
void countCase(const std::string& name, int runs, const std::function<void()>& before,
               const std::function<void()>& measured) {
    if (name.find(countOnly) == std::string::npos) return;
    countRuns(name, runs, {.warmups = 1, .before = before}, measured);
}

void countInstructions(int runs, const std::string& y) {
    CALLGRIND_START_INSTRUMENTATION;
    for (bool animated : {false, true}) {
        Animations::setEnabled(animated);
        const std::string a = animated ? "/on" : "/off";
        for (auto [from, to] : {std::pair{Period::today, Period::all}, std::pair{Period::all, Period::today}}) {
            const std::string name = "trackerPage/" + shortLabel(from).toStdString() + "To" + shortLabel(to).toStdString();
            countCase(name + y + a, runs, [from] { showPeriod(from); settle(); },
                      [to] {
                          showPeriod(to);
                          settle();
                      });
        }
        // The whole scroll of a fresh All tab to its end (its steps are printed).
        int steps = 0;
        countCase("trackerPage/AllScroll" + y + a, runs, [] { freshAllTab(); }, [&steps] { steps = scrollToEnd(); });
        if (steps > 0) std::fprintf(stderr, "trackerPage/AllScroll%s%s steps=%d\n", y.c_str(), a.c_str(), steps);
        for (Period period : {Period::today, Period::all}) {
            showPeriod(period);
            settle();
            int second = 0;
            countCase("trackerPage/" + shortLabel(period).toStdString() + y + a, runs, {}, [&second] {
                pageUpdate(second);
                settle();
            });
        }
    }
    Animations::setEnabled(false);
    CALLGRIND_STOP_INSTRUMENTATION;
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
    const int countRuns = BenchEnv::takeCount(argc, argv);
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind("--tv-count-only=", 0) != 0) continue;
        countOnly = a.substr(16);
        for (int k = i; k + 1 < argc; ++k) argv[k] = argv[k + 1];
        --argc;
        break;
    }
    const std::unique_ptr<QTemporaryDir> privateHome = BenchEnv::privateHome();
    if (!privateHome) return 1;
    QTemporaryDir& home = *privateHome;
    setenv("QT_QPA_PLATFORM", "offscreen", 1);

    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Tarnvelle"));
    Animations::setEnabled(false);
    FrameClock clock;
    clock.install();
    frameClock = &clock;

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
    if (countRuns > 0) {
        settle();
        countInstructions(countRuns, y);
        return 0;
    }
    for (bool animated : {false, true}) {
        const std::string a = animated ? "/on" : "/off";
        for (Period period : {Period::today, Period::week, Period::all})
            benchmark::RegisterBenchmark(("trackerPage/" + shortLabel(period).toStdString() + y + a).c_str(),
                                         pageUpdateBench, period, animated)
                ->Unit(benchmark::kMillisecond);
        for (auto [from, to] : {std::pair{Period::today, Period::week}, std::pair{Period::today, Period::all},
                                std::pair{Period::all, Period::today}})
            benchmark::RegisterBenchmark(("trackerPage/" + shortLabel(from).toStdString() + "To" +
                                          shortLabel(to).toStdString() + y + a)
                                             .c_str(),
                                         tabSwitchBench, from, to, animated)
                ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("trackerPage/clearSearchAll" + y + a).c_str(), clearSearchBench, animated)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("trackerPage/AllScroll" + y + a).c_str(), scrollAllBench, animated)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark(("startup/firstFrame/countInPlace" + y).c_str(), startupBench, false)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark(("startup/firstFrame/countOnWorker" + y).c_str(), startupBench, true)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    // 1,000 updates at least, for the widget count.
    benchmark::RegisterBenchmark(("trackerPage/Today1000" + y).c_str(), pageUpdateBench, Period::today, false)
        ->Iterations(1000)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
