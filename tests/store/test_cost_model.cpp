/*
 * Checks how a project's quote and its tracked seconds per category become cost lines, totals and
 * the texts shown for them. ProjectCost builds the lines for pre-production, filming and
 * post-production in that order, multiplies used time by billing factor and rate, and compares the
 * sum with the quote. The factors come from ProjectInfo, so applyBilling has to run before
 * ProjectCost is built wherever rounding matters. PhaseTotals does the separate job of summing
 * phase times for display.
 */
#include "store/cost_model.h"

#include "foundation/durations.h"
#include "foundation/money.h"
#include "foundation/settings.h"
#include "store/billing.h"

#include <gtest/gtest.h>

namespace {

class CostModel : public ::testing::Test {
protected:
    void SetUp() override { Settings::shared().resetForTesting(); }
};

// A per-phase quote for post-production only. applyBilling is not called, so the factor stays 1
// and money is simply hours times rate, which the tolerance tests depend on.
ProjectInfo postQuote(double hours, double rate) {
    ProjectInfo info;
    info.budgetHours = hours;
    info.rate = rate;
    return info;
}

}  // namespace

TEST_F(CostModel, ProjectTypeTable) {
    struct Case {
        double film, post;
        bool filmOn, postOn;
        ProjectType expected;
    };
    // A phase counts when it is switched on or has at least 60 of time. Both phases make a full
    // project, filming alone a shoot, and all else an edit, including a project with neither. So
    // 60 and 59 with both switches off is a shoot, and switching post on makes it full.
    const Case cases[] = {
        {59, 0, false, false, ProjectType::edit},   {59, 0, true, false, ProjectType::shoot},
        {59, 0, true, true, ProjectType::full},     {60, 59, false, false, ProjectType::shoot},
        {60, 59, false, true, ProjectType::full},   {60, 60, false, false, ProjectType::full},
        {0, 60, false, true, ProjectType::edit},    {0, 60, true, false, ProjectType::full},
        {0, 0, false, true, ProjectType::edit},
    };
    for (const Case& c : cases) {
        PhaseQuote q;
        q.filmOn = c.filmOn;
        q.postOn = c.postOn;
        EXPECT_EQ(ProjectTypes::of(c.film, c.post, q), c.expected)
            << c.film << " " << c.post << " " << c.filmOn << c.postOn;
    }
    EXPECT_TRUE(hasPost(ProjectType::full));
    EXPECT_FALSE(hasPost(ProjectType::shoot));
    EXPECT_FALSE(hasFilm(ProjectType::edit));
}

TEST_F(CostModel, ProjectWithoutRowHasTimeButNoMoney) {
    // With no project record the 7200 s still give a line of 2 hours, but its rate is 0, so every
    // text about money stays empty.
    const ProjectCost cost(std::nullopt, {{Category::editing, 7200}});
    ASSERT_EQ(cost.lines.size(), 1u);
    EXPECT_EQ(cost.lines[0].name, "Post-production");
    EXPECT_EQ(cost.lines[0].category, Category::editing);
    EXPECT_DOUBLE_EQ(cost.lines[0].used, 2.0);
    EXPECT_EQ(cost.lines[0].rate, 0);
    EXPECT_FALSE(cost.hasMoney());
    EXPECT_EQ(cost.quotedMoney(), 0);
    EXPECT_TRUE(cost.line().isEmpty());
    EXPECT_TRUE(cost.pill().isEmpty());
    EXPECT_FALSE(cost.shows());
}

TEST_F(CostModel, PerPhaseQuoteGoingOver) {
    // 12 h at 50 is 600 against 500 quoted. The total to charge follows the work done, not the
    // quote.
    const ProjectCost cost(postQuote(10, 50), {{Category::editing, 12 * 3600.0}});
    ASSERT_EQ(cost.lines.size(), 1u);
    EXPECT_DOUBLE_EQ(cost.quotedMoney(), 500);
    EXPECT_DOUBLE_EQ(cost.usedMoney(), 600);
    EXPECT_TRUE(cost.isOver());
    EXPECT_DOUBLE_EQ(cost.over(), 100);
    EXPECT_DOUBLE_EQ(cost.totalToCharge(), 600);
    EXPECT_EQ(cost.pill(), QStringLiteral("\u2212") + money(100));
    EXPECT_EQ(cost.line(), "Whole project " + money(100) + " over · " + money(600) + " of " + money(500));
    EXPECT_TRUE(cost.lines[0].isOver());
    EXPECT_DOUBLE_EQ(cost.lines[0].fraction(), 1.2);
    EXPECT_EQ(cost.lines[0].usedText(), fmtHM(12 * 3600.0) + " of " + fmtHours(10));

    const ProjectCost under(postQuote(10, 50), {{Category::editing, 8 * 3600.0}});
    EXPECT_FALSE(under.isOver());
    EXPECT_EQ(under.pill(), "+" + money(100));
    EXPECT_EQ(under.line(), "Whole project " + money(100) + " left · " + money(400) + " of " + money(500));
}

