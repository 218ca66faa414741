#include "ui/kit/shadow_layer.h"

#include "ui/kit/kit_paint.h"
#include "ui/kit/paint_cache.h"

#include <QEvent>
#include <QHash>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace Shadow {

namespace {

// The cached image is drawn in the colour's opaque form; its alpha is applied as the
// painter's opacity, so a shadow that fades in or out reuses one image.
struct Key {
    int w, h, radius, blur, dpr, ring;
    QRgb rgb;
    bool operator==(const Key&) const = default;
};

size_t qHash(const Key& k, size_t seed = 0) noexcept {
    return qHashMulti(seed, k.w, k.h, k.radius, k.blur, k.dpr, k.ring, k.rgb);
}

PaintCache<Key, QImage>& cache() {
    static PaintCache<Key, QImage> c(16 * 1024 * 1024);
    return c;
}

// Alpha levels run in 16 bits, 0 … 255 × 256, so three passes each way round off nothing
// that shows.
constexpr uint32_t kOpaque = 255u * 256u;

// sum / (2r + 1), rounded, with the division turned into a multiplication.
struct Divider {
    explicit Divider(int r) : inv((uint64_t(1) << 32) / uint64_t(2 * r + 1)) {}
    uint16_t operator()(uint32_t sum) const {
        return uint16_t((uint64_t(sum) * inv + (uint64_t(1) << 31)) >> 32);
    }
    uint64_t inv;
};

// One box pass of half width r along every row; what lies outside the plane counts as clear.
void boxRows(const uint16_t* src, uint16_t* dst, int w, int h, int r) {
    const Divider div(r);
    for (int y = 0; y < h; ++y) {
        const uint16_t* s = src + size_t(y) * w;
        uint16_t* d = dst + size_t(y) * w;
        uint32_t sum = 0;
        for (int i = 0; i <= r && i < w; ++i) sum += s[i];
        for (int x = 0; x < w; ++x) {
            d[x] = div(sum);
            if (x - r >= 0) sum -= s[x - r];
            if (x + r + 1 < w) sum += s[x + r + 1];
        }
    }
}

// The same down every column, a row at a time (so the plane is read in memory order).
void boxColumns(const uint16_t* src, uint16_t* dst, int w, int h, int r, std::vector<uint32_t>& sums) {
    const Divider div(r);
    sums.assign(size_t(w), 0);
    for (int i = 0; i <= r && i < h; ++i) {
        const uint16_t* s = src + size_t(i) * w;
        for (int x = 0; x < w; ++x) sums[x] += s[x];
    }
    for (int y = 0; y < h; ++y) {
        uint16_t* d = dst + size_t(y) * w;
        for (int x = 0; x < w; ++x) d[x] = div(sums[x]);
        if (y - r >= 0) {
            const uint16_t* s = src + size_t(y - r) * w;
            for (int x = 0; x < w; ++x) sums[x] -= s[x];
        }
        if (y + r + 1 < h) {
            const uint16_t* s = src + size_t(y + r + 1) * w;
            for (int x = 0; x < w; ++x) sums[x] += s[x];
        }
    }
}

// The blurred shape in color (its alpha included), premultiplied.
QImage render(const QSizeF& size, double cornerRadius, double blur, const QColor& color, double dpr,
              double ringWidth) {
    const QImage shape = mask(size, cornerRadius, blur, dpr, ringWidth);
    const int pw = shape.width(), ph = shape.height();
    std::vector<uint16_t> a(size_t(pw) * ph), b(a.size());
    for (int y = 0; y < ph; ++y) {
        const uchar* line = shape.constScanLine(y);
        uint16_t* row = a.data() + size_t(y) * pw;
        for (int x = 0; x < pw; ++x) row[x] = uint16_t(line[x] << 8);
    }
    // Three box passes in each direction approximate a Gaussian whose standard deviation is
    // the blur radius (the softness the view framework gives a shadow of that radius).
    const double sigma = blur * dpr;
    if (sigma > 0.3) {
        const int r = std::max(1, int(std::lround(std::sqrt(12.0 * sigma * sigma / 3.0 + 1.0) / 2.0)));
        std::vector<uint32_t> sums;
        for (int pass = 0; pass < 3; ++pass) {
            boxRows(a.data(), b.data(), pw, ph, r);
            boxColumns(b.data(), a.data(), pw, ph, r, sums);
        }
    }
    // The colour of every level, looked up by the level's top 12 bits.
    constexpr int kSteps = int(kOpaque >> 4);
    std::vector<QRgb> lut(size_t(kSteps) + 1);
    const double ca = color.alphaF(), cr = color.redF(), cg = color.greenF(), cb = color.blueF();
    for (int i = 0; i <= kSteps; ++i) {
        const double al = double(i) / kSteps * ca;
        lut[size_t(i)] = qRgba(int(std::lround(cr * al * 255)), int(std::lround(cg * al * 255)),
                               int(std::lround(cb * al * 255)), int(std::lround(al * 255)));
    }
    QImage out(pw, ph, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < ph; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        const uint16_t* row = a.data() + size_t(y) * pw;
        for (int x = 0; x < pw; ++x) line[x] = lut[std::min<uint32_t>(uint32_t(row[x] + 8) >> 4, kSteps)];
    }
    out.setDevicePixelRatio(dpr);
    return out;
}

// The cached image of the shape in the colour's opaque form.
QImage opaqueImage(const QSizeF& size, double cornerRadius, double blur, QColor color, double dpr,
                   double ringWidth) {
    color.setAlpha(255);
    const Key key{int(std::lround(size.width() * 4)), int(std::lround(size.height() * 4)),
                  int(std::lround(cornerRadius * 4)), int(std::lround(blur * 4)),
                  int(std::lround(dpr * 4)), int(std::lround(ringWidth * 4)), color.rgb()};
    auto& c = cache();
    if (const QImage* hit = c.find(key)) return *hit;
    QImage img = render(size, cornerRadius, blur, color, dpr, ringWidth);
    const qsizetype bytes = img.sizeInBytes();
    return c.insert(key, std::move(img), bytes);
}

double deviceRatio(const QPainter& p) { return p.device() ? p.device()->devicePixelRatioF() : 1.0; }

void drawFaded(QPainter& p, const QPointF& at, const QImage& img, double alpha) {
    const double opacity = p.opacity();
    p.setOpacity(opacity * alpha);
    p.drawImage(at, img);
    p.setOpacity(opacity);
}

}  // namespace

