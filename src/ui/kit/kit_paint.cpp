/*
 * Builds smooth-cornered outlines and derives colours that keep a required contrast with what lies
 * under them. For a shape, the radius is fitted into half the shorter side, four corners are
 * appended to one closed path, and the stroke helpers draw the result. For chip and text colours,
 * see-through inputs are first blended over a theme surface, since contrast ignores alpha, and the
 * opaque colour is then moved towards black or white by bisection. No state is kept between calls.
 */
#include "ui/kit/kit_paint.h"

#include "foundation/theme.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace KitPaint {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Share of the quarter turn taken from the arc and given to the cubics: 0.6 leaves the arc 90 *
// 0.4 = 36 degrees.
constexpr double kSmoothing = 0.6;

double rad(double deg) { return deg * kPi / 180.0; }

// The curve starts at distance p from the corner point; a, b and c are successive steps from there
// towards the corner, and d is how far inside the edge the arc begins. All zeros stand for a sharp
// corner.
struct CornerParams {
    double radius = 0, p = 0, a = 0, b = 0, c = 0, d = 0, arcDeg = 0;
};

// Geometry of one smoothed corner (corner smoothing after the well-known squircle
// construction): the corner occupies p along each edge, made of a cubic, a circular
// arc and a second cubic.
CornerParams cornerParams(double radius, double budget) {
    CornerParams k;
    double r = std::min(radius, budget);
    double smoothing = kSmoothing;
    if (r <= 0) return k;
    double p = (1.0 + smoothing) * r;
    // When the smoothed corner does not fit, smoothing gives way and the radius stays. Radius 40
    // with budget 50 would need p = 64, so smoothing drops to 50 / 40 - 1 = 0.25 and the arc grows
    // to 67.5 degrees.
    if (p > budget) {
        smoothing = std::max(0.0, budget / r - 1.0);
        p = budget;
    }
    const double arcDeg = 90.0 * (1.0 - smoothing);
    const double arcSection = std::sin(rad(arcDeg / 2.0)) * r * std::sqrt(2.0);
    const double alpha = (90.0 - arcDeg) / 2.0;
    const double p3p4 = r * std::tan(rad(alpha / 2.0));
    const double beta = 45.0 * smoothing;
    const double c = p3p4 * std::cos(rad(beta));
    const double d = c * std::tan(rad(beta));
    // What the arc, c and d leave of p is split 2:1 between a and b. Radius 10 with ample room has
    // p = 16, an arc section of 4.37, c = 2.14 and d = 1.09, so b is 2.80 and a is 5.60.
    const double b = (p - arcSection - c - d) / 3.0;
    k.radius = r;
    k.p = p;
    k.b = b;
    k.a = 2.0 * b;
    k.c = c;
    k.d = d;
    k.arcDeg = arcDeg;
    return k;
}

// Appends one corner. `corner` is the corner point, e1 points back along the incoming edge,
// e2 along the outgoing edge. The path is expected to sit at corner + e1 * p.
void addCorner(QPainterPath& path, const QPointF& corner, const QPointF& e1, const QPointF& e2,
               const CornerParams& k) {
    auto at = [&](double s, double t) { return corner + e1 * s + e2 * t; };
    if (k.radius <= 0) {
        path.lineTo(corner);
        return;
    }
    const QPointF p0 = at(k.p, 0);
    const QPointF p3 = at(k.p - k.a - k.b - k.c, k.d);
    const QPointF p4 = at(k.d, k.p - k.a - k.b - k.c);
    path.lineTo(p0);
    path.cubicTo(at(k.p - k.a, 0), at(k.p - k.a - k.b, 0), p3);
    // Circular arc from p3 to p4 around the centre at (r, r), as one cubic.
    const QPointF centre = at(k.radius, k.radius);
    const double theta = rad(k.arcDeg);
    const double kappa = 4.0 / 3.0 * std::tan(theta / 4.0) * k.radius;
    auto tangent = [&](const QPointF& pt, const QPointF& towards) {
        QPointF v = pt - centre;
        QPointF t(-v.y(), v.x());
        const double len = std::hypot(t.x(), t.y());
        if (len > 0) t /= len;
        // A perpendicular has two directions; each handle has to point into the arc, or the curve
        // would loop.
        if (QPointF::dotProduct(t, towards - pt) < 0) t = -t;
        return t;
    };
    if (theta > 1e-6) {
        path.cubicTo(p3 + tangent(p3, p4) * kappa, p4 + tangent(p4, p3) * kappa, p4);
    } else {
        path.lineTo(p4);
    }
    path.cubicTo(at(0, k.p - k.a - k.b), at(0, k.p - k.a), at(0, k.p));
}

}  // namespace

QPainterPath continuousRect(const QRectF& r, double radius) {
    QPainterPath path;
    if (r.isEmpty()) return path;
    const double budget = std::min(r.width(), r.height()) / 2.0;
    const CornerParams k = cornerParams(std::max(0.0, radius), budget);
    if (k.radius <= 0) {
        path.addRect(r);
        return path;
    }
    // An exact circle or capsule end when the radius takes the whole budget.
    if (k.p >= budget - 1e-9 && radius >= budget - 1e-9) {
        path.addRoundedRect(r, budget, budget);
        return path;
    }
    const double x0 = r.left(), y0 = r.top(), x1 = r.right(), y1 = r.bottom();
    // Starts where the last corner ends, so the closing step adds no visible segment.
    path.moveTo(x0 + k.p, y0);
    addCorner(path, QPointF(x1, y0), QPointF(-1, 0), QPointF(0, 1), k);
    addCorner(path, QPointF(x1, y1), QPointF(0, -1), QPointF(-1, 0), k);
    addCorner(path, QPointF(x0, y1), QPointF(1, 0), QPointF(0, -1), k);
    addCorner(path, QPointF(x0, y0), QPointF(0, 1), QPointF(1, 0), k);
    path.closeSubpath();
    return path;
}

