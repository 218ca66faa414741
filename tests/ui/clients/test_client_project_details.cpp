// A client's project opened in place on the client's page: opened and closed by project
// identity through the per-second refresh, its figures the same as the project page's, the
// money block's states and the revision and hand-added rows with their actions.

#include "clients_fixture.h"

#include "foundation/money.h"
#include "foundation/theme.h"
#include "ui/clients/client_project_details.h"
#include "ui/clients/clients_page.h"
#include "ui/project/total_to_charge_card.h"
#include "ui/stats/project_stat_row.h"

#include <QEnterEvent>
#include <QTest>

#include <algorithm>

class ClientProjectDetailsTest : public ClientsFixture {
  protected:
    void SetUp() override {
        PromptsControllerTest::SetUp();
        clock = localAt(2026, 3, 18, 12);
        acme = *store().addClient(QStringLiteral("Acme"), 90);
        // Ad: a 10-hour quote at 90 with 2.5 h worked, an extra and a revision.
        store().createProject(QStringLiteral("Ad"), acme);
        store().setBudget(QStringLiteral("Ad"), 10, 90, 0);
        seg(QStringLiteral("Ad"), Category::editing, localAt(2026, 3, 10, 9), 2 * 3600);
        seg(QStringLiteral("Ad"), Category::color, localAt(2026, 3, 11, 9), 1800);
        store().addRevision(QStringLiteral("Ad"), QStringLiteral("Grade"), localAt(2026, 3, 11, 8));
        Extra parking;
        parking.project = QStringLiteral("Ad");
        parking.kind = ExtraKind::parking;
        parking.date = localAt(2026, 3, 10, 12);
        parking.amount = 40;
        store().saveExtra(parking);
        // Shoot: filming billed by the day at 600; one hand-added day of 4 hours billed as a
        // whole day, and 4 tracked hours of filming.
        store().createProject(QStringLiteral("Shoot"), acme);
        PhaseQuote q;
        q.filmOn = true;
        q.filmByDay = true;
        q.filmRate = 600;
        q.postOn = false;
        store().setPhases(QStringLiteral("Shoot"), q);
        store().addManual(QStringLiteral("Shoot"), Category::filming, localAt(2026, 3, 12, 8),
                          localAt(2026, 3, 12, 12), QString(), 0, true, 1.0);
        seg(QStringLiteral("Shoot"), Category::filming, localAt(2026, 3, 13, 8), 4 * 3600);
        // The controller's questions, as the launch hands them to the model.
        hooks = std::make_shared<AppControllerHooks>();
        hooks->confirm = [this](const QString& title, const QString& message, const QString& ok) {
            return c().confirm(title, message, ok);
        };
        model().setController(hooks);
        showClients();
    }
    ClientDetailView* openClient(ClientsPage& page) {
        page.show();
        settle();
        page.open(acme);
        settle();
        return page.detail();
    }
    static ProjectStatRow* rowOf(ClientDetailView* v, const QString& name) {
        for (ProjectStatRow* r : v->projectRows())
            if (r->project().name == name) return r;
        return nullptr;
    }
    qint64 acme = 0;
    std::shared_ptr<AppControllerHooks> hooks;
};

