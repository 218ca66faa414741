/*
 * Runs the hover and press animations of a button and routes its painting. Mouse events retarget
 * the two animated values, each step of which refreshes the layer, and render() applies the press
 * scale around the subclass's drawButton(). The layer and paintEvent() share render(), so both
 * give the same picture.
 */
#include "ui/kit/press_style.h"

#include "ui/kit/kit_anim.h"
#include "ui/kit/shadow_layer.h"

#include <QEvent>
#include <QPainter>

PressStyle::PressStyle(int hoverMs, double overhang, QWidget* parent)
    : QAbstractButton(parent), hoverMs_(hoverMs) {
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
    hover_ = new AnimatedValue(this, 0.0);
    press_ = new AnimatedValue(this, 1.0);
    layer_ = new ShadowLayer(this, overhang, [this](QPainter& p) { render(p); });
    hover_->onChange = [this] { layer_->refresh(); };
    press_->onChange = [this] { layer_->refresh(); };
    connect(this, &QAbstractButton::pressed, this,
            [this] { press_->animateTo(pressedScale, 100, KitEasing::easeOut()); });
    // Dragging off a held button also emits released, so the scale recovers even when no click
    // follows.
    connect(this, &QAbstractButton::released, this,
            [this] { press_->animateTo(1.0, 100, KitEasing::easeOut()); });
    connect(this, &QAbstractButton::clicked, this, [this] {
        // Calling an empty std::function throws, and a button may have no action.
        if (action_) action_();
    });
}

double PressStyle::hoverProgress() const { return hover_->value(); }

double PressStyle::pressScale() const { return press_->value(); }

void PressStyle::refresh() { layer_->refresh(); }

void PressStyle::render(QPainter& p) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF frame(rect());
    const double s = pressScale();
    if (s != 1.0) {
        // Moves the centre to the origin for scaling: at 0.96, a button 100 wide is drawn from 2
        // to 98.
        p.translate(frame.center());
        p.scale(s, s);
        p.translate(-frame.center());
    }
    drawButton(p, frame);
    p.restore();
}

void PressStyle::enterEvent(QEnterEvent*) { setHovering(true); }

void PressStyle::leaveEvent(QEvent*) { setHovering(false); }

void PressStyle::setHovering(bool on) {
    if (hovering_ == on) return;
    // Set before the hook and the signal, so both see the new state.
    hovering_ = on;
    hover_->animateTo(on ? 1.0 : 0.0, hoverMs_, KitEasing::easeOut());
    onHoverChanged();
    emit hoveringChanged(on);
    refresh();
}

void PressStyle::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange) refresh();
    QAbstractButton::changeEvent(event);
}

void PressStyle::paintEvent(QPaintEvent*) {
    // While the layer is active it does the drawing; painting here too would double it.
    if (layer_->active()) return;
    QPainter p(this);
    render(p);
}
