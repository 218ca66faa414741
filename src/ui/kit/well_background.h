#pragma once

#include <QWidget>

class QPainter;

// The sunken well behind segmented controls and grouped inputs: Theme.well with a soft dark
// inner rim strongest along the top edge. As a widget it fills its rectangle and holds content.
class WellBackground : public QWidget {
    Q_OBJECT
public:
    explicit WellBackground(double radius = 11, QWidget* parent = nullptr);

    double radius() const { return radius_; }
    void setRadius(double radius);

    static void paint(QPainter& p, const QRectF& rect, double radius = 11);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double radius_;
};
