// The Clients page's cards and a client's page against the model's client figures, built from
// a real store: every amount, time, share and usage shown is the one the model holds.

#include "clients_fixture.h"

#include "foundation/durations.h"
#include "foundation/money.h"
#include "foundation/theme.h"
#include "ui/clients/clients_page.h"
#include "ui/clients/usage_bar.h"
#include "ui/kit/eyebrow.h"
#include "ui/kit/kit_label.h"
#include "ui/stats/bar_chart.h"
#include "ui/stats/project_stat_row.h"

#include <QDir>
#include <QPixmap>
#include <QTest>

#include <algorithm>

class ClientFiguresTest : public ClientsFixture {
  protected:
    void SetUp() override {
        PromptsControllerTest::SetUp();
        clock = localAt(2026, 3, 18, 12);
        acme = *store().addClient(QStringLiteral("Acme"), 90);
        keep = *store().addClient(QStringLiteral("Keep"), 70);
        store().addClient(QStringLiteral("Idle"), 0);
        Retainer r;
        r.fee = 3100;
        r.daysPerYear = false;
        r.amount = 10;
        r.start = localAt(2025, 6, 1, 0);
        r.end = localAt(2026, 12, 31, 0);
        store().setRetainer(keep, r);
        store().createProject(QStringLiteral("Ad"), acme);
        store().setBudget(QStringLiteral("Ad"), 0, 90, 0);
        store().createProject(QStringLiteral("Promo"), acme);
        store().setBudget(QStringLiteral("Promo"), 0, 90, 0);
        store().setCompleted(QStringLiteral("Promo"), localAt(2026, 2, 20));
        store().createProject(QStringLiteral("Series"), keep);
        seg(QStringLiteral("Ad"), Category::editing, localAt(2026, 3, 10, 9), 2 * 3600);
        seg(QStringLiteral("Ad"), Category::color, localAt(2026, 3, 11, 9), 1800);
        seg(QStringLiteral("Promo"), Category::editing, localAt(2026, 2, 10, 9), 3 * 3600);
        seg(QStringLiteral("Series"), Category::editing, localAt(2026, 3, 12, 9), 9 * 3600);
        seg(QStringLiteral("Loose"), Category::editing, localAt(2026, 3, 13, 9), 59);
        showClients();
    }
    static void shoot(QWidget* view, const QString& name) { ClientsShots::shoot(view, name, QSize(760, 640)); }
    const ClientStat& row(qint64 id) {
        const auto& rows = model().clientRows();
        return *std::find_if(rows.begin(), rows.end(), [id](const ClientStat& r) { return r.id == id; });
    }
    qint64 acme = 0;
    qint64 keep = 0;
};

TEST_F(ClientFiguresTest, CardsShowTheModelsRows) {
    ClientsPage page(&model());
    page.show();
    settle();
    const std::vector<ClientStat>& rows = model().clientRows();
    ASSERT_EQ(page.cards().size(), rows.size());
    ASSERT_GE(rows.size(), 4u);  // three clients and the projects without one
    double total = 0, largest = 0;
    for (const ClientStat& r : rows) {
        total += r.money;
        largest = std::max(largest, r.money);
    }
    ASSERT_GT(row(acme).money, 0);
    EXPECT_EQ(page.title()->text(), QStringLiteral("3 clients \u00B7 ") + money(total));
    EXPECT_EQ(page.eyebrow()->shownText(), QStringLiteral("CLIENTS \u00B7 ALL TIME"));

    for (std::size_t i = 0; i < rows.size(); ++i) {
        const ClientStat& r = rows[i];
        const ClientRowCard* card = page.cards()[i];
        SCOPED_TRACE(r.name.toStdString());
        EXPECT_EQ(card->row(), r);
        EXPECT_EQ(card->amount()->text(), money(r.money > 0 ? r.money : 0));
        EXPECT_EQ(card->amount()->color(), r.money > 0 ? Theme::positive() : Theme::dim());
        EXPECT_EQ(card->monthLine()->text(), money(r.monthMoney) + QStringLiteral(" this month"));
        EXPECT_EQ(card->showsShareBar(), !r.usage.has_value());
        EXPECT_DOUBLE_EQ(card->share(), std::clamp(r.money / (largest > 1 ? largest : 1), 0.0, 1.0));
        if (r.usage) {
            EXPECT_EQ(card->usageBar()->usage(), *r.usage);
            EXPECT_FALSE(card->usageBar()->isHidden());
        }
    }
    // Acme: two projects, 5.5 h all time; the group without a client holds 59 s.
    EXPECT_EQ(ClientRowCard::subtitleText(row(acme)),
              QStringLiteral("2 projects \u00B7 ") + fmtHM(5.5 * 3600));
    EXPECT_EQ(ClientRowCard::subtitleText(row(-1)), QStringLiteral("1 project \u00B7 0h"));
    EXPECT_EQ(row(acme).money, 5.5 * 90);
    EXPECT_TRUE(row(keep).usage.has_value());
    EXPECT_EQ(page.cards()[0]->retainerTag().isEmpty(), !rows[0].retainer.has_value());
    shoot(&page, QStringLiteral("page-figures"));

    // The scope is the model's: this month leaves February's project out of the amount.
    model().setClientScope(ClientScope::month);
    model().refreshInsights(true);
    settle();
    EXPECT_EQ(page.eyebrow()->shownText(), QStringLiteral("CLIENTS \u00B7 THIS MONTH"));
    for (const ClientRowCard* card : page.cards())
        if (card->row().id == acme) { EXPECT_EQ(card->amount()->text(), money(2.5 * 90)); }
}

