#pragma once

// The week view of a project's work calendar: seven day columns, Monday to Sunday, under
// day headers with the time worked, and an hour axis. Each day's part of every segment of
// the week is one block in its task's colour in that day's column; clicking a worked day's
// column picks it.

#include "store/records.h"
#include "ui/kit/binding.h"

#include <QWidget>

#include <array>
#include <map>
#include <utility>
#include <vector>

class WeekGrid : public QWidget {
    Q_OBJECT
  public:
    WeekGrid(double start, std::vector<SegmentRow> segments, std::map<double, double> days,
             Binding<double> picked, double rowHeight = 22, QWidget* parent = nullptr);

    void setData(double start, std::vector<SegmentRow> segments, std::map<double, double> days);

    std::pair<int, int> hourRange() const { return range_; }
    // The local midnight of day i (0 = Monday).
    double dayKey(int i) const;
    // The header's two texts of day i.
    QString headDay(int i) const;
    QString headTotal(int i) const;
    // The parts of the segments drawn in day i's column, each cut to the day, and a block's
    // rectangle in the grid.
    std::vector<SegmentRow> columnSegments(int i) const;
    QRectF blockRect(int i, const SegmentRow& segment) const;
    QString blockTip(const SegmentRow& segment) const;
    // What a click on day i's column does.
    void clickColumn(int i);

    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

  private:
    QRectF columnRect(int i) const;
    double headHeight() const;

    double start_ = 0;
    std::vector<SegmentRow> segments_;
    std::array<std::vector<SegmentRow>, 7> pieces_;  // per day, the segments cut to it
    std::map<double, double> days_;
    Binding<double> picked_;
    double rowHeight_;
    std::pair<int, int> range_{9, 18};
};
