/*
 * Paints the legend as a table of fixed columns, without child widgets. rows turns the seconds
 * into texts, sizeHint adds up the column widths and eight row heights, and paintEvent walks x and
 * y over the same constants, so a changed column has to be changed in both. The size does not
 * depend on the values, which is why setCats repaints without a new layout.
 */
#include "ui/kit/donut_legend.h"

#include "foundation/durations.h"
#include "foundation/theme.h"
#include "ui/kit/kit_fonts.h"
#include "ui/kit/kit_paint.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {
constexpr double kRowGap = 4, kGap = 6, kSwatch = 9, kName = 50, kTime = 62, kShare = 32;
double rowHeight() { return std::max(kSwatch, QFontMetricsF(KitFont::font(11)).height()); }
}  // namespace

DonutLegend::DonutLegend(std::map<Category, double> cats, QWidget* parent)
    : QWidget(parent), cats_(std::move(cats)) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void DonutLegend::setCats(std::map<Category, double> cats) {
    if (cats == cats_) return;
    cats_ = std::move(cats);
    update();
}

// Under one second the share stays empty, yet those seconds still count in the total. Times of
// 5400 and 1800 seconds give 75% and 25%. Each share is rounded on its own, so the column need not
// add up to 100: three equal tasks show 33% each.
std::vector<DonutLegend::Row> DonutLegend::rows(const std::map<Category, double>& cats) {
    double total = 0;
    for (const auto& [c, s] : cats) total += s;
    std::vector<Row> out;
    for (Category c : Categories::allCases) {
        auto it = cats.find(c);
        const double s = it == cats.end() ? 0.0 : it->second;
        Row r{c, rawValue(c), s >= 1 ? fmtHM(s) : QStringLiteral("\u2013"), QString()};
        if (s >= 1 && total > 0) r.share = QString::number(qint64(std::llround(s / total * 100.0))) + QLatin1Char('%');
        out.push_back(r);
    }
    return out;
}

QSize DonutLegend::sizeHint() const {
    // 9 + 6 + 50 + 6 + 62 + 6 + 32 = 171 wide; eight rows have seven gaps, as none follows the
    // last.
    const double w = kSwatch + kGap + kName + kGap + kTime + kGap + kShare;
    const double h = 8 * rowHeight() + 7 * kRowGap;
    return QSize(int(std::ceil(w)), int(std::ceil(h)));
}

void DonutLegend::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double rh = rowHeight();
    const QFont nameFont = KitFont::font(11);
    const QFont timeFont = KitFont::font(11, QFont::Normal, KitFont::Design::monospaced);
    const QFont shareFont = KitFont::font(10);
    double y = 0;
    for (const Row& r : rows(cats_)) {
        double x = 0;
        p.fillPath(KitPaint::continuousRect(QRectF(x, y + (rh - kSwatch) / 2, kSwatch, kSwatch), 2),
                   color(r.category));
        x += kSwatch + kGap;
        p.setFont(nameFont);
        p.setPen(Theme::muted());
        // Only the name is elided to its column; time and share are right-aligned, so their last
        // characters line up from row to row.
        p.drawText(QRectF(x, y, kName, rh), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(nameFont).elidedText(r.name, Qt::ElideRight, kName));
        x += kName + kGap;
        p.setFont(timeFont);
        p.setPen(Theme::text());
        p.drawText(QRectF(x, y, kTime, rh), Qt::AlignRight | Qt::AlignVCenter, r.time);
        x += kTime + kGap;
        p.setFont(shareFont);
        p.setPen(Theme::dim());
        p.drawText(QRectF(x, y, kShare, rh), Qt::AlignRight | Qt::AlignVCenter, r.share);
        y += rh + kRowGap;
    }
}