TEST_F(ClientFiguresTest, UsageBarFollowsTheUsageRecord) {
    struct Case {
        double used, amount;
        QString warning;
        bool triangle;
        double filled;
    };
    const Case cases[] = {
        {3, 0, QString(), false, 0},
        {5, 10, QString(), false, 0.5},
        {9, 10, QStringLiteral("90% used"), false, 0.9},
        {12, 10, QStringLiteral("Over by 2 days"), true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.used);
        RetainerUsage u;
        u.used = c.used;
        u.amount = c.amount;
        UsageBar bar(u, false);
        EXPECT_EQ(bar.warningText(), c.warning);
        EXPECT_EQ(bar.warningText(), u.warning().value_or(QString()));
        EXPECT_EQ(bar.showsTriangle(), c.triangle);
        EXPECT_DOUBLE_EQ(bar.filled(), c.filled);
    }
}

TEST_F(ClientFiguresTest, DetailShowsTheModelsClient) {
    store().setInvoiced(QStringLiteral("Promo"), localAt(2026, 2, 24, 10));
    store().setPaid(QStringLiteral("Promo"), localAt(2026, 3, 2, 10));
    // A shoot day besides the editing: the client's hours count it, as its editor does.
    store().addManual(QStringLiteral("Ad"), Category::filming, localAt(2026, 3, 12, 9), localAt(2026, 3, 12, 13),
                      QString(), 0, false, std::nullopt);
    model().refresh();
    ClientsPage page(&model());
    page.show();
    settle();
    ClientRowCard* acmeCard = nullptr;
    for (ClientRowCard* card : page.cards())
        if (card->row().id == acme) acmeCard = card;
    ASSERT_TRUE(acmeCard);
    QTest::mouseClick(acmeCard, Qt::LeftButton, {}, acmeCard->rect().center());
    settle();
    ASSERT_TRUE(page.detail());
    ASSERT_TRUE(model().clientDetail());
    const ClientDetailData& d = *model().clientDetail();
    const ClientDetailView* v = page.detail();
    EXPECT_EQ(v->data(), d);
    EXPECT_EQ(v->monthMoney()->text(), money(d.monthMoney));
    EXPECT_EQ(v->monthTime()->text(), fmtHM(d.monthSeconds));
    const auto change = changeText(d.monthMoney, d.prevMonthMoney);
    ASSERT_TRUE(change);
    EXPECT_FALSE(v->change()->isHidden());
    EXPECT_EQ(v->change()->text(), change->text);
    EXPECT_EQ(v->allMoney()->text(), money(d.allMoney));
    EXPECT_EQ(v->allLine()->text(),
              fmtHM(d.allSeconds) + QStringLiteral(" \u00B7 2 projects \u00B7 since Feb 2026"));
    EXPECT_EQ(v->chart()->bars(), d.chart);
    EXPECT_TRUE(v->chart()->showMoney());
    EXPECT_TRUE(v->retainerBox()->isHidden());
    EXPECT_FALSE(v->rateLine()->isHidden());
    EXPECT_EQ(v->rateLine()->text(), QStringLiteral("Default rate ") + money(90) + QStringLiteral("/h"));
    ASSERT_EQ(v->projectRows().size(), d.projects.size());
    for (std::size_t i = 0; i < d.projects.size(); ++i) {
        EXPECT_EQ(v->projectRows()[i]->project(), d.projects[i]);
        EXPECT_EQ(v->projectRows()[i]->mark(),
                  d.projects[i].completedAt ? QStringLiteral("done") : QString::number(i + 1));
    }
    EXPECT_TRUE(v->noProjects()->isHidden());
    // Each project's hours are the client editor's, and a paid project names its payment, as
    // its card's billing pill does.
    const auto rows = v->projectRows();
    for (const auto& [name, seconds] : c().clientProjects(acme)) {
        const auto r = std::find_if(rows.begin(), rows.end(),
                                    [&](ProjectStatRow* row) { return row->project().name == name; });
        ASSERT_NE(r, rows.end());
        EXPECT_EQ((*r)->totalText(), fmtHM(seconds));
    }
    for (ProjectStatRow* r : rows)
        if (r->project().name == QStringLiteral("Promo")) {
            EXPECT_EQ(r->subtitle(), QStringLiteral("paid ") + completedDate(localAt(2026, 3, 2, 10)));
        }
    const auto menu = v->projectMenu(QStringLiteral("Ad"));
    ASSERT_EQ(menu.size(), 4u);
    EXPECT_EQ(menu[0].title, QStringLiteral("Show Details"));
    EXPECT_EQ(menu[1].title, QStringLiteral("Show in Tracker"));
    EXPECT_EQ(menu[3].title, QStringLiteral("Project Details (Client, Phases, Rates)\u2026"));
    shoot(&page, QStringLiteral("detail-figures"));

    // A client on a retainer shows its box and not its default rate.
    page.detail()->goBack();
    settle();
    page.open(keep);
    settle();
    ASSERT_TRUE(page.detail() && model().clientDetail());
    const ClientDetailData& k = *model().clientDetail();
    ASSERT_TRUE(k.usage && k.retainer);
    EXPECT_FALSE(page.detail()->retainerBox()->isHidden());
    EXPECT_TRUE(page.detail()->rateLine()->isHidden());
    EXPECT_EQ(page.detail()->retainerTitle()->text(),
              QStringLiteral("Retainer \u00B7 ") + money(3100) + QStringLiteral(" per month"));
    EXPECT_EQ(page.detail()->retainerPeriod()->text(),
              k.usage->active ? k.usage->periodLabel : QStringLiteral("not running now"));
    EXPECT_EQ(page.detail()->retainerUsage()->usage(), *k.usage);
    shoot(&page, QStringLiteral("detail-retainer"));

    // The projects without a client: no "Edit client"; a client without time: the empty text.
    page.detail()->goBack();
    settle();
    page.open(-1);
    settle();
    ASSERT_TRUE(page.detail());
    EXPECT_TRUE(page.detail()->editButton()->isHidden());
}

