// The introduction's and the tour's motion: the cross-fade between the introduction's steps,
// the overlay fading away when the tour ends, the tour panel's bubble coming in and the
// calendar demo's "Play again" fading in. Each motion is held on a clock the test sets and
// run to its end, where the views must show what they show without animations.

#include "../model/model_fixture.h"

#include "held_animations.h"

#include "model/demo_data.h"
#include "onboarding/calendar_add_demo.h"
#include "onboarding/intro_view.h"
#include "onboarding/tour_bubble.h"
#include "onboarding/tour_overlay.h"
#include "onboarding/tour_panel_view.h"
#include "ui/kit/animations.h"
#include "ui/kit/press_style.h"
#include "ui/kit/sheet_footer.h"
#include "ui/main/main_view.h"
#include "ui/main/slide_fade.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QVariantAnimation>

namespace {

void settle() {
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Moves every running animation under root to the given share of its duration.
void runTo(QObject* root, double share) {
    for (QVariantAnimation* a : root->findChildren<QVariantAnimation*>())
        if (a->state() == QAbstractAnimation::Running) a->setCurrentTime(int(a->duration() * share));
    QCoreApplication::processEvents();
}

// The most opaque pixel of a button's look.
int maxAlpha(PressStyle* button) {
    QImage img(button->size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        QPainter p(&img);
        button->render(p);
    }
    int most = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) most = std::max(most, qAlpha(img.pixel(x, y)));
    return most;
}

class OnboardingMotion : public ModelTest {
  protected:
    void SetUp() override {
        ModelTest::SetUp();
        DemoData::addDay.reset();
        Animations::setEnabled(true);
    }
    void TearDown() override {
        Animations::setEnabled(false);
        DemoData::addDay.reset();
        ModelTest::TearDown();
    }
};

}  // namespace

TEST_F(OnboardingMotion, IntroductionStepsCrossFade) {
    HeldAnimationClock clock;
    IntroView view(model.get(), [] { return ResolveCheck{}; }, [] {});
    view.show();
    settle();
    EXPECT_EQ(view.pageOpacity(), 1.0);

    view.go(1);
    EXPECT_EQ(view.step(), 1);  // the step, its header and buttons change at once
    EXPECT_EQ(view.footer()->primaryButton()->title(), QStringLiteral("Continue anyway"));
    const auto ghosts = view.findChildren<SlideFadeGhost*>();
    ASSERT_EQ(ghosts.size(), 1);  // the welcome page fades out over the new one
    EXPECT_EQ(ghosts[0]->geometry(), view.pagesArea()->geometry());
    {
        // Only what the page draws fades: where it draws nothing the card shows through.
        QImage look(ghosts[0]->size(), QImage::Format_ARGB32_Premultiplied);
        look.fill(Qt::transparent);
        ghosts[0]->render(&look, QPoint(), QRegion(), QWidget::DrawChildren);
        EXPECT_EQ(qAlpha(look.pixel(1, 1)), 0);
        EXPECT_EQ(qAlpha(look.pixel(look.width() - 2, look.height() - 2)), 0);
    }
    EXPECT_LT(view.pageOpacity(), 0.01);
    runTo(&view, 0.5);
    EXPECT_GT(view.pageOpacity(), 0.1);
    EXPECT_LT(view.pageOpacity(), 0.9);
    const auto mid = view.dotWidths();
    EXPECT_GT(mid[0], 6.0);  // the wide dot travels from the first step to the second
    EXPECT_GT(mid[1], 6.0);
    EXPECT_LT(mid[1], 16.0);

    runToEnd(&view);
    EXPECT_TRUE(view.findChildren<SlideFadeGhost*>().isEmpty());
    EXPECT_EQ(view.pageOpacity(), 1.0);
    EXPECT_EQ(view.dotWidths(), (std::array<double, 3>{6, 16, 6}));
    for (QWidget* w : view.findChildren<QWidget*>()) EXPECT_FALSE(w->graphicsEffect());

    // Going back plays the same way to the first step.
    view.go(0);
    runToEnd(&view);
    EXPECT_EQ(view.dotWidths(), (std::array<double, 3>{16, 6, 6}));
    EXPECT_EQ(view.pageOpacity(), 1.0);
}

