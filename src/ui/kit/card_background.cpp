#include "ui/kit/card_background.h"

#include "foundation/theme.h"
#include "ui/kit/kit_paint.h"
#include "ui/kit/paint_cache.h"
#include "ui/kit/shadow_layer.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// A card's whole look, shadows included, drawn once per size and state: a card repaints
// often (its labels change every second, a live dot pulses on it) while its look stays.
struct LookKey {
    qint64 w, h, radius, dpr;
    bool strong, lifted, dark, hasAccent;
    QRgb accent;
    bool operator==(const LookKey&) const = default;
};

size_t qHash(const LookKey& k, size_t seed = 0) noexcept {
    return qHashMulti(seed, k.w, k.h, k.radius, k.dpr, k.strong, k.lifted, k.dark, k.hasAccent, k.accent);
}

PaintCache<LookKey, QImage>& looks() {
    static PaintCache<LookKey, QImage> c(24 * 1024 * 1024);
    return c;
}

qint64 fixed(double v) { return qint64(std::llround(v * 64)); }

bool whole(double v) { return std::abs(v - std::round(v)) < 1e-6; }

void paintLook(QPainter& p, const QRectF& rect, double radius, bool strong, double lift,
               const std::optional<QColor>& accent);

}  // namespace

int CardBackground::cachedLooks() { return looks().size(); }

CardBackground::CardBackground(QWidget* parent) : CardBackground(14, false, false, std::nullopt, parent) {}

CardBackground::CardBackground(double radius, bool strong, bool lifted,
                               std::optional<QColor> accent, QWidget* parent)
    : QWidget(parent), radius_(radius), strong_(strong), lifted_(lifted), accent_(accent) {
    layer_ = new ShadowLayer(this, overhang(), [this](QPainter& p) {
        paint(p, QRectF(rect()), radius_, strong_, lifted_ ? 1.0 : 0.0, accent_);
    });
}

// A card repaints (its whole area, shadow included) only for a look that changes.
void CardBackground::setRadius(double radius) {
    if (radius == radius_) return;
    radius_ = radius;
    layer_->refresh();
}
void CardBackground::setStrong(bool strong) {
    if (strong == strong_) return;
    strong_ = strong;
    layer_->refresh();
}
void CardBackground::setLifted(bool lifted) {
    if (lifted == lifted_) return;
    lifted_ = lifted;
    layer_->refresh();
}
void CardBackground::setAccent(std::optional<QColor> accent) {
    if (accent == accent_) return;
    accent_ = accent;
    layer_->refresh();
}

// The strong drop shadow reaches furthest: its blur below an 18 pt offset, plus the 2 pt lift.
double CardBackground::overhang() { return Shadow::reach(22) + 18 + 2; }

double CardBackground::shadowBlur(bool strong, double lift) {
    return strong ? 22.0 : 10.0 + 7.0 * lift;
}

double CardBackground::shadowOffset(bool strong, double lift) {
    return strong ? 18.0 : 7.0 + 5.0 * lift;
}

void CardBackground::paint(QPainter& p, const QRectF& rect, double radius, bool strong,
                           double lift, const std::optional<QColor>& accent) {
    // The cached look is used where it lands on whole device pixels and the card rests; a
    // card moving, scaling or lifting part way paints itself.
    const QTransform& t = p.transform();
    const double dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    // Room for the shadows this card draws (its drop shadow and, lifted, its glow), not for
    // the most any card needs: a resting card's image is a third smaller.
    double m = std::ceil(std::max(Shadow::reach(shadowBlur(strong, lift)) + shadowOffset(strong, lift),
                                  lift > 0 ? Shadow::reach(14) : 0.0));
    for (int i = 0; i < 8 && !whole(m * dpr); ++i) m += 1;  // on whole device pixels
    const QPointF origin = (rect.topLeft() - QPointF(m, m)) + QPointF(t.dx(), t.dy());
    if (t.type() > QTransform::TxTranslate || (lift != 0 && lift != 1) || rect.isEmpty() || p.opacity() != 1 ||
        p.compositionMode() != QPainter::CompositionMode_SourceOver ||
        !whole(origin.x() * dpr) || !whole(origin.y() * dpr) || !whole(m * dpr)) {
        paintLook(p, rect, radius, strong, lift, accent);
        return;
    }
    const LookKey key{fixed(rect.width()), fixed(rect.height()), fixed(radius), fixed(dpr), strong,
                      lift == 1, Theme::isDark(), accent.has_value(), accent ? accent->rgba() : 0};
    auto& cache = looks();
    const QImage* look = cache.find(key);
    if (!look) {
        const QSize pixels(int(std::ceil((rect.width() + 2 * m) * dpr)), int(std::ceil((rect.height() + 2 * m) * dpr)));
        const qsizetype bytes = qsizetype(pixels.width()) * pixels.height() * 4;
        if (bytes > cache.budget() / 4) {  // a very large card is not worth the room
            paintLook(p, rect, radius, strong, lift, accent);
            return;
        }
        QImage img(pixels, QImage::Format_ARGB32_Premultiplied);
        img.setDevicePixelRatio(dpr);
        img.fill(Qt::transparent);
        {
            QPainter ip(&img);
            paintLook(ip, QRectF(QPointF(m, m), rect.size()), radius, strong, lift, accent);
        }
        look = &cache.insert(key, std::move(img), bytes);
    }
    p.drawImage(rect.topLeft() - QPointF(m, m), *look);
}

namespace {

void paintLook(QPainter& p, const QRectF& rect, double radius, bool strong, double lift,
               const std::optional<QColor>& accent) {
    using S = CardBackground;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QColor drop = strong ? Theme::shadowStrong() : Theme::shadow();
    // The drop shadow grows with the lift. Part way up (a frame of the hover's motion) its blur
    // moves in whole points, so the next hover of a card that size draws the same few shadows
    // again, not one of its own for every frame.
    const bool passing = lift != 0 && lift != 1;
    const double blur = S::shadowBlur(strong, lift);
    Shadow::paint(p, rect, radius, passing ? std::round(blur) : blur, QPointF(0, S::shadowOffset(strong, lift)),
                  drop, passing);
    if (lift > 0) Shadow::paint(p, rect, radius, 14, QPointF(0, 0), KitPaint::faded(Theme::glow(), lift));

    const QPainterPath body = KitPaint::continuousRect(rect, radius);
    QLinearGradient g(rect.topLeft(), rect.bottomLeft());
    g.setColorAt(0, Theme::panelTop());
    g.setColorAt(1, Theme::panel());
    p.fillPath(body, g);

    QLinearGradient hl(rect.topLeft(), rect.bottomLeft());
    hl.setColorAt(0, Theme::highlight());
    QColor clear = Theme::highlight();
    clear.setAlpha(0);
    hl.setColorAt(0.5, clear);
    hl.setColorAt(1, clear);
    KitPaint::strokeInside(p, rect, radius, hl, 1.0);

    const QColor edge = accent ? *accent : KitPaint::mix(Theme::border(), Theme::borderHover(), lift);
    KitPaint::strokeInside(p, rect, radius, edge, 1.0);
    p.restore();
}

}  // namespace

void CardBackground::paintEvent(QPaintEvent*) {
    if (layer_->active()) return;
    QPainter p(this);
    layer_->drawInto(p);
}
