/*
 * Checks the arithmetic and fallback texts behind the kit's charts, then the looks of the small
 * labels, dots and cards around them. Much of it calls static functions that turn seconds per
 * category, or a fraction, into texts, arcs or widths, so no painting is involved. Per-category
 * results are indexed by indexOf(), whatever order the input came in. The recurring edge cases are
 * empty input, a zero total, fractions outside 0 to 1 and values that are not numbers, which must
 * give something drawable.
 */
#include "test_kit.h"

#include "foundation/theme.h"
#include "ui/kit/category_bar.h"
#include "ui/kit/donut_chart.h"
#include "ui/kit/donut_legend.h"
#include "ui/kit/eyebrow.h"
#include "ui/kit/kit_paint.h"
#include "ui/kit/progress_ring.h"
#include "ui/kit/kit_label.h"
#include "ui/kit/pulse_dot.h"
#include "ui/kit/stat_card.h"
#include "ui/kit/tag.h"

#include <QBoxLayout>

#include <cmath>
#include <limits>

TEST_F(KitTest, DonutCentreTexts) {
    struct Case { double total; const char* value; const char* unit; };
    // The cases sit on the borders between formats. Minutes are cut, not rounded: 3599 s is 59.98
    // min and shows 59. From 3600 s there is one decimal, so 35999 s, or 9.9997 h, shows 10.0.
    // From 36000 s whole hours are shown.
    const Case cases[] = {{0, "0", "min"},          {59, "0", "min"},       {3599, "59", "min"},
                          {3600, "1.0", "hours"},   {35999, "10.0", "hours"}, {36000, "10", "hours"},
                          {5400, "1.5", "hours"},   {90000, "25", "hours"}};
    for (const Case& c : cases) {
        EXPECT_EQ(DonutChart::valueText(c.total), QLatin1String(c.value)) << c.total;
        EXPECT_EQ(DonutChart::unitText(c.total), QLatin1String(c.unit)) << c.total;
    }
    DonutChart empty({}, 120);
    EXPECT_EQ(empty.shownValue(), QStringLiteral("0"));
    EXPECT_EQ(empty.shownUnit(), QStringLiteral("min"));
    EXPECT_EQ(empty.size(), QSize(139, 139));  // 120 × 1.16
    // The centre shows the sum of the slices: 1800 + 1800 = 3600 s, just enough for the hour
    // format.
    DonutChart split({{Category::editing, 1800}, {Category::color, 1800}}, 120);
    EXPECT_EQ(split.shownValue(), QStringLiteral("1.0"));
    EXPECT_EQ(split.shownUnit(), QStringLiteral("hours"));
}

TEST_F(KitTest, DonutArcsFollowTaskOrder) {
    const auto none = DonutChart::arcs({});
    // With no time at all there is no total to divide by, so each arc must be the empty pair
    // rather than NaN.
    for (const auto& a : none) EXPECT_EQ(a, std::make_pair(0.0, 0.0));
    // Admin is passed first, yet editing starts the circle, since arcs follow the category order
    // and not the input. Editing takes 300 of 400, from 0 to 0.75, and admin fills the rest up to
    // 1.
    const auto arcs = DonutChart::arcs({{Category::admin, 100}, {Category::editing, 300}});
    const int editing = indexOf(Category::editing), admin = indexOf(Category::admin);
    EXPECT_DOUBLE_EQ(arcs[size_t(editing)].first, 0.0);
    EXPECT_DOUBLE_EQ(arcs[size_t(editing)].second, 0.75);
    EXPECT_DOUBLE_EQ(arcs[size_t(admin)].first, 0.75);
    EXPECT_DOUBLE_EQ(arcs[size_t(admin)].second, 1.0);
    // A category without time has an arc that starts and ends at the same place, wherever that is
    // on the circle.
    EXPECT_DOUBLE_EQ(arcs[size_t(indexOf(Category::color))].first, arcs[size_t(indexOf(Category::color))].second);
}

