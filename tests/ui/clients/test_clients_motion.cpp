// The Clients page under the refreshes and in motion: cards and project rows stay the same
// widgets while their figures change (a click whose press and release straddle a rebuild
// lands), the page rests while its window is hidden, and the card click, the back link and
// "Show in Tracker" fade to the state they show without animations.

#include "clients_fixture.h"
#include "held_animations.h"

#include "foundation/durations.h"
#include "ui/clients/clients_page.h"
#include "ui/kit/animations.h"
#include "ui/kit/kit_label.h"
#include "ui/kit/view_sync.h"
#include "ui/stats/project_stat_row.h"

#include <QAnimationDriver>
#include <QTest>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

qsizetype ghosts(const QWidget& root) {
    return root.findChildren<QWidget*>(QStringLiteral("fadeGhost")).size();
}

}  // namespace

class ClientsMotionTest : public ClientsFixture {
  protected:
    void SetUp() override {
        PromptsControllerTest::SetUp();
        clock = localAt(2026, 3, 18, 12);
        acme = *store().addClient(QStringLiteral("Acme"), 90);
        store().createProject(QStringLiteral("Ad"), acme);
        store().createProject(QStringLiteral("Promo"), acme);
        seg(QStringLiteral("Ad"), Category::editing, localAt(2026, 3, 10, 9), 2 * 3600);
        seg(QStringLiteral("Promo"), Category::editing, localAt(2026, 3, 11, 9), 3600);
        showClients();
        host.resize(760, 640);
        auto* layout = new QVBoxLayout(&host);
        layout->setContentsMargins(0, 0, 0, 0);
        page = new ClientsPage(&model());
        layout->addWidget(page);
    }
    void TearDown() override {
        Animations::setEnabled(false);
        delete page;  // before the model goes
        PromptsControllerTest::TearDown();
    }
    ClientRowCard* card(qint64 id) {
        for (ClientRowCard* c : page->cards())
            if (c->row().id == id) return c;
        return nullptr;
    }
    ProjectStatRow* projectRow(const QString& name) {
        for (ProjectStatRow* r : page->detail()->projectRows())
            if (r->project().name == name) return r;
        return nullptr;
    }
    // More time on a project, and the figures rebuilt as the model's refresh does.
    void moreTime(const QString& project, double secs) {
        clock += 60;
        seg(project, Category::color, clock - secs, secs);
        model().refresh();
        model().refreshInsights(true);
        settle();
    }
    qint64 acme = 0;
    QWidget host;
    ClientsPage* page = nullptr;
};

TEST_F(ClientsMotionTest, CardsAndProjectRowsStayAndAClickAcrossARebuildLands) {
    host.show();
    settle();
    ClientRowCard* acmeCard = card(acme);
    ASSERT_TRUE(acmeCard);
    moreTime(QStringLiteral("Ad"), 1800);
    EXPECT_EQ(card(acme), acmeCard);
    EXPECT_EQ(ClientRowCard::subtitleText(acmeCard->row()), QStringLiteral("2 projects \u00B7 ") + fmtHM(3.5 * 3600));

    const QPoint middle = acmeCard->rect().center();
    QTest::mousePress(acmeCard, Qt::LeftButton, {}, middle);
    moreTime(QStringLiteral("Promo"), 600);
    ASSERT_EQ(card(acme), acmeCard);
    QTest::mouseRelease(acmeCard, Qt::LeftButton, {}, middle);
    settle();
    ASSERT_EQ(model().clientSel(), std::optional<qint64>(acme));
    ASSERT_TRUE(page->detail());

    ProjectStatRow* ad = projectRow(QStringLiteral("Ad"));
    ASSERT_TRUE(ad);
    moreTime(QStringLiteral("Ad"), 1200);
    ASSERT_EQ(projectRow(QStringLiteral("Ad")), ad);
    EXPECT_EQ(ad->totalText(), fmtHM(2.5 * 3600 + 1200));
    QTest::mousePress(ad, Qt::LeftButton, {}, ad->rect().center());
    moreTime(QStringLiteral("Ad"), 600);
    ASSERT_EQ(projectRow(QStringLiteral("Ad")), ad);
    EXPECT_EQ(ad->totalText(), fmtHM(3 * 3600));
    QTest::mouseRelease(ad, Qt::LeftButton, {}, ad->rect().center());
    settle();
    EXPECT_TRUE(page->detail()->isOpen(QStringLiteral("Ad")));
}

TEST_F(ClientsMotionTest, RestsWhileItsWindowIsHiddenAndCatchesUpWhenShown) {
    holdSyncsWhileHidden(&host);
    host.show();
    settle();
    ClientRowCard* acmeCard = card(acme);
    ASSERT_TRUE(acmeCard);
    const QString before = acmeCard->subtitle()->text();
    host.hide();
    moreTime(QStringLiteral("Ad"), 3600);
    EXPECT_EQ(acmeCard->subtitle()->text(), before);
    host.show();
    EXPECT_EQ(acmeCard->subtitle()->text(), ClientRowCard::subtitleText(model().clientRows().front()));
    EXPECT_NE(acmeCard->subtitle()->text(), before);
}

TEST_F(ClientsMotionTest, CardClickBackLinkAndShowInTrackerFadeToTheirEnd) {
    HeldAnimationClock held;
    Animations::setEnabled(true);
    host.show();
    settle();

    // The card click: the list's look fades out over the client's page.
    QTest::mouseClick(card(acme), Qt::LeftButton, {}, card(acme)->rect().center());
    settle();
    EXPECT_EQ(ghosts(host), 1);
    ASSERT_TRUE(page->detail());
    for (QVariantAnimation* a : host.findChildren<QVariantAnimation*>()) a->setCurrentTime(a->duration() / 2);
    ClientsShots::shoot(&host, QStringLiteral("card-click-halfway"), host.size());
    runToEnd(&host);
    EXPECT_EQ(ghosts(host), 0);
    EXPECT_TRUE(page->detail()->isVisible());

    // The back link: the client's page fades out over the list.
    QWidget* back = page->detail()->backLink();
    QTest::mouseClick(back, Qt::LeftButton, {}, back->rect().center());
    settle();
    EXPECT_EQ(ghosts(host), 1);
    runToEnd(&host);
    EXPECT_EQ(ghosts(host), 0);
    EXPECT_FALSE(page->detail());
    ASSERT_TRUE(card(acme));
    EXPECT_TRUE(card(acme)->isVisible());

    // "Show in Tracker": the whole page fades out where it was, over the tracker's page.
    page->open(acme);
    settle();
    runToEnd(&host);
    ASSERT_TRUE(page->detail());
    page->detail()->projectMenu(QStringLiteral("Ad"))[1].action();
    EXPECT_EQ(host.findChildren<QWidget*>(QStringLiteral("fadeGhost"), Qt::FindDirectChildrenOnly).size(), 1);
    EXPECT_EQ(model().section(), AppSection::tracker);
    EXPECT_EQ(model().search(), QStringLiteral("Ad"));
    runToEnd(&host);
    EXPECT_EQ(ghosts(host), 0);

    // Without animations every change shows at once.
    Animations::setEnabled(false);
    model().setSection(AppSection::clients);
    settle();
    ASSERT_TRUE(page->detail());
    page->detail()->goBack();
    settle();
    EXPECT_EQ(ghosts(host), 0);
    EXPECT_FALSE(page->detail());
}
