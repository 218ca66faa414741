#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

class AnimatedValue;
class ShadowLayer;

// A progress ring around a centre view: a Theme.raised track and an arc from the top,
// clockwise, to the fraction (capped at 1; negative or non-finite gives none), with rounded
// ends. The arc eases in and out over 0.6 s when the fraction changes (a change that moves it
// by less than a point along the circle lands at once) and 0.4 s when the colour changes. The strokes straddle the circle, so half the line lies outside the square.
class ProgressRing : public QWidget {
    Q_OBJECT
public:
    ProgressRing(double fraction, QColor color, double size, double lineWidth,
                 QWidget* content = nullptr, QWidget* parent = nullptr);

    void setFraction(double fraction);
    void setColor(QColor color);
    void setContent(QWidget* content);
    QWidget* content() const { return content_; }

    // The arc's end (0…1) for a fraction.
    static double arcEnd(double fraction);
    // The arc's end drawn now, and its colour now.
    double shownEnd() const;
    QColor shownColor() const;

    // A glow around the ring, drawn like a shadow of the given radius without offset;
    // transparent for none. Changes ease in and out over 0.4 s like the colour.
    void setGlow(QColor glow, double radius = 6);
    QColor glow() const { return glow_; }

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    void draw(QPainter& p);
    void placeContent();

    double fraction_;
    QColor color_;
    QColor fromColor_;
    double size_;
    double lineWidth_;
    QPointer<QWidget> content_;
    AnimatedValue* end_ = nullptr;
    AnimatedValue* colorMix_ = nullptr;
    ShadowLayer* layer_ = nullptr;
    QColor glow_ = Qt::transparent;
    QColor glowFrom_ = Qt::transparent;
    double glowRadius_ = 6;
    AnimatedValue* glowMix_ = nullptr;
};
