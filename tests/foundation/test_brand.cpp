#include "foundation/brand.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

namespace {

class LaunchIntroTest : public ::testing::Test {
  protected:
    void SetUp() override {
        LaunchIntro::resetForTesting();
        LaunchIntro::setClock([this] { return now_; });
        LaunchIntro::setReduceMotionProvider({});
    }
    void TearDown() override {
        LaunchIntro::setClock({});
        LaunchIntro::setReduceMotionProvider({});
        LaunchIntro::resetForTesting();
    }
    double now_ = 1000.0;
};

int countAlpha(const QImage& image, int atLeast) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += qAlpha(image.pixel(x, y)) >= atLeast;
    return n;
}

TEST(BrandTest, NameFontAndMarks) {
    EXPECT_EQ(Brand::name(), QStringLiteral("Tarnvelle"));
    EXPECT_FALSE(Brand::slogan().isEmpty());
    EXPECT_FALSE(Brand::slogan().contains(QLatin1Char('\n')));
    const QFont font = Brand::wordmark(15);
    EXPECT_EQ(font.pixelSize(), 15);
    EXPECT_EQ(font.weight(), QFont::DemiBold);

    const auto dark = Brand::mark(true, 92);
    const auto light = Brand::mark(false, 92);
    ASSERT_TRUE(dark && light);
    EXPECT_EQ(dark->size(), QSize(92, 92));
    EXPECT_NE(*dark, *light);
    // The artwork covers the three squares: the middle of the top right one is inked,
    // the upper left corner of the square is not.
    EXPECT_EQ(qAlpha(dark->pixel(67, 29)), 255);
    EXPECT_EQ(qAlpha(dark->pixel(10, 10)), 0);

    const auto tray = Brand::menuBarMark();
    ASSERT_TRUE(tray);
    EXPECT_EQ(tray->deviceIndependentSize(), QSizeF(16, 16));
    EXPECT_EQ(QColor(tray->pixel(23, 10)).rgb() & 0xFFFFFF, 0u);  // black template ink
    const QImage tinted = Brand::tintedMenuBarMark(Qt::white);
    EXPECT_EQ(QColor(tinted.pixel(23, 10)), QColor(Qt::white));
    EXPECT_EQ(qAlpha(tinted.pixel(0, 0)), 0);
}

TEST(BrandTest, PlaceholderIsARoundedSquare) {
    QImage canvas(40, 40, QImage::Format_ARGB32);
    canvas.fill(Qt::transparent);
    {
        QPainter p(&canvas);
        Brand::drawPlaceholder(p, QRectF(0, 0, 40, 40), Qt::gray);
    }
    EXPECT_EQ(qAlpha(canvas.pixel(20, 20)), 255);
    EXPECT_EQ(qAlpha(canvas.pixel(0, 0)), 0);  // corner radius 12
    EXPECT_EQ(qAlpha(canvas.pixel(20, 0)), 255);
}

TEST(LaunchEaseTest, CurveValues) {
    const std::pair<double, double> cases[] = {
        {0.1, 0.3591}, {0.25, 0.7274}, {0.5, 0.9296}, {0.75, 0.9875}, {0, 0}, {1, 1}, {-2, 0}, {7, 1},
    };
    for (const auto& [t, expected] : cases) EXPECT_NEAR(LaunchIntro::ease(t), expected, 5e-4) << t;
    EXPECT_EQ(LaunchIntro::ease(std::nan("")), 0.0);
    EXPECT_EQ(LaunchIntro::ease(0), 0.0);
}

