#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <vector>

class QPainter;

// The product's identity as the interface shows it: name, tagline, the wordmark font, the mark
// (drawn in code, a dark and a light version) and the small template mark of the tray item.
namespace Brand {

// "Tarnvelle".
QString name();
// The one-line tagline under the name.
QString slogan();
// The UI font at `size` (pixels = points), semibold.
QFont wordmark(double size);

// The mark as an image of pixelSide × pixelSide pixels; `dark` picks the artwork made for
// dark backgrounds. Always present: the artwork is drawn here, not loaded.
std::optional<QImage> mark(bool dark, int pixelSide = 256);
// Draws the mark into the square `rect` (centred in it when it is not square).
void drawMark(QPainter& painter, const QRectF& rect, bool dark);
// The stand-in when no mark can be drawn: a rounded square of radius 0.3 × side in `color`.
void drawPlaceholder(QPainter& painter, const QRectF& rect, const QColor& color);

// The tray item's mark: 16 × 16 points (32 pixels at device pixel ratio 2), black on
// transparent, to be tinted by whoever shows it. Built once.
std::optional<QImage> menuBarMark();
// menuBarMark() filled with `color`, keeping its alpha.
QImage tintedMenuBarMark(const QColor& color);

}  // namespace Brand

// The clock and timing of the launch animation, and the frames it draws. The mark's square is
// a grid of 92 × 92 units (origin top left, y downwards).
namespace LaunchIntro {

struct Block {
    double delay = 0;
    double length = 0;
    bool operator==(const Block&) const = default;
};

// (0.05, 0.5), (0.2, 0.5), (0.35, 0.55).
const std::array<Block, 3>& blocks();
inline constexpr double total = 0.95;

// The instant of the first read (seconds since 1970), fixed for the rest of the run.
double startedAt();
// The reduced-motion wish of the system (an installed provider; none installed: false).
bool reduceMotion();
void setReduceMotionProvider(std::function<bool()> provider);
// False with reduced motion (startedAt() is then not read); else whether less than `total`
// seconds have passed since startedAt().
bool plays();
// max(total - seconds since startedAt(), 0.05).
double remaining();
// The easing curve: cubic Bézier (0,0) (0.2,0.7) (0.2,1) (1,1), solved by 18 bisection steps.
double ease(double t);

// The clock, seconds since 1970 (default: the system clock). Tests install their own.
double now();
void setClock(std::function<double()> clock);
// Tests: forgets startedAt() so that the next read fixes it again.
void resetForTesting();

// One rounded square of a frame, in grid units; drawn white at `opacity`.
struct Shape {
    QRectF rect;
    double radius = 0;
    double opacity = 0;
    bool operator==(const Shape&) const = default;
};
// The connecting stroke of a frame, in grid units.
struct Stroke {
    std::array<QPointF, 3> points{};
    double width = 0;
    double opacity = 0;
    bool operator==(const Stroke&) const = default;
};
struct Frame {
    // Present only for squares that are visible (ease value above 0.001), by shape number 0…2.
    std::array<std::optional<Shape>, 3> shapes{};
    std::optional<Stroke> stroke;
    bool operator==(const Frame&) const = default;
};

// The shapes drawn t seconds after startedAt().
Frame frameAt(double t);
// The mask for time t, pixelSide pixels square: the frame's shapes in white, blurred by 4.5
// units and thresholded (alpha 0.4…1 becomes opaque, the rest transparent).
QImage maskAt(double t, int pixelSide);
// The mark seen through maskAt(t): what the launch animation shows at time t.
QImage imageAt(double t, int pixelSide, bool dark);

}  // namespace LaunchIntro

namespace Brand {
// The mark's outline (its squares and the stroke joining them as one shape) fitted into the
// square `rect` (centred in it when it is not square): for one-colour and vector renderings.
QPainterPath markOutline(const QRectF& rect);
}  // namespace Brand
