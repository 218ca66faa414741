/*
 * Tests the date field and its month popover: the 42-day grid, the text formats, what a pick
 * writes through the binding, the upper limit, and closing along with the sheet. Times are
 * doubles, which at() builds from a local date and time and dateOf() turns back into a day for
 * comparing. The fixture replaces the field's clock with a fixed moment, so "today" is the same on
 * every run.
 */
#include "test_kit.h"

#include "foundation/local_calendar.h"
#include "ui/kit/app_date_field.h"

#include <QAbstractButton>
#include <QDate>
#include <QDateTime>
#include <QPointer>
#include <QTest>

namespace {

double at(int y, int m, int d, int hh = 0, int mm = 0) {
    return LocalCalendar::fromDateTime(QDateTime(QDate(y, m, d), QTime(hh, mm)));
}

QDate dateOf(double t) { return LocalCalendar::dateOf(t); }

class DateFieldTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        now = at(2026, 3, 18, 15, 30);
        // The clock captures the fixture and reads now at each call, so TearDown has to put an
        // empty one back before the fixture is destroyed.
        AppDateField::setClock([this] { return now; });
    }
    void TearDown() override {
        AppDateField::setClock({});
        KitTest::TearDown();
    }
    double now = 0;
};

}  // namespace

TEST_F(DateFieldTest, GridStartsOnTheMondayOnOrBeforeTheFirst) {
    struct Case { QDate month; QDate first; QDate last; };
    const Case cases[] = {
        // 1 March 2026 is a Sunday: six days of February first, the 1st in the last column.
        {QDate(2026, 3, 10), QDate(2026, 2, 23), QDate(2026, 4, 5)},
        // 1 June 2026 is a Monday: no days of May.
        {QDate(2026, 6, 30), QDate(2026, 6, 1), QDate(2026, 7, 12)},
        // February 2027 starts on a Monday and has 28 days: two weeks of March close the grid.
        {QDate(2027, 2, 14), QDate(2027, 2, 1), QDate(2027, 3, 14)},
    };
    for (const Case& c : cases) {
        const auto cells = MonthPicker::cells(LocalCalendar::startOfDate(c.month));
        // Six full weeks whatever the month. This one is an ASSERT because front() and back() need
        // cells to read.
        ASSERT_EQ(cells.size(), 42u);
        EXPECT_EQ(dateOf(cells.front()), c.first) << c.month.toString().toStdString();
        EXPECT_EQ(dateOf(cells.back()), c.last) << c.month.toString().toStdString();
        for (size_t i = 0; i < cells.size(); ++i) {
            EXPECT_EQ(dateOf(cells[i]), c.first.addDays(qint64(i)));
            // Each cell is local midnight, so stepping by a flat 24 hours would fail after a day
            // of 23 or 25 hours.
            EXPECT_EQ(LocalCalendar::toDateTime(cells[i]).time(), QTime(0, 0));  // across the DST change too
        }
    }
    const auto march = MonthPicker::cells(at(2026, 3, 1));
    // Index 6 is the Sunday column of the first row: 23 February plus six days.
    EXPECT_EQ(dateOf(march[6]), QDate(2026, 3, 1));
}

TEST_F(DateFieldTest, FieldShowsItsPattern) {
    double date = at(2026, 3, 5, 14, 20);
    AppDateField field(Binding<double>::to(&date));
    EXPECT_EQ(field.width(), 150);
    EXPECT_EQ(field.height(), 30);
    EXPECT_EQ(field.shownText(), QStringLiteral("5 Mar 2026"));
    AppDateField short_(Binding<double>::to(&date), 110, std::nullopt, QStringLiteral("d MMM"));
    EXPECT_EQ(short_.shownText(), QStringLiteral("5 Mar"));
    EXPECT_EQ(AppDateField::formatDate(date, QStringLiteral("EEE d MMM")), QStringLiteral("Thu 5 Mar"));
}

TEST_F(DateFieldTest, PickingWritesTheStartOfTheDayAndCloses) {
    double date = at(2026, 3, 5, 14, 20);
    int writes = 0;
    // A hand-made binding, so that the writes can be counted.
    Binding<double> b{[&] { return date; }, [&](const double& v) { date = v; ++writes; }};
    AppDateField field(b);
    field.show();
    QTest::mouseClick(&field, Qt::LeftButton);
    ASSERT_TRUE(field.isOpen());
    MonthPicker* picker = field.picker();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->title(), QStringLiteral("March 2026"));
    // Browsing writes nothing.
    QTest::mouseClick(picker->nextButton(), Qt::LeftButton);
    // One month forward and two back from March ends on February, whose grid runs from 26 January
    // to 8 March.
    QTest::mouseClick(picker->previousButton(), Qt::LeftButton);
    QTest::mouseClick(picker->previousButton(), Qt::LeftButton);
    EXPECT_EQ(picker->title(), QStringLiteral("February 2026"));
    EXPECT_EQ(writes, 0);
    // A day of the neighbouring month (the grid's last cell, 8 March) can be picked.
    QAbstractButton* last = picker->dayButtons().back();
    QTest::mouseClick(last, Qt::LeftButton);
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(date, at(2026, 3, 8));
    EXPECT_FALSE(field.isOpen());
    // Picking the selected day again drops the time of day and closes again.
    date = at(2026, 3, 8, 9, 45);
    // The variable was changed directly, and pick() gets noon: what is written is still midnight,
    // and it counts as a write although the day was already selected.
    field.toggle();
    field.picker()->pick(at(2026, 3, 8, 12, 0));
    EXPECT_EQ(date, at(2026, 3, 8));
    EXPECT_EQ(writes, 2);
    EXPECT_FALSE(field.isOpen());
}

