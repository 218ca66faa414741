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

// `color` painted over the opaque `under`, as the painter blends it: an opaque colour.
QColor over(const QColor& color, const QColor& under);

// The contrast ratio of two colours (1 to 21), from their relative luminance; both are taken
// as opaque.
double contrastRatio(const QColor& a, const QColor& b);

// `color` moved towards black or white, whichever lies further from `against` in luminance,
// just far enough to reach `ratio` against it; unchanged (made opaque) when it already does.
QColor contrasting(const QColor& color, const QColor& against, double ratio);

// Least contrasts: text on chips and tags (small text) and the edge that marks a clickable
// chip against the surface under it.
inline constexpr double textContrast = 4.5;
inline constexpr double edgeContrast = 3.0;

// Text of the colour `text` on the see-through chip fill `fill` (a tint), as the text colour
// that reads on that fill both on a card (Theme.panel) and on the window background
// (Theme.bg): `text` itself where it does, else moved just far enough.
QColor readableOn(const QColor& text, const QColor& fill);

// The outline of a clickable chip (a button drawn on Theme.chip): Theme.border, deepened or
// lightened until the chip's edge can be seen on the sheet background and on a card.
QColor chipEdge();
// The outline of a chosen chip tinted in `tint`: the tint at 60% over the background, moved
// as far as the edge needs.
QColor chipEdge(const QColor& tint);

// A stroke of the given width drawn inside the shape's edge (outline inset by half the width).
void strokeInside(QPainter& p, const QRectF& rect, double radius, const QBrush& brush,
                  double width = 1.0);

// A stroke centred on the shape's edge.
void strokeCentred(QPainter& p, const QRectF& rect, double radius, const QBrush& brush,
                   double width = 1.0);

}  // namespace KitPaint
