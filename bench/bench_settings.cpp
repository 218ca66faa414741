// The Settings page on generated databases of 1, 10 or 30 years (offscreen), with the
// interface's animations on (the user's default) and off:
// - firstShow: the page made in a window on screen, laid out at the main window's page size and
//   painted once, as the main window does the first time the Settings section opens;
// - firstShowAhead: the first show of a page the main window made ahead (made and prepared
//   hidden, which is not counted), as the Settings section opens once the window has been up;
// - counting: the page on screen while the tracker counts, one second of the main thread: the
//   tracker's write, the model's refresh, the page's sync and repaint.
//
//   tarnvelle_bench_settings --tv-years=N [--tv-data=DIR] [benchmark flags]
//   tarnvelle_bench_settings --tv-years=N --tv-shows=K   # K shows, each one's wall time printed;
//       under callgrind: valgrind --tool=callgrind '--toggle-collect=*settingsFirstShow*' ...
//   tarnvelle_bench_settings --tv-years=N --tv-count=RUNS  # under valgrind --tool=callgrind
//       --instr-atstart=no: one dump per case (RUNS runs each), as bench/count reads them; the
//       switches back to the page (settings/from…) count only the switch

#include "bench_env.h"
#include "bench_status.h"
#include "history_generator.h"

#include "model/app_model.h"
#include "store/store.h"
#include "ui/kit/animations.h"
#include "foundation/theme.h"
#include "ui/kit/card_background.h"
#include "ui/kit/kit_fonts.h"
#include "ui/kit/page_ahead.h"
#include "ui/kit/symbols.h"
#include "ui/settings/settings_page.h"
#include "ui/sheets/sheet_parts.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include "bench_count.h"

#include <valgrind/callgrind.h>

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

double benchNow = 0;
AppModel* model = nullptr;
Store* store = nullptr;
QString live;
std::optional<qint64> openRow;  // the live project's row the tracker counts on

// The main window the page opens in: on screen, painted once, as it is before anyone opens
// Settings (its backing store already made).
QWidget* host = nullptr;

// One first show: made in the window at the page's size, shown, laid out and painted once.
__attribute__((noinline)) void settingsFirstShow() {
    auto* page = new SettingsPage(model, host);
    page->setGeometry(0, 0, 884, 760);
    page->show();
    // The window's next frame: laid out and painted into its backing store.
    QCoreApplication::processEvents();
    benchmark::DoNotOptimize(page->isVisible());
    delete page;
}

// A page made ahead, hidden, as the main window makes it a while after it shows: made, laid out
// and painted, each on a turn of the event loop of its own (their wall times, ms).
SettingsPage* aheadPage = nullptr;
double aheadMs[3] = {};
void makeAhead() {
    const std::function<void()> steps[3] = {
        [] { aheadPage = new SettingsPage(model, host); },
        [] { layOutAhead(aheadPage, QSize(884, 760)); },
        [] { paintAhead(aheadPage); },
    };
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer t;
        t.start();
        steps[i]();
        QCoreApplication::processEvents();
        aheadMs[i] = double(t.nsecsElapsed()) / 1e6;
    }
}
__attribute__((noinline)) void settingsAheadShow() {
    aheadPage->setGeometry(0, 0, 884, 760);
    aheadPage->show();
    QCoreApplication::processEvents();
    benchmark::DoNotOptimize(aheadPage->isVisible());
}
void dropAhead() {
    delete aheadPage;
    aheadPage = nullptr;
}

// What the app has done before anyone opens Settings: a window painted with the interface's
// fonts, symbols, a card, a field and a pop-up button (fonts, the style and the text shaper
// loaded), none of them this page's.
void warmUp() {
    QWidget window;
    window.resize(300, 200);
    auto* card = new CardBackground(&window);
    card->setGeometry(20, 20, 120, 60);
    for (double size : {10.0, 10.5, 11.0, 12.0, 13.0, 22.0}) {
        auto* text = new WrapText(QStringLiteral("Warm up the text shaper once"), KitFont::font(size), Theme::text, 200,
                                  &window);
        text->setGeometry(20, 100, 200, 40);
    }
    auto* field = new QLineEdit(&window);
    field->setGeometry(20, 150, 120, 24);
    auto* picker = new QComboBox(&window);
    picker->addItem(QStringLiteral("Warm"));
    picker->setGeometry(150, 150, 120, 24);
    window.show();
    QCoreApplication::processEvents();
    QImage symbols(40, 40, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&symbols);
    Symbols::draw(p, QRectF(0, 0, 40, 40), QStringLiteral("photo"), 11, Theme::dim());
}

double threadMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

void settle() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

void firstShowBench(benchmark::State& state, bool animated) {
    Animations::setEnabled(animated);
    for (auto _ : state) settingsFirstShow();
    Animations::setEnabled(false);
}

void firstShowAheadBench(benchmark::State& state, bool animated) {
    Animations::setEnabled(animated);
    std::vector<double> steps[3];
    for (auto _ : state) {
        state.PauseTiming();
        makeAhead();
        for (int i = 0; i < 3; ++i) steps[i].push_back(aheadMs[i]);
        state.ResumeTiming();
        settingsAheadShow();
        state.PauseTiming();
        dropAhead();
        state.ResumeTiming();
    }
    // The median of each step ahead.
    const char* const names[3] = {"make_ms", "layout_ms", "paint_ms"};
    for (int i = 0; i < 3; ++i) {
        std::sort(steps[i].begin(), steps[i].end());
        if (!steps[i].empty()) state.counters[names[i]] = steps[i][steps[i].size() / 2];
    }
    Animations::setEnabled(false);
}

// The page that stays on screen while the tracker counts.
SettingsPage* shownPage = nullptr;

void showCountingPage() {
    if (shownPage) return;
    shownPage = new SettingsPage(model, host);
    shownPage->setGeometry(0, 0, 884, 760);
    shownPage->show();
    settle();
}

void hideCountingPage() {
    delete shownPage;
    shownPage = nullptr;
    settle();
}

void switchToSettings() {
    model->setSection(AppSection::settings);
    shownPage->show();
    settle();
}

// One second of the main thread with the page on screen: the tracker's write (every other
// second, as its 2-s tick), the model's refresh and the page's sync and repaint.
int countingSeconds = 0;
void countingSecond() {
    benchNow += 1;
    if (openRow && ++countingSeconds % 2 == 0) store->updateEnd(*openRow, benchNow);
    model->setStatus(countingStatus(*store, live, benchNow));
    model->refresh();
    settle();
}

void countingBench(benchmark::State& state, bool animated) {
    Animations::setEnabled(animated);
    showCountingPage();
    for (int i = 0; i < 3; ++i) countingSecond();
    double longest = 0;
    for (auto _ : state) {
        // The main thread's own CPU time: a busy machine's waits are not the page's.
        const double before = threadMs();
        countingSecond();
        longest = std::max(longest, threadMs() - before);
    }
    state.counters["longest_cpu_ms"] = longest;
    hideCountingPage();
    Animations::setEnabled(false);
}

// Back to the page from another one, as the sidebar does in steady state: the section's change
// (the model's refresh) and the kept page shown again and painted. The page it comes from is
// given by `from` (the tracker, or the statistics; with `project`, a project's page opened from
// the statistics, which the change closes).
void switchBench(benchmark::State& state, bool animated, AppSection from, bool project) {
    Animations::setEnabled(animated);
    showCountingPage();
    shownPage->hide();
    double longest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        model->setSection(from);
        if (project) model->openStatsProject(live);
        countingSecond();
        state.ResumeTiming();
        const double before = threadMs();
        switchToSettings();
        longest = std::max(longest, threadMs() - before);
        state.PauseTiming();
        shownPage->hide();
        state.ResumeTiming();
    }
    state.counters["longest_cpu_ms"] = longest;
    hideCountingPage();
    Animations::setEnabled(false);
}

void countCase(const std::string& name, int runs, const std::function<void()>& measured) {
    countRuns(name, runs, {.warmups = 2}, measured);
}

// The page on screen but hidden, and the page left for `from` (with `project`, a project's page
// opened from the statistics) with a counting second on it: what a switch back starts from.
void leaveFor(AppSection from, bool project) {
    shownPage->hide();
    model->setSection(from);
    if (project) model->openStatsProject(live);
    countingSecond();
}

