#pragma once

#include "model/model_types.h"

#include <QWidget>

#include <optional>
#include <utility>

#include <vector>

class AppModel;
class AppSegmented;
class CalFilterButton;
class DayDetails;
class HeaderButton;
class HourGrid;
class KitLabel;
class MonthGrid;
class PageScroll;
class SyncQueue;
class SymbolButton;
class WorkedLine;

// The Calendar page of the main window: a header with navigation, the shown total, the
// filter, the colour mode and the Month / Week / Day switch; the body of the chosen view;
// and the selected day's details. It keeps no state of its own: it shows the model's
// calendar state and acts through the model's calendar operations.
class CalendarPage : public QWidget {
    Q_OBJECT
public:
    explicit CalendarPage(AppModel* model, QWidget* parent = nullptr);

    // Re-reads the model and updates the children in place (runs once per event-loop turn
    // after the model changed).
    void sync();

    // The header's title and total for the model's state.
    static QString titleFor(const AppModel& model);
    static double shownTotalFor(const AppModel& model);
    static QString totalTextFor(const AppModel& model);
    // The seven local midnights of the shown week.
    static std::vector<double> weekDaysFor(const AppModel& model);

    // Parts, for tests and screenshots.
    QWidget* header() const { return header_; }
    KitLabel* titleLabel() const { return title_; }
    KitLabel* totalLabel() const { return total_; }
    SymbolButton* previousButton() const { return prev_; }
    SymbolButton* nextButton() const { return next_; }
    HeaderButton* todayButton() const { return today_; }
    CalFilterButton* filterButton() const { return filter_; }
    SymbolButton* clearFilterButton() const { return clear_; }
    QWidget* colourControl() const { return colourBox_; }
    AppSegmented* colourSwitch() const { return colour_; }
    AppSegmented* viewSwitch() const { return view_; }
    WorkedLine* workedLine() const { return worked_; }
    MonthGrid* monthGrid() const { return month_; }
    HourGrid* hourGrid() const { return hours_; }
    DayDetails* dayDetails() const { return details_; }

private:
    void build();

    AppModel& model_;
    SyncQueue* queue_ = nullptr;
    // The body shown (its view and the month, week start or day it is identified by) and the
    // day of the details card: when either changes, the new one cross-fades in.
    std::optional<std::pair<CalView, double>> shownBody_;
    std::optional<double> shownDay_;
    int motionMs_ = 200;
    std::optional<CalFilter> shownFilter_;
    std::optional<bool> shownColour_;  // the length of the next exchange: previous and next take longer
    PageScroll* scroll_ = nullptr;
    QWidget* header_ = nullptr;
    SymbolButton* prev_ = nullptr;
    SymbolButton* next_ = nullptr;
    KitLabel* title_ = nullptr;
    HeaderButton* today_ = nullptr;
    KitLabel* total_ = nullptr;
    QWidget* filterSymbol_ = nullptr;
    CalFilterButton* filter_ = nullptr;
    SymbolButton* clear_ = nullptr;
    QWidget* colourBox_ = nullptr;
    AppSegmented* colour_ = nullptr;
    AppSegmented* view_ = nullptr;
    WorkedLine* worked_ = nullptr;
    MonthGrid* month_ = nullptr;
    HourGrid* hours_ = nullptr;
    QWidget* bodyHolder_ = nullptr;
    DayDetails* details_ = nullptr;
};
