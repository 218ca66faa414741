#include "ui/main/slide_fade.h"

#include "ui/kit/animations.h"
#include "ui/kit/kit_paint.h"
#include "ui/main/main_widgets.h"

#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>

SlideFadeEffect::SlideFadeEffect(QObject* parent) : QGraphicsEffect(parent) {}

void SlideFadeEffect::setProgress(double progress) {
    if (progress == progress_) return;
    progress_ = progress;
    update();
}

QRectF SlideFadeEffect::boundingRectFor(const QRectF& rect) const {
    return rect.united(rect.translated(0, -rect.height()));
}

void SlideFadeEffect::draw(QPainter* painter) {
    const double t = std::clamp(progress_, 0.0, 1.0);
    if (t <= 0) return;
    QPoint offset;
    const QPixmap pm = sourcePixmap(Qt::LogicalCoordinates, &offset);
    const double dy = (1.0 - t) * sourceBoundingRect(Qt::LogicalCoordinates).height();
    painter->save();
    painter->setOpacity(painter->opacity() * t);
    painter->drawPixmap(QPointF(offset) - QPointF(0, dy), pm);
    painter->restore();
}

ShiftEffect::ShiftEffect(double offset, QObject* parent) : QGraphicsEffect(parent), offset_(offset) {}

void ShiftEffect::setProgress(double progress) {
    if (progress == progress_) return;
    progress_ = progress;
    update();
}

QRectF ShiftEffect::boundingRectFor(const QRectF& rect) const {
    return rect.united(rect.translated(0, offset_));
}

void ShiftEffect::draw(QPainter* painter) {
    QPoint at;
    const QPixmap pm = sourcePixmap(Qt::LogicalCoordinates, &at);
    painter->drawPixmap(QPointF(at) + QPointF(0, offset_ * (1.0 - std::clamp(progress_, 0.0, 1.0))), pm);
}

SlideFadeGhost::SlideFadeGhost(const QPixmap& snapshot, const QRect& place, QWidget* parent)
    : QWidget(parent), snapshot_(snapshot) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Room above the place for the way up.
    setGeometry(place.adjusted(0, -place.height(), 0, 0));
}

void SlideFadeGhost::setProgress(double progress) {
    if (progress == progress_) return;
    progress_ = progress;
    update();
}

void SlideFadeGhost::paintEvent(QPaintEvent*) {
    const double t = std::clamp(progress_, 0.0, 1.0);
    if (t <= 0 || snapshot_.isNull()) return;
    QPainter p(this);
    p.setOpacity(t);
    const double h = height() / 2.0;
    p.drawPixmap(QPointF(0, h - (1.0 - t) * h), snapshot_);
}