void countInstructions(int runs, const std::string& y) {
    CALLGRIND_START_INSTRUMENTATION;
    for (bool animated : {false, true}) {
        Animations::setEnabled(animated);
        const std::string a = animated ? "/animated" : "";
        countCase("settings/firstShow" + a + y, runs, settingsFirstShow);
        countRuns("settings/firstShowAhead" + a + y, runs, {.warmups = 2, .before = makeAhead, .after = dropAhead},
                  settingsAheadShow);
        showCountingPage();
        countCase("settings/counting" + a + y, runs, countingSecond);
        // Back to the kept page; only the switch is counted.
        const std::pair<const char*, std::pair<AppSection, bool>> switches[] = {
            {"fromTracker", {AppSection::tracker, false}},
            {"fromStats", {AppSection::stats, false}},
            {"fromProjectPage", {AppSection::stats, true}},
        };
        for (const auto& [label, from] : switches) {
            const auto [section, project] = from;
            countRuns("settings/" + std::string(label) + a + y, runs,
                      {.warmups = 2, .before = [section, project] { leaveFor(section, project); }}, switchToSettings);
        }
        hideCountingPage();
    }
    Animations::setEnabled(false);
    CALLGRIND_STOP_INSTRUMENTATION;
}

}  // namespace

int main(int argc, char** argv) {
    int years = 1;
    int shows = 0;
    const int countRuns = BenchEnv::takeCount(argc, argv);
    QString dataDir = QStringLiteral("bench-data");
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--tv-shows=", 11) == 0) {
            shows = std::atoi(argv[i] + 11);
            for (int k = i; k + 1 < argc; ++k) argv[k] = argv[k + 1];
            --argc;
            --i;
        }
    }
    if (!BenchEnv::takeYearsAndData(argc, argv, years, dataDir)) return 2;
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
    Store st(path);
    if (!st.isUsable()) return 1;
    store = &st;
    benchNow = shape.now;
    st.setClock([] { return benchNow; });
    live = liveProjectOf(st, benchNow);
    openRow = st.insertSegment(live, Category::editing, benchNow, benchNow + 1);
    AppModel m(&st, [] { return benchNow; });
    model = &m;
    m.setScheduler([](double, std::function<void()>) {});
    m.setStatus(countingStatus(st, live, benchNow));
    m.setSection(AppSection::settings);
    m.refresh();

    warmUp();
    QWidget window;
    window.resize(884, 760);
    window.show();
    QCoreApplication::processEvents();
    host = &window;
    if (shows > 0) {
        // Wall time of each show and the fresh pages it touched; the first one also makes the
        // page's card shadows and shapes its texts for the first time, as the app's first
        // visit to the page does.
        for (int i = 0; i < shows; ++i) {
            rusage before{}, after{};
            getrusage(RUSAGE_SELF, &before);
            QElapsedTimer t;
            t.start();
            settingsFirstShow();
            const double ms = double(t.nsecsElapsed()) / 1e6;
            getrusage(RUSAGE_SELF, &after);
            std::fprintf(stderr, "show %d: %.1f ms (%ld page faults)\n", i + 1, ms, after.ru_minflt - before.ru_minflt);
        }
        return 0;
    }
    const std::string y = "/" + std::to_string(years) + "y";
    if (countRuns > 0) {
        countInstructions(countRuns, y);
        return 0;
    }
    for (bool animated : {false, true}) {
        const std::string a = animated ? "/animated" : "";
        benchmark::RegisterBenchmark(("settings/firstShow" + a + y).c_str(), firstShowBench, animated)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("settings/firstShowAhead" + a + y).c_str(), firstShowAheadBench, animated)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("settings/counting" + a + y).c_str(), countingBench, animated)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("settings/fromTracker" + a + y).c_str(), switchBench, animated,
                                     AppSection::tracker, false)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("settings/fromStats" + a + y).c_str(), switchBench, animated,
                                     AppSection::stats, false)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("settings/fromProjectPage" + a + y).c_str(), switchBench, animated,
                                     AppSection::stats, true)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
