// The Clients page and the project page on generated databases of 1, 10 or 30 years
// (offscreen): the client figures' rebuild (the list, and a client's page opened on the client
// with the most projects), the first show of that client's page, and the live project's page
// on its one-second refresh while the tracker counts, for today's project and for the project
// with the most time. `projectFigures` is the full read of one project's page, which that
// refresh ran every second before it followed the tracker's rows.
//
//   tarnvelle_bench_clients --tv-years=N [--tv-data=DIR] [--tv-count=RUNS] [benchmark flags]
//
// Every page case runs with the interface's animations off and on ("/animated", the user's
// default).
//
// With --tv-count the cases run RUNS times each under callgrind's client requests instead of
// Google Benchmark, one dump per case (run it with `valgrind --tool=callgrind
// --instr-atstart=no`): the list's and the client page's forced rebuild with the page's update,
// the client page's 15-s rebuild while the tracker counts (the 14 refreshes before it left out)
// and its one-second refresh, and the live project's page's one-second steps (the refresh, the
// page's update, its layout and paint) for each of the two projects.
//
// The database comes from the same cache as tarnvelle_bench (DIR/<N>y/tracker.db), generated
// when missing; every run works on a scratch copy.

#include "bench_env.h"
#include "bench_status.h"
#include "history_generator.h"

#include "foundation/local_calendar.h"
#include "model/app_model.h"
#include "model/app_section.h"
#include "store/store.h"
#include "ui/clients/clients_page.h"
#include "ui/kit/animations.h"
#include "ui/project/project_page.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include "bench_count.h"

#include <valgrind/callgrind.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace {

double benchNow = 0;
Store* store = nullptr;
AppModel* model = nullptr;
QString live;
std::map<QString, qint64> openRows;  // the row the tracker counts on, per live project
qint64 biggestClient = 0;
QString today;    // the project worked on last
QString largest;  // the project with the most time

TrackerStatus liveStatus() { return countingStatus(*store, live, benchNow); }

void settle() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The forced rebuild of the figures plus the page's update; the client's page is open when
// `sel` is set.
void rebuildBench(benchmark::State& state, std::optional<qint64> sel, bool animated) {
    Animations::setEnabled(animated);
    model->setSection(AppSection::clients);
    model->setClientSel(sel);
    ClientsPage page(model);
    page.resize(900, 1400);
    page.show();
    settle();
    for (auto _ : state) {
        model->refreshInsights(true);
        page.sync();
        state.PauseTiming();
        settle();
        state.ResumeTiming();
    }
    Animations::setEnabled(false);
}

// From the list to the client's page: the click's rebuild and the page built and laid out.
void openBench(benchmark::State& state, bool animated) {
    Animations::setEnabled(animated);
    model->setSection(AppSection::clients);
    model->setClientSel(std::nullopt);
    ClientsPage page(model);
    page.resize(900, 1400);
    page.show();
    settle();
    for (auto _ : state) {
        page.open(biggestClient);
        page.sync();
        settle();
        state.PauseTiming();
        model->setClientSel(std::nullopt);
        model->setClientDetail(std::nullopt);
        page.sync();
        settle();
        state.ResumeTiming();
    }
    Animations::setEnabled(false);
}

// The first show of the client's page on a model that has shown only the list: nothing of the
// client read before.
void openColdBench(benchmark::State& state, bool animated) {
    Animations::setEnabled(animated);
    for (auto _ : state) {
        state.PauseTiming();
        auto m = std::make_unique<AppModel>(store, [] { return benchNow; });
        m->setScheduler([](double, std::function<void()>) {});
        m->setStatus(liveStatus());
        m->refresh();
        m->setSection(AppSection::clients);
        auto page = std::make_unique<ClientsPage>(m.get());
        page->resize(900, 1400);
        page->show();
        settle();
        state.ResumeTiming();
        page->open(biggestClient);
        page->sync();
        settle();
        state.PauseTiming();
        page.reset();
        m.reset();
        settle();
        state.ResumeTiming();
    }
    Animations::setEnabled(false);
}

