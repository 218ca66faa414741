// The money part of the overview: the project-work card, the extras card and the closing
// "Total to charge" line.

#include "report/report_pdf.h"

#include "foundation/durations.h"
#include "foundation/money.h"
#include "foundation/money_cents.h"
#include "store/billing.h"
#include "store/extras.h"
#include "ui/kit/symbols.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace ReportPDF {

namespace {

// The extras of one kind summed into one row of the extras card. The rate is the first positive
// distance rate met among them and is only printed; the amount is summed from the extras
// themselves, not worked out from distance and rate.
struct ExtraGroup {
    ExtraKind kind = ExtraKind::other;
    int count = 0;
    double amount = 0;
    double distance = 0;
    double rate = 0;
};

// Keeps a line that has a rate even when nothing was tracked on it, and a line without a rate only
// when more than 0.01 of its hours or days was used. The card's height and its rows both come from
// this list, so they have to keep sharing it.
std::vector<PhaseLine> shownLines(const ProjectCost& cost) {
    std::vector<PhaseLine> lines;
    for (const PhaseLine& l : cost.lines)
        if (l.rate > 0 || l.used > 0.01) lines.push_back(l);
    return lines;
}

// One group for each kind that occurs, in the order of ExtraKinds::allCases and not of the extras.
// With the extras switched off the list is empty, which removes the card, its height and its share
// of the total together.
std::vector<ExtraGroup> groups(const ReportData& d, const ReportOptions& o) {
    std::vector<ExtraGroup> result;
    if (!o.extras) return result;
    for (ExtraKind kind : ExtraKinds::allCases) {
        ExtraGroup g;
        g.kind = kind;
        for (const Extra& e : d.extras) {
            if (e.kind != kind) continue;
            ++g.count;
            g.amount += e.amount;
            // A return trip counts its distance twice: 12 there and back adds 24.
            g.distance += e.returnTrip ? 2 * e.distance : e.distance;
            if (g.rate <= 0 && e.distanceRate > 0) g.rate = e.distanceRate;
        }
        if (g.count > 0) result.push_back(g);
    }
    return result;
}

double roundTenth(double x) { return std::round(x * 10) / 10; }

void rounded(QPainter& p, const QRectF& r, double radius, const QBrush& brush) {
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    p.fillPath(path, brush);
}

// Each row takes 21, the heading, total line and padding 74, and the quote bar with its caption
// 27. Three rows with a quote make 63 + 74 + 27 = 164. The card is painted at this height before
// its contents, so a changed step in costSection needs the same change here.
double cardHeight(const ReportData& d) {
    return 21.0 * double(shownLines(d.cost).size()) + 74 + (d.cost.hasQuote() ? 27 : 0);
}

}  // namespace

namespace {

// The amount as money() prints it: to the cent below 100, in whole units from 100 on.
double asPrinted(double amount) {
    // The limit is tested before rounding, so 99.996 still takes the cents branch and gives 100.
    // In the default rounding mode nearbyint sends halves to the even neighbour: 100.5 becomes
    // 100, 101.5 becomes 102.
    return std::fabs(amount) < 100 ? std::nearbyint(amount * 100) / 100 : std::nearbyint(amount);
}

double extrasTotalOf(const std::vector<ExtraGroup>& groups) {
    double total = 0;
    for (const ExtraGroup& g : groups) total += g.amount;
    return total;
}

}  // namespace

// Tells whether the two parts, as printed, would fail to add up to the printed total. Work of
// 100.4 and extras of 50.4 print as 100 and 50.40, but their sum 150.8 prints as 151, so the
// totals go to cents. The 0.001 absorbs floating-point noise. Without extras there is no sum to
// check.
bool totalInCents(const ReportData& d, const ReportOptions& o) {
    const std::vector<ExtraGroup> extraGroups = groups(d, o);
    if (extraGroups.empty()) return false;
    const double work = d.cost.usedMoney();
    const double extras = extrasTotalOf(extraGroups);
    return std::fabs(asPrinted(work) + asPrinted(extras) - asPrinted(work + extras)) > 0.001;
}

QString totalMoney(double amount, bool cents) { return cents ? moneyCents(amount) : money(amount); }

