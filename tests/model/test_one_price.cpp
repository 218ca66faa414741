// One price per project: the project page, the PDF overview, the CSV, the client page and the
// Clients list, the statistics and the tracker cards price a project's time by one rule. A
// client's retainer pays only for the time inside its term; film days are counted once.

#include "history_generator.h"
#include "report/report_data.h"
#include "model_fixture.h"

#include "store/cost_model.h"

#include <cmath>

namespace {

class OnePriceTest : public ModelTest {
protected:
    // A store named tracker.db, so billed time is rounded as in the application's own database.
    void useRoundingStore(const QString& folder) {
        model.reset();
        store = std::make_unique<Store>(TestEnv::freshDir(folder) + QStringLiteral("/tracker.db"));
        store->setClock([this] { return clock; });
        makeModel();
    }

    QStringList csvLines(const QString& project) { return store->csv(project).split(QStringLiteral("\r\n")); }

    // The CSV's row that starts with `first` (a phase, "Total to charge"), or empty.
    QString csvRow(const QString& project, const QString& first) {
        for (const QString& line : csvLines(project))
            if (line.startsWith(first + QLatin1Char(';'))) return line;
        return {};
    }

    static double lastAmount(const QString& line) {
        return line.section(QLatin1Char(';'), -1).replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
    }

    // The project page's cost as the page reads it from the model.
    ProjectCost pageCost(const QString& project) {
        model->setStatsProjectName(project);
        model->refresh();
        EXPECT_TRUE(model->statsProject());
        return model->statsProject() ? model->statsProject()->cost : ProjectCost();
    }

    // The client page's money of one project (its row in the client's project list).
    std::optional<double> clientPageMoney(qint64 client, const QString& project) {
        model->setClientSel(client);
        model->refreshInsights(true);
        if (!model->clientDetail()) return std::nullopt;
        for (const ProjectStat& p : model->clientDetail()->projects)
            if (p.name == project) return p.money;
        return std::nullopt;
    }
};

bool sameCent(double a, double b) { return std::abs(a - b) < 0.005; }

}  // namespace

// Every project of the benchmark generator's one-year history: the page's total to charge, the
// PDF overview's, the CSV's "Total to charge", the client page's and the Clients list's money
// are one figure; every client's row on the Clients list says what its own page says.
TEST_F(OnePriceTest, EveryProjectOfAYearHasOnePrice) {
    HistoryShape shape;
    clock = shape.now;
    useRoundingStore(QStringLiteral("one-price-year"));
    const HistoryFacts facts = generateHistory(*store, shape);
    ASSERT_GT(facts.projects, 30);
    store->setClock([this] { return clock; });

    model->setSection(AppSection::clients);
    model->setClientScope(ClientScope::all);
    // The page's data is built as the refresh builds it; one project's page is checked through
    // the refresh itself below.
    EXPECT_NEAR(pageCost(facts.liveProject).totalToCharge(),
                model->buildStatsProject(facts.liveProject, model->projectInfos(), {}, std::nullopt).cost.totalToCharge(),
                1e-9);
    model->setStatsProjectName(std::nullopt);
    model->setClientSel(std::nullopt);
    model->refreshInsights(true);
    const std::vector<ClientStat> rows = model->clientRows();
    ASSERT_FALSE(rows.empty());

    std::map<QString, std::optional<qint64>> clientOf;
    for (const auto& [name, info] : store->allProjectInfo()) clientOf[name] = info.clientID;

    int compared = 0, retained = 0;
    for (const ClientStat& row : rows) {
        SCOPED_TRACE(row.name.toStdString());
        model->setClientSel(row.id);
        model->refreshInsights(true);
        ASSERT_TRUE(model->clientDetail());
        const ClientDetailData detail = *model->clientDetail();
        // The Clients list's "All time" is the client's own page's "ALL TIME".
        EXPECT_TRUE(sameCent(row.money, detail.allMoney)) << row.money << " vs " << detail.allMoney;
        for (const ProjectStat& p : detail.projects) {
            SCOPED_TRACE(p.name.toStdString());
            // What the refresh publishes as the page's data (statsProject).
            const double page =
                model->buildStatsProject(p.name, model->projectInfos(), {}, std::nullopt).cost.totalToCharge();
            const double pdf = reportData(*store, p.name, clock).cost.totalToCharge();
            const double csv = lastAmount(csvRow(p.name, QStringLiteral("Total to charge")));
            EXPECT_TRUE(sameCent(page, pdf)) << page << " vs PDF " << pdf;
            EXPECT_TRUE(sameCent(page, p.money)) << page << " vs client page " << p.money;
            if (!csvRow(p.name, QStringLiteral("Total to charge")).isEmpty())
                EXPECT_TRUE(sameCent(page, csv)) << page << " vs CSV " << csv;
            else
                EXPECT_TRUE(sameCent(page, 0)) << page << " without a CSV cost section";
            ++compared;
            if (row.retainer) ++retained;
        }
    }
    EXPECT_GT(compared, 30);
    EXPECT_GT(retained, 0);

    // The statistics' lists of money waiting: each project's total to charge, as on its page.
    model->setSection(AppSection::stats);
    model->setStatsProjectName(std::nullopt);
    model->refreshInsights(true);
    ASSERT_TRUE(model->stats());
    const StatsSnapshot stats = *model->stats();
    int waiting = 0;
    for (const auto* list : {&stats.waitingList, &stats.notInvoiced})
        for (const WaitingProject& w : *list) {
            SCOPED_TRACE(w.name.toStdString());
            EXPECT_TRUE(sameCent(w.money, reportData(*store, w.name, clock).cost.totalToCharge()));
            ++waiting;
        }
    EXPECT_GT(waiting, 0);
}

