/*
 * Checks how the kit's buttons answer hover, press and state changes by reading the colours,
 * scales and symbols they report, without comparing pixels. The enter() and leave() helpers switch
 * a button's hover state, and QTest supplies the mouse presses. Expected colours come from Theme
 * at the time of the check, so tests that compare them first pin an appearance and keep it for the
 * whole body. Hover is sticky: a button stays hovered until leave() is called, and later checks in
 * a test build on that.
 */
#include "test_kit.h"

#include "foundation/theme.h"
#include "ui/kit/header_button.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/kit_paint.h"
#include "ui/kit/pause_button.h"
#include "ui/kit/kit_fonts.h"
#include "ui/kit/pill_button.h"

#include <QBoxLayout>
#include <QFontMetricsF>
#include <QTest>

using namespace KitTestUtil;

TEST_F(KitTest, IconButtonColoursFollowActiveTintAndHover) {
    Theme::ScopedAppearance dark(true);
    IconButton plain(QStringLiteral("gearshape"));
    EXPECT_EQ(plain.symbolColor(), Theme::muted());
    EXPECT_EQ(plain.fillColor().alpha(), 0);
    enter(&plain);
    EXPECT_EQ(plain.symbolColor(), Theme::text());
    EXPECT_EQ(plain.fillColor(), Theme::chipHover());

    // The fifth argument gives the button a chip fill at rest and the sixth makes it active. The
    // red tint is there to show that the active colour wins over it.
    IconButton active(QStringLiteral("pin"), {}, 30, 14, false, true, QColor(Qt::red));
    EXPECT_EQ(active.symbolColor(), Theme::pause());  // active ignores the tint
    EXPECT_EQ(active.fillColor(), KitPaint::faded(Theme::pause(), 0.15));
    enter(&active);
    // Hover replaces the faded active fill, but the symbol keeps the active colour.
    EXPECT_EQ(active.fillColor(), Theme::chipHover());
    EXPECT_EQ(active.symbolColor(), Theme::pause());

    IconButton tinted(QStringLiteral("xmark"), {}, 30, 14, true, false, QColor(Qt::green));
    EXPECT_EQ(tinted.fillColor(), Theme::chip());
    // The tint colours the symbol under the pointer, while the resting fill stays the plain chip
    // and comes back on leave.
    enter(&tinted);
    EXPECT_EQ(tinted.symbolColor(), QColor(Qt::green));
    leave(&tinted);
    EXPECT_FALSE(tinted.hovering());
    EXPECT_EQ(tinted.fillColor(), Theme::chip());
}

