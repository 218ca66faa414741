#include "foundation/local_calendar.h"

#include <QTime>
#include <QTimeZone>

#include <algorithm>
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

// A local wall time written as if it were UTC, in milliseconds: comparable across offsets.
qint64 wallMs(qint64 utcMs) {
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(utcMs, Qt::LocalTime);
    return QDateTime(local.date(), local.time(), Qt::UTC).toMSecsSinceEpoch();
}

qint64 offsetMsAt(qint64 utcMs) {
    return static_cast<qint64>(QDateTime::fromMSecsSinceEpoch(utcMs, Qt::LocalTime).offsetFromUtc()) * 1000;
}

}  // namespace

double atClock(const QDate& date, int hour, int minute) {
    const qint64 wall = QDateTime(date, QTime(hour, minute), Qt::UTC).toMSecsSinceEpoch();
    // The offsets in force a day before and a day after: around a change they differ.
    constexpr qint64 dayMs = 86'400'000;
    const qint64 first = wall - offsetMsAt(wall - dayMs), second = wall - offsetMsAt(wall + dayMs);
    const qint64 lo = std::min(first, second), hi = std::max(first, second);
    // The earlier reading that shows this wall time is its first occurrence.
    for (const qint64 t : {lo, hi})
        if (wallMs(t) == wall) return static_cast<double>(t) / 1000.0;
    // Skipped: the first moment at or after which the clocks read this time or later, which
    // is the moment of the change.
    qint64 a = lo, b = hi;
    while (b - a > 1000) {
        const qint64 mid = a + (b - a) / 2000 * 1000;
        if (wallMs(mid) >= wall) b = mid;
        else a = mid;
    }
    return static_cast<double>(wallMs(a) >= wall ? a : b) / 1000.0;
}

double atClock(double t, int hour, int minute) { return atClock(dateOf(t), hour, minute); }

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