// A client's hours count post-production wherever they show: the card, the page's "This month" and
// "All time" lines, the chart's month and the project rows beneath.
TEST_F(ClientFiguresTest, ClientHoursAreTheProjectRowsPostProductionHours) {
    seg(QStringLiteral("Ad"), Category::preprod, localAt(2026, 3, 9, 9), 3600);
    store().addManual(QStringLiteral("Ad"), Category::filming, localAt(2026, 3, 12, 9), localAt(2026, 3, 12, 13),
                      QString(), 0, false, std::nullopt);
    model().refresh();
    ClientsPage page(&model());
    page.show();
    settle();
    const double cardAllTime = row(acme).seconds;
    page.open(acme);
    settle();
    ASSERT_TRUE(page.detail() && model().clientDetail());
    const ClientDetailData& d = *model().clientDetail();
    const ClientDetailView* v = page.detail();
    // Each row shows its time in all and its post-production time; the client's lines, its card
    // and its chart count post-production, so they add up the rows' second column.
    double rowsAll = 0, rowsPost = 0;
    for (const ProjectStatRow* r : v->projectRows()) {
        const double full = std::max(r->project().seconds, r->project().total);
        EXPECT_EQ(r->totalText(), fmtHM(full));
        rowsAll += full;
        rowsPost += r->project().seconds;
    }
    // Ad: 2.5 h of post-production, 1 h of pre-production and a 4-hour shoot; Promo: 3 h.
    EXPECT_DOUBLE_EQ(rowsAll, 10.5 * 3600);
    EXPECT_DOUBLE_EQ(rowsPost, 5.5 * 3600);
    EXPECT_DOUBLE_EQ(d.allSeconds, rowsPost);
    EXPECT_DOUBLE_EQ(cardAllTime, rowsPost);
    EXPECT_TRUE(v->allLine()->text().startsWith(fmtHM(rowsPost) + QStringLiteral(" \u00B7 ")));
    // This month holds Ad's post-production: the line, the chart's current month and the card.
    EXPECT_DOUBLE_EQ(d.monthSeconds, 2.5 * 3600);
    EXPECT_EQ(v->monthTime()->text(), fmtHM(2.5 * 3600));
    EXPECT_DOUBLE_EQ(d.chart.back().seconds, d.monthSeconds);
    page.detail()->goBack();
    model().setClientScope(ClientScope::month);
    model().refreshInsights(true);
    EXPECT_DOUBLE_EQ(row(acme).seconds, d.monthSeconds);
}

