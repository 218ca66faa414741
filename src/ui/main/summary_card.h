#pragma once

// The period summary of the tracker page: heading with the project count, the total time,
// the money it is worth, one bar row per task and the search and sort buttons.

#include "foundation/category.h"
#include "model/model_types.h"

#include <QWidget>

#include <utility>
#include <vector>

class AppModel;
class IconButton;
class KitLabel;
class Eyebrow;
class QHBoxLayout;
class QVBoxLayout;
class SyncQueue;
class TaskChip;

// The tasks of `grand` with at least 1 s, most time first (equal times keep task order).
std::vector<std::pair<Category, double>> summaryTasks(const CatSeconds& grand);
// How many of n task rows go into the first column.
int firstColumnCount(int n);
// The heading word of a period ("this session", "today", "this week", "this month", "all time").
QString headingWord(Period period);
// The tooltip word of a period (as the heading word, but "in total" for all time).
QString tooltipWord(Period period);

// One task row: dot, short name, bar, time; 16 pt high.
class TaskBarRow : public QWidget {
public:
    TaskBarRow(Category cat, double secs, double fraction, QWidget* parent = nullptr);
    void setValues(Category cat, double secs, double fraction);
    // The width of the time at the row's end; the rows of a summary share the widest.
    void setTimeWidth(double width);
    double timeWidth() const { return timeWidth_; }
    // The width a time needs.
    static double timeWidthFor(double secs);
    Category category() const { return cat_; }
    double seconds() const { return secs_; }
    double fraction() const { return fraction_; }
    // The filled width of the bar for a bar of width w.
    static double fillWidth(double fraction, double w);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Category cat_;
    double secs_;
    double fraction_;
    double timeWidth_ = minTimeWidth;
    static constexpr double minTimeWidth = 50;
};

class SummaryCard : public QWidget {
public:
    explicit SummaryCard(AppModel* model, QWidget* parent = nullptr);

    void sync();
    // Loads the fonts of the figures and task rows a period with time shows and an empty one
    // does not: a font is loaded the first time a text is laid out in it, a few milliseconds of
    // the click that first shows them.
    void prepareFonts() const;

    // What is shown (tests).
    QString headingText() const;
    QString totalText() const;
    KitLabel* totalLabel() const { return total_; }
    QString moneyText() const;       // empty when no money line shows
    QString moneyHint() const;       // "Add a rate…" or the without-rate line, else empty
    QString emptyTaskText() const;   // empty while task rows show
    std::vector<std::vector<const TaskBarRow*>> columns() const;
    IconButton* searchButton() const { return search_; }
    IconButton* sortButton() const { return sort_; }
    QString preChipText() const;

private:
    AppModel* model_;
    SyncQueue* queue_ = nullptr;
    Eyebrow* heading_ = nullptr;
    TaskChip* preChip_ = nullptr;
    IconButton* search_ = nullptr;
    IconButton* sort_ = nullptr;
    KitLabel* total_ = nullptr;
    QWidget* moneyRow_ = nullptr;
    KitLabel* money_ = nullptr;
    KitLabel* withoutRate_ = nullptr;
    KitLabel* addRate_ = nullptr;
    KitLabel* noTasks_ = nullptr;
    QWidget* taskArea_ = nullptr;
    std::vector<QVBoxLayout*> columnLayouts_;
    std::vector<QWidget*> columnWidgets_;
    std::vector<std::vector<TaskBarRow*>> rows_;
};
