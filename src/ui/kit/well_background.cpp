/*
 * Fills a continuous rounded rectangle with the well colour, then lays an inner shadow shifted 1.5
 * downwards over it; the widget's paintEvent() uses the same static paint() that other painters
 * can call with their own rectangle.
 */
#include "ui/kit/well_background.h"

#include "foundation/theme.h"
#include "ui/kit/kit_paint.h"
#include "ui/kit/shadow_layer.h"

#include <QPainter>

WellBackground::WellBackground(double radius, QWidget* parent) : QWidget(parent), radius_(radius) {}

void WellBackground::setRadius(double radius) {
    radius_ = radius;
    update();
}

void WellBackground::paint(QPainter& p, const QRectF& rect, double radius) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(KitPaint::continuousRect(rect, radius), Theme::well());
    Shadow::paintInner(p, rect, radius, 3.0, 2.0, QPointF(0, 1.5), Theme::insetShadow());
    p.restore();
}

void WellBackground::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paint(p, QRectF(rect()), radius_);
}
