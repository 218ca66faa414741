// The live project's page while the tracker counts: the model's one-second refresh reads only
// today's time of the project again and gives the figures a full read gives; the invoice card
// and the cost list keep the rows of the lines that stay, so a click across a refresh lands.

#include "phase_line_fixture.h"
#include "project_fixture.h"

#include "foundation/money.h"
#include "ui/kit/kit_label.h"
#include "ui/project/cost_list.h"
#include "ui/project/invoice_card.h"
#include "ui/project/phase_chips.h"
#include "ui/project/project_head_card.h"
#include "ui/project/project_numbers.h"
#include "ui/project/project_page.h"
#include "ui/project/project_parts.h"
#include "ui/project/total_to_charge_card.h"
#include "ui/project/work_calendar_card.h"

#include <QPaintEvent>
#include <QPointer>
#include <QTest>

#include <map>
#include <optional>

class ProjectUpdatesTest : public ProjectFixture {
  protected:
    // The page's record as a model that reads everything afresh builds it.
    std::optional<StatsProjectData> freshRecord(const QString& project) {
        return freshModel(project)->statsProject();
    }
    // A model that reads everything afresh, the project's page open.
    std::unique_ptr<AppModel> freshModel(const QString& project) {
        auto m = std::make_unique<AppModel>(store.get(), [this] { return clock; });
        m->setScheduler([](double, std::function<void()>) {});
        m->setStatus(model->status());
        m->openStatsProject(project);
        m->refresh();
        return m;
    }
    // Harbour Film's page open in the model while the tracker counts on it; the tracker's row.
    qint64 countOnHarbour() {
        buildHarbour();
        open(harbour);
        goLive(harbour, clock);
        const qint64 live = *store->insertSegment(harbour, Category::editing, clock, clock + 1);
        model->refresh();
        return live;
    }
    static void show(ProjectPage& page) {
        page.resize(900, 1800);
        page.show();
        QApplication::processEvents();
    }

    // The texts of the labels shown in a part of the page, sorted.
    static QStringList shownTexts(const QWidget* part) {
        QStringList out;
        for (const KitLabel* l : part->findChildren<KitLabel*>())
            if (l->isVisibleTo(part)) out << l->text();
        out.sort();
        return out;
    }
};

namespace {
// The region each widget under `root` painted, in root's coordinates.
class PaintLog : public QObject {
  public:
    explicit PaintLog(QWidget* root) : root_(root) { qApp->installEventFilter(this); }
    ~PaintLog() override { qApp->removeEventFilter(this); }
    std::map<QWidget*, QRegion> painted;

  protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        auto* w = qobject_cast<QWidget*>(o);
        if (e->type() == QEvent::Paint && w && (w == root_ || root_->isAncestorOf(w)))
            painted[w] += static_cast<QPaintEvent*>(e)->region().translated(w->mapTo(root_, QPoint(0, 0)));
        return false;
    }

  private:
    QWidget* root_;
};
}  // namespace

TEST_F(ProjectUpdatesTest, CountingRefreshesKeepTheRowsAndEqualAFreshRead) {
    const qint64 live = countOnHarbour();
    ProjectPage page(model.get());
    show(page);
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

TEST_F(ProjectUpdatesTest, CountingSecondsSetTheFiguresInPlaceAsAFreshPageShowsThem) {
    const qint64 live = countOnHarbour();
    ProjectPage page(model.get());
    show(page);
    const QList<KitLabel*> totalLabels = page.totalCard()->findChildren<KitLabel*>();

    // Seven minutes of counting, refreshed every 7 s: the billed quarter hour steps at 4h 15m,
    // the time per task moves on by the minute.
    for (int second = 7; second <= 420; second += 7) {
        clock += 7;
        store->updateEnd(live, clock);
        model->refresh();
        QApplication::processEvents();
        if (second != 210 && second != 420) continue;
        SCOPED_TRACE(second);
        const std::unique_ptr<AppModel> m = freshModel(harbour);
        ProjectPage fresh(m.get());
        show(fresh);
        EXPECT_EQ(shownTexts(page.totalCard()), shownTexts(fresh.totalCard()));
        EXPECT_EQ(shownTexts(page.numbers()), shownTexts(fresh.numbers()));
        EXPECT_EQ(shownTexts(page.headCard()), shownTexts(fresh.headCard()));
        EXPECT_EQ(page.totalCard()->totalText(), money(storeCost(harbour).totalToCharge()));
    }
    // The card's rows stayed; only their texts and its bar moved.
    EXPECT_EQ(page.totalCard()->findChildren<KitLabel*>(), totalLabels);
}

// With the work calendar's month and its week (whose live column grows a hundredth of a
// pixel a second).
TEST_F(ProjectUpdatesTest, ACountingSecondRepaintsOnlyWhatItChanged) {
    const qint64 live = countOnHarbour();
    ProjectPage page(model.get());
    show(page);
    for (int i = 0; i < 2; ++i) QApplication::processEvents();
    ASSERT_TRUE(page.workCalendar()->isOpen() && !page.workCalendar()->isWeek());
    for (const bool week : {false, true}) {
        SCOPED_TRACE(week ? "week" : "month");
        page.workCalendar()->setWeek(week);
        for (int i = 0; i < 3; ++i) QApplication::processEvents();

        // The first second lays the page out once more; the ones after it are measured.
        for (int second = 0; second <= 4; ++second) {
            SCOPED_TRACE(second);
            std::vector<std::pair<QPointer<KitLabel>, QString>> before;
            for (KitLabel* l : page.findChildren<KitLabel*>()) before.push_back({l, l->text()});
            // A painted area's look: a bar's fraction, a copy target's text (in its tip).
            const auto look = [](const QWidget* w) {
                return w->property("barFraction").toString() + w->toolTip();
            };
            std::vector<std::pair<QPointer<QWidget>, QString>> areas;
            for (PaintArea* a : page.findChildren<PaintArea*>()) areas.push_back({a, look(a)});
            for (BilledTag* t : page.findChildren<BilledTag*>()) areas.push_back({t, t->text()});
            std::optional<PaintLog> log;
            if (second > 0) log.emplace(&page);
            clock += 1;
            if (second % 2 == 0) store->updateEnd(live, clock);
            model->refresh();
            for (int i = 0; i < 3; ++i) QApplication::processEvents();

            // What may repaint: the labels, tags, bars and copy targets whose look changed.
            QRegion changed;
            for (const auto& [l, text] : before) {
                ASSERT_TRUE(l) << text.toStdString() << ": the label was made anew";
                if (l->text() != text) changed += QRect(l->mapTo(&page, QPoint(0, 0)), l->size());
            }
            for (const auto& [a, was] : areas) {
                ASSERT_TRUE(a);
                const QString now =
                    qobject_cast<BilledTag*>(a.data()) ? static_cast<BilledTag*>(a.data())->text() : look(a);
                if (now != was) changed += QRect(a->mapTo(&page, QPoint(0, 0)), a->size());
            }
            if (!log) continue;
            for (const auto& [w, region] : log->painted)
                EXPECT_TRUE((region - changed).isEmpty())
                    << w->metaObject()->className() << " under "
                    << w->parentWidget()->metaObject()->className() << " painted outside what changed, at "
                    << (region - changed).boundingRect().x() << "," << (region - changed).boundingRect().y()
                    << " " << (region - changed).boundingRect().width() << "x"
                    << (region - changed).boundingRect().height();
        }
    }
}
