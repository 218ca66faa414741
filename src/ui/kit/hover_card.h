#pragma once

#include <QWidget>

class AnimatedValue;
class ShadowLayer;
class LiftLayout;

// A card behind any content, with an optional hover lift: while hover is on and the pointer
// is over it, the card glows, takes the hover border and its content rises by 2 points.
// The card claims all the width offered; its whole rectangle takes pointer events.
class HoverCard : public QWidget {
    Q_OBJECT
public:
    explicit HoverCard(QWidget* content = nullptr, double radius = 14, bool strong = false,
                       bool hover = true, QWidget* parent = nullptr);

    void setContent(QWidget* content);
    QWidget* content() const { return content_; }

    double radius() const { return radius_; }
    bool strong() const { return strong_; }
    bool hover() const { return hover_; }
    bool hovering() const { return hovering_; }
    void setRadius(double radius);
    void setStrong(bool strong);
    void setHover(bool hover);

    // The current lift (0 resting … 1 lifted) and the content's upward offset in points.
    double liftProgress() const;
    double contentOffset() const;

signals:
    void hoveringChanged(bool hovering);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void setHovering(bool on);
    void applyLift();

    QWidget* content_ = nullptr;
    double radius_;
    bool strong_;
    bool hover_;
    bool hovering_ = false;
    AnimatedValue* lift_ = nullptr;
    ShadowLayer* layer_ = nullptr;
    LiftLayout* layout_ = nullptr;
};

// Wraps content in a card; the hover lift is off unless asked for.
HoverCard* card(QWidget* content, double radius = 14, bool strong = false, bool hover = false);