TEST_F(OnboardingMotion, TheTourOverlayFadesAwayWhenTheTourEnds) {
    HeldAnimationClock clock;
    MainView::setTourOverlayFactory([](AppModel* m, QWidget* parent) { return new TourOverlay(m, parent); });
    MainView view(model.get());
    view.resize(1100, 720);
    view.show();
    model->setTourStep(0);
    settle();
    ASSERT_TRUE(view.tourOverlay());

    model->setTourStep(std::nullopt);
    settle();
    EXPECT_FALSE(view.tourOverlay());  // gone for clicks at once
    const auto ghosts = view.findChildren<SlideFadeGhost*>();
    ASSERT_EQ(ghosts.size(), 1);  // its look stays over the window while it fades
    EXPECT_EQ(ghosts[0]->geometry(), view.rect());
    EXPECT_TRUE(ghosts[0]->testAttribute(Qt::WA_TransparentForMouseEvents));
    runTo(&view, 0.5);
    EXPECT_GT(ghosts[0]->progress(), 0.0);
    EXPECT_LT(ghosts[0]->progress(), 1.0);
    runToEnd(&view);
    EXPECT_TRUE(view.findChildren<SlideFadeGhost*>().isEmpty());
    MainView::setTourOverlayFactory({});
}

TEST_F(OnboardingMotion, TheTourPanelsBubbleComesInSoftly) {
    HeldAnimationClock clock;
    model->setTourStep(6);
    TourPanelView view(model.get());
    view.show();
    settle();
    runToEnd(&view);
    ASSERT_TRUE(view.bubble());
    EXPECT_EQ(view.revealProgress(), 1.0);
    EXPECT_TRUE(view.bubble()->isVisible());
    const int tall = view.height();

    model->setTourStep(16);
    settle();
    ASSERT_TRUE(view.bubble());
    EXPECT_EQ(view.bubble()->step(), 16);
    EXPECT_LT(view.revealProgress(), 0.01);
    EXPECT_NE(view.height(), tall);  // sized for the new step at once, not after the reveal
    const int sized = view.height();
    runTo(&view, 0.5);
    EXPECT_GT(view.revealProgress(), 0.0);
    EXPECT_LT(view.revealProgress(), 1.0);
    runToEnd(&view);
    EXPECT_EQ(view.revealProgress(), 1.0);
    EXPECT_TRUE(view.bubble()->isVisible());
    EXPECT_EQ(view.height(), sized);
}

TEST_F(OnboardingMotion, PlayAgainFadesInWhenThePlayingEnds) {
    HeldAnimationClock clock;
    std::vector<std::pair<double, std::function<void()>>> pending;
    QWidget host;
    host.resize(1000, 700);
    CalendarAddDemo demo(
        model.get(), QRectF(600, 200, 120, 300), &host,
        [&](double seconds, std::function<void()> work) { pending.emplace_back(seconds, std::move(work)); },
        {[] {}, [](bool) {}});
    host.show();
    // Every step of the playing, in the order of its delays.
    std::stable_sort(pending.begin(), pending.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& step : pending) step.second();
    ASSERT_TRUE(demo.done());
    PressStyle* again = demo.playAgainButton();
    ASSERT_TRUE(again->isVisible());
    EXPECT_LT(demo.playAgainOpacity(), 0.01);
    EXPECT_LT(maxAlpha(again), 3);  // drawn at that opacity, not at once
    runTo(&demo, 0.5);
    EXPECT_GT(maxAlpha(again), 3);
    EXPECT_LT(maxAlpha(again), 250);
    runToEnd(&demo);
    EXPECT_EQ(demo.playAgainOpacity(), 1.0);
    EXPECT_EQ(maxAlpha(again), 255);
}
