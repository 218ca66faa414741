// The band of the week grid the guided tour's calendar demo points at: 10:00 to 16:00 of the
// demo's add day, marked only while the demo shows and only in a week grid that spans those hours.

#include "calendar_fixture.h"
#include "held_animations.h"

#include "model/demo_data.h"
#include "ui/calendar/calendar_page.h"
#include "ui/calendar/hour_grid.h"
#include "ui/kit/animations.h"
#include "ui/kit/tour_spot.h"

#include <QApplication>

class HourGridTourSlot : public CalendarTest {
  protected:
    void TearDown() override {
        DemoData::addDay.reset();
        CalendarTest::TearDown();
    }
};

TEST_F(HourGridTourSlot, MarksTenToFourOfTheAddDayOnlyWhileTheDemoShowsAWeek) {
    model->setCalView(CalView::week);
    DemoData::addDay = at(2026, 3, 21);
    HourGrid week(*model, CalendarPage::weekDaysFor(*model), 26);
    week.resize(900, week.sizeHint().height());
    week.show();
    QApplication::processEvents();
    EXPECT_FALSE(week.tourSlotRect());  // not during a tour
    EXPECT_TRUE(collectTourSpots(&week).empty());

    model->setDemo(true);
    week.sync();
    ASSERT_TRUE(week.tourSlotRect());
    size_t saturday = 0;
    while (week.columns()[saturday].day != *DemoData::addDay) ++saturday;
    const QRectF c = week.columnRect(saturday);
    const QRectF want(c.left(), week.yOf(saturday, *DemoData::addDay + 36000), c.width(), 6 * 26);
    EXPECT_EQ(*week.tourSlotRect(), want);
    EXPECT_EQ(collectTourSpots(&week).at(TourSpot::addSlot), QRectF(want.toRect()));

    // A day grid, or a week without the add day, marks nothing.
    HourGrid day(*model, {*DemoData::addDay}, 40);
    EXPECT_FALSE(day.tourSlotRect());
    DemoData::addDay = at(2026, 4, 4);
    week.sync();
    EXPECT_FALSE(week.tourSlotRect());
    EXPECT_FALSE(collectTourSpots(&week).count(TourSpot::addSlot));
}

// The demo filming entry the tour adds grows down into the grid over 0.35 s, once.
TEST_F(HourGridTourSlot, TheDemoFilmingEntryGrowsInOnce) {
    model->setCalView(CalView::week);
    DemoData::addDay = at(2026, 3, 21);
    HourGrid week(*model, CalendarPage::weekDaysFor(*model), 26);
    week.setFollowsModel(false);
    week.resize(900, week.sizeHint().height());
    week.show();
    QApplication::processEvents();
    model->setDemo(true);
    Animations::setEnabled(true);
    HeldAnimationClock clock;
    const auto growing = [&] {
        int n = 0;
        for (QVariantAnimation* a : week.findChildren<QVariantAnimation*>())
            n += a->state() == QAbstractAnimation::Running && a->duration() == 350;
        return n;
    };
    model->tourAddFilming();
    week.sync();
    ASSERT_EQ(growing(), 1);
    size_t saturday = 0;
    while (week.columns()[saturday].day != *DemoData::addDay) ++saturday;
    // Half past three lies inside the entry: not drawn yet at the start, drawn at the end.
    const QPoint inside(int(week.columnRect(saturday).center().x()),
                        int(week.yOf(saturday, *DemoData::addDay + 15.5 * 3600)));
    const QRgb before = week.grab().toImage().pixel(inside);
    runToEnd(&week);
    const QRgb after = week.grab().toImage().pixel(inside);
    EXPECT_NE(before, after);
    week.sync();
    EXPECT_EQ(growing(), 0);
    Animations::setEnabled(false);
}
