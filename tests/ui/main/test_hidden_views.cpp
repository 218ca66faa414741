// Views in a window that rests while hidden (the main window in the menu-bar mode, the mini
// timer's panel while a tray shows the status item): they skip the model's changes while
// hidden and show the current figures from the window's first frame.

#include "main_fixture.h"

#include "ui/main/live_card.h"
#include "ui/main/main_view.h"
#include "ui/main/mini_view.h"
#include "ui/main/sidebar.h"
#include "ui/main/summary_card.h"
#include "ui/main/tracker_page.h"
#include "ui/kit/view_sync.h"

#include <QDir>
#include <QVBoxLayout>

namespace {

// A top-level window hosting one view, marked like the application's windows.
struct RestingWindow {
    QWidget window;
    explicit RestingWindow(QWidget* view) {
        holdSyncsWhileHidden(&window);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(view);
    }
};

}  // namespace

class HiddenViewsTest : public MainViewsTest {
protected:
    // The tracker's status: counting on `project` with `today` seconds so far.
    void counting(const QString& project, Category c, double today) {
        TrackerStatus s;
        s.state = TrackState::active;
        s.project = project;
        s.category = c;
        s.message = rawValue(c);
        s.at = clock;
        s.today[c] = today;
        model->setStatus(s);
    }
    // A second of the application's clock: the refresh, then the shown seconds.
    void tick() {
        model->refresh();
        model->setDisplaySeconds(qint64(model->liveSecondsNow()));
        settle();
    }
};

TEST_F(HiddenViewsTest, HiddenWindowsRestAndShowTheCurrentFiguresInTheirFirstFrame) {
    seg("Promo", Category::editing, at(2026, 3, 18, 9), 3600);
    store->setBudget("Promo", 4, 0, 0);
    counting("Promo", Category::editing, 3600);
    tick();
    auto* main = new MainView(model.get());
    RestingWindow full(main);
    full.window.resize(1100, 760);
    auto* mini = new MiniView(model.get());
    RestingWindow panel(mini);
    full.window.show();
    panel.window.show();
    settle();
    LiveCard& card = *static_cast<TrackerPage*>(main->currentPage())->liveCard();
    ASSERT_EQ(card.clockText(), model->timerText());
    const QString shownBefore = card.clockText();

    // Both windows go; the tracker counts on for half an hour and then moves on to a new
    // project; nothing on the hidden windows follows.
    full.window.hide();
    panel.window.hide();
    const qint64 promo = *store->insertSegment("Promo", Category::editing, clock, clock + 1);
    for (int i = 0; i < 30; ++i) {
        clock += 60;
        store->updateEnd(promo, clock);
        counting("Promo", Category::editing, 3600 + 60.0 * (i + 1));
        tick();
    }
    const qint64 ad = *store->insertSegment("Ad", Category::color, clock, clock + 120);
    clock += 120;
    counting("Ad", Category::color, 120);
    tick();
    EXPECT_EQ(card.clockText(), shownBefore);
    EXPECT_EQ(card.titleText(), "Promo");
    EXPECT_NE(mini->clockText(), model->timerText());

    // Shown again, the first frame is the current one: nothing waits for the event loop.
    full.window.show();
    panel.window.show();
    EXPECT_EQ(card.titleText(), "Ad");
    EXPECT_EQ(card.clockText(), model->timerText());
    EXPECT_EQ(card.stateText(), "Color");
    EXPECT_EQ(main->sidebar()->liveBoxText(), "Color|Ad|" + model->timerText());
    EXPECT_EQ(mini->clockText(), model->timerText());
    EXPECT_EQ(mini->infoText(), miniInfoLine(*model));
    EXPECT_EQ(card.todayLegendText(), "Today 2m");
    // The frame as painted once the layouts have settled.
    settle();
    const QString dir = QStringLiteral(TARNVELLE_ARTIFACTS_DIR "/main");
    QDir().mkpath(dir);
    EXPECT_TRUE(full.window.grab().save(dir + QStringLiteral("/first-frame-after-hidden.png")));
    EXPECT_TRUE(panel.window.grab().save(dir + QStringLiteral("/mini-first-frame-after-hidden.png")));

    // Back on screen they follow every change again.
    clock += 5;
    store->updateEnd(ad, clock);
    counting("Ad", Category::color, 125);
    tick();
    EXPECT_EQ(card.clockText(), model->timerText());
    EXPECT_EQ(mini->clockText(), model->timerText());
}

// A page behind another rests the same way: the tracker page skips the model's changes while
// another section shows, and is current again in the frame it comes back in.
TEST_F(HiddenViewsTest, PagesBehindAnotherRestAndCatchUpAsTheyShow) {
    seg("Promo", Category::editing, at(2026, 3, 18, 9), 3600);
    counting("Promo", Category::editing, 3600);
    tick();
    auto* main = new MainView(model.get());
    RestingWindow full(main);
    full.window.resize(1100, 760);
    full.window.show();
    settle();
    auto* tracker = static_cast<TrackerPage*>(main->currentPage());
    LiveCard& card = *tracker->liveCard();
    ASSERT_EQ(card.clockText(), model->timerText());

    model->setSection(AppSection::calendar);
    settle();
    ASSERT_FALSE(tracker->isVisible());
    const QString shownBefore = card.clockText();
    const qint64 promo = *store->insertSegment("Promo", Category::editing, clock, clock + 1);
    for (int i = 0; i < 5; ++i) {
        clock += 60;
        store->updateEnd(promo, clock);
        counting("Promo", Category::editing, 3600 + 60.0 * (i + 1));
        tick();
    }
    EXPECT_EQ(card.clockText(), shownBefore);
    EXPECT_NE(card.clockText(), model->timerText());

    // Back before the event loop turns: the page shows the current figures at once.
    model->setSection(AppSection::tracker);
    main->sync();
    EXPECT_TRUE(tracker->isVisible());
    EXPECT_EQ(card.clockText(), model->timerText());
    EXPECT_EQ(main->sidebar()->liveBoxText(), "Editing|Promo|" + model->timerText());

    // And it follows every change again; the window hidden, the page rests with it.
    clock += 5;
    store->updateEnd(promo, clock);
    counting("Promo", Category::editing, 3665);
    tick();
    EXPECT_EQ(card.clockText(), model->timerText());
    full.window.hide();
    const QString hiddenAt = card.clockText();
    clock += 60;
    store->updateEnd(promo, clock);
    counting("Promo", Category::editing, 3725);
    tick();
    EXPECT_EQ(card.clockText(), hiddenAt);
    full.window.show();
    EXPECT_EQ(card.clockText(), model->timerText());
}
