// Earned money today, this week and in the period, projects without a rate, and
// today's projects.

#include "model_fixture.h"

namespace {
// A 3,100 fee a month (100 a day in March) from the start of `first` to the end of `last`.
Retainer feeFor(double first, double last) {
    Retainer r;
    r.fee = 3100;
    r.start = first;
    r.end = last;
    return r;
}
// A client of its own on that retainer, with "Ret" its project.
qint64 retainRet(Store& store, const QString& client, const Retainer& r) {
    const qint64 id = *store.addClient(client, 0);
    store.setRetainer(id, r);
    store.setProjectClient("Ret", id);
    return id;
}
}  // namespace

TEST_F(ModelTest, OneMoneyRuleForTodayTheWeekAndThePeriod) {
    const double nine = at(2026, 3, 18, 9);
    store->setBudget("Rated", 0, 60, 0);
    PhaseQuote q;
    q.preOn = true;
    q.preRate = 30;
    store->setPhases("Rated", q);
    seg("Rated", Category::editing, nine, 7200);
    seg("Rated", Category::preprod, nine + 7200, 3600);
    // A hand-added entry with its own price.
    store->addManual("Rated", Category::admin, at(2026, 3, 18, 6), at(2026, 3, 18, 7), "", 50,
                     false, std::nullopt);
    store->saveExtra(extraOf("Rated", 25, nine));
    // An ignored and a default-named project with rates.
    store->setBudget("Hidden", 0, 100, 0);
    seg("Hidden", Category::editing, nine, 3600);
    store->setIgnored("Hidden", true);
    store->setBudget("Untitled Project", 0, 100, 0);
    seg("Untitled Project", Category::editing, nine, 3600);

    model->setPeriod(Period::today);
    // The listed projects only; the priced admin hour counts once, at its own price; the extra.
    const double rated = 2 * 60 + 1 * 30 + 50 + 25;
    EXPECT_NEAR(model->earnedToday(), rated, 1e-6);
    EXPECT_NEAR(model->earnedWeek(), rated, 1e-6);
    EXPECT_NEAR(model->earnedPeriod(), rated, 1e-6);
    const double hourly = rated;

    // Today's projects: post-production seconds only, money with pre-production.
    EXPECT_EQ(model->todayTotal(), 7200 + 3600);
    ASSERT_EQ(model->todayProjects().size(), 1u);
    const ProjectStat& s = model->todayProjects()[0];
    EXPECT_EQ(s.name, "Rated");
    EXPECT_EQ(s.seconds, 7200 + 3600);
    EXPECT_EQ(s.cats, (CatSeconds{{Category::editing, 7200}, {Category::admin, 3600}}));
    EXPECT_NEAR(s.money, hourly, 1e-6);
    EXPECT_EQ(s.total, 0);
    EXPECT_FALSE(s.isRetainer);
}

TEST_F(ModelTest, TodaysProjectsLiveFirstThenLongest) {
    const double nine = at(2026, 3, 18, 9);
    seg("Short", Category::editing, nine, 60);
    seg("Long", Category::editing, nine, 600);
    seg("Mid", Category::editing, nine, 300);
    seg("Yesterday", Category::editing, at(2026, 3, 17, 9), 3000);
    goLive("Short");
    model->refresh();
    QStringList names;
    for (const ProjectStat& s : model->todayProjects()) names << s.name;
    EXPECT_EQ(names, QStringList({"Short", "Long", "Mid"}));
    EXPECT_TRUE(model->todayProjects()[0].isLive);
}

TEST_F(ModelTest, RetainerFeesByDaysWorked) {
    const qint64 client = *store->addClient("Retained", 90);
    Retainer r;
    r.fee = 3100;
    r.amount = 10;
    r.daysPerYear = false;
    r.start = at(2026, 3, 1);
    r.end = at(2026, 3, 31);
    store->setRetainer(client, r);
    store->setBudget("Ret", 0, 80, 0);
    store->setProjectClient("Ret", client);
    seg("Ret", Category::editing, at(2026, 3, 16, 9), 7200);
    seg("Ret", Category::editing, at(2026, 3, 17, 9), 7200);

    model->setPeriod(Period::month);
    // Two worked days of a 31-day month; the project's own rate is zeroed.
    EXPECT_NEAR(model->earnedPeriod(), 200, 1e-6);
    EXPECT_EQ(model->projectInfos().at("Ret").rate, 0);
    EXPECT_EQ(model->withoutRate(), 0);  // retainer clients never count
    // This week and today count the days worked too: Monday and Tuesday, not today.
    EXPECT_NEAR(model->earnedWeek(), 200, 1e-6);
    EXPECT_NEAR(model->earnedToday(), 0, 1e-6);
    ASSERT_EQ(model->rows().size(), 1u);
    EXPECT_EQ(model->rows()[0].cost.usedMoney(), 0);
}

