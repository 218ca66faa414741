/*
 * Draws the product's mark from shapes on a 92-unit grid and computes the launch animation that
 * reveals it. One path, built from the squares and the stroke, is scaled into whatever rectangle
 * or image is asked for. The animation runs on a start time fixed at its first read: frameAt()
 * turns elapsed seconds into shapes, maskAt() melts them into a hard-edged mask, and imageAt()
 * cuts the finished mark with that mask. The start time and the installed clock and motion
 * providers are shared state behind one mutex, which is not held while a provider runs.
 */
#include "foundation/brand.h"
#include "foundation/wall_clock.h"

#include <QDateTime>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace Brand {
namespace {

constexpr double kGrid = 92.0;

struct Square {
    double x, y, w, h, r;
};
constexpr std::array<Square, 3> kSquares{{
    {8, 62, 20, 20, 7},
    {28, 42, 24, 24, 8},
    {50, 12, 34, 34, 11},
}};
// Each point lies inside its square, at least the stroke's half width of 3 from the edges, so the
// round caps do not stick out.
constexpr std::array<QPointF, 3> kStroke{QPointF(20, 70), QPointF(40, 52), QPointF(62, 28)};
constexpr double kStrokeWidth = 6.0;

// The mark's shapes in grid units: the three squares and the stroke joining them.
QPainterPath markPath() {
    QPainterPath path;
    for (const Square& s : kSquares) path.addRoundedRect(QRectF(s.x, s.y, s.w, s.h), s.r, s.r);
    QPainterPath line;
    line.moveTo(kStroke[0]);
    line.lineTo(kStroke[1]);
    line.lineTo(kStroke[2]);
    QPainterPathStroker stroker;
    stroker.setWidth(kStrokeWidth);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    // The union leaves a single outline without the stroke's edges inside the squares, which
    // markOutline() relies on to give one shape.
    path = path.united(stroker.createStroke(line));
    path.setFillRule(Qt::WindingFill);
    return path;
}

// The largest square that fits, sharing the rectangle's centre: 100 × 40 at the origin gives a
// side of 40 at x = 30, y = 0.
QRectF centredSquare(const QRectF& rect) {
    const double side = std::min(rect.width(), rect.height());
    return QRectF(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
}

}  // namespace

QString name() {
    return QStringLiteral("Tarnvelle");
}

QString slogan() {
    return QStringLiteral("Your Resolve hours, tracked while you cut.");
}

QFont wordmark(double size) {
    QFont font(QStringLiteral("Inter"));
    font.setFamilies({QStringLiteral("Inter"), QStringLiteral("DejaVu Sans")});
    font.setStyleHint(QFont::SansSerif);
    // Qt refuses pixel sizes of 0 or less, hence the floor of 1; halves round up, so 12.5 becomes
    // 13.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(size))));
    font.setWeight(QFont::DemiBold);
    return font;
}

void drawMark(QPainter& painter, const QRectF& rect, bool dark) {
    const QRectF square = centredSquare(rect);
    // Written as a negation so that a width that is not a number returns here too, as an empty one
    // does.
    if (!(square.width() > 0)) return;
    static const QPainterPath path = markPath();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Moving comes before scaling, so the offset stays in the caller's units. With a side of 184
    // the scale is 2, and grid point (8, 62) lands 16 and 124 past the corner.
    painter.translate(square.topLeft());
    painter.scale(square.width() / kGrid, square.height() / kGrid);
    // Lower left to upper right, lighter as it rises.
    QLinearGradient gradient(QPointF(8, 82), QPointF(84, 12));
    if (dark) {
        gradient.setColorAt(0, QColor(0x3D, 0x7B, 0xFF));
        gradient.setColorAt(1, QColor(0x8F, 0xB8, 0xFF));
    } else {
        gradient.setColorAt(0, QColor(0x1F, 0x5C, 0xE0));
        gradient.setColorAt(1, QColor(0x4C, 0x8D, 0xFF));
    }
    painter.setPen(Qt::NoPen);
    // The brush follows the painter's transform, so the gradient's end points are grid units like
    // the path and fit at any size.
    painter.setBrush(gradient);
    painter.drawPath(path);
    painter.restore();
}

void drawPlaceholder(QPainter& painter, const QRectF& rect, const QColor& color) {
    const QRectF square = centredSquare(rect);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    const double radius = 0.3 * square.width();
    painter.drawRoundedRect(square, radius, radius);
    painter.restore();
}

std::optional<QImage> mark(bool dark, int pixelSide) {
    // Zero and negative sizes become one pixel; the upper bound limits the buffer to 64 MiB at
    // four bytes a pixel.
    const int side = std::clamp(pixelSide, 1, 4096);
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return std::nullopt;
    image.fill(Qt::transparent);
    QPainter painter(&image);
    drawMark(painter, QRectF(0, 0, side, side), dark);
    painter.end();
    return image;
}

std::optional<QImage> menuBarMark() {
    // The result of the first call is kept for the rest of the run, including an empty one if the
    // image could not be allocated.
    static const std::optional<QImage> image = []() -> std::optional<QImage> {
        QImage img(32, 32, QImage::Format_ARGB32_Premultiplied);
        if (img.isNull()) return std::nullopt;
        img.fill(Qt::transparent);
        QPainter painter(&img);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        painter.scale(32.0 / kGrid, 32.0 / kGrid);
        painter.drawPath(markPath());
        painter.end();
        // Set only after painting: a painter opened on an image of ratio 2 would double the scale
        // above and push the mark out of the picture.
        img.setDevicePixelRatio(2.0);
        return img;
    }();
    return image;
}

QImage tintedMenuBarMark(const QColor& color) {
    const auto base = menuBarMark();
    if (!base) return {};
    // The copy shares its pixels until the painter opens on it and detaches it, so the cached
    // black mark stays unchanged.
    QImage tinted = *base;
    QPainter painter(&tinted);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    // The size is in pixels while the painter counts points, so this rectangle reaches past the
    // image and is clipped; it still covers all of it.
    painter.fillRect(QRectF(0, 0, tinted.width(), tinted.height()), color);
    painter.end();
    return tinted;
}

}  // namespace Brand

