/*
 * Drives the brand mark, its launch animation and the rise of launch content against a hand-set
 * clock instead of real time. The fixture feeds `now_` to LaunchIntro, so a test fixes the launch
 * start, moves `now_` and grabs the widget to see the frame for that moment. Timed parts are
 * stepped through their QVariantAnimation with setCurrentTime, so no test waits. Animations start
 * switched off, and a test that needs motion must switch them on before it builds its widgets.
 */
#include "ui/kit/brand_mark.h"

#include "foundation/brand.h"
#include "foundation/theme.h"
#include "ui/kit/animations.h"

#include <QDir>
#include <QGraphicsEffect>
#include <QImage>
#include <QLabel>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <gtest/gtest.h>

namespace {

// LaunchIntro's clock and start time and the Animations switch outlive a single test, so the
// fixture puts them in a known state on both sides of each one.
class BrandMarkTest : public ::testing::Test {
  protected:
    void SetUp() override {
        LaunchIntro::resetForTesting();
        // The clock reads `now_` through `this` on each call, so assigning `now_` is enough to
        // move time.
        LaunchIntro::setClock([this] { return now_; });
        Animations::setEnabled(false);
    }
    void TearDown() override {
        Animations::setEnabled(false);
        // The installed clock captures this fixture, so it has to be dropped before the fixture is
        // destroyed. Otherwise a later reading would go through a dangling pointer.
        LaunchIntro::setClock({});
        LaunchIntro::resetForTesting();
    }

    // Starts the launch clock at 1000 and moves to `t` seconds after it.
    void launchAt(double t) {
        now_ = 1000.0;
        // The first call fixes the launch start, so it must come while `now_` is still 1000. With
        // `t` = 0.93 the start stays 1000 and the clock then reads 1000.93; moving the clock first
        // would leave no time elapsed.
        LaunchIntro::startedAt();
        now_ = 1000.0 + t;
    }

    // With animations on, 0.1 s into the launch: the label wrapped in a launch rise laid out
    // in the (not yet shown) host.
    LaunchRise* risingIn(QWidget& host, QLabel* label) {
        // Has to precede launchRise(), which returns content already in place when animations are
        // off.
        Animations::setEnabled(true);
        launchAt(0.1);
        LaunchRise* rise = launchRise(label);
        (new QVBoxLayout(&host))->addWidget(rise);
        // The host's layout has made the host the parent of the wrapper, and the wrapper is the
        // parent of the label, so callers delete neither.
        return rise;
    }

    // Counts pixels with some alpha, however faint; 0 means a fully transparent image.
    static int inked(const QImage& image) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) n += qAlpha(image.pixel(x, y)) > 0;
        return n;
    }

    // Writes the image to the artifacts folder for viewing. No expectation depends on the file.
    static void keep(const QImage& image, const QString& name) {
        QDir().mkpath(QStringLiteral(TARNVELLE_ARTIFACTS_DIR));
        image.save(QStringLiteral(TARNVELLE_ARTIFACTS_DIR) + QLatin1Char('/') + name);
    }

    // Seconds, as LaunchIntro's clock returns them.
    double now_ = 1000.0;
};

TEST_F(BrandMarkTest, MarkDrawsTheArtworkOfTheAppearance) {
    BrandMark mark(40);
    EXPECT_EQ(mark.size(), QSize(40, 40));
    BrandMark standard;
    EXPECT_EQ(standard.size(), QSize(20, 20));

    // One widget is grabbed under both appearances, so a difference shows that the artwork is
    // chosen when painting, not when constructing. Each grab must happen inside its scope.
    QImage dark, light;
    {
        Theme::ScopedAppearance scope(true);
        dark = mark.grab().toImage();
    }
    {
        Theme::ScopedAppearance scope(false);
        light = mark.grab().toImage();
    }
    // Two nearly blank images could also differ, so the dark one must have a real amount of ink as
    // well.
    EXPECT_GT(inked(dark), 200);
    EXPECT_NE(dark, light);
    keep(dark, QStringLiteral("brand_mark_dark.png"));
    keep(light, QStringLiteral("brand_mark_light.png"));
}

// The widget shows the artwork centred in its square, pixel for pixel as the mark image of
// that side (an off-centre rect would blur every edge by half a pixel).
TEST_F(BrandMarkTest, MarkAndLaunchFramesAreCentredInTheirSquare) {
    auto maxAlphaDifference = [](const QImage& a, const QImage& b) {
        // 256 is above the largest possible alpha difference of 255, so images of different sizes
        // fail the limit of 2 instead of being read out of bounds.
        if (a.size() != b.size()) return 256;
        int worst = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                worst = std::max(worst, std::abs(qAlpha(a.pixel(x, y)) - qAlpha(b.pixel(x, y))));
        return worst;
    };
    Theme::ScopedAppearance scope(true);
    BrandMark mark(40);
    EXPECT_LE(maxAlphaDifference(mark.grab().toImage(), *Brand::mark(true, 40)), 2);

    Animations::setEnabled(true);
    // The launch widget is built at 0 s because one built after the animation would be static. At
    // 1000.6 the elapsed time is 0.6 s, the same moment that is asked of imageAt().
    launchAt(0.0);
    BrandMarkLaunch launch(46);
    now_ = 1000.6;
    EXPECT_LE(maxAlphaDifference(launch.grab().toImage(), LaunchIntro::imageAt(0.6, 46, true)), 2);
}

