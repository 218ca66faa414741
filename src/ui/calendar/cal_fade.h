#pragma once

#include <QPixmap>
#include <QWidget>

class AnimatedValue;

// The snapshot of a view's former look, laid over the view and fading out.
class CalFadeGhost : public QWidget {
    Q_OBJECT
public:
    CalFadeGhost(const QPixmap& snapshot, QWidget* over, int ms);
    double opacity() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap snapshot_;
    AnimatedValue* opacity_ = nullptr;
};

// The calendar's exchanges of a view for another (another month, week or day, another
// view, another selected day): the former look fades out over the view while the new one
// fades in. With animations switched off, or while the view is not on screen, nothing moves.
namespace CalFade {

// Call before the view changes; none when nothing is animated.
CalFadeGhost* cross(QWidget* view, int ms);
// Fades the view in from transparent; an opacity effect lies on it only while it fades.
void in(QWidget* view, int ms);

}  // namespace CalFade
