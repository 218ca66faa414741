#pragma once

#include <QWidget>

#include <optional>

class AppModel;
class HeaderButton;
class KitLabel;

// The slim line under the calendar header while one project is filtered: its colour, when
// it was last worked on and on how many days of the shown month, and jumps to the
// previous and next worked day.
class WorkedLine : public QWidget {
    Q_OBJECT
public:
    WorkedLine(AppModel& model, QWidget* parent = nullptr);

    void setProject(const QString& project);
    QString project() const { return project_; }
    void sync();

    QString text() const;
    bool hasPrev() const;
    bool hasNext() const;
    HeaderButton* previousButton() const { return prev_; }
    HeaderButton* nextButton() const { return next_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppModel& model_;
    QString project_;
    KitLabel* label_ = nullptr;
    HeaderButton* prev_ = nullptr;
    HeaderButton* next_ = nullptr;
    std::optional<bool> shownWorked_;  // the label's tint: muted once the project has time
};
