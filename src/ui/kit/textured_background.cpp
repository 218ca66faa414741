#include "ui/kit/textured_background.h"

#include "foundation/theme.h"
#include "ui/kit/paint_cache.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRadialGradient>

#include <cmath>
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

namespace {

// The background of a window or sheet drawn once per size, pixel ratio and appearance: a
// small part of it repaints many times a second (a live dot pulsing in front of it).
struct BackgroundKey {
    int w, h;
    qint64 dpr;
    bool dark;
    bool operator==(const BackgroundKey&) const = default;
};

size_t qHash(const BackgroundKey& k, size_t seed = 0) noexcept { return qHashMulti(seed, k.w, k.h, k.dpr, k.dark); }

PaintCache<BackgroundKey, QImage>& backgrounds() {
    static PaintCache<BackgroundKey, QImage> c(32 * 1024 * 1024);
    return c;
}

bool whole(double v) { return std::abs(v - std::round(v)) < 1e-6; }

}  // namespace

void TexturedBackground::paintAnew(QPainter& p, const QRectF& rect) {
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

int TexturedBackground::cachedBackgrounds() { return backgrounds().size(); }

void TexturedBackground::paint(QPainter& p, const QRectF& rect) {
    // The cached drawing is copied where it lands on whole device pixels through a plain
    // painter; elsewhere (scaled, translucent, part pixels) it is painted anew.
    const QTransform& t = p.transform();
    const double dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    const QPointF origin = rect.topLeft() + QPointF(t.dx(), t.dy());
    const QSize pixels(int(std::lround(rect.width() * dpr)), int(std::lround(rect.height() * dpr)));
    const qsizetype bytes = qsizetype(pixels.width()) * pixels.height() * 4;
    auto& cache = backgrounds();
    if (t.type() > QTransform::TxTranslate || rect.isEmpty() || p.opacity() != 1 ||
        p.compositionMode() != QPainter::CompositionMode_SourceOver || !whole(origin.x() * dpr) ||
        !whole(origin.y() * dpr) || !whole(rect.width() * dpr) || !whole(rect.height() * dpr) ||
        bytes > cache.budget() / 2) {
        paintAnew(p, rect);
        return;
    }
    const BackgroundKey key{pixels.width(), pixels.height(), qint64(std::llround(dpr * 64)), Theme::isDark()};
    const QImage* img = cache.find(key);
    if (!img) {
        QImage made(pixels, QImage::Format_ARGB32_Premultiplied);
        made.setDevicePixelRatio(dpr);
        made.fill(Qt::transparent);
        {
            QPainter ip(&made);
            paintAnew(ip, QRectF(QPointF(0, 0), rect.size()));
        }
        img = &cache.insert(key, std::move(made), bytes);
    }
    p.drawImage(rect.topLeft(), *img);
}

void TexturedBackground::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    p.setClipRect(event->rect());
    paint(p, QRectF(rect()));
}