namespace LaunchIntro {
namespace {

// Guards the three slots below. It is not recursive, so code holding it must not call now(),
// startedAt() or reduceMotion().
std::mutex& stateMutex() {
    static std::mutex m;
    return m;
}
std::function<double()>& clockSlot() {
    static std::function<double()> clock;
    return clock;
}
std::function<bool()>& reduceSlot() {
    static std::function<bool()> provider;
    return provider;
}
std::optional<double>& startSlot() {
    static std::optional<double> start;
    return start;
}

// One coordinate of a cubic Bézier from 0 to 1 with control values c1 and c2. For u = 0.5 and both
// at 0.2 it gives 0.075 + 0.075 + 0.125 = 0.275.
double bezier(double u, double c1, double c2) {
    const double v = 1 - u;
    return 3 * u * v * v * c1 + 3 * u * u * v * c2 + u * u * u;
}

struct GridSquare {
    double x, y, w, h, r;
};
// The same numbers as Brand's kSquares. The two tables must change together, as imageAt() masks
// the finished mark with shapes made from this one.
constexpr std::array<GridSquare, 3> kShapes{{
    {8, 62, 20, 20, 7},
    {28, 42, 24, 24, 8},
    {50, 12, 34, 34, 11},
}};

// A separable Gaussian blur of the alpha channel (premultiplied white: all channels follow).
void blurAlpha(std::vector<float>& alpha, int side, double sigma) {
    if (sigma <= 0.05) return;
    // Three sigmas each way hold nearly all of the curve's weight. At 256 pixels maskAt() passes a
    // sigma of about 12.5, giving a radius of 38 and 77 weights.
    const int radius = std::max(1, static_cast<int>(std::ceil(3 * sigma)));
    std::vector<float> kernel(static_cast<size_t>(2 * radius + 1));
    double sum = 0;
    for (int i = -radius; i <= radius; ++i) {
        const double k = std::exp(-(i * i) / (2 * sigma * sigma));
        kernel[static_cast<size_t>(i + radius)] = static_cast<float>(k);
        sum += k;
    }
    // With weights adding up to 1, an evenly filled area keeps its value, which the fixed
    // threshold in maskAt() depends on.
    for (float& k : kernel) k = static_cast<float>(k / sum);
    // The rows are blurred into a second buffer and the columns back from it; working in place
    // would feed already blurred values into later sums.
    std::vector<float> tmp(alpha.size());
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            float acc = 0;
            for (int i = -radius; i <= radius; ++i) {
                const int xx = x + i;
                // Samples outside the image count as transparent and the weights are not scaled up
                // for them, so values fade towards the border.
                if (xx < 0 || xx >= side) continue;
                acc += kernel[static_cast<size_t>(i + radius)] * alpha[static_cast<size_t>(y * side + xx)];
            }
            tmp[static_cast<size_t>(y * side + x)] = acc;
        }
    }
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            float acc = 0;
            for (int i = -radius; i <= radius; ++i) {
                const int yy = y + i;
                if (yy < 0 || yy >= side) continue;
                acc += kernel[static_cast<size_t>(i + radius)] * tmp[static_cast<size_t>(yy * side + x)];
            }
            alpha[static_cast<size_t>(y * side + x)] = acc;
        }
    }
}

}  // namespace

