// The calendar's navigation and filter operations of the model.

#include "model_fixture.h"

// Shifts count from the month shown, not from today: two back from April gives February. The month
// that holds today selects today, and any other selects its first day.
TEST_F(ModelTest, CalendarMonthShiftSelectsTodayOrTheFirstDay) {
    const double today = at(2026, 3, 18);
    EXPECT_EQ(model->calMonth(), at(2026, 3, 1));
    EXPECT_EQ(model->calSelected(), today);

    model->calShiftMonth(1);
    EXPECT_EQ(model->calMonth(), at(2026, 4, 1));
    EXPECT_EQ(model->calSelected(), at(2026, 4, 1));

    model->calShiftMonth(-2);
    EXPECT_EQ(model->calMonth(), at(2026, 2, 1));
    EXPECT_EQ(model->calSelected(), at(2026, 2, 1));

    model->calShiftMonth(1);  // back to the month holding today
    EXPECT_EQ(model->calMonth(), at(2026, 3, 1));
    EXPECT_EQ(model->calSelected(), today);

    // March again, but of another year, so the first day is selected and not the 18th.
    model->calShiftMonth(-12);  // across the year
    EXPECT_EQ(model->calMonth(), at(2025, 3, 1));
    EXPECT_EQ(model->calSelected(), at(2025, 3, 1));
}

TEST_F(ModelTest, CalendarSelectFollowsTheMonthAndRefreshes) {
    seg(QStringLiteral("Promo"), Category::editing, at(2026, 3, 18, 9), 3600);
    model->setCalView(CalView::week);
    EXPECT_EQ(model->calView(), CalView::week);
    EXPECT_EQ(model->rows().size(), 1u);  // setting the view refreshed

    // A day within the month shown leaves the month as it is; a day outside it moves the month
    // along.
    model->calSelect(at(2026, 3, 5));
    EXPECT_EQ(model->calMonth(), at(2026, 3, 1));
    model->calSelect(at(2026, 5, 20));
    EXPECT_EQ(model->calSelected(), at(2026, 5, 20));
    EXPECT_EQ(model->calMonth(), at(2026, 5, 1));
    model->calSelect(at(2025, 5, 2));  // same month, other year
    EXPECT_EQ(model->calMonth(), at(2025, 5, 1));
    EXPECT_EQ(model->calView(), CalView::week);

    // Returns both month and selection to today but keeps the week view.
    model->calGoToday();
    EXPECT_EQ(model->calMonth(), at(2026, 3, 1));
    EXPECT_EQ(model->calSelected(), at(2026, 3, 18));
    EXPECT_EQ(model->calView(), CalView::week);
}

// The latest worked day up to today is preferred, so 10 March wins over 25 March when today is the
// 18th. If all worked days lie ahead, as for "Later", the last of them is taken and the month
// follows.
TEST_F(ModelTest, CalendarProjectFilterSelectsTheLatestWorkedDay) {
    const QString promo = QStringLiteral("Promo");
    seg(promo, Category::editing, at(2026, 2, 27, 10), 3600);
    seg(promo, Category::editing, at(2026, 3, 10, 10), 3600);
    seg(promo, Category::editing, at(2026, 3, 25, 10), 3600);  // after today
    model->setCalFilter(CalFilter::forProject(promo));
    EXPECT_EQ(model->calProjectDays(),
              (std::vector<double>{at(2026, 2, 27), at(2026, 3, 10), at(2026, 3, 25)}));
    EXPECT_EQ(model->calSelected(), at(2026, 3, 10));

    const QString later = QStringLiteral("Later");
    seg(later, Category::editing, at(2026, 4, 2, 10), 3600);
    seg(later, Category::editing, at(2026, 4, 9, 10), 3600);
    model->setCalFilter(CalFilter::forProject(later));
    EXPECT_EQ(model->calSelected(), at(2026, 4, 9));
    EXPECT_EQ(model->calMonth(), at(2026, 4, 1));

    // A project without time leaves the selection; other filters drop the worked days.
    model->setCalFilter(CalFilter::forProject(QStringLiteral("Nothing yet")));
    // The list of days is emptied, yet the selection stays on 9 April from the filter before.
    EXPECT_TRUE(model->calProjectDays().empty());
    EXPECT_EQ(model->calSelected(), at(2026, 4, 9));
    // Filtering by "Promo" again fills the worked days and selects 10 March, so the client filter
    // has days to drop and a selection to leave alone.
    model->setCalFilter(CalFilter::forProject(promo));
    model->setCalFilter(CalFilter::client(7));
    EXPECT_TRUE(model->calProjectDays().empty());
    EXPECT_EQ(model->calFilter(), CalFilter::client(7));
    EXPECT_EQ(model->calSelected(), at(2026, 3, 10));
}
