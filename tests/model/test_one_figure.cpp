// One quantity, one value: a project's money, hours and days worked, today's earnings and
// the billing date are the same on the tracker page, the live card, the tray popover, the
// project page, the stats and clients pages, the CSV and the PDF overview. A filming day that
// has not begun is planned, not worked.

#include "model/billing_step.h"
#include "report/report_data.h"
#include "model_fixture.h"

#include "store/cost_model.h"

namespace {

// A store named tracker.db, so billed time is rounded as in the application's own database.
class OneFigureTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        model.reset();
        store = std::make_unique<Store>(TestEnv::freshDir(QStringLiteral("one-figure")) +
                                        QStringLiteral("/tracker.db"));
        store->setClock([this] { return clock; });
        makeModel();
    }

    // The CSV's last field of the row that starts with `first`, as a number.
    double csvAmount(const QString& project, const QString& first) {
        for (const QString& line : store->csv(project).split(QStringLiteral("\r\n")))
            if (line.startsWith(first + QLatin1Char(';')))
                return line.section(QLatin1Char(';'), -1).replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
        ADD_FAILURE() << "no CSV row " << first.toStdString();
        return -1;
    }

    const ProjectStat* statIn(const std::vector<ProjectStat>& list, const QString& name) {
        for (const ProjectStat& s : list)
            if (s.name == name) return &s;
        return nullptr;
    }
};

}  // namespace