// The client's page open while the tracker counts: the rebuild due every 15 s, with the
// tracker's writes and the model's refreshes of the 14 s before it (which leave the figures
// to the rebuild).
void detailCountingBench(benchmark::State& state, bool animated) {
    Animations::setEnabled(animated);
    live = today;
    const qint64 openRow = openRows[today];
    model->setStatus(liveStatus());
    model->setSection(AppSection::clients);
    model->setClientSel(biggestClient);
    ClientsPage page(model);
    page.resize(900, 1400);
    page.show();
    settle();
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < 15; ++i) {
            benchNow += 1;
            if (i % 2 == 0) store->updateEnd(openRow, benchNow);
            model->setStatus(liveStatus());  // the tracker's status follows its clock, as in the app
            if (i < 14) model->refresh();
        }
        settle();
        state.ResumeTiming();
        model->refreshInsights(false);
        page.sync();
        state.PauseTiming();
        settle();
        state.ResumeTiming();
    }
    Animations::setEnabled(false);
}

// The live project's page while the tracker counts on it: the model's refresh and the page's
// update, once a second.
struct ProjectPageRun {
    explicit ProjectPageRun(const QString* project) : page(opened(project)) {
        page.resize(900, 1800);
        page.show();
        page.sync();
        settle();
    }
    ~ProjectPageRun() { model->closeStatsProject(); }
    // The model with the project's page open and counting on it.
    static AppModel* opened(const QString* project) {
        live = *project;
        if (!openRows.count(live))
            openRows[live] = *store->insertSegment(live, Category::editing, benchNow, benchNow + 1);
        model->setStatus(liveStatus());
        model->setSection(AppSection::stats);
        model->openStatsProject(live);
        model->refresh();
        return model;
    }
    void second() {
        benchNow += 1;
        if (++seconds % 2 == 0) store->updateEnd(openRows[live], benchNow);
        model->setDisplaySeconds(static_cast<qint64>(model->liveSecondsNow()));
        model->refresh();
        page.sync();
    }
    ProjectPage page;
    int seconds = 0;
};

void projectPageBench(benchmark::State& state, const QString* project, bool animated) {
    Animations::setEnabled(animated);
    ProjectPageRun run(project);
    for (auto _ : state) {
        run.second();
        state.PauseTiming();
        settle();
        state.ResumeTiming();
    }
    Animations::setEnabled(false);
}

// RUNS seconds of each project's page under callgrind, its layout and paint included.
void countProjectPage(int runs, const std::string& y) {
    CALLGRIND_START_INSTRUMENTATION;
    for (const auto& [name, project] : {std::pair<std::string, const QString*>{"countingToday", &today},
                                        std::pair<std::string, const QString*>{"countingLargest", &largest}}) {
        ProjectPageRun run(project);
        for (int i = 0; i < 3; ++i) {
            run.second();
            settle();
        }
        CALLGRIND_ZERO_STATS;
        for (int i = 0; i < runs; ++i) {
            run.second();
            settle();
        }
        const std::string label = "projectPage/" + name + y + " runs=" + std::to_string(runs);
        CALLGRIND_DUMP_STATS_AT(label.c_str());
    }
    CALLGRIND_STOP_INSTRUMENTATION;
}

void countCase(const std::string& label, int runs, const std::function<void()>& before,
               const std::function<void()>& measured) {
    countRuns(label, runs, {.warmups = 2, .before = before}, measured);
}

// The Clients page's cases under callgrind, with the page's update and its layout and paint.
void countClients(int runs, const std::string& y) {
    CALLGRIND_START_INSTRUMENTATION;
    for (bool animated : {false, true}) {
        Animations::setEnabled(animated);
        const std::string a = animated ? "/animated" : "";
        live = today;
        model->setStatus(liveStatus());
        model->setSection(AppSection::clients);
        for (const auto& [name, sel] : {std::pair<std::string, std::optional<qint64>>{"list", std::nullopt},
                                        std::pair<std::string, std::optional<qint64>>{"detail", biggestClient}}) {
            model->setClientSel(sel);
            ClientsPage page(model);
            page.resize(900, 1400);
            page.show();
            settle();
            countCase("clients/" + name + a + y, runs, {}, [&page] {
                model->refreshInsights(true);
                page.sync();
                settle();
            });
            const qint64 openRow = openRows[today];
            int second = 0;
            auto tick = [&] {
                benchNow += 1;
                if (++second % 2 == 0) store->updateEnd(openRow, benchNow);
                model->setStatus(liveStatus());
            };
            // One second of the page while the tracker counts: the refresh and the page's update.
            countCase("clients/" + name + "Second" + a + y, runs, tick, [&page] {
                model->refresh();
                page.sync();
                settle();
            });
            // The rebuild due every 15 s while the tracker counts.
            countCase("clients/" + name + "Counting" + a + y, runs,
                      [&] {
                          for (int i = 0; i < 14; ++i) {
                              tick();
                              model->refresh();
                          }
                          settle();
                          tick();
                      },
                      [&page] {
                          model->refreshInsights(false);
                          page.sync();
                          settle();
                      });
        }
        model->setClientSel(std::nullopt);
    }
    Animations::setEnabled(false);
    CALLGRIND_STOP_INSTRUMENTATION;
}

