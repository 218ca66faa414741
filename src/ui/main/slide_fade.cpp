#include "ui/main/slide_fade.h"

#include "ui/kit/animations.h"
#include "ui/kit/kit_paint.h"
#include "ui/main/main_widgets.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>

MotionEffect::MotionEffect(Kind kind, double offset, QObject* parent)
    : QGraphicsEffect(parent), kind_(kind), offset_(offset) {}

double MotionEffect::offset() const {
    switch (kind_) {
    case Kind::slideFade: return -sourceBoundingRect(Qt::LogicalCoordinates).height();
    case Kind::shift: return offset_;
    case Kind::fade: return 0.0;
    }
    return 0.0;
}

double MotionEffect::displacement() const {
    if (kind_ == Kind::fade) return 0.0;
    return offset() * (1.0 - std::clamp(progress_, 0.0, 1.0));
}

void MotionEffect::setProgress(double progress) {
    if (progress == progress_) return;
    const double was = displacement();
    progress_ = progress;
    const double now = displacement();
    QWidget* parent = target_ ? target_->parentWidget() : nullptr;
    if (was == now || !parent) {
        update();
        return;
    }
    // Only where the widget was drawn and where it is drawn now.
    const QRectF place(target_->geometry());
    parent->update((place.translated(0, was) | place.translated(0, now)).toAlignedRect().adjusted(0, -1, 0, 1));
}

QRectF MotionEffect::boundingRectFor(const QRectF& rect) const { return rect.translated(0, displacement()); }

void MotionEffect::draw(QPainter* painter) {
    const double t = std::clamp(progress_, 0.0, 1.0);
    const bool fades = kind_ != Kind::shift;
    // A fade's first frame draws nothing, and the snapshot waits for the next frame: the first is
    // the one that lays the list out and paints its new cards, and a few milliseconds in the widget
    // would be all but invisible (under 2 % opaque). That frame can come late, after a long list
    // was made, and still draws nothing: the snapshot never lengthens it.
    constexpr double unseen = 1.0 / 64;
    const bool first = !drawn_;
    drawn_ = true;
    if (fades && (first || t < unseen)) return;
    const QSizeF size = sourceBoundingRect(Qt::LogicalCoordinates).size();
    if (look_.isNull() || lookSize_ != size) {
        look_ = sourcePixmap(Qt::LogicalCoordinates, &lookAt_, QGraphicsEffect::NoPad);
        lookSize_ = size;
        ++snapshots_;
    }
    painter->save();
    if (fades) painter->setOpacity(painter->opacity() * t);
    painter->drawPixmap(QPointF(lookAt_) + QPointF(0, displacement()), look_);
    painter->restore();
}

SlideFadeGhost::SlideFadeGhost(const QPixmap& snapshot, const QRect& place, QWidget* parent, bool moves)
    : QWidget(parent), snapshot_(snapshot), moves_(moves) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Room above the place for the way up.
    setGeometry(moves ? place.adjusted(0, -place.height(), 0, 0) : place);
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
    if (!moves_) {
        p.drawPixmap(QPointF(0, 0), snapshot_);
        return;
    }
    const double h = height() / 2.0;
    p.drawPixmap(QPointF(0, h - (1.0 - t) * h), snapshot_);
}

namespace {

QVariantAnimation* animation(QObject* owner, double from, double to, int ms, const QEasingCurve& curve) {
    auto* anim = new QVariantAnimation(owner);
    anim->setStartValue(from);
    anim->setEndValue(to);
    anim->setDuration(ms);
    anim->setEasingCurve(curve);
    return anim;
}

// Starts an animation once the window has painted the frame its start was asked in. That paint
// is an event of low priority, posted with the frame's first change; this start is posted behind
// it. So the motion's first frame shows it at 0 however long the frame took to make (a long list
// made at once), and its clock begins there: the next frame follows a frame's time later, not
// at once with the motion already under way.
class StartAfterFrame : public QObject {
public:
    explicit StartAfterFrame(QVariantAnimation* anim) : QObject(anim), anim_(anim) {
        QCoreApplication::postEvent(this, new QEvent(QEvent::User), Qt::LowEventPriority);
    }

protected:
    bool event(QEvent* event) override {
        if (event->type() != QEvent::User) return QObject::event(event);
        anim_->start(QAbstractAnimation::DeleteWhenStopped);
        deleteLater();
        return true;
    }

private:
    QVariantAnimation* anim_;  // the parent
};

// Runs a motion effect on a widget from 0 to 1 and takes it off at the end.
QVariantAnimation* play(QWidget* widget, MotionEffect* effect, int ms, const QEasingCurve& curve,
                        std::function<void(double)> onStep) {
    effect->setTarget(widget);
    widget->setGraphicsEffect(effect);  // replaces (and deletes) a motion still running
    QPointer<QWidget> w(widget);
    QPointer<MotionEffect> e(effect);
    auto* anim = animation(widget, 0.0, 1.0, ms, curve);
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
    new StartAfterFrame(anim);
    return anim;
}

MotionEffect* motionOf(const QWidget* widget, MotionEffect::Kind kind) {
    auto* e = widget ? dynamic_cast<MotionEffect*>(widget->graphicsEffect()) : nullptr;
    return e && e->kind() == kind ? e : nullptr;
}

}  // namespace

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
    return play(widget, new MotionEffect(MotionEffect::Kind::slideFade), ms, curve, std::move(onStep));
}

