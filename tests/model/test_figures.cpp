// Every place that shows one project's money agrees: the tracker card, the live project, the
// project page, the CSV, the PDF overview and the earnings, on a store that rounds billed time as the
// application's own database does.

#include "report/report_data.h"
#include "model_fixture.h"

#include "store/cost_model.h"

namespace {

// A model on a store named tracker.db, so billing rounding applies (default step 60, grace 15).
class RoundingModelTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        model.reset();
        store = std::make_unique<Store>(TestEnv::freshDir(QStringLiteral("model-rounding")) +
                                        QStringLiteral("/tracker.db"));
        ASSERT_TRUE(store->rounds());
        store->setClock([this] { return clock; });
        makeModel();
    }

    // The CSV's cost row of a phase, e.g. "Filming;0,00;1,00;1,00;days;400,00;0,00;400,00".
    QString csvLine(const QString& project, const QString& phase) {
        for (const QString& line : store->csv(project).split(QStringLiteral("\r\n")))
            if (line.startsWith(phase + QLatin1Char(';'))) return line;
        return {};
    }

    // The billed amount (last field) of a CSV cost row, as a number.
    static double lastAmount(const QString& line) {
        return line.section(QLatin1Char(';'), -1).replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
    }
};

}  // namespace

TEST_F(RoundingModelTest, FilmingIsPricedAlikeEverywhere) {
    struct Case {
        const char* name;
        bool projectByDay;
        double rate;
        double hours;        // length of the one filming entry
        bool entryByDay;
        std::optional<double> days;
        double expected;     // the filming money
    } cases[] = {
        {"Billed days set", true, 400, 6, true, 1.0, 400},
        // Filming added by the hour is no shoot day: it bills no day of a by-day project.
        {"Entered by the hour", true, 400, 8, false, std::nullopt, 0},
        {"Length in days", true, 400, 12, true, std::nullopt, 600},
        {"Hourly filming", false, 50, 1.5, false, std::nullopt, 100},  // 1h 30m bills 2h
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromLatin1(c.name);
        PhaseQuote q;
        q.filmOn = true;
        q.filmByDay = c.projectByDay;
        q.filmRate = c.rate;
        q.postOn = false;
        store->setPhases(name, q);
        const double start = at(2026, 3, 16, 8);
        store->addManual(name, Category::filming, start, start + c.hours * 3600, "", 0, c.entryByDay, c.days);

        model->setPeriod(Period::all);
        goLive(name);
        model->setStatsProjectName(name);
        model->refresh();

        const ProjectRow* card = row(name);
        ASSERT_NE(card, nullptr);
        EXPECT_NEAR(card->cost.usedMoney(), c.expected, 1e-9);
        ASSERT_TRUE(model->liveCost());
        EXPECT_NEAR(model->liveCost()->usedMoney(), c.expected, 1e-9);
        ASSERT_TRUE(model->statsProject());
        EXPECT_NEAR(model->statsProject()->cost.usedMoney(), c.expected, 1e-9);
        EXPECT_NEAR(lastAmount(csvLine(name, "Filming")), c.expected, 1e-9);
        EXPECT_NEAR(lastAmount(csvLine(name, "Total to charge")), c.expected, 1e-9);
        // The PDF overview's cost.
        EXPECT_NEAR(reportData(*store, name, at(2026, 12, 31, 0)).cost.usedMoney(), c.expected, 1e-9);
        EXPECT_NEAR(model->earnedPeriod(), c.expected, 1e-9);
        EXPECT_NEAR(model->earnedWeek(), c.expected, 1e-9);
        // The same days on the phase chips of the card and the page.
        if (c.projectByDay) {
            EXPECT_EQ(card->phases.filmText(), model->statsProject()->phases.filmText());
            EXPECT_EQ(model->liveFilmText(), card->phases.filmText().value_or(QString()));
        }
        store->removeProject(name, false);
    }
}