// A retainer that began after one project's work and while another's ran: the first is priced
// at its own rate everywhere, the second only for its time before the term, alike everywhere.
TEST_F(OnePriceTest, ARetainerPaysOnlyForTheTimeInsideItsTerm) {
    const QString before = QStringLiteral("Brand film Before"), across = QStringLiteral("Documentary Across");
    const qint64 client = *store->addClient("Kessler", 100);
    for (const QString& p : {before, across}) {
        store->createProject(p, client);
        store->setBudget(p, 10, 100, 0);
    }
    seg(before, Category::editing, at(2026, 1, 12, 10), 2 * 3600);                 // €200
    seg(across, Category::editing, at(2026, 2, 24, 10), 3 * 3600);                 // €300
    seg(across, Category::color, at(2026, 3, 4, 10), 4 * 3600);                    // in the term
    store->addManual(across, Category::admin, at(2026, 3, 5, 9), at(2026, 3, 5, 11), "Extra call", 40, false,
                     std::nullopt);                                                // €80, out of scope
    Retainer r;
    r.fee = 1000;
    r.daysPerYear = false;
    r.amount = 20;
    r.start = at(2026, 3, 1);
    r.end = at(2026, 12, 31);
    store->setRetainer(client, r);

    struct Case {
        QString project;
        double expected;
    } cases[] = {{before, 200}, {across, 380}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.project.toStdString());
        const ProjectCost page = pageCost(c.project);
        EXPECT_NEAR(page.totalToCharge(), c.expected, 1e-6);
        EXPECT_NEAR(reportData(*store, c.project, clock).cost.totalToCharge(), c.expected, 1e-6);
        EXPECT_NEAR(lastAmount(csvRow(c.project, QStringLiteral("Total to charge"))), c.expected, 1e-6);
        EXPECT_NEAR(model->clientProjectExtras(c.project).cost.totalToCharge(), c.expected, 1e-6);
        model->setSection(AppSection::clients);
        EXPECT_NEAR(clientPageMoney(client, c.project).value_or(-1), c.expected, 1e-6);
        model->setSection(AppSection::tracker);
        model->setPeriod(Period::all);
        ASSERT_NE(row(c.project), nullptr);
        EXPECT_NEAR(row(c.project)->cost.totalToCharge(), c.expected, 1e-6);
    }
    // The project before the term keeps its quote in money; the one across it too, with the
    // time the retainer pays for left out of what is billed.
    EXPECT_NEAR(pageCost(before).quotedMoney(), 1000, 1e-6);
    const ProjectCost acrossCost = pageCost(across);
    ASSERT_FALSE(acrossCost.lines.empty());
    const PhaseLine& post = acrossCost.lines.back();
    EXPECT_NEAR(post.used, 9, 1e-9);
    EXPECT_NEAR(post.billed(), 5, 1e-9);  // 3 h before the term and the 2 h call at its own rate
    EXPECT_EQ(csvRow(across, QStringLiteral("Post-production")),
              "Post-production;10,00;9,00;5,00;hours;100,00;1000,00;380,00");

    // The statistics of each month price the same time the same way.
    model->setSection(AppSection::stats);
    model->setStatsProjectName(std::nullopt);
    const Measured feb = model->measure(at(2026, 2, 1), at(2026, 3, 1), model->projectInfos(),
                                        AppModel::retainers(store->clients()));
    const Measured mar = model->measure(at(2026, 3, 1), clock + 1, model->projectInfos(),
                                        AppModel::retainers(store->clients()));
    EXPECT_NEAR(feb.perProject.at(across).money, 300, 1e-6);
    EXPECT_NEAR(mar.perProject.at(across).money, 80, 1e-6);
    // Without the retainer every hour is priced at the rate, the call at its own.
    store->setRetainer(client, std::nullopt);
    EXPECT_NEAR(pageCost(across).totalToCharge(), 780, 1e-6);
}

