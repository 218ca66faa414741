#pragma once

#include <QColor>
#include <QWidget>

#include <optional>

class QPainter;
class ShadowLayer;

// The raised card surface: a panel gradient with a drop shadow, an optional accent glow,
// an inner top highlight and a hairline border, all on continuous corners. As a widget it
// fills its rectangle and holds content (set a layout on it); its shadow is painted under
// it by a ShadowLayer.
class CardBackground : public QWidget {
    Q_OBJECT
public:
    explicit CardBackground(QWidget* parent = nullptr);
    CardBackground(double radius, bool strong, bool lifted, std::optional<QColor> accent,
                   QWidget* parent = nullptr);

    double radius() const { return radius_; }
    bool strong() const { return strong_; }
    bool lifted() const { return lifted_; }
    std::optional<QColor> accent() const { return accent_; }
    void setRadius(double radius);
    void setStrong(bool strong);
    void setLifted(bool lifted);
    void setAccent(std::optional<QColor> accent);

    // The look drawn in rect. lift runs from 0 (resting) to 1 (lifted), so a hover change
    // can be animated; the drop shadow follows strong first.
    static void paint(QPainter& p, const QRectF& rect, double radius, bool strong, double lift,
                      const std::optional<QColor>& accent);
    // How far the card's look reaches beyond its rectangle.
    static double overhang();
    // The looks drawn and kept for reuse (tests): paint() draws a resting card, placed on
    // whole device pixels, once per size, state, appearance and pixel ratio.
    static int cachedLooks();

    // The drop shadow's blur radius and downward offset for the given state.
    static double shadowBlur(bool strong, double lift);
    static double shadowOffset(bool strong, double lift);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double radius_ = 14;
    bool strong_ = false;
    bool lifted_ = false;
    std::optional<QColor> accent_;
    ShadowLayer* layer_ = nullptr;
};
