#pragma once

#include <QWidget>

#include <vector>

class AppModel;

// The hour grid of the week and day views: one column per day, 24 hour rows, and the
// shown segments of each day drawn in their hours.
class HourGrid : public QWidget {
    Q_OBJECT
public:
    HourGrid(AppModel& model, std::vector<double> days, double hourHeight, QWidget* parent = nullptr);

    const std::vector<double>& days() const { return days_; }
    void setDays(std::vector<double> days);
    double hourHeight() const { return hourHeight_; }

    static constexpr double headerHeight = 34;
    static constexpr double gutter = 40;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppModel& model_;
    std::vector<double> days_;
    double hourHeight_;
};
