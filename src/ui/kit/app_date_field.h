#pragma once

#include "ui/kit/binding.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class MonthPicker;
class QAbstractButton;
class KitLabel;

// The date input of the sheets: the bound date in a fixed pattern in a sunken field with a
// calendar symbol; a click opens a month picker in a popover. Picking a day writes the start
// of that day (local time) and closes the popover; days after maxDate can't be picked.
// Opening, browsing and closing write nothing.
class AppDateField : public QWidget {
    Q_OBJECT
public:
    AppDateField(Binding<double> date, double width = 150,
                 std::optional<double> maxDate = std::nullopt,
                 const QString& format = QStringLiteral("d MMM yyyy"), QWidget* parent = nullptr);

    void setMaxDate(std::optional<double> maxDate);
    std::optional<double> maxDate() const { return maxDate_; }

    // The text shown for the bound date now.
    QString shownText() const;
    // A date formatted with a pattern, in the current locale and time zone.
    static QString formatDate(double instant, const QString& pattern);

    bool isOpen() const { return open_; }
    bool hovering() const { return hovering_; }
    // Toggles the popover (what a click does).
    void toggle();
    void close();
    // The month picker while the popover is open.
    MonthPicker* picker() const;

    // The clock the picker reads "today" and "Today" from (tests pin it); empty for the real one.
    static void setClock(std::function<double()> now);
    static double now();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    Binding<double> date_;
    double width_;
    std::optional<double> maxDate_;
    QString format_;
    bool open_ = false;
    bool hovering_ = false;
    bool pressed_ = false;
    QPointer<QWidget> popover_;
    QPointer<MonthPicker> picker_;
};

// The month calendar inside the date field's popover: a header with the month and two
// arrows, Monday-first weekday letters, six weeks of days and "Today".
class MonthPicker : public QWidget {
    Q_OBJECT
public:
    MonthPicker(Binding<double> date, std::optional<double> maxDate, std::function<void()> onDone,
                QWidget* parent = nullptr);

    // The 42 days of the grid for the month holding `month`, starting on the Monday on or
    // before its 1st.
    static std::vector<double> cells(double month);
    // True when day is after maxDate's day.
    static bool blocked(double day, std::optional<double> maxDate);

    double month() const { return month_; }
    QString title() const;
    void step(int months);
    void pick(double day);

    // The day buttons in grid order, and the Today button.
    const std::vector<QAbstractButton*>& dayButtons() const { return days_; }
    QAbstractButton* todayButton() const { return today_; }
    QAbstractButton* previousButton() const { return prev_; }
    QAbstractButton* nextButton() const { return next_; }

    // What a grid cell shows: label, colour role and marks.
    struct CellLook {
        QString label;
        bool inMonth = false;
        bool selected = false;
        bool today = false;
        bool blocked = false;
        bool operator==(const CellLook&) const = default;
    };
    CellLook look(double day) const;

private:
    void rebuild();

    Binding<double> date_;
    std::optional<double> maxDate_;
    std::function<void()> onDone_;
    double month_;
    KitLabel* title_ = nullptr;
    std::vector<QAbstractButton*> days_;
    QAbstractButton* today_ = nullptr;
    QAbstractButton* prev_ = nullptr;
    QAbstractButton* next_ = nullptr;
};
