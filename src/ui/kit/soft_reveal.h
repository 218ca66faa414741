#pragma once

#include <QPixmap>
#include <QPointer>
#include <QWidget>

class AnimatedValue;

// The soft insertion and removal transition: hidden content is transparent, blurred by 5
// and scaled to 0.985 about its top centre; shown content is opaque, sharp and full size.
// The holder shows or hides its content through the transition, drawing a snapshot while
// it runs; without animations it switches at once.
class SoftReveal : public QWidget {
    Q_OBJECT
public:
    explicit SoftReveal(QWidget* content, bool shown = true, QWidget* parent = nullptr);

    // The look of the hidden (true) and shown (false) states.
    static double opacityFor(bool hidden) { return hidden ? 0.0 : 1.0; }
    static double blurFor(bool hidden) { return hidden ? 5.0 : 0.0; }
    static double scaleFor(bool hidden) { return hidden ? 0.985 : 1.0; }

    // Shows or hides the content with the transition (duration in ms, ease-in-out).
    void setShown(bool shown, int ms = 200);
    bool shown() const { return shown_; }
    // Progress of the transition, 0 hidden … 1 shown.
    double progress() const;
    QWidget* content() const { return content_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void finish();

    QPointer<QWidget> content_;
    bool shown_;
    QPixmap snapshot_;
    AnimatedValue* t_ = nullptr;
};
