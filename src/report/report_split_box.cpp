// The box "Where the time went": a ring of the project's time per task with its legend, and the
// time of the original cut and of each revision.

#include "report/report_pdf.h"

#include "foundation/durations.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace ReportPDF {

namespace {

// Paints the box that splits the project's time by task and by revision. shownTasks() and
// shownRevisions() choose the rows, dropping those under a minute, and both splitBoxHeight() and
// splitBox() go through them, so the height that plan() reserves matches the rows drawn.
// splitBox() paints the background first, then the ring with its legend, then the revision column,
// which appears only with two or more listed revisions and narrows the legend. The tasks arrive
// largest first, and the ring relies on that order.
std::vector<std::pair<Category, double>> shownTasks(const ReportData& d) {
    std::vector<std::pair<Category, double>> tasks;
    for (Category c : Categories::allCases) {
        const auto it = d.cats.find(c);
        if (it != d.cats.end() && it->second >= 60) tasks.emplace_back(c, it->second);
    }
    std::stable_sort(tasks.begin(), tasks.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    return tasks;
}

// Returns pointers into the report's own list, so they are valid only while that list lives
// unchanged. splitBox() also compares them by address to recognise the first stored row.
std::vector<const RevisionStat*> shownRevisions(const ReportData& d, const ReportOptions& o) {
    std::vector<const RevisionStat*> shown;
    if (!o.revisions) return shown;
    for (const RevisionStat& r : d.revisions)
        if (r.total() >= 60) shown.push_back(&r);
    return shown;
}

// Rounds each share by itself, so a column need not add up to 100: three equal parts show 33 each.
// The whole must not be 0, which callers ensure by passing at least 1.
long long nearestPercent(double part, double whole) { return std::llround(part / whole * 100); }

}  // namespace

double splitBoxHeight(const ReportData& d, const ReportOptions& o) {
    const size_t t = shownTasks(d).size();
    const size_t r = shownRevisions(d, o).size();
    // The revision column needs one line more than its rows, for the sentence about their share.
    const size_t lines = r >= 2 ? std::max(t, r + 1) : t;
    // Rows begin 26 points below the top, which leaves 8 under the last. Up to five lines give 99
    // or less and are raised to 104, which leaves room for the ring; six lines give 112.
    return std::max(13.0 * double(lines) + 34, 104.0);
}

double splitBox(QPainter& p, const ReportData& d, const ReportOptions& o, double y) {
    const auto tasks = shownTasks(d);
    const auto revisions = shownRevisions(d, o);
    const bool revisionColumn = revisions.size() >= 2;
    const double height = splitBoxHeight(d, o);
    const QRectF boxRect(40, y, 515.28, height);
    QPainterPath box;
    box.addRoundedRect(boxRect, 12, 12);

    if (d.cost.hasQuote()) {
        const QColor tint = d.cost.isOver() ? Colors::redBar() : Colors::greenBar();
        auto withAlpha = [&](double a) {
            QColor c = tint;
            c.setAlphaF(float(a));
            return c;
        };
        p.save();
        // The bands below are slanted and run past the box, so they are clipped to its rounded
        // shape. The clip is lifted before the edge is stroked, as it would cut away the outer
        // half of the line.
        p.setClipPath(box);
        p.fillRect(boxRect, withAlpha(0.05));
        const double left = boxRect.left(), top = boxRect.top(), bottom = boxRect.bottom();
        // Each band starts at the left edge and reaches one sixteenth further, so they pile up at
        // the top left and thin out to the bottom right. Where all 16 lie over the 0.05 wash, the
        // opacity reaches about 0.20, so the number of bands and their alpha belong together.
        for (int k = 1; k <= 16; ++k) {
            const double q = (boxRect.width() + height) * k / 16;
            QPainterPath band;
            band.moveTo(left, top);
            band.lineTo(left + q, top);
            band.lineTo(left + q - height, bottom);
            band.lineTo(left, bottom);
            band.closeSubpath();
            p.fillPath(band, withAlpha(0.010683552781626249));
        }
        p.restore();
        p.setPen(QPen(withAlpha(0.3), 1));
    } else {
        p.fillPath(box, Qt::white);
        p.setPen(QPen(Colors::line(), 1));
    }
    p.setBrush(Qt::NoBrush);
    p.drawPath(box);

    const double revisionWidth = revisionColumn ? 150 : 0;
    if (o.timeSplit) {
        double sum = 0;
        for (const auto& [c, s] : tasks) sum += s;
        const QPointF centre(90, y + height / 2);
        if (sum > 0) {
            const double n = double(tasks.size());
            // Each task gets 2 degrees outright, so a tiny one stays visible, and the rest is
            // shared by time. Tasks of 6000, 3000 and 1000 s share 354 degrees and get 214.4,
            // 108.2 and 37.4, together 360.
            const double spread = std::max(360 - 2 * n, 0.0);
            std::vector<double> sweeps;
            double all = 0;
            for (const auto& [c, s] : tasks) {
                sweeps.push_back(spread * s / sum + 2);
                all += sweeps.back();
            }
            // Closes the circle after rounding errors, on the arc where the change shows least. A
            // sum above 0 means that there is at least one task.
            sweeps[0] += 360 - all;  // the first shown task is the largest
            double start = -90;
            const QRectF ring(centre.x() - 34, centre.y() - 34, 68, 68);
            for (size_t i = 0; i < tasks.size(); ++i) {
                const double sweep = sweeps[i];
                // Leaves a gap of 1.2 degrees after an arc, but not after one of 6 degrees or
                // less, which would lose too much of itself. The start still moves on by the full
                // sweep, so the gaps do not add up.
                const double drawn = sweep > 6 ? sweep - 1.2 : sweep;
                QPen pen(color(tasks[i].first), 11);
                // Qt's default square cap would extend each arc by half the pen's width and cover
                // the gaps.
                pen.setCapStyle(Qt::FlatCap);
                p.setPen(pen);
                p.setBrush(Qt::NoBrush);
                // QPainter's angles run counter-clockwise on screen from 3 o'clock in 1/16 degree;
                // the page's angles grow clockwise (y downward).
                p.drawArc(ring, int(std::lround(-start * 16)), int(std::lround(-drawn * 16)));
                start += sweep;
            }
        }
        // The figure in the ring counts only the listed tasks. 2700 s reads "45m" over "tracked",
        // 5400 s reads "1h" over "30m", and 7230 s reads "2h" over "tracked", since less than a
        // minute remains.
        const long long s = (long long)sum;
        QString big, small;
        if (s < 3600) {
            big = QStringLiteral("%1m").arg((s % 3600) / 60);
            small = QStringLiteral("tracked");
        } else {
            big = QStringLiteral("%1h").arg(s / 3600);
            small = s % 3600 < 60 ? QStringLiteral("tracked") : QString::asprintf("%02lldm", (s % 3600) / 60);
        }
        Draw::textCentred(p, big, centre.x(), centre.y() - 11, Draw::style(12, QFont::Bold, Colors::ink()));
        Draw::textCentred(p, small, centre.x(), centre.y() + 2, Draw::style(6.5, QFont::Normal, Colors::faint()));

        if (!tasks.empty()) {
            Draw::cap(p, QStringLiteral("Where the time went"), QPointF(centre.x() + 34 + 18, y + 12));
            const double right = revisionColumn ? boxRect.right() - revisionWidth - 20 : boxRect.right() - 16;
            // The 86 points are kept for the time and percent columns. The bars get 216.28 points,
            // or 62.28 beside the revision column.
            const double barSpace = right - 86 - 237;
            double largest = 0;
            for (const auto& [c, sec] : tasks) largest = std::max(largest, sec);
            const double shareBase = std::max(sum, 1.0);
            const TextStyle name = Draw::style(9, QFont::Normal, Colors::ink());
            const TextStyle time = Draw::style(9, QFont::Normal, Colors::ink(), true);
            const TextStyle share = Draw::style(9, QFont::Normal, Colors::faint(), true);
            double ry = y + 26;
            for (const auto& [c, sec] : tasks) {
                p.setPen(Qt::NoPen);
                p.setBrush(color(c));
                p.drawEllipse(QRectF(142, ry + 3.5, 5.5, 5.5));
                Draw::text(p, rawValue(c), QPointF(153, ry), name);
                if (barSpace > 24) {
                    QPainterPath trackPath;
                    trackPath.addRoundedRect(QRectF(237, ry + 4, barSpace, 4), 2, 2);
                    p.fillPath(trackPath, Colors::legendTrack());
                    if (largest > 0) {
                        QPainterPath bar;
                        // Bars are measured against the largest task, while the percentages are
                        // measured against the sum. With a largest task of 2 h, one of 30 min
                        // fills a quarter of the track.
                        bar.addRoundedRect(QRectF(237, ry + 4, std::max(sec / largest * barSpace, 3.0), 4), 2, 2);
                        p.fillPath(bar, color(c));
                    }
                }
                Draw::textRight(p, fmtHM(sec), right - 34, ry, time);
                Draw::textRight(p, QStringLiteral("%1%").arg(nearestPercent(sec, shareBase)), right, ry, share);
                ry += 13;
            }
        }
    }

    if (revisionColumn) {
        const double colX = boxRect.right() - 150;
        p.fillRect(QRectF(colX - 16, y + 12, 1, height - 24), Colors::line());
        Draw::cap(p, QStringLiteral("Revisions"), QPointF(colX, y + 12));
        double all = 0;
        for (const RevisionStat* r : revisions) all += r->total();
        const TextStyle time = Draw::style(9, QFont::Normal, Colors::ink(), true);
        double ry = y + 26;
        for (const RevisionStat* r : revisions) {
            const TextStyle title = Draw::style(9, r->isCurrent ? QFont::DemiBold : QFont::Normal, Colors::ink());
            p.save();
            // A long title is cut off at 94 points, so it cannot run into the time at the right.
            p.setClipRect(QRectF(colX, ry, 94, 12));
            Draw::text(p, r->title, QPointF(colX, ry), title);
            p.restore();
            Draw::textRight(p, fmtHM(r->total()), boxRect.right() - 16, ry, time);
            ry += 13;
        }
        // The share of revisions leaves out the original cut, the store's first row; when that
        // row is too short to be listed, every listed row is a revision.
        const double base = revisions.front() == &d.revisions.front() ? revisions.front()->total() : 0;
        if (all > base) {
            // With an original cut of 3 h and two revisions of 1 h each, all is 18000 s and base
            // 10800 s, so the line says 40%.
            const long long share = nearestPercent(all - base, std::max(all, 1.0));
            Draw::text(p, QStringLiteral("%1% of the time went to revisions").arg(share), QPointF(colX, ry + 2),
                       Draw::style(7.5, QFont::Normal, Colors::faint()));
        }
    }
    return y + height;
}

}  // namespace ReportPDF