const std::array<Block, 3>& blocks() {
    static const std::array<Block, 3> rows{{{0.05, 0.5}, {0.2, 0.5}, {0.35, 0.55}}};
    return rows;
}

double now() {
    // The clock is copied under the lock and called after its release, so a clock that itself
    // calls into this namespace does not deadlock.
    std::function<double()> clock;
    {
        std::lock_guard<std::mutex> lock(stateMutex());
        clock = clockSlot();
    }
    if (clock) return clock();
    return wallClockNow();
}

void setClock(std::function<double()> clock) {
    std::lock_guard<std::mutex> lock(stateMutex());
    clockSlot() = std::move(clock);
}

double startedAt() {
    {
        std::lock_guard<std::mutex> lock(stateMutex());
        if (startSlot()) return *startSlot();
    }
    // now() takes the same mutex, so it has to run between the two locked sections. Another thread
    // may set the start meanwhile; the second check then keeps that value, and callers agree on
    // one start.
    const double t = now();
    std::lock_guard<std::mutex> lock(stateMutex());
    if (!startSlot()) startSlot() = t;
    return *startSlot();
}

void resetForTesting() {
    std::lock_guard<std::mutex> lock(stateMutex());
    startSlot().reset();
}

bool reduceMotion() {
    std::function<bool()> provider;
    {
        std::lock_guard<std::mutex> lock(stateMutex());
        provider = reduceSlot();
    }
    return provider ? provider() : false;
}

void setReduceMotionProvider(std::function<bool()> provider) {
    std::lock_guard<std::mutex> lock(stateMutex());
    reduceSlot() = std::move(provider);
}

bool plays() {
    if (reduceMotion()) return false;
    // Read before now(), so the very first call fixes the start and then measures an elapsed time
    // near 0.
    const double start = startedAt();
    return now() - start < total;
}

double remaining() {
    const double start = startedAt();
    return std::max(total - (now() - start), 0.05);
}

double ease(double t) {
    if (!(t > 0)) t = 0;  // below 0 or not a number
    if (t > 1) t = 1;
    double u = t;
    double lower = 0;
    double upper = 1;
    for (int i = 0; i < 18; ++i) {
        if (bezier(u, 0.2, 0.2) < t) {
            lower = u;
        } else {
            upper = u;
        }
        u = (lower + upper) / 2;
    }
    return bezier(u, 0.7, 1.0);
}

Frame frameAt(double t) {
    Frame frame;
    for (size_t i = 0; i < kShapes.size(); ++i) {
        const Block& b = blocks()[i];
        // Progress within this square's own block. At t = 0.3 the first square is at 0.5, the
        // second at 0.2, and the third, not yet begun, is clamped to 0 and left out.
        double p = (t - b.delay) / b.length;
        if (!(p > 0)) p = 0;
        if (p > 1) p = 1;
        const double a = ease(p);
        if (a <= 0.001) continue;
        // A square grows from 85 to 100 percent about its centre while rising 18 units into place:
        // at a = 0.5 the scale is 0.925 and it still sits 9 units low.
        const double s = 0.85 + 0.15 * a;
        const double lift = 18 * (1 - a);
        const GridSquare& g = kShapes[i];
        const QPointF centre(g.x + g.w / 2, g.y + g.h / 2 + lift);
        const double w = g.w * s;
        const double h = g.h * s;
        frame.shapes[i] = Shape{QRectF(centre.x() - w / 2, centre.y() - h / 2, w, h), g.r * s, a};
    }
    // The same timing as the second block, a start at 0.2 and a length of 0.5; ease() does the
    // clamping.
    const double a = ease(2 * (t - 0.2));
    if (a > 0.001) {
        const double s = 0.85 + 0.15 * a;
        const double lift = 18 * (1 - a);
        Stroke stroke;
        // Scales the stroke about (41, 49), the middle of its bounding box. At s = 1 and no lift
        // the points are (20, 70), (40, 52) and (62, 28), those of the finished mark.
        stroke.points = {QPointF(41 - 21 * s, 49 + 21 * s + lift), QPointF(41 - s, 49 + 3 * s + lift),
                         QPointF(41 + 21 * s, 49 - 21 * s + lift)};
        stroke.width = 6 * s;
        stroke.opacity = a;
        frame.stroke = stroke;
    }
    return frame;
}

