/*
 * Checks the kit's drawing and hover pieces by painting into images in memory or building small
 * widget trees, then comparing pixels, geometry, cursors and cache counts with fixed expectations.
 * Each test uses the KitTest fixture, which turns animations off, so the end state of a hover can
 * be read right after enter or leave. The override cursor stack and the shadow cache are shared by
 * the whole process, so the tests that count on them empty them first.
 */
#include "test_kit.h"

#include "foundation/theme.h"
#include "ui/kit/card_background.h"
#include "ui/kit/category_bar.h"
#include "ui/kit/hover_card.h"
#include "ui/kit/kit_fonts.h"
#include "ui/kit/pointer_cursor.h"
#include "ui/kit/rect_drawable.h"
#include "ui/kit/shadow_layer.h"
#include "ui/kit/symbols.h"
#include "ui/kit/textured_background.h"
#include "ui/kit/tour_spot.h"

#include <QBoxLayout>
#include <QGuiApplication>
#include <QPainter>
#include <QRawFont>
#include <QSet>
#include <QTest>

#include <cmath>
#include <limits>

using namespace KitTestUtil;

TEST_F(KitTest, GrainImageHasTheGeneratorsBytes) {
    const QImage& g = grainImage();
    ASSERT_EQ(g.width(), 160);
    ASSERT_EQ(g.height(), 160);
    EXPECT_EQ(g.bytesPerLine(), 640);
    EXPECT_EQ(g.sizeInBytes(), 102400);
    EXPECT_EQ(g.deviceIndependentSize(), QSizeF(80, 80));
    // One number stands for bytes 0 to 2 of a pixel, as the grain is grey. The exact values pin
    // the generator's sequence, and the last pixel, checked below, shows that it stayed in step to
    // the end.
    const int first[] = {66, 233, 63, 96, 213, 22};
    for (int i = 0; i < 6; ++i) {
        const uchar* px = g.constScanLine(0) + i * 4;
        EXPECT_EQ(px[0], first[i]) << "pixel " << i;
        EXPECT_EQ(px[1], first[i]);
        EXPECT_EQ(px[2], first[i]);
    }
    EXPECT_EQ(g.constScanLine(159)[159 * 4], 30);
    bool opaque = true;
    for (int y = 0; y < 160; ++y)
        for (int x = 0; x < 160; ++x) opaque = opaque && g.constScanLine(y)[x * 4 + 3] == 255;
    EXPECT_TRUE(opaque);
    EXPECT_EQ(&grainImage(), &g);  // made once
}

TEST_F(KitTest, GrainTilesAtTwoPixelsPerPoint) {
    // On a 2x surface every grain pixel lands on one device pixel, and the tile repeats
    // every 80 points.
    QImage out(320, 320, QImage::Format_RGBA8888);
    // With a ratio of 2 the 320 pixel image is 160 points wide, so the fill below spans two tiles
    // each way and covers the seam between them.
    out.setDevicePixelRatio(2.0);
    out.fill(Qt::black);
    {
        QPainter p(&out);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(QRectF(0, 0, 160, 160), TexturedBackground::grainTile(QPointF(0, 0)));
    }
    const QImage& g = grainImage();
    int mismatches = 0;
    for (int y = 0; y < 320; ++y)
        for (int x = 0; x < 320; ++x)
            mismatches += out.constScanLine(y)[x * 4] != g.constScanLine(y % 160)[(x % 160) * 4];
    EXPECT_EQ(mismatches, 0);
}

TEST_F(KitTest, BackgroundGrainIsFainterInLight) {
    {
        Theme::ScopedAppearance dark(true);
        EXPECT_DOUBLE_EQ(TexturedBackground::grainOpacity(), 0.06);
    }
    Theme::ScopedAppearance light(false);
    EXPECT_DOUBLE_EQ(TexturedBackground::grainOpacity(), 0.035);
}

namespace {
// Counts the presses that reach it. Qt marks a mouse event as accepted before delivery, and this
// handler neither ignores it nor calls the base class, so a press counted here does not go on to
// the parent.
class ClickCounter : public QWidget {
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};
}  // namespace