TEST_F(KitTest, DonutLegendRows) {
    const auto empty = DonutLegend::rows({});
    // The legend lists all 8 categories even without data, so its rows can be indexed by category.
    ASSERT_EQ(empty.size(), 8u);
    for (const auto& r : empty) {
        EXPECT_EQ(r.time, QStringLiteral("\u2013"));
        EXPECT_TRUE(r.share.isEmpty());
    }
    EXPECT_EQ(empty[0].name, QStringLiteral("Pre-production"));
    // 0.4 s is too little to show, so audio gets the dash and no share, as if it had no time.
    // Export has 3000 s, which is 50 min, and its share of 3000.4 rounds to 100%.
    const auto rows = DonutLegend::rows({{Category::audio, 0.4}, {Category::export_, 3000}});
    EXPECT_EQ(rows[size_t(indexOf(Category::audio))].time, QStringLiteral("\u2013"));
    EXPECT_TRUE(rows[size_t(indexOf(Category::audio))].share.isEmpty());
    EXPECT_EQ(rows[size_t(indexOf(Category::export_))].time, QStringLiteral("50m"));
    EXPECT_EQ(rows[size_t(indexOf(Category::export_))].share, QStringLiteral("100%"));
    // 420 of 1000 s gives 42%.
    const auto split = DonutLegend::rows({{Category::editing, 420}, {Category::color, 580}});
    EXPECT_EQ(split[size_t(indexOf(Category::editing))].share, QStringLiteral("42%"));
}

TEST_F(KitTest, ProgressRingArcEnds) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_DOUBLE_EQ(ProgressRing::arcEnd(1.3), 1.0);
    EXPECT_DOUBLE_EQ(ProgressRing::arcEnd(0.25), 0.25);
    // Positive infinity ends at 0 like the other unusable values; it is not clamped to a full ring
    // as 1.3 is.
    for (double bad : {-0.2, nan, inf, -inf}) EXPECT_DOUBLE_EQ(ProgressRing::arcEnd(bad), 0.0);
    ProgressRing ring(0.3, Theme::pause(), 60, 6);
    ring.setFraction(0.8);
    EXPECT_DOUBLE_EQ(ring.shownEnd(), 0.8);
    ring.setColor(Theme::negative());
    EXPECT_EQ(ring.shownColor(), Theme::negative());
    auto* centre = new QWidget;
    centre->setFixedSize(20, 10);
    ring.setContent(centre);
    // The content is centred in the 60 px ring: (60 − 20) / 2 = 20 across and (60 − 10) / 2 = 25
    // down.
    EXPECT_EQ(centre->geometry(), QRect(20, 25, 20, 10));
}

TEST_F(KitTest, ProgressRingEasesOnlyAStepThatShows) {
    // A live budget's ring grows by a hair every second: that lands at once, with one repaint,
    // while a step that moves the arc visibly still eases.
    Animations::setEnabled(true);
    ProgressRing ring(0.3, Theme::pause(), 76, 6);
    // Each step starts from the one before it, so the moves are 0.0001, 0.0002 and 0.0097. On a
    // circle 76 px across, about 239 px around, the first two are well under a tenth of a pixel
    // and the last is over 2 px.
    const struct {
        double to;
        bool eases;
    } steps[] = {{0.3001, false}, {0.3003, false}, {0.31, true}};
    for (const auto& s : steps) {
        ring.setFraction(s.to);
        // No events are processed after setFraction(), so an easing ring has not reached its
        // target yet, while a direct step already shows it.
        const bool eased = ring.shownEnd() != s.to;
        EXPECT_EQ(eased, s.eases) << s.to;
        if (!s.eases) {
            EXPECT_DOUBLE_EQ(ring.shownEnd(), s.to);
        }
    }
    // While the arc eases, a small step goes on easing to the new end rather than jumping.
    ring.setFraction(0.3101);
    // The target moved by just 0.0001, a step that would land at once on a ring at rest. The
    // easing already under way is what keeps the arc short of it.
    EXPECT_NE(ring.shownEnd(), 0.3101);
}

TEST_F(KitTest, CategoryBarSegments) {
    // A total of zero must give zero widths even though a category has time and the fraction is 1.
    const auto zero = CategoryBar::segmentWidths({{Category::editing, 100}}, 0, 1, 200);
    for (double w : zero) EXPECT_DOUBLE_EQ(w, 0.0);
    // The fraction fills 0.5 × 200 = 100 px, which the categories share by time: preprod 10 of 40
    // gets 25 px and editing 30 of 40 gets 75 px.
    const auto half = CategoryBar::segmentWidths({{Category::editing, 30}, {Category::preprod, 10}}, 40, 0.5, 200);
    EXPECT_DOUBLE_EQ(half[size_t(indexOf(Category::preprod))], 25.0);
    EXPECT_DOUBLE_EQ(half[size_t(indexOf(Category::editing))], 75.0);
    double sum = 0;
    for (double w : half) sum += w;
    EXPECT_DOUBLE_EQ(sum, 100.0);
    // A fraction that is not a number fills nothing instead of drawing NaN widths.
    for (double w : CategoryBar::segmentWidths({{Category::admin, 10}}, 10, std::nan(""), 200)) EXPECT_DOUBLE_EQ(w, 0.0);
    // A fraction above 1 is capped, so the bar ends at its full 200 px instead of reaching 340.
    const auto over = CategoryBar::segmentWidths({{Category::admin, 10}}, 10, 1.7, 200);
    EXPECT_DOUBLE_EQ(over[size_t(indexOf(Category::admin))], 200.0);
}

