// The overview's last section: one row per day with time, or per week when the days do not fit.

#include "report/report_pdf.h"

#include "foundation/durations.h"
#include "foundation/local_calendar.h"

#include <QLocale>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace ReportPDF {

namespace {

// Turns the report's list of days into rows of label, time per category and total, and paints them
// as a card of stacked bars. dayLogLayout() makes every choice of form: day rows while they fit,
// else week rows, with the earliest weeks dropped if those are still too many. dayLog() runs it
// again with the bounds that plan() tested, so the planned and the painted log agree. Both rely on
// the same row height of 14 points, so a change to it has to be made in each.
QString formatDay(double day, const QString& pattern) {
    return QLocale().toString(LocalCalendar::toDateTime(day), pattern);
}

// Walks Categories::allCases instead of the map, so the segments come in the same category order
// in each row. A category at 0 s gets no segment, which spares dayLog() slices without width.
LogRow rowOf(const QString& label, const QString& detail, const std::map<Category, double>& cats) {
    LogRow row{label, detail, {}, 0};
    for (Category c : Categories::allCases) {
        const auto it = cats.find(c);
        if (it == cats.end()) continue;
        row.total += it->second;
        if (it->second > 0) row.segments.emplace_back(c, it->second);
    }
    return row;
}

}  // namespace

std::vector<LogRow> weekRows(const std::vector<ReportDay>& days) {
    struct Bucket {
        std::map<Category, double> cats;
        int days = 0;
    };
    std::map<double, Bucket> buckets;  // keyed by the week's Monday, ascending
    for (const ReportDay& day : days) {
        // The key is a double, so two days share a bucket only if startOfWeek() returns exactly
        // the same value for both.
        Bucket& b = buckets[LocalCalendar::startOfWeek(day.day)];
        for (const auto& [c, s] : day.cats) b.cats[c] += s;
        ++b.days;
    }
    std::vector<LogRow> rows;
    for (const auto& [monday, b] : buckets)
        rows.push_back(rowOf(QStringLiteral("Week of ") + formatDay(monday, QStringLiteral("d MMM")),
                             QStringLiteral("\u00B7 %1 day%2").arg(b.days).arg(b.days == 1 ? "" : "s"), b.cats));
    return rows;
}

LogLayout dayLogLayout(const ReportData& d, double from, double until) {
    LogLayout layout;
    const double space = until - from - 22;
    // More than 42 points of space means that at least three rows fit, so the fit - 1 rows kept
    // further down are never fewer than two.
    if (space <= 42 || d.days.empty()) return layout;
    layout.drawn = true;
    // From 500 to 769.89 the space is 247.89 and 17 rows fit. The 22 points taken off cover the
    // heading and the card's padding, so the card ends at least a point above until.
    const int fit = int(std::floor(space / 14));
    if (int(d.days.size()) <= fit) {
        for (const ReportDay& day : d.days)
            layout.rows.push_back(rowOf(formatDay(day.day, QStringLiteral("ddd d MMM")), QString(), day.cats));
        return layout;
    }
    layout.weekMode = true;
    layout.rows = weekRows(d.days);
    layout.allWeeks = int(layout.rows.size());
    if (layout.allWeeks > fit) {
        // One row's place is given up for the line that counts the dropped weeks: 20 weeks where
        // 17 fit keep 16 and leave out 4. The rows are oldest first, so erasing from the front
        // keeps the recent ones.
        layout.leftOut = layout.allWeeks - (fit - 1);
        layout.rows.erase(layout.rows.begin(), layout.rows.begin() + layout.leftOut);
    }
    return layout;
}

void dayLog(QPainter& p, const ReportData& d, double from, double until) {
    const LogLayout layout = dayLogLayout(d, from, until);
    if (!layout.drawn) return;
    Draw::cap(p, layout.weekMode ? QStringLiteral("Week by week") : QStringLiteral("Day by day"), QPointF(40, from));
    const QString summary =
        layout.weekMode
            ? QStringLiteral("%1 days over %2 week%3").arg(d.dayCount).arg(layout.allWeeks).arg(layout.allWeeks == 1 ? "" : "s")
            : QStringLiteral("%1 day%2 worked").arg(d.dayCount).arg(d.dayCount == 1 ? "" : "s");
    Draw::textRight(p, summary, 555.28, from, Draw::style(7.5, QFont::Normal, Colors::faint()));

    double y = from + 16;
    const double rows = double(layout.rows.size());
    QPainterPath box;
    box.addRoundedRect(QRectF(32, y - 7, 531.28, 14 * rows + 12), 12, 12);
    p.fillPath(box, Qt::white);
    p.setPen(QPen(Colors::line(), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(box);

    // Starting at 1 keeps the division below valid when all totals are 0.
    double longest = 1;
    for (const LogRow& r : layout.rows) longest = std::max(longest, r.total);
    const TextStyle label = Draw::style(9, QFont::Medium, Colors::ink());
    const TextStyle detail = Draw::style(8.5, QFont::Normal, Colors::soft());
    const TextStyle total = Draw::style(9, QFont::Normal, Colors::ink(), true);
    for (size_t i = 0; i < layout.rows.size(); ++i) {
        const LogRow& row = layout.rows[i];
        if (i % 2 == 1) p.fillRect(QRectF(36, y - 3, 523.28, 14), colorFromHex(0xFAFBFC));
        Draw::text(p, row.label, QPointF(40, y), label);
        if (!row.detail.isEmpty())
            Draw::text(p, row.detail, QPointF(40 + Draw::width(row.label, label) + 6, y + 0.5), detail);
        // With a longest row of 8 h, a row of 2 h gets 77.82 of the 311.28 points. Very short rows
        // are raised to 6 points to stay visible.
        const double width = std::max(row.total / longest * 311.28, 6.0);
        const QRectF bar(170, y + 3, width, 6);
        QPainterPath barPath;
        barPath.addRoundedRect(bar, 3.5, 3.5);
        p.fillPath(barPath, Colors::track());
        double sum = 0;
        for (const auto& [c, s] : row.segments) sum += s;
        if (sum > 0) {
            p.save();
            p.setClipPath(barPath);
            double x = 170;
            for (const auto& [c, s] : row.segments) {
                // Segments are scaled by their own sum, so they fill the bar even when its width
                // was raised to the minimum. The extra half point covers the seam to the next
                // segment, and the clip cuts it off at the bar's end.
                const double w = s / sum * width;
                p.fillRect(QRectF(x, y + 3, w + 0.5, 6), color(c));
                x += w;
            }
            p.restore();
        }
        Draw::textRight(p, fmtHM(row.total), 555.28, y, total);
        y += 14;
    }
    if (layout.leftOut > 0)
        Draw::text(p, QStringLiteral("+ %1 earlier weeks").arg(layout.leftOut), QPointF(40, y + 2),
                   Draw::style(7.5, QFont::Normal, Colors::faint()));
}

}  // namespace ReportPDF
