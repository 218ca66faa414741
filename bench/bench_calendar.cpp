// The calendar's data refresh on generated databases: what runs every second while the
// calendar page shows, for the month view (with and without a project filter) and the week
// view.
//
//   tarnvelle_bench_calendar --tv-years=N [--tv-data=DIR] [benchmark flags]
//
// Shares the database cache of tarnvelle_bench (DIR/<N>y/tracker.db, generated when missing)
// and works on a scratch copy.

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

#include <cstdio>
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

QString databaseFor(const QString& dataDir, int years, const HistoryShape& shape) {
    const QString dir = QDir(dataDir).absoluteFilePath(QStringLiteral("%1y").arg(years));
    const QString file = dir + QStringLiteral("/tracker.db");
    if (QFileInfo::exists(file)) return file;
    QDir().mkpath(dir);
    const QString partial = file + QStringLiteral(".partial");
    QFile::remove(partial);
    {
        Store fresh(partial);
        if (!fresh.isUsable()) return {};
        generateHistory(fresh, shape);
    }
    return QFile::rename(partial, file) ? file : QString();
}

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
    std::vector<char*> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind("--tv-years=", 0) == 0) years = std::atoi(a.c_str() + 11);
        else if (a.rfind("--tv-data=", 0) == 0) dataDir = QString::fromLocal8Bit(a.c_str() + 10);
        else rest.push_back(argv[i]);
    }
    argc = int(rest.size());
    for (int i = 0; i < argc; ++i) argv[i] = rest[static_cast<size_t>(i)];
    if (years < 1 || years > 50) {
        std::fprintf(stderr, "usage: %s --tv-years=N [--tv-data=DIR] [benchmark flags]\n", argv[0]);
        return 2;
    }

    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/tarnvelle-bench-XXXXXX"));
    if (!home.isValid()) return 1;
    const QByteArray root = home.path().toUtf8();
    for (const char* sub : {"config", "data", "cache"}) QDir().mkpath(home.path() + "/" + sub);
    setenv("HOME", root.constData(), 1);
    setenv("XDG_CONFIG_HOME", (root + "/config").constData(), 1);
    setenv("XDG_DATA_HOME", (root + "/data").constData(), 1);
    setenv("XDG_CACHE_HOME", (root + "/cache").constData(), 1);
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);

    HistoryShape shape;
    shape.years = years;
    const QString cached = databaseFor(dataDir, years, shape);
    const QString scratch = home.path() + QStringLiteral("/tracker.db");
    if (cached.isEmpty() || !QFile::copy(cached, scratch)) {
        std::fprintf(stderr, "no database for %d years in %s\n", years, qPrintable(dataDir));
        return 1;
    }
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
