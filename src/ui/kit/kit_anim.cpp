/*
 * Supplies easing curves and moves a single number along them. animateTo() runs a
 * QVariantAnimation whose steps go through apply(), while setValue() stops it and jumps through
 * the same apply(). That shared path stores the value, then repaints the owner and calls onChange,
 * so listeners read the new number.
 */
#include "ui/kit/kit_anim.h"

#include "ui/kit/animations.h"

#include <QVariantAnimation>
#include <QWidget>

#include <cmath>

namespace KitEasing {

QEasingCurve easeOut() {
    QEasingCurve c(QEasingCurve::BezierSpline);
    c.addCubicBezierSegment(QPointF(0.0, 0.0), QPointF(0.58, 1.0), QPointF(1.0, 1.0));
    return c;
}

QEasingCurve easeInOut() {
    QEasingCurve c(QEasingCurve::BezierSpline);
    c.addCubicBezierSegment(QPointF(0.42, 0.0), QPointF(0.58, 1.0), QPointF(1.0, 1.0));
    return c;
}

namespace {
// Critically damped-ish spring: 1 - e^(-zeta*w*t) * cos(wd*t), normalised to end at 1.
qreal springCurve(qreal t) {
    if (t >= 1.0) return 1.0;
    const double omega = 12.0, zeta = 0.72;
    const double wd = omega * std::sqrt(1.0 - zeta * zeta);
    return 1.0 - std::exp(-zeta * omega * t) * std::cos(wd * t);
}
}  // namespace

QEasingCurve spring() {
    QEasingCurve c;
    c.setCustomType(springCurve);
    return c;
}

}  // namespace KitEasing

AnimatedValue::AnimatedValue(QWidget* owner, double initial)
    : QObject(owner), owner_(owner), value_(initial), target_(initial) {}

AnimatedValue::~AnimatedValue() = default;

bool AnimatedValue::running() const {
    return anim_ && anim_->state() == QAbstractAnimation::Running;
}

void AnimatedValue::animateTo(double target, int ms, const QEasingCurve& curve) {
    // Repeated requests must not restart the curve, or frequent calls would keep delaying the
    // arrival.
    if (target == target_ && (running() || value_ == target)) return;
    target_ = target;
    if (!Animations::enabled() || ms <= 0) {
        setValue(target);
        return;
    }
    if (!anim_) {
        anim_ = new QVariantAnimation(this);
        connect(anim_, &QVariantAnimation::valueChanged, this,
                [this](const QVariant& v) { apply(v.toDouble()); });
        // onFinished is looked up when the signal fires, so it may be assigned or replaced at any
        // time before.
        connect(anim_, &QAbstractAnimation::finished, this, [this] {
            if (onFinished) onFinished();
        });
    }
    anim_->stop();
    // Starts from the value reached so far, so a hover reversed at 0.6 runs back from 0.6 without
    // a jump, over the full duration.
    anim_->setStartValue(value_);
    anim_->setEndValue(target);
    anim_->setDuration(ms);
    anim_->setEasingCurve(curve);
    anim_->start();
}

void AnimatedValue::setValue(double v) {
    if (anim_) anim_->stop();
    // The target follows the jump, so a later animateTo() compares against the right number.
    target_ = v;
    apply(v);
}

void AnimatedValue::apply(double v) {
    if (v == value_) return;
    value_ = v;
    if (owner_) owner_->update();
    if (onChange) onChange();
}
