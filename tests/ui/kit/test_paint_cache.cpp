// What the kit draws once and copies from then on looks as drawing it anew would: blurred
// shadows, card surfaces and the live dot's ring; and what it keeps stays within its budget.

#include "test_kit.h"

#include "foundation/theme.h"
#include "ui/kit/card_background.h"
#include "ui/kit/kit_paint.h"
#include "ui/kit/paint_cache.h"
#include "ui/kit/pulse_dot.h"
#include "ui/kit/shadow_layer.h"
#include "ui/kit/textured_background.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The blur as it was first written, in floating point throughout: the look the cached
// shadows keep.
QImage referenceShadow(const QSizeF& size, double cornerRadius, double blur, const QColor& color,
                       double dpr, double ringWidth) {
    const QImage mask = Shadow::mask(size, cornerRadius, blur, dpr, ringWidth);
    const int pw = mask.width(), ph = mask.height();
    std::vector<float> a(size_t(pw) * ph), b(a.size());
    for (int y = 0; y < ph; ++y)
        for (int x = 0; x < pw; ++x) a[size_t(y) * pw + x] = mask.constScanLine(y)[x] / 255.0f;
    auto pass = [&](std::vector<float>& src, std::vector<float>& dst, int r, bool horizontal) {
        const int n = horizontal ? pw : ph, lines = horizontal ? ph : pw;
        for (int line = 0; line < lines; ++line) {
            auto idx = [&](int i) { return horizontal ? size_t(line) * pw + i : size_t(i) * pw + line; };
            float sum = 0;
            for (int i = -r; i <= r; ++i) sum += (i >= 0 && i < n) ? src[idx(i)] : 0.0f;
            for (int i = 0; i < n; ++i) {
                dst[idx(i)] = sum / float(2 * r + 1);
                if (i - r >= 0) sum -= src[idx(i - r)];
                if (i + r + 1 < n) sum += src[idx(i + r + 1)];
            }
        }
    };
    const double sigma = blur * dpr;
    if (sigma > 0.3) {
        const int r = std::max(1, int(std::lround(std::sqrt(12.0 * sigma * sigma / 3.0 + 1.0) / 2.0)));
        for (int i = 0; i < 3; ++i) {
            pass(a, b, r, true);
            pass(b, a, r, false);
        }
    }
    QImage out(pw, ph, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < ph; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < pw; ++x) {
            const double al = std::clamp(double(a[size_t(y) * pw + x]), 0.0, 1.0) * color.alphaF();
            line[x] = qRgba(int(std::lround(color.redF() * al * 255)), int(std::lround(color.greenF() * al * 255)),
                            int(std::lround(color.blueF() * al * 255)), int(std::lround(al * 255)));
        }
    }
    out.setDevicePixelRatio(dpr);
    return out;
}

// The largest difference of any channel of any pixel; the sizes must match.
int largestDifference(const QImage& a, const QImage& b) {
    EXPECT_EQ(a.size(), b.size());
    if (a.size() != b.size()) return 255;
    const QImage x = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    int worst = 0;
    for (int row = 0; row < x.height(); ++row) {
        const QRgb* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const QRgb* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            worst = std::max({worst, std::abs(qRed(p[col]) - qRed(q[col])), std::abs(qGreen(p[col]) - qGreen(q[col])),
                              std::abs(qBlue(p[col]) - qBlue(q[col])), std::abs(qAlpha(p[col]) - qAlpha(q[col]))});
        }
    }
    return worst;
}

QImage canvas(QSize size, QColor fill, double dpr = 1.0) {
    QImage img(size * dpr, QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(dpr);
    img.fill(fill);
    return img;
}

}  // namespace

