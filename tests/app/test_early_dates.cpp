// A hand-added entry dragged in the calendar to before 1970 stays where it was and the
// window says why: no total counts time before 1970.

#include "foundation/local_calendar.h"
#include "foundation/settings.h"
#include "model/app_model.h"
#include "store/store.h"
#include "test_env.h"
#include "ui/calendar/calendar_page.h"
#include "ui/calendar/hour_grid.h"
#include "ui/kit/animations.h"

#include <QApplication>
#include <QDateTime>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace {

// These helpers and the test drag a calendar entry with synthetic mouse events and check what
// reaches the store. Dates are given as local wall time and turned into the seconds that the store
// and the grid's columns use. The clock stands at noon on 1 January 1970, with one entry from 10
// to 11 that day. A drag one column to the left must be refused with a banner, and a drag one hour
// down must then succeed.
double at(int y, int mo, int d, int h = 0, int mi = 0) {
    return LocalCalendar::fromDateTime(QDateTime(QDate(y, mo, d), QTime(h, mi)));
}

void send(QWidget* w, QEvent::Type type, QPointF pos, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QMouseEvent e(type, pos, w->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Four moves at quarter steps follow the press, the last one exactly on the target. A move names
// no changed button but keeps the left one held, as in a real drag.
void dragTo(QWidget* w, QPointF from, QPointF to) {
    send(w, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    for (int i = 1; i <= 4; ++i)
        send(w, QEvent::MouseMove, from + (to - from) * (i / 4.0), Qt::NoButton, Qt::LeftButton);
    send(w, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    QApplication::processEvents();
}

}  // namespace

TEST(EarlyDates, ACalendarDragToBefore1970LeavesTheEntryWhereItWasAndSaysWhy) {
    Animations::setEnabled(false);
    Settings::shared().resetForTesting();
    {
        // The inner block ends the grid, the model and the store before the shared settings are
        // reset.
        Store store(TestEnv::freshDir(QStringLiteral("early-dates")) + QStringLiteral("/test.db"));
        double clock = at(1970, 1, 1, 12);
        store.setClock([&] { return clock; });
        AppModel model(&store, [&] { return clock; });
        // This scheduler drops what it is given, so no delayed work runs during the test.
        model.setScheduler([](double, std::function<void()>) {});
        model.setSection(AppSection::calendar);
        const QString promo = QStringLiteral("Promo");
        const double start = at(1970, 1, 1, 10), end = at(1970, 1, 1, 11);
        // In a zone more than ten hours ahead of UTC, 10:00 local is still before the epoch: at
        // +12 it would be -7200. The entry itself could not be counted there.
        ASSERT_GE(start, 0);
        ASSERT_TRUE(store.addManual(promo, Category::admin, start, end, QString(), 0, false, std::nullopt));
        model.calSelect(at(1970, 1, 1));
        model.setCalView(CalView::week);
        model.refresh();
        // An hour is 26 pixels high here, which the second drag relies on.
        HourGrid grid(model, CalendarPage::weekDaysFor(model), 26);
        grid.resize(900, grid.sizeHint().height());
        grid.show();
        QApplication::processEvents();
        std::optional<size_t> thu;
        for (size_t i = 0; i < grid.columns().size(); ++i)
            if (grid.columns()[i].day == at(1970, 1, 1)) thu = i;
        ASSERT_TRUE(thu);
        // Thursday needs a column to its left, or there would be no Wednesday to drop on.
        ASSERT_GT(*thu, 0u);
        ASSERT_FALSE(grid.columns()[*thu].blocks.shown.empty());
        const QPointF from = grid.blockRect(*thu, grid.columns()[*thu].blocks.shown.front()).center();
        // One column is one day, so moving by its width changes the date and leaves the time of
        // day alone.
        const double w = grid.columnRect(*thu).width();

        // Onto Wednesday 31 December 1969: refused.
        dragTo(&grid, from, from - QPointF(w, 0));
        ASSERT_EQ(store.manualEntries(promo).size(), 1u);
        EXPECT_EQ(store.manualEntries(promo).front().start, start);
        EXPECT_EQ(store.manualEntries(promo).front().end, end);
        ASSERT_TRUE(model.banner());
        EXPECT_EQ(model.banner()->title, QStringLiteral("Couldn't move the entry"));
        EXPECT_EQ(model.banner()->body, QStringLiteral("Time before 1970 can't be counted."));

        // Later on the same day goes through.
        model.setBanner(std::nullopt);
        // The refused drag left the entry in place, so the same starting point still hits it. The
        // banner was cleared first, so one found below would come from this drag.
        dragTo(&grid, from, from + QPointF(0, 26));
        EXPECT_EQ(store.manualEntries(promo).front().start, start + 3600);
        EXPECT_FALSE(model.banner());
    }
    Settings::shared().resetForTesting();
}
