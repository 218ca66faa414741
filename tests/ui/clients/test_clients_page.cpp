// The Clients page on the real controller: titles, cards reconciled by id, the card menu and
// the client's page with its back link.

#include "test_away_fixture.h"

#include "clients_shots.h"

#include "foundation/theme.h"
#include "ui/clients/clients_page.h"
#include "ui/clients/usage_bar.h"
#include "ui/kit/eyebrow.h"
#include "ui/kit/hover_card.h"
#include "ui/kit/kit_label.h"
#include "ui/kit/pill_button.h"
#include "ui/stats/stats_parts.h"

#include <QEnterEvent>

#include <QDir>
#include <QPixmap>
#include <QTest>

#include <set>

class ClientsPageTest : public PromptsControllerTest {
  protected:
    void SetUp() override {
        PromptsControllerTest::SetUp();
        clock = localAt(2026, 3, 10, 12);
        // The controller's client operations, as the launch hands them to the model.
        hooks = std::make_shared<AppControllerHooks>();
        hooks->showClientEditor = [this](std::optional<qint64> id) { c().showClientEditor(id); };
        hooks->deleteClientInteractive = [this](qint64 id) { return c().deleteClientInteractive(id); };
        model().setController(hooks);
        model().setSection(AppSection::clients);
    }
    std::shared_ptr<AppControllerHooks> hooks;
    static void settle() { ClientsShots::settle(); }
    static void shoot(QWidget* view, const QString& name) { ClientsShots::shoot(view, name); }
};

TEST_F(ClientsPageTest, TitlesCardsMenuAndDetail) {
    EXPECT_EQ(ClientsPage::titleText({}), QStringLiteral("0 clients"));
    EXPECT_EQ(ClientsPage::titleText({ClientStat{-1, QStringLiteral("No client")}}),
              QStringLiteral("0 clients"));
    EXPECT_EQ(ClientsPage::titleText(
                  {ClientStat{3, QStringLiteral("Acme")}, ClientStat{-1, QStringLiteral("No client")}}),
              QStringLiteral("1 client"));
    EXPECT_EQ(ClientsPage::eyebrowText(ClientScope::month), QStringLiteral("Clients \u00B7 this month"));

    ClientsPage page(&model());
    settle();
    EXPECT_TRUE(page.cards().empty());
    EXPECT_FALSE(page.emptyText()->isHidden());
    shoot(&page, QStringLiteral("page-empty"));

    const qint64 acme = *store().addClient(QStringLiteral("Acme"), 90);
    Retainer r;
    r.fee = 1500;
    store().setRetainer(acme, r);
    const qint64 studio = *store().addClient(QStringLiteral("Studio North"), 0);
    model().refresh();
    ClientStat acmeRow{acme, QStringLiteral("Acme")};
    acmeRow.retainer = r;
    model().setClientRows({acmeRow, ClientStat{studio, QStringLiteral("Studio North")},
                           ClientStat{-1, QStringLiteral("No client")}});
    settle();
    ASSERT_EQ(page.cards().size(), 3u);
    EXPECT_TRUE(page.emptyText()->isHidden());
    EXPECT_EQ(page.title()->text(), QStringLiteral("2 clients"));
    EXPECT_EQ(page.cards()[0]->retainerTag(), QStringLiteral("RETAINER €1,500/mo"));
    EXPECT_EQ(page.cards()[1]->retainerTag(), QString());
    shoot(&page, QStringLiteral("page"));

    // The menu: the retainer entry follows the client; the group without a client has none.
    const auto acmeMenu = page.cardMenu(page.cards()[0]->row());
    ASSERT_EQ(acmeMenu.size(), 4u);
    EXPECT_EQ(acmeMenu[1].title, QStringLiteral("Edit Retainer\u2026"));
    EXPECT_EQ(page.cardMenu(page.cards()[1]->row())[1].title, QStringLiteral("Set Up Retainer\u2026"));
    EXPECT_TRUE(page.cardMenu(page.cards()[2]->row()).empty());
    acmeMenu[0].action();
    ASSERT_TRUE(c().adminPanel && c().adminPanel->isVisible());
    EXPECT_EQ(c().adminPanel->windowTitle(), QStringLiteral("Client"));
    c().closePanel(c().adminPanel);

    // Reconciled by id: a card that stays is the same widget.
    ClientRowCard* kept = page.cards()[1];
    model().setClientRows({ClientStat{studio, QStringLiteral("Studio North")}});
    settle();
    ASSERT_EQ(page.cards().size(), 1u);
    EXPECT_EQ(page.cards()[0], kept);

    // A click opens the client's page; the back link returns to the list.
    QTest::mouseClick(kept, Qt::LeftButton, {}, kept->rect().center());
    EXPECT_EQ(model().clientSel(), std::optional<qint64>(studio));
    model().setClientDetail(ClientDetailData{studio, QStringLiteral("Studio North")});
    settle();
    ASSERT_TRUE(page.detail());
    EXPECT_EQ(page.detail()->nameLabel()->text(), QStringLiteral("Studio North"));
    EXPECT_FALSE(page.detail()->editButton()->isHidden());
    shoot(&page, QStringLiteral("detail"));
    page.detail()->goBack();
    settle();
    EXPECT_FALSE(page.detail());
    EXPECT_FALSE(model().clientSel());

    // Deleting the picked client through the menu clears the selection.
    model().setClientSel(studio);
    answer(0);
    page.cardMenu(kept->row())[3].action();
    EXPECT_FALSE(model().clientSel());
    EXPECT_EQ(store().clients().size(), 1u);
}

