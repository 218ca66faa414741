#include "ui/kit/fill_box.h"

#include "ui/kit/kit_paint.h"

#include <QPainter>
#include <QPainterPath>

FillBox::FillBox(double radius, std::function<QColor()> fill, QWidget* parent)
    : QWidget(parent), radius_(radius), fill_(std::move(fill)) {}

void FillBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Inset by half a pixel only under an outline, so the line falls on whole pixels; a fill
    // alone covers the whole widget (a 1-pixel rule included).
    const QRectF r = outline_ ? QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5) : QRectF(rect());
    const QPainterPath path = capsule_ ? KitPaint::capsule(r) : KitPaint::continuousRect(r, radius_);
    if (fill_) p.fillPath(path, fill_());
    if (outline_) {
        p.setPen(QPen(outline_(), 1));
        p.drawPath(path);
    }
}
