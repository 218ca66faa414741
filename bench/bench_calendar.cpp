// The calendar's data refresh on generated databases: what runs every second while the
// calendar page shows, for the month view (with and without a project filter) and the week
// view; and the whole one-second round while the page is on screen and the tracker counts
// (the model's refresh, the page's sync and the repaint of what changed).
//
//   tarnvelle_bench_calendar --tv-years=N [--tv-data=DIR] [benchmark flags]
//   valgrind --tool=callgrind --instr-atstart=no tarnvelle_bench_calendar --tv-years=N --tv-count=RUNS
//
// Shares the database cache of tarnvelle_bench (DIR/<N>y/tracker.db, generated when missing)
// and works on a scratch copy.

#include "bench_env.h"
#include "bench_status.h"
#include "history_generator.h"

#include "foundation/local_calendar.h"
#include "model/app_model.h"
#include "store/store.h"

#include "model/app_section.h"
#include "tracker/tracker_status.h"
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
#include "bench_count.h"

#include <valgrind/callgrind.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace {

double benchNow = 0;
Store* store = nullptr;
AppModel* model = nullptr;
AppModel::ProjectInfos infos;
AppModel::ClientNames clientNames;

// The calendar's full read as the model runs it after a write it cannot follow (here a break
// note of 1970, written between the runs), on the records the refresh just read.
void calendarBench(benchmark::State& state, CalView view, bool projectFilter, int monthsBack) {
    model->setCalMonth(LocalCalendar::addMonths(AppModel::monthStart(benchNow), -monthsBack));
    model->setCalSelected(LocalCalendar::addDays(model->calMonth(), 14));
    model->setCalFilterValue(CalFilter::all());
    if (projectFilter && !model->calAllProjects().empty())
        model->setCalFilterValue(CalFilter::forProject(model->calAllProjects().front()));
    model->setCalViewValue(view);
    model->refreshCalendar(infos, clientNames);
    int flip = 0;
    for (auto _ : state) {
        state.PauseTiming();
        store->setBreakNote(60, (++flip % 2) ? QStringLiteral("bench") : QString());
        state.ResumeTiming();
        model->refreshCalendar(infos, clientNames);
    }
    store->setBreakNote(60, QString());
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

// The project Resolve has open: the one of the latest tracked segment.
QString liveProject() { return liveProjectOf(*store, benchNow); }

// One second of the page on screen while the tracker counts: the model's refresh, then the
// page's coalesced sync and the repaint of what it marked (an offscreen window paints too).
// Kept out of line so that callgrind can count it alone (--toggle-collect=*calendarRound*).
[[gnu::noinline]] void calendarRound() {
    model->refresh();
    QCoreApplication::processEvents();
}

// The page on screen in a view while the tracker counts on the live project: every tick
// lengthens its open row by two seconds and moves the clock on. With `liveOnly` the page shows
// the live project alone (and its worked-days line).
class CountingPage {
public:
    explicit CountingPage(CalView view, bool liveOnly = false) {
        const QString live = liveProject();
        start_ = benchNow;
        id_ = store->insertSegment(live, Category::editing, benchNow, benchNow + 1);
        status_ = countingStatus(*store, live, benchNow);
        model->setStatus(status_);
        model->setCalFilterValue(liveOnly ? CalFilter::forProject(live) : CalFilter::all());
        model->setCalMonth(AppModel::monthStart(benchNow));
        model->setCalSelected(LocalCalendar::startOfDay(benchNow));
        model->setCalViewValue(view);
        model->setSection(AppSection::calendar);
        page_ = std::make_unique<CalendarPage>(model);
        page_->resize(900, 1000);
        page_->show();
        calendarRound();
    }
    ~CountingPage() {
        page_.reset();
        model->setSection(AppSection::tracker);
        model->setCalFilterValue(CalFilter::all());
        if (id_) store->deleteSegment(*id_);
        benchNow = start_;
    }
    bool ok() const { return id_.has_value(); }
    void tick() {
        benchNow += 2;
        store->updateEnd(*id_, benchNow);
        status_.at = benchNow;
        status_.today[Category::editing] += 2;
        model->setStatus(status_);
    }

private:
    double start_ = 0;
    std::optional<qint64> id_;
    TrackerStatus status_;
    std::unique_ptr<CalendarPage> page_;
};

void countingBench(benchmark::State& state, CalView view, bool liveOnly) {
    CountingPage page(view, liveOnly);
    if (!page.ok()) {
        state.SkipWithError("no live project");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        page.tick();
        state.ResumeTiming();
        calendarRound();
    }
}

// Instruction counts (--tv-count=N, under callgrind): each case runs N times after a warm-up,
// and only those runs are collected, the tick between them left out; one dump per case.
void countCase(const std::string& name, int runs, const std::function<void()>& before,
               const std::function<void()>& measured) {
    countRuns(name, runs, {.warmups = 3, .before = before}, measured);
}

void countInstructions(int runs, const std::string& y) {
    CALLGRIND_START_INSTRUMENTATION;
    const std::tuple<CalView, bool, const char*> views[] = {{CalView::month, false, "Month"},
                                                           {CalView::week, false, "Week"},
                                                           {CalView::day, false, "Day"},
                                                           {CalView::month, true, "MonthLiveProject"}};
    for (const auto& [view, liveOnly, label] : views) {
        CountingPage page(view, liveOnly);
        if (!page.ok()) return;
        std::string name = "calendar/counting";
        name.append(label).append(y);
        countCase(name, runs, [&page] { page.tick(); }, calendarRound);
    }
    // The full read after a write the calendar cannot follow.
    model->setCalMonth(AppModel::monthStart(benchNow));
    model->setCalSelected(LocalCalendar::startOfDay(benchNow));
    model->setCalViewValue(CalView::month);
    int flip = 0;
    countCase("calendar/fullRead" + y, runs,
              [&flip] { store->setBreakNote(60, (++flip % 2) ? QStringLiteral("bench") : QString()); },
              [] { model->refreshCalendar(infos, clientNames); });
    store->setBreakNote(60, QString());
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
    int countRuns = 0;
    QString dataDir = QStringLiteral("bench-data");
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]).rfind("--tv-count=", 0) == 0) countRuns = std::atoi(argv[i] + 11);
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

    std::string y = "/";
    y.append(std::to_string(years)).append("y");
    if (countRuns > 0) {
        countInstructions(countRuns, y);
        model = nullptr;
        store = nullptr;
        return 0;
    }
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
    benchmark::RegisterBenchmark(("calendar/countingMonth" + y).c_str(), countingBench, CalView::month, false)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("calendar/countingWeek" + y).c_str(), countingBench, CalView::week, false)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("calendar/countingDay" + y).c_str(), countingBench, CalView::day, false)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("calendar/countingMonthLiveProject" + y).c_str(), countingBench, CalView::month,
                                 true)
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