// Only the entries billed by the day are shoot days; hours added by the hour add none.
TEST_F(RoundingModelTest, FilmingEntriesBilledByTheHourAddNoDays) {
    PhaseQuote q;
    q.filmOn = true;
    q.filmRate = 400;
    q.postOn = false;
    store->setPhases("Shoot", q);
    store->addManual("Shoot", Category::filming, at(2026, 3, 16, 8), at(2026, 3, 16, 14), "", 0, true, 1.0);
    store->addManual("Shoot", Category::filming, at(2026, 3, 17, 9), at(2026, 3, 17, 17), "", 0, false,
                     std::nullopt);
    model->setPeriod(Period::all);
    model->setStatsProjectName(QStringLiteral("Shoot"));
    model->refresh();
    ASSERT_NE(row("Shoot"), nullptr);
    EXPECT_NEAR(row("Shoot")->cost.usedMoney(), 400, 1e-9);
    EXPECT_NEAR(model->statsProject()->cost.usedMoney(), 400, 1e-9);
    EXPECT_EQ(csvLine("Shoot", "Filming"), "Filming;0,00;1,00;1,00;days;400,00;0,00;400,00");
}

TEST_F(RoundingModelTest, EarnedPricesEachSecondOnce) {
    struct Case {
        const char* name;
        Category category;
        bool byDay;
        double entryRate;
        std::optional<double> days;
        double expected;
    } cases[] = {
        // An admin hour at its own 50 on a project of 60 an hour.
        {"Admin", Category::admin, false, 50, std::nullopt, 50},
        // A filming day at its own 400 on a project of 400 a day.
        {"Shoot", Category::filming, true, 400, 1.0, 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromLatin1(c.name);
        store->setBudget(name, 0, 60, 0);
        PhaseQuote q;
        q.filmOn = true;
        q.filmRate = 400;
        store->setPhases(name, q);
        store->addManual(name, c.category, at(2026, 3, 18, 9), at(2026, 3, 18, 10), "", c.entryRate, c.byDay,
                         c.days);
        model->refresh();
        EXPECT_NEAR(model->earnedToday(), c.expected, 1e-9);
        EXPECT_NEAR(model->earnedWeek(), c.expected, 1e-9);
        store->removeProject(name, false);
    }
}

TEST_F(RoundingModelTest, EarnedKeepsTheUnpricedTimeOfAPricedProject) {
    store->setBudget("Mixed", 0, 60, 0);
    seg("Mixed", Category::editing, at(2026, 3, 18, 8), 1800);
    store->addManual("Mixed", Category::editing, at(2026, 3, 18, 9), at(2026, 3, 18, 10), "", 50, false,
                     std::nullopt);
    model->refresh();
    // 1h 30m of editing bills 2h: the priced hour at its own 50, the rest at the project's 60
    // with the project's billing factor (4/3): 0.5 h × 4/3 × 60 = 40.
    EXPECT_NEAR(model->earnedToday(), 90, 1e-9);
}

TEST_F(RoundingModelTest, RebillingBudgetLatchAndEarningsFollowTheRounding) {
    store->setBudget("Cut", 1, 100, 0);
    // 40 minutes of post-production bill one hour as one total, not two.
    seg("Cut", Category::editing, at(2026, 3, 18, 9), 1200);
    seg("Cut", Category::color, at(2026, 3, 18, 10), 1200);
    model->setPeriod(Period::today);
    model->refresh();
    EXPECT_DOUBLE_EQ(model->projectInfos().at("Cut").billPost, 1.5);
    ASSERT_NE(row("Cut"), nullptr);
    ASSERT_TRUE(row("Cut")->budget);
    EXPECT_NEAR(row("Cut")->budget->usedHours, 1.0, 1e-9);
    EXPECT_NEAR(row("Cut")->cost.usedMoney(), 100, 1e-9);
    EXPECT_NEAR(model->earnedToday(), 100, 1e-9);
    EXPECT_NEAR(model->earnedPeriod(), 100, 1e-9);
    EXPECT_FALSE(model->projectInfos().at("Cut").overAt);

    // 70 minutes still bill one hour (10 minutes are within the grace): not over.
    seg("Cut", Category::editing, at(2026, 3, 18, 11), 1800);
    model->refresh();
    EXPECT_FALSE(model->projectInfos().at("Cut").overAt);
    EXPECT_NEAR(model->earnedToday(), 100, 1e-9);

    // 80 minutes bill two hours: over the one-hour budget, and latched.
    seg("Cut", Category::audio, at(2026, 3, 18, 11, 45), 600);
    model->refresh();
    EXPECT_TRUE(model->projectInfos().at("Cut").overAt);
    EXPECT_TRUE(store->projectInfo("Cut")->overAt);
    EXPECT_NEAR(model->earnedToday(), 200, 1e-9);
    EXPECT_NEAR(row("Cut")->budget->usedHours, 2.0, 1e-9);
}