TEST_F(KitTest, TagAndEyebrowLooks) {
    Theme::ScopedAppearance dark(true);
    Tag plain(QStringLiteral("Client"));
    EXPECT_EQ(plain.textFont().weight(), QFont::Normal);
    EXPECT_EQ(plain.textColor(), Theme::muted());
    EXPECT_EQ(plain.fillColor(), Theme::chip());
    const QColor amber = colorFromHex(0xE3B341);
    // Passing a colour changes three things together: bold text, the text colour and a faint fill
    // of the same colour in place of the chip.
    Tag coloured(QStringLiteral("Over"), amber);
    EXPECT_EQ(coloured.textFont().weight(), QFont::Bold);
    EXPECT_EQ(coloured.textColor(), amber);
    EXPECT_EQ(coloured.fillColor(), KitPaint::faded(amber, 0.14));
    Eyebrow e(QStringLiteral("this week"));
    EXPECT_EQ(e.shownText(), QStringLiteral("THIS WEEK"));
}

// Runs without the KitTest fixture, so it sets the animation switch itself and must turn it off
// again at the end, because the switch is shared with later tests.
TEST(KitPulse, RingRunsOnlyWhileActive) {
    Animations::setEnabled(true);
    PulseDot idle(Theme::idle(), false, 8);
    PulseDot live(Theme::positive(), true, 8);
    idle.show();
    live.show();
    EXPECT_FALSE(idle.ringRunning());
    EXPECT_TRUE(live.ringRunning());
    // The ring has to stop at once on deactivation, not at the end of its current pulse.
    live.setActive(false);
    EXPECT_FALSE(live.ringRunning());
    Animations::setEnabled(false);
}

TEST_F(KitTest, StatCardShrinksThenTruncatesAndTilesLineUp) {
    QWidget host;
    auto* row = new QHBoxLayout(&host);
    // The fraction 1.4 overfills on purpose and must show as a full bar of 1.0. The caption under
    // it is free text and does not affect the fill.
    auto* full = new StatCard(QStringLiteral("eurosign"), QStringLiteral("Project total"), QStringLiteral("€ 1,234"),
                              QStringLiteral("of € 2,000"), Theme::positive(), false, false, 1.4,
                              QStringLiteral("80% used"));
    // This card has no bar, and its texts are far too long for it. The value and the note first
    // shrink to their floors of 0.6 and 0.8 and then end in an ellipsis.
    auto* bare = new StatCard(QStringLiteral("square.stack.3d.up.fill"), QStringLiteral("Earned"),
                              QString(40, QLatin1Char('8')), QString(120, QLatin1Char('x')),
                              Theme::negative());
    // Top alignment keeps the row from stretching the cards to a common height, so the equal
    // heights below come from the cards themselves, with or without a bar.
    row->addWidget(full, 0, Qt::AlignTop);
    row->addWidget(bare, 0, Qt::AlignTop);
    host.show();
    EXPECT_EQ(full->width(), 160);
    EXPECT_EQ(full->height(), bare->height());
    EXPECT_EQ(full->valueLabel()->y(), bare->valueLabel()->y());
    EXPECT_EQ(full->noteLabel()->y(), bare->noteLabel()->y());
    EXPECT_EQ(full->captionLabel()->text(), QStringLiteral("PROJECT TOTAL"));
    EXPECT_DOUBLE_EQ(full->barFill(), 1.0);
    EXPECT_FALSE(bare->barShown());
    EXPECT_DOUBLE_EQ(bare->valueLabel()->shownScale(), 0.6);
    EXPECT_TRUE(bare->valueLabel()->shownText().endsWith(QChar(0x2026)));
    EXPECT_DOUBLE_EQ(bare->noteLabel()->shownScale(), 0.8);
    EXPECT_TRUE(bare->noteLabel()->shownText().endsWith(QChar(0x2026)));
    EXPECT_EQ(full->valueLabel()->shownText(), QStringLiteral("€ 1,234"));
    // A negative, NaN or absent fraction becomes 0, so a width derived from it stays valid.
    EXPECT_DOUBLE_EQ(StatCard::clampFraction(-0.2), 0.0);
    EXPECT_DOUBLE_EQ(StatCard::clampFraction(std::nan("")), 0.0);
    EXPECT_DOUBLE_EQ(StatCard::clampFraction(std::nullopt), 0.0);
}
