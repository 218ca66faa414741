#pragma once

#include "ui/kit/kit_anim.h"

#include <QPixmap>
#include <QWidget>

class AnimatedValue;

// The snapshot of a view's former look, laid over the view and fading out.
class CrossFadeGhost : public QWidget {
    Q_OBJECT
public:
    CrossFadeGhost(const QPixmap& snapshot, QWidget* over, int ms, const QEasingCurve& curve);
    double opacity() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap snapshot_;
    AnimatedValue* opacity_ = nullptr;
};

// The exchange of a view's look for another (the calendar's other month, week, day or view,
// a card folding): the former look fades out over the view while the new one fades in. With
// animations switched off, or while the view is not on screen, nothing moves.
namespace CrossFade {

// Call before the view changes; none when nothing is animated.
CrossFadeGhost* cross(QWidget* view, int ms, const QEasingCurve& curve = KitEasing::easeInOut());
// Fades the view in from transparent; an opacity effect lies on it only while it fades.
void in(QWidget* view, int ms, const QEasingCurve& curve = KitEasing::easeInOut());

}  // namespace CrossFade