TEST_F(DateFieldTest, MaxDateBlocksLaterDays) {
    double date = at(2026, 3, 2);
    AppDateField field(Binding<double>::to(&date), 150, now);
    field.show();
    field.toggle();
    MonthPicker* picker = field.picker();
    // The limit goes by day: now is 15:30, yet 23:59 of that day is open and the following
    // midnight is not.
    EXPECT_FALSE(MonthPicker::blocked(at(2026, 3, 18, 23, 59), now));
    EXPECT_TRUE(MonthPicker::blocked(at(2026, 3, 19), now));
    const auto cells = MonthPicker::cells(picker->month());
    for (size_t i = 0; i < cells.size(); ++i) {
        EXPECT_EQ(picker->dayButtons()[i]->isEnabled(), dateOf(cells[i]) <= QDate(2026, 3, 18));
    }
    // Tomorrow ignores clicks; today can be picked.
    const auto tomorrow = std::find_if(cells.begin(), cells.end(), [](double d) { return dateOf(d) == QDate(2026, 3, 19); });
    QTest::mouseClick(picker->dayButtons()[size_t(tomorrow - cells.begin())], Qt::LeftButton);
    EXPECT_TRUE(field.isOpen());
    EXPECT_EQ(date, at(2026, 3, 2));
    QTest::mouseClick(picker->todayButton(), Qt::LeftButton);
    EXPECT_EQ(date, at(2026, 3, 18));
    EXPECT_FALSE(field.isOpen());
    // The arrows still move into later months, where every day is blocked.
    field.toggle();
    // Fetched again because the popover was closed and reopened; the earlier pointer may no longer
    // be valid.
    picker = field.picker();
    picker->step(1);
    // April's grid begins on Monday 30 March, already past the 18th, so no button in it is
    // enabled.
    for (QAbstractButton* b : picker->dayButtons()) EXPECT_FALSE(b->isEnabled());
}

TEST_F(DateFieldTest, TodayDoesNothingWhenTheLimitHasPassed) {
    double date = at(2026, 3, 2);
    // The limit, 10 March, lies before the fixture's today, 18 March, so today itself is blocked.
    AppDateField field(Binding<double>::to(&date), 150, at(2026, 3, 10, 8, 0));
    field.show();
    field.toggle();
    QTest::mouseClick(field.picker()->todayButton(), Qt::LeftButton);
    EXPECT_TRUE(field.isOpen());
    EXPECT_EQ(date, at(2026, 3, 2));
}

TEST_F(DateFieldTest, CellLooks) {
    double date = at(2026, 3, 18, 10, 0);  // today
    MonthPicker picker(Binding<double>::to(&date), std::nullopt, [] {});
    const auto today = picker.look(at(2026, 3, 18));
    EXPECT_TRUE(today.selected);
    EXPECT_TRUE(today.today);
    EXPECT_EQ(today.label, QStringLiteral("18"));
    // 27 February appears in March's grid but belongs to another month; with no limit set it is
    // not blocked.
    const auto outside = picker.look(at(2026, 2, 27));
    EXPECT_FALSE(outside.inMonth);
    EXPECT_FALSE(outside.blocked);
    EXPECT_TRUE(picker.look(at(2026, 3, 31)).inMonth);
}

TEST_F(DateFieldTest, ClosingTheSheetTakesThePopoverAlong) {
    double date = at(2026, 3, 5);
    QWidget sheet;
    auto* field = new AppDateField(Binding<double>::to(&date), 150, std::nullopt,
                                   QStringLiteral("d MMM yyyy"), &sheet);
    sheet.show();
    field->toggle();
    ASSERT_TRUE(field->isOpen());
    // A QPointer becomes null when its widget is destroyed, so the last check accepts a popover
    // that was hidden or deleted.
    QPointer<QWidget> popover = field->picker()->window();
    ASSERT_TRUE(popover && popover->isVisible());
    sheet.hide();
    EXPECT_FALSE(field->isOpen());
    EXPECT_TRUE(!popover || !popover->isVisible());
}