TEST_F(KitTest, BackgroundLetsClicksThrough) {
    ClickCounter behind;
    behind.resize(200, 200);
    auto* bg = new TexturedBackground(&behind);
    bg->setGeometry(0, 0, 200, 200);
    auto* onTop = new ClickCounter;
    onTop->setParent(bg);
    onTop->setGeometry(10, 10, 40, 40);
    behind.show();
    // The point lies outside onTop, which ends at 50 each way, so the press goes to bg and must
    // pass on to its parent.
    QTest::mouseClick(bg, Qt::LeftButton, {}, QPoint(150, 150));
    EXPECT_EQ(behind.presses, 1);
    QTest::mouseClick(onTop, Qt::LeftButton);
    EXPECT_EQ(onTop->presses, 1);
    EXPECT_EQ(behind.presses, 1);
}

TEST_F(KitTest, EverySymbolHasAGlyphInTheFont) {
    ASSERT_FALSE(Symbols::family().isEmpty());
    // A raw font is one physical font without fallbacks, so a character that only another
    // installed font could supply fails the check.
    const QRawFont raw = QRawFont::fromFont(Symbols::font(14));
    ASSERT_TRUE(raw.isValid());
    QSet<QString> names;
    for (const Symbols::Entry& e : Symbols::table()) {
        EXPECT_FALSE(names.contains(QLatin1String(e.name))) << e.name;
        names.insert(QLatin1String(e.name));
        // Entries with this badge are only held to a unique name; no glyph is asked of them.
        if (e.badge == Symbols::Badge::dashedCircle) continue;
        EXPECT_TRUE(raw.supportsCharacter(QChar(e.codepoint))) << e.name << " → " << e.material;
    }
    // The symbols the interface names in its views.
    for (const char* n : {"play.fill", "pause.fill", "checkmark", "arrow.counterclockwise",
                          "chevron.left", "chevron.right", "calendar", "gearshape", "pin", "pip",
                          "menubar.rectangle", "magnifyingglass", "xmark", "xmark.circle.fill",
                          "plus", "ellipsis", "note.text", "square.and.pencil",
                          "square.and.arrow.down", "car.fill", "parkingsign", "bed.double.fill",
                          "camera.fill", "paperplane.fill", "eurosign", "stopwatch",
                          "chart.bar.xaxis", "person.2", "sidebar.left", "tray",
                          "person.crop.square", "square.stack.3d.up.fill",
                          "arrow.triangle.2.circlepath", "exclamationmark.triangle.fill",
                          "exclamationmark.octagon.fill", "arrow.uturn.backward"}) {
        EXPECT_TRUE(Symbols::entry(QLatin1String(n)).has_value()) << n;
    }
    EXPECT_FALSE(Symbols::entry(QStringLiteral("no.such.symbol")).has_value());
}

TEST_F(KitTest, FilledAndOutlinedSymbolsDiffer) {
    auto cp = [](const char* n) { return Symbols::entry(QLatin1String(n))->codepoint; };
    EXPECT_NE(cp("checkmark"), cp("checkmark.circle.fill"));
    EXPECT_NE(cp("plus"), cp("plus.circle.fill"));
    EXPECT_NE(cp("xmark"), cp("xmark.circle.fill"));
    const auto outlined = *Symbols::entry(QStringLiteral("eurosign.circle"));
    const auto filled = *Symbols::entry(QStringLiteral("eurosign.circle.fill"));
    EXPECT_EQ(outlined.badge, Symbols::Badge::circle);
    EXPECT_EQ(filled.badge, Symbols::Badge::filledCircle);
    EXPECT_TRUE(filled.filled);
    EXPECT_FALSE(outlined.filled);
}

TEST_F(KitTest, FiguresDrawDigitsInEqualCells) {
    EXPECT_EQ(KitFont::uiFamily(), QStringLiteral("Inter"));
    const QFont f = KitFont::font(24, QFont::Bold);
    // Both strings hold five digits and two colons. In a font where a 1 is narrower than an 8
    // their natural widths differ; they agree when each digit takes a cell of the same width.
    EXPECT_DOUBLE_EQ(KitFont::tabularWidth(f, QStringLiteral("1:11:11")),
                     KitFont::tabularWidth(f, QStringLiteral("8:88:08")));
    // Fractional sizes are kept.
    EXPECT_NE(KitFont::font(12.5).pointSizeF(), KitFont::font(12).pointSizeF());
}

