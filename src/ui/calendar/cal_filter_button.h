#pragma once

#include "model/model_types.h"
#include "store/records.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

class AppModel;
class QLineEdit;
class QVBoxLayout;

// The popover of the calendar filter: a search field over the lists of clients and
// projects; picking an entry closes the popover and sets the calendar's filter.
class CalFilterSearch : public QWidget {
    Q_OBJECT
public:
    CalFilterSearch(AppModel& model, std::function<void()> onDone, QWidget* parent = nullptr);

    QLineEdit* field() const { return field_; }
    QString trimmedText() const;
    std::vector<Client> clients() const;
    std::vector<QString> projects() const;
    // The rows shown now, as "title" with " ✓" when ticked; headings as "# Heading".
    QStringList shownRows() const;
    // Picks the first project, else the first client (Return in the field).
    void pickFirst();
    void pick(const CalFilter& filter);

    // Attaches the popover under the anchor's bottom edge and shows it.
    void showUnder(QWidget* anchor);

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void rebuild();

    AppModel& model_;
    std::function<void()> onDone_;
    QLineEdit* field_ = nullptr;
    QVBoxLayout* list_ = nullptr;
    QStringList shown_;
    bool done_ = false;
};

// The header control that says which projects the calendar shows: "Show: <label> ▾";
// a click opens the search popover.
class CalFilterButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit CalFilterButton(AppModel& model, QWidget* parent = nullptr);

    QString labelText() const;
    bool isOpen() const { return popover_ != nullptr; }
    CalFilterSearch* popover() const { return popover_; }
    void open();
    void sync();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppModel& model_;
    QPointer<CalFilterSearch> popover_;
};
