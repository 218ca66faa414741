#pragma once

#include "foundation/category.h"

#include <QWidget>

#include <map>
#include <vector>

// The donut's legend: one row for each of the eight tasks in task order, with a colour
// swatch, the task's name, its time ("–" under a second) and its share of the total.
class DonutLegend : public QWidget {
    Q_OBJECT
public:
    explicit DonutLegend(std::map<Category, double> cats, QWidget* parent = nullptr);

    void setCats(std::map<Category, double> cats);

    struct Row {
        Category category;
        QString name;
        QString time;
        QString share;
        bool operator==(const Row&) const = default;
    };
    static std::vector<Row> rows(const std::map<Category, double>& cats);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::map<Category, double> cats_;
};
