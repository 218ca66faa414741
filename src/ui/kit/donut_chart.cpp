/*
 * Draws a ring of task shares that glides from one set of values to the next. arcs turns seconds
 * into cumulative shares, setCats stores the old and new arcs in from_ and to_ and runs progress_
 * from 0 to 1, and paintEvent blends the two by that progress. The centre text comes straight from
 * cats_, so it shows the new total at once while the arcs still move.
 */
#include "ui/kit/donut_chart.h"

#include "foundation/theme.h"
#include "ui/kit/kit_anim.h"
#include "ui/kit/kit_fonts.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {
double sumOf(const std::map<Category, double>& cats) {
    double t = 0;
    for (const auto& [c, s] : cats) t += s;
    return t;
}
}  // namespace

DonutChart::DonutChart(std::map<Category, double> cats, double size, QWidget* parent)
    : QWidget(parent), cats_(std::move(cats)), size_(size) {
    // The stroke is 0.16 × size wide and centred on the circle, so 0.08 × size sticks out on each
    // side: a size of 100 needs 116 pixels.
    const int side = int(std::lround(size * 1.16));
    setFixedSize(side, side);
    to_ = arcs(cats_);
    from_ = to_;
    progress_ = new AnimatedValue(this, 1.0);
}

void DonutChart::setCats(std::map<Category, double> cats) {
    if (cats == cats_) return;
    // Start from what is drawn now.
    const double t = progress_->value();
    // Must run before to_ and progress_ are overwritten. An edge moving from 0.2 to 0.6 at
    // progress 0.5 restarts from 0.4, so a change in mid-flight does not jump.
    for (size_t i = 0; i < 8; ++i) {
        from_[i] = {from_[i].first + (to_[i].first - from_[i].first) * t,
                    from_[i].second + (to_[i].second - from_[i].second) * t};
    }
    cats_ = std::move(cats);
    to_ = arcs(cats_);
    progress_->setValue(0.0);
    progress_->animateTo(1.0, 600, KitEasing::easeInOut());
    update();
}

double DonutChart::total() const { return sumOf(cats_); }

// Whole hours from ten hours on, one decimal from one hour on, and below that minutes cut off
// rather than rounded: 43200 gives 12, 5400 gives 1.5, 3599 gives 59. NaN fails both comparisons
// and shows as 0.
QString DonutChart::valueText(double t) {
    if (t >= 36000) return QString::asprintf("%.0f", t / 3600.0);
    if (t >= 3600) return QString::asprintf("%.1f", t / 3600.0);
    const double m = std::trunc(t / 60.0);
    return QString::number(std::isfinite(m) ? qint64(m) : 0);
}

QString DonutChart::unitText(double t) { return t >= 3600 ? QStringLiteral("hours") : QStringLiteral("min"); }

QString DonutChart::shownValue() const { return valueText(total()); }
QString DonutChart::shownUnit() const { return unitText(total()); }

// Each arc starts where the previous one ended: if the first three tasks hold 1, 0 and 3 seconds
// and the rest none, they get (0, 0.25), (0.25, 0.25) and (0.25, 1). A task without time keeps an
// empty arc at its place, from which it can grow later. A total of zero gives empty arcs instead
// of a division by zero.
std::array<std::pair<double, double>, 8> DonutChart::arcs(const std::map<Category, double>& cats) {
    std::array<std::pair<double, double>, 8> out{};
    const double t = sumOf(cats);
    double acc = 0;
    for (size_t i = 0; i < 8; ++i) {
        if (t > 0) {
            auto it = cats.find(Categories::allCases[i]);
            const double share = (it == cats.end() ? 0.0 : it->second) / t;
            out[i] = {acc, acc + share};
            acc += share;
        } else {
            out[i] = {0.0, 0.0};
        }
    }
    return out;
}

QSize DonutChart::sizeHint() const {
    const int side = int(std::lround(size_ * 1.16));
    return QSize(side, side);
}

void DonutChart::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double pad = size_ * 0.08;
    const QRectF circle(pad, pad, size_, size_);
    const double lw = size_ * 0.16;
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Theme::raised(), lw, Qt::SolidLine, Qt::FlatCap));
    p.drawEllipse(circle);
    const double t = progress_->value();
    for (size_t i = 0; i < 8; ++i) {
        const double s = from_[i].first + (to_[i].first - from_[i].first) * t;
        const double e = from_[i].second + (to_[i].second - from_[i].second) * t;
        if (e - s <= 1e-9) continue;
        p.setPen(QPen(color(Categories::allCases[i]), lw, Qt::SolidLine, Qt::FlatCap));
        // Qt takes sixteenths of a degree, anticlockwise from three o'clock. Subtracting from 90
        // starts at the top, and the negative span runs clockwise: shares 0.25 to 0.5 start at 0
        // and span -1440.
        p.drawArc(circle, int(std::lround((90.0 - s * 360.0) * 16)), -int(std::lround((e - s) * 360.0 * 16)));
    }
    const QFont vf = KitFont::font(size_ * 0.24, QFont::Bold, KitFont::Design::rounded);
    const QFont uf = KitFont::font(size_ * 0.11, QFont::Normal);
    const QFontMetricsF vm(vf), um(uf);
    const double h = vm.height() + um.height();
    const double top = height() / 2.0 - h / 2.0;
    p.setFont(vf);
    p.setPen(Theme::text());
    KitFont::drawTabular(p, QRectF(0, top, width(), vm.height()), Qt::AlignHCenter | Qt::AlignVCenter, shownValue());
    p.setFont(uf);
    p.setPen(Theme::muted());
    p.drawText(QRectF(0, top + vm.height(), width(), um.height()), Qt::AlignCenter, shownUnit());
}
