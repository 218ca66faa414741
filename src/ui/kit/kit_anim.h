#pragma once

#include <QEasingCurve>
#include <QObject>
#include <QPointer>

#include <functional>

class QVariantAnimation;
class QWidget;

// The curves the interface animates with.
namespace KitEasing {
QEasingCurve easeOut();    // cubic Bézier 0, 0, 0.58, 1
QEasingCurve easeInOut();  // cubic Bézier 0.42, 0, 0.58, 1
QEasingCurve spring();     // a damped spring settling at 1
}  // namespace KitEasing

// One animated number (a hover progress, a scale, an arc end). Moving it runs a
// QVariantAnimation, or jumps at once while animations are switched off; every change
// repaints the owner widget and calls onChange.
class AnimatedValue : public QObject {
    Q_OBJECT
public:
    explicit AnimatedValue(QWidget* owner, double initial = 0.0);
    ~AnimatedValue() override;

    double value() const { return value_; }
    double target() const { return target_; }
    bool running() const;

    // Animates from the current value to target over ms milliseconds. Asking for the target
    // already being approached changes nothing.
    void animateTo(double target, int ms, const QEasingCurve& curve = KitEasing::easeOut());
    // Sets the value at once, stopping a running animation.
    void setValue(double v);

    std::function<void()> onChange;
    // Called when a running animation reaches its target (not for jumps made by setValue or
    // while animations are off).
    std::function<void()> onFinished;

private:
    void apply(double v);

    QPointer<QWidget> owner_;
    QVariantAnimation* anim_ = nullptr;
    double value_ = 0.0;
    double target_ = 0.0;
};
