#pragma once

// The main window's insertion and removal transition: a view that joins comes down from the
// top edge by its own height while fading in; one that leaves goes back up while fading out.
// The joining view stays the live widget (clicks, hover and the per-second sync reach it);
// the leaving one is retired at once and a snapshot of it plays the way out. With animations
// switched off both happen at once.

#include "ui/kit/kit_anim.h"

#include <QColor>
#include <QGraphicsEffect>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <functional>

class QVariantAnimation;

// Draws its widget part of the way from somewhere else: a joining view comes down from the
// top edge by its own height at progress opacity; a view that moved in its list travels from
// `offset` points below its place (negative: above); a view that arrives from out of sight
// fades in at its place. At progress 1 it is drawn in place.
//
// Each frame costs the same whatever the distance: the widget is drawn from one snapshot of
// its own size, taken at the first frame (and again only when the widget changes size), and
// only the rectangle it is drawn in now counts as its bounds.
class MotionEffect : public QGraphicsEffect {
    Q_OBJECT
public:
    enum class Kind { slideFade, shift, fade };
    MotionEffect(Kind kind, double offset = 0, QObject* parent = nullptr);
    Kind kind() const { return kind_; }
    // The offset at progress 0 (for a slide: minus the height).
    double offset() const;
    // How far from its place the widget is drawn now.
    double displacement() const;
    double progress() const { return progress_; }
    void setProgress(double progress);
    QRectF boundingRectFor(const QRectF& rect) const override;
    // The look the motion draws; null until the first frame.
    const QPixmap& snapshot() const { return look_; }
    // How many snapshots were taken.
    int snapshots() const { return snapshots_; }
    // The widget the effect is set on, whose parent is repainted where the motion passes.
    void setTarget(QWidget* widget) { target_ = widget; }

protected:
    void draw(QPainter* painter) override;

private:
    Kind kind_;
    double offset_;
    double progress_ = 0.0;
    QPixmap look_;
    QPoint lookAt_;
    QSizeF lookSize_;
    int snapshots_ = 0;
    bool drawn_ = false;  // a frame was asked for
    QPointer<QWidget> target_;
};

// The snapshot of a view that left, fading and moving up at the place the view had.
class SlideFadeGhost : public QWidget {
    Q_OBJECT
public:
    // moves: the snapshot goes up by its height as it fades; else it fades in place.
    SlideFadeGhost(const QPixmap& snapshot, const QRect& place, QWidget* parent, bool moves = true);
    double progress() const { return progress_; }
    void setProgress(double progress);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap snapshot_;
    bool moves_;
    double progress_ = 1.0;
};

namespace SlideFade {

// Brings a widget that was just put into its layout in. onStep gets the progress (0 … 1) on
// every frame and 1 at the end. Returns the running animation, or none when it jumped.
QVariantAnimation* enter(QWidget* widget, int ms, const QEasingCurve& curve = KitEasing::easeInOut(),
                         std::function<void(double)> onStep = {});
// Takes a widget out of its layout and deletes it later (like retire()), leaving its snapshot
// to play the way out. Returns the ghost, or none when animations are off or the widget was
// not on screen.
SlideFadeGhost* leave(QWidget* widget, int ms, const QEasingCurve& curve = KitEasing::easeInOut());
// The same way out for a widget that stays in its layout, only hidden.
SlideFadeGhost* hide(QWidget* widget, int ms, const QEasingCurve& curve = KitEasing::easeInOut());
// A cross-fade for a widget about to change its look: its present look is laid over it and
// fades out in place while the widget shows the new one. Call it before the change.
SlideFadeGhost* fadeOver(QWidget* widget, int ms, const QEasingCurve& curve = KitEasing::easeInOut());
// The same for a widget that leaves its background to what lies under it (a page of a card, an
// overlay): only what the widget and its children draw fades, never a window-coloured ground.
SlideFadeGhost* fadeOverClear(QWidget* widget, int ms, const QEasingCurve& curve = KitEasing::easeInOut());
// Lets a widget that moved from `from` points below its place (negative: above) travel to
// its place. Nothing happens while the widget is on its way in.
QVariantAnimation* shift(QWidget* widget, double from, int ms, const QEasingCurve& curve = KitEasing::easeInOut());
// Fades a widget in at its place (one that moved there from out of sight). Nothing happens
// while the widget is on its way in.
QVariantAnimation* fadeIn(QWidget* widget, int ms, const QEasingCurve& curve = KitEasing::easeInOut());
// How far a widget is through its way in or its fade in (1 when it has neither running).
double progress(const QWidget* widget);

}  // namespace SlideFade

// A colour that moves to a new value over a given time (ease-in-out) instead of jumping.
class ColorTween {
public:
    ColorTween(QWidget* owner, QColor initial, std::function<void(const QColor&)> apply);
    ~ColorTween();
    ColorTween(const ColorTween&) = delete;
    ColorTween& operator=(const ColorTween&) = delete;
    // Moves to color over ms milliseconds (at once when ms is 0 or animations are off).
    void moveTo(const QColor& color, int ms);
    QColor target() const { return to_; }
    QColor value() const;

private:
    QColor from_, to_;
    QPointer<AnimatedValue> mix_;  // owned by the owner widget
    std::function<void(const QColor&)> apply_;
};
