#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <functional>

class QPainter;

// Blurred rounded-rectangle shadows, rendered once into cached images.
namespace Shadow {

// Draws the shadow of a rounded rectangle (continuous corners): the shape filled with
// color, blurred by blur (the view framework's shadow radius), moved by offset. The
// blurred image is cached by size, radius, blur, colour and pixel ratio (a colour's alpha is
// drawn as opacity, so one image serves every alpha); the cache keeps the images used
// last within a fixed budget of memory. A shape's straight edges are blurred once and
// stretched: where the shadow lands on whole device pixels, it is copied in pieces from a
// plane no larger than its corners and their blur. A shadow passing through values on its
// way between two looks (a hover's growth, frame by frame: passing set) is kept apart, in a
// small cache of its own: a motion's frames never push out the shadows at rest, and what they
// leave behind stays within a few motions' worth.
void paint(QPainter& p, const QRectF& shape, double cornerRadius, double blur,
           const QPointF& offset, const QColor& color, bool passing = false);

// The inner shadow of a sunken shape: its outline stroked ringWidth wide in color, blurred,
// moved by offset and masked by the shape itself.
void paintInner(QPainter& p, const QRectF& shape, double cornerRadius, double ringWidth,
                double blur, const QPointF& offset, const QColor& color);

// The image paint() draws (for tests and benchmarks): its pixel size covers the
// shape plus the blur's reach on every side.
QImage image(const QSizeF& size, double cornerRadius, double blur, const QColor& color,
             double devicePixelRatio, double ringWidth = 0.0);

// The shape before the blur, as coverage (tests): the filled shape, or its outline stroked
// ringWidth wide, with the blur's reach on every side.
QImage mask(const QSizeF& size, double cornerRadius, double blur, double devicePixelRatio,
            double ringWidth = 0.0);

// How far a blur of this radius reaches beyond the shape (2.5 standard deviations).
double reach(double blur);

// Number of cached images and the bytes they hold, of shadows at rest and of motions' frames,
// and emptying both caches (tests).
int cacheSize();
qsizetype cacheBytes();
int passingCacheSize();
qsizetype passingCacheBytes();
void clearCache();

}  // namespace Shadow

// Paints a widget's look under it and beyond its bounds: shadows, glows, halos and hover
// growth that the widget's own rectangle would clip. The layer is a transparent sibling
// stacked right under its target and follows its geometry and visibility; the target keeps
// its own size for layout and hit testing. Without a parent the target paints the same
// drawing itself (clipped to its rectangle).
class ShadowLayer : public QWidget {
    Q_OBJECT
public:
    // draw paints in target coordinates: (0, 0) is the target's top-left corner.
    ShadowLayer(QWidget* target, double margin, std::function<void(QPainter&)> draw);

    // True while the layer draws for its target (the target has a parent).
    bool active() const { return active_; }
    // Repaints the layer, or the target when the layer is inactive.
    void refresh();
    // Draws the target's look into p in target coordinates (used by the target when the
    // layer is inactive, and by screenshots).
    void drawInto(QPainter& p) const;
    double margin() const { return margin_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void sync();

    QPointer<QWidget> target_;
    double margin_;
    std::function<void(QPainter&)> draw_;
    bool active_ = false;
};
