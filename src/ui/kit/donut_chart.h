#pragma once

#include "foundation/category.h"

#include <QWidget>

#include <array>
#include <map>

class AnimatedValue;

// The per-task donut: a Theme.raised track, one arc per task in task order from the top,
// clockwise, and the total in the centre ("12" over "hours", "45" over "min"). The frame is
// size × 1.16 square, so the ring's outer edge touches it.
class DonutChart : public QWidget {
    Q_OBJECT
public:
    DonutChart(std::map<Category, double> cats, double size, QWidget* parent = nullptr);

    void setCats(std::map<Category, double> cats);

    // The centre's value and unit for a total of seconds.
    static QString valueText(double totalSeconds);
    static QString unitText(double totalSeconds);
    // Each task's arc as (start, end) shares of the circle, in task order.
    static std::array<std::pair<double, double>, 8> arcs(const std::map<Category, double>& cats);

    QString shownValue() const;
    QString shownUnit() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double total() const;

    std::map<Category, double> cats_;
    double size_;
    std::array<std::pair<double, double>, 8> from_{};
    std::array<std::pair<double, double>, 8> to_{};
    AnimatedValue* progress_ = nullptr;
};
