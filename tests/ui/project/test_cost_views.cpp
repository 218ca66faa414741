// The cost list of the tracker's project cards, the phase chips and the billed tag.

#include "foundation/money.h"
#include "foundation/settings.h"
#include "ui/kit/animations.h"
#include "ui/kit/header_button.h"
#include "ui/project/cost_list.h"
#include "ui/project/phase_chips.h"
#include "ui/project/project_parts.h"

#include "phase_line_fixture.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace {

// Counts descendants at any depth, hidden ones and subclasses of T included, so a count doesn't
// show what is visible.
template <class T>
int countOf(QWidget* w) {
    return int(w->findChildren<T*>().size());
}

}  // namespace

// Checks the tag, the amounts and the quote row from one cost, then swaps the data in place to see
// the quote row follow a fixed price.
TEST(CostListView, PhaseRowsTagsAmountsAndTheQuoteRow) {
    Settings::shared().setCurrency(QStringLiteral("EUR"));
    ProjectCost cost;
    cost.type = ProjectType::full;
    // Without a rate, pre-production adds no money. Filming gives 2 × 600 = 1200 and
    // post-production 4.1 h × 100 × (4.25 / 4.1) = 425, so 1625 is used. The quote is 1200 + 10 ×
    // 100 = 2200, and 1625 / 2200 rounds to 74%.
    cost.lines = {
        phaseLine(QStringLiteral("Pre-production"), Category::preprod, 4, 3, 0),
        phaseLine(QStringLiteral("Filming"), Category::filming, 2, 2, 600, true),
        phaseLine(QStringLiteral("Post-production"), Category::editing, 10, 4.1, 100, false, 4.25 / 4.1)};
    CostList list(cost, {});
    // Only the rounded hourly line with a rate carries the tag; by day never does.
    ASSERT_EQ(countOf<BilledTag>(&list), 1);
    EXPECT_EQ(list.findChild<BilledTag*>()->text(), QStringLiteral("billed as 4h 15m"));
    EXPECT_TRUE(list.amountText(cost.lines[0]).isEmpty());  // no rate, no amount
    EXPECT_EQ(list.amountText(cost.lines[1]), money(1200) + QStringLiteral(" / ") + money(1200));
    EXPECT_TRUE(list.showsTotal());
    EXPECT_EQ(list.quoteText(), QStringLiteral("Time ") + money(1625) + QStringLiteral(" of ") + money(2200) +
                                    QStringLiteral(" quoted · 74%"));
    // No extras: no extras block, no "+ Add extra…" without the action.
    EXPECT_EQ(countOf<HeaderButton>(&list), 0);
    for (PaintArea* a : list.findChildren<PaintArea*>())
        EXPECT_NE(a->toolTip(), QStringLiteral("Show the extras"));

    // A fixed price is what the quote row compares with; over it reads above 100 %.
    cost.fixedPrice = 1300;
    // The same 1625 is now divided by 1300, which gives 125%; the percentage isn't capped here.
    list.setData(cost, {});
    EXPECT_TRUE(list.quoteText().endsWith(QStringLiteral("quoted · 125%")));

    // A single post-production line with a rate and no extras shows no total rows.
    ProjectCost single;
    single.lines = {phaseLine(QStringLiteral("Post-production"), Category::editing, 0, 2, 50)};
    EXPECT_FALSE(CostList(single, {}).showsTotal());
}

// Extras start folded; the test opens them and checks that each request reaches its own callback
// with the right extra.
TEST(CostListView, ExtrasFoldAndHandRequestsToTheOwner) {
    Animations::setEnabled(false);
    ProjectCost cost;
    cost.lines = {phaseLine(QStringLiteral("Post-production"), Category::editing, 0, 1, 50)};
    cost.extras = 20;
    cost.extrasCount = 1;
    Extra e;
    e.id = 7;
    e.kind = ExtraKind::parking;
    e.amount = 20;
    // The callbacks capture this list by reference, so it is declared before the widget and
    // outlives it.
    QStringList asked;
    CostList list(
        cost, {e}, [&] { asked << QStringLiteral("add"); },
        [&](const Extra& x) { asked << QStringLiteral("edit %1").arg(x.id); },
        [&](const Extra& x) { asked << QStringLiteral("remove %1").arg(x.id); });
    EXPECT_TRUE(list.showsTotal());  // extras always bring the total
    EXPECT_FALSE(list.extrasOpen());
    // Taken while folded. Hidden children are counted too, so the later growth means that opening
    // creates areas and doesn't just unhide them.
    const int closed = countOf<PaintArea>(&list);
    list.toggleExtras();
    QApplication::processEvents();
    EXPECT_TRUE(list.extrasOpen());
    // The row is known only by its tooltip. isVisibleTo works although the list itself is never
    // shown.
    PaintArea* row = nullptr;
    for (PaintArea* a : list.findChildren<PaintArea*>())
        if (a->toolTip() == QStringLiteral("Double-click to edit, right-click to remove") &&
            a->isVisibleTo(&list))
            row = a;
    ASSERT_NE(row, nullptr);
    EXPECT_GT(countOf<PaintArea>(&list), closed);
    row->onDoubleClick();
    list.findChild<HeaderButton*>()->click();
    EXPECT_EQ(asked, (QStringList{QStringLiteral("edit 7"), QStringLiteral("add")}));
}

// One widget goes through all the cases, so setTotals must replace the earlier chips, down to none
// in the last case.
TEST(PhaseChipsView, ChipsInOrderFromTheirThresholds) {
    struct Case {
        PhaseTotals totals;
        QStringList texts;
    };
    auto totals = [](double pre, double daySecs, double hourSecs, std::optional<double> days) {
        PhaseTotals t;
        t.pre = pre;
        t.filmDaySecs = daySecs;
        t.filmHourSecs = hourSecs;
        t.filmDays = days;
        return t;
    };
    // A phase needs a full minute: 59 s gives no chip, 60 s gives 1m. Filming comes before
    // pre-production. A day count wins over the seconds, so 100 s with 1.04 days reads 1 day;
    // without a count, 4 h by the day reads ½ day.
    const Case cases[] = {
        {totals(59, 0, 0, std::nullopt), {}},
        {totals(60, 0, 0, std::nullopt), {QStringLiteral("Pre-production 1m")}},
        {totals(3600, 8 * 3600, 3 * 3600 + 300, 2.0),
         {QStringLiteral("Filming 2 days + 3h 05m"), QStringLiteral("Pre-production 1h 00m")}},
        {totals(0, 100, 0, 1.04), {QStringLiteral("Filming 1 day")}},
        {totals(0, 4 * 3600, 0, std::nullopt), {QStringLiteral("Filming ½ day")}},
        {totals(0, 0, 59, std::nullopt), {}},
    };
    PhaseChips chips(PhaseTotals{});
    for (const Case& c : cases) {
        chips.setTotals(c.totals);
        EXPECT_EQ(chips.texts(), c.texts) << c.texts.join(QStringLiteral(", ")).toStdString();
    }
}

// With the minimum hint equal to the full hint and a fixed horizontal policy, a layout has no room
// to squeeze the text.
TEST(PhaseChipsView, BilledTagIsNeverShortened) {
    BilledTag tag(QStringLiteral("billed as 12h 45m"));
    EXPECT_EQ(tag.minimumSizeHint(), tag.sizeHint());
    EXPECT_EQ(tag.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    EXPECT_EQ(tag.toolTip(),
              QStringLiteral("Rounded in Settings › Rates and charging. Tracked time stays exact."));
}
