/*
 * Draws a row of columns from a list of bars and answers which column lies under the mouse.
 * columnRect() and barHeight() hold the geometry, and painting, hit testing and tooltips all go
 * through columnRect(), so they agree at any widget width. Values pass through value(), which
 * picks money or seconds, and are scaled against the top that StatsTexts gives for the whole list.
 * Nothing is cached between paints: setBars() replaces the data and asks for a repaint.
 */
#include "ui/stats/bar_chart.h"

#include "foundation/theme.h"
#include "ui/kit/kit_fonts.h"
#include "ui/kit/kit_paint.h"
#include "ui/stats/stats_texts.h"

#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <algorithm>

namespace {
constexpr double gap = 5;
constexpr double labelBlock = 24;  // label and sub under the bars

// Draws text in one line, shrinking it down to minScale of its size to fit the width.
void fitted(QPainter& p, const QRectF& r, const QString& text, QFont f, double minScale, int align) {
    // A font sized in points reports a pixel size of -1, so the point size is used then.
    const double size = f.pixelSize() > 0 ? f.pixelSize() : f.pointSizeF();
    double scale = 1;
    const double w = QFontMetricsF(f).horizontalAdvance(text);
    // A text 50 wide in a space of 40 is drawn at 0.8 of its size. One 100 wide would need 0.4, so
    // with a minScale of 0.6 it stops there and the rest is elided.
    if (w > r.width() && w > 0) scale = std::max(minScale, r.width() / w);
    KitFont::setSize(f, size * scale);
    p.setFont(f);
    p.drawText(r, align, QFontMetricsF(f).elidedText(text, Qt::ElideRight, r.width()));
}
}  // namespace

BarChart::BarChart(std::vector<ChartBar> bars, bool showMoney, double height, QWidget* parent)
    : QWidget(parent), bars_(std::move(bars)), showMoney_(showMoney), height_(height) {
    setAttribute(Qt::WA_TranslucentBackground);
    setMouseTracking(true);
}

void BarChart::setBars(std::vector<ChartBar> bars, bool showMoney) {
    if (bars == bars_ && showMoney == showMoney_) return;
    bars_ = std::move(bars);
    showMoney_ = showMoney;
    update();
}

QString BarChart::valueText(int i) const {
    if (i < 0 || i >= int(bars_.size())) return {};
    return StatsTexts::barValue(value(bars_[i]), showMoney_);
}

double BarChart::barHeight(int i) const {
    if (i < 0 || i >= int(bars_.size())) return 0;
    const double v = value(bars_[i]);
    // Written as a negation so that NaN is caught along with zero and negative values; such a
    // column gets no bar.
    if (!(v > 0)) return 0;
    // A small value keeps a visible bar. With a height of 90, half of the top value gives 45,
    // while a hundredth would give 0.9 and is raised to 3.
    return std::max(3.0, height_ * v / StatsTexts::barTop(bars_, showMoney_));
}

QString BarChart::tooltip(int i) const {
    if (i < 0 || i >= int(bars_.size())) return {};
    return StatsTexts::barTooltip(bars_[i]);
}

QRectF BarChart::columnRect(int i) const {
    const int n = int(bars_.size());
    // The gaps lie only between columns. Six bars in a width of 325 leave 300, so each is 50 wide
    // and column 2 starts at 110. The rectangle has the widget's full height, so the space above a
    // short bar and the labels below count as its column.
    const double w = n > 0 ? (width() - gap * (n - 1)) / n : 0;
    return QRectF(i * (w + gap), 0, w, height());
}

int BarChart::columnAt(const QPoint& pos) const {
    for (int i = 0; i < int(bars_.size()); ++i)
        if (columnRect(i).contains(pos)) return i;
    return -1;
}

// From the top: 16 for the value text over the tallest bar, the bars, 4 of space and the label
// block. A bar height of 90 gives 134.
QSize BarChart::sizeHint() const { return QSize(300, int(height_ + 16 + 4 + labelBlock)); }
QSize BarChart::minimumSizeHint() const { return QSize(60, sizeHint().height()); }

bool BarChart::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int i = columnAt(help->pos());
        // The column's rectangle is passed along so that Qt hides the tooltip once the mouse
        // leaves that column. A gap between columns has no tooltip and hides one still showing.
        if (i >= 0) QToolTip::showText(help->globalPos(), tooltip(i), this, columnRect(i).toRect());
        else QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

void BarChart::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QFont valueFont = KitFont::font(valueFontSize(), QFont::DemiBold, KitFont::Design::monospaced);
    // The baseline of the bars. Heights are subtracted from it because y grows downwards: with a
    // height of 90 it lies at 106, and a bar of 45 starts at 61.
    const double area = height_ + 16;
    for (int i = 0; i < int(bars_.size()); ++i) {
        const ChartBar& b = bars_[i];
        const QRectF col = columnRect(i);
        const double h = barHeight(i);
        const QRectF bar(col.left(), area - h, col.width(), h);
        if (h > 0) {
            QColor fill = Theme::raised();
            // Current is tested before future, so a bar marked as both gets the accent colour at
            // full strength.
            if (b.current) fill = Theme::pause();
            else if (b.future) fill.setAlphaF(fill.alphaF() * 0.4);
            if (b.current) {
                QColor glow = Theme::pause();
                glow.setAlphaF(0.35);
                // Three rounded shapes, 6, 4 and 2 pixels larger on each side, go from the widest
                // and faintest inwards. They overlap, so the glow grows stronger towards the bar,
                // which is painted over them afterwards.
                for (int k = 3; k >= 1; --k) {
                    QColor g = glow;
                    g.setAlphaF(0.35 / (k * 2.0));
                    p.setPen(Qt::NoPen);
                    p.setBrush(g);
                    p.drawRoundedRect(bar.adjusted(-k * 2, -k * 2, k * 2, k * 2), 3 + k * 2, 3 + k * 2);
                }
            }
            p.setPen(Qt::NoPen);
            p.setBrush(fill);
            p.drawPath(KitPaint::continuousRect(bar, 3));
        }
        const QString text = valueText(i);
        if (!text.isEmpty()) {
            p.setPen(b.current ? Theme::text() : Theme::muted());
            const double th = QFontMetricsF(valueFont).height();
            // The text stands 3 pixels above the bar, or above the baseline when there is no bar,
            // and may reach 2 pixels past the column on each side before it has to shrink.
            fitted(p, QRectF(col.left() - 2, area - h - 3 - th, col.width() + 4, th), text, valueFont, 0.6,
                   Qt::AlignHCenter | Qt::AlignBottom);
        }
        const double ly = area + 4;
        p.setPen(b.current ? Theme::text() : Theme::dim());
        const QFont lf = KitFont::font(9, b.current ? QFont::DemiBold : QFont::Normal);
        // Measured from the unshrunk font, so a label that had to shrink doesn't pull its sub text
        // up.
        const double lh = QFontMetricsF(lf).height();
        fitted(p, QRectF(col.left(), ly, col.width(), lh), b.label, lf, 0.7, Qt::AlignHCenter | Qt::AlignTop);
        if (!b.sub.isEmpty()) {
            p.setPen(Theme::dim());
            const QFont sf = KitFont::font(8);
            fitted(p, QRectF(col.left(), ly + lh, col.width(), QFontMetricsF(sf).height()), b.sub, sf, 0.7,
                   Qt::AlignHCenter | Qt::AlignTop);
        }
    }
}
