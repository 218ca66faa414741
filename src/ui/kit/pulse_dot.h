#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

class QVariantAnimation;
class ShadowLayer;

// The live-state dot: a filled circle, and while active a ring that grows from the dot's
// size to 2.4 times it while fading from 0.8 to nothing, every 1.6 s (ease-out), for ever.
// The ring runs only while it can be seen: not while the dot or its window is hidden or the
// window is minimised.
class PulseDot : public QWidget {
    Q_OBJECT
public:
    PulseDot(QColor color, bool active, double size, QWidget* parent = nullptr);

    bool active() const { return active_; }
    void setActive(bool active);
    void setColor(QColor color);

    // The ring's phase now (0 small and bright … 1 large and gone), and its scale and opacity.
    double phase() const;
    double ringScale() const;
    double ringOpacity() const;
    bool ringRunning() const;

    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void draw(QPainter& p);
    void updateRunning();
    // The ring's bounds in the layer's coordinates at the phase now.
    QRect ringArea() const;
    void watchWindow();

    QColor color_;
    bool active_;
    double size_;
    bool pulse_ = false;
    double phase_ = 0.0;
    QVariantAnimation* anim_ = nullptr;
    ShadowLayer* layer_ = nullptr;
    QRect drawnRing_;  // where the ring was drawn last
    QPointer<QWidget> window_;
};
