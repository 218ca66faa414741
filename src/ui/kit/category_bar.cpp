/*
 * Draws a capsule-shaped track and, over its left part, a fill split into one coloured run per
 * category. The widget only stores the values; painting goes through the static paint(), which
 * gets the run lengths from segmentWidths() and can also draw into any rectangle without a widget.
 */
#include "ui/kit/category_bar.h"

#include "ui/kit/kit_paint.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

CategoryBar::CategoryBar(std::map<Category, double> cats, double total, double fraction,
                         Theme::ThemeColor track, double height, QWidget* parent)
    : QWidget(parent), cats_(std::move(cats)), total_(total), fraction_(fraction), track_(track),
      height_(height) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(int(std::lround(height)));
}

void CategoryBar::setValues(std::map<Category, double> cats, double total, double fraction) {
    if (cats == cats_ && total == total_ && fraction == fraction_) return;
    cats_ = std::move(cats);
    total_ = total;
    fraction_ = fraction;
    update();
}

void CategoryBar::setTrack(Theme::ThemeColor track) {
    if (track == track_) return;
    track_ = track;
    update();
}

QSize CategoryBar::sizeHint() const { return QSize(100, int(std::lround(height_))); }
QSize CategoryBar::minimumSizeHint() const { return QSize(0, int(std::lround(height_))); }

// Returns one width per category in allCases order, zeros included, because paint() finds the
// colour by index. With width 200, fraction 0.5 and total 10, a category of 4 gets 200 * 0.5 * 4 /
// 10 = 40.
std::vector<double> CategoryBar::segmentWidths(const std::map<Category, double>& cats,
                                               double total, double fraction, double width) {
    std::vector<double> out;
    // A fraction above 1 is capped so that it cannot stretch the fill, and NaN or infinity counts
    // as 0.
    const double f = std::isfinite(fraction) ? std::min(fraction, 1.0) : 0.0;
    for (Category c : Categories::allCases) {
        double w = 0;
        if (total > 0) {
            auto it = cats.find(c);
            const double s = it == cats.end() ? 0.0 : it->second;
            w = width * f * s / total;
            if (!std::isfinite(w) || w < 0) w = 0;
        }
        out.push_back(w);
    }
    return out;
}

void CategoryBar::paint(QPainter& p, const QRectF& rect, const std::map<Category, double>& cats,
                        double total, double fraction, const QColor& track) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(KitPaint::capsule(rect), track);
    const std::vector<double> widths = segmentWidths(cats, total, fraction, rect.width());
    double sum = 0;
    for (double w : widths) sum += w;
    if (sum > 0) {
        // Clipping to a capsule as long as all runs together rounds the two outer ends of the fill
        // and leaves the joints between colours straight.
        p.setClipPath(KitPaint::capsule(QRectF(rect.left(), rect.top(), sum, rect.height())));
        double x = rect.left();
        for (size_t i = 0; i < widths.size(); ++i) {
            if (widths[i] <= 0) continue;
            p.fillRect(QRectF(x, rect.top(), widths[i], rect.height()), color(Categories::allCases[i]));
            x += widths[i];
        }
    }
    p.restore();
}

void CategoryBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paint(p, QRectF(rect()), cats_, total_, fraction_, Theme::color(track_));
}
