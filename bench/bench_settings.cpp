// The Settings page's first show: the page made in a window on screen, laid out at the main
// window's page size and painted once, as the main window does the first time the Settings
// section opens, on generated databases of 1, 3 or 10 years (offscreen).
//
//   tarnvelle_bench_settings --tv-years=N [--tv-data=DIR] [benchmark flags]
//   tarnvelle_bench_settings --tv-years=N --tv-shows=K   # K shows, each one's wall time printed;
//       under callgrind: valgrind --tool=callgrind '--toggle-collect=*settingsFirstShow*' ...

#include "bench_env.h"
#include "history_generator.h"

#include "model/app_model.h"
#include "store/store.h"
#include "ui/kit/animations.h"
#include "foundation/theme.h"
#include "ui/kit/card_background.h"
#include "ui/kit/kit_fonts.h"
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

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

double benchNow = 0;
AppModel* model = nullptr;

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

void firstShowBench(benchmark::State& state) {
    for (auto _ : state) settingsFirstShow();
}

}  // namespace

int main(int argc, char** argv) {
    int years = 1;
    int shows = 0;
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
    Store store(path);
    if (!store.isUsable()) return 1;
    benchNow = shape.now;
    store.setClock([] { return benchNow; });
    AppModel m(&store, [] { return benchNow; });
    model = &m;
    m.setScheduler([](double, std::function<void()>) {});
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
    benchmark::RegisterBenchmark(("settings/firstShow/" + std::to_string(years) + "y").c_str(), firstShowBench)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