TEST_F(OneFigureTest, EveryPageShowsTheSameFigures) {
    const QString kestrel = QStringLiteral("Kestrel Bay"), harbour = QStringLiteral("Harbour Cut");
    const double today = at(2026, 3, 18), tomorrow = at(2026, 3, 19);
    const qint64 norda = *store->addClient("Norda", 0);

    // Filming by the day at 650, post-production at 60 an hour; shoot dates today and tomorrow.
    store->setBudget(kestrel, 0, 60, 0);
    PhaseQuote q;
    q.filmOn = true;
    q.filmByDay = true;
    q.filmRate = 650;
    store->setPhases(kestrel, q);
    store->setProjectClient(kestrel, norda);
    store->addManual(kestrel, Category::filming, at(2026, 3, 18, 9), at(2026, 3, 18, 17), "", 0, true, std::nullopt);
    store->addManual(kestrel, Category::filming, at(2026, 3, 19, 9), at(2026, 3, 19, 17), "", 0, true, std::nullopt);
    seg(kestrel, Category::editing, at(2026, 3, 16, 10), 2 * 3600);
    seg(kestrel, Category::editing, at(2026, 3, 18, 7), 3600);
    // A call today at a rate of its own, and an extra today.
    store->addManual(kestrel, Category::admin, at(2026, 3, 18, 8), at(2026, 3, 18, 8, 30), "", 30, false,
                     std::nullopt);
    store->saveExtra(extraOf(kestrel, 40, at(2026, 3, 18, 8)));

    // A finished project of the same client: completed, invoiced and paid; today an hour.
    store->setBudget(harbour, 0, 80, 0);
    store->setProjectClient(harbour, norda);
    seg(harbour, Category::color, at(2026, 3, 2, 9), 5 * 3600);
    seg(harbour, Category::editing, at(2026, 3, 18, 6), 1800);
    store->saveExtra(extraOf(harbour, 120, at(2026, 3, 2, 12)));
    store->setCompleted(harbour, at(2026, 3, 4, 18));
    store->setInvoiced(harbour, at(2026, 3, 6, 10));
    store->setPaid(harbour, at(2026, 3, 12, 10));

    // Elapsed at noon: 3 of today's 8 filming hours (every window ends a second after now).
    const double filmDaysNow = (3 * 3600 + 1) / (8 * 3600.0);

    goLive(kestrel);
    model->setPeriod(Period::all);
    // The client page, then the project page (opened from the stats page).
    model->setSection(AppSection::clients);
    model->setClientSel(norda);
    model->refreshInsights(true);
    ASSERT_TRUE(model->clientDetail());
    const ClientDetailData client = *model->clientDetail();
    const ClientProjectExtras panel = model->clientProjectExtras(kestrel);
    model->setSection(AppSection::stats);
    model->setStatsProjectName(kestrel);
    model->refresh();

    // The project's money: card, live card, project page, client panel and row, CSV, PDF.
    ASSERT_NE(row(kestrel), nullptr);
    const ProjectRow cardRow = *row(kestrel);
    const ProjectRow* card = &cardRow;
    ASSERT_TRUE(model->statsProject());
    const StatsProjectData page = *model->statsProject();
    const ReportData pdf = reportData(*store, kestrel, clock);
    const ProjectStat* clientRow = statIn(client.projects, kestrel);
    ASSERT_NE(clientRow, nullptr);

    const double used = card->cost.usedMoney();
    EXPECT_NEAR(model->liveEarned(), used, 1e-9);
    EXPECT_NEAR(page.cost.usedMoney(), used, 1e-9);
    EXPECT_NEAR(panel.cost.usedMoney(), used, 1e-9);
    EXPECT_NEAR(pdf.cost.usedMoney(), used, 1e-9);
    EXPECT_NEAR(page.cost.totalToCharge(), card->cost.totalToCharge(), 1e-9);
    EXPECT_NEAR(clientRow->money, card->cost.totalToCharge(), 1e-9);
    EXPECT_NEAR(csvAmount(kestrel, "Total to charge"), card->cost.totalToCharge(), 0.005);
    EXPECT_NEAR(pdf.cost.totalToCharge(), card->cost.totalToCharge(), 1e-9);

    // Tomorrow is planned: not in the filming days, the days worked, the hours, or "edited".
    const auto filming = [](const ProjectCost& c) {
        for (const PhaseLine& l : c.lines)
            if (l.category == Category::filming) return l.used;
        return -1.0;
    };
    EXPECT_NEAR(filming(card->cost), filmDaysNow, 1e-9);
    EXPECT_NEAR(filming(page.cost), filmDaysNow, 1e-9);
    EXPECT_NEAR(filming(pdf.cost), filmDaysNow, 1e-9);
    EXPECT_EQ(model->liveFilmText(), page.phases.filmText().value_or(QString()));
    EXPECT_EQ(page.dayCount, 2);  // Monday and today
    EXPECT_EQ(page.lastDay, today);
    EXPECT_EQ(pdf.dayCount, 2);
    ASSERT_FALSE(pdf.days.empty());
    EXPECT_EQ(pdf.days.back().day, today);
    EXPECT_EQ(page.cats, pdf.cats);
    EXPECT_EQ(page.cats, panel.cats);
    EXPECT_LE(card->lastEdited, clock + 1);
    EXPECT_EQ(page.days.count(tomorrow), 0u);

    // The money of today: the tracker's summary, the popover's figure and its list agree.
    model->setPeriod(Period::today);
    model->refresh();
    double listed = 0;
    for (const ProjectStat& s : model->todayProjects()) listed += s.money;
    EXPECT_NEAR(model->earnedToday(), listed, 1e-9);
    EXPECT_NEAR(model->earnedPeriod(), model->earnedToday(), 1e-9);
    ASSERT_NE(statIn(model->todayProjects(), kestrel), nullptr);
    const ProjectStat todayStat = *statIn(model->todayProjects(), kestrel);
    const ProjectStat* todayKestrel = &todayStat;
    // Today it earned its 3 filming hours, its hour of editing, the call at its own price
    // (half an hour at 30) and the extra.
    EXPECT_GT(todayKestrel->money, filmDaysNow * 650 + 60 + 15 + 40 - 1e-9);
    EXPECT_LT(todayKestrel->money, filmDaysNow * 650 + 2 * 60 + 15 + 40 + 1e-9);

    // A search: the summary's money is that of the listed projects only.
    model->setSearch(QStringLiteral("kestrel"));
    model->refresh();
    ASSERT_EQ(rowNames(), QStringList{kestrel});
    EXPECT_NEAR(model->earnedPeriod(), todayKestrel->money, 1e-9);
    model->setSearch(QString());

    // The week: the stats page's project and the tracker's week tab give one figure.
    model->setPeriod(Period::week);
    model->setSearch(QStringLiteral("harbour"));
    model->setStatsMode(StatsMode::week);
    model->refresh();
    model->refreshInsights(true);
    ASSERT_TRUE(model->stats());
    const ProjectStat* statsHarbour = statIn(model->stats()->projects, harbour);
    ASSERT_NE(statsHarbour, nullptr);
    EXPECT_NEAR(statsHarbour->money, model->earnedPeriod(), 1e-9);

    // The client page's row names the step the card shows, with its date.
    const ProjectStat* harbourRow = statIn(client.projects, harbour);
    ASSERT_NE(harbourRow, nullptr);
    EXPECT_EQ(harbourRow->step, BillingStep::paid);
    EXPECT_EQ(harbourRow->stepAt, at(2026, 3, 12, 10));
}