TEST_F(ClientProjectDetailsTest, OpensAndClosesByProjectThroughTheRefresh) {
    ClientsPage page(&model());
    page.resize(760, 900);
    ClientDetailView* v = openClient(page);
    ASSERT_TRUE(v);
    const QString closedHelp = QStringLiteral("Show time per task, earnings, revisions and cost");
    ProjectStatRow* ad = rowOf(v, QStringLiteral("Ad"));
    ASSERT_TRUE(ad);
    EXPECT_EQ(ad->toolTip(), closedHelp);
    EXPECT_EQ(v->projectMenu(QStringLiteral("Ad"))[0].title, QStringLiteral("Show Details"));

    // A click on the row opens it: the model's set, the lists read, the panel under the row.
    QTest::mouseClick(ad, Qt::LeftButton, {}, ad->rect().center());
    settle();
    EXPECT_TRUE(model().clientOpen().count(QStringLiteral("Ad")));
    ClientProjectDetails* panel = v->details(QStringLiteral("Ad"));
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->isVisibleTo(v));
    EXPECT_EQ(rowOf(v, QStringLiteral("Ad"))->toolTip(), QStringLiteral("Close"));
    EXPECT_EQ(v->projectMenu(QStringLiteral("Ad"))[0].title, QStringLiteral("Close"));
    EXPECT_FALSE(v->details(QStringLiteral("Shoot")));
    EXPECT_EQ(panel->revisionRows().size(), 2);

    // The pointer over the revision row and the per-second refresh: the panel and its rows
    // stay the same widgets while live time comes in and the figures are rebuilt.
    QWidget* revisionRow = panel->revisionRowWidgets().at(1);
    live(QStringLiteral("Shoot"));
    for (int i = 0; i < 3; ++i) {
        clock += 1;
        model().refresh();
        settle();
    }
    // Shoot's tracked day grows past Ad's time: the list reorders, Ad stays open.
    seg(QStringLiteral("Shoot"), Category::editing, localAt(2026, 3, 14, 9), 5 * 3600);
    model().refresh();
    model().refreshInsights(true);
    settle();
    ASSERT_EQ(v, page.detail());
    ASSERT_EQ(v->projectRows().size(), 2u);
    EXPECT_EQ(v->projectRows()[0]->project().name, QStringLiteral("Shoot"));
    EXPECT_EQ(v->details(QStringLiteral("Ad")), panel);
    EXPECT_EQ(panel->revisionRowWidgets().at(1), revisionRow);
    EXPECT_FALSE(v->details(QStringLiteral("Shoot")));

    // The row menu's first entry closes it; the figures stay cached until the next opening.
    v->projectMenu(QStringLiteral("Ad"))[0].action();
    settle();
    EXPECT_FALSE(model().clientOpen().count(QStringLiteral("Ad")));
    EXPECT_FALSE(v->details(QStringLiteral("Ad")));
    EXPECT_EQ(rowOf(v, QStringLiteral("Ad"))->toolTip(), closedHelp);
    const CatSeconds before = v->extras().at(QStringLiteral("Ad")).cats;

    // Work added while closed: opening again computes the figures and reads the lists afresh.
    seg(QStringLiteral("Ad"), Category::audio, localAt(2026, 3, 15, 9), 3600);
    store().addManual(QStringLiteral("Ad"), Category::admin, localAt(2026, 3, 16, 9),
                      localAt(2026, 3, 16, 10), QStringLiteral("Call"), 0, false, std::nullopt);
    v->toggle(QStringLiteral("Ad"));
    settle();
    ASSERT_TRUE(v->details(QStringLiteral("Ad")));
    EXPECT_NE(v->extras().at(QStringLiteral("Ad")).cats, before);
    EXPECT_EQ(v->extras().at(QStringLiteral("Ad")), model().clientProjectExtras(QStringLiteral("Ad")));
    EXPECT_EQ(v->details(QStringLiteral("Ad"))->handRows().size(), 1);

    // Back to the list and in again: the project left open shows with figures of its own.
    v->goBack();
    settle();
    v = openClient(page);
    ASSERT_TRUE(v);
    ASSERT_TRUE(v->details(QStringLiteral("Ad")));
    EXPECT_EQ(v->details(QStringLiteral("Ad"))->extras(), model().clientProjectExtras(QStringLiteral("Ad")));

    // Another client picked meanwhile (from the Stats page's top clients) gets a page of its own.
    const qint64 beta = *store().addClient(QStringLiteral("Beta"), 0);
    model().setClientSel(beta);
    model().refreshInsights(true);
    settle();
    ASSERT_TRUE(page.detail());
    EXPECT_NE(page.detail(), v);
    EXPECT_EQ(page.detail()->data().id, beta);
    EXPECT_TRUE(page.detail()->extras().empty());
}

TEST_F(ClientProjectDetailsTest, FollowsChangesOfAnOpenProject) {
    ClientsPage page(&model());
    ClientDetailView* v = openClient(page);
    ASSERT_TRUE(v);
    v->toggle(QStringLiteral("Ad"));
    settle();
    ASSERT_TRUE(v->details(QStringLiteral("Ad")));
    EXPECT_EQ(v->details(QStringLiteral("Ad"))->headline(), money(900 - 225) + QStringLiteral(" left"));

    // A quote changed through the panel's action reaches the open panel after the save's
    // refresh, without closing and opening it.
    store().setBudget(QStringLiteral("Ad"), 2, 90, 0);
    model().refresh();
    model().refreshInsights(true);
    settle();
    ASSERT_TRUE(v->details(QStringLiteral("Ad")));
    EXPECT_EQ(v->details(QStringLiteral("Ad"))->headline(), money(45) + QStringLiteral(" over"));

    // The hand-added rows follow the model's lists at once; the Delete-key action is the
    // hovered row's and goes when the pointer leaves it.
    store().addManual(QStringLiteral("Ad"), Category::admin, localAt(2026, 3, 16, 9),
                      localAt(2026, 3, 16, 10), QString(), 0, false, std::nullopt);
    model().refresh();
    settle();
    ClientProjectDetails* panel = v->details(QStringLiteral("Ad"));
    ASSERT_EQ(panel->handRows().size(), 1);
    EXPECT_EQ(panel->handRows()[0], QStringLiteral("16 Mar|Admin|1h 00m"));
    QWidget* hand = panel->handRowWidgets().at(0);
    EXPECT_EQ(hand->toolTip(), QStringLiteral("Admin \u00B7 right-click to remove"));
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QCoreApplication::sendEvent(hand, &enter);
    ASSERT_TRUE(model().hoverDelete);
    clock += 1;
    model().refresh();
    settle();
    EXPECT_EQ(panel->handRowWidgets().at(0), hand);
    EXPECT_TRUE(model().hoverDelete);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(hand, &leave);
    EXPECT_FALSE(model().hoverDelete);

    // Closing the project with the pointer still on a row takes its Delete-key action along.
    QCoreApplication::sendEvent(hand, &enter);
    ASSERT_TRUE(model().hoverDelete);
    v->toggle(QStringLiteral("Ad"));
    EXPECT_FALSE(model().hoverDelete);
}