// A project billed by the day at 400 with a one-day entry, four hours added by the hour and a
// shoot day planned for tomorrow: one day and €400 on the card, the live cost, the page, the PDF,
// the CSV and in Store::filmDays; the CSV's totals are of the time its cost bills and it names
// the planned row.
TEST_F(OnePriceTest, FilmDaysAreCountedOnce) {
    useRoundingStore(QStringLiteral("one-price-film"));
    const QString shoot = QStringLiteral("Shoot Harbour");
    PhaseQuote q;
    q.filmOn = true;
    q.filmByDay = true;
    q.filmRate = 400;
    q.postOn = false;
    store->setPhases(shoot, q);
    store->addManual(shoot, Category::filming, at(2026, 3, 16, 8), at(2026, 3, 16, 16), "Day one", 0, true, 1.0);
    store->addManual(shoot, Category::filming, at(2026, 3, 17, 9), at(2026, 3, 17, 13), "Pick-ups", 0, false,
                     std::nullopt);
    store->addManual(shoot, Category::filming, at(2026, 3, 19, 8), at(2026, 3, 19, 18), "Day two", 0, true, 1.0);

    model->setPeriod(Period::all);
    goLive(shoot);
    const ProjectCost page = pageCost(shoot);
    ASSERT_NE(row(shoot), nullptr);
    ASSERT_TRUE(model->liveCost());
    for (const ProjectCost& cost : {page, row(shoot)->cost, *model->liveCost(), reportData(*store, shoot, clock).cost}) {
        ASSERT_FALSE(cost.lines.empty());
        EXPECT_NEAR(cost.lines.front().used, 1, 1e-9);
        EXPECT_NEAR(cost.totalToCharge(), 400, 1e-9);
    }
    EXPECT_DOUBLE_EQ(store->filmDays(0, clock + 1).at(shoot), 1);
    EXPECT_EQ(model->statsProject()->phases.filmText(), row(shoot)->phases.filmText());

    const QStringList csv = csvLines(shoot);
    EXPECT_TRUE(csv.contains("Filming;0,00;1,00;1,00;days;400,00;0,00;400,00"));
    EXPECT_TRUE(csv.contains("Total to charge;;;;;;0,00;400,00"));
    // The totals are the 12 hours up to now; the planned day is listed and says so.
    EXPECT_TRUE(csv.contains(shoot + ";All;;;;;Total Filming;12:00:00;43200"));
    EXPECT_TRUE(csv.contains(shoot + ";Original;2026-03-19;08:00:00;18:00:00;Filming;Filming;10:00:00;36000;;Planned;yes;Day two"));
    for (const QString& line : csv) EXPECT_FALSE(line.startsWith("2026-03-19;")) << "a planned day in the day summary";
}