// The rebuilds while the tracker counts read only what changed since the last one: after
// every kind of change the figures equal those of a model that reads everything afresh.
TEST_F(ClientFiguresTest, RebuildsFollowEveryChangeAsAFreshReadWould) {
    // Ad is billed in quarter hours, so its billing factor moves while it counts, and it has
    // time in a month that is over.
    store().setRoundMode(QStringLiteral("Ad"), 15);
    seg(QStringLiteral("Ad"), Category::editing, localAt(2026, 2, 3, 9), 1000);
    model().setClientSel(acme);
    model().refreshInsights(true);
    auto fresh = [&] {
        AppModel m(&store(), [this] { return clock; });
        m.setScheduler([](double, std::function<void()>) {});
        m.setStatus(model().status());
        m.setClientScope(model().clientScope());
        m.setClientSel(model().clientSel());
        m.setSection(AppSection::clients);
        m.refreshInsights(true);
        return std::pair(m.clientRows(), m.clientDetail());
    };
    auto expectFresh = [&](const char* step) {
        SCOPED_TRACE(step);
        model().refreshInsights(true);
        const auto [rows, detail] = fresh();
        EXPECT_EQ(model().clientRows(), rows);
        EXPECT_EQ(model().clientDetail(), detail);
    };
    // The tracker counts on Ad: one open row that grows while the clock moves.
    TrackerStatus s;
    s.state = TrackState::active;
    s.project = QStringLiteral("Ad");
    s.category = Category::editing;
    s.at = clock;
    model().setStatus(s);
    const qint64 open = *store().insertSegment(QStringLiteral("Ad"), Category::editing, clock, clock + 1);
    expectFresh("counting starts");
    for (int i = 1; i <= 3; ++i) {
        clock += 20;
        store().updateEnd(open, clock);
        expectFresh("counting on");
    }
    clock += 20;
    expectFresh("the clock moves, nothing written");
    // Another project of the client, then a retainer client's project, then a price.
    seg(QStringLiteral("Promo"), Category::color, clock - 600, 300);
    expectFresh("another project's row");
    const qint64 series = *store().insertSegment(QStringLiteral("Series"), Category::editing, clock, clock + 1);
    clock += 30;
    store().updateEnd(series, clock);
    expectFresh("the retainer client's project counts");
    store().setBudget(QStringLiteral("Ad"), 0, 120, 0);
    expectFresh("a new rate");
    model().setClientScope(ClientScope::year);
    expectFresh("another scope");
}