TEST_F(ModelTest, RetainerEndsWithItsLastDay) {
    retainRet(*store, "Short term", feeFor(at(2026, 3, 1), at(2026, 3, 10)));  // the last day is 10 March
    seg("Ret", Category::editing, at(2026, 3, 10, 9), 3600);
    seg("Ret", Category::editing, at(2026, 3, 11, 9), 3600);  // the day after the term
    model->setPeriod(Period::month);
    EXPECT_NEAR(model->earnedPeriod(), 100, 1e-6);
}

// A retainer in the middle of a longer history: on every tab only the days of its term are paid,
// whatever was worked before it began or after it ended.
TEST_F(ModelTest, RetainerPaysTheDaysOfItsTermAmongOtherYears) {
    const qint64 client = retainRet(*store, "Midway", feeFor(at(2026, 3, 5), at(2026, 3, 10)));
    for (const double day : {at(2024, 6, 3), at(2026, 2, 20), at(2026, 3, 4), at(2026, 3, 5), at(2026, 3, 10),
                             at(2026, 3, 11), at(2026, 3, 17)})
        seg("Ret", Category::editing, day + 9 * 3600, 3600);
    seg("Ret", Category::editing, at(2026, 3, 4, 22), 4 * 3600);  // into the first day
    const struct {
        Period period;
        double earned;
    } cases[] = {{Period::all, 200}, {Period::month, 200}, {Period::week, 0}, {Period::today, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(rawValue(c.period).toStdString());
        model->setPeriod(c.period);
        EXPECT_NEAR(model->earnedPeriod(), c.earned, 1e-6);
    }

    // A term that holds today: today is paid once worked, and only then.
    store->setRetainer(client, feeFor(at(2026, 3, 1), at(2026, 3, 31)));
    model->setPeriod(Period::all);
    EXPECT_NEAR(model->earnedPeriod(), 5 * 100, 1e-6);  // 4, 5, 10, 11 and 17 March
    EXPECT_NEAR(model->earnedToday(), 0, 1e-6);
    seg("Ret", Category::editing, clock - 3600, 1800);
    model->refresh();
    EXPECT_NEAR(model->earnedPeriod(), 6 * 100, 1e-6);
    EXPECT_NEAR(model->earnedToday(), 100, 1e-6);
}

// 29 March 2026 has 23 hours in Europe/Berlin: a term ending that day is over at midnight.
TEST_F(ModelTest, RetainerLastDayOfTwentyThreeHours) {
    clock = at(2026, 3, 31, 12);
    makeModel();
    const Retainer r = feeFor(at(2026, 3, 1), at(2026, 3, 29));
    retainRet(*store, "Spring", r);
    seg("Ret", Category::editing, at(2026, 3, 30, 9), 3600);  // only after the term
    model->setPeriod(Period::month);
    EXPECT_NEAR(model->earnedPeriod(), 0, 1e-6);

    // The fee over 29–31 March: one day of the term lies inside.
    EXPECT_NEAR(AppModel::retainerIncome(r, at(2026, 3, 29), at(2026, 4, 1)), 100, 1e-6);
    EXPECT_NEAR(AppModel::retainerIncome(r, at(2026, 3, 30), at(2026, 4, 1)), 0, 1e-6);
}

TEST_F(ModelTest, ProjectsWithoutRate) {
    const double nine = at(2026, 3, 17, 9);
    seg("Free", Category::editing, nine, 7200);
    seg("Free", Category::preprod, nine, 7200);  // a second line without rate
    seg("Blip", Category::editing, nine, 20);    // under 0.01 h
    store->setBudget("Rated", 0, 50, 0);
    seg("Rated", Category::editing, nine, 7200);
    model->setPeriod(Period::week);
    EXPECT_EQ(model->withoutRate(), 1);
}

TEST_F(ModelTest, SessionMoneyOnlySinceFirstSighting) {
    const double nine = at(2026, 3, 18, 9);
    store->setBudget("A", 0, 60, 0);
    seg("A", Category::editing, nine, 3600);
    seg("A", Category::editing, nine + 3600, 3600);
    store->saveExtra(extraOf("A", 40, nine));
    TrackerStatus s;
    s.session = {{"A", nine + 3600}};
    model->setStatus(s);
    model->setPeriod(Period::session);
    EXPECT_NEAR(model->earnedPeriod(), 60, 1e-6);  // no extras in the session
    model->setPeriod(Period::today);
    EXPECT_NEAR(model->earnedPeriod(), 160, 1e-6);
}
