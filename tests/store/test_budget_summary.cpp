/*
 * Checks how a budget in hours, a rate and the hours used become a balance, a status line, a short
 * pill text and a color. Which of budget and rate is set picks the wording: money left or over,
 * hours left or over, money earned, or nothing. Expected texts are built with money, fmtHM and
 * fmtHours, so the tests fix the composition and not the number format.
 */
#include "store/budget_summary.h"

#include "foundation/durations.h"
#include "foundation/money.h"
#include "foundation/settings.h"
#include "foundation/theme.h"

#include <gtest/gtest.h>

namespace {
class Budget : public ::testing::Test {
protected:
    void SetUp() override { Settings::shared().resetForTesting(); }
};

const QString kOver = QStringLiteral(" over budget  \u00B7  ");
const QString kLeft = QStringLiteral(" left  \u00B7  ");
}  // namespace

TEST_F(Budget, WithBudgetAndRate) {
    const BudgetSummary b{10, 50, 8};
    EXPECT_FALSE(b.isOver());
    EXPECT_DOUBLE_EQ(b.balance(), 100);
    EXPECT_DOUBLE_EQ(b.fraction(), 0.8);
    EXPECT_DOUBLE_EQ(b.budgetMoney(), 500);
    EXPECT_DOUBLE_EQ(b.usedMoney(), 400);
    EXPECT_EQ(b.line(), money(100) + kLeft + "80% of " + fmtHours(10));
    EXPECT_EQ(b.pill(), "+" + money(100));
    EXPECT_EQ(b.color(), Theme::positive());

    const BudgetSummary over{10, 50, 12};
    EXPECT_TRUE(over.isOver());
    EXPECT_DOUBLE_EQ(over.over(), 100);
    EXPECT_DOUBLE_EQ(over.overHours(), 2);
    EXPECT_EQ(over.line(), money(100) + kOver + "120% of " + fmtHours(10));
    EXPECT_EQ(over.pill(), QStringLiteral("\u2212") + money(100));
    EXPECT_EQ(over.color(), Theme::negative());
}

TEST_F(Budget, ToleranceAndLatch) {
    EXPECT_FALSE((BudgetSummary{10, 50, 10.00005}).isOver());
    // The tolerance lies between 0.00005 and 0.0002 hours. Once past it, the full excess counts:
    // 0.0002 h at 50 is 0.01.
    const BudgetSummary past{10, 50, 10.0002};
    EXPECT_TRUE(past.isOver());
    EXPECT_NEAR(past.over(), 0.01, 1e-9);

    // The fourth value keeps the summary over budget although only half is used; the amounts stay
    // at 0, so the line reads as zero over.
    const BudgetSummary latched{10, 50, 5, true};
    EXPECT_TRUE(latched.isOver());
    EXPECT_EQ(latched.over(), 0);
    EXPECT_EQ(latched.overHours(), 0);
    EXPECT_EQ(latched.color(), Theme::negative());
    EXPECT_TRUE(latched.line().startsWith(money(0) + kOver + "50%"));
}

TEST_F(Budget, HoursWithoutRate) {
    // Without a rate the balance is shown as time: 12 - 3.5 leaves 8.5 h, and 3.5 / 12 is 29%.
    const BudgetSummary b{12, 0, 3.5};
    EXPECT_EQ(b.line(), fmtHM(8.5 * 3600) + kLeft + "29% of " + fmtHours(12));
    EXPECT_EQ(b.pill(), "+" + fmtHM(8.5 * 3600));
    const BudgetSummary over{2, 0, 3};
    EXPECT_EQ(over.line(), fmtHM(3600) + kOver + "150% of " + fmtHours(2));
    EXPECT_EQ(over.pill(), QStringLiteral("\u2212") + fmtHM(3600));
    EXPECT_TRUE((BudgetSummary{7.5, 0, 1}).line().endsWith("% of 7.5h"));
}

TEST_F(Budget, RateWithoutBudgetAndNeither) {
    const BudgetSummary b{0, 40, 2.5};
    EXPECT_EQ(b.line(), money(100) + " earned at " + money(40) + "/h");
    EXPECT_EQ(b.pill(), money(100));
    EXPECT_FALSE(b.isOver());

    // The latch needs a budget to act on, and the fraction stays 0 where there is nothing to
    // divide by.
    const BudgetSummary none{0, 0, 3, true};
    EXPECT_TRUE(none.line().isEmpty());
    EXPECT_TRUE(none.pill().isEmpty());
    EXPECT_EQ(none.fraction(), 0);
    EXPECT_FALSE(none.isOver());
}
