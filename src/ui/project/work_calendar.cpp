/*
 * Works out which months, week, hours and shades a work calendar shows, without keeping any state.
 * Times are doubles in seconds, and days are named by their local midnight. Windows include their
 * start and exclude their end, so a moment on a boundary belongs to the later window. dayPieces
 * cuts segments to a day, and hourRange expects such pieces.
 */
#include "ui/project/work_calendar.h"

#include "foundation/durations.h"

#include "foundation/local_calendar.h"

#include <QDateTime>

#include <algorithm>

namespace WorkCalendar {

double mondayOf(double t) {
    return LocalCalendar::startOfWeek(t);
}

std::vector<double> shownMonths(double firstDay, double lastDay, int offset) {
    const double first = LocalCalendar::startOfMonth(firstDay);
    const double last = LocalCalendar::startOfMonth(lastDay);
    const double m = LocalCalendar::addMonths(last, -offset);
    const double p = LocalCalendar::addMonths(m, -1);
    // With work from March to June, offset 0 gives May and June and offset 2 gives March and
    // April. If all work lies in June, May is before the first month and June stands alone.
    if (p >= first) return {p, m};
    return {m};
}

double shownWeekStart(double lastDay, int offset) {
    return LocalCalendar::addDays(mondayOf(lastDay), -7 * offset);
}

bool canStepBack(bool week, double firstDay, double lastDay, int offset, double now) {
    if (week) return shownWeekStart(lastDay, offset) > mondayOf(firstDay);
    const std::vector<double> months = shownMonths(firstDay, lastDay, offset);
    // The earliest month on screen decides, so stepping ends as soon as the first month is
    // visible, even as the left one of two.
    const double shown = months.empty() ? now : months.front();
    return shown > LocalCalendar::startOfMonth(firstDay);
}

std::pair<double, double> weekWindow(double monday) {
    return {monday, LocalCalendar::addDays(monday, 7)};
}

double windowTotal(const std::vector<SegmentRow>& rows, double from, double to) {
    double sum = 0;
    for (const SegmentRow& r : rows) {
        const double a = std::max(r.start, from);
        const double b = std::min(r.end, to);
        // A segment from Sunday 23:30 to Monday 00:45 adds 45 minutes to a window that starts on
        // that Monday. One wholly outside gives b <= a and adds nothing.
        if (b > a) sum += b - a;
    }
    return sum;
}

std::pair<double, double> dayWindow(double day) {
    return {day, LocalCalendar::nextDay(day)};
}

std::vector<SegmentRow> dayPieces(const std::vector<SegmentRow>& rows, double day) {
    const auto [from, to] = dayWindow(day);
    std::vector<SegmentRow> out;
    for (const SegmentRow& r : rows) {
        // A segment that ends exactly at midnight leaves no empty piece on the next day.
        if (!(r.start < to) || !(r.end > from)) continue;
        SegmentRow cut = r;
        cut.start = std::max(r.start, from);
        cut.end = std::min(r.end, to);
        out.push_back(std::move(cut));
    }
    return out;
}

std::pair<int, int> hourRange(const std::vector<SegmentRow>& rows) {
    int lo = 9;
    int hi = 18;
    for (const SegmentRow& r : rows) {
        lo = std::min(lo, LocalCalendar::toDateTime(r.start).time().hour());
        // A part that ends at the next midnight reads 00:00 there: it reaches the day's last hour.
        const bool laterDay = LocalCalendar::startOfDay(r.end) > LocalCalendar::startOfDay(r.start);
        // The last row is the hour after the one the end falls in: 20:15 gives 21, while 23:15
        // would give 24 and is held at 23.
        hi = std::max(hi, laterDay ? 23 : std::min(LocalCalendar::toDateTime(r.end).time().hour() + 1, 23));
    }
    return {lo, hi};
}

double dayShade(double seconds) {
    if (seconds < 60) return 0;
    const double h = seconds / 3600.0;
    if (h < 1) return 0.25;
    if (h < 2) return 0.45;
    if (h < 3) return 0.7;
    return 1.0;
}

QString dayTime(double seconds) { return seconds >= 60 ? fmtHM(seconds) : QString(); }

}  // namespace WorkCalendar
