#pragma once

#include <QDate>
#include <QDateTime>

// Local calendar arithmetic on instants (double seconds since 1970) in the process's
// local time zone. Use these instead of adding 86,400 seconds: days of 23 and 25 hours
// (daylight saving changes) are handled. Fractions of a second are kept where an
// instant is carried over unchanged; calendar starts are whole seconds.
namespace LocalCalendar {

// The local date and time of an instant.
QDateTime toDateTime(double t);
// The instant of a date and time (in local time or any other zone).
double fromDateTime(const QDateTime& dt);
// The local calendar date of an instant.
QDate dateOf(double t);
// The instant of local midnight starting a date (the first valid local time of that
// day where midnight does not exist).
double startOfDate(const QDate& date);

// The instant a local clock time (hour and minute; seconds 0) has on a date, as the user
// means it on the days the clocks change: a time the change to summer time skips is the
// next valid time (02:30 on a day that jumps from 02:00 to 03:00 is 03:00), and a time
// that occurs twice is its first occurrence.
double atClock(const QDate& date, int hour, int minute);
// The same on the local day holding t.
double atClock(double t, int hour, int minute);

// Local midnight of the day holding t.
double startOfDay(double t);
// The start of the day after the one holding dayStart.
double nextDay(double dayStart);
// The same local wall time n calendar days later (n may be negative).
double addDays(double t, int n);
// Local midnight of the Monday of t's week.
double startOfWeek(double t);
// Local midnight of the first day of t's month.
double startOfMonth(double t);
// The same local wall time n months later; the day is clamped to the month's length.
double addMonths(double t, int n);
// Local midnight of 1 January of t's year.
double startOfYear(double t);
// True when both instants fall on the same local date.
bool isSameDay(double a, double b);
// Days in the month of t (28…31).
int daysInMonth(double t);
// Days in the given month of the given year.
int daysInMonth(int year, int month);

}  // namespace LocalCalendar