TEST_F(KitTest, ShadowsLookAsTheFloatingPointBlurDrewThem) {
    struct Case {
        QSizeF size;
        double radius, blur, dpr, ring;
        QColor color;
    };
    const Case cases[] = {
        {{123, 45}, 14, 10, 1, 0, QColor(0, 0, 0, 140)},           // a card's drop shadow
        {{300.5, 120.25}, 18, 22, 1, 0, QColor(0, 0, 0, 191)},     // a strong one, odd size
        {{76, 76}, 38, 6, 2, 0, QColor(255, 200, 40, 90)},         // a round glow at 2x
        {{64, 30}, 9, 2, 1.5, 3, QColor(16, 24, 40, 26)},           // a well's inner ring
        {{20, 8}, 4, 0.2, 1, 0, QColor(255, 255, 255, 255)},        // too small to blur
        // Large shapes, whose straight edges are blurred once and repeated.
        {{840, 180}, 16, 10, 1, 0, QColor(0, 0, 0, 140)},           // a wide card
        {{840, 260}, 16, 10, 1, 0, QColor(0, 0, 0, 140)},           // taller: the same edges
        {{840, 180}, 16, 10, 1, 0, QColor(90, 0, 0, 140)},          // in another colour
        {{612.5, 420.75}, 16, 22, 2, 0, QColor(0, 0, 0, 191)},      // a strong one at 2x
        {{700, 40.5}, 12, 17, 1.25, 0, QColor(20, 30, 50, 120)},     // wide and thin, uneven ratio
        {{500, 60}, 30, 10, 1, 0, QColor(255, 200, 40, 90)},        // a capsule
        {{60, 500}, 8, 6, 1, 0, QColor(0, 0, 0, 255)},              // tall and narrow
        {{420, 300}, 10, 4, 1, 2.5, QColor(16, 24, 40, 26)},        // a large well's inner ring
    };
    for (const Case& c : cases) {
        const QImage ref = referenceShadow(c.size, c.radius, c.blur, c.color, c.dpr, c.ring);
        const QImage now = Shadow::image(c.size, c.radius, c.blur, c.color, c.dpr, c.ring);
        EXPECT_EQ(now.devicePixelRatio(), c.dpr);
        EXPECT_LE(largestDifference(now, ref), 1) << c.size.width() << "x" << c.size.height() << " blur " << c.blur;

        // Painted, the shadow's alpha comes as opacity over the opaque colour's image, copied
        // piece by piece where it lands on whole pixels and drawn whole where it does not; an
        // inner shadow is clipped to its shape.
        const double m = Shadow::reach(c.blur);
        const QSize room = (c.size + QSizeF(2 * m + 80, 2 * m + 80)).toSize();
        for (const QPointF at : {QPointF(40, 30), QPointF(40.5, 30.25)}) {
            QImage painted = canvas(room, QColor(230, 232, 236), c.dpr);
            QImage expected = painted.copy();
            const QRectF shape(at, c.size);
            const QPointF offset(0, c.ring > 0 ? 1 : 7);
            {
                QPainter p(&painted);
                if (c.ring > 0)
                    Shadow::paintInner(p, shape, c.radius, c.ring, c.blur, offset, c.color);
                else
                    Shadow::paint(p, shape, c.radius, c.blur, offset, c.color);
            }
            {
                QPainter p(&expected);
                if (c.ring > 0) p.setClipPath(KitPaint::continuousRect(shape, c.radius));
                p.drawImage(at + offset - QPointF(m, m), ref);
            }
            EXPECT_LE(largestDifference(painted, expected), 2)
                << "painted at " << at.x() << ", " << c.size.width() << "x" << c.size.height() << " blur " << c.blur;
        }
    }
}

