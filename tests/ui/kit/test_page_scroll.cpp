/*
 * Checks the page scroller and the soft reveal through what a caller can observe. For the
 * scroller, an offset becomes a whole-number fade, and a tagged widget's name becomes a scroll bar
 * position, which feeds the fade in turn. For the reveal, the tests follow the visibility of
 * wrapper and content, first with changes that land at once, then with an animation driven by hand
 * to its end.
 */
#include "test_kit.h"

#include "ui/kit/page_scroll.h"
#include "ui/kit/soft_reveal.h"

#include <QBoxLayout>
#include <QScrollBar>
#include <QVariantAnimation>

#include <limits>

namespace {

// Wraps an 80×30 content in a soft reveal that starts hidden, inside a shown host.
SoftReveal* hiddenRevealIn(QWidget& host, QWidget* content) {
    content->setFixedSize(80, 30);
    auto* reveal = new SoftReveal(content, false);
    (new QVBoxLayout(&host))->addWidget(reveal);
    // A child widget counts as visible only while its ancestors are shown, so without this the
    // callers' isVisible() checks could not turn true.
    host.show();
    return reveal;
}

}  // namespace

TEST_F(KitTest, PageScrollFadeFollowsTheOffset) {
    struct Case { double offset; int fade; };
    // Offsets round to the nearest whole point and are held between 0 and 18: 7.5 gives 8, 40
    // gives 18, and negatives or NaN give 0.
    const Case cases[] = {{0, 0}, {7.5, 8}, {7.4, 7}, {17.5, 18}, {40, 18}, {-12, 0}, {-0.5, 0},
                          {std::numeric_limits<double>::quiet_NaN(), 0}};
    for (const Case& c : cases) EXPECT_EQ(PageScroll::fadeFor(c.offset), c.fade) << c.offset;

    PageScroll page;
    int changes = 0;
    QObject::connect(&page, &PageScroll::fadeChanged, [&](int) { ++changes; });
    page.reportOffset(7.5);
    EXPECT_EQ(page.fade(), 8);
    page.reportOffset(8.2);  // same whole point: no update
    page.reportOffset(40);
    page.reportOffset(400);
    EXPECT_EQ(page.fade(), 18);
    // The fade goes 0 to 8, then 8 to 18; 8.2 and 400 leave the rounded, clamped value alone and
    // emit nothing.
    EXPECT_EQ(changes, 2);
}

TEST_F(KitTest, PageScrollScrollsToTargets) {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* top = new QWidget;
    // Zero height keeps the marker from shifting the rows, so row i starts at exactly i * 100.
    top->setFixedHeight(0);
    PageScroll::tag(top, pageTopID);
    column->addWidget(top);
    QWidget* card = nullptr;
    for (int i = 0; i < 20; ++i) {
        auto* w = new QWidget;
        w->setFixedHeight(100);
        if (i == 12) {
            card = w;
            PageScroll::tag(w, QStringLiteral("Film project"));
        }
        column->addWidget(w);
    }
    PageScroll page(content);
    page.resize(400, 300);
    page.show();
    page.setScrollTo(QStringLiteral("Film project"));
    // The target's middle lands on the viewport's middle: row 12 is centred at 1250, so a
    // 300-point viewport scrolls to 1100, well inside the 2000-point column's range.
    EXPECT_EQ(page.verticalScrollBar()->value(), 12 * 100 + 50 - page.viewport()->height() / 2);
    EXPECT_EQ(page.fade(), 18);
    EXPECT_EQ(card->mapTo(page.viewport(), QPoint(0, 50)).y(), page.viewport()->height() / 2);
    // Asking again for the same target does nothing until it was cleared.
    page.verticalScrollBar()->setValue(0);
    page.setScrollTo(QStringLiteral("Film project"));
    EXPECT_EQ(page.verticalScrollBar()->value(), 0);
    page.setScrollTo(std::nullopt);
    EXPECT_EQ(page.verticalScrollBar()->value(), 0);
    page.setScrollTo(QStringLiteral("Film project"));
    EXPECT_GT(page.verticalScrollBar()->value(), 0);
    // A different target needs no clearing first.
    page.setScrollTo(pageTopID);
    EXPECT_EQ(page.verticalScrollBar()->value(), 0);
    EXPECT_EQ(page.fade(), 0);
}

TEST_F(KitTest, SoftRevealStates) {
    EXPECT_DOUBLE_EQ(SoftReveal::opacityFor(true), 0.0);
    EXPECT_DOUBLE_EQ(SoftReveal::blurFor(true), 5.0);
    EXPECT_DOUBLE_EQ(SoftReveal::scaleFor(true), 0.985);
    EXPECT_DOUBLE_EQ(SoftReveal::scaleFor(false), 1.0);
    QWidget host;
    auto* content = new QWidget;
    SoftReveal* reveal = hiddenRevealIn(host, content);
    EXPECT_FALSE(reveal->isVisible());
    reveal->setShown(true);
    EXPECT_TRUE(reveal->isVisible());
    EXPECT_TRUE(content->isVisible());
    reveal->setShown(false);
    EXPECT_FALSE(reveal->isVisible());
}

TEST(KitMotion, SoftRevealHandsBackTheLiveContentWhenItsAnimationEnds) {
    Animations::setEnabled(true);
    QWidget host;
    auto* content = new QWidget;
    SoftReveal* reveal = hiddenRevealIn(host, content);
    // Setting the current time to the full duration finishes a running animation without waiting;
    // the children are looked up on each call, so animations created later are found too.
    auto runToEnd = [reveal] {
        for (auto* a : reveal->findChildren<QVariantAnimation*>()) a->setCurrentTime(a->duration());
    };
    reveal->setShown(true);
    EXPECT_FALSE(content->isVisible());  // a snapshot is drawn while the transition runs
    runToEnd();
    EXPECT_DOUBLE_EQ(reveal->progress(), 1.0);
    EXPECT_TRUE(content->isVisible());
    reveal->setShown(false);
    // Hiding keeps the wrapper visible until the transition has finished.
    EXPECT_TRUE(reveal->isVisible());
    runToEnd();
    EXPECT_FALSE(reveal->isVisible());
    Animations::setEnabled(true);
}
