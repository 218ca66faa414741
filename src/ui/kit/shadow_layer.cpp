#include "ui/kit/shadow_layer.h"

#include "ui/kit/kit_paint.h"
#include "ui/kit/paint_cache.h"

#include <QEvent>
#include <QHash>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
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

// The shape as coverage into img, m points in from its top-left corner.
void drawMask(QImage& img, const QSizeF& size, double cornerRadius, double m, double dpr, double ringWidth) {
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
}

// The run of lines (columns, or rows) around the middle that are all alike: the straight part
// of the shape's edges. Inclusive; a single line when nothing repeats.
struct Run {
    int lo, hi;
};

Run alikeRows(const QImage& mask) {
    const int h = mask.height(), c = h / 2;
    const size_t bytes = size_t(mask.width());
    const uchar* middle = mask.constScanLine(c);
    Run run{c, c};
    while (run.lo > 0 && std::memcmp(mask.constScanLine(run.lo - 1), middle, bytes) == 0) --run.lo;
    while (run.hi + 1 < h && std::memcmp(mask.constScanLine(run.hi + 1), middle, bytes) == 0) ++run.hi;
    return run;
}

// Rows of `rows` are alike, so one of them speaks for all.
Run alikeColumns(const QImage& mask, Run rows) {
    const int w = mask.width(), c = w / 2;
    Run run{0, w - 1};
    std::vector<uchar> same(static_cast<size_t>(w));
    for (int y = 0; y < mask.height() && run.lo < run.hi; ++y) {
        if (y > rows.lo && y <= rows.hi) continue;
        const uchar* line = mask.constScanLine(y);
        const uchar v = line[c];
        // Most rows keep the run as it is: one comparison finds out.
        std::fill(same.begin() + run.lo, same.begin() + run.hi + 1, v);
        if (std::memcmp(line + run.lo, same.data() + run.lo, size_t(run.hi - run.lo + 1)) == 0) continue;
        for (int x = c - 1; x >= run.lo; --x)
            if (line[x] != v) {
                run.lo = x + 1;
                break;
            }
        for (int x = c + 1; x <= run.hi; ++x)
            if (line[x] != v) {
                run.hi = x - 1;
                break;
            }
    }
    return run;
}

// A blur reaching `support` lines each way leaves every line of a run of alike lines that is
// more than `support` from both of its ends alike as well, so the plane is blurred with the run
// cut down to 2 × support + 1 lines and widened again afterwards. Along one axis: the lines
// cut out, and where the kept part of the run starts.
struct Cut {
    int from = 0;   // the first line of the run
    int count = 0;  // lines taken out after the run's first 2 × support + 1
    int support = 0;
    // The lines before the cut.
    int kept() const { return from + 2 * support + 1; }
    // The mask's line for line i of the cut plane.
    int maskLine(int i) const { return i < kept() ? i : i + count; }
};

Cut cutFor(Run run, int support) {
    Cut cut;
    cut.support = support;
    cut.from = run.lo;
    // Cutting a few lines is not worth the copying.
    const int extra = (run.hi - run.lo + 1) - (2 * support + 1);
    if (extra > 16) cut.count = extra;
    return cut;
}

// The colour of every blurred level, looked up by the level's top 12 bits; the last few
// colours' tables are kept.
constexpr int kSteps = int(kOpaque >> 4);

const std::vector<QRgb>& levels(const QColor& color) {
    struct Table {
        QRgb rgba;
        std::vector<QRgb> lut;
    };
    static std::vector<Table> tables;
    const QRgb key = color.rgba();
    for (const Table& t : tables)
        if (t.rgba == key) return t.lut;
    if (tables.size() >= 8) tables.erase(tables.begin());
    std::vector<QRgb> lut(size_t(kSteps) + 1);
    const double ca = color.alphaF(), cr = color.redF(), cg = color.greenF(), cb = color.blueF();
    for (int i = 0; i <= kSteps; ++i) {
        const double al = double(i) / kSteps * ca;
        lut[size_t(i)] = qRgba(int(std::lround(cr * al * 255)), int(std::lround(cg * al * 255)),
                               int(std::lround(cb * al * 255)), int(std::lround(al * 255)));
    }
    tables.push_back(Table{key, std::move(lut)});
    return tables.back().lut;
}

// Cut planes alike (cards of one width whose heights differ in whole pixels share theirs)
// are blurred once.
struct CutKey {
    QByteArray shape;
    int width, radius;
    QRgb rgba;
    bool operator==(const CutKey&) const = default;
};

size_t qHash(const CutKey& k, size_t seed = 0) noexcept {
    return qHashMulti(seed, k.shape, k.width, k.radius, k.rgba);
}

