#pragma once

// The project page's work calendar: the days the project was worked, two months side by
// side or one week as an hour grid, a picked day's task split with a way into the
// Calendar page. Folding and the month/week choice are kept in the preferences; the step
// offset and the picked day live as long as the card.

#include "model/stats_types.h"

#include <QPointer>
#include <QWidget>

#include <vector>

class AppModel;
class AppSegmented;
class KitLabel;
class PaintArea;
class QVBoxLayout;
class WeekGrid;

// One month of day cells, Monday first, six rows.
class WorkMonthGrid : public QWidget {
    Q_OBJECT
  public:
    WorkMonthGrid(double month, const std::map<double, double>* days, std::function<double()> picked,
              std::function<void(double)> pick, std::function<double()> now, QWidget* parent = nullptr);
    double month() const { return month_; }
    // Cell k of row r: its day, whether it lies in the month, and its worked seconds.
    double cellDay(int r, int k) const;
    bool inMonth(double day) const;
    double cellSeconds(double day) const;
    // What a click on a cell does (nothing for a day under a minute).
    void clickCell(int r, int k);
    // Repaints the cells that look other than with the worked seconds `before`.
    void updateChanged(const std::map<double, double>& before);
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

  private:
    QRectF cellRect(int r, int k) const;
    double month_;
    const std::map<double, double>* days_;
    std::function<double()> picked_;
    std::function<void(double)> pick_;
    std::function<double()> now_;
    double paintedToday_ = 0;  // the day marked as today in the last paint
};

class WorkCalendarCard : public QWidget {
    Q_OBJECT
  public:
    WorkCalendarCard(AppModel* model, const StatsProjectData& d, QWidget* parent = nullptr);

    void setData(const StatsProjectData& d);

    bool isOpen() const { return open_; }
    bool isWeek() const { return week_; }
    int offset() const { return offset_; }
    double picked() const { return picked_; }

    // The user's actions.
    void toggleOpen();
    void setWeek(bool week);
    void stepBack();
    void stepForward();
    void pick(double day);
    void openInCalendar();

    bool canStepBack() const;
    bool canStepForward() const { return offset_ > 0; }
    std::vector<double> shownMonths() const;
    double shownWeekStart() const;
    // The texts shown (tests).
    QString countText() const;
    QString titleText() const;
    QString weekTotalText() const;
    QString weekTotalText(const std::vector<SegmentRow>& week) const;
    QString dayTitle() const;
    QString dayTasks() const;
    bool showsCalendar() const;
    WeekGrid* weekGrid() const { return weekGrid_; }
    std::vector<WorkMonthGrid*> monthGrids() const;

  private:
    void rebuild();
    // What decides the card's children; while it stays, a refresh only updates texts and
    // repaints, so hover and tooltips survive the live project's per-second changes.
    struct Shape {
        bool open = false, week = false, calendar = false, dayLine = false;
        std::vector<double> months;
        double weekStart = 0;
        int offset = 0;
        double picked = 0;
        bool operator==(const Shape&) const = default;
    };
    Shape shape() const;
    void syncHeader();
    PaintArea* stepButton(const QString& symbol, bool back);
    std::vector<SegmentRow> weekSegments() const;

    QPointer<AppModel> model_;
    StatsProjectData d_;
    bool open_ = true;
    bool week_ = false;
    int offset_ = 0;
    double picked_ = 0;

    QVBoxLayout* column_ = nullptr;
    PaintArea* toggle_ = nullptr;
    KitLabel* count_ = nullptr;
    KitLabel* show_ = nullptr;
    KitLabel* title_ = nullptr;
    KitLabel* weekTotal_ = nullptr;
    KitLabel* dayTasks_ = nullptr;
    Shape shape_;
    AppSegmented* segmented_ = nullptr;
    QWidget* body_ = nullptr;
    WeekGrid* weekGrid_ = nullptr;
};