TEST_F(ClientProjectDetailsTest, FiguresEqualTheProjectPage) {
    ClientsPage page(&model());
    ClientDetailView* v = openClient(page);
    ASSERT_TRUE(v);
    for (const QString& name : {QStringLiteral("Ad"), QStringLiteral("Shoot")}) {
        SCOPED_TRACE(name.toStdString());
        v->toggle(name);
        settle();
        ClientProjectDetails* panel = v->details(name);
        ASSERT_TRUE(panel);
        model().openStatsProject(name);
        ASSERT_TRUE(model().statsProject());
        const StatsProjectData d = *model().statsProject();
        model().closeStatsProject();
        EXPECT_EQ(panel->extras().cats, d.cats);
        EXPECT_EQ(panel->extras().cost, d.cost);
        EXPECT_EQ(panel->extras().phases, d.phases);
        // The texts of both places.
        TotalToChargeCard card(d);
        const QStringList rows = panel->phaseRows();
        if (d.cost.hasQuote()) {
            EXPECT_EQ(panel->headline(), card.quoteRight());
            EXPECT_TRUE(card.quoteLeft().endsWith(panel->ringText()));
        }
        if (d.cost.hasExtras()) {
            EXPECT_EQ(rows.last(), QStringLiteral("Total to charge|") + card.totalText());
        }
    }
    // Shoot bills its hand-added day, a whole day, as the project page, the PDF and the CSV
    // do; the tracked hours of filming are no shoot day of their own.
    const ClientProjectExtras shoot = v->extras().at(QStringLiteral("Shoot"));
    ASSERT_FALSE(shoot.cost.lines.empty());
    EXPECT_DOUBLE_EQ(shoot.cost.lines[0].used, 1.0);
    EXPECT_EQ(v->details(QStringLiteral("Shoot"))->headline(), money(600));
    // The row above the panel shows the same money.
    for (const auto* row : v->projectRows())
        if (row->project().name == QStringLiteral("Shoot")) { EXPECT_DOUBLE_EQ(row->project().money, 600); }
    EXPECT_EQ(v->details(QStringLiteral("Shoot"))->handRows()[0], QStringLiteral("12 Mar|Filming|1 day"));
    ClientsShots::shoot(&page, QStringLiteral("detail-project-open"), QSize(760, 1100));

    // A name without a project record: the same figures as its own page.
    seg(QStringLiteral("Unrecorded"), Category::filming, localAt(2026, 3, 16, 9), 3600);
    const CatSeconds cats{{Category::filming, 3600}};
    const ClientProjectExtras loose = model().clientProjectExtras(QStringLiteral("Unrecorded"));
    EXPECT_EQ(loose.cats, cats);
    model().openStatsProject(QStringLiteral("Unrecorded"));
    ASSERT_TRUE(model().statsProject());
    const StatsProjectData own = *model().statsProject();
    model().closeStatsProject();
    EXPECT_EQ(loose.cost, own.cost);
    EXPECT_EQ(loose.phases, own.phases);
}

namespace {

ProjectInfo quoted(double hours, double rate) {
    ProjectInfo i;
    i.budgetHours = hours;
    i.rate = rate;
    return i;
}

ClientProjectExtras figures(const std::optional<ProjectInfo>& info, const CatSeconds& cats) {
    return ClientProjectExtras{cats, ProjectCost(info, cats), PhaseTotals(cats, true, std::nullopt)};
}

}  // namespace

