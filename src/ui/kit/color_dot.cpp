/*
 * Draws an antialiased disc without an outline that fills the widget, whose fixed side is the
 * diameter.
 */
#include "ui/kit/color_dot.h"

#include <QPainter>

ColorDot::ColorDot(QColor color, int diameter, QWidget* parent) : QWidget(parent), color_(color) {
    setFixedSize(diameter, diameter);
}

void ColorDot::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color_);
    p.drawEllipse(QRectF(rect()));
}