TEST_F(KitTest, FiguresDrawAsEachCharacterDrawnInItsCell) {
    // The reference: every character drawn on its own, a digit centred in the widest digit's
    // cell, the line centred on the rectangle's middle.
    const auto reference = [](QPainter& p, const QRectF& r, const QString& text) {
        const QFontMetricsF fm(p.font());
        double cell = 0;
        for (char c = '0'; c <= '9'; ++c) cell = std::max(cell, fm.horizontalAdvance(QChar(c)));
        // Right aligned, so the line starts its full width before the right edge. The reference
        // relies on tabularWidth for that width.
        double x = r.right() - KitFont::tabularWidth(p.font(), text);
        // Centres the line box, then goes down by the ascent to the baseline. For a top of 2, a
        // height of 36, an ascent of 20 and a descent of 6 this gives 2 + 5 + 20 = 27.
        const double baseline = r.top() + (r.height() - (fm.ascent() + fm.descent())) / 2.0 + fm.ascent();
        for (const QChar ch : text) {
            const double adv = fm.horizontalAdvance(ch);
            // In a cell of 10 a digit 6 wide starts 2 further right, yet x still moves on by 10.
            // Other characters take their own advance.
            p.drawText(QPointF(ch.isDigit() ? x + (cell - adv) / 2.0 : x, baseline), QString(ch));
            x += ch.isDigit() ? cell : adv;
        }
    };
    const QFont fonts[] = {KitFont::font(24, QFont::Bold),
                           KitFont::font(11, QFont::DemiBold, KitFont::Design::monospaced)};
    const QString texts[] = {QStringLiteral("1:07:45"), QStringLiteral("\u20AC1,250.50"), QStringLiteral("12h 5m"),
                             QStringLiteral("3 \u4E2D 4")};
    for (const QFont& font : fonts) {
        for (const QString& text : texts) {
            QImage drawn(240, 40, QImage::Format_ARGB32_Premultiplied);
            QImage wanted(drawn.size(), drawn.format());
            const QRectF r(4, 2, 230, 36);
            for (auto [image, tabular] : {std::pair{&drawn, true}, std::pair{&wanted, false}}) {
                image->fill(Qt::white);
                QPainter p(image);
                p.setFont(font);
                p.setPen(Qt::black);
                if (tabular) KitFont::drawTabular(p, r, Qt::AlignRight | Qt::AlignVCenter, text);
                else reference(p, r, text);
            }
            // off counts pixels whose grey differs by more than 24; up to 4 of them may pass,
            // which leaves room for small differences at glyph edges. ink counts dark pixels,
            // since two blank images would also match.
            int off = 0, ink = 0;
            for (int y = 0; y < drawn.height(); ++y)
                for (int x = 0; x < drawn.width(); ++x) {
                    if (std::abs(qGray(drawn.pixel(x, y)) - qGray(wanted.pixel(x, y))) > 24) ++off;
                    if (qGray(drawn.pixel(x, y)) < 128) ++ink;
                }
            EXPECT_LE(off, 4) << qPrintable(font.family() + QLatin1Char(' ') + text);
            EXPECT_GT(ink, 20) << qPrintable(text);
        }
    }
}

TEST_F(KitTest, DrawableRectangles) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case { QRectF r; bool drawable; };
    // The limit for a side lies between 1 and 1.5: a width of 1 is refused even with a height of
    // 50. Size counts by extent, so -20 by -20 is drawable, while NaN in the position or infinity
    // in the size is refused.
    const Case cases[] = {
        {QRectF(0, 0, 1, 50), false},   {QRectF(), false},
        {QRectF(nan, 0, 10, 10), false}, {QRectF(0, 0, inf, 10), false},
        {QRectF(3, 4, 1.5, 1.5), true},  {QRectF(10, 10, -20, -20), true},
    };
    for (const Case& c : cases) EXPECT_EQ(isDrawable(c.r), c.drawable) << c.r.width() << "x" << c.r.height();
}

