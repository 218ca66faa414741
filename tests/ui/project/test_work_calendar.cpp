// The calendar arithmetic of the work calendar: weeks, months, the week grid's hours.

#include "foundation/local_calendar.h"
#include "ui/project/work_calendar.h"
#include "foundation/durations.h"
#include "ui/project/week_grid.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace {

double at(int y, int m, int d, int h = 0, int min = 0) {
    return LocalCalendar::fromDateTime(QDateTime(QDate(y, m, d), QTime(h, min)));
}

SegmentRow segment(double start, double end) {
    SegmentRow r;
    r.start = start;
    r.end = end;
    r.category = Category::editing;
    return r;
}

}  // namespace

// A segment across Monday midnight belongs to two weeks: each week counts its own part.
TEST(WorkCalendarMath, WeekTotalsSplitASegmentAcrossMondayMidnight) {
    const std::vector<SegmentRow> rows{segment(at(2026, 3, 15, 23, 30), at(2026, 3, 16, 0, 30)),
                                       segment(at(2026, 3, 16, 9), at(2026, 3, 16, 10))};
    const auto earlier = WorkCalendar::weekWindow(at(2026, 3, 9));
    const auto later = WorkCalendar::weekWindow(at(2026, 3, 16));
    EXPECT_DOUBLE_EQ(WorkCalendar::windowTotal(rows, earlier.first, earlier.second), 1800);
    EXPECT_DOUBLE_EQ(WorkCalendar::windowTotal(rows, later.first, later.second), 1800 + 3600);
}

// The week of the change to summer time has 167 hours; the day of the change 23.
TEST(WorkCalendarMath, WeeksAndDaysFollowTheCalendarAcrossDaylightSaving) {
    const double monday = at(2026, 3, 23);
    const auto week = WorkCalendar::weekWindow(monday);
    EXPECT_DOUBLE_EQ(week.second, at(2026, 3, 30));
    EXPECT_DOUBLE_EQ(week.second - week.first, 167 * 3600.0);
    const auto sunday = WorkCalendar::dayWindow(at(2026, 3, 29));
    EXPECT_DOUBLE_EQ(sunday.second, at(2026, 3, 30));
    EXPECT_DOUBLE_EQ(sunday.second - sunday.first, 23 * 3600.0);
    EXPECT_DOUBLE_EQ(WorkCalendar::shownWeekStart(at(2026, 4, 2, 15), 1), monday);
    EXPECT_DOUBLE_EQ(WorkCalendar::mondayOf(at(2026, 3, 29, 22)), monday);
}

TEST(WorkCalendarMath, HourRangeWidensToTheSegments) {
    EXPECT_EQ(WorkCalendar::hourRange({}), std::make_pair(9, 18));
    EXPECT_EQ(WorkCalendar::hourRange({segment(at(2026, 3, 2, 7, 30), at(2026, 3, 2, 19, 10))}),
              std::make_pair(7, 20));
    EXPECT_EQ(WorkCalendar::hourRange({segment(at(2026, 3, 2, 22), at(2026, 3, 2, 23, 40))}),
              std::make_pair(9, 23));
}

TEST(WorkCalendarMath, MonthsShownAndSteppingBack) {
    const double first = at(2026, 1, 12);
    const double last = at(2026, 3, 18);
    EXPECT_EQ(WorkCalendar::shownMonths(first, last, 0),
              (std::vector<double>{at(2026, 2, 1), at(2026, 3, 1)}));
    EXPECT_TRUE(WorkCalendar::canStepBack(false, first, last, 0, last));
    EXPECT_EQ(WorkCalendar::shownMonths(first, last, 1),
              (std::vector<double>{at(2026, 1, 1), at(2026, 2, 1)}));
    EXPECT_FALSE(WorkCalendar::canStepBack(false, first, last, 1, last));
    // Worked within one month: that month alone, no step back.
    EXPECT_EQ(WorkCalendar::shownMonths(last, last, 0), (std::vector<double>{at(2026, 3, 1)}));
    EXPECT_FALSE(WorkCalendar::canStepBack(false, last, last, 0, last));
    // Week view: back until the week holding the first day.
    EXPECT_TRUE(WorkCalendar::canStepBack(true, at(2026, 3, 9), last, 0, last));
    EXPECT_FALSE(WorkCalendar::canStepBack(true, at(2026, 3, 9), last, 1, last));
}

TEST(WorkCalendarMath, DayShadeSteps) {
    struct Case {
        double seconds, shade;
    } cases[] = {{59, 0},         {60, 0.25},           {3599, 0.25}, {3600, 0.45},
                 {2 * 3600, 0.7}, {3 * 3600 - 60, 0.7}, {3 * 3600, 1}};
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(WorkCalendar::dayShade(c.seconds), c.shade) << c.seconds;
}

// A day's cell and the week grid's header show the time worked as the PDF's day log does,
// never rounded up to a billed minute: 3,056.8 s read 50m (not 51m), 30,177.8 s 8h 22m.
TEST(WorkCalendarMath, ADaysTimeReadsAsTheDayLogWritesIt) {
    struct Case {
        double seconds;
        QString text;
    };
    for (const Case& c : {Case{3056.8, QStringLiteral("50m")}, Case{30177.8, QStringLiteral("8h 22m")},
                          Case{3600, QStringLiteral("1h 00m")}, Case{60, QStringLiteral("1m")},
                          Case{59.9, QString()}}) {
        EXPECT_EQ(WorkCalendar::dayTime(c.seconds), c.text) << c.seconds;
        EXPECT_EQ(WorkCalendar::dayTime(c.seconds), c.seconds >= 60 ? fmtHM(c.seconds) : QString());
    }
    const double monday = at(2026, 12, 7);
    double picked = 0;
    WeekGrid grid(monday, {}, {{monday, 3056.8}, {at(2026, 12, 8), 30177.8}, {at(2026, 12, 9), 59}},
                  Binding<double>{[&] { return picked; }, [&](double v) { picked = v; }});
    EXPECT_EQ(grid.headTotal(0), QStringLiteral("50m"));
    EXPECT_EQ(grid.headTotal(1), QStringLiteral("8h 22m"));
    EXPECT_EQ(grid.headTotal(2), QStringLiteral("\u2013"));
}
