// Screenshots of tour steps over the main window, and of the tour panel, in the dark and the
// light appearance, into the build's artifacts folder for people to look at. The store is a
// small demo seeded here; nothing asserts on pixels.

#include "../model/model_fixture.h"

#include "foundation/theme.h"
#include "model/demo_data.h"
#include "onboarding/calendar_add_demo.h"
#include "onboarding/tour_overlay.h"
#include "onboarding/tour_panel_view.h"
#include "ui/kit/animations.h"
#include "ui/kit/tour_spot.h"
#include "ui/main/main_view.h"

#include <QCoreApplication>
#include <QDir>

namespace {

// Runs four rounds because handling one event can post more, such as a layout request that leads
// to a repaint. Deferred deletes are sent explicitly, since processEvents() alone doesn't deliver
// them when no event loop is running; without that, widgets released with deleteLater() would
// linger.
void settle() {
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Grabs the widget once per appearance, so "tour-step-card" gives tour-step-card-dark.png and
// tour-step-card-light.png. A failed write is reported without ending the test, so the other image
// is still attempted.
void save(QWidget& w, const QString& name) {
    const QString dir = QStringLiteral(TARNVELLE_ARTIFACTS_DIR "/onboarding");
    QDir().mkpath(dir);
    for (bool dark : {true, false}) {
        // Scoped to one pass of the loop, so each appearance is undone before the next begins and
        // none leaks into later tests.
        Theme::ScopedAppearance appearance(dark);
        const QString file = dir + QLatin1Char('/') + name + (dark ? "-dark.png" : "-light.png");
        EXPECT_TRUE(w.grab().save(file)) << file.toStdString();
    }
}

// Owns the process-wide hooks the tour needs: the overlay factory, the demo's scheduler and the
// DemoData days. They outlive a single test, so whatever SetUp() and seed() install, TearDown()
// clears.
class TourScreens : public ModelTest {
  protected:
    void SetUp() override {
        Animations::setEnabled(false);
        ModelTest::SetUp();
        seed();
        MainView::setTourOverlayFactory(
            [](AppModel* m, QWidget* parent) { return new TourOverlay(m, parent); });
        // Collects the demo's delayed work instead of waiting on real time, and runPending() plays
        // it back. The lambda captures this fixture, so it must be removed before the fixture
        // dies.
        CalendarAddDemo::defaultScheduler() = [this](double seconds, std::function<void()> work) {
            pending.emplace_back(seconds, std::move(work));
        };
    }
    void TearDown() override {
        MainView::setTourOverlayFactory({});
        CalendarAddDemo::defaultScheduler() = {};
        DemoData::featuredDay.reset();
        DemoData::addDay.reset();
        ModelTest::TearDown();
    }

    // A few days of the demo's projects around Wednesday 18 March 2026.
    void seed() {
        const qint64 coffee = *store->addClient(QStringLiteral("Quillmoor Coffee"), 85);
        const qint64 couple = *store->addClient(QStringLiteral("Mira & Jonas"), 70);
        const qint64 rally = *store->addClient(QStringLiteral("Rally Team Vennhof"), 75);
        store->createProject(DemoData::live, coffee);
        store->setBudget(DemoData::live, 40, 85, 0);
        store->createProject(DemoData::cardProject, couple);
        store->setBudget(DemoData::cardProject, 20, 70, 0);
        store->createProject(DemoData::rally, rally);
        store->createProject(DemoData::doneProject, coffee);
        store->setBudget(DemoData::doneProject, 12, 80, 0);
        // Newest first, each value being the start of a day in seconds; the offsets below are
        // seconds into that day.
        const double days[] = {at(2026, 3, 17), at(2026, 3, 16), at(2026, 3, 13), at(2026, 3, 12)};
        const QString morning[] = {DemoData::cardProject, DemoData::live, DemoData::doneProject,
                                   DemoData::rally};
        const QString afternoon[] = {DemoData::live, DemoData::rally, DemoData::doneProject,
                                     DemoData::cardProject};
        // Each day runs without overlaps: 9:30 (34200) plus 7000 s meets the colour segment at
        // 41200, which ends at 12:30 (45000). The afternoon goes from 13:30 (48600) through 16:00
        // (57600) to 17:15 (62100).
        for (int i = 0; i < 4; ++i) {
            seg(morning[i], Category::editing, days[i] + 34200, 7000);
            seg(morning[i], Category::color, days[i] + 41200, 3800);
            seg(afternoon[i], Category::editing, days[i] + 48600, 9000);
            seg(afternoon[i], Category::audio, days[i] + 57600, 4500);
        }
        // Falls at 12:30, where the gap between the morning and afternoon segments begins.
        store->setBreakNote(days[0] + 45000, QStringLiteral("Lunch"));
        store->addRevision(DemoData::cardProject, QStringLiteral("Music change"), days[0] + 48600);
        // Filming from 7:00 to 15:00 on 11 March, the day before the earliest tracked one, so it
        // overlaps no segment.
        store->addManual(DemoData::cardProject, Category::filming, days[3] - 86400 + 25200,
                         days[3] - 86400 + 54000, QStringLiteral("Ceremony & party"), 0, false, std::nullopt);
        // Both completions come at 17:30, after the project's last segment at 17:15 that day; the
        // invoice follows at 18:00.
        store->setCompleted(DemoData::doneProject, days[2] + 63000);
        store->setCompleted(DemoData::rally, days[1] + 63000);
        store->setInvoiced(DemoData::rally, days[1] + 64800);
        // Two back-to-back segments, 7191 s in all, starting at the same moment as the live
        // session set below.
        seg(DemoData::live, Category::editing, clock - 8640, 5076);
        seg(DemoData::live, Category::color, clock - 8640 + 5076, 2115);
        DemoData::featuredDay = days[0];
        DemoData::addDay = at(2026, 3, 21);

        model->setDemo(true);
        goLive(DemoData::live, clock - 8640);
        model->setPeriod(Period::all);
    }

    // Settles twice: first for the section and step changes, then for whatever the refresh
    // triggers. Callers set the state the step relies on, such as the expanded card, beforehand.
    void show(MainView& view, int step, AppSection section) {
        view.resize(1240, 800);
        view.show();
        model->setSection(section);
        model->setTourStep(step);
        settle();
        model->refresh();
        settle();
    }

    // Delays are compared as given and never reduced, so upTo counts from the start rather than
    // from the previous call. With delays 1, 2.5 and 4, runPending(2.5) runs two and
    // runPending(10) the last. Equal delays keep their scheduling order.
    void runPending(double upTo) {
        std::stable_sort(pending.begin(), pending.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        // Emptied before anything runs, because work may schedule more and would otherwise grow
        // the vector being looped over. Such additions wait for the next call, even if already
        // due.
        auto due = std::move(pending);
        pending.clear();
        for (auto& [secs, work] : due) {
            if (secs <= upTo)
                work();
            else
                pending.emplace_back(secs, std::move(work));
        }
    }

    std::vector<std::pair<double, std::function<void()>>> pending;
};

}  // namespace

TEST_F(TourScreens, BubbleOnTheExpandedCard) {
    MainView view(model.get());
    model->setExpanded({DemoData::cardProject});
    show(view, 7, AppSection::tracker);
    model->setTourScroll(DemoData::cardProject);
    settle();
    auto* overlay = qobject_cast<TourOverlay*>(view.tourOverlay());
    ASSERT_TRUE(overlay);
    EXPECT_TRUE(overlay->spots().count(TourSpot::projectCard));
    EXPECT_TRUE(overlay->current().spot);
    save(view, QStringLiteral("tour-step-card"));
}

TEST_F(TourScreens, AddMenusUnderTheAddButtons) {
    MainView view(model.get());
    show(view, 5, AppSection::tracker);
    auto* overlay = qobject_cast<TourOverlay*>(view.tourOverlay());
    ASSERT_TRUE(overlay);
    EXPECT_EQ(overlay->extras().size(), 2);
    save(view, QStringLiteral("tour-step-add-menus"));
}

TEST_F(TourScreens, BudgetNotificationAtTheTopRight) {
    MainView view(model.get());
    show(view, 4, AppSection::tracker);
    auto* overlay = qobject_cast<TourOverlay*>(view.tourOverlay());
    ASSERT_TRUE(overlay);
    EXPECT_EQ(overlay->extras().size(), 1);
    save(view, QStringLiteral("tour-step-notification"));
}

TEST_F(TourScreens, AwayPromptInsideTheWindowWhenNoPanelShows) {
    MainView view(model.get());
    show(view, 2, AppSection::tracker);
    auto* overlay = qobject_cast<TourOverlay*>(view.tourOverlay());
    ASSERT_TRUE(overlay);
    EXPECT_TRUE(overlay->bubble());
    save(view, QStringLiteral("tour-step-away"));
}

TEST_F(TourScreens, CalendarAddDemoOnTheWeek) {
    MainView view(model.get());
    model->setCalView(CalView::week);
    // Selects 17 March, whose week also holds the add day, 21 March.
    model->calSelect(*DemoData::featuredDay);
    show(view, 13, AppSection::calendar);
    model->setTourPlacing(false);
    settle();
    auto* overlay = qobject_cast<TourOverlay*>(view.tourOverlay());
    ASSERT_TRUE(overlay);
    ASSERT_TRUE(overlay->calendarDemo());
    // The week grid marks 10:00 to 16:00 of the add day, the week's Saturday: right of the middle.
    ASSERT_TRUE(overlay->spots().count(TourSpot::addSlot));
    const QRectF slot = overlay->spots().at(TourSpot::addSlot);
    EXPECT_GT(slot.left(), view.width() / 2);
    EXPECT_EQ(overlay->calendarDemo()->slot(), slot);
    // Stops partway for the first picture; later steps stay queued for the second call.
    runPending(2.5);
    view.update();
    save(view, QStringLiteral("tour-step-calendar-add"));
    runPending(10);
    settle();
    EXPECT_TRUE(overlay->calendarDemo()->done());
    // The seeded manual entry belongs to another project, so this one can only come from the demo.
    EXPECT_EQ(store->manualEntries(DemoData::live).size(), 1u);
    save(view, QStringLiteral("tour-step-calendar-add-done"));
}

TEST_F(TourScreens, PanelWithTheFilmingDaysExampleAndTheTrayArrow) {
    // The panel is built on its own, without a main window, after the step is set. It is resized
    // once settled so that the grab fits its content.
    model->setTourStep(6);
    TourPanelView filming(model.get());
    settle();
    filming.adjustSize();
    save(filming, QStringLiteral("tour-panel-filming-days"));

    model->setTourStep(16);
    model->setTourArrowX(300);
    TourPanelView tray(model.get());
    settle();
    tray.adjustSize();
    save(tray, QStringLiteral("tour-panel-tray"));
}
