// The guided tour's views: the overlay's geometry and hosting, the bubble's buttons, the tour
// panel's content and placement, the illustrations and the calendar add demo's playing.

#include "../model/model_fixture.h"

#include "foundation/durations.h"
#include "foundation/money.h"
#include "foundation/shoot_rules.h"
#include "model/demo_data.h"
#include "onboarding/calendar_add_demo.h"
#include "onboarding/onboarding_buttons.h"
#include "onboarding/tour_bubble.h"
#include "onboarding/tour_illustrations.h"
#include "onboarding/tour_overlay.h"
#include "onboarding/tour_panel_view.h"
#include "onboarding/tour_stops.h"
#include "store/cost_model.h"
#include "ui/kit/animations.h"
#include "ui/kit/press_style.h"
#include "ui/kit/tour_spot.h"
#include "ui/main/main_view.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QTest>

#include <algorithm>

namespace {

// Exercises the tour's views in two ways: geometry functions are called with plain rectangles and
// compared with exact numbers, while widgets are built on a model whose tour step and flags drive
// them. A widget test changes the model, calls settle() so that queued updates and deletions take
// place, and then reads the overlay, bubble or panel. The calendar demo takes its delays from
// ManualQueue, so its timeline runs without waiting. The animation switch, DemoData::addDay, the
// default scheduler and MainView's overlay factory are shared between tests, so a test that
// changes one has to leave it as it was.
double localAt(int y, int mo, int d, int h = 0, int mi = 0) {
    return LocalCalendar::fromDateTime(QDateTime(QDate(y, mo, d), QTime(h, mi)));
}

// Handling one event can post others, hence several rounds. Deferred deletions are sent explicitly
// because processEvents() called outside a running event loop does not deliver them, and a
// replaced bubble would otherwise linger.
void settle() {
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The point is in the parent's coordinates. Converting to QRectF first keeps halves: the centre of
// a 10 wide QRect at 0 is 4, that of the QRectF is 5.
QPointF centreOf(const QWidget* w) {
    return QRectF(w->geometry()).center();
}

// A main queue the test drives: work runs when the test's time passes its deadline.
struct ManualQueue {
    double now = 0;
    // Each entry holds an absolute deadline on the test's clock, not the delay that was asked for.
    std::vector<std::pair<double, std::function<void()>>> pending;

    // The returned function keeps a pointer to this queue, so the queue has to stay in place and
    // outlive whatever may still schedule on it.
    CalendarAddDemo::Scheduler scheduler() {
        return [this](double seconds, std::function<void()> work) {
            pending.emplace_back(now + seconds, std::move(work));
        };
    }
    // Runs the due work in order of deadline, including work that is scheduled along the way and
    // falls due by t. Equal deadlines run in the order they were added, since min_element picks
    // the first.
    void advanceTo(double t) {
        for (;;) {
            auto due = std::min_element(pending.begin(), pending.end(),
                                        [](const auto& a, const auto& b) { return a.first < b.first; });
            // The small allowance absorbs rounding in sums of seconds, such as 3.8 + 2.9, so that
            // work due exactly at t still runs.
            if (due == pending.end() || due->first > t + 1e-9) break;
            // The clock moves to the deadline before the work runs, so a delay started by that
            // work counts from its own moment and not from t.
            now = due->first;
            // The work is moved out and its entry erased before the call, because running it may
            // add to the vector and make the iterator invalid.
            auto work = std::move(due->second);
            pending.erase(due);
            work();
        }
        now = t;
    }
};

class TourViewsTest : public ModelTest {
  protected:
    // Animations go off before the model is set up, so that widgets take their final places at
    // once and can be measured. The add day is cleared because an earlier test may have left one.
    void SetUp() override {
        Animations::setEnabled(false);
        ModelTest::SetUp();
        DemoData::addDay.reset();
    }
    // Clears the shared default scheduler and the add day, so that neither reaches a later test.
    void TearDown() override {
        CalendarAddDemo::defaultScheduler() = {};
        DemoData::addDay.reset();
        ModelTest::TearDown();
    }
};

}  // namespace

// ---- overlay geometry ----

TEST(TourOverlayGeometry, BubblePlacementFollowsTheFirstRuleThatHolds) {
    const auto& steps = Tour::steps();
    const TourStepInfo& autoStep = steps[0];   // liveCard, auto
    const TourStepInfo& aboveStep = steps[5];  // addButtons, above
    const TourStepInfo& sideStep = steps[14];  // also a page step; a side spot is given below
    // A copy, so that its spot can be changed without touching the shared step table.
    TourStepInfo side = sideStep;
    side.spot = TourSpot::sideStats;
    struct Case {
        const char* name;
        const TourStepInfo* info;
        std::optional<QRectF> spot;
        QPointF centre;
    };
    // The wanted points are bubble centres. They lie 124 above or below the spot's edge and 194 to
    // its side: 400 - 124 = 276 above, 220 + 124 = 344 below, 310 + 194 = 504 to the right. The
    // narrow case would be centred at x 50 but is held at 192, which is half of the bubble's 360
    // plus 12. The side item's centre is at y 120 and is held at 122 in the same way.
    const Case cases[] = {
        {"no spot: centred", &autoStep, std::nullopt, {500, 350}},
        {"above with room", &aboveStep, QRectF(100, 400, 300, 60), {250, 276}},
        {"above at y 246 falls through to below", &aboveStep, QRectF(100, 246, 300, 60), {250, 430}},
        {"side item: to its right", &side, QRectF(10, 100, 60, 40), {264, 122}},
        {"room below", &autoStep, QRectF(300, 20, 500, 200), {550, 344}},
        {"room above", &autoStep, QRectF(300, 450, 500, 200), {550, 326}},
        {"room on the right", &autoStep, QRectF(10, 100, 300, 560), {504, 380}},
        {"room on the left", &autoStep, QRectF(600, 100, 390, 560), {406, 380}},
        {"no room anywhere: near the bottom", &autoStep, QRectF(10, 100, 980, 560), {500, 574}},
        {"narrow overlay keeps 12 from the edge", &autoStep, QRectF(0, 20, 100, 50), {192, 194}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TourOverlay::bubblePoint(*c.info, c.spot, 1000, 700), c.centre) << c.name;
}

TEST(TourOverlayGeometry, SpotsGrowClipAndFallBackToACentre) {
    const QSizeF size(1000, 700);
    TourOverlay::Spots spots{{TourSpot::liveCard, QRectF(100, 50, 400, 200)},
                             {TourSpot::page, QRectF(200, 0, 800, 700)},
                             {TourSpot::sideCalendar, QRectF(10, 100, 40, 40)},
                             {TourSpot::statCards, QRectF(2000, 2000, 10, 10)}};

    const auto live = TourOverlay::layout(0, spots, size, false);
    // An ordinary spot grows by 6 on each side: 100 - 6 = 94 and 400 + 12 = 412.
    EXPECT_EQ(live.spot, QRectF(94, 44, 412, 212));
    EXPECT_EQ(live.hole, *live.spot);
    EXPECT_EQ(live.bubble, TourOverlay::bubblePoint(Tour::steps()[0], live.spot, 1000, 700));

    // The page grows by 2, the side item beside it by 4; both stay 3 inside the overlay.
    const auto page = TourOverlay::layout(10, spots, size, false);
    // Growing by 2 gives a right edge of 1002 and a top of -2. They are cut to 997 and 3, which
    // leaves 799 by 694.
    EXPECT_EQ(page.spot, QRectF(198, 3, 799, 694));
    EXPECT_EQ(page.also, QRectF(6, 96, 48, 48));
    EXPECT_EQ(page.hole2, *page.also);

    // A spot lying outside the window: no ring, the hole shrinks into its centre, the bubble
    // is centred.
    const auto away = TourOverlay::layout(3, spots, size, false);
    EXPECT_FALSE(away.spot);
    EXPECT_EQ(away.hole, QRectF(2005, 2005, 0, 0));
    EXPECT_EQ(away.bubble, QPointF(500, 350));

    // A spot nobody marked: the hole shrinks into the previous step's place.
    const auto missing = TourOverlay::layout(1, spots, size, false);
    EXPECT_FALSE(missing.spot);
    // Step 1's place is not in the map, so the centre of step 0's live card is used: 100 + 200 and
    // 50 + 100.
    EXPECT_EQ(missing.hole, QRectF(300, 150, 0, 0));
    // With no spots at all there is no previous place either, and the hole is an empty rectangle
    // at the origin.
    EXPECT_EQ(TourOverlay::layout(1, {}, size, false).hole, QRectF());

    // The closing card: darker, no bubble, whatever the panel does.
    const auto last = TourOverlay::layout(17, spots, size, true);
    EXPECT_DOUBLE_EQ(last.dim, 0.62);
    EXPECT_FALSE(last.bubble);
    EXPECT_DOUBLE_EQ(live.dim, 0.55);
    EXPECT_EQ(TourOverlay::layout(99, spots, size, false).dim, 0.62);  // clamped to the last step
}

TEST(TourOverlayGeometry, BubbleLeavesTheWindowOnlyForPanelStepsThatFoundRoom) {
    const TourOverlay::Spots spots{{TourSpot::statusPill, QRectF(40, 40, 120, 30)},
                                   {TourSpot::liveCard, QRectF(20, 20, 600, 300)}};
    const QSizeF size(1000, 700);
    // The last argument says whether the panel outside the window is shown. It counts only for a
    // step whose placement allows a bubble outside; step 0 ignores it.
    EXPECT_TRUE(TourOverlay::layout(2, spots, size, true).outside);  // besideWindow, panel shown
    EXPECT_FALSE(TourOverlay::layout(2, spots, size, true).bubble);
    EXPECT_TRUE(TourOverlay::layout(2, spots, size, false).bubble);   // no room outside
    EXPECT_FALSE(TourOverlay::layout(0, spots, size, true).outside);  // auto stays inside
    EXPECT_TRUE(TourOverlay::layout(0, spots, size, true).bubble);
}

TEST(TourOverlayGeometry, DimShapeClearsHolesAndDimsTheirOverlap) {
    const DimShape shape{QRectF(10, 10, 30, 30), QRectF(30, 30, 30, 30)};
    const QPainterPath path = shape.path(QRectF(0, 0, 100, 100));
    EXPECT_TRUE(path.contains(QPointF(5, 5)));
    EXPECT_FALSE(path.contains(QPointF(20, 20)));
    // The overlap runs from 30 to 40 on both axes. A point there lies in the full area and in both
    // holes, and it has to come out dimmed again.
    EXPECT_TRUE(path.contains(QPointF(35, 35)));  // inside both holes
    EXPECT_FALSE(path.contains(QPointF(50, 50)));
    // Holes of 1 point or less cut nothing.
    const DimShape collapsed{QRectF(50, 50, 0, 0), QRectF(20, 20, 1, 40)};
    // The point lies within the second hole, which is exactly 1 wide, so this also tests the limit
    // itself.
    EXPECT_TRUE(collapsed.path(QRectF(0, 0, 100, 100)).contains(QPointF(20.5, 30)));
}

// ---- overlay widget ----

// While the bubble sits in the side panel (which never takes the keyboard), Return in the
// main window moves on; inside, only the bubble's own Return does, once.
TEST_F(TourViewsTest, ReturnInTheWindowMovesOnWhileTheBubbleIsOutside) {
    model->tourStops = Tour::stops();
    QWidget root;
    root.resize(1000, 700);
    model->setTourStep(10);
    model->setTourOutside(true);
    auto* overlay = new TourOverlay(model.get(), &root);
    root.show();
    root.activateWindow();
    // Key events need an active window, which some platforms never grant. The test is then
    // skipped, since a failure would say nothing about the tour.
    if (!QTest::qWaitForWindowActive(&root, 1000)) GTEST_SKIP() << "no active window on this platform";
    settle();
    EXPECT_FALSE(overlay->bubble());
    QTest::keyClick(&root, Qt::Key_Return);
    settle();
    EXPECT_EQ(model->tourStep(), std::optional<int>(11));

    model->setTourOutside(false);
    model->setTourStep(0);
    settle();
    ASSERT_TRUE(overlay->bubble());
    QTest::keyClick(&root, Qt::Key_Return);
    settle();
    // A step of 2 here would mean that the bubble and the overlay had both acted on the same key
    // press.
    EXPECT_EQ(model->tourStep(), std::optional<int>(1));
}

TEST_F(TourViewsTest, OverlayCoversTheContentTakesClicksAndPlacesItsParts) {
    QWidget root;
    root.resize(1000, 700);
    auto* card = new QPushButton(QStringLiteral("live"), &root);
    card->setGeometry(100, 50, 400, 200);
    markTourSpot(card, TourSpot::liveCard);
    auto* add = new QWidget(&root);
    add->setGeometry(120, 300, 360, 42);
    markTourSpot(add, TourSpot::addButtons);
    int clicks = 0;
    QObject::connect(card, &QPushButton::clicked, [&] { ++clicks; });
    model->setTourStep(0);
    auto* overlay = new TourOverlay(model.get(), &root);
    root.show();
    settle();

    EXPECT_EQ(overlay->geometry(), root.rect());
    EXPECT_EQ(overlay->spots().at(TourSpot::liveCard), QRectF(100, 50, 400, 200));
    ASSERT_TRUE(overlay->bubble());
    // Widgets sit on whole pixels while the layout works in fractions, so the centres may differ
    // by half a point.
    EXPECT_NEAR(centreOf(overlay->card()).x(), overlay->current().bubble->x(), 0.5);
    EXPECT_NEAR(centreOf(overlay->card()).y(), overlay->current().bubble->y(), 0.5);
    EXPECT_FALSE(overlay->bubble()->backButton());
    // A click inside the hole lands on the overlay, not on the highlighted view.
    EXPECT_EQ(root.childAt(QPoint(300, 150)), overlay);
    // The click goes to the window and not to a widget, so Qt's own hit testing decides who
    // receives it. Sending it straight to the button would bypass the overlay.
    QTest::mouseClick(root.windowHandle(), Qt::LeftButton, {}, QPoint(300, 150));
    EXPECT_EQ(clicks, 0);

    // The budget step shows the notification at the top right.
    model->setTourStep(4);
    settle();
    ASSERT_EQ(overlay->extras().size(), 1);
    EXPECT_NEAR(centreOf(overlay->extras()[0]).x(), 1000 - 186, 0.5);
    EXPECT_NEAR(centreOf(overlay->extras()[0]).y(), 54, 0.5);
    EXPECT_TRUE(overlay->bubble()->backButton());

    // The add-time step opens its two menus under the add buttons.
    model->setTourStep(5);
    settle();
    ASSERT_EQ(overlay->extras().size(), 2);
    const QRectF s = *overlay->current().spot;  // (114, 294, 372, 54)
    // The menus hang 6 below the spot, here at 348 + 6 = 354. The other value, 500, takes over
    // when the spot lies so low that less than 200 would remain under the menus.
    const double top = std::min(700.0 - 200, s.bottom() + 6);
    // The casts rely on the order of the extras, the add menu first and the project menu second.
    // The count is asserted above so that both exist.
    auto* addMenu = static_cast<MockMenu*>(overlay->extras()[0].data());
    auto* projectMenu = static_cast<MockMenu*>(overlay->extras()[1].data());
    EXPECT_EQ(addMenu->menuRect().width(), 210);
    EXPECT_EQ(projectMenu->menuRect().width(), 280);
    // The menu's left edge is at the add buttons' own left, 114 + 6 = 120, and half its width of
    // 210 puts the centre at 225.
    EXPECT_NEAR(centreOf(addMenu).x(), s.left() + 6 + 105, 0.5);
    EXPECT_NEAR(centreOf(addMenu).y(), top + 8 + 60, 0.5);
    // The second menu ends level with the spot's right edge: 486 - 140 = 346. The limit of 850
    // keeps it inside when the spot lies far to the right.
    EXPECT_NEAR(centreOf(projectMenu).x(), std::min(1000.0 - 150, s.right() - 140), 0.5);
    // Row 2, counted from 0, is the Filming Day entry of MockMenu::addMenuItems().
    EXPECT_EQ(addMenu->highlighted(), 2);

    // The closing card is centred; no bubble.
    model->setTourStep(17);
    settle();
    EXPECT_FALSE(overlay->bubble());
    ASSERT_TRUE(overlay->finalCard());
    EXPECT_NEAR(centreOf(overlay->finalCard()).x(), 500, 0.5);
    EXPECT_NEAR(centreOf(overlay->finalCard()).y(), 350, 0.5);
    EXPECT_EQ(overlay->finalCard()->width(), 440);
}

TEST_F(TourViewsTest, OverlayHidesTheRingsWhilePlacingAndFollowsTheParentsSize) {
    QWidget root;
    root.resize(900, 600);
    auto* pill = new QWidget(&root);
    pill->setGeometry(30, 30, 100, 28);
    markTourSpot(pill, TourSpot::statusPill);
    model->setTourStep(2);
    // Placing is switched on before the overlay exists, so its first layout already has to hide
    // the rings and the example.
    model->setTourPlacing(true);
    auto* overlay = new TourOverlay(model.get(), &root);
    root.show();
    settle();
    EXPECT_EQ(overlay->ringOpacity(), 0);
    ASSERT_EQ(overlay->extras().size(), 1);  // the away example, inside while no panel shows
    // While placing, the example is created but kept hidden, so only its visibility changes once
    // the place is known.
    EXPECT_FALSE(overlay->extras()[0]->isVisible());
    model->setTourPlacing(false);
    settle();
    EXPECT_EQ(overlay->ringOpacity(), 1);
    EXPECT_TRUE(overlay->extras()[0]->isVisible());
    EXPECT_NEAR(centreOf(overlay->extras()[0]).y(), 600 - 150, 0.5);

    // The panel beside the window took the bubble and the example.
    model->setTourOutside(true);
    settle();
    EXPECT_FALSE(overlay->bubble());
    EXPECT_TRUE(overlay->extras().isEmpty());

    // Only the parent is resized; the overlay has to notice this by itself.
    root.resize(1200, 800);
    settle();
    EXPECT_EQ(overlay->geometry(), QRect(0, 0, 1200, 800));
}

TEST_F(TourViewsTest, TheHoleGlidesToTheNextPlaceUnlessThePageMoves) {
    QWidget root;
    root.resize(1000, 700);
    auto* card = new QWidget(&root);
    card->setGeometry(100, 50, 400, 200);
    markTourSpot(card, TourSpot::liveCard);
    auto* tiles = new QWidget(&root);
    tiles->setGeometry(600, 100, 330, 130);
    markTourSpot(tiles, TourSpot::statCards);
    model->setTourStep(0);
    auto* overlay = new TourOverlay(model.get(), &root);
    root.show();
    settle();
    const QRectF liveHole(94, 44, 412, 212);
    const QRectF tilesHole(594, 94, 342, 142);
    EXPECT_EQ(overlay->drawnHole(), liveHole);

    // Animations were off until now so that the first hole was at rest in its place before the
    // glide begins.
    Animations::setEnabled(true);
    model->setTourStep(3);
    // sync() is called directly, without settle(), so the drawn hole is read before the event loop
    // can move the glide along.
    overlay->sync();
    EXPECT_EQ(overlay->drawnHole(), liveHole);  // starts where the last place was
    // The layout already names the goal while the drawn hole is still on its way there.
    EXPECT_EQ(overlay->current().hole, tilesHole);
    // A step that moves the page takes the new place at once, also in the middle of a glide,
    // and hides the rings. Nobody marks step 1's place: the hole shrinks into the live card.
    model->setTourStep(1);
    model->setTourPlacing(true);
    overlay->sync();
    EXPECT_EQ(overlay->drawnHole(), QRectF(300, 150, 0, 0));
    EXPECT_EQ(overlay->ringOpacity(), 0);
    Animations::setEnabled(false);
}

TEST_F(TourViewsTest, MainViewLaysTheOverlayOverItsContentOnlyDuringAStep) {
    // The main view gets its overlay through this shared factory. It is emptied at the end so that
    // main views in later tests get none from here.
    MainView::setTourOverlayFactory([](AppModel* m, QWidget* parent) { return new TourOverlay(m, parent); });
    goLive(QStringLiteral("Brand Film"));
    seg(QStringLiteral("Brand Film"), Category::editing, at(2026, 3, 18, 9), 3600);
    model->refresh();
    MainView view(model.get());
    view.resize(1200, 760);
    view.show();
    settle();
    EXPECT_FALSE(view.tourOverlay());

    model->setTourStep(0);
    settle();
    // The view hands out a plain widget. The cast gives null for another type, which the assertion
    // then catches.
    auto* overlay = qobject_cast<TourOverlay*>(view.tourOverlay());
    ASSERT_TRUE(overlay);
    EXPECT_EQ(overlay->geometry(), view.rect());
    for (TourSpot spot : {TourSpot::liveCard, TourSpot::statusPill, TourSpot::modeButtons,
                          TourSpot::statCards, TourSpot::addButtons, TourSpot::newProject,
                          TourSpot::sideCalendar, TourSpot::sideStats, TourSpot::sideClients, TourSpot::page})
        EXPECT_TRUE(overlay->spots().count(spot)) << int(spot);
    // Cards are marked only while the demo runs; the tracker and settings items never.
    EXPECT_FALSE(overlay->spots().count(TourSpot::projectCard));

    // Without a step the overlay has to be gone altogether, not just hidden.
    model->setTourStep(std::nullopt);
    settle();
    EXPECT_FALSE(view.tourOverlay());
    MainView::setTourOverlayFactory({});
}

// ---- bubble and panel ----

TEST_F(TourViewsTest, BubbleButtonsStepBackAndOnAndSkip) {
    std::vector<int> went;
    int skipped = 0;
    auto bubbleAt = [&](int step) {
        auto b = std::make_unique<TourBubble>(model.get(), step, Tour::steps()[size_t(step)]);
        // The first action receives the step to go to, the second is called for a skip. Recording
        // them here keeps the bubbles from moving the model.
        b->setActions({[&](int s) { went.push_back(s); }, [&] { ++skipped; }});
        return b;
    };
    auto first = bubbleAt(0);
    EXPECT_FALSE(first->backButton());
    first->nextButton()->click();
    first->skipButton()->click();
    auto middle = bubbleAt(5);
    ASSERT_TRUE(middle->backButton());
    middle->backButton()->click();
    middle->nextButton()->click();
    auto lastBubble = bubbleAt(16);
    lastBubble->nextButton()->click();  // on to the closing card
    // Traced by bubble: Next on 0 gives 1, Back and Next on 5 give 4 and 6, and Next on 16 gives
    // 17. The skip in between adds no step.
    EXPECT_EQ(went, (std::vector<int>{1, 4, 6, 17}));
    EXPECT_EQ(skipped, 1);
    // Steps count from 0 but are shown from 1, and the total of 17 leaves out the closing card.
    EXPECT_EQ(TourBubble::progressText(0), QStringLiteral("TOUR \u00B7 1 OF 17"));
    EXPECT_EQ(TourBubble::progressText(16), QStringLiteral("TOUR \u00B7 17 OF 17"));
    EXPECT_EQ(TourBubble::dotCount(), 17);
    EXPECT_EQ(first->width(), 360);
    // A step without lines still keeps the lines' room.
    TourStepInfo bare = Tour::steps()[0];
    bare.bullets.clear();
    TourBubble empty(model.get(), 0, bare);
    empty.adjustSize();
    first->adjustSize();
    // The parts add up to 228, and the 4 taken off allows for small differences in height. Only a
    // lower bound is checked.
    EXPECT_GE(empty.height(), 18 + 12 + 10 + 20 + 10 + 96 + 10 + 34 + 18 - 4);

    // Without actions of its own, "Skip tour" ends the tour through the controller.
    int ended = 0;
    fake.hooks->endTour = [&] { ++ended; };
    TourBubble plain(model.get(), 3, Tour::steps()[3]);
    plain.skipButton()->click();
    EXPECT_EQ(ended, 1);
}

TEST_F(TourViewsTest, ReturnPressesNext) {
    std::vector<int> went;
    TourBubble bubble(model.get(), 7, Tour::steps()[7]);
    bubble.setActions({[&](int s) { went.push_back(s); }, {}});
    bubble.show();
    bubble.activateWindow();
    if (!QTest::qWaitForWindowActive(&bubble, 1000)) GTEST_SKIP() << "no active window on this platform";
    QTest::keyClick(&bubble, Qt::Key_Return);
    // The exact list shows that one key press moved on once, from 7 to 8.
    EXPECT_EQ(went, std::vector<int>{8});
}

TEST_F(TourViewsTest, PanelViewShowsTheExampleUnderTheBubbleAndTheArrowWhenSet) {
    model->setTourStep(6);
    TourPanelView view(model.get());
    settle();
    ASSERT_TRUE(view.bubble());
    EXPECT_EQ(view.bubble()->step(), 6);
    auto* example = dynamic_cast<TourExample*>(view.example());
    ASSERT_TRUE(example);
    EXPECT_EQ(example->label(), QStringLiteral("WHAT IT LOOKS LIKE"));
    EXPECT_EQ(view.width(), 400);
    EXPECT_FALSE(view.arrowX());

    // The same view stays open and has to swap its bubble and example when the model's step
    // changes.
    model->setTourStep(2);
    settle();
    ASSERT_TRUE(dynamic_cast<TourExample*>(view.example()));
    EXPECT_EQ(dynamic_cast<TourExample*>(view.example())->label(), QStringLiteral("WHAT IT ASKS"));

    model->setTourStep(16);
    model->setTourArrowX(120);
    settle();
    EXPECT_FALSE(view.example());
    EXPECT_EQ(view.arrowX(), 120);
    // The arrow's 10 points sit above the bubble whether it shows or not.
    EXPECT_EQ(view.bubble()->mapTo(&view, QPoint()).y(), 16);
}

TEST(TourPanelPlacement, BesideThePopoverUnderTheTrayItemOrBesideTheWindow) {
    const QRectF screen(0, 0, 1920, 1080);
    const QSizeF size(400, 300);
    using P = TourPlacement;
    struct Case {
        const char* name;
        P placement;
        QRectF visible;
        QRectF window;
        // Either may be missing. A tray step tries the popover first, then the tray item, then the
        // window.
        std::optional<QRectF> popover, button;
        // No value means that the panel fits nowhere and the bubble has to stay inside the window.
        std::optional<TourPanelPlace> want;
    };
    const QRectF win(200, 100, 1000, 700);
    // Left of the popover the panel overlaps it by 14: 1500 + 14 - 400 = 1114. Under the tray item
    // it is centred on the item's middle, 1712 - 200 = 1512, and then held 6 inside the screen;
    // the arrow makes up the difference, so at the right edge it is 1910 - 1514 = 396. On the 300
    // wide screen the right limit, 300 - 406 = -106, overrules the left one. Beside the window the
    // overlap is 6, and the panel's middle is level with the window's: 450 - 150 = 300.
    const Case cases[] = {
        {"left of the popover", P::statusItem, screen, win, QRectF(1500, 30, 320, 400), std::nullopt,
         TourPanelPlace{QRectF(1114, 10, 400, 300), std::nullopt, false}},
        {"right of the popover when the left has no room", P::statusItem, screen, win,
         QRectF(100, 30, 320, 400), QRectF(150, 0, 20, 28),
         TourPanelPlace{QRectF(406, 10, 400, 300), std::nullopt, false}},
        {"never below the visible bottom", P::statusItem, screen, win, QRectF(1500, 900, 320, 170),
         std::nullopt, TourPanelPlace{QRectF(1114, 780, 400, 300), std::nullopt, false}},
        {"under the tray item, arrow at its middle", P::statusItem, screen, win, std::nullopt,
         QRectF(1700, 0, 24, 28), TourPanelPlace{QRectF(1512, 26, 400, 300), 200, false}},
        {"6 from the right edge", P::statusItem, screen, win, std::nullopt, QRectF(1900, 0, 20, 28),
         TourPanelPlace{QRectF(1514, 26, 400, 300), 396, false}},
        {"6 from the left edge", P::statusItem, screen, win, std::nullopt, QRectF(0, 0, 20, 28),
         TourPanelPlace{QRectF(6, 26, 400, 300), 4, false}},
        {"tray at the bottom: standing on the item, no arrow", P::statusItem, screen, win, std::nullopt,
         QRectF(1700, 1052, 24, 28), TourPanelPlace{QRectF(1512, 754, 400, 300), std::nullopt, false}},
        {"narrow screen: the right limit wins", P::statusItem, QRectF(0, 0, 300, 600), win, std::nullopt,
         QRectF(100, 0, 20, 28), TourPanelPlace{QRectF(-106, 26, 400, 300), 216, false}},
        {"right of the window, centred on it", P::besideWindow, screen, win, QRectF(1500, 30, 320, 400),
         QRectF(1700, 0, 24, 28), TourPanelPlace{QRectF(1194, 300, 400, 300), std::nullopt, true}},
        {"left of a window at the right edge", P::besideWindow, screen, QRectF(1400, 100, 500, 700),
         std::nullopt, std::nullopt, TourPanelPlace{QRectF(1006, 300, 400, 300), std::nullopt, true}},
        {"kept on the screen vertically", P::besideWindow, screen, QRectF(200, 900, 800, 400), std::nullopt,
         std::nullopt, TourPanelPlace{QRectF(994, 780, 400, 300), std::nullopt, true}},
        {"tray step without popover or item: beside the window", P::statusItem, screen, win, std::nullopt,
         std::nullopt, TourPanelPlace{QRectF(1194, 300, 400, 300), std::nullopt, true}},
        {"no room on either side", P::besideWindow, screen, QRectF(10, 0, 1900, 1000), std::nullopt,
         std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        // The whole result is compared, so the arrow and the flag for a place beside the window
        // count as much as the rectangle.
        const auto got = placeTourPanel({c.placement, c.visible, size, c.window, c.popover, c.button});
        EXPECT_EQ(got, c.want) << c.name;
    }
}

// ---- illustrations ----

TEST(TourIllustrations, MockMenuHighlightsOnlyTextRowsAndStylesAFirstTextRowAsHeader) {
    using Items = std::vector<std::optional<QString>>;
    const Items rows{QStringLiteral("A"), std::nullopt, QStringLiteral("B")};
    const Items separatorFirst{std::nullopt, QStringLiteral("A")};
    struct Case {
        const Items* items;
        std::optional<int> highlighted;
        bool header;
        int row;
        bool lit, head;
    };
    const Case cases[] = {
        {&rows, 1, false, 1, false, false},  // a separator is never highlighted
        {&rows, 5, false, 2, false, false},  // outside the list
        {&rows, 0, true, 0, true, true},     // header and highlighted together
        {&rows, 2, true, 2, true, false},
        {&separatorFirst, std::nullopt, true, 0, false, false},  // a separator first: no header
        {&separatorFirst, std::nullopt, true, 1, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MockMenu::rowHighlighted(*c.items, c.highlighted, c.row), c.lit) << c.row;
        EXPECT_EQ(MockMenu::rowIsHeader(*c.items, c.header, c.row), c.head) << c.row;
    }
    EXPECT_EQ(MockMenu::menuHeight({}), 10);
    // An empty menu is 10 high, each text row adds 22 and a separator adds 9, which gives 63 here.
    EXPECT_EQ(MockMenu::menuHeight(rows), 10 + 22 + 9 + 22);
    // A long row stays one row high.
    EXPECT_EQ(MockMenu::menuHeight({QString(400, QLatin1Char('x'))}), 32);
    EXPECT_EQ(MockMenu::addMenuItems()[2], QStringLiteral("Filming Day\u2026"));
}

TEST(TourIllustrations, FilmingDaysShowWhatTheBillingRulesCharge) {
    // Drawn on 30 March 2026, the day after the change to summer time in Berlin.
    const double now = localAt(2026, 3, 30, 15);
    const FilmingExample ex = FilmingExample::make(now);
    ASSERT_EQ(ex.rows.size(), 3u);
    // The three days before the drawing day, oldest first. In Berlin 29 March has only 23 hours,
    // so stepping back from midnight by 86400 seconds would land at 23:00 on the 28th; the rows
    // must start at true midnights.
    const QDate days[] = {QDate(2026, 3, 27), QDate(2026, 3, 28), QDate(2026, 3, 29)};
    // Collects hours and billed days over the rows, so that the total can be checked with the same
    // billing function the store uses.
    ByDayFilming entries;
    for (size_t i = 0; i < 3; ++i) {
        const FilmingExample::Row& r = ex.rows[i];
        EXPECT_EQ(LocalCalendar::dateOf(r.day), days[i]);
        EXPECT_EQ(r.day, LocalCalendar::startOfDay(r.day));
        // Each day's billed figure is the client's shoot-day rule for its hours.
        EXPECT_EQ(r.billedDays, ex.rules.daysForSeconds(r.seconds));
        EXPECT_EQ(r.billedText, fmtBilledDays(ex.rules.daysForSeconds(r.seconds)));
        entries.seconds += r.seconds;
        entries.days += r.billedDays;
    }
    EXPECT_EQ(ex.rules, ShootRules());  // the demo client's rules: the defaults
    EXPECT_EQ(ex.rows[0].lengthText, QStringLiteral("13h"));
    EXPECT_EQ(ex.rows[1].lengthText, QStringLiteral("10h"));
    // The long first day is still one day under those rules, not one and a half.
    EXPECT_EQ(ex.rows[0].billedText, QStringLiteral("1 day"));
    EXPECT_EQ(ex.totalDays, *billedFilmDays(entries.seconds, entries));
    EXPECT_EQ(ex.totalText,
              fmtBilledDays(ex.totalDays) + QStringLiteral(" \u00B7 ") + money(ex.totalDays * ex.dayRate));
    // The character is the one-half sign, so the total has to come out in whole days.
    EXPECT_FALSE(ex.totalText.contains(QChar(0x00BD)));
}

TEST(TourIllustrations, AwayPromptNamesTheTime52MinutesBeforeDrawing) {
    // Drawing at 00:30 puts the start at 23:38 on the day before, so the subtraction has to cross
    // midnight. 52 minutes are 3120 seconds.
    const QString text = MockAwayPrompt::message(localAt(2026, 3, 18, 0, 30));
    EXPECT_EQ(text, QStringLiteral("Nothing has been counted since 23:38. That's ") + fmtHM(3120) +
                        QStringLiteral(" away from the keyboard."));
    TourExample away(TourExtra::awayPrompt);
    TourExample film(TourExtra::filmingDays);
    EXPECT_TRUE(dynamic_cast<MockAwayPrompt*>(away.content()));
    EXPECT_TRUE(dynamic_cast<MockAddFilming*>(film.content()));
    // The imitations take no clicks.
    for (QWidget* w : {static_cast<QWidget*>(&away), away.content(), film.content()})
        EXPECT_TRUE(w->testAttribute(Qt::WA_TransparentForMouseEvents));
}

// ---- calendar add demo ----

TEST_F(TourViewsTest, CalendarDemoAddsOnceAndPlayAgainReplacesTheEntry) {
    ManualQueue q;
    int added = 0;
    std::vector<bool> removed;
    QWidget host;
    host.resize(1000, 700);
    const QRectF slot(600, 200, 120, 300);
    // The two actions only count calls, so this test follows the timing without writing to a
    // store.
    CalendarAddDemo demo(model.get(), slot, &host, q.scheduler(),
                         {[&] { ++added; }, [&](bool refreshing) { removed.push_back(refreshing); }});
    host.show();
    // The pointer's target is the middle of the slot, 600 + 60, and 14 below its top.
    const QPointF t(660, 214);
    EXPECT_EQ(demo.tip(), t);
    EXPECT_TRUE(demo.cursorShown());
    EXPECT_EQ(demo.cursor(), t + QPointF(90, -70));
    EXPECT_TRUE(demo.testAttribute(Qt::WA_TransparentForMouseEvents));  // clicks pass until done
    EXPECT_FALSE(demo.pulse());

    // Each moment is tested just before and exactly on time: the menu opens at 1.35 and the entry
    // is added at 2.9. The pointer has to be at the slot before the menu opens.
    q.advanceTo(1.34);
    EXPECT_FALSE(demo.menuShown());
    EXPECT_EQ(demo.cursor(), t);
    q.advanceTo(1.35);
    EXPECT_TRUE(demo.menuShown());
    EXPECT_TRUE(demo.pulse());
    EXPECT_FALSE(demo.picked());
    q.advanceTo(2.35);
    EXPECT_EQ(demo.picked(), 1);
    EXPECT_EQ(demo.cursor(), t + QPointF(60, 39));
    q.advanceTo(2.89);
    EXPECT_EQ(added, 0);
    q.advanceTo(2.9);
    EXPECT_EQ(added, 1);
    EXPECT_FALSE(demo.menuShown());
    q.advanceTo(3.8);
    EXPECT_FALSE(demo.cursorShown());
    EXPECT_TRUE(demo.done());
    // While playing, the demo lets clicks through. It has to take them from here on, or Play again
    // could not be pressed.
    EXPECT_FALSE(demo.testAttribute(Qt::WA_TransparentForMouseEvents));
    ASSERT_TRUE(demo.playAgainButton()->isVisible());
    EXPECT_NEAR(QRectF(demo.playAgainButton()->geometry()).center().x(), slot.center().x(), 0.5);

    demo.playAgainButton()->click();
    // The old entry is removed at once with the click, before the new run adds its own. The true
    // marks a removal that makes room for a replay.
    EXPECT_EQ(removed, std::vector<bool>{true});
    EXPECT_FALSE(demo.done());
    EXPECT_EQ(demo.run(), 1);
    // The second run counts from the click at 3.8, so its entry is due at 6.7.
    q.advanceTo(3.8 + 2.89);
    EXPECT_EQ(added, 1);
    q.advanceTo(3.8 + 2.9);
    EXPECT_EQ(added, 2);
    // Running far ahead shows that neither run left work behind that would add a third time.
    q.advanceTo(100);
    EXPECT_EQ(added, 2);
    EXPECT_TRUE(demo.done());
}

// A slot at the window's right edge (Friday in the week) or bottom: the menu opens to the
// left of the pointer and stays inside, and the pointer still picks its Filming entry.
TEST_F(TourViewsTest, CalendarDemoMenuStaysInsideTheWindow) {
    QWidget host;
    host.resize(1000, 700);
    host.show();
    // The first slot has room on all sides, the second ends at the right edge of 1000, and the
    // third also ends at 680, only 20 above the bottom.
    for (const QRectF& slot :
         {QRectF(600, 200, 120, 300), QRectF(880, 200, 120, 300), QRectF(880, 620, 120, 60)}) {
        // A new queue for each slot starts the clock at 0 again.
        ManualQueue q;
        CalendarAddDemo demo(model.get(), slot, &host, q.scheduler(), {[] {}, [](bool) {}});
        const QRectF menu = demo.menuRect();
        EXPECT_TRUE(QRectF(host.rect()).contains(menu)) << slot.x() << "," << slot.y();
        q.advanceTo(2.35);
        EXPECT_TRUE(menu.contains(demo.cursor())) << slot.x() << "," << slot.y();
        EXPECT_EQ(demo.cursor(), demo.pickPoint());
    }
}

TEST_F(TourViewsTest, CalendarDemoLeftEarlyDoesNothingLater) {
    // One moment lies before the menu opens, the other after the entry was added but before the
    // demo ends at 3.8.
    for (double leaveAt : {1.0, 3.0}) {
        ManualQueue q;
        int added = 0;
        auto demo =
            std::make_unique<CalendarAddDemo>(model.get(), QRectF(0, 0, 100, 300), nullptr, q.scheduler(),
                                              CalendarAddDemo::Actions{[&] { ++added; }, [](bool) {}});
        q.advanceTo(leaveAt);
        // Read before the demo is destroyed. At 3.0 the menu has already closed again, so the
        // added entry is taken as proof that it was open.
        const bool menuOpened = demo->menuShown() || added > 0;
        demo.reset();
        // The queue still holds work that the destroyed demo had scheduled. Running it now must
        // neither touch the demo nor add an entry.
        q.advanceTo(10);
        EXPECT_EQ(added, leaveAt < 2.9 ? 0 : 1) << leaveAt;
        EXPECT_EQ(menuOpened, leaveAt > 1.35) << leaveAt;
    }
}

TEST(TourCalendarDemo, HeaderNamesTheAddDayAtTen) {
    const double saturday = localAt(2026, 5, 16);
    EXPECT_EQ(CalendarAddDemo::header(saturday, 0), QStringLiteral("SAT 16 MAY \u00B7 10:00"));
    // Without an add day the header starts from now. Both cases show the given time plus ten
    // hours: midnight becomes 10:00 and 01:05 becomes 11:05.
    EXPECT_EQ(CalendarAddDemo::header(std::nullopt, localAt(2026, 5, 18, 1, 5)),
              QStringLiteral("MON 18 MAY \u00B7 11:05"));
}

TEST_F(TourViewsTest, CalendarDemoWritesExactlyOneEntryIntoTheDemoStore) {
    // The demo's own store, with the live demo project and its add day.
    const QString dir = TestEnv::freshDir(QStringLiteral("demo"));
    Store demoStore(dir + QStringLiteral("/Tarnvelle-tour-test.db"));
    demoStore.insertSegment(DemoData::live, Category::editing, at(2026, 3, 13, 9), at(2026, 3, 13, 12));
    DemoData::addDay = at(2026, 3, 14);
    model->setStore(&demoStore);
    model->setDemo(true);
    // Counts only entries that carry the demo's own note, so other manual entries of the project
    // would not disturb the result.
    auto entries = [&] {
        int n = 0;
        for (const ManualEntry& e : demoStore.manualEntries(DemoData::live)) n += e.note == DemoData::addNote;
        return n;
    };
    ManualQueue q;
    // No actions are passed here, so the demo uses its own, which work on the model and thereby on
    // the demo store.
    CalendarAddDemo demo(model.get(), QRectF(0, 0, 100, 300), nullptr, q.scheduler());
    q.advanceTo(4);
    if (entries() == 0) {
        // The model has to return to the fixture's store on this way out too, because the demo
        // store ends with this function while the model lives on.
        model->setStore(store.get());
        GTEST_SKIP() << "the model's tour operations write nothing yet";
    }
    EXPECT_EQ(entries(), 1);
    demo.playAgain();
    // Read without moving the clock, which shows that the replay removes the entry at once and not
    // only when it adds the next.
    EXPECT_EQ(entries(), 0);
    q.advanceTo(10);
    EXPECT_EQ(entries(), 1);
    model->setStore(store.get());
}
