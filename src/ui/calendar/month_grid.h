#pragma once

#include <QWidget>

#include <vector>

class AppModel;
class DayTile;
class QGridLayout;
class WeekTotalCell;

// The month view's body: the weekday labels, then one row per grid week of seven day
// tiles and the week's total.
class MonthGrid : public QWidget {
    Q_OBJECT
public:
    explicit MonthGrid(AppModel& model, QWidget* parent = nullptr);

    // Rebuilds the tiles when the grid's days changed, else lets each repaint what changed.
    void sync();

    const std::vector<DayTile*>& tiles() const { return tiles_; }
    DayTile* tile(double dayStart) const;
    // The total cell's text of week i, and the text for a week's days.
    QString weekTotalText(size_t week) const;
    static QString weekTotalFor(const AppModel& model, const std::vector<double>& days);

    // Fixed English labels, Monday first, whatever the locale says.
    static const QStringList& weekdays();

private:
    AppModel& model_;
    QGridLayout* layout_ = nullptr;
    std::vector<std::vector<double>> shown_;
    std::vector<DayTile*> tiles_;
    std::vector<WeekTotalCell*> totals_;
};
