/*
 * Exchanges two looks of a widget through two animations that run side by side: a sibling ghost
 * holding a snapshot goes from opaque to transparent, while an opacity effect on the widget itself
 * goes from 0 to 1. cross grabs the snapshot before it calls in, because the new effect starts
 * fully transparent and would be in the picture.
 */
#include "ui/kit/cross_fade.h"

#include "ui/kit/animations.h"
#include "ui/kit/kit_anim.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPointer>
#include <QVariantAnimation>

// The ghost is a child of the view's parent, not of the view, so the view's own opacity effect
// does not dim it. The view must therefore have a parent, which cross checks first.
CrossFadeGhost::CrossFadeGhost(const QPixmap& snapshot, QWidget* over, int ms, const QEasingCurve& curve)
    : QWidget(over->parentWidget()), snapshot_(snapshot) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(over->geometry());
    opacity_ = new AnimatedValue(this, 1.0);
    opacity_->onFinished = [this] { deleteLater(); };
    show();
    raise();
    opacity_->animateTo(0.0, ms, curve);
}

double CrossFadeGhost::opacity() const { return opacity_->value(); }

void CrossFadeGhost::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setOpacity(opacity_->value());
    p.drawPixmap(0, 0, snapshot_);
}

namespace CrossFade {

CrossFadeGhost* cross(QWidget* view, int ms, const QEasingCurve& curve) {
    if (!Animations::enabled() || !view || !view->isVisible() || !view->parentWidget() || view->size().isEmpty())
        return nullptr;
    // A fade still running shows its own snapshot in the picture: the newest look wins.
    for (CrossFadeGhost* old : view->parentWidget()->findChildren<CrossFadeGhost*>(Qt::FindDirectChildrenOnly))
        if (old->geometry() == view->geometry()) old->deleteLater();
    auto* ghost = new CrossFadeGhost(view->grab(), view, ms, curve);
    in(view, ms, curve);
    return ghost;
}

void in(QWidget* view, int ms, const QEasingCurve& curve) {
    if (!Animations::enabled() || !view) return;
    auto* effect = new QGraphicsOpacityEffect(view);
    effect->setOpacity(0.0);
    view->setGraphicsEffect(effect);  // replaces (and deletes) a fade still running
    // The effect owns the animation, so replacing the effect also ends the animation that writes
    // to it.
    auto* anim = new QVariantAnimation(effect);
    anim->setStartValue(0.0);
    anim->setEndValue(1.0);
    anim->setDuration(ms);
    anim->setEasingCurve(curve);
    QPointer<QWidget> target(view);
    QObject::connect(anim, &QVariantAnimation::valueChanged, effect,
                     [effect](const QVariant& v) { effect->setOpacity(v.toDouble()); });
    QObject::connect(anim, &QVariantAnimation::finished, effect, [target, effect] {
        // A later fade may have put its own effect on the view; the comparison leaves that one
        // alone.
        if (target && target->graphicsEffect() == effect) target->setGraphicsEffect(nullptr);
    });
    anim->start(QAbstractAnimation::DeleteWhenStopped);
}

}  // namespace CrossFade