// The cut plane's coverage blurred by box passes of half width r, in color, premultiplied;
// kept for the next shape alike when keepPlane is set.
QImage blurredCut(QByteArray shape, int w, int r, const QColor& color, double dpr, bool keepPlane) {
    static PaintCache<CutKey, QImage> planes(4 * 1024 * 1024);
    CutKey key{std::move(shape), w, r, color.rgba()};
    if (const QImage* hit = planes.find(key)) {
        QImage img = *hit;
        img.setDevicePixelRatio(dpr);
        return img;
    }
    const size_t n = size_t(key.shape.size());
    const int h = int(n / size_t(w));
    const uchar* cover = reinterpret_cast<const uchar*>(key.shape.constData());
    std::vector<uint16_t> a(n), b(n);
    for (size_t i = 0; i < n; ++i) a[i] = uint16_t(cover[i] << 8);
    if (r > 0) {
        std::vector<uint32_t> sums;
        for (int pass = 0; pass < 3; ++pass) {
            boxRows(a.data(), b.data(), w, h, r);
            boxColumns(b.data(), a.data(), w, h, r, sums);
        }
    }
    const std::vector<QRgb>& lut = levels(color);
    QImage out(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        const uint16_t* row = a.data() + size_t(y) * w;
        for (int x = 0; x < w; ++x) line[x] = lut[std::min<uint32_t>(uint32_t(row[x] + 8) >> 4, kSteps)];
    }
    out.setDevicePixelRatio(dpr);
    if (!keepPlane) return out;
    const qsizetype bytes = out.sizeInBytes() + key.shape.size();
    return planes.insert(std::move(key), std::move(out), bytes);
}

// A blurred shape kept as its cut plane: the whole image is the plane with its column midX
// repeated over countX more columns and its row midY over countY more rows.
struct Patch {
    QImage plane;
    int midX = 0, countX = 0, midY = 0, countY = 0;
};

// Memory kept from one shadow to the next for what a shadow throws away once drawn (its mask,
// its whole image), so that a new shadow does not touch fresh pages. It grows in steps of a
// quarter of its limit, and what is larger than the limit gets memory of its own (null).
class Scratch {
public:
    explicit Scratch(size_t limit) : limit_(limit) {}
    uchar* take(size_t bytes) {
        if (bytes > limit_) return nullptr;
        if (bytes > size_) {
            size_ = std::min(limit_, (bytes + limit_ / 4 - 1) / (limit_ / 4) * (limit_ / 4));
            data_.reset(new uchar[size_]);
        }
        return data_.get();
    }

private:
    size_t limit_, size_ = 0;
    std::unique_ptr<uchar[]> data_;
};

QImage scratchMask(int w, int h) {
    thread_local Scratch scratch(size_t(4) * 1024 * 1024);
    const int stride = (w + 3) & ~3;
    uchar* data = scratch.take(size_t(stride) * size_t(h));
    return data ? QImage(data, w, h, stride, QImage::Format_Alpha8) : QImage(w, h, QImage::Format_Alpha8);
}

// The blurred shape in color (its alpha included), as its cut plane.
Patch render(const QSizeF& size, double cornerRadius, double blur, const QColor& color, double dpr,
             double ringWidth, bool keepPlane = true) {
    const double m = reach(blur);
    QImage shape = scratchMask(std::max(1, int(std::ceil((size.width() + 2 * m) * dpr))),
                               std::max(1, int(std::ceil((size.height() + 2 * m) * dpr))));
    drawMask(shape, size, cornerRadius, m, dpr, ringWidth);
    const int pw = shape.width(), ph = shape.height();
    // Three box passes in each direction approximate a Gaussian whose standard deviation is
    // the blur radius (the softness the view framework gives a shadow of that radius).
    const double sigma = blur * dpr;
    const int r = sigma > 0.3 ? std::max(1, int(std::lround(std::sqrt(12.0 * sigma * sigma / 3.0 + 1.0) / 2.0))) : 0;
    const Run rows = alikeRows(shape);
    const Cut across = cutFor(alikeColumns(shape, rows), 3 * r);
    const Cut down = cutFor(rows, 3 * r);
    const int cw = pw - across.count, ch = ph - down.count;

    QByteArray cutShape(qsizetype(cw) * ch, Qt::Uninitialized);
    const int kept = std::min(cw, across.kept());
    for (int y = 0; y < ch; ++y) {
        const uchar* line = shape.constScanLine(down.maskLine(y));
        uchar* row = reinterpret_cast<uchar*>(cutShape.data()) + size_t(y) * cw;
        std::memcpy(row, line, size_t(kept));
        std::memcpy(row + kept, line + kept + across.count, size_t(cw - kept));
    }
    Patch patch;
    patch.plane = blurredCut(std::move(cutShape), cw, r, color, dpr, keepPlane);
    patch.midX = across.from + across.support;
    patch.countX = across.count;
    patch.midY = down.from + down.support;
    patch.countY = down.count;
    return patch;
}

