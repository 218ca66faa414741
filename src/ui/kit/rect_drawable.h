#pragma once

#include <QRectF>

// True when a rectangle can be drawn as a highlighted spot: finite origin and size, and
// wider and taller than 1 point (width and height taken as non-negative).
bool isDrawable(const QRectF& rect);