TEST_F(CostModel, MoneyTolerances) {
    // 10 h at 50 = 500 quoted; 500.004 used is within the tolerance of 0.005.
    const ProjectCost atEdge(postQuote(10, 50), {{Category::editing, (500.004 / 50) * 3600.0}});
    EXPECT_FALSE(atEdge.isOver());
    const ProjectCost past(postQuote(10, 50), {{Category::editing, (500.01 / 50) * 3600.0}});
    EXPECT_TRUE(past.isOver());

    // A single line compares hours, not money: 0.00005 h too much is let through, 0.0002 h is not.
    PhaseLine line{QStringLiteral("Post-production"), Category::editing, 10, 10.00005, false, 50};
    EXPECT_FALSE(line.isOver());
    line.used = 10.0002;
    EXPECT_TRUE(line.isOver());
}

TEST_F(CostModel, FixedAndVariableQuotes) {
    ProjectInfo fixed = postQuote(10, 50);
    // In mode 1 the price replaces the phase quotes, which would otherwise come to 10 × 50 + 5 ×
    // 40 = 700. Used money still comes from the phase rates: one hour at 40 and one at 50 make 90.
    fixed.phases.mode = 1;
    fixed.phases.price = 1000;
    fixed.phases.preOn = true;
    fixed.phases.preHours = 5;
    fixed.phases.preRate = 40;
    const std::map<Category, double> cats{{Category::preprod, 3600}, {Category::editing, 3600}};
    const ProjectCost fixedCost(fixed, cats);
    for (const auto& l : fixedCost.lines) EXPECT_EQ(l.quoted, 0) << l.name.toStdString();
    EXPECT_DOUBLE_EQ(fixedCost.quotedMoney(), 1000);
    EXPECT_DOUBLE_EQ(fixedCost.usedMoney(), 90);
    EXPECT_DOUBLE_EQ(fixedCost.fixedPrice, 1000);

    // A negative price counts as 0, and a price of 0 means there is no quote to be over or under.
    fixed.phases.price = -5;
    const ProjectCost negative(fixed, cats);
    EXPECT_EQ(negative.fixedPrice, 0);
    EXPECT_FALSE(negative.hasQuote());

    ProjectInfo variable = fixed;
    // Mode 2 ignores the hours and rates as a quote, so the texts give only the sum so far,
    // without a sign.
    variable.phases.mode = 2;
    const ProjectCost varCost(variable, cats);
    EXPECT_FALSE(varCost.hasQuote());
    EXPECT_EQ(varCost.line(), "Whole project " + money(varCost.usedMoney()) + " so far");
    EXPECT_EQ(varCost.pill(), money(varCost.usedMoney()));
}

TEST_F(CostModel, OverBudgetLatch) {
    ProjectInfo info = postQuote(10, 50);
    // A set overAt keeps the project over budget though only 50 of 500 is used; over() stays 0
    // because no money is actually past the quote. This holds for per-phase quotes with budget
    // hours, so the fixed price below is not affected.
    info.overAt = 1000.0;
    const ProjectCost latched(info, {{Category::editing, 3600}});
    EXPECT_TRUE(latched.wasOver);
    EXPECT_TRUE(latched.lines.back().latched);
    EXPECT_TRUE(latched.isOver());
    EXPECT_EQ(latched.over(), 0);

    info.budgetHours = 0;  // no hour budget: the latch does not count
    const ProjectCost unlatched(info, {{Category::editing, 3600}});
    EXPECT_FALSE(unlatched.wasOver);
    EXPECT_FALSE(unlatched.isOver());

    ProjectInfo fixed = postQuote(10, 50);
    fixed.overAt = 1000.0;
    fixed.phases.mode = 1;
    fixed.phases.price = 800;
    EXPECT_FALSE(ProjectCost(fixed, {{Category::editing, 3600}}).wasOver);
}

TEST_F(CostModel, WhichLinesArePresent) {
    // Pre-production off: 0.5 s gives no line, 1 s a line without rate.
    EXPECT_EQ(ProjectCost(postQuote(0, 0), {{Category::preprod, 0.5}}).lines.size(), 1u);
    const ProjectCost pre(postQuote(0, 0), {{Category::preprod, 1}});
    ASSERT_EQ(pre.lines.size(), 2u);
    EXPECT_EQ(pre.lines[0].name, "Pre-production");
    EXPECT_EQ(pre.lines[0].rate, 0);

    // A shoot-only project with admin time stays a shoot but gets a post-production line.
    ProjectInfo shoot = postQuote(0, 70);
    shoot.phases.filmOn = true;
    shoot.phases.postOn = false;
    shoot.phases.filmRate = 500;
    // Admin time does not count when the project type is chosen, otherwise two hours of it would
    // make this a full project. It still has to be charged, so it brings a line at the project's
    // own rate with nothing quoted.
    const ProjectCost cost(shoot, {{Category::admin, 7200}});
    EXPECT_EQ(cost.type, ProjectType::shoot);
    ASSERT_EQ(cost.lines.size(), 2u);
    EXPECT_EQ(cost.lines[0].name, "Filming");
    EXPECT_EQ(cost.lines[1].name, "Post-production");
    EXPECT_EQ(cost.lines[1].rate, 70);
    EXPECT_EQ(cost.lines[1].quoted, 0);
    EXPECT_TRUE(cost.hasPhases());
}