// The plane's line for line i of the whole image along one axis: the lines up to mid as they
// are, the middle line repeated over count more, then the rest.
int planeLine(int i, int mid, int count) { return i <= mid ? i : (i < mid + count ? mid : i - count); }

// The whole image's pixel size.
QSize wholeSize(const Patch& patch) {
    return QSize(patch.plane.width() + patch.countX, patch.plane.height() + patch.countY);
}

// The part `part` (in the whole image's pixels) of the whole image: the cut plane widened
// again, its middle lines repeated over what was cut. Into memory kept from one shadow to the
// next when `scratch` is set (the image is then only good until the next shadow), so drawing a
// shadow touches no fresh pages.
QImage compose(const Patch& patch, bool scratch, QRect part = {}) {
    const QImage& plane = patch.plane;
    if (part.isNull()) part = QRect(QPoint(0, 0), wholeSize(patch));
    const int pw = part.width(), ph = part.height(), x0 = part.x(), y0 = part.y();
    const int middle = patch.midX;
    thread_local Scratch kept(size_t(8) * 1024 * 1024);
    uchar* data = scratch ? kept.take(size_t(pw) * size_t(ph) * sizeof(QRgb)) : nullptr;
    QImage out = data ? QImage(data, pw, ph, pw * int(sizeof(QRgb)), QImage::Format_ARGB32_Premultiplied)
                      : QImage(pw, ph, QImage::Format_ARGB32_Premultiplied);
    // The columns of the part: those before the repeated middle, the middle's copies, the rest.
    const int leftEnd = std::clamp(middle - x0, 0, pw);
    const int fillEnd = patch.countX > 0 ? std::clamp(middle + patch.countX - x0, leftEnd, pw) : leftEnd;
    int lastFrom = -1;
    for (int y = 0; y < ph; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        const int from = planeLine(y0 + y, patch.midY, patch.countY);
        if (from == lastFrom) {
            std::memcpy(line, out.constScanLine(y - 1), size_t(pw) * sizeof(QRgb));
            continue;
        }
        lastFrom = from;
        const QRgb* src = reinterpret_cast<const QRgb*>(plane.constScanLine(from));
        if (patch.countX == 0) {
            std::memcpy(line, src + x0, size_t(pw) * sizeof(QRgb));
            continue;
        }
        if (leftEnd > 0) std::memcpy(line, src + x0, size_t(leftEnd) * sizeof(QRgb));
        std::fill(line + leftEnd, line + fillEnd, src[middle]);
        if (fillEnd < pw) {
            const int rest = x0 + fillEnd - patch.countX;
            std::memcpy(line + fillEnd, src + rest, size_t(pw - fillEnd) * sizeof(QRgb));
        }
    }
    out.setDevicePixelRatio(plane.devicePixelRatio());
    return out;
}

Key keyFor(const QSizeF& size, double cornerRadius, double blur, const QColor& color, double dpr,
           double ringWidth) {
    return Key{int(std::lround(size.width() * 4)), int(std::lround(size.height() * 4)),
               int(std::lround(cornerRadius * 4)), int(std::lround(blur * 4)),
               int(std::lround(dpr * 4)), int(std::lround(ringWidth * 4)), color.rgb()};
}

PaintCache<Key, Patch>& cache() {
    static PaintCache<Key, Patch> c(16 * 1024 * 1024);
    return c;
}

// The shadows of motions' frames.
PaintCache<Key, Patch>& passingCache() {
    static PaintCache<Key, Patch> c(2 * 1024 * 1024);
    return c;
}

// The cached cut plane of the shape in the colour's opaque form; one a motion passes through
// is kept with the motions' (its plane is not shared).
Patch opaquePatch(const QSizeF& size, double cornerRadius, double blur, QColor color, double dpr,
                  double ringWidth, bool passing = false) {
    color.setAlpha(255);
    const Key key = keyFor(size, cornerRadius, blur, color, dpr, ringWidth);
    if (const Patch* hit = cache().find(key)) return *hit;
    if (passing)
        if (const Patch* hit = passingCache().find(key)) return *hit;
    Patch patch = render(size, cornerRadius, blur, color, dpr, ringWidth, !passing);
    const qsizetype bytes = patch.plane.sizeInBytes();
    return (passing ? passingCache() : cache()).insert(key, std::move(patch), bytes);
}

double deviceRatio(const QPainter& p) { return p.device() ? p.device()->devicePixelRatioF() : 1.0; }