TEST_F(KitTest, PressShrinksAndClickRunsTheAction) {
    int clicks = 0;
    IconButton b(QStringLiteral("plus"), QStringLiteral("Add"), 30, 14, false, false, std::nullopt,
                 [&] { ++clicks; });
    EXPECT_EQ(b.size(), QSize(30, 30));
    EXPECT_EQ(b.toolTip(), QStringLiteral("Add"));
    // Press and release are sent separately because a single mouseClick would leave no moment at
    // which to read the pressed scale.
    QTest::mousePress(&b, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(b.pressScale(), PressStyle::pressedScale);
    QTest::mouseRelease(&b, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(b.pressScale(), 1.0);
    EXPECT_EQ(clicks, 1);
    // A disabled button must swallow the click, so the count stays at 1.
    b.setEnabled(false);
    QTest::mouseClick(&b, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
}

TEST_F(KitTest, PillButtonWidthAndContent) {
    QWidget host;
    auto* row = new QHBoxLayout(&host);
    auto* stretch = new PillButton(QStringLiteral("plus"), QStringLiteral("Add time"));
    // Width and height are given here, so this pill keeps 48 × 42 while the other one takes what
    // the row has left. Of the host's 500 px, 452 remain before margins and spacing, hence the
    // check for more than 300.
    auto* fixed = new PillButton(QStringLiteral("ellipsis"), QString(), QStringLiteral("More"), 48, 42);
    row->addWidget(stretch);
    row->addWidget(fixed);
    host.resize(500, 60);
    host.show();
    EXPECT_EQ(fixed->size(), QSize(48, 42));
    EXPECT_GT(stretch->width(), 300);
    EXPECT_EQ(stretch->height(), 36);

    PillButton titleOnly(std::nullopt, QStringLiteral("Track this project again"));
    // Without a symbol the content is exactly the title's advance: no room may be reserved for an
    // icon or the gap beside it.
    EXPECT_DOUBLE_EQ(titleOnly.contentWidth(),
                     QFontMetricsF(KitFont::font(13, QFont::DemiBold)).horizontalAdvance(titleOnly.title()));
    PillButton empty;
    // With neither symbol nor title the width is zero, and hovering must still work.
    EXPECT_DOUBLE_EQ(empty.contentWidth(), 0.0);
    enter(&empty);
    EXPECT_DOUBLE_EQ(empty.lift(), 1.0);
}

TEST_F(KitTest, HeaderButtonLooks) {
    // Theme's colours depend on the appearance, so the buttons and the expected values have to be
    // read under the same one.
    Theme::ScopedAppearance light(false);
    HeaderButton off(QStringLiteral("Week"), false, [] {});
    HeaderButton on(QStringLiteral("Month"), true, [] {});
    EXPECT_EQ(off.textColor(), Theme::muted());
    EXPECT_EQ(off.fillColor().alpha(), 0);
    EXPECT_EQ(on.textColor(), Theme::text());
    EXPECT_EQ(on.fillColor(), Theme::chip());
    // Hovering an unselected button gives it the text colour of a selected one, but with the hover
    // fill instead of the chip.
    enter(&off);
    EXPECT_EQ(off.textColor(), Theme::text());
    EXPECT_EQ(off.fillColor(), Theme::chipHover());
}

TEST_F(KitTest, PauseButtonSymbolsAndTooltips) {
    PauseButton running(false, 36);
    EXPECT_EQ(running.symbol(), QStringLiteral("pause.fill"));
    EXPECT_EQ(running.toolTip(), QStringLiteral("Pause the timer"));
    running.setPaused(true);
    EXPECT_EQ(running.symbol(), QStringLiteral("play.fill"));
    EXPECT_EQ(running.toolTip(), QStringLiteral("Resume (or just click back into DaVinci Resolve)"));
    // A tooltip passed in replaces the two built-in ones and must survive a change of the paused
    // state.
    PauseButton helped(true, 36, QStringLiteral("Counting paused"));
    EXPECT_EQ(helped.toolTip(), QStringLiteral("Counting paused"));
    helped.setPaused(false);
    EXPECT_EQ(helped.toolTip(), QStringLiteral("Counting paused"));

    // `running` was paused above, so these resting and hovered figures are those of a button
    // showing the play symbol.
    EXPECT_DOUBLE_EQ(running.hoverScale(), 1.0);
    EXPECT_DOUBLE_EQ(running.shadowOpacity(), 0.42);
    enter(&running);
    EXPECT_DOUBLE_EQ(running.hoverScale(), 1.08);
    EXPECT_DOUBLE_EQ(running.shadowOpacity(), 0.6);
    EXPECT_DOUBLE_EQ(running.shadowBlur(), 12.0);
    EXPECT_DOUBLE_EQ(running.shadowOffset(), 7.0);
    EXPECT_DOUBLE_EQ(running.haloOpacity(), 0.18);
}

TEST_F(KitTest, DoneButtonSwapsToReopenArrowWhileHovered) {
    int reopened = 0;
    DoneButton done(28, [&] { ++reopened; });
    EXPECT_EQ(done.toolTip(), QStringLiteral("Click to reopen"));
    EXPECT_EQ(done.symbol(), QStringLiteral("checkmark"));
    enter(&done);
    EXPECT_EQ(done.symbol(), QStringLiteral("arrow.counterclockwise"));
    // The click arrives while the button is hovered, so the arrow is what the user sees when the
    // action runs.
    QTest::mouseClick(&done, Qt::LeftButton);
    EXPECT_EQ(reopened, 1);
    leave(&done);
    EXPECT_EQ(done.symbol(), QStringLiteral("checkmark"));
}