TEST_F(CostModel, FilmingByTheDayAndByTheHour) {
    ProjectInfo info;
    info.phases.filmOn = true;
    info.phases.filmByDay = true;
    info.phases.filmQty = 2;
    info.phases.filmRate = 400;
    const std::map<Category, double> cats{{Category::filming, 36000}};
    // With no day count given, days come from the time: 36000 s is 10 hours, or 1.25 days of 8
    // hours. The third argument below replaces that figure, so the same ten hours cost one day,
    // 400 of the 800 quoted.
    const ProjectCost derived(info, cats);
    EXPECT_DOUBLE_EQ(derived.lines[0].used, 1.25);
    EXPECT_TRUE(derived.lines[0].byDay);
    EXPECT_EQ(derived.lines[0].unit(), "days");
    const ProjectCost given(info, cats, 1.0);
    EXPECT_DOUBLE_EQ(given.lines[0].used, 1.0);
    EXPECT_DOUBLE_EQ(given.lines[0].usedMoney(), 400);
    EXPECT_DOUBLE_EQ(given.lines[0].quotedMoney(), 800);
    EXPECT_EQ(given.lines[0].usedText(), fmtDays(1.0) + " of " + fmtDays(2));

    // By the hour under the default rounding: 1.5 h bill 2 h.
    info.phases.filmByDay = false;
    info.phases.filmRate = 100;
    // filmByDay has to be off before this call, as filming billed by the day keeps a factor of 1.
    // The 5400 s leave half a step over and bill 7200, so the factor is 4/3 and 1.5 h × 4/3 gives
    // the 2 h in the texts.
    info.applyBilling({{Category::filming, 5400}});
    EXPECT_DOUBLE_EQ(info.billFilm, 4.0 / 3.0);
    const ProjectCost hourly(info, {{Category::filming, 5400}});
    const PhaseLine& l = hourly.lines[0];
    EXPECT_EQ(l.unit(), "hours");
    EXPECT_DOUBLE_EQ(l.billed(), 2.0);
    EXPECT_TRUE(l.isRounded());
    EXPECT_EQ(l.billedText(), "billed as 2h");
    EXPECT_EQ(hourly.roundingNote(), fmtHM(5400) + " billed as 2h");
    EXPECT_EQ(hourly.roundingTag(), QStringLiteral("billed 2h"));
    EXPECT_FALSE(ProjectCost(postQuote(0, 50), {{Category::editing, 3600}}).roundingNote());
}

TEST_F(CostModel, ExtrasCountTowardTheTotal) {
    ProjectInfo info = postQuote(0, 50);
    info.extras = 30;
    info.extrasCount = 2;
    const ProjectCost cost(info, {{Category::editing, 3600}});
    EXPECT_DOUBLE_EQ(cost.totalToCharge(), 80);
    EXPECT_TRUE(cost.hasExtras());
    // Extras are recognized by their count, so one that costs nothing still makes the project
    // show.
    info.extras = 0;
    info.extrasCount = 1;
    EXPECT_TRUE(ProjectCost(info, {}).hasExtras());
    EXPECT_TRUE(ProjectCost(info, {}).shows());
}

TEST_F(CostModel, PhaseTotals) {
    const std::map<Category, double> cats{{Category::preprod, 120}, {Category::filming, 30000}};
    // The flag decides which field takes the 30000 s of filming. By the hour, the day count passed
    // in is dropped, as the 3.0 below shows, and the total keeps no days until one that has them
    // is added.
    PhaseTotals byDay(cats, true, 1.0);
    EXPECT_EQ(byDay.filmDaySecs, 30000);
    EXPECT_EQ(byDay.filmHourSecs, 0);
    EXPECT_EQ(byDay.filmDays, 1.0);
    EXPECT_EQ(byDay.preText(), fmtHM(120));

    PhaseTotals hourly(cats, false, 3.0);
    EXPECT_EQ(hourly.filmHourSecs, 30000);
    EXPECT_FALSE(hourly.filmDays);

    PhaseTotals sum;
    sum.add(hourly);
    EXPECT_FALSE(sum.filmDays);
    sum.add(byDay);
    EXPECT_EQ(sum.filmDays, 1.0);

    PhaseTotals chips;
    // A day count of 0 beside 30000 s of day-billed filming still reads as one day, and hourly
    // filming is appended after it.
    chips.filmDays = 0.0;
    chips.filmDaySecs = 30000;
    chips.filmHourSecs = 4000;
    EXPECT_EQ(chips.filmText(), fmtDays(1.0) + " + " + fmtHM(4000));
    EXPECT_TRUE(PhaseTotals().isEmpty());
    EXPECT_FALSE(PhaseTotals().filmText());
    EXPECT_FALSE(PhaseTotals().preText());
}