// Draws the opaque shadow at `at` with the colour's alpha as opacity. A raster painter draws at
// once, so the whole image can live in the kept memory; other engines may hold on to it.
void drawShadow(QPainter& p, const QPointF& at, const QSizeF& size, double cornerRadius, double blur,
                const QColor& color, double dpr, double ringWidth, bool passing = false) {
    const bool raster = p.paintEngine() && p.paintEngine()->type() == QPaintEngine::Raster;
    const Patch patch = opaquePatch(size, cornerRadius, blur, color, dpr, ringWidth, passing);
    // Where the image lands on whole device pixels of an unscaled painter, the part inside the
    // painter's clip is all that shows: only that part is put together.
    QPointF to = at;
    QRect part;
    const QTransform& t = p.transform();
    const double pdr = deviceRatio(p);
    const QPointF device = (at + QPointF(t.dx(), t.dy())) * pdr;
    if (p.hasClipping() && t.type() <= QTransform::TxTranslate && pdr == dpr &&
        std::abs(device.x() - std::round(device.x())) < 1e-6 && std::abs(device.y() - std::round(device.y())) < 1e-6) {
        const QSize whole = wholeSize(patch);
        const QRectF clip = p.clipBoundingRect().translated(-at);
        part = QRect(QPoint(int(std::floor(clip.left() * dpr)) - 1, int(std::floor(clip.top() * dpr)) - 1),
                     QPoint(int(std::ceil(clip.right() * dpr)) + 1, int(std::ceil(clip.bottom() * dpr)) + 1))
                   .intersected(QRect(QPoint(0, 0), whole));
        if (part.isEmpty()) return;
        to = at + QPointF(part.topLeft()) / dpr;
    }
    const QImage img = compose(patch, raster, part);
    const double opacity = p.opacity();
    p.setOpacity(opacity * color.alphaF());
    p.drawImage(to, img);
    p.setOpacity(opacity);
}

}  // namespace

QImage mask(const QSizeF& size, double cornerRadius, double blur, double dpr, double ringWidth) {
    const double m = reach(blur);
    const int pw = std::max(1, int(std::ceil((size.width() + 2 * m) * dpr)));
    const int ph = std::max(1, int(std::ceil((size.height() + 2 * m) * dpr)));
    QImage img(pw, ph, QImage::Format_Alpha8);
    drawMask(img, size, cornerRadius, m, dpr, ringWidth);
    return img;
}

// The blur radius works as the Gaussian's standard deviation; beyond 2.5 of them less than
// one level in 255 of the shadow is left.
double reach(double blur) { return std::ceil(std::max(0.0, blur) * 2.5) + 1.0; }

QImage image(const QSizeF& size, double cornerRadius, double blur, const QColor& color,
             double devicePixelRatio, double ringWidth) {
    const double dpr = std::max(1.0, devicePixelRatio);
    if (color.alpha() == 255) return compose(opaquePatch(size, cornerRadius, blur, color, dpr, ringWidth), false);
    return compose(render(size, cornerRadius, blur, color, dpr, ringWidth), false);
}

void paint(QPainter& p, const QRectF& shape, double cornerRadius, double blur,
           const QPointF& offset, const QColor& color, bool passing) {
    if (color.alpha() == 0 || shape.isEmpty()) return;
    const double scale = std::hypot(p.transform().m11(), p.transform().m12());
    const double dpr = std::max(1.0, deviceRatio(p) * std::max(1.0, scale));
    const double m = reach(blur);
    drawShadow(p, shape.topLeft() + offset - QPointF(m, m), shape.size(), cornerRadius, blur, color, dpr, 0.0, passing);
}

void paintInner(QPainter& p, const QRectF& shape, double cornerRadius, double ringWidth,
                double blur, const QPointF& offset, const QColor& color) {
    if (color.alpha() == 0 || shape.isEmpty()) return;
    const double dpr = std::max(1.0, deviceRatio(p));
    const double m = reach(blur);
    p.save();
    p.setClipPath(KitPaint::continuousRect(shape, cornerRadius), Qt::IntersectClip);
    drawShadow(p, shape.topLeft() + offset - QPointF(m, m), shape.size(), cornerRadius, blur, color, dpr, ringWidth);
    p.restore();
}

int cacheSize() { return cache().size(); }
qsizetype cacheBytes() { return cache().bytes(); }
int passingCacheSize() { return passingCache().size(); }
qsizetype passingCacheBytes() { return passingCache().bytes(); }
void clearCache() {
    cache().clear();
    passingCache().clear();
}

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

void ShadowLayer::paintEvent(QPaintEvent* event) {
    if (!target_ || !draw_) return;
    QPainter p(this);
    // What lies outside the repainted rectangle is not drawn at all (a shadow puts together
    // only the part inside the clip), so a change in one corner of a tall card costs that corner.
    p.setClipRect(event->rect());
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const int m = int(std::ceil(margin_));
    p.translate(m, m);
    draw_(p);
}