TEST_F(KitTest, TourSpotsAreCollectedInRootCoordinatesLaterWins) {
    QWidget root;
    root.resize(400, 300);
    auto* panel = new QWidget(&root);
    panel->setGeometry(20, 30, 200, 200);
    auto* inner = new QWidget(panel);
    // Inside panel at (20, 30) this makes (25, 36) in root, the corner expected below.
    inner->setGeometry(5, 6, 50, 40);
    auto* later = new QWidget(&root);
    later->setGeometry(250, 10, 60, 60);
    auto* hidden = new QWidget(&root);
    hidden->setGeometry(0, 0, 10, 10);
    markTourSpot(inner, TourSpot::liveCard);
    // panel and later both claim the page spot. later comes second both among the root's children
    // and in the marking, and its rectangle is kept.
    markTourSpot(panel, TourSpot::page);
    markTourSpot(later, TourSpot::page);
    markTourSpot(hidden, TourSpot::addSlot);
    root.show();
    hidden->hide();

    auto spots = collectTourSpots(&root);
    EXPECT_EQ(spots.size(), 2u);
    EXPECT_EQ(spots[TourSpot::liveCard], QRectF(25, 36, 50, 40));
    EXPECT_EQ(spots[TourSpot::page], QRectF(250, 10, 60, 60));

    // Passing nullopt takes the mark off. panel kept its own mark all along, so the next
    // collection gives the page spot back to it.
    markTourSpot(later, std::nullopt);
    EXPECT_FALSE(tourSpotOf(later));
    EXPECT_EQ(collectTourSpots(&root)[TourSpot::page], QRectF(20, 30, 200, 200));
}

TEST_F(KitTest, CategoryBarTrackFollowsTheAppearance) {
    // An empty bar shows only its track; a bar made in one appearance and drawn in the other
    // takes the other's colour.
    CategoryBar bar({}, 0, 1);
    bar.resize(40, 6);
    // grab paints the bar while look is still in scope, so the wanted appearance is in force when
    // the colour is chosen. The pixel is the middle of the 40 by 6 bar.
    auto trackAt = [&](bool dark) {
        Theme::ScopedAppearance look(dark);
        return bar.grab().toImage().pixelColor(20, 3);
    };
    const QColor dark = trackAt(true);
    const QColor light = trackAt(false);
    EXPECT_EQ(dark.rgb(), Theme::color(Theme::ThemeColor::raised, true).rgb());
    EXPECT_EQ(light.rgb(), Theme::color(Theme::ThemeColor::raised, false).rgb());
}

TEST_F(KitTest, CardShadowFollowsStrongFirst) {
    struct Case { bool strong; double lift; double blur, y; };
    // Without strong, the lift takes the blur from 10 to 17 and the offset from 7 to 12. With
    // strong, they stay at 22 and 18 whatever the lift.
    const Case cases[] = {{false, 0, 10, 7}, {false, 1, 17, 12}, {true, 0, 22, 18}, {true, 1, 22, 18}};
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(CardBackground::shadowBlur(c.strong, c.lift), c.blur);
        EXPECT_DOUBLE_EQ(CardBackground::shadowOffset(c.strong, c.lift), c.y);
    }
}

TEST_F(KitTest, ShadowImagesAreCachedOnce) {
    QImage target(200, 200, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::white);
    QPainter p(&target);
    Shadow::clearCache();  // room for the image, whatever ran before
    const int before = Shadow::cacheSize();
    // The two calls differ only in where the rectangle lies, so position must not be part of the
    // cache key.
    Shadow::paint(p, QRectF(20, 20, 123, 45), 14, 10, QPointF(0, 7), QColor(0, 0, 0, 140));
    Shadow::paint(p, QRectF(30, 60, 123, 45), 14, 10, QPointF(0, 7), QColor(0, 0, 0, 140));
    EXPECT_EQ(Shadow::cacheSize(), before + 1);
    // The sample at y = 114 is 9 below the second rectangle, which ends at 105; the one at y = 17
    // is 3 above the first, which starts at 20. With the shadow moved 7 down, the farther point is
    // still the darker one.
    p.end();
    // The shadow darkens below the shape more than above it.
    EXPECT_LT(qRed(target.pixel(80, 60 + 45 + 9)), qRed(target.pixel(80, 17)));
}

