// The statistics and clients figures are read from the windows they show, with the project
// infos and the totals to charge kept until the store changes: figure by figure what the
// per-window reads and per-project prices give, and after every kind of change what a model on
// a new store over the same file shows.

#include "history_generator.h"
#include "model_fixture.h"

#include <QFileInfo>

namespace {

class InsightsKept : public ModelTest {
protected:
    // A store named tracker.db, so billed time is rounded as in the application's own database.
    void useRoundingStore(const QString& folder) {
        model.reset();
        store = std::make_unique<Store>(TestEnv::freshDir(folder) + QStringLiteral("/tracker.db"));
        store->setClock([this] { return clock; });
        makeModel();
    }

    // What the page shows, built by a model on a store of its own over the same file.
    struct Shown {
        std::optional<StatsSnapshot> stats;
        std::vector<ClientStat> rows;
        std::optional<ClientDetailData> detail;
    };
    Shown fromScratch(StatsMode mode, int offset, std::optional<qint64> client) {
        Store fresh(store->path());
        fresh.setClock([this] { return clock; });
        AppModel full(&fresh, [this] { return clock; });
        full.setScheduler([](double, std::function<void()>) {});
        full.setStatus(model->status());
        full.setStats(mode, offset);
        full.setClientSel(client);
        full.setSection(AppSection::stats);
        full.refreshInsights(true);
        Shown out;
        out.stats = full.stats();
        full.setSection(AppSection::clients);
        full.refreshInsights(true);
        out.rows = full.clientRows();
        out.detail = full.clientDetail();
        return out;
    }

    // The kept model's figures on both pages, forced as a page change does.
    Shown kept(StatsMode mode, int offset, std::optional<qint64> client) {
        model->setStats(mode, offset);
        model->setClientSel(client);
        model->setSection(AppSection::stats);
        model->refreshInsights(true);
        Shown out;
        out.stats = model->stats();
        model->setSection(AppSection::clients);
        model->refreshInsights(true);
        out.rows = model->clientRows();
        out.detail = model->clientDetail();
        return out;
    }

    void expectSameAsFromScratch(const char* step, std::optional<qint64> client) {
        SCOPED_TRACE(step);
        for (auto [mode, offset] : {std::pair{StatsMode::week, 0}, std::pair{StatsMode::month, 0}}) {
            const Shown k = kept(mode, offset, client);
            const Shown f = fromScratch(mode, offset, client);
            ASSERT_TRUE(k.stats && f.stats);
            EXPECT_TRUE(*k.stats == *f.stats) << rawValue(mode).toStdString() << ": waiting " << k.stats->waiting
                                              << " vs " << f.stats->waiting << ", money " << k.stats->money << " vs "
                                              << f.stats->money;
            EXPECT_TRUE(k.rows == f.rows);
            EXPECT_TRUE(k.detail == f.detail);
        }
        // Opening a store writes to the file: the kept model takes that in before the next step,
        // so that step's rebuild sees only the step's own change.
        kept(StatsMode::week, 0, client);
    }

    double waitingOf(const StatsSnapshot& s, const QString& project) {
        for (const auto* list : {&s.waitingList, &s.notInvoiced})
            for (const WaitingProject& w : *list)
                if (w.name == project) return w.money;
        return -1;
    }
};

}  // namespace