// Mirrors the steps of costSection without painting: the result is what costSection adds to y0 in
// its return value. The extras card adds a gap of 12, 21 for each group and 63 for its frame; the
// closing line takes 14 + 11 + 22. Both functions must change together.
double costSectionHeight(const ReportData& d, const ReportOptions& o) {
    double h = cardHeight(d);
    const size_t m = groups(d, o).size();
    if (m > 0) h += 12 + 21.0 * double(m) + 63;
    return h + 14 + 11 + 22;
}

// Paints downwards from y0 and returns the y below the closing line. K and r are the running
// vertical positions, y1 the bottom of the last card. Cards span x = 40 to 555.28, their contents
// 54 to 541.28.
double costSection(QPainter& p, const ReportData& d, const ReportOptions& o, double y0) {
    const ProjectCost& cost = d.cost;
    const std::vector<PhaseLine> lines = shownLines(cost);
    const double height = cardHeight(d);
    Draw::amberCard(p, QRectF(40, y0, 515.28, height));
    double K = Draw::cardHead(p, QStringLiteral("What it cost \u00B7 project work"),
                              QStringLiteral("tracked in Resolve and added by hand"), y0 + 12);

    // Without rates the BILLED column is dropped and the tracked times move right into its place.
    const double trackedRight = o.showRates ? 343.28 : 423.28;
    const TextStyle header = Draw::style(7, QFont::DemiBold, Colors::faint(), false, 1.0);
    Draw::textRight(p, QStringLiteral("TRACKED"), trackedRight, K, header);
    if (o.showRates) Draw::textRight(p, QStringLiteral("BILLED"), 423.28, K, header);
    Draw::textRight(p, QStringLiteral("AMOUNT"), 541.28, K, header);

    const TextStyle nameStyle = Draw::style(9.5, QFont::Medium, Colors::ink());
    const TextStyle note = Draw::style(9, QFont::Normal, Colors::soft());
    const TextStyle tracked = Draw::style(9, QFont::Normal, Colors::soft(), true);
    const TextStyle billed = Draw::style(9, QFont::Normal, Colors::ink(), true);
    const TextStyle amount = Draw::style(9.5, QFont::Medium, Colors::ink(), true);
    const TextStyle bold10 = Draw::style(10, QFont::Bold, Colors::ink());
    const TextStyle cardTotal = Draw::style(11, QFont::Bold, Colors::ink(), true);

    double r = K + 11;
    for (const PhaseLine& line : lines) {
        p.fillRect(QRectF(54, r, 487.28, 1), Colors::amberHair());
        const double t = r + 6;
        p.setPen(Qt::NoPen);
        p.setBrush(color(line.category));
        p.drawEllipse(QRectF(54, t + 4, 5.5, 5.5));
        Draw::text(p, line.name, QPointF(65, t), nameStyle);
        // x moves past each note that is drawn, so the quoted figure follows the name directly
        // when the rate is left out.
        double x = 65 + Draw::width(line.name, nameStyle) + 6;
        if (o.showRates && line.rate > 0) {
            const QString rate = QStringLiteral("\u00B7 ") + money(line.rate) + QStringLiteral("/") +
                                 (line.byDay ? QStringLiteral("day") : QStringLiteral("h"));
            Draw::text(p, rate, QPointF(x, t + 0.5), note);
            x += Draw::width(rate, note) + 5;
        }
        if (line.quoted > 0) {
            const QString quoted = QStringLiteral("\u00B7 ") +
                                   (line.byDay ? fmtDays(line.quoted) : fmtHours(line.quoted)) +
                                   QStringLiteral(" quoted");
            Draw::text(p, quoted, QPointF(x, t + 0.5), note);
        }
        // The used figure is in days or in hours depending on the line; hours are turned into
        // seconds for fmtHM.
        const QString trackedText = line.byDay ? fmtDays(roundTenth(line.used)) : fmtHM(line.used * 3600);
        Draw::textRight(p, trackedText, trackedRight, t, tracked);
        // Lines counted by the day leave the BILLED column empty.
        if (o.showRates && !line.byDay) {
            QString b = fmtBilled(line.billed() * 3600);
            if (line.isRounded()) b += QStringLiteral(" rounded");
            Draw::textRight(p, b, 423.28, t, billed);
        }
        // A dash keeps a line without a price apart from one that is priced and comes to zero.
        Draw::textRight(p, line.isPriced() ? money(line.usedMoney()) : QStringLiteral("\u2013"), 541.28, t, amount);
        r += 21;
    }
    p.fillRect(QRectF(54, r, 487.28, 1.5), Colors::amberRule());
    K = r + 10;
    Draw::text(p, QStringLiteral("Project work"), QPointF(54, K), bold10);
    // The choice of cents takes the extras into account as well, so this figure, the extras total
    // and the closing total switch to cents together.
    Draw::textRight(p, totalMoney(cost.usedMoney(), totalInCents(d, o)), 541.28, K - 1, cardTotal);

    if (cost.hasQuote()) {
        const double barY = K + 19;
        // The floor of 0.01 keeps the divisions below away from zero.
        const double quoted = std::max(cost.quotedMoney(), 0.01);
        const double used = cost.usedMoney();
        const QRectF trackRect(54, barY, 389.824, 9);
        QPainterPath trackPath;
        trackPath.addRoundedRect(trackRect, 4.5, 4.5);
        if (cost.isOver()) {
            p.fillPath(trackPath, Colors::amberBar());
            // The overrun is drawn to the scale of the track: 1100 used of 1000 quoted gives a
            // tenth of 389.824, about 39. It is capped at 97.456, a quarter of the track, reached
            // at 25 % over; the red piece then ends at 541.28, the right edge of the contents.
            const double overrun = std::min(std::max(used - quoted, 0.0) / quoted * 389.824, 97.456);
            if (overrun > 0.5) {
                // Starts where the track ends, 54 + 389.824. An overrun narrower than 2.5 is
                // widened to that so that it can be seen.
                const QRectF red(443.824, barY, std::max(overrun, 2.5), 9);
                QLinearGradient g(red.topLeft(), red.topRight());
                g.setColorAt(0, Colors::redBar());
                g.setColorAt(1, Colors::redBarDeep());
                rounded(p, red, 4.5, g);
            }
        } else {
            // The clip gives both plain rectangles the rounded ends of the track. It has to be
            // undone before the caption, which lies below the track and would be cut away.
            p.save();
            p.setClipPath(trackPath);
            QLinearGradient g(trackRect.topLeft(), trackRect.topRight());
            g.setColorAt(0, Colors::greenBarSoft());
            g.setColorAt(1, Colors::greenBar());
            p.fillRect(trackRect, g);
            // The amber part covers the used share over the green: 300 of 400 gives 0.75, about
            // 292 wide.
            const double f = std::clamp(used / quoted, 0.0, 1.0);
            p.fillRect(QRectF(54, barY, f * 389.824, 9), Colors::amberBar());
            p.restore();
        }
        // Days and hours are different units, so they are summed apart and joined with a plus in
        // the caption.
        double dayQuote = 0, hourQuote = 0;
        for (const PhaseLine& l : cost.lines) (l.byDay ? dayQuote : hourQuote) += l.quoted;
        QStringList parts;
        if (dayQuote > 0) parts << fmtDays(dayQuote);
        if (hourQuote > 0) parts << fmtHours(hourQuote);
        QString caption = QStringLiteral("the quote, ") + money(cost.quotedMoney());
        if (!parts.isEmpty()) caption += QStringLiteral(" \u00B7 ") + parts.join(QStringLiteral(" + "));
        Draw::cap(p, caption, QPointF(54, barY + 13));
        if (cost.isOver()) {
            // Each quoted hour line adds only its own excess: 12 billed of 10 quoted adds 2, while
            // 5 of 8 adds 0 and does not offset it. Lines by the day are left out, so the hours
            // need not account for all the money over.
            double hoursOver = 0;
            for (const PhaseLine& l : cost.lines)
                if (!l.byDay && l.quoted > 0) hoursOver += std::max(l.billed() - l.quoted, 0.0);
            QString status = QStringLiteral("over by ") + money(cost.over());
            if (hoursOver > 0.01) status += QStringLiteral(" \u00B7 ") + fmtHM(hoursOver * 3600);
            Draw::textRight(p, status, 541.28, barY + 12, Draw::style(8.5, QFont::Bold, Colors::redInk()));
        } else {
            Draw::textRight(p, money(cost.balance()) + QStringLiteral(" left"), 541.28, barY + 12,
                            Draw::style(8.5, QFont::Bold, Colors::green()));
        }
    }
    double y1 = y0 + height;

    const std::vector<ExtraGroup> extraGroups = groups(d, o);
    const double extrasTotal = extrasTotalOf(extraGroups);
    const bool cents = totalInCents(d, o);
    if (!extraGroups.empty()) {
        const double top = y1 + 12;
        const double h = 21.0 * double(extraGroups.size()) + 63;
        Draw::amberCard(p, QRectF(40, top, 515.28, h));
        K = Draw::cardHead(p, QStringLiteral("Extras"), QStringLiteral("paid out of pocket, charged on top"), top + 12);
        const TextStyle label = Draw::style(9.5, QFont::DemiBold, Colors::ink());
        for (const ExtraGroup& g : extraGroups) {
            p.fillRect(QRectF(54, K, 487.28, 1), Colors::amberHair());
            const double t = K + 7;
            const QRectF square(54, t - 1, 15, 15);
            rounded(p, square, 4.5, Colors::amberIconBack());
            Symbols::draw(p, square, icon(g.kind), 8, Colors::amberIcon(), true);
            // The local text style hides the function of the same name, hence the leading colons.
            Draw::text(p, ::label(g.kind), QPointF(76, t), label);
            QStringList details;
            if (g.kind == ExtraKind::driving) {
                if (g.count >= 2) details << QStringLiteral("%1 trips").arg(g.count);
                if (g.distance > 0) {
                    QString distance = extraFormText(g.distance) + QStringLiteral(" ") + DistanceUnit::shortLabel();
                    if (g.rate > 0) distance += QStringLiteral(" \u00D7 ") + money(g.rate);
                    details << distance;
                }
            } else if (g.count >= 2) {
                details << QStringLiteral("%1\u00D7").arg(g.count);
            }
            if (!details.isEmpty())
                Draw::text(p, QStringLiteral("\u00B7 ") + details.join(QStringLiteral(" \u00B7 ")),
                           QPointF(76 + Draw::width(::label(g.kind), label) + 6, t + 0.5), note);
            Draw::textRight(p, money(g.amount), 541.28, t, amount);
            // t is already 7 below K, so a row advances by 21 in all, the step the height
            // calculations count on.
            K = t + 14;
        }
        p.fillRect(QRectF(54, K, 487.28, 1.5), Colors::amberRule());
        K += 10;
        Draw::text(p, QStringLiteral("Extras"), QPointF(54, K), bold10);
        Draw::textRight(p, totalMoney(extrasTotal, cents), 541.28, K - 1, cardTotal);
        y1 = top + h;
    }

    K = y1 + 14;
    p.fillRect(QRectF(40, K, 515.28, 1.4), Colors::ink());
    K += 11;
    const TextStyle totalLabel = Draw::style(11.5, QFont::Bold, Colors::ink());
    Draw::text(p, QStringLiteral("Total to charge"), QPointF(40, K), totalLabel);
    // The breakdown appears only with extras; without them it would just repeat the total.
    if (!extraGroups.empty())
        Draw::text(p,
                   QStringLiteral("project work ") + totalMoney(cost.usedMoney(), cents) +
                       QStringLiteral(" + extras ") + totalMoney(extrasTotal, cents),
                   QPointF(40 + Draw::width(QStringLiteral("Total to charge"), totalLabel) + 10, K + 2.5),
                   Draw::style(8.5, QFont::Normal, Colors::soft()));
    // The total is formatted from the unrounded sum, not from the printed parts; totalInCents has
    // already covered the case where the two would differ.
    Draw::textRight(p, totalMoney(cost.usedMoney() + extrasTotal, cents), 555.28, K - 3,
                    Draw::style(14, QFont::Bold, Colors::green(), true));
    return K + 22;
}

}  // namespace ReportPDF
