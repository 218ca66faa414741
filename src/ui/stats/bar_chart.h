#pragma once

// A row of equal columns, one per chart bar, drawn as hours or as money: the value over
// each bar, the label and the smaller sub text under it. The current column is drawn in
// the accent colour with a glow, future columns faintly. Each column names its time (and
// money) in its tooltip.

#include "model/stats_types.h"

#include <QWidget>

#include <vector>

class BarChart : public QWidget {
    Q_OBJECT
public:
    explicit BarChart(std::vector<ChartBar> bars = {}, bool showMoney = false, double height = 90,
                      QWidget* parent = nullptr);
    void setBars(std::vector<ChartBar> bars, bool showMoney);
    const std::vector<ChartBar>& bars() const { return bars_; }
    bool showMoney() const { return showMoney_; }

    // What column i shows (tests): its value text, its bar's height, its tooltip.
    QString valueText(int i) const;
    double barHeight(int i) const;
    double valueFontSize() const { return bars_.size() > 8 ? 8 : 10; }
    QString tooltip(int i) const;
    // The column under a point, -1 for none.
    int columnAt(const QPoint& pos) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QRectF columnRect(int i) const;
    double value(const ChartBar& b) const { return showMoney_ ? b.money : b.seconds; }

    std::vector<ChartBar> bars_;
    bool showMoney_;
    double height_;
};