TEST_F(KitTest, CardWithDefaultsNeverLifts) {
    QWidget host;
    auto* box = new QVBoxLayout(&host);
    auto* content = new QWidget;
    content->setMinimumSize(100, 40);
    HoverCard* flat = card(content);
    box->addWidget(flat);
    host.resize(300, 100);
    host.show();
    enter(flat);
    EXPECT_TRUE(flat->hovering());  // tracked all the same
    EXPECT_DOUBLE_EQ(flat->liftProgress(), 0.0);
    EXPECT_EQ(content->geometry().top(), 0);
    leave(flat);
    EXPECT_FALSE(flat->hovering());
}

TEST_F(KitTest, HoverCardLiftsTwoPointsWhileHovered) {
    QWidget host;
    auto* box = new QVBoxLayout(&host);
    auto* content = new QWidget;
    content->setMinimumSize(100, 40);
    HoverCard* lifted = card(content, 14, false, true);
    box->addWidget(lifted);
    host.resize(300, 100);
    host.show();
    EXPECT_EQ(lifted->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    enter(lifted);
    EXPECT_DOUBLE_EQ(lifted->liftProgress(), 1.0);
    // The offset is positive while the content moves up, so an offset of 2 puts its top at -2.
    EXPECT_DOUBLE_EQ(lifted->contentOffset(), 2.0);
    EXPECT_EQ(content->geometry().top(), -2);
    leave(lifted);
    EXPECT_EQ(content->geometry().top(), 0);
}

TEST_F(KitTest, PointerPushesOnceAndPopsWhatItPushed) {
    while (QGuiApplication::overrideCursor()) QGuiApplication::restoreOverrideCursor();
    // Qt keeps override cursors on one stack for the application. The loop above has emptied it,
    // so null from here on means nothing is left pushed.
    QWidget host;
    auto* a = new QWidget(&host);
    auto* off = new QWidget(&host);
    PointerCursor* pc = pointer(a);
    pointer(off, false);
    host.show();
    enter(a);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::PointingHandCursor);
    // A push here would put two cursors on the stack, and the single leave would uncover the first
    // one instead of null.
    enter(a);  // no second push
    leave(a);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    enter(off);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    leave(off);
    // Leaving the screen while hovered restores the cursor.
    enter(a);
    EXPECT_TRUE(pc->pushed());
    // The test sends no Leave here; hiding has to pop, or the hand cursor would stay for the whole
    // application.
    a->hide();
    EXPECT_FALSE(pc->pushed());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(pointer(a), pc);  // attached once
}

TEST_F(KitTest, ShadowLayerFollowsItsTarget) {
    QWidget host;
    host.resize(400, 300);
    auto* before = new QWidget(&host);
    auto* card = new CardBackground(&host);
    card->setGeometry(100, 80, 120, 60);
    host.show();
    ShadowLayer* layer = host.findChild<ShadowLayer*>();
    ASSERT_NE(layer, nullptr);
    EXPECT_TRUE(layer->active());
    // The overhang can be a fraction while widget geometry is in whole pixels, so rounding up
    // keeps the shadow's edge from being cut off.
    const int m = int(std::ceil(CardBackground::overhang()));
    EXPECT_EQ(layer->geometry(), card->geometry().adjusted(-m, -m, m, m));
    EXPECT_TRUE(layer->isVisible());
    EXPECT_TRUE(layer->testAttribute(Qt::WA_TransparentForMouseEvents));
    // Stacked right under the card, above what came before.
    const QObjectList& kids = host.children();
    // For sibling widgets the order in children() is the stacking order, with later ones on top.
    EXPECT_EQ(kids.indexOf(layer) + 1, kids.indexOf(card));
    EXPECT_LT(kids.indexOf(before), kids.indexOf(layer));
    card->move(10, 10);
    EXPECT_EQ(layer->geometry().topLeft(), QPoint(10 - m, 10 - m));
    card->hide();
    EXPECT_FALSE(layer->isVisible());
    card->show();
    EXPECT_TRUE(layer->isVisible());
    QPointer<ShadowLayer> watch(layer);
    delete card;
    // No event loop runs here, so a layer released with deleteLater would live on until these
    // events are sent by hand. A layer deleted directly passes as well.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watch.isNull());
}
