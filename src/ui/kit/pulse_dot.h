#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <utility>

class ShadowLayer;

// The live-state dot: a filled circle, and while active a ring that grows from the dot's
// size to 2.4 times it while fading from 0.8 to nothing, every 1.6 s (ease-out), for ever.
// The ring runs only while it can be seen: not while the dot or its window is hidden or the
// window is minimised. It moves at most frameRate times a second, repainting only the ring's
// own small area: never further in a frame than in its fastest one, so its slow part is
// drawn less often, and not at all once clear; a frame that would look like the one before
// is skipped. The rings pulse in step and every dot on screen moves in the same frame (one
// timer for all).
class PulseDot : public QWidget {
    Q_OBJECT
public:
    PulseDot(QColor color, bool active, double size, QWidget* parent = nullptr);
    ~PulseDot() override;

    // Every frame is a repaint and a trip to the display. At 12 a second the edge of the
    // largest ring (an 8-point dot's) moves at most half a pixel a frame at its fastest, which
    // the antialiased edge shows as a smooth growth.
    static constexpr int frameRate = 12;
    static constexpr int periodMs = 1600;

    bool active() const { return active_; }
    void setActive(bool active);
    void setColor(QColor color);

    // The ring's phase now (0 small and bright … 1 large and gone), and its scale and opacity.
    double phase() const;
    double ringScale() const;
    double ringOpacity() const;
    bool ringRunning() const;
    // The ring's phase at ms milliseconds into its cycle.
    static double phaseAt(qint64 ms);
    // Moves the ring to ms milliseconds after it started; true when that repainted it (tests
    // drive the frames with this).
    bool advanceTo(qint64 ms);
    // The milliseconds into the cycle of the frame drawn after one drawn at drawnMs into it;
    // periodMs for the next cycle's start.
    static qint64 nextFrameMs(qint64 drawnMs);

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
    // What a frame shows of the ring, coarse enough that equal looks compare equal.
    std::pair<int, int> ringLook() const;

    QColor color_;
    bool active_;
    double size_;
    bool pulse_ = false;
    double phase_ = 0.0;
    bool running_ = false;
    qint64 startedAt_ = 0;  // the steady clock's milliseconds when the ring started
    ShadowLayer* layer_ = nullptr;
    QRect drawnRing_;  // where the ring was drawn last
    std::pair<int, int> drawnLook_{-1, -1};
    QPointer<QWidget> window_;

    friend class PulseFrames;
};
