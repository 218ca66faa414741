#include "foundation/local_calendar.h"

#include "test_env.h"

#include <gtest/gtest.h>

#include <QTimeZone>

namespace {

double at(int y, int m, int d, int h = 0, int min = 0, int s = 0) {
    return LocalCalendar::fromDateTime(QDateTime(QDate(y, m, d), QTime(h, min, s), Qt::LocalTime));
}

}  // namespace

// The shared test main runs in Europe/Berlin: DST starts 2026-03-29 and ends 2026-10-25.
TEST(LocalCalendar, DaysOf23And25Hours) {
    const double springDay = at(2026, 3, 29);
    EXPECT_EQ(LocalCalendar::nextDay(springDay) - springDay, 23 * 3600.0);
    const double autumnDay = at(2026, 10, 25);
    EXPECT_EQ(LocalCalendar::nextDay(autumnDay) - autumnDay, 25 * 3600.0);

    // Same wall time on the next calendar day.
    const double before = at(2026, 3, 28, 14, 30);
    EXPECT_EQ(LocalCalendar::addDays(before, 1), at(2026, 3, 29, 14, 30));
    EXPECT_EQ(LocalCalendar::addDays(before, 1) - before, 23 * 3600.0);
    EXPECT_EQ(LocalCalendar::addDays(at(2026, 10, 26, 9), -1), at(2026, 10, 25, 9));
    // A wall time the change to summer time skips moves forward by the gap.
    const double skipped = LocalCalendar::addDays(at(2026, 3, 28, 2, 30), 1);
    EXPECT_EQ(skipped, at(2026, 3, 29, 3, 30));
    EXPECT_EQ(LocalCalendar::toDateTime(skipped).time(), QTime(3, 30));
    EXPECT_EQ(LocalCalendar::addMonths(at(2026, 4, 29, 2, 30), -1), at(2026, 3, 29, 3, 30));
    // Fractions of a second are carried over.
    EXPECT_DOUBLE_EQ(LocalCalendar::addDays(before + 0.25, 2), at(2026, 3, 30, 14, 30) + 0.25);
}

TEST(LocalCalendar, StartsOfDayWeekMonthYear) {
    const double t = at(2026, 12, 16, 23, 59, 59) + 0.5;  // a Wednesday
    EXPECT_EQ(LocalCalendar::startOfDay(t), at(2026, 12, 16));
    EXPECT_EQ(LocalCalendar::startOfWeek(t), at(2026, 12, 14));
    EXPECT_EQ(LocalCalendar::startOfWeek(at(2026, 12, 14)), at(2026, 12, 14));
    EXPECT_EQ(LocalCalendar::startOfWeek(at(2026, 12, 20, 12)), at(2026, 12, 14));  // Sunday
    EXPECT_EQ(LocalCalendar::startOfWeek(at(2027, 1, 1)), at(2026, 12, 28));
    EXPECT_EQ(LocalCalendar::startOfMonth(t), at(2026, 12, 1));
    EXPECT_EQ(LocalCalendar::startOfYear(t), at(2026, 1, 1));
    EXPECT_EQ(LocalCalendar::startOfDay(at(2026, 3, 29, 12)), at(2026, 3, 29));
}

TEST(LocalCalendar, MonthsAndSameDay) {
    EXPECT_EQ(LocalCalendar::addMonths(at(2026, 1, 31, 10), 1), at(2026, 2, 28, 10));
    EXPECT_EQ(LocalCalendar::addMonths(at(2026, 3, 15, 10), -3), at(2025, 12, 15, 10));
    EXPECT_EQ(LocalCalendar::daysInMonth(at(2028, 2, 10)), 29);
    EXPECT_EQ(LocalCalendar::daysInMonth(2026, 2), 28);
    EXPECT_TRUE(LocalCalendar::isSameDay(at(2026, 5, 1), at(2026, 5, 1, 23, 59, 59)));
    EXPECT_FALSE(LocalCalendar::isSameDay(at(2026, 5, 1, 23, 59, 59), at(2026, 5, 2)));
    EXPECT_EQ(LocalCalendar::dateOf(at(2026, 5, 1, 0, 0, 1)), QDate(2026, 5, 1));
    EXPECT_EQ(LocalCalendar::toDateTime(at(2026, 5, 1, 8)).time(), QTime(8, 0));
}