QImage mask(const QSizeF& size, double cornerRadius, double blur, double dpr, double ringWidth) {
    const double m = reach(blur);
    const int pw = std::max(1, int(std::ceil((size.width() + 2 * m) * dpr)));
    const int ph = std::max(1, int(std::ceil((size.height() + 2 * m) * dpr)));
    QImage img(pw, ph, QImage::Format_Alpha8);
    img.fill(0);
    QPainter mp(&img);
    mp.setRenderHint(QPainter::Antialiasing);
    mp.scale(dpr, dpr);
    const QPainterPath shape = KitPaint::continuousRect(QRectF(QPointF(m, m), size), cornerRadius);
    if (ringWidth > 0) {
        mp.setPen(QPen(Qt::black, ringWidth));
        mp.setBrush(Qt::NoBrush);
    } else {
        mp.setPen(Qt::NoPen);
        mp.setBrush(Qt::black);
    }
    mp.drawPath(shape);
    return img;
}

// The blur radius works as the Gaussian's standard deviation; beyond 2.5 of them less than
// one level in 255 of the shadow is left.
double reach(double blur) { return std::ceil(std::max(0.0, blur) * 2.5) + 1.0; }

QImage image(const QSizeF& size, double cornerRadius, double blur, const QColor& color,
             double devicePixelRatio, double ringWidth) {
    const double dpr = std::max(1.0, devicePixelRatio);
    if (color.alpha() == 255) return opaqueImage(size, cornerRadius, blur, color, dpr, ringWidth);
    return render(size, cornerRadius, blur, color, dpr, ringWidth);
}

void paint(QPainter& p, const QRectF& shape, double cornerRadius, double blur,
           const QPointF& offset, const QColor& color) {
    if (color.alpha() == 0 || shape.isEmpty()) return;
    const double scale = std::hypot(p.transform().m11(), p.transform().m12());
    const double dpr = std::max(1.0, deviceRatio(p) * std::max(1.0, scale));
    const QImage img = opaqueImage(shape.size(), cornerRadius, blur, color, dpr, 0.0);
    const double m = reach(blur);
    drawFaded(p, shape.topLeft() + offset - QPointF(m, m), img, color.alphaF());
}

void paintInner(QPainter& p, const QRectF& shape, double cornerRadius, double ringWidth,
                double blur, const QPointF& offset, const QColor& color) {
    if (color.alpha() == 0 || shape.isEmpty()) return;
    const double dpr = std::max(1.0, deviceRatio(p));
    const QImage img = opaqueImage(shape.size(), cornerRadius, blur, color, dpr, ringWidth);
    const double m = reach(blur);
    p.save();
    p.setClipPath(KitPaint::continuousRect(shape, cornerRadius), Qt::IntersectClip);
    drawFaded(p, shape.topLeft() + offset - QPointF(m, m), img, color.alphaF());
    p.restore();
}

int cacheSize() { return cache().size(); }
qsizetype cacheBytes() { return cache().bytes(); }

}  // namespace Shadow

ShadowLayer::ShadowLayer(QWidget* target, double margin, std::function<void(QPainter&)> draw)
    : QWidget(nullptr), target_(target), margin_(margin), draw_(std::move(draw)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    target->installEventFilter(this);
    connect(target, &QObject::destroyed, this, &QObject::deleteLater);
    sync();
}

void ShadowLayer::refresh() {
    if (active_) {
        update();
    } else if (target_) {
        target_->update();
    }
}

void ShadowLayer::drawInto(QPainter& p) const {
    if (draw_) draw_(p);
}

void ShadowLayer::sync() {
    if (!target_) return;
    QWidget* parent = target_->parentWidget();
    const bool shouldBeActive = parent != nullptr && !target_->isWindow();
    if (shouldBeActive && parentWidget() != parent) {
        setParent(parent);
    } else if (!shouldBeActive && parentWidget()) {
        setParent(nullptr);
    }
    active_ = shouldBeActive;
    if (!active_) {
        hide();
        return;
    }
    const int m = int(std::ceil(margin_));
    setGeometry(target_->geometry().adjusted(-m, -m, m, m));
    stackUnder(target_);
    setVisible(target_->isVisible());
    update();
}

bool ShadowLayer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == target_) {
        switch (event->type()) {
            case QEvent::Move:
            case QEvent::Resize:
            case QEvent::Show:
            case QEvent::ParentChange:
            case QEvent::ZOrderChange:
                sync();
                break;
            case QEvent::Hide:
                hide();
                break;
            default:
                break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ShadowLayer::paintEvent(QPaintEvent*) {
    if (!target_ || !draw_) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const int m = int(std::ceil(margin_));
    p.translate(m, m);
    draw_(p);
}