// Every figure of the stats snapshot is the one the per-window reads and the per-project prices
// give: the period, the window it is compared with and each chart column through the store's
// windowed totals and the infos read afresh, each waiting project's total to charge as its own
// page prices it. On the benchmark generator's year of history, with billing rounded.
TEST_F(InsightsKept, TheSnapshotHasTheFiguresOfEachWindowReadOnItsOwn) {
    HistoryShape shape;
    clock = shape.now;
    useRoundingStore(QStringLiteral("insights-windows"));
    const HistoryFacts facts = generateHistory(*store, shape);
    store->setClock([this] { return clock; });
    goLive(facts.liveProject);

    const AppModel::Retainers ret = AppModel::retainers(store->clients());
    const AppModel::ProjectInfos infos = AppModel::earningInfos(store->allProjectInfo(), ret);
    int waiting = 0, projects = 0;
    for (auto [mode, offset] : {std::pair{StatsMode::week, 0}, std::pair{StatsMode::month, 0},
                                std::pair{StatsMode::week, -3}, std::pair{StatsMode::month, -2}}) {
        SCOPED_TRACE(rawValue(mode).toStdString() + " " + std::to_string(offset));
        model->setStats(mode, offset);
        model->setSection(AppSection::stats);
        model->refreshInsights(true);
        ASSERT_TRUE(model->stats());
        const StatsSnapshot s = *model->stats();

        const StatsRange r = model->statsRange(mode, offset);
        const StatsRange p = model->statsRange(mode, offset - 1);
        const double upTo = std::min(clock + 1, r.end);
        const double prevUpTo = offset != 0 ? p.end : std::min(p.start + (clock - r.start), p.end);
        const Measured cur = AppModel::measure(store.get(), r.start, upTo, infos, ret);
        const Measured prev = AppModel::measure(store.get(), p.start, prevUpTo, infos, ret);
        EXPECT_EQ(s.seconds, cur.seconds);
        EXPECT_EQ(s.allSeconds, cur.all);
        EXPECT_EQ(s.money, cur.money);
        EXPECT_EQ(s.prevSeconds, prev.seconds);
        EXPECT_EQ(s.prevAllSeconds, prev.all);
        EXPECT_EQ(s.prevMoney, prev.money);
        EXPECT_GT(cur.perProject.size() + prev.perProject.size(), 0u);
        ASSERT_EQ(s.projects.size(), cur.perProject.size());
        for (const ProjectStat& ps : s.projects) {
            SCOPED_TRACE(ps.name.toStdString());
            const auto it = cur.perProject.find(ps.name);
            ASSERT_NE(it, cur.perProject.end());
            EXPECT_EQ(ps.money, it->second.money);
            EXPECT_TRUE(ps.allCats == it->second.cats);
            ++projects;
        }
        // The columns: each day (or week) measured on its own.
        double at = r.start;
        for (const ChartBar& bar : s.chart) {
            SCOPED_TRACE(bar.id);
            const double next = mode == StatsMode::week
                                    ? LocalCalendar::nextDay(at)
                                    : std::min(LocalCalendar::addDays(at, 8 - LocalCalendar::dateOf(at).dayOfWeek()), r.end);
            if (!bar.future) {
                const Measured m = AppModel::measure(store.get(), at, std::min(clock + 1, next), infos, ret);
                EXPECT_EQ(bar.seconds, m.all);
                EXPECT_EQ(bar.money, m.money);
            }
            at = next;
        }
        // Money waiting: each project's total to charge, as its page prices it.
        for (const auto* list : {&s.waitingList, &s.notInvoiced})
            for (const WaitingProject& w : *list) {
                SCOPED_TRACE(w.name.toStdString());
                EXPECT_EQ(w.money, store->projectPrice(w.name, clock + 1).cost.totalToCharge());
                ++waiting;
            }
    }
    EXPECT_GT(waiting, 0);
    EXPECT_GT(projects, 0);

    // The totals to charge read together are each project's own price, for every project.
    std::vector<QString> names;
    for (const auto& [name, info] : store->allProjectInfo()) names.push_back(name);
    const auto charges = store->projectCharges(names, clock + 1);
    ASSERT_EQ(charges.size(), names.size());
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const ProjectCost one = store->projectPrice(name, clock + 1).cost;
        EXPECT_EQ(charges.at(name).cost.totalToCharge(), one.totalToCharge());
        EXPECT_EQ(charges.at(name).cost.usedMoney(), one.usedMoney());
    }
}

