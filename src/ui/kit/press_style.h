#pragma once

#include <QAbstractButton>

#include <functional>

class AnimatedValue;
class ShadowLayer;

// The press style every button of the interface shares, and the skeleton of the kit's own
// buttons: the drawing is scaled about its centre to 0.96 while pressed (ease-out 0.1 s),
// the button tracks its own hover flag and animates hover changes (ease-out, the duration
// the button gives), and the drawing may reach beyond the button's rectangle (glows, halos,
// hover growth) through a ShadowLayer. The button's rectangle stays the hit area.
class PressStyle : public QAbstractButton {
    Q_OBJECT
public:
    explicit PressStyle(int hoverMs = 150, double overhang = 24, QWidget* parent = nullptr);

    bool hovering() const { return hovering_; }
    // Hover progress, 0 at rest … 1 hovered, animated.
    double hoverProgress() const;
    // The press scale now: 1 at rest, 0.96 pressed, animated.
    double pressScale() const;

    // The closure run on click.
    void setAction(std::function<void()> action) { action_ = std::move(action); }

    // Draws the button's look into p in button coordinates (screenshots use it).
    void render(QPainter& p);

    static constexpr double pressedScale = 0.96;

signals:
    void hoveringChanged(bool hovering);

protected:
    // The drawing without the press scale, in button coordinates.
    virtual void drawButton(QPainter& p, const QRectF& frame) = 0;
    virtual void onHoverChanged() {}
    // Repaints the drawing (call after a field changes).
    void refresh();

    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void setHovering(bool on);

    int hoverMs_;
    bool hovering_ = false;
    AnimatedValue* hover_ = nullptr;
    AnimatedValue* press_ = nullptr;
    ShadowLayer* layer_ = nullptr;
    std::function<void()> action_;
};
