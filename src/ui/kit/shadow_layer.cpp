#include "ui/kit/shadow_layer.h"

#include "ui/kit/kit_paint.h"

#include <QEvent>
#include <QHash>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace Shadow {

namespace {

struct Key {
    int w, h, radius, blur, dpr, ring;
    QRgb rgba;
    bool operator==(const Key&) const = default;
};

size_t qHash(const Key& k, size_t seed = 0) noexcept {
    return qHashMulti(seed, k.w, k.h, k.radius, k.blur, k.dpr, k.ring, k.rgba);
}

QHash<Key, QImage>& cache() {
    static QHash<Key, QImage> c;
    return c;
}

// One pass of a box blur of the given half width over rows (horizontal) of an alpha plane.
void boxPass(std::vector<float>& src, std::vector<float>& dst, int w, int h, int r,
             bool horizontal) {
    const int n = horizontal ? w : h, lines = horizontal ? h : w;
    const float scale = 1.0f / float(2 * r + 1);
    for (int line = 0; line < lines; ++line) {
        auto idx = [&](int i) { return horizontal ? line * w + i : i * w + line; };
        float sum = 0;
        for (int i = -r; i <= r; ++i) sum += (i >= 0 && i < n) ? src[idx(i)] : 0.0f;
        for (int i = 0; i < n; ++i) {
            dst[idx(i)] = sum * scale;
            const int out = i - r, in = i + r + 1;
            if (out >= 0) sum -= src[idx(out)];
            if (in < n) sum += src[idx(in)];
        }
    }
}

}  // namespace

// The blur radius works as the Gaussian's standard deviation; beyond 2.5 of them less than
// one level in 255 of the shadow is left.
double reach(double blur) { return std::ceil(std::max(0.0, blur) * 2.5) + 1.0; }

QImage image(const QSizeF& size, double cornerRadius, double blur, const QColor& color,
             double devicePixelRatio, double ringWidth) {
    const double dpr = std::max(1.0, devicePixelRatio);
    const Key key{int(std::lround(size.width() * 4)), int(std::lround(size.height() * 4)),
                  int(std::lround(cornerRadius * 4)), int(std::lround(blur * 4)),
                  int(std::lround(dpr * 4)), int(std::lround(ringWidth * 4)), color.rgba()};
    auto& c = cache();
    auto it = c.constFind(key);
    if (it != c.constEnd()) return *it;

    const double m = reach(blur);
    const int pw = std::max(1, int(std::ceil((size.width() + 2 * m) * dpr)));
    const int ph = std::max(1, int(std::ceil((size.height() + 2 * m) * dpr)));
    QImage mask(pw, ph, QImage::Format_Alpha8);
    mask.fill(0);
    {
        QPainter mp(&mask);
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
    }
    std::vector<float> a(size_t(pw) * ph), b(a.size());
    for (int y = 0; y < ph; ++y) {
        const uchar* line = mask.constScanLine(y);
        for (int x = 0; x < pw; ++x) a[size_t(y) * pw + x] = line[x] / 255.0f;
    }
    // Three box passes in each direction approximate a Gaussian whose standard deviation is
    // the blur radius (the softness the view framework gives a shadow of that radius).
    const double sigma = blur * dpr;
    if (sigma > 0.3) {
        const int r = std::max(1, int(std::lround(std::sqrt(12.0 * sigma * sigma / 3.0 + 1.0) / 2.0)));
        for (int pass = 0; pass < 3; ++pass) {
            boxPass(a, b, pw, ph, r, true);
            boxPass(b, a, pw, ph, r, false);
        }
    }
    QImage out(pw, ph, QImage::Format_ARGB32_Premultiplied);
    const double ca = color.alphaF();
    const double cr = color.redF(), cg = color.greenF(), cb = color.blueF();
    for (int y = 0; y < ph; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < pw; ++x) {
            const double al = std::clamp(double(a[size_t(y) * pw + x]), 0.0, 1.0) * ca;
            line[x] = qRgba(int(std::lround(cr * al * 255)), int(std::lround(cg * al * 255)),
                            int(std::lround(cb * al * 255)), int(std::lround(al * 255)));
        }
    }
    out.setDevicePixelRatio(dpr);
    if (c.size() > 400) c.clear();
    c.insert(key, out);
    return out;
}

void paint(QPainter& p, const QRectF& shape, double cornerRadius, double blur,
           const QPointF& offset, const QColor& color) {
    if (color.alpha() == 0 || shape.isEmpty()) return;
    double dpr = 1.0;
    if (p.device()) dpr = p.device()->devicePixelRatioF();
    const double scale = std::hypot(p.transform().m11(), p.transform().m12());
    const QImage img = image(shape.size(), cornerRadius, blur, color, dpr * std::max(1.0, scale));
    const double m = reach(blur);
    p.drawImage(shape.topLeft() + offset - QPointF(m, m), img);
}

void paintInner(QPainter& p, const QRectF& shape, double cornerRadius, double ringWidth,
                double blur, const QPointF& offset, const QColor& color) {
    if (color.alpha() == 0 || shape.isEmpty()) return;
    double dpr = 1.0;
    if (p.device()) dpr = p.device()->devicePixelRatioF();
    const QImage img = image(shape.size(), cornerRadius, blur, color, dpr, ringWidth);
    const double m = reach(blur);
    p.save();
    p.setClipPath(KitPaint::continuousRect(shape, cornerRadius), Qt::IntersectClip);
    p.drawImage(shape.topLeft() + offset - QPointF(m, m), img);
    p.restore();
}

int cacheSize() { return int(cache().size()); }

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
