// The tray popover's figures of a priced project are the ones the tracker page and the
// project page show for it: today's time and today's earnings, one value each.

#include "test_status_fixture.h"

#include "app/menu_bar_popover.h"
#include "foundation/local_calendar.h"
#include "foundation/money.h"
#include "model/stats_types.h"
#include "ui/kit/kit_label.h"
#include "ui/kit/stat_card.h"
#include "ui/main/summary_card.h"
#include "ui/project/project_head_card.h"
#include "ui/project/project_page.h"

#include <QDateTime>

namespace {

double todayAt(double now, int h, int m = 0) {
    const QDate day = LocalCalendar::toDateTime(now).date();
    return LocalCalendar::fromDateTime(QDateTime(day, QTime(h, m)));
}

}  // namespace

TEST_F(StatusTest, ThePopoverShowsAPricedProjectsTimeAndEarningsAsTheTrackerAndProjectPagesDo) {
    const QString kestrel = QStringLiteral("Kestrel Bay");
    Store& store = controller->store;
    // All of its time is today, so the project page's all-time figures are today's.
    ASSERT_EQ(store.setBudget(kestrel, 0, 60, 0), Store::WriteProblem::none);
    ASSERT_TRUE(store.insertSegment(kestrel, Category::editing, todayAt(now, 8), todayAt(now, 10)));
    ASSERT_TRUE(store.insertSegment(kestrel, Category::color, todayAt(now, 10, 15), todayAt(now, 11, 15)));
    Extra extra;
    extra.project = kestrel;
    extra.kind = ExtraKind::parking;
    extra.amount = 12.5;
    extra.date = todayAt(now, 9);
    ASSERT_EQ(store.saveExtra(extra), Store::WriteProblem::none);
    model().setPeriod(Period::today);
    status(TrackState::active, kestrel, 3 * 3600);
    model().refresh();
    model().openStatsProject(kestrel);
    model().refresh();

    controller->toggleMenuPanel();
    ASSERT_TRUE(controller->menuPanel && controller->menuPanel->isVisible());
    MenuPanelView& popover = *controller->menuPanel->view();
    SummaryCard tracker(&model());
    tracker.sync();
    ProjectPage page(&model());
    page.sync();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();

    // Today: 3 hours at 60 and the parking.
    const QString time = QStringLiteral("3h 00m");
    const QString earned = money(3 * 60 + 12.5);
    EXPECT_EQ(popover.todayValue()->text(), time);
    EXPECT_EQ(popover.earnedValue()->text(), earned);
    ASSERT_GE(popover.shownProjectRows(), 1);
    const auto& row = popover.projectRows().front();
    EXPECT_EQ(row.name->text(), kestrel);
    EXPECT_EQ(row.time->text(), time);
    EXPECT_EQ(row.money->text(), earned);

    EXPECT_EQ(tracker.totalText(), time);
    EXPECT_EQ(tracker.moneyText(), earned);

    ProjectHeadCard* head = page.headCard();
    ASSERT_TRUE(head);
    EXPECT_EQ(head->totalTile()->valueLabel()->text(), time);
    EXPECT_EQ(head->moneyTile()->valueLabel()->text(), earned);
}