TEST_F(ClientProjectDetailsTest, MoneyBlockStates) {
    using S = ClientProjectDetails::MoneyState;
    ProjectInfo latched = quoted(10, 100);
    latched.overAt = localAt(2026, 3, 1);
    ProjectInfo extrasOnly;
    extrasOnly.extras = 40;
    extrasOnly.extrasCount = 1;
    ProjectInfo phases = quoted(0, 80);
    phases.phases.preOn = true;
    phases.phases.preRate = 50;
    struct Case {
        const char* what;
        std::optional<ProjectInfo> info;
        double editHours;
        bool retainer;
        S state;
        QString headline;
        QColor headlineColor, ring;
        QString ringText;
        int phaseRows;
        QString firstButton;
    };
    const Case cases[] = {
        {"85 % used", quoted(10, 100), 8.5, false, S::quote, money(150) + " left", Theme::positive(),
         Theme::positive(), "85%", 0, "+ New"},
        {"86 % used", quoted(10, 100), 8.6, false, S::quote, money(140) + " left", Theme::positive(),
         Theme::idle(), "86%", 0, "+ New"},
        {"over", quoted(10, 100), 12, false, S::quote, money(200) + " over", Theme::negative(),
         Theme::negative(), "120%", 0, "+ New"},
        {"latched, back under", latched, 5, false, S::quote, money(0) + " over", Theme::negative(),
         Theme::negative(), "50%", 0, "+ New"},
        {"rates, no quote", quoted(0, 80), 2, false, S::earnings, money(160), Theme::positive(),
         Theme::positive(), "", 0, "Set a quote\u2026"},
        {"rates per phase", phases, 2, false, S::earnings, money(210), Theme::positive(), Theme::positive(),
         "", 2, "Set a quote\u2026"},
        {"extras only", extrasOnly, 2, false, S::extrasOnly, "", Theme::muted(), Theme::positive(), "", 3,
         "+ New"},
        {"nothing, retainer", std::nullopt, 2, true, S::none,
         "Covered by the client's retainer: no hourly earnings.", Theme::muted(), Theme::positive(), "", 0,
         "+ New"},
        {"nothing", std::nullopt, 2, false, S::none, "No rates or quote yet.", Theme::muted(),
         Theme::positive(), "", 0, "Set rates\u2026"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CatSeconds cats{{Category::editing, c.editHours * 3600}};
        if (c.phaseRows == 2) cats[Category::preprod] = 3600;
        ProjectStat p;
        p.name = QStringLiteral("Case");
        ClientProjectDetails panel(&model(), p, figures(c.info, cats), c.retainer);
        EXPECT_EQ(panel.moneyState(), c.state);
        EXPECT_EQ(panel.headline(), c.headline);
        if (c.state != S::extrasOnly) {
            EXPECT_EQ(panel.headlineColor(), c.headlineColor);
        }
        EXPECT_EQ(panel.ringText(), c.ringText);
        if (c.state == S::quote) {
            EXPECT_EQ(panel.ringColor(), c.ring);
            EXPECT_TRUE(panel.quoteLine().endsWith(QStringLiteral(" quoted \u00B7 ") + c.ringText +
                                                   QStringLiteral(" used")));
        }
        EXPECT_EQ(panel.phaseRows().size(), c.phaseRows);
        EXPECT_EQ(panel.buttons().first(), c.firstButton);
        if (c.state == S::none && c.retainer)
            ClientsShots::shoot(&panel, QStringLiteral("project-details-retainer"), QSize(560, 240));
        if (c.state == S::quote && c.editHours == 12)
            ClientsShots::shoot(&panel, QStringLiteral("project-details-over"), QSize(560, 240));
    }

    // The phase rows: a rated line reads its money, an unrated one its quantity; with
    // extras the extras line and the total follow.
    ProjectInfo both = quoted(0, 0);
    both.extras = 40;
    both.extrasCount = 2;
    both.phases.preOn = true;
    both.phases.preRate = 50;
    ProjectStat p;
    p.name = QStringLiteral("Case");
    p.money = 30;
    const CatSeconds cats{{Category::preprod, 1800}, {Category::editing, 3600}};
    ClientProjectDetails panel(&model(), p, figures(both, cats), false);
    const ProjectCost cost(both, cats);
    ASSERT_EQ(panel.phaseRows().size(), 4);
    EXPECT_EQ(panel.phaseRows()[0], QStringLiteral("Pre-production|") + money(25));
    EXPECT_EQ(panel.phaseRows()[1], QStringLiteral("Post-production|") + cost.lines[1].usedText());
    EXPECT_EQ(panel.phaseRows()[2], QStringLiteral("Extras \u00B7 2 items|") + money(40));
    EXPECT_EQ(panel.phaseRows()[3], QStringLiteral("Total to charge|") + money(cost.totalToCharge()));
    // The project earns through its rates: no "Earned" line beside the tasks.
    EXPECT_EQ(panel.earnedText(), QString());
}

TEST_F(ClientProjectDetailsTest, TasksRevisionsAndHandRows) {
    // The revision share: 6 h before the first revision, 2 h in one.
    auto rev = [](std::optional<qint64> id, double secs) {
        RevisionStat r;
        r.revisionID = id;
        r.cats[Category::editing] = secs;
        return r;
    };
    EXPECT_EQ(ClientProjectDetails::revisionNote({rev(std::nullopt, 6 * 3600), rev(1, 2 * 3600)}),
              QStringLiteral("\u00B7 took 25% of the time"));
    EXPECT_EQ(ClientProjectDetails::revisionNote({rev(std::nullopt, 30), rev(1, 29)}), std::nullopt);
    EXPECT_EQ(ClientProjectDetails::revisionNote({rev(std::nullopt, 3600), rev(1, 0.5)}), std::nullopt);

    // Ad: tasks of a minute or more, no "Earned" beside a project with rates, and only the
    // revision rows have a menu.
    ClientsPage page(&model());
    ClientDetailView* v = openClient(page);
    ASSERT_TRUE(v);
    seg(QStringLiteral("Ad"), Category::audio, localAt(2026, 3, 12, 9), 59);
    v->toggle(QStringLiteral("Ad"));
    settle();
    ClientProjectDetails* ad = v->details(QStringLiteral("Ad"));
    ASSERT_TRUE(ad);
    EXPECT_EQ(ad->taskCells(), (QStringList{QStringLiteral("Editing|2h 00m"), QStringLiteral("Color|30m")}));
    EXPECT_EQ(ad->earnedText(), QString());
    const QStringList revs = ad->revisionRows();
    ASSERT_EQ(revs.size(), 2);
    EXPECT_EQ(revs[0], QStringLiteral("Original|2h 00m|"));
    EXPECT_TRUE(revs[1].startsWith(QStringLiteral("R1 \u00B7 Grade|30m")));
    EXPECT_TRUE(revs[1].endsWith(QStringLiteral("|current")));
    EXPECT_TRUE(ad->revisionMenu(0).empty());
    const auto menu = ad->revisionMenu(1);
    ASSERT_EQ(menu.size(), 2u);
    EXPECT_EQ(menu[0].title, QStringLiteral("Rename\u2026"));
    EXPECT_EQ(menu[1].title, QStringLiteral("Delete revision\u2026"));
    EXPECT_EQ(ad->handRows(), QStringList());

    // Shoot: no post-production time, no revisions; its filming entry in days, the same
    // entry in hours once the project bills filming by the hour. It has rates, so no
    // "Earned" line either.
    v->toggle(QStringLiteral("Shoot"));
    settle();
    ClientProjectDetails* shoot = v->details(QStringLiteral("Shoot"));
    ASSERT_TRUE(shoot);
    EXPECT_EQ(shoot->taskCells(), QStringList{QStringLiteral("Filming|8h 00m")});
    EXPECT_EQ(shoot->revisionRows(), QStringList());
    EXPECT_EQ(shoot->handRows(), QStringList{QStringLiteral("12 Mar|Filming|1 day")});
    PhaseQuote hourly;
    hourly.filmOn = true;
    hourly.filmByDay = false;
    hourly.postOn = false;
    store().setPhases(QStringLiteral("Shoot"), hourly);
    model().refresh();
    settle();
    EXPECT_EQ(shoot->handRows(), QStringList{QStringLiteral("12 Mar|Filming|4h 00m")});
    // Now without any rate: the client page's money for it shows beside its tasks.
    ProjectStat earned = shoot->project();
    earned.money = 120;
    shoot->setData(earned, model().clientProjectExtras(QStringLiteral("Shoot")), false);
    EXPECT_EQ(shoot->earnedText(), QStringLiteral("Earned ") + money(120));

    // Removing a hand-added entry goes through the model's confirmation.
    const auto del = shoot->handMenu(0);
    ASSERT_EQ(del.size(), 1u);
    EXPECT_EQ(del[0].title, QStringLiteral("Delete\u2026"));
    answer(0);
    del[0].action();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, QStringLiteral("Remove this Filming entry?"));
    model().refresh();
    settle();
    EXPECT_TRUE(store().manualEntries(QStringLiteral("Shoot")).empty());
    EXPECT_EQ(shoot->handRows(), QStringList());
}
