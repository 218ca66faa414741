#include "ui/kit/textured_background.h"

#include "foundation/theme.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRadialGradient>

#include <cstdint>
#include <mutex>

const QImage& grainImage() {
    static QImage image;
    static std::once_flag once;
    std::call_once(once, [] {
        QImage img(160, 160, QImage::Format_RGBA8888);
        uint32_t s = 0x9E3779B9u;
        for (int y = 0; y < 160; ++y) {
            uchar* row = img.scanLine(y);
            for (int x = 0; x < 160; ++x) {
                s = s * 1664525u + 1013904223u;
                const uchar v = uchar(s >> 24);
                row[x * 4 + 0] = v;
                row[x * 4 + 1] = v;
                row[x * 4 + 2] = v;
                row[x * 4 + 3] = 255;
            }
        }
        img.setDevicePixelRatio(2.0);
        image = img;
    });
    return image;
}

QBrush TexturedBackground::grainTile(const QPointF& origin) {
    // The brush samples a copy that carries no pixel ratio of its own: the painter would
    // otherwise apply the image's ratio on top of the brush's scale and halve the tile again.
    static const QImage flat = [] {
        QImage copy = grainImage().copy();
        copy.setDevicePixelRatio(1.0);
        return copy;
    }();
    QBrush tile(flat);
    QTransform t;
    t.translate(origin.x(), origin.y());
    t.scale(0.5, 0.5);
    tile.setTransform(t);
    return tile;
}

TexturedBackground::TexturedBackground(QWidget* parent) : QWidget(parent) {}

// Clicks on the background itself are not taken: they go on to the widget behind it.
// (Not WA_TransparentForMouseEvents, which would also cut off views placed on it.)
void TexturedBackground::mousePressEvent(QMouseEvent* event) { event->ignore(); }
void TexturedBackground::mouseReleaseEvent(QMouseEvent* event) { event->ignore(); }

double TexturedBackground::grainOpacity() { return Theme::isDark() ? 0.06 : 0.035; }

void TexturedBackground::paint(QPainter& p, const QRectF& rect) {
    p.save();
    p.fillRect(rect, Theme::bg());
    if (Theme::isDark()) {
        QRadialGradient g(QPointF(rect.center().x(), rect.top()), 380);
        g.setColorAt(0, QColor(255, 255, 255, int(0.035 * 255 + 0.5)));
        g.setColorAt(1, QColor(255, 255, 255, 0));
        p.fillRect(rect, g);
    }
    p.setOpacity(grainOpacity());
    p.setCompositionMode(QPainter::CompositionMode_Overlay);
    p.fillRect(rect, grainTile(rect.topLeft()));
    p.restore();
}

void TexturedBackground::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    p.setClipRect(event->rect());
    paint(p, QRectF(rect()));
}
