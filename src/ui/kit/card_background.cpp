#include "ui/kit/card_background.h"

#include "foundation/theme.h"
#include "ui/kit/kit_paint.h"
#include "ui/kit/shadow_layer.h"

#include <QLinearGradient>
#include <QPainter>

CardBackground::CardBackground(QWidget* parent) : CardBackground(14, false, false, std::nullopt, parent) {}

CardBackground::CardBackground(double radius, bool strong, bool lifted,
                               std::optional<QColor> accent, QWidget* parent)
    : QWidget(parent), radius_(radius), strong_(strong), lifted_(lifted), accent_(accent) {
    layer_ = new ShadowLayer(this, overhang(), [this](QPainter& p) {
        paint(p, QRectF(rect()), radius_, strong_, lifted_ ? 1.0 : 0.0, accent_);
    });
}

void CardBackground::setRadius(double radius) {
    radius_ = radius;
    layer_->refresh();
}
void CardBackground::setStrong(bool strong) {
    strong_ = strong;
    layer_->refresh();
}
void CardBackground::setLifted(bool lifted) {
    lifted_ = lifted;
    layer_->refresh();
}
void CardBackground::setAccent(std::optional<QColor> accent) {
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
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QColor drop = strong ? Theme::shadowStrong() : Theme::shadow();
    Shadow::paint(p, rect, radius, shadowBlur(strong, lift), QPointF(0, shadowOffset(strong, lift)),
                  drop);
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

void CardBackground::paintEvent(QPaintEvent*) {
    if (layer_->active()) return;
    QPainter p(this);
    layer_->drawInto(p);
}