QPainterPath capsule(const QRectF& rect) {
    QPainterPath path;
    if (rect.isEmpty()) return path;
    const double r = std::min(rect.width(), rect.height()) / 2.0;
    path.addRoundedRect(rect, r, r);
    return path;
}

QColor faded(const QColor& color, double opacity) {
    QColor c = color;
    c.setAlphaF(std::clamp(color.alphaF() * opacity, 0.0, 1.0));
    return c;
}

// Channels are weighted by alpha, then divided by the mixed alpha. Opaque red halfway to
// transparent black gives red 0.5 / 0.5 = 1 at alpha 0.5, still pure red. Zero alpha returns early
// to avoid dividing by zero.
QColor mix(const QColor& a, const QColor& b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    const double aa = a.alphaF(), ba = b.alphaF();
    const double alpha = aa + (ba - aa) * t;
    if (alpha <= 0) return QColor(0, 0, 0, 0);
    auto ch = [&](double x, double y) {
        return std::clamp((x * aa + (y * ba - x * aa) * t) / alpha, 0.0, 1.0);
    };
    QColor out;
    out.setRgbF(ch(a.redF(), b.redF()), ch(a.greenF(), b.greenF()), ch(a.blueF(), b.blueF()),
                alpha);
    return out;
}

QColor over(const QColor& color, const QColor& under) {
    const double a = color.alphaF();
    auto ch = [a](double top, double bottom) { return std::clamp(top * a + bottom * (1 - a), 0.0, 1.0); };
    QColor out;
    out.setRgbF(ch(color.redF(), under.redF()), ch(color.greenF(), under.greenF()),
                ch(color.blueF(), under.blueF()), 1.0);
    return out;
}

namespace {

double luminance(const QColor& c) {
    auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

}  // namespace

double contrastRatio(const QColor& a, const QColor& b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor contrasting(const QColor& color, const QColor& against, double ratio) {
    QColor start = color;
    start.setAlphaF(1.0);
    if (contrastRatio(start, against) >= ratio) return start;
    // Black and white tie near luminance 0.179, where each gives about 4.58, so a ratio up to that
    // can be reached against any surface.
    const double l = luminance(against);
    // Black or white, whichever can give the larger contrast.
    const QColor end = (l + 0.05) / 0.05 >= 1.05 / (l + 0.05) ? QColor(0, 0, 0) : QColor(255, 255, 255);
    // lo fails the ratio; hi passes it, or is still 1. Contrast may fall at first as the colour
    // crosses the surface's luminance, but it then rises steadily, so there is one crossing to
    // close in on. An unreachable ratio leaves hi at 1: pure black or white.
    double lo = 0, hi = 1;
    for (int i = 0; i < 20; ++i) {
        const double t = (lo + hi) / 2;
        (contrastRatio(mix(start, end, t), against) >= ratio ? hi : lo) = t;
    }
    // Rounded to 8 bits per channel, the colour must still reach the ratio.
    QColor out = mix(start, end, hi).toRgb();
    for (double t = hi; contrastRatio(out, against) < ratio && t < 1; t = std::min(1.0, t + 0.01))
        out = mix(start, end, t).toRgb();
    return out;
}

QColor readableOn(const QColor& text, const QColor& fill) {
    QColor out = text;
    // The colour found for the panel is the start for the background. Blending it over the filled
    // surface makes see-through text count as it appears.
    for (const QColor& surface : {Theme::panel(), Theme::bg()}) {
        const QColor under = over(fill, surface);
        out = contrasting(over(out, under), under, textContrast);
    }
    return out;
}

namespace {

// An edge that stands out on the sheet background and on a card alike.
QColor edgeOn(const QColor& start) {
    QColor edge = start;
    for (const QColor& surface : {Theme::bg(), Theme::panel()}) edge = contrasting(edge, surface, edgeContrast);
    return edge;
}

}  // namespace

QColor chipEdge() { return edgeOn(over(Theme::border(), Theme::bg())); }

QColor chipEdge(const QColor& tint) { return edgeOn(over(faded(tint, 0.6), Theme::bg())); }

void strokeInside(QPainter& p, const QRectF& rect, double radius, const QBrush& brush,
                  double width) {
    // A pen straddles its path. With width 2 and radius 10 the path is inset by 1 and its radius
    // becomes 9, so the stroke covers the outer 2 points and stays within rect.
    const double h = width / 2.0;
    const QRectF inner = rect.adjusted(h, h, -h, -h);
    p.save();
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(brush, width));
    p.drawPath(continuousRect(inner, std::max(0.0, radius - h)));
    p.restore();
}

void strokeCentred(QPainter& p, const QRectF& rect, double radius, const QBrush& brush,
                   double width) {
    p.save();
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(brush, width));
    p.drawPath(continuousRect(rect, radius));
    p.restore();
}

}  // namespace KitPaint
