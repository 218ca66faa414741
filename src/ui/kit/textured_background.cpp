#include "ui/kit/textured_background.h"

#include "foundation/theme.h"
#include "ui/kit/paint_cache.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRadialGradient>

#include <cmath>
#include <cstdint>
#include <future>
#include <mutex>
#include <optional>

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

// What the background's look depends on, read on the main thread.
struct Look {
    QColor bg;
    bool dark;
    double grain;
};

Look currentLook() { return {Theme::bg(), Theme::isDark(), TexturedBackground::grainOpacity()}; }

// Paints the background of `look`; touches nothing but the painter (any thread).
void paintLook(QPainter& p, const QRectF& rect, const Look& look) {
    p.save();
    p.fillRect(rect, look.bg);
    if (look.dark) {
        QRadialGradient g(QPointF(rect.center().x(), rect.top()), 380);
        g.setColorAt(0, QColor(255, 255, 255, int(0.035 * 255 + 0.5)));
        g.setColorAt(1, QColor(255, 255, 255, 0));
        p.fillRect(rect, g);
    }
    p.setOpacity(look.grain);
    p.setCompositionMode(QPainter::CompositionMode_Overlay);
    p.fillRect(rect, TexturedBackground::grainTile(rect.topLeft()));
    p.restore();
}

// The cached drawing of a background of `points` at `pixels` (any thread).
QImage drawn(const QSize& pixels, double dpr, const QSizeF& points, const Look& look) {
    QImage made(pixels, QImage::Format_ARGB32_Premultiplied);
    made.setDevicePixelRatio(dpr);
    made.fill(Qt::transparent);
    {
        QPainter ip(&made);
        paintLook(ip, QRectF(QPointF(0, 0), points), look);
    }
    // On an opaque ground every pixel is opaque: as such the image is copied onto the window,
    // not blended with it pixel by pixel (a full frame's paint starts with it).
    if (look.bg.alpha() == 255) made.reinterpretAsFormat(QImage::Format_RGB32);
    return made;
}

// A background being drawn on a thread of its own for a window's first paint.
struct Prepared {
    BackgroundKey key;
    QSizeF points;
    std::future<QImage> image;
};

int gPreparedTaken = 0;

std::optional<Prepared>& prepared() {
    static std::optional<Prepared> slot;
    return slot;
}

BackgroundKey keyFor(const QSize& pixels, double dpr, bool dark) {
    return {pixels.width(), pixels.height(), qint64(std::llround(dpr * 64)), dark};
}

}  // namespace

void TexturedBackground::paintAnew(QPainter& p, const QRectF& rect) { paintLook(p, rect, currentLook()); }

void TexturedBackground::prepare(const QSize& size, double dpr) {
    const QSize pixels(int(std::lround(size.width() * dpr)), int(std::lround(size.height() * dpr)));
    const qsizetype bytes = qsizetype(pixels.width()) * pixels.height() * 4;
    if (size.isEmpty() || !(dpr > 0) || bytes > backgrounds().budget() / 2) return;
    const Look look = currentLook();
    const BackgroundKey key = keyFor(pixels, dpr, look.dark);
    if (backgrounds().find(key) || (prepared() && prepared()->key == key)) return;
    try {
        prepared() = Prepared{key, QSizeF(size), std::async(std::launch::async, [pixels, dpr, size, look] {
                                  return drawn(pixels, dpr, QSizeF(size), look);
                              })};
    } catch (...) {
        prepared().reset();  // no thread to be had: the first paint draws it
    }
}

int TexturedBackground::cachedBackgrounds() { return backgrounds().size(); }

int TexturedBackground::preparedTaken() { return gPreparedTaken; }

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
    const BackgroundKey key = keyFor(pixels, dpr, Theme::isDark());
    const QImage* img = cache.find(key);
    if (!img) {
        QImage made;
        // One drawn ahead is taken when it is this one, and dropped when it is not.
        if (std::optional<Prepared>& ahead = prepared()) {
            QImage image = ahead->image.get();
            if (ahead->key == key && ahead->points == rect.size()) {
                made = std::move(image);
                ++gPreparedTaken;
            }
            ahead.reset();
        }
        if (made.isNull()) made = drawn(pixels, dpr, rect.size(), currentLook());
        img = &cache.insert(key, std::move(made), bytes);
    }
    p.drawImage(rect.topLeft(), *img);
}

void TexturedBackground::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    p.setClipRect(event->rect());
    paint(p, QRectF(rect()));
}
