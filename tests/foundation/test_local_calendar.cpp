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

// A clock time typed for a day: a skipped one is the moment the clocks jump to, a repeated
// one its first occurrence, any other the plain wall time.
TEST(LocalCalendar, ClockTimesOnTheDaysTheClocksChange) {
    auto utc = [](int mo, int d, int h, int mi) {
        return static_cast<double>(QDateTime(QDate(2026, mo, d), QTime(h, mi), Qt::UTC).toSecsSinceEpoch());
    };
    struct Case {
        QDate date;
        int hour, minute;
        double expected;
    };
    const Case cases[] = {
        {QDate(2026, 3, 29), 1, 59, utc(3, 29, 0, 59)},  // before the jump, winter time
        {QDate(2026, 3, 29), 2, 0, utc(3, 29, 1, 0)},    // skipped: 03:00 summer time
        {QDate(2026, 3, 29), 2, 30, utc(3, 29, 1, 0)},
        {QDate(2026, 3, 29), 2, 59, utc(3, 29, 1, 0)},
        {QDate(2026, 3, 29), 3, 0, utc(3, 29, 1, 0)},
        {QDate(2026, 3, 29), 6, 0, utc(3, 29, 4, 0)},
        {QDate(2026, 3, 29), 0, 0, utc(3, 28, 23, 0)},
        {QDate(2026, 10, 25), 1, 59, utc(10, 24, 23, 59)},
        {QDate(2026, 10, 25), 2, 0, utc(10, 25, 0, 0)},  // twice: the first, still summer time
        {QDate(2026, 10, 25), 2, 30, utc(10, 25, 0, 30)},
        {QDate(2026, 10, 25), 2, 59, utc(10, 25, 0, 59)},
        {QDate(2026, 10, 25), 3, 0, utc(10, 25, 2, 0)},
        {QDate(2026, 10, 25), 23, 45, utc(10, 25, 22, 45)},
        {QDate(2026, 6, 1), 14, 5, utc(6, 1, 12, 5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date.toString(Qt::ISODate).toStdString() + " " + std::to_string(c.hour) + ":" +
                     std::to_string(c.minute));
        EXPECT_EQ(LocalCalendar::atClock(c.date, c.hour, c.minute), c.expected);
        EXPECT_EQ(LocalCalendar::atClock(LocalCalendar::startOfDate(c.date) + 3600, c.hour, c.minute), c.expected);
    }
}
