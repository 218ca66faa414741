#pragma once

#include <QBrush>
#include <QImage>
#include <QWidget>

class QPainter;

// The process's grain texture: 160 × 160 grey pixels from a fixed generator, shown at
// 80 × 80 points (2 pixels per point). Made once on first use.
const QImage& grainImage();

// The window background: Theme.bg, a faint radial glow from the top centre in the dark
// appearance, and the grain tiled over it in the overlay blend mode. It takes no clicks of
// its own (they reach the widget behind it); views placed on it work as usual.
class TexturedBackground : public QWidget {
    Q_OBJECT
public:
    explicit TexturedBackground(QWidget* parent = nullptr);

    // Paints the background over rect; drawn once per size, pixel ratio and appearance and
    // copied from then on wherever it lands on whole device pixels.
    static void paint(QPainter& p, const QRectF& rect);
    // Starts drawing the background of a view of `size` points at `dpr` on a thread of its own
    // (a window about to show for the first time), so that its first paint only copies it.
    static void prepare(const QSize& size, double dpr);
    // Paints the background without the cache (what the cache holds; tests compare the two).
    static void paintAnew(QPainter& p, const QRectF& rect);
    // The number of backgrounds drawn and kept, and of those drawn ahead and taken (tests).
    static int cachedBackgrounds();
    static int preparedTaken();
    // The grain as a tiling brush at 2 pixels per point, its first tile's corner at origin.
    static QBrush grainTile(const QPointF& origin);
    // The grain's opacity in the current appearance (0.06 dark, 0.035 light).
    static double grainOpacity();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};