TEST_F(KitTest, AShadowPaintedThroughAClipHasThePixelsOfTheWholeShadowClipped) {
    // A shadow repainted in a small rectangle (a label changing on a tall card) puts together
    // only that part of its image: corners, straight edges, the repeated middle and their seams
    // come out as the whole shadow's pixels there, at every pixel ratio and through a translated
    // painter; nothing is drawn for a clip the shadow does not reach.
    struct Case {
        QSizeF size;
        double radius, blur, dpr, ring;
        QPointF translate;
    };
    const Case cases[] = {
        {{840, 1900}, 16, 10, 1, 0, {0, 0}},     // a tall card: both axes cut
        {{300.5, 120.25}, 18, 22, 1, 0, {3, 5}},  // odd size, little to repeat
        {{612.5, 420.75}, 16, 22, 2, 0, {0, 0}},  // a strong one at 2x
        {{420, 300}, 10, 4, 1, 2.5, {-7, 2}},     // a well's inner ring
    };
    const QColor color(0, 0, 0, 140);
    for (const Case& c : cases) {
        const double m = Shadow::reach(c.blur);
        const QSize room = (c.size + QSizeF(2 * m + 60, 2 * m + 60)).toSize();
        const QRectF shape(QPointF(30, 20), c.size);
        const QPointF offset(0, c.ring > 0 ? 1 : 7);
        auto draw = [&](QPainter& p) {
            p.translate(c.translate);
            if (c.ring > 0)
                Shadow::paintInner(p, shape, c.radius, c.ring, c.blur, offset, color);
            else
                Shadow::paint(p, shape, c.radius, c.blur, offset, color);
        };
        QImage whole = canvas(room, QColor(230, 232, 236), c.dpr);
        {
            QPainter p(&whole);
            draw(p);
        }
        const double w = c.size.width(), h = c.size.height();
        const QRect clips[] = {
            QRect(0, 0, 60, 50),                                  // a corner
            QRect(int(w / 2) - 3, 10, 7, 40),                     // the top edge's middle
            QRect(int(w) - 10, int(h / 2) - 20, 80, 41),          // the right edge
            QRect(20, int(h / 3), int(w), 23),                    // across, through the middle
            QRect(int(w / 2) - 41, int(h / 2) - 33, 83, 67),      // the middle alone
            QRect(0, int(h) - 30, room.width(), 200),             // the whole bottom
            QRect(room.width() - 5, 0, 5, 5),                     // beyond the shadow's reach
        };
        for (const QRect& clip : clips) {
            QImage part = canvas(room, QColor(230, 232, 236), c.dpr);
            {
                QPainter p(&part);
                p.setClipRect(clip);
                draw(p);
            }
            QImage expected = canvas(room, QColor(230, 232, 236), c.dpr);
            {
                QPainter p(&expected);
                p.setClipRect(clip);
                p.drawImage(QPointF(0, 0), whole);
            }
            EXPECT_EQ(largestDifference(part, expected), 0)
                << c.size.width() << "x" << c.size.height() << " at " << c.dpr << "x, clip " << clip.x() << ","
                << clip.y() << " " << clip.width() << "x" << clip.height();
        }
    }
}

TEST_F(KitTest, ShadowsThatFadeShareOneImageAndTheCacheKeepsItsBudget) {
    QImage target = canvas(QSize(300, 200), Qt::white);
    QPainter p(&target);
    Shadow::clearCache();  // room for the image, whatever ran before
    const int before = Shadow::cacheSize();
    for (int alpha = 5; alpha <= 255; alpha += 25)
        Shadow::paint(p, QRectF(20, 20, 111, 47), 14, 10, QPointF(0, 7), QColor(0, 0, 0, alpha));
    EXPECT_EQ(Shadow::cacheSize(), before + 1);

    // Sizes that never repeat (a window dragged wider, a card growing) fill the cache only to
    // its budget.
    for (int w = 0; w < 30; ++w) Shadow::paint(p, QRectF(0, 0, 400 + w, 300), 14, 22, QPointF(0, 18), Qt::black);
    EXPECT_LE(Shadow::cacheBytes(), qsizetype(16) * 1024 * 1024);
    EXPECT_GT(Shadow::cacheBytes(), qsizetype(8) * 1024 * 1024);

    // A motion's frames go to a small cache of their own and push out none of those.
    const qsizetype atRest = Shadow::cacheBytes();
    for (int w = 0; w < 30; ++w) Shadow::paint(p, QRectF(0, 0, 300 + w, 200), 14, 15, QPointF(0, 9), Qt::black, true);
    EXPECT_EQ(Shadow::cacheBytes(), atRest);
    EXPECT_GT(Shadow::passingCacheSize(), 0);
    EXPECT_LE(Shadow::passingCacheBytes(), qsizetype(2) * 1024 * 1024);
}

TEST_F(KitTest, APaintCacheDropsWhatWasUsedLeastRecently) {
    PaintCache<int, QString> cache(30);
    cache.insert(1, QStringLiteral("one"), 10);
    cache.insert(2, QStringLiteral("two"), 10);
    cache.insert(3, QStringLiteral("three"), 10);
    ASSERT_NE(cache.find(1), nullptr);  // 1 is now the newest
    cache.insert(4, QStringLiteral("four"), 10);
    EXPECT_EQ(cache.find(2), nullptr);
    EXPECT_EQ(*cache.find(1), "one");
    EXPECT_EQ(cache.bytes(), 30);
    cache.insert(1, QStringLiteral("uno"), 15);  // replaced, not doubled
    EXPECT_EQ(*cache.find(1), "uno");
    EXPECT_EQ(cache.size(), 2);
    EXPECT_EQ(cache.bytes(), 25);
    cache.insert(5, QStringLiteral("huge"), 100);  // alone over the budget: kept by itself
    EXPECT_EQ(cache.size(), 1);
    EXPECT_EQ(*cache.find(5), "huge");
}

