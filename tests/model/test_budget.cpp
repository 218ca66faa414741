// Budget summaries, the over-budget latch and the 80 % / 100 % warnings.

#include "model_fixture.h"

// Works on the single live project "Cut": setUpLive gives it a budget, work adds time, and a
// refresh of the model then judges the total. The stored level and the notices sent are checked
// separately, since a level can be stored without a notice.
class BudgetTest : public ModelTest {
protected:
    // Budget hours for the live project "Cut", which gets `hours` of editing so far.
    void setUpLive(double budgetHours, int warned = 0) {
        store->setBudget("Cut", budgetHours, 50, warned);
        goLive("Cut");
    }
    // Segments are laid end to end from `cursor`, so they never overlap and the hours simply add
    // up.
    void work(double hours) {
        seg("Cut", Category::editing, cursor, hours * 3600);
        cursor += hours * 3600;
    }
    // Needs an existing record, so setUpLive has to run first.
    int warned() { return store->projectInfo("Cut")->warned; }

    double cursor = at(2026, 3, 1, 8);
};

TEST_F(BudgetTest, WarningsGoUpOnceEach) {
    setUpLive(10);
    work(7.9);
    model->refresh();
    EXPECT_EQ(warned(), 0);
    EXPECT_TRUE(fake.budgetNotices.empty());

    work(0.1);  // 8.0 h
    model->refresh();
    EXPECT_EQ(warned(), 80);
    ASSERT_EQ(fake.budgetNotices.size(), 1u);
    EXPECT_EQ(fake.budgetNotices[0].project, "Cut");
    EXPECT_EQ(fake.budgetNotices[0].level, 80);
    EXPECT_EQ(fake.budgetNotices[0].budget, *model->liveBudget());

    work(2.0);  // 10.0 h
    model->refresh();
    EXPECT_EQ(warned(), 100);
    ASSERT_EQ(fake.budgetNotices.size(), 2u);
    EXPECT_EQ(fake.budgetNotices[1].level, 100);

    // The total is unchanged and level 100 is already stored, so another refresh sends nothing.
    clock += 1;
    model->refresh();
    EXPECT_EQ(fake.budgetNotices.size(), 2u);
}

// Goes from 5 h to 12 h of 10 h between two refreshes, so the 80 level is passed without a notice
// of its own.
TEST_F(BudgetTest, JumpPastTheBudgetSendsOnlyTheFullWarning) {
    setUpLive(10);
    work(5);
    model->refresh();
    work(7);
    model->refresh();
    ASSERT_EQ(fake.budgetNotices.size(), 1u);
    EXPECT_EQ(fake.budgetNotices[0].level, 100);
}

TEST_F(BudgetTest, LevelsAreStoredWithNotificationsOffOrDuringTheTour) {
    Settings::shared().setNotifyBudget(false);
    setUpLive(10);
    work(8.5);
    model->refresh();
    EXPECT_EQ(warned(), 80);
    EXPECT_TRUE(fake.budgetNotices.empty());

    Settings::shared().setNotifyBudget(true);
    model->refresh();  // the level already passed is not sent later
    EXPECT_TRUE(fake.budgetNotices.empty());

    // 10.5 h of 10 h now passes the full level, which the tour stores but does not announce.
    model->setDemo(true);
    work(2);
    model->refresh();
    EXPECT_EQ(warned(), 100);
    EXPECT_TRUE(fake.budgetNotices.empty());
}

TEST_F(BudgetTest, NoWarningForCompletedOrPostOffOrPreProductionOnly) {
    setUpLive(1);
    PhaseQuote q;
    q.postOn = false;
    store->setPhases("Cut", q);
    work(2);
    model->refresh();
    EXPECT_EQ(warned(), 0);

    // Post-production is switched back on and the project completed before the same refresh, so
    // the completion alone holds the warning back.
    q.postOn = true;
    store->setPhases("Cut", q);
    store->setCompleted("Cut", clock);
    model->refresh();
    EXPECT_EQ(warned(), 0);

    store->setBudget("Prep", 1, 50, 0);
    // Four hours against a budget of one, but preprod and filming time does not count towards it.
    seg("Prep", Category::preprod, cursor, 7200);
    seg("Prep", Category::filming, cursor, 7200);
    goLive("Prep");
    model->refresh();
    EXPECT_EQ(store->projectInfo("Prep")->warned, 0);
    EXPECT_FALSE(store->projectInfo("Prep")->overAt);
    EXPECT_TRUE(fake.budgetNotices.empty());
}

