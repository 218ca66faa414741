#pragma once

#include <QColor>
#include <QPainterPath>
#include <QRectF>

class QPainter;

// Shapes and small painting helpers shared by every control.
namespace KitPaint {

// A rounded rectangle with continuous (smoothly curving) corners of the given radius.
// A radius of half the shorter side gives a capsule; on a square, a circle.
QPainterPath continuousRect(const QRectF& rect, double radius);

// A capsule: corner radius half the shorter side.
QPainterPath capsule(const QRectF& rect);

// The colour with its alpha multiplied by opacity (0…1).
QColor faded(const QColor& color, double opacity);

// Mixes two colours, t = 0 gives a, t = 1 gives b (premultiplied, so transparent mixes cleanly).
QColor mix(const QColor& a, const QColor& b, double t);

// A stroke of the given width drawn inside the shape's edge (outline inset by half the width).
void strokeInside(QPainter& p, const QRectF& rect, double radius, const QBrush& brush,
                  double width = 1.0);

// A stroke centred on the shape's edge.
void strokeCentred(QPainter& p, const QRectF& rect, double radius, const QBrush& brush,
                   double width = 1.0);

}  // namespace KitPaint