TEST_F(BrandMarkTest, WithAnimationsOffEverythingIsStaticAndTheClockStaysUnset) {
    // The views are built at 500 and the start is first asked for at 700. Had one of them fixed
    // the start, the last check would see 500.
    now_ = 500.0;
    BrandMarkLaunch launch(20);
    EXPECT_TRUE(launch.done());
    launch.show();
    EXPECT_FALSE(launch.scheduledSwitch());
    EXPECT_EQ(launch.findChild<QVariantAnimation*>(), nullptr);

    auto* label = new QLabel(QStringLiteral("content"));
    LaunchRise* rise = launchRise(label);
    EXPECT_TRUE(rise->shown());
    EXPECT_EQ(rise->offset(), 0.0);
    EXPECT_EQ(rise->opacity(), 1.0);
    EXPECT_EQ(label->graphicsEffect(), nullptr);
    EXPECT_EQ(label->parentWidget(), rise);
    // This wrapper was never given a parent, so it is deleted by hand and takes the label with it.
    delete rise;

    now_ = 700.0;
    EXPECT_EQ(LaunchIntro::startedAt(), 700.0);  // not fixed by the views above
}

TEST_F(BrandMarkTest, LaunchSwitchesAfterTheRemainingTimeWithAFloor) {
    Animations::setEnabled(true);
    // The launch ends at 0.95 s, which leaves 0.02 s here. The wait is raised to the floor of 0.05
    // s, hence the 50 ms duration below.
    launchAt(0.93);
    BrandMarkLaunch launch(20);
    EXPECT_FALSE(launch.done());
    launch.show();
    ASSERT_TRUE(launch.scheduledSwitch());
    EXPECT_NEAR(*launch.scheduledSwitch(), 0.05, 1e-9);  // not 0.02

    auto* frames = launch.findChild<QVariantAnimation*>();
    ASSERT_NE(frames, nullptr);
    EXPECT_EQ(frames->duration(), 50);
    frames->setCurrentTime(frames->duration());  // the scheduled moment arrives
    EXPECT_TRUE(launch.done());
}

TEST_F(BrandMarkTest, LaunchCreatedAfterTheAnimationIsStatic) {
    Animations::setEnabled(true);
    // 0.95 s is the boundary: a mark created then counts as finished and schedules nothing.
    launchAt(0.95);
    BrandMarkLaunch late(20);
    EXPECT_TRUE(late.done());
    late.show();
    EXPECT_FALSE(late.scheduledSwitch());
}

TEST_F(BrandMarkTest, LaunchFramesAssembleTheMark) {
    Animations::setEnabled(true);
    Theme::ScopedAppearance scope(true);
    launchAt(0.0);
    BrandMarkLaunch launch(46);
    // Each grab paints the frame for the current clock value, so moving `now_` between grabs is
    // all it takes to step through the launch.
    now_ = 1000.05;
    EXPECT_EQ(inked(launch.grab().toImage()), 0);  // hidden in the first frames
    now_ = 1000.4;
    const QImage middle = launch.grab().toImage();
    now_ = 1000.9;
    const QImage late = launch.grab().toImage();
    EXPECT_GT(inked(middle), 0);
    EXPECT_GT(inked(late), inked(middle));
    keep(middle, QStringLiteral("brand_mark_launch_0.4s.png"));
    keep(late, QStringLiteral("brand_mark_launch_0.9s.png"));
}

TEST_F(BrandMarkTest, LaunchRiseEasesContentIntoPlace) {
    QWidget host;
    auto* label = new QLabel(QStringLiteral("Today"));
    LaunchRise* rise = risingIn(host, label);
    EXPECT_FALSE(rise->shown());
    EXPECT_EQ(rise->offset(), 8.0);
    EXPECT_EQ(rise->opacity(), 0.0);
    ASSERT_NE(label->graphicsEffect(), nullptr);
    // The 8 px offset must not enter the size hint, or the layout around the content would change
    // size because of the animation.
    EXPECT_EQ(rise->sizeHint(), label->sizeHint());

    host.resize(200, 80);
    host.show();
    EXPECT_TRUE(rise->shown());
    auto* anim = rise->findChild<QVariantAnimation*>();
    ASSERT_NE(anim, nullptr);
    EXPECT_EQ(anim->duration(), 300);
    anim->setCurrentTime(150);
    // The offset falls from 8 as the opacity grows from 0, so an opacity above 0.5 goes with an
    // offset below 4.
    EXPECT_GT(rise->opacity(), 0.5);  // ease-out: past half-way at half time
    EXPECT_LT(rise->offset(), 4.0);
    EXPECT_GT(label->y(), 0);
    anim->setCurrentTime(300);
    EXPECT_EQ(rise->offset(), 0.0);
    EXPECT_EQ(rise->opacity(), 1.0);
    EXPECT_EQ(label->y(), 0);
    EXPECT_EQ(label->graphicsEffect(), nullptr);  // no effect left on live content
    EXPECT_EQ(label->size(), rise->size());
}

// Content that goes away while it rises (a page rebuilt during the launch) must not leave the
// wrapper holding the content's dead opacity effect.
TEST_F(BrandMarkTest, LaunchRiseForgetsContentDeletedMidRise) {
    QWidget host;
    auto* label = new QLabel(QStringLiteral("Today"));
    LaunchRise* rise = risingIn(host, label);
    host.show();
    auto* anim = rise->findChild<QVariantAnimation*>();
    ASSERT_NE(anim, nullptr);
    anim->setCurrentTime(100);
    // The label owns its graphics effect, so both die here while the animation is still at 100 of
    // 300 ms.
    delete label;
    EXPECT_EQ(rise->content(), nullptr);
    // These steps run with no content left. They must not touch the deleted effect, yet the rise
    // still has to reach its end state.
    anim->setCurrentTime(200);
    anim->setCurrentTime(300);
    EXPECT_EQ(rise->opacity(), 1.0);
}

}  // namespace
