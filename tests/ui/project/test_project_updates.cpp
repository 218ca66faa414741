// The live project's page while the tracker counts: the model's one-second refresh reads only
// today's time of the project again and gives the figures a full read gives; the invoice card
// and the cost list keep the rows of the lines that stay, so a click across a refresh lands.

#include "phase_line_fixture.h"
#include "project_fixture.h"

#include "foundation/money.h"
#include "ui/kit/kit_label.h"
#include "ui/project/cost_list.h"
#include "ui/project/invoice_card.h"
#include "ui/project/project_page.h"
#include "ui/project/project_parts.h"

#include <QTest>

class ProjectUpdatesTest : public ProjectFixture {
  protected:
    // The page's record as a model that reads everything afresh builds it.
    std::optional<StatsProjectData> freshRecord(const QString& project) {
        AppModel m(store.get(), [this] { return clock; });
        m.setScheduler([](double, std::function<void()>) {});
        m.setStatus(model->status());
        m.openStatsProject(project);
        m.refresh();
        return m.statsProject();
    }
};

TEST_F(ProjectUpdatesTest, CountingRefreshesKeepTheRowsAndEqualAFreshRead) {
    buildHarbour();
    open(harbour);
    goLive(harbour, clock);
    const qint64 live = *store->insertSegment(harbour, Category::editing, clock, clock + 1);
    model->refresh();
    ProjectPage page(model.get());
    page.resize(900, 1800);
    page.show();
    QApplication::processEvents();
    InvoiceCard* invoice = page.invoiceCard();
    ASSERT_TRUE(invoice);
    const QString post = QStringLiteral("phase-Post-production");
    QWidget* postRow = invoice->lineRow(post);
    ASSERT_TRUE(postRow);

    // Ten minutes of counting, refreshed every second as the application does; the press
    // on the quantity lands after the refreshes in between.
    PaintArea* qty = invoice->target(post + QStringLiteral("-qty"));
    ASSERT_TRUE(qty);
    for (int second = 1; second <= 600; ++second) {
        clock += 1;
        if (second % 2 == 0) store->updateEnd(live, clock);
        if (second == 598) QTest::mousePress(qty, Qt::LeftButton, {}, qty->rect().center());
        model->refresh();
        QApplication::processEvents();
        if (second % 120 == 0) {
            SCOPED_TRACE(second);
            EXPECT_EQ(model->statsProject(), freshRecord(harbour));
        }
    }
    QTest::mouseRelease(qty, Qt::LeftButton, {}, qty->rect().center());
    ASSERT_EQ(page.invoiceCard(), invoice);
    EXPECT_EQ(invoice->lineRow(post), postRow);
    EXPECT_EQ(invoice->copied(), std::optional<QString>(post + QStringLiteral("-qty")));
    const InvoiceLine& shown = *std::find_if(invoice->lines().begin(), invoice->lines().end(),
                                             [&](const InvoiceLine& l) { return l.id == post; });
    EXPECT_EQ(invoice->copyText(post + QStringLiteral("-qty")), shown.qtyCopy);
    // 4h 10m before, 10 minutes more: billed in quarter hours as 4.5 h.
    EXPECT_EQ(shown.qtyCopy, QStringLiteral("4,50"));
    const auto amount = postRow->findChildren<KitLabel*>();
    EXPECT_TRUE(std::any_of(amount.begin(), amount.end(),
                            [&](KitLabel* l) { return l->text() == exactMoney(shown.amount); }));
}

TEST_F(ProjectUpdatesTest, InvoiceAndCostRowsComeAndGoByIdentity) {
    InvoiceLine a{QStringLiteral("phase-Post-production"), QStringLiteral("Post-production"), QString(),
                  Qt::blue, QStringLiteral("2"), QStringLiteral("h"), QStringLiteral("2"), money(80),
                  QStringLiteral("80,00"), 160};
    InvoiceLine b = a;
    b.id = QStringLiteral("extra-parking");
    b.name = QStringLiteral("Parking");
    b.rateText.clear();
    b.rateCopy.clear();
    b.amount = 8.5;
    InvoiceCard card({a, b}, 168.5);
    QWidget* kept = card.lineRow(a.id);
    a.qtyText = a.qtyCopy = QStringLiteral("3");
    a.amount = 240;
    card.setData({b, a}, 248.5);
    EXPECT_EQ(card.lineRow(a.id), kept);
    EXPECT_EQ(card.copyText(a.id), QStringLiteral("Post-production\t3\t80,00\t240,00"));
    EXPECT_EQ(card.target(b.id + QStringLiteral("-rate")), nullptr);
    card.setData({a}, 240);
    EXPECT_EQ(card.lineRow(b.id), nullptr);
    EXPECT_EQ(card.target(b.id), nullptr);
    EXPECT_EQ(card.lineRow(a.id), kept);
    EXPECT_EQ(card.copyText(QStringLiteral("total")), QStringLiteral("240,00"));

    ProjectCost cost;
    cost.lines = {phaseLine(QStringLiteral("Post-production"), Category::editing, 10, 4, 80)};
    auto parking = [](qint64 id, double amount) {
        Extra e;
        e.id = id;
        e.kind = ExtraKind::parking;
        e.amount = amount;
        return e;
    };
    CostList list(cost, {parking(1, 5), parking(2, 7)});
    list.toggleExtras();
    QWidget* line = list.lineRow(QStringLiteral("Post-production"));
    QWidget* first = list.extraRow(1);
    ASSERT_TRUE(line && first && list.extraRow(2));
    cost.lines[0].used = 4.5;
    list.setData(cost, {parking(1, 5), parking(2, 9), parking(3, 1)});
    EXPECT_EQ(list.lineRow(QStringLiteral("Post-production")), line);
    EXPECT_EQ(list.extraRow(1), first);
    EXPECT_TRUE(list.extraRow(3));
    EXPECT_EQ(list.amountText(cost.lines[0]), money(4.5 * 80) + QStringLiteral(" / ") + money(800));
    list.setData(cost, {parking(2, 9)});
    EXPECT_EQ(list.extraRow(1), nullptr);
    list.toggleExtras();
    EXPECT_EQ(list.extraRow(2), nullptr);
}
