#include "foundation/local_calendar.h"

#include <QTime>
#include <QTimeZone>

#include <cmath>

namespace LocalCalendar {

namespace {

// Whole milliseconds of an instant, and the fraction below them kept aside so that
// carrying an instant over to another day loses nothing.
qint64 wholeMs(double t) {
    const double ms = std::floor(t * 1000.0);
    // A damaged instant (NaN, far out of range) must not become an undefined conversion.
    if (std::isnan(ms)) return 0;
    if (ms >= 9.2e18) return static_cast<qint64>(9.2e18);
    if (ms <= -9.2e18) return static_cast<qint64>(-9.2e18);
    return static_cast<qint64>(ms);
}

double carryFraction(double t) { return t * 1000.0 - std::floor(t * 1000.0); }

// A local date and time as an instant; a wall time that does not exist on that date
// (skipped by a daylight-saving change) moves forward as Qt does.
double instantOf(const QDate& date, const QTime& time) {
    const QDateTime dt(date, time, Qt::LocalTime);
    if (dt.isValid()) return static_cast<double>(dt.toMSecsSinceEpoch()) / 1000.0;
    // In the hour skipped by the change to summer time: read the wall time with the
    // offset the day began with, which lands the same distance past the change.
    const QDateTime midnight = date.startOfDay(Qt::LocalTime);
    const qint64 offsetMs = static_cast<qint64>(midnight.offsetFromUtc()) * 1000;
    const qint64 localMidnightMs = QDateTime(date, QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
    return static_cast<double>(localMidnightMs + time.msecsSinceStartOfDay() - offsetMs) / 1000.0;
}

}  // namespace

QDateTime toDateTime(double t) {
    return QDateTime::fromMSecsSinceEpoch(wholeMs(t), Qt::LocalTime);
}

double fromDateTime(const QDateTime& dt) {
    return static_cast<double>(dt.toMSecsSinceEpoch()) / 1000.0;
}

QDate dateOf(double t) { return toDateTime(t).date(); }

double startOfDate(const QDate& date) {
    return static_cast<double>(date.startOfDay(Qt::LocalTime).toMSecsSinceEpoch()) / 1000.0;
}

double startOfDay(double t) { return startOfDate(dateOf(t)); }

double nextDay(double dayStart) { return startOfDate(dateOf(dayStart).addDays(1)); }

double addDays(double t, int n) {
    const QDateTime dt = toDateTime(t);
    return instantOf(dt.date().addDays(n), dt.time()) + carryFraction(t) / 1000.0;
}

double startOfWeek(double t) {
    const QDate date = dateOf(t);
    return startOfDate(date.addDays(1 - date.dayOfWeek()));
}

double startOfMonth(double t) {
    const QDate date = dateOf(t);
    return startOfDate(QDate(date.year(), date.month(), 1));
}

double addMonths(double t, int n) {
    const QDateTime dt = toDateTime(t);
    return instantOf(dt.date().addMonths(n), dt.time()) + carryFraction(t) / 1000.0;
}

double startOfYear(double t) { return startOfDate(QDate(dateOf(t).year(), 1, 1)); }

bool isSameDay(double a, double b) { return dateOf(a) == dateOf(b); }

int daysInMonth(double t) { return dateOf(t).daysInMonth(); }

int daysInMonth(int year, int month) { return QDate(year, month, 1).daysInMonth(); }

}  // namespace LocalCalendar