TEST(LaunchFrameTest, ShapesAtThreeTenths) {
    const LaunchIntro::Frame f = LaunchIntro::frameAt(0.3);
    ASSERT_TRUE(f.shapes[0]);
    const double a = LaunchIntro::ease(0.5);
    EXPECT_NEAR(a, 0.93, 0.005);
    EXPECT_NEAR(f.shapes[0]->opacity, a, 1e-12);
    const double s = 0.85 + 0.15 * a;
    const double lift = 18 * (1 - a);
    EXPECT_NEAR(s, 0.99, 0.002);
    EXPECT_NEAR(lift, 1.27, 0.01);
    EXPECT_NEAR(f.shapes[0]->rect.width(), 20 * s, 1e-9);
    EXPECT_NEAR(f.shapes[0]->rect.center().x(), 18, 1e-9);
    EXPECT_NEAR(f.shapes[0]->rect.center().y(), 72 + lift, 1e-9);
    EXPECT_NEAR(f.shapes[0]->radius, 7 * s, 1e-9);

    ASSERT_TRUE(f.shapes[1]);
    EXPECT_NEAR(f.shapes[1]->opacity, LaunchIntro::ease(0.2), 1e-12);
    EXPECT_FALSE(f.shapes[2]);
    ASSERT_TRUE(f.stroke);
    EXPECT_NEAR(f.stroke->opacity, LaunchIntro::ease(0.2), 1e-12);

    // Fully assembled: the stroke runs through its three points at full size.
    const LaunchIntro::Frame end = LaunchIntro::frameAt(2);
    ASSERT_TRUE(end.stroke && end.shapes[2]);
    EXPECT_NEAR(end.stroke->points[0].x(), 20, 1e-3);
    EXPECT_NEAR(end.stroke->points[0].y(), 70, 1e-3);
    EXPECT_NEAR(end.stroke->points[1].x(), 40, 1e-3);
    EXPECT_NEAR(end.stroke->points[1].y(), 52, 1e-3);
    EXPECT_NEAR(end.stroke->points[2].x(), 62, 1e-3);
    EXPECT_NEAR(end.stroke->points[2].y(), 28, 1e-3);
    EXPECT_NEAR(end.stroke->width, 6, 1e-3);
    EXPECT_NEAR(end.shapes[2]->rect.x(), 50, 1e-3);
    EXPECT_NEAR(end.shapes[2]->rect.y(), 12, 1e-3);
}

TEST(LaunchFrameTest, NothingShowsInTheFirstFrames) {
    const LaunchIntro::Frame f = LaunchIntro::frameAt(0.05);
    for (const auto& shape : f.shapes) EXPECT_FALSE(shape);
    EXPECT_FALSE(f.stroke);
    EXPECT_EQ(countAlpha(LaunchIntro::maskAt(0.05, 46), 1), 0);
    EXPECT_EQ(countAlpha(LaunchIntro::imageAt(0.05, 46, true), 1), 0);
}

TEST(LaunchFrameTest, MaskIsThresholdedAndRevealsTheMark) {
    const QImage mask = LaunchIntro::maskAt(0.5, 92);
    int partial = 0;
    for (int y = 0; y < mask.height(); ++y)
        for (int x = 0; x < mask.width(); ++x) {
            const int a = qAlpha(mask.pixel(x, y));
            partial += (a != 0 && a != 255);
        }
    EXPECT_EQ(partial, 0);
    // At the end the mask covers (nearly) all of the mark's ink.
    const auto mark = Brand::mark(true, 92);
    const QImage finalFrame = LaunchIntro::imageAt(2.0, 92, true);
    const int markInk = countAlpha(*mark, 128);
    EXPECT_GT(countAlpha(finalFrame, 128), markInk * 95 / 100);
    // Mid-way less is visible.
    EXPECT_LT(countAlpha(LaunchIntro::imageAt(0.3, 92, true), 128), markInk);
}

TEST_F(LaunchIntroTest, ClockAndRemaining) {
    EXPECT_EQ(LaunchIntro::startedAt(), 1000.0);
    now_ = 1000.5;
    EXPECT_EQ(LaunchIntro::startedAt(), 1000.0);  // fixed at its first read
    EXPECT_TRUE(LaunchIntro::plays());
    EXPECT_NEAR(LaunchIntro::remaining(), 0.45, 1e-9);
    now_ = 1000.93;
    EXPECT_NEAR(LaunchIntro::remaining(), 0.05, 1e-9);  // never less than 0.05
    now_ = 1000.95;
    EXPECT_FALSE(LaunchIntro::plays());
    EXPECT_NEAR(LaunchIntro::remaining(), 0.05, 1e-9);
}

TEST_F(LaunchIntroTest, ReducedMotionNeverStartsTheClock) {
    LaunchIntro::setReduceMotionProvider([] { return true; });
    EXPECT_TRUE(LaunchIntro::reduceMotion());
    EXPECT_FALSE(LaunchIntro::plays());
    LaunchIntro::setReduceMotionProvider({});
    now_ = 2000.0;
    EXPECT_EQ(LaunchIntro::startedAt(), 2000.0);
}

}  // namespace