namespace SlideFade {

QVariantAnimation* enter(QWidget* widget, int ms, const QEasingCurve& curve, std::function<void(double)> onStep) {
    if (!widget) return nullptr;
    QWidget* parent = widget->parentWidget();
    const bool explicitlyHidden = widget->isHidden() && widget->testAttribute(Qt::WA_WState_ExplicitShowHide);
    if (!Animations::enabled() || ms <= 0 || explicitlyHidden || !parent || !parent->isVisible()) {
        if (onStep) onStep(1.0);
        return nullptr;
    }
    widget->show();
    auto* effect = new SlideFadeEffect;
    widget->setGraphicsEffect(effect);  // replaces (and deletes) a transition still running
    QPointer<QWidget> w(widget);
    QPointer<SlideFadeEffect> e(effect);
    auto* anim = new QVariantAnimation(widget);
    anim->setStartValue(0.0);
    anim->setEndValue(1.0);
    anim->setDuration(ms);
    anim->setEasingCurve(curve);
    QObject::connect(anim, &QVariantAnimation::valueChanged, effect, [e, onStep](const QVariant& v) {
        if (!e) return;
        e->setProgress(v.toDouble());
        if (onStep) onStep(v.toDouble());
    });
    QObject::connect(anim, &QAbstractAnimation::finished, widget, [w, e, onStep] {
        if (w && e && w->graphicsEffect() == e) w->setGraphicsEffect(nullptr);
        if (onStep) onStep(1.0);
    });
    if (onStep) onStep(0.0);
    anim->start(QAbstractAnimation::DeleteWhenStopped);
    return anim;
}

namespace {

SlideFadeGhost* playOut(QWidget* widget, int ms, const QEasingCurve& curve, bool keep) {
    if (!widget) return nullptr;
    QWidget* parent = widget->parentWidget();
    auto takeOut = [keep](QWidget* w) {
        if (keep) w->hide();
        else retire(w);
    };
    // Only what can be seen needs a snapshot (a long list scrolled away has many cards).
    if (!Animations::enabled() || ms <= 0 || !widget->isVisible() || !parent || widget->visibleRegion().isEmpty()) {
        takeOut(widget);
        return nullptr;
    }
    const double start = progress(widget);
    widget->setGraphicsEffect(nullptr);
    const QPixmap snapshot = widget->grab();
    const QRect place = widget->geometry();
    takeOut(widget);
    auto* ghost = new SlideFadeGhost(snapshot, place, parent);
    ghost->setProgress(start);
    ghost->show();
    ghost->raise();
    auto* anim = new QVariantAnimation(ghost);
    anim->setStartValue(start);
    anim->setEndValue(0.0);
    anim->setDuration(ms);
    anim->setEasingCurve(curve);
    QObject::connect(anim, &QVariantAnimation::valueChanged, ghost,
                     [ghost](const QVariant& v) { ghost->setProgress(v.toDouble()); });
    QObject::connect(anim, &QAbstractAnimation::finished, ghost, [ghost] {
        ghost->hide();
        ghost->deleteLater();
    });
    anim->start();
    return ghost;
}

}  // namespace

SlideFadeGhost* leave(QWidget* widget, int ms, const QEasingCurve& curve) { return playOut(widget, ms, curve, false); }

SlideFadeGhost* hide(QWidget* widget, int ms, const QEasingCurve& curve) { return playOut(widget, ms, curve, true); }

QVariantAnimation* shift(QWidget* widget, double from, int ms, const QEasingCurve& curve) {
    if (!widget || from == 0 || !Animations::enabled() || ms <= 0 || !widget->isVisible()) return nullptr;
    if (dynamic_cast<SlideFadeEffect*>(widget->graphicsEffect())) return nullptr;
    // A move that interrupts another starts from where the widget is drawn now.
    if (auto* running = dynamic_cast<ShiftEffect*>(widget->graphicsEffect()))
        from += running->offset() * (1.0 - running->progress());
    auto* effect = new ShiftEffect(from);
    widget->setGraphicsEffect(effect);
    QPointer<QWidget> w(widget);
    QPointer<ShiftEffect> e(effect);
    auto* anim = new QVariantAnimation(widget);
    anim->setStartValue(0.0);
    anim->setEndValue(1.0);
    anim->setDuration(ms);
    anim->setEasingCurve(curve);
    QObject::connect(anim, &QVariantAnimation::valueChanged, effect, [e](const QVariant& v) {
        if (e) e->setProgress(v.toDouble());
    });
    QObject::connect(anim, &QAbstractAnimation::finished, widget, [w, e] {
        if (w && e && w->graphicsEffect() == e) w->setGraphicsEffect(nullptr);
    });
    anim->start(QAbstractAnimation::DeleteWhenStopped);
    return anim;
}

double progress(const QWidget* widget) {
    if (!widget) return 1.0;
    if (const auto* e = dynamic_cast<const SlideFadeEffect*>(widget->graphicsEffect())) return e->progress();
    return 1.0;
}

}  // namespace SlideFade

ColorTween::ColorTween(QWidget* owner, QColor initial, std::function<void(const QColor&)> apply)
    : from_(initial), to_(initial), mix_(new AnimatedValue(owner, 1.0)), apply_(std::move(apply)) {
    mix_->onChange = [this] {
        if (apply_) apply_(value());
    };
}

QColor ColorTween::value() const { return KitPaint::mix(from_, to_, mix_->value()); }

void ColorTween::moveTo(const QColor& color, int ms) {
    if (color == to_) return;
    from_ = value();
    to_ = color;
    mix_->setValue(0.0);
    mix_->animateTo(1.0, ms, KitEasing::easeInOut());
    if (apply_) apply_(value());
}