TEST_F(ModelTest, BudgetSummaryNeedsHoursOrRate) {
    const double nine = at(2026, 3, 18, 9);
    store->setBudget("Neither", 0, 0, 0);
    seg("Neither", Category::editing, nine, 3600);
    store->setBudget("RateOnly", 0, 40, 0);
    seg("RateOnly", Category::editing, nine, 3600);
    model->refresh();
    EXPECT_FALSE(row("Neither")->budget);
    ASSERT_TRUE(row("RateOnly")->budget);
    EXPECT_EQ(row("RateOnly")->budget->hours, 0);
    // With a budget of zero hours the fraction is 0 and not a division by zero.
    EXPECT_EQ(row("RateOnly")->budget->fraction(), 0);
}

// The limit is exclusive: 10.0001 h exactly does not latch, while 10.0002 h, 0.36 s more, does.
TEST_F(ModelTest, OverBudgetLatch) {
    struct Case {
        const char* name;
        double usedSeconds;
        bool latched;
    };
    // 10 h budgets; the latch needs more than 10.0001 h.
    const Case cases[] = {
        {"Over", 10.0002 * 3600, true},
        {"Tolerance", 10.00005 * 3600, false},
        {"Edge", 10.0001 * 3600, false},
    };
    double t = at(2026, 3, 1, 6);
    for (const Case& c : cases) {
        store->setBudget(c.name, 10, 50, 0);
        seg(c.name, Category::editing, t, c.usedSeconds);
    }
    // Each has 12 h on a 10 h budget and would latch if it were not completed, ignored or without
    // post-production.
    for (const char* name : {"Done", "Skipped", "PostOff"}) {
        store->setBudget(name, 10, 50, 0);
        seg(name, Category::editing, t, 12 * 3600);
    }
    store->setCompleted("Done", t);
    store->setIgnored("Skipped", true);
    PhaseQuote off;
    off.postOn = false;
    store->setPhases("PostOff", off);

    // Changing the period also recalculates, so the latch is set here without a call to refresh().
    model->setPeriod(Period::all);
    for (const Case& c : cases) {
        EXPECT_EQ(store->projectInfo(c.name)->overAt.has_value(), c.latched) << c.name;
        EXPECT_EQ(model->projectInfos().at(c.name).overAt.has_value(), c.latched) << c.name;
    }
    EXPECT_EQ(store->projectInfo("Over")->overAt, std::optional<double>(clock));
    ASSERT_TRUE(row("Over") && row("Over")->budget);
    EXPECT_TRUE(row("Over")->budget->wasOver);  // the same run already sees it
    for (const char* name : {"Done", "Skipped", "PostOff"})
        EXPECT_FALSE(store->projectInfo(name)->overAt) << name;

    // Once set it stays, also when the budget is raised.
    store->setBudget("Over", 100, 50, 0);
    // The clock moves so that a latch written anew would carry a different time from the first
    // one.
    clock += 60;
    model->refresh();
    EXPECT_EQ(store->projectInfo("Over")->overAt, std::optional<double>(clock - 60));
    ASSERT_TRUE(row("Over") && row("Over")->budget);
    // About 10 h of 100 h are used, so it is the latch and not the current total that reports the
    // project as over.
    EXPECT_TRUE(row("Over")->budget->isOver());

    // No latch during the tour.
    model->setDemo(true);
    store->setBudget("Later", 1, 50, 0);
    seg("Later", Category::editing, t, 7200);
    model->refresh();
    EXPECT_FALSE(store->projectInfo("Later")->overAt);
}