QImage maskAt(double t, int pixelSide) {
    const int side = std::clamp(pixelSide, 1, 1024);
    QImage layer(side, side, QImage::Format_ARGB32_Premultiplied);
    if (layer.isNull()) return {};
    layer.fill(Qt::transparent);
    const double unit = side / 92.0;
    const Frame frame = frameAt(t);
    {
        // The inner scope ends the painter before the pixels are read below.
        QPainter p(&layer);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(unit, unit);
        p.setPen(Qt::NoPen);
        for (const auto& shape : frame.shapes) {
            if (!shape) continue;
            p.setOpacity(shape->opacity);
            p.setBrush(Qt::white);
            p.drawRoundedRect(shape->rect, shape->radius, shape->radius);
        }
        if (frame.stroke) {
            QPen pen(Qt::white, frame.stroke->width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
            pen.setMiterLimit(10);
            p.setOpacity(frame.stroke->opacity);
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            QPainterPath path;
            path.moveTo(frame.stroke->points[0]);
            path.lineTo(frame.stroke->points[1]);
            path.lineTo(frame.stroke->points[2]);
            p.drawPath(path);
        }
    }
    // Blur, then threshold: shapes close to each other melt into one blob.
    std::vector<float> alpha(static_cast<size_t>(side) * static_cast<size_t>(side));
    for (int y = 0; y < side; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(layer.constScanLine(y));
        for (int x = 0; x < side; ++x) {
            alpha[static_cast<size_t>(y * side + x)] = qAlpha(row[x]) / 255.0f;
        }
    }
    // The blur is given in grid units and scaled to pixels, so the blobs look alike at different
    // sizes: a side of 184 gives a sigma of 9.
    blurAlpha(alpha, side, 4.5 * unit);
    QImage mask(side, side, QImage::Format_ARGB32_Premultiplied);
    if (mask.isNull()) return {};
    for (int y = 0; y < side; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(mask.scanLine(y));
        for (int x = 0; x < side; ++x) {
            const float a = alpha[static_cast<size_t>(y * side + x)];
            // The small tolerance keeps a value that rounding left just under 0.4 opaque. Blurring
            // cannot raise a lone shape above its own opacity, so one fainter than the threshold
            // does not show yet.
            row[x] = (a >= 0.4f - 1e-6f) ? qRgba(255, 255, 255, 255) : qRgba(0, 0, 0, 0);
        }
    }
    return mask;
}

QImage imageAt(double t, int pixelSide, bool dark) {
    // Limited to the 1024 pixels maskAt() allows, though mark() would go further; otherwise the
    // mask would cover only a corner of a larger mark.
    const auto markImage = Brand::mark(dark, std::clamp(pixelSide, 1, 1024));
    if (!markImage) return {};
    QImage image = *markImage;
    const QImage mask = maskAt(t, image.width());
    if (mask.isNull()) return {};
    QPainter p(&image);
    // Keeps the mark where the mask is opaque and clears the rest, so blobs that swell beyond the
    // mark's outline add nothing.
    p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    p.drawImage(0, 0, mask);
    p.end();
    return image;
}

}  // namespace LaunchIntro

namespace Brand {

QPainterPath markOutline(const QRectF& rect) {
    const QRectF square = centredSquare(rect);
    if (!(square.width() > 0)) return {};
    QTransform transform;
    // A point is scaled first and moved second, although the calls read the other way round;
    // swapping them would scale the offset too.
    transform.translate(square.left(), square.top());
    transform.scale(square.width() / kGrid, square.height() / kGrid);
    return transform.map(markPath());
}

}  // namespace Brand