TEST_F(ClientsPageTest, ScopeWellHoverCardAndBackLink) {
    const qint64 acme = *store().addClient(QStringLiteral("Acme"), 90);
    model().refresh();
    ClientsPage page(&model());
    page.resize(760, 520);
    page.show();
    settle();

    // The scope picker is the stats page's well: a pick sets the model's scope and rebuilds.
    auto* well = page.findChild<SegmentedWell*>();
    ASSERT_TRUE(well);
    EXPECT_EQ(well->labels(), (QStringList{QStringLiteral("This month"), QStringLiteral("This year"),
                                           QStringLiteral("All time")}));
    EXPECT_EQ(well->selected(), 2);
    well->pick(0);
    settle();
    EXPECT_EQ(model().clientScope(), ClientScope::month);
    EXPECT_EQ(well->selected(), 0);
    EXPECT_EQ(page.eyebrow()->shownText(), QStringLiteral("CLIENTS \u00B7 THIS MONTH"));

    // The card lifts on the kit's hover card while the pointer is over it.
    ASSERT_FALSE(page.cards().empty());
    ClientRowCard* card = page.cards()[0];
    auto* lift = card->findChild<HoverCard*>();
    ASSERT_TRUE(lift);
    EXPECT_TRUE(lift->hover());
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(lift, &enter);
    EXPECT_TRUE(card->hovering());
    EXPECT_DOUBLE_EQ(lift->contentOffset(), 2);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(lift, &leave);
    EXPECT_FALSE(card->hovering());

    // The client's page: its back link is a plain click target that returns to the list.
    page.open(acme);
    settle();
    ASSERT_TRUE(page.detail());
    QWidget* back = page.detail()->backLink();
    EXPECT_FALSE(qobject_cast<PillButton*>(back));
    QTest::mouseClick(back, Qt::LeftButton, {}, back->rect().center());
    settle();
    EXPECT_FALSE(page.detail());
    EXPECT_FALSE(model().clientSel());
}

namespace {

// Counts the paint events of a widget and every widget under it.
class PaintCount : public QObject {
  public:
    explicit PaintCount(QWidget* root) {
        root->installEventFilter(this);
        for (QWidget* w : root->findChildren<QWidget*>()) w->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) painted.insert(watched);
        return false;
    }
    std::set<QObject*> painted;
};

}  // namespace

TEST_F(ClientsPageTest, ARebuildWithTheSameFiguresRepaintsNothingAndAChangeOnlyItsCard) {
    const qint64 acme = *store().addClient(QStringLiteral("Acme"), 90);
    const qint64 studio = *store().addClient(QStringLiteral("Studio North"), 0);
    model().refresh();
    RetainerUsage usage{3, 10, true, QStringLiteral("March"), true};
    ClientStat acmeRow{acme, QStringLiteral("Acme"), 900, 7200, 2, 300};
    acmeRow.retainer = Retainer{};
    acmeRow.usage = usage;
    const ClientStat studioRow{studio, QStringLiteral("Studio North"), 450, 3600, 1, 0};
    ClientsPage page(&model());
    page.resize(760, 520);
    page.show();  // shown, the page rebuilds the figures from the store
    settle();
    model().setClientRows({acmeRow, studioRow});
    settle();
    settle();  // the cards laid out anew, and painted
    ASSERT_EQ(page.cards().size(), 2u);

    // The list: the rows handed again, as every rebuild does, leave every pixel as it was.
    {
        PaintCount count(&page);
        page.sync();
        settle();
        EXPECT_TRUE(count.painted.empty()) << count.painted.size() << " widgets repainted";
    }
    // One client's figures change: its card repaints, the other card does not.
    acmeRow.usage->used = 4;
    acmeRow.monthMoney = 320;  // the largest amount stays, so the other card's share does too
    {
        PaintCount count(&page);
        model().setClientRows({acmeRow, studioRow});
        settle();
        EXPECT_TRUE(count.painted.count(static_cast<QObject*>(page.cards()[0]->usageBar())));
        for (QWidget* w : page.cards()[1]->findChildren<QWidget*>())
            EXPECT_FALSE(count.painted.count(w)) << w->metaObject()->className();
    }

    // A client's page with its retainer box: the same figures again repaint nothing.
    ClientDetailData d{acme, QStringLiteral("Acme")};
    d.monthMoney = 300;
    d.allMoney = 950;
    d.retainer = Retainer{};
    d.usage = usage;
    ProjectStat p;
    p.name = QStringLiteral("Trailer");
    p.seconds = 3600;
    p.money = 950;
    d.projects = {p};
    model().setClientSel(acme);
    model().setClientDetail(d);
    settle();
    ASSERT_TRUE(page.detail());
    ASSERT_FALSE(page.detail()->retainerBox()->isHidden());
    settle();  // the page laid out and painted
    {
        PaintCount count(page.detail());
        page.sync();
        settle();
        EXPECT_TRUE(count.painted.empty()) << count.painted.size() << " widgets repainted";
    }
    d.usage->used = 5;
    model().setClientDetail(d);
    settle();
    EXPECT_DOUBLE_EQ(page.detail()->retainerUsage()->usage().used, 5);
}
