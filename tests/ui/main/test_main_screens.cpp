// Screenshots of the main window's content with a dozen projects, in the dark and the light
// appearance, with the side panel open and as icons, and of the mini timer, into the build's
// artifacts folder for people to look at. Nothing here asserts on pixels.

#include "main_fixture.h"

#include "foundation/theme.h"
#include "ui/main/main_view.h"
#include "ui/main/mini_view.h"
#include "ui/main/project_card.h"
#include "ui/main/tracker_page.h"

#include <QDir>

namespace {

QString outDir() {
    const QString dir = QStringLiteral(TARNVELLE_ARTIFACTS_DIR "/main");
    QDir().mkpath(dir);
    return dir;
}

void save(QWidget& w, const QString& name, bool dark) {
    const QString file = outDir() + '/' + name + (dark ? "-dark.png" : "-light.png");
    EXPECT_TRUE(w.grab().save(file)) << file.toStdString();
}

// For a view without a window background of its own: drawn on the window's colour.
void saveOnBackground(QWidget& w, const QString& name, bool dark) {
    const QString file = outDir() + '/' + name + (dark ? "-dark.png" : "-light.png");
    QPixmap shot(w.size());
    shot.fill(Theme::bg());
    w.render(&shot, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_TRUE(shot.save(file)) << file.toStdString();
}

}  // namespace

using MainScreens = MainViewsTest;

TEST_F(MainScreens, MainWindowAndMiniTimer) {
    const qint64 acme = *store->addClient("Acme Studios", 90);
    const qint64 north = *store->addClient("Northwind", 0);
    Retainer retainer;
    retainer.fee = 2500;
    retainer.start = at(2026, 1, 1);
    retainer.end = at(2026, 12, 31);
    retainer.amount = 12;
    store->setRetainer(north, retainer);

    // Live, with a budget and a client.
    seg("Brand Film", Category::editing, at(2026, 3, 18, 8), 2 * 3600 + 600);
    seg("Brand Film", Category::color, at(2026, 3, 18, 10, 20), 1500);
    seg("Brand Film", Category::editing, at(2026, 3, 16, 9), 4 * 3600);
    store->setBudget("Brand Film", 20, 95, 0);
    store->setProjectClient("Brand Film", acme);
    // Over budget.
    seg("Podcast S2", Category::audio, at(2026, 3, 18, 6), 3 * 3600);
    store->setBudget("Podcast S2", 2, 60, 0);
    // With revisions.
    seg("Music Video", Category::editing, at(2026, 3, 17, 9), 5 * 3600);
    store->addRevision("Music Video", "Label notes", at(2026, 3, 18, 0));
    seg("Music Video", Category::fusion, at(2026, 3, 18, 5), 1800);
    // A retainer client's project.
    seg("Northwind Social", Category::editing, at(2026, 3, 18, 4), 2400);
    store->setProjectClient("Northwind Social", north);
    // Completed and invoiced.
    seg("Wedding Edit", Category::editing, at(2026, 3, 18, 3), 3600);
    store->setBudget("Wedding Edit", 0, 70, 0);
    store->setCompleted("Wedding Edit", at(2026, 3, 18, 4));
    store->setInvoiced("Wedding Edit", at(2026, 3, 18, 4));
    const char* more[] = {"Trailer", "Documentary", "Corporate Q1", "Recap Reel", "Showreel 2026", "Event Teaser",
                          "Interview Cut"};
    int hour = 0;
    for (const char* name : more) {
        seg(name, hour % 2 ? Category::color : Category::editing, at(2026, 3, 18, hour % 3), 600 + 300 * hour);
        ++hour;
    }
    store->addManual("Documentary", Category::preprod, at(2026, 3, 18, 5), at(2026, 3, 18, 7), "Research", 0, false,
                     std::nullopt);
    store->addManual("Brand Film", Category::admin, at(2026, 3, 17, 15), at(2026, 3, 17, 16), "Client call", 0, false,
                     std::nullopt);
    goLive("Brand Film");
    TrackerStatus live = model->status();
    live.today = {{Category::editing, 2 * 3600 + 600}, {Category::color, 1500}};
    model->setStatus(live);
    model->setExpanded({QStringLiteral("Music Video")});
    model->setDisplaySeconds(static_cast<qint64>(model->liveSecondsNow()));

    for (SidebarMode mode : {SidebarMode::open, SidebarMode::icons}) {
        model->setSidebar(mode);
        for (bool dark : {true, false}) {
            Theme::ScopedAppearance appearance(dark);
            MainView view(model.get());
            view.resize(1100, 720);
            view.show();
            refresh();
            save(view, QStringLiteral("main-") + rawValue(mode), dark);
            if (mode == SidebarMode::open) {
                ASSERT_TRUE(dynamic_cast<TrackerPage*>(view.currentPage()));
                // The whole list, below the fold too.
                TrackerPage whole(model.get());
                whole.resize(880, 2600);
                whole.show();
                refresh();
                // One card hovered: lifted, with its details row.
                ASSERT_TRUE(whole.card(QStringLiteral("Podcast S2")));
                whole.card(QStringLiteral("Podcast S2"))->setHovering(true);
                settle();
                saveOnBackground(whole, QStringLiteral("tracker-page-full"), dark);
            }
        }
    }

    for (bool dark : {true, false}) {
        Theme::ScopedAppearance appearance(dark);
        MiniView mini(model.get());
        mini.show();
        settle();
        save(mini, QStringLiteral("mini-timer"), dark);
    }
}
