#pragma once

// The calendar arithmetic of a project's work calendar: which months and which week it
// shows, when it can step back, a week's total, the week grid's hours and a day cell's
// shade. Every day and month step goes through the local calendar.

#include "store/records.h"

#include <QString>

#include <utility>
#include <vector>

namespace WorkCalendar {

// Local midnight of the Monday of t's week.
double mondayOf(double t);
// The one or two month starts the month view shows, `offset` months back from the month
// of lastDay: [earlier, later], or the later alone when the earlier one lies before the
// month of firstDay.
std::vector<double> shownMonths(double firstDay, double lastDay, int offset);
// The Monday of the week `offset` weeks before the week of lastDay.
double shownWeekStart(double lastDay, int offset);
// Whether "Earlier" is enabled.
bool canStepBack(bool week, double firstDay, double lastDay, int offset, double now);
// The week [start, start + 7 days) of a Monday.
std::pair<double, double> weekWindow(double monday);
// The seconds the rows hold inside [from, to): rows reaching over either edge count only
// their part inside, so a segment across Monday midnight splits between the two weeks.
double windowTotal(const std::vector<SegmentRow>& rows, double from, double to);
// The day [day, next day) of a day start.
std::pair<double, double> dayWindow(double day);
// The rows' parts that lie on the day of a day start, each cut to [day, next day), in order.
std::vector<SegmentRow> dayPieces(const std::vector<SegmentRow>& rows, double day);
// The first and the last hour row of the week grid: 9…18, widened to the rows' hours,
// never past 23; a row that ends on a later day than it starts reaches the last row.
std::pair<int, int> hourRange(const std::vector<SegmentRow>& rows);
// The time worked on a day as its cell and the week grid's header show it: tracked time,
// written as everywhere else (the day log of the PDF overview too), never rounded to billing.
// Empty under a minute.
QString dayTime(double seconds);
// The shade of a worked day: 0 under a minute, then 0.25, 0.45, 0.7 and 1 at 1, 2 and 3 h.
double dayShade(double seconds);

}  // namespace WorkCalendar