// What the two pages keep between rebuilds follows every change of the store: the tracker
// lengthening the live row of a project that waits for payment (with time of a rate of its own),
// an extra, a project paid, a
// hand-added entry with a rate of its own, time planned ahead that the clock then reaches, a
// client's rate, the billing rounding, and the tracker moving to a retainer client's project.
TEST_F(InsightsKept, TheKeptFiguresFollowEveryChangeOfTheStore) {
    useRoundingStore(QStringLiteral("insights-follow"));
    Settings::shared().setRoundMinutes(15);
    const auto acme = store->addClient(QStringLiteral("ACME Films"), 90);
    const auto retro = store->addClient(QStringLiteral("Retro"), 70);
    ASSERT_TRUE(acme && retro);
    Retainer r;
    r.fee = 3100;
    r.start = at(2026, 1, 1);
    r.end = at(2026, 12, 31);
    store->setRetainer(*retro, r);
    const QString owed = QStringLiteral("Waiting cut"), done = QStringLiteral("Done cut"),
                  retained = QStringLiteral("Retained"), other = QStringLiteral("Other");
    store->createProject(owed, acme);
    store->setBudget(owed, 0, 80, 0);
    store->createProject(done, acme);
    store->setBudget(done, 0, 60, 0);
    store->createProject(retained, retro);
    store->setBudget(other, 0, 50, 0);
    for (int d = 1; d <= 40; ++d) {
        const double day = at(2026, 3, 18) - d * 86400.0;
        seg(owed, Category::editing, day + 9 * 3600, 3000.37 + d);
        seg(done, Category::color, day + 11 * 3600, 1700.11);
        seg(retained, Category::audio, day + 14 * 3600, 1200.5);
        seg(other, Category::fusion, day + 16 * 3600, 900.7);
    }
    store->setCompleted(owed, at(2026, 3, 1));
    store->setInvoiced(owed, at(2026, 3, 8));
    store->setCompleted(done, at(2026, 3, 10));
    std::optional<qint64> open = store->insertSegment(owed, Category::editing, clock - 600.5, clock - 10);
    ASSERT_TRUE(open);
    // Time of its own rate on the live project: re-priced alone while the tracker counts.
    store->addManual(owed, Category::color, clock - 9000, clock - 8000, QString(), 150, false, std::nullopt);
    goLive(owed, clock - 3600);

    expectSameAsFromScratch("start", acme);
    const double before = waitingOf(*model->stats(), owed);

    // The tracker counts on the waiting project: its total to charge grows with its time (past
    // the next quarter hour it bills).
    for (int i = 0; i < 4; ++i) {
        clock += 300;
        store->updateEnd(*open, clock);
        model->refreshInsights(false);
    }
    expectSameAsFromScratch("counting", acme);
    EXPECT_GT(waitingOf(*model->stats(), owed), before);

    store->saveExtra(extraOf(done, 45.5, clock - 3600));
    expectSameAsFromScratch("extra", acme);

    store->setPaid(owed, clock - 60);
    expectSameAsFromScratch("paid", acme);
    EXPECT_EQ(waitingOf(*model->stats(), owed), -1);

    store->addManual(other, Category::admin, clock - 7200, clock - 3600, QString(), 120, false, std::nullopt);
    expectSameAsFromScratch("entry with its own rate", std::nullopt);

    // Planned ahead on a project that waits for an invoice: counted once the clock is past it.
    store->addManual(done, Category::color, clock + 60, clock + 1860, QString(), 0, false, std::nullopt);
    expectSameAsFromScratch("planned", acme);
    const double planned = waitingOf(*model->stats(), done);
    // The tracker counts on while that time lies ahead, and then into it.
    for (int i = 0; i < 3; ++i) {
        clock += 15;
        store->updateEnd(*open, clock);
        model->refreshInsights(false);
    }
    expectSameAsFromScratch("counting with time planned ahead", acme);
    clock += 1900;
    store->updateEnd(*open, clock);
    expectSameAsFromScratch("planned time reached", acme);
    EXPECT_GT(waitingOf(*model->stats(), done), planned);

    store->updateClient(*acme, QStringLiteral("ACME Films"), 95, std::nullopt);
    expectSameAsFromScratch("client rate", acme);

    // Billing rounded to the hour: a preference, no change of the store.
    Settings::shared().setRoundMinutes(60);
    expectSameAsFromScratch("rounding", acme);

    // The tracker moves to the retainer client's project and counts there.
    store->closeSegment(*open, clock, QStringLiteral("switch"));
    open = store->insertSegment(retained, Category::audio, clock, clock + 1);
    goLive(retained, clock);
    for (int i = 0; i < 3; ++i) {
        clock += 15;
        store->updateEnd(*open, clock);
        model->refreshInsights(false);
    }
    expectSameAsFromScratch("counting on a retainer client's project", retro);
}