namespace {

enum class Out { retire, hide, stay };

// What a widget draws itself, on a clear ground: grab() would lay the palette's window colour
// under a widget that leaves its background to its parent.
QPixmap ownLook(QWidget* widget) {
    const qreal dpr = widget->devicePixelRatioF();
    QPixmap out(widget->size() * dpr);
    out.setDevicePixelRatio(dpr);
    out.fill(Qt::transparent);
    widget->render(&out, QPoint(), QRegion(), QWidget::DrawChildren);
    return out;
}

SlideFadeGhost* playOut(QWidget* widget, int ms, const QEasingCurve& curve, Out out, bool clearGround = false) {
    if (!widget) return nullptr;
    QWidget* parent = widget->parentWidget();
    auto takeOut = [out](QWidget* w) {
        if (out == Out::hide) w->hide();
        else if (out == Out::retire) retire(w);
    };
    // Only what can be seen needs a snapshot (a long list scrolled away has many cards).
    if (!Animations::enabled() || ms <= 0 || !widget->isVisible() || !parent || widget->visibleRegion().isEmpty()) {
        takeOut(widget);
        return nullptr;
    }
    const double start = progress(widget);
    widget->setGraphicsEffect(nullptr);
    const QPixmap snapshot = clearGround ? ownLook(widget) : widget->grab();
    const QRect place = widget->geometry();
    takeOut(widget);
    auto* ghost = new SlideFadeGhost(snapshot, place, parent, out != Out::stay);
    ghost->setProgress(start);
    ghost->show();
    ghost->raise();
    auto* anim = animation(ghost, start, 0.0, ms, curve);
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

SlideFadeGhost* leave(QWidget* widget, int ms, const QEasingCurve& curve) {
    return playOut(widget, ms, curve, Out::retire);
}

SlideFadeGhost* hide(QWidget* widget, int ms, const QEasingCurve& curve) { return playOut(widget, ms, curve, Out::hide); }

SlideFadeGhost* fadeOver(QWidget* widget, int ms, const QEasingCurve& curve) {
    return playOut(widget, ms, curve, Out::stay);
}

SlideFadeGhost* fadeOverClear(QWidget* widget, int ms, const QEasingCurve& curve) {
    return playOut(widget, ms, curve, Out::stay, true);
}

QVariantAnimation* shift(QWidget* widget, double from, int ms, const QEasingCurve& curve) {
    if (!widget || from == 0 || !Animations::enabled() || ms <= 0 || !widget->isVisible()) return nullptr;
    if (motionOf(widget, MotionEffect::Kind::slideFade) || motionOf(widget, MotionEffect::Kind::fade)) return nullptr;
    // A move that interrupts another starts from where the widget is drawn now.
    if (const MotionEffect* running = motionOf(widget, MotionEffect::Kind::shift))
        from += running->displacement();
    return play(widget, new MotionEffect(MotionEffect::Kind::shift, from), ms, curve, {});
}

QVariantAnimation* fadeIn(QWidget* widget, int ms, const QEasingCurve& curve) {
    if (!widget || !Animations::enabled() || ms <= 0 || !widget->isVisible()) return nullptr;
    if (motionOf(widget, MotionEffect::Kind::slideFade) || motionOf(widget, MotionEffect::Kind::fade)) return nullptr;
    return play(widget, new MotionEffect(MotionEffect::Kind::fade), ms, curve, {});
}

double progress(const QWidget* widget) {
    if (!widget) return 1.0;
    if (const MotionEffect* e = motionOf(widget, MotionEffect::Kind::slideFade)) return e->progress();
    if (const MotionEffect* e = motionOf(widget, MotionEffect::Kind::fade)) return e->progress();
    return 1.0;
}

}  // namespace SlideFade

ColorTween::ColorTween(QWidget* owner, QColor initial, std::function<void(const QColor&)> apply)
    : from_(initial), to_(initial), mix_(new AnimatedValue(owner, 1.0)), apply_(std::move(apply)) {
    mix_->onChange = [this] {
        if (apply_) apply_(value());
    };
}

ColorTween::~ColorTween() {
    // The value lives on with its owner a little longer; it must not call back into us.
    if (mix_) mix_->onChange = nullptr;
}

QColor ColorTween::value() const { return KitPaint::mix(from_, to_, mix_ ? mix_->value() : 1.0); }

void ColorTween::moveTo(const QColor& color, int ms) {
    if (color == to_ || !mix_) return;
    from_ = value();
    to_ = color;
    mix_->setValue(0.0);
    mix_->animateTo(1.0, ms, KitEasing::easeInOut());
    if (apply_) apply_(value());
}
