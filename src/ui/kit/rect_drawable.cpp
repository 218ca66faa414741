/*
 * Tests the raw numbers: a side of exactly 1 fails, one of -5 passes.
 */
#include "ui/kit/rect_drawable.h"

#include <cmath>

bool isDrawable(const QRectF& r) {
    const double x = r.x(), y = r.y(), w = r.width(), h = r.height();
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(w) || !std::isfinite(h)) return false;
    return std::fabs(w) > 1.0 && std::fabs(h) > 1.0;
}
