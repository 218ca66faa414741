/*
 * Draws a chip holding an optional symbol and a title, centred as one row, and sizes the button
 * around that row. contentWidth() measures the row for both the size hints and the drawing, so the
 * two agree. A new title or symbol first tells the layout that the hints changed and then
 * repaints. The hover progress animated by PressStyle drives the lift, the glow and the colour
 * blends together.
 */
#include "ui/kit/pill_button.h"

#include "foundation/theme.h"
#include "ui/kit/kit_fonts.h"
#include "ui/kit/kit_paint.h"
#include "ui/kit/shadow_layer.h"
#include "ui/kit/symbols.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {
QFont pillFont() { return KitFont::font(13, QFont::DemiBold); }
}  // namespace

// The overhang handed to PressStyle holds a glow of radius 10 with 2 points to spare, which also
// covers the lift of at most 1 point.
PillButton::PillButton(std::optional<QString> systemName, const QString& title,
                       const QString& help, std::optional<double> width, double height,
                       std::function<void()> action, QWidget* parent)
    : PressStyle(150, Shadow::reach(10) + 2, parent),
      systemName_(std::move(systemName)),
      title_(title),
      width_(width),
      height_(height) {
    setToolTip(help);
    setAction(std::move(action));
    if (width_) {
        setFixedSize(int(std::lround(*width_)), int(std::lround(height_)));
    } else {
        setFixedHeight(int(std::lround(height_)));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
}

void PillButton::setTitle(const QString& title) {
    if (title_ == title) return;
    title_ = title;
    updateGeometry();
    refresh();
}

void PillButton::setSystemName(std::optional<QString> name) {
    systemName_ = std::move(name);
    updateGeometry();
    refresh();
}

void PillButton::setHelp(const QString& help) {
    if (toolTip() != help) setToolTip(help);
}

double PillButton::contentWidth() const {
    double w = 0;
    if (systemName_) w += Symbols::boxSize(13);
    if (!title_.isEmpty()) {
        // The gap counts only when both parts are there, so a symbol without a title is centred on
        // its own.
        if (systemName_) w += 6;
        w += QFontMetricsF(pillFont()).horizontalAdvance(title_);
    }
    return w;
}

double PillButton::lift() const { return hoverProgress(); }

QSize PillButton::sizeHint() const {
    if (width_) return QSize(int(std::lround(*width_)), int(std::lround(height_)));
    // 16 points of padding a side at the preferred width, 8 at the minimum: a row 80 wide asks for
    // 112 and accepts 96.
    return QSize(int(std::ceil(contentWidth() + 32)), int(std::lround(height_)));
}

QSize PillButton::minimumSizeHint() const {
    if (width_) return sizeHint();
    return QSize(int(std::ceil(contentWidth() + 16)), int(std::lround(height_)));
}

void PillButton::drawButton(QPainter& p, const QRectF& frame) {
    const double t = hoverProgress();
    // Only the drawing rises; the widget's rectangle, and so the hit area, stays put. Everything
    // below must use r to move as one.
    const QRectF r = frame.translated(0, -lift());
    if (t > 0) Shadow::paint(p, r, 10, 10, QPointF(0, 0), KitPaint::faded(Theme::glow(), t));
    p.fillPath(KitPaint::continuousRect(r, 10), KitPaint::mix(Theme::chip(), Theme::chipHover(), t));
    KitPaint::strokeCentred(p, r, 10, KitPaint::mix(Theme::border(), Theme::borderHover(), t), 1.0);
    QColor c = Theme::text();
    if (!isEnabled()) c = KitPaint::faded(c, 0.5);
    // In a chip 200 wide, a row of 80 starts 60 from the left edge.
    double x = r.center().x() - contentWidth() / 2.0;
    if (systemName_) {
        const double b = Symbols::boxSize(13);
        Symbols::draw(p, QRectF(x, r.top(), b, r.height()), *systemName_, 13, c, true);
        x += b + 6;
    }
    if (!title_.isEmpty()) {
        p.setFont(pillFont());
        p.setPen(c);
        const double avail = r.right() - x;
        const QString shown = QFontMetricsF(p.font()).elidedText(title_, Qt::ElideRight, std::max(0.0, avail));
        p.drawText(QRectF(x, r.top(), std::max(0.0, avail), r.height()), Qt::AlignLeft | Qt::AlignVCenter, shown);
    }
}