TEST_F(KitTest, ACachedCardLooksAsTheCardPaintedAnew) {
    struct Case {
        bool dark, strong;
        double lift, dpr;
        std::optional<QColor> accent;
    };
    const Case cases[] = {{true, true, 0, 1, std::nullopt},
                          {false, false, 1, 1, std::nullopt},
                          {true, false, 0, 2, QColor(229, 72, 77)},
                          {false, false, 0, 1.5, std::nullopt}};
    for (const Case& c : cases) {
        Theme::ScopedAppearance appearance(c.dark);
        const QRectF card(90, 70, 260, 130.5);
        QImage cached = canvas(QSize(440, 330), Theme::bg(), c.dpr);
        QImage fresh = cached.copy();
        const int before = CardBackground::cachedLooks();
        for (int i = 0; i < 2; ++i) {
            QPainter p(&cached);
            CardBackground::paint(p, card, 14, c.strong, c.lift, c.accent);
        }
        EXPECT_EQ(CardBackground::cachedLooks(), before + 1) << "drawn once, copied the second time";
        cached = canvas(QSize(440, 330), Theme::bg(), c.dpr);
        {
            QPainter p(&cached);
            CardBackground::paint(p, card, 14, c.strong, c.lift, c.accent);
        }
        {
            // A painter that is not quite opaque draws the card itself, piece by piece.
            QPainter p(&fresh);
            p.setOpacity(0.9999);
            CardBackground::paint(p, card, 14, c.strong, c.lift, c.accent);
        }
        // Either way rounds differently where translucent layers meet (and the not quite
        // opaque painter adds a level of its own).
        EXPECT_LE(largestDifference(cached, fresh), 3) << "dark " << c.dark << " dpr " << c.dpr;
    }
    // Moving part way, or lifting part way, the card is not cached.
    const int before = CardBackground::cachedLooks();
    QImage img = canvas(QSize(300, 200), Qt::white);
    QPainter p(&img);
    CardBackground::paint(p, QRectF(10.5, 10, 100, 50), 14, false, 0, std::nullopt);
    CardBackground::paint(p, QRectF(10, 10, 100, 50), 14, false, 0.4, std::nullopt);
    EXPECT_EQ(CardBackground::cachedLooks(), before);
    // A hover's frames keep a drop shadow for each whole point of blur it passes, not one for
    // every frame, and apart from the shadows at rest: the next hover, whatever its frames'
    // lifts, draws those again.
    const int shadows = Shadow::cacheSize() + Shadow::passingCacheSize();
    const auto hover = [&p](double first, double step) {
        for (double lift = first; lift < 1; lift += step) CardBackground::paint(p, QRectF(10, 10, 100, 50), 14, false, lift, std::nullopt);
    };
    hover(0.005, 0.01);
    const int kept = Shadow::cacheSize() + Shadow::passingCacheSize() - shadows;
    EXPECT_LE(kept, 8) << "blur 10 to 17 in whole points";
    EXPECT_GE(Shadow::passingCacheSize(), kept - 1) << "the glow, whose blur stays, is one at rest";
    hover(0.05, 0.1);
    hover(0.08, 0.07);
    EXPECT_EQ(Shadow::cacheSize() + Shadow::passingCacheSize() - shadows, kept);
}

