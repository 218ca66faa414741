#pragma once

#include <QColor>
#include <QWidget>

// A small filled circle of one colour, at a fixed diameter.
class ColorDot : public QWidget {
public:
    ColorDot(QColor color, int diameter, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor color_;
};