void projectFiguresBench(benchmark::State& state) {
    const auto infos = store->allProjectInfo();
    std::optional<ProjectInfo> info;
    if (const auto it = infos.find(largest); it != infos.end()) info = it->second;
    for (auto _ : state) benchmark::DoNotOptimize(AppModel::projectFigures(*store, largest, info, benchNow));
}

}  // namespace

int main(int argc, char** argv) {
    int years = 1;
    QString dataDir = QStringLiteral("bench-data");
    if (!BenchEnv::takeYearsAndData(argc, argv, years, dataDir)) return 2;
    const int countRuns = BenchEnv::takeCount(argc, argv);
    const std::unique_ptr<QTemporaryDir> home = BenchEnv::privateHome();
    if (!home) return 1;
    setenv("QT_QPA_PLATFORM", "offscreen", 1);

    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Tarnvelle"));
    Animations::setEnabled(false);

    HistoryShape shape;
    shape.years = years;
    const QString path = home->path() + QStringLiteral("/scratch/tracker.db");
    if (!copyCachedHistory(dataDir, shape, path)) return 1;
    Store s(path);
    if (!s.isUsable()) return 1;
    store = &s;
    benchNow = shape.now;
    s.setClock([] { return benchNow; });
    today = liveProjectOf(s, benchNow);
    double most = -1;
    for (const auto& [name, cats] : s.totals(0, benchNow + 1)) {
        double secs = 0;
        for (const auto& [c, v] : cats) secs += v;
        if (secs > most) most = secs, largest = name;
    }
    live = today;
    openRows[today] = *s.insertSegment(today, Category::editing, benchNow, benchNow + 1);
    std::map<qint64, int> projectsOf;
    for (const auto& [name, info] : s.allProjectInfo())
        if (info.clientID) ++projectsOf[*info.clientID];
    for (const auto& [id, n] : projectsOf)
        if (!projectsOf.count(biggestClient) || n > projectsOf[biggestClient]) biggestClient = id;

    AppModel m(&s, [] { return benchNow; });
    model = &m;
    m.setScheduler([](double, std::function<void()>) {});
    m.setStatus(liveStatus());
    m.refresh();

    const std::string y = "/" + std::to_string(years) + "y";
    if (countRuns > 0) {
        countClients(countRuns, y);
        countProjectPage(countRuns, y);
        return 0;
    }
    for (bool animated : {false, true}) {
        const std::string a = animated ? "/animated" : "";
        const auto ms = benchmark::kMillisecond;
        benchmark::RegisterBenchmark(("clients/list" + a + y).c_str(), rebuildBench, std::nullopt, animated)->Unit(ms);
        benchmark::RegisterBenchmark(("clients/detail" + a + y).c_str(), rebuildBench,
                                     std::optional<qint64>(biggestClient), animated)
            ->Unit(ms);
        benchmark::RegisterBenchmark(("clients/open" + a + y).c_str(), openBench, animated)->Unit(ms);
        benchmark::RegisterBenchmark(("clients/openCold" + a + y).c_str(), openColdBench, animated)->Unit(ms);
        benchmark::RegisterBenchmark(("clients/detailCounting" + a + y).c_str(), detailCountingBench, animated)
            ->Unit(ms);
        benchmark::RegisterBenchmark(("projectPage/countingToday" + a + y).c_str(), projectPageBench, &today, animated)
            ->Unit(ms);
        benchmark::RegisterBenchmark(("projectPage/countingLargest" + a + y).c_str(), projectPageBench, &largest,
                                     animated)
            ->Unit(ms);
    }
    benchmark::RegisterBenchmark(("projectFigures/largest" + y).c_str(), projectFiguresBench)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
