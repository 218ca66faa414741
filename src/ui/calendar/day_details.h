#pragma once

#include "model/menu_entry.h"
#include "model/model_types.h"
#include "store/records.h"

#include <QWidget>

#include <map>
#include <optional>
#include <vector>

class AppModel;
class HeaderButton;
class KitLabel;
class QVBoxLayout;

// One project worked on the selected day: its name, client and total, the task bar, the
// task line and its hand-added entries; a right-click offers to add time or open the
// project's details or notes.
class DayProjectBlock : public QWidget {
    Q_OBJECT
public:
    DayProjectBlock(AppModel& model, QWidget* parent = nullptr);

    // The row, the largest row total of the day, its hand-added entries and whether the
    // project's colour dot shows.
    void setData(const CalDayRow& row, double scale, std::vector<SegmentRow> manual, bool dot);
    const CalDayRow& row() const { return row_; }
    const std::vector<SegmentRow>& manual() const { return manual_; }
    // The label of a hand-added entry: its note, else its task's name.
    static QString entryLabel(const SegmentRow& s);
    // The block's menu for its project on the selected day.
    std::vector<MenuEntry> menu() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {120, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // What each row of the block draws (see partRect), as text: equal keys draw the same picture.
    std::vector<QString> shownKeys() const;
    // Where a row is drawn: 0 the name, client and total; 1 the bar; 2 the task line; 3 and on
    // the hand-added entries.
    QRectF partRect(size_t part) const;

    AppModel& model_;
    CalDayRow row_;
    double scale_ = 1;
    std::vector<SegmentRow> manual_;
    bool dot_ = false;
};

// The card under the calendar's body: the selected day's title and total, the add
// button, the projects completed that day and one block per project worked that day.
class DayDetails : public QWidget {
    Q_OBJECT
public:
    explicit DayDetails(AppModel& model, QWidget* parent = nullptr);

    // Re-reads the model and updates the children in place.
    void sync();

    // "Monday 16 March" in the current locale, each word capitalised.
    static QString titleFor(double day);
    QString totalText() const;
    bool showsAddButton() const;
    QString emptyText() const;  // empty while the day has rows
    QStringList completedNames() const;
    std::vector<DayProjectBlock*> blocks() const;
    KitLabel* totalLabel() const { return total_; }

private:
    AppModel& model_;
    KitLabel* title_ = nullptr;
    KitLabel* total_ = nullptr;
    HeaderButton* add_ = nullptr;
    QVBoxLayout* completedBox_ = nullptr;
    QVBoxLayout* blockBox_ = nullptr;
    KitLabel* empty_ = nullptr;
    std::map<QString, QWidget*> completed_;
    std::map<QString, DayProjectBlock*> blocks_;
    std::vector<QString> completedOrder_, blockOrder_;
    std::optional<bool> shownNothing_;  // the total reads "Nothing tracked"
};

// Capitalises the first letter of each word and lowers the rest.
QString capitalizeWords(const QString& text);
