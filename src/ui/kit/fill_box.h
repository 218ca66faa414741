#pragma once

#include <QColor>
#include <QWidget>

#include <functional>

// A container that paints a rounded fill (and an optional outline) behind its children.
class FillBox : public QWidget {
public:
    FillBox(double radius, std::function<QColor()> fill, QWidget* parent = nullptr);
    void setFill(std::function<QColor()> fill) { fill_ = std::move(fill); update(); }
    void setOutline(std::function<QColor()> outline) { outline_ = std::move(outline); update(); }
    // A capsule instead of the radius.
    void setCapsule(bool on) { capsule_ = on; update(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double radius_;
    bool capsule_ = false;
    std::function<QColor()> fill_;
    std::function<QColor()> outline_;
};