TEST_F(KitTest, ACachedBackgroundLooksAsTheBackgroundPaintedAnew) {
    // Whole, through a translated painter, and a small clipped part (as a pulsing dot repaints
    // it), in both appearances and at two pixel ratios: the pixels of painting it anew.
    struct Case {
        bool dark;
        double dpr;
        QPointF at;
    };
    const Case cases[] = {{true, 1, {0, 0}}, {false, 1, {12, 7}}, {true, 2, {3.5, 0}}, {false, 1.5, {0, 0}},
                          {true, 1, {0.5, 0}}};
    for (const Case& c : cases) {
        Theme::ScopedAppearance appearance(c.dark);
        const QRectF area(QPointF(0, 0), QSizeF(420, 300));
        QImage cached = canvas(QSize(440, 320), Qt::red, c.dpr);
        QImage fresh = cached.copy();
        QImage clipped = cached.copy();
        const int before = TexturedBackground::cachedBackgrounds();
        {
            QPainter p(&cached);
            p.translate(c.at);
            TexturedBackground::paint(p, area);
        }
        {
            QPainter p(&fresh);
            p.translate(c.at);
            TexturedBackground::paintAnew(p, area);
        }
        {
            // The whole background first, then a small part again over a mark.
            QPainter p(&clipped);
            p.translate(c.at);
            TexturedBackground::paint(p, area);
            p.fillRect(QRectF(200, 20, 20, 20), Qt::green);
            p.setClipRect(QRectF(195, 15, 30, 30));
            TexturedBackground::paint(p, area);
        }
        EXPECT_EQ(largestDifference(cached, fresh), 0) << "dark " << c.dark << " dpr " << c.dpr;
        EXPECT_EQ(largestDifference(clipped, fresh), 0) << "dark " << c.dark << " dpr " << c.dpr;
        // Part pixels are painted anew each time; the rest is drawn once and then copied.
        const bool whole = c.at.x() * c.dpr == std::round(c.at.x() * c.dpr);
        EXPECT_EQ(TexturedBackground::cachedBackgrounds(), before + (whole ? 1 : 0));
    }
}

// A window's background drawn ahead on a thread of its own: taken by the first paint at that
// size, with the pixels of painting it anew; one drawn for another size (the window manager
// resized the window meanwhile) is dropped and the paint draws its own.
TEST_F(KitTest, ABackgroundDrawnAheadIsTakenOnlyAtItsSize) {
    struct Case {
        bool dark;
        double dpr;
        QSize ahead;
        QSizeF painted;
    };
    const Case cases[] = {{true, 1, {433, 301}, {433, 301}}, {false, 2, {211, 97}, {211, 97}},
                          {false, 1, {500, 400}, {377, 250}}};
    for (const Case& c : cases) {
        Theme::ScopedAppearance appearance(c.dark);
        const int kept = TexturedBackground::cachedBackgrounds();
        const int taken = TexturedBackground::preparedTaken();
        TexturedBackground::prepare(c.ahead, c.dpr);
        const QRectF area(QPointF(0, 0), c.painted);
        QImage cached = canvas(c.painted.toSize() + QSize(10, 10), Qt::red, c.dpr);
        QImage fresh = cached.copy();
        {
            QPainter p(&cached);
            TexturedBackground::paint(p, area);
        }
        {
            QPainter p(&fresh);
            TexturedBackground::paintAnew(p, area);
        }
        EXPECT_EQ(largestDifference(cached, fresh), 0) << "dark " << c.dark << " dpr " << c.dpr;
        EXPECT_EQ(TexturedBackground::preparedTaken(), taken + (QSizeF(c.ahead) == c.painted ? 1 : 0));
        EXPECT_EQ(TexturedBackground::cachedBackgrounds(), kept + 1);
    }
}

namespace {

// Records the areas a widget is asked to repaint.
class PaintRecorder : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) areas.push_back(static_cast<QPaintEvent*>(event)->region().boundingRect());
        return false;
    }
    std::vector<QRect> areas;
};

}  // namespace

TEST_F(KitTest, ThePulseRepaintsOnlyItsRingAndOnlyWhenTheRingLooksDifferent) {
    Animations::setEnabled(true);
    QWidget window;
    window.resize(300, 200);
    auto* row = new QHBoxLayout(&window);
    auto* dot = new PulseDot(Theme::positive(), true, 8);
    row->addWidget(dot);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();
    ShadowLayer* layer = window.findChild<ShadowLayer*>();
    ASSERT_NE(layer, nullptr);
    PaintRecorder recorder;
    layer->installEventFilter(&recorder);
    window.installEventFilter(&recorder);

    // One cycle moved 60 times a second (as a late or early timer may move it, whatever the
    // frame rate): the ring grows fast and then slows (ease-out), so the moves of its tail that
    // would look like the one before are skipped.
    constexpr int rate = 60;
    const int frames = PulseDot::periodMs * rate / 1000;
    int drawn = 0, drawnInTail = 0, tail = 0;
    for (int f = 1; f < frames; ++f) {
        const qint64 ms = qint64(f) * 1000 / rate;
        const bool repainted = dot->advanceTo(ms);
        drawn += repainted;
        if (ms > PulseDot::periodMs * 3 / 4) {
            ++tail;
            drawnInTail += repainted;
        }
        EXPECT_DOUBLE_EQ(dot->phase(), PulseDot::phaseAt(ms));
        if (f < 8) {
            EXPECT_TRUE(repainted) << "frame " << f;
        }
    }
    EXPECT_LT(drawn, frames - 1);
    EXPECT_LT(drawnInTail, tail);
    EXPECT_FALSE(dot->advanceTo(PulseDot::periodMs - 1)) << "a ring gone clear looks the same";
    EXPECT_DOUBLE_EQ(PulseDot::phaseAt(PulseDot::periodMs + 100), PulseDot::phaseAt(100));

    // Each repaint, of the layer and of the window behind it, covers the ring at its largest
    // and no more.
    QCoreApplication::processEvents();
    ASSERT_FALSE(recorder.areas.empty());
    const int ring = int(std::ceil((8 * 2.4 + 1.5 * 2.4) / 2 + 1)) * 2 + 2;
    for (const QRect& area : recorder.areas) {
        EXPECT_LE(area.width(), ring);
        EXPECT_LE(area.height(), ring);
    }
}

TEST_F(KitTest, TheRingsFramesNeverMoveItFurtherThanItsFastestFrame) {
    // Followed through a cycle from every start a frame may have (a timer firing late), the
    // frames lie on the frame rate's grid, none moves the ring further than the first frame at
    // the full rate does, the ring is drawn clear once before the next cycle, and the slow part
    // is drawn less often than the full rate would.
    const double fastest = PulseDot::phaseAt(std::llround(1000.0 / PulseDot::frameRate)) - PulseDot::phaseAt(0);
    // The largest ring's edge (an 8-point dot's, growing by 1.4 times its size) moves at most
    // half a pixel in that frame.
    EXPECT_LE(8 * 1.4 * fastest / 2, 0.5);
    const int fullRate = PulseDot::periodMs * PulseDot::frameRate / 1000 + 1;
    for (const qint64 start : {qint64(0), qint64(1), qint64(30), qint64(41), qint64(42), qint64(900)}) {
        qint64 at = start;
        int frames = 1;
        double last = PulseDot::phaseAt(at);
        for (;;) {
            const qint64 next = PulseDot::nextFrameMs(at);
            ASSERT_GT(next, at);
            if (next == PulseDot::periodMs) break;
            const double k = double(next) * PulseDot::frameRate / 1000;
            EXPECT_NEAR(k, std::round(k), 0.03) << next;
            const double phase = PulseDot::phaseAt(next);
            EXPECT_LE(phase - last, fastest * 1.0001) << "from " << at << " to " << next;
            last = phase;
            at = next;
            ++frames;
        }
        EXPECT_LT(0.8 * (1.0 - last) * 255 / 2, 0.5) << "the last frame from " << start << " draws the ring clear";
        if (start == 0) {
            EXPECT_LT(frames, fullRate);
        }
    }
    EXPECT_EQ(PulseDot::nextFrameMs(PulseDot::periodMs - 1), PulseDot::periodMs);
}

TEST_F(KitTest, TheDotAndItsRingLookAsDrawingThemAnew) {
    Animations::setEnabled(true);
    QWidget window;
    window.resize(200, 100);
    auto* row = new QHBoxLayout(&window);
    auto* dot = new PulseDot(QColor(48, 164, 108), true, 8);
    row->addWidget(dot);
    window.show();
    ShadowLayer* layer = window.findChild<ShadowLayer*>();
    ASSERT_NE(layer, nullptr);
    for (const qint64 ms : {0, 100, 400, 900}) {
        dot->advanceTo(ms);
        // At twice the pixels: copied from the drawn circles, and drawn anew under a painter
        // that scales (which draws the circles themselves).
        QImage copied = canvas(QSize(40, 40), QColor(30, 30, 34), 2.0);
        QImage fresh = canvas(QSize(80, 80), QColor(30, 30, 34));
        for (int i = 0; i < 2; ++i) {
            QPainter p(&copied);
            p.translate(16, 16);
            layer->drawInto(p);
        }
        copied = canvas(QSize(40, 40), QColor(30, 30, 34), 2.0);
        {
            QPainter p(&copied);
            p.translate(16, 16);
            layer->drawInto(p);
        }
        {
            QPainter p(&fresh);
            p.scale(2, 2);
            p.translate(16, 16);
            layer->drawInto(p);
        }
        copied.setDevicePixelRatio(1.0);
        EXPECT_LE(largestDifference(copied, fresh), 3) << ms << " ms";
    }
}
