#pragma once

// Small pieces the sheets share: wrapping text, the small switch, the hour-and-minute
// picker, the pop-up picker, fading a disabled group, and the coalesced sync of a view.

#include "foundation/numbers.h"
#include "ui/kit/binding.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QTimeEdit>

#include <QTimer>

#include <QBoxLayout>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class AppDateField;
class IconButton;
class KitLabel;
class SheetChip;
class SheetTimeField;

class QObject;

namespace SheetParts {

// Runs `sync` once at once, then once on the next event-loop turn after any number of
// `changed()` signals of `model`.
template <class Model>
void syncOn(Model* model, QWidget* view, std::function<void()> sync) {
    auto pending = std::make_shared<bool>(false);
    QPointer<QWidget> guard(view);
    QObject::connect(model, &Model::changed, view, [guard, pending, sync] {
        if (*pending) return;
        *pending = true;
        QTimer::singleShot(0, guard.data(), [guard, pending, sync] {
            *pending = false;
            if (guard) sync();
        });
    });
    sync();
}

// Disables a widget and draws it at `opacity` (1 = enabled, full opacity).
void fade(QWidget* w, bool enabled, double opacity = 0.35);

// The check of an amount field: the reason readAmount gives for its text (cap: the field's).
std::function<QString(const QString&)> amountCheck(double cap = maxAmount);

// Sets a text only when it differs.
void setText(QLabel* label, const QString& text);

// Gives a standard input (pop-up, time picker) the theme's colours of the moment.
void applyTheme(QWidget* w);

// A row without margins, `spacing` apart; and a plain widget holding a layout.
QHBoxLayout* hbox(int spacing);
QWidget* boxed(QLayout* layout);

// The head of a card that says a retainer covers the time: a green tick and title, the note
// under it and a green rule. Adds them to `column` and returns the title (its text is set
// by the owner).
KitLabel* addCoveredHead(QBoxLayout* column, const QString& note, int noteWidth);

// One row of a list of days: the date, the start and end time, a chip and a remove button,
// on a chip-coloured rounded fill.
struct DayRow {
    QWidget* row = nullptr;
    AppDateField* day = nullptr;
    SheetTimeField* from = nullptr;
    SheetTimeField* to = nullptr;
    SheetChip* chip = nullptr;
    IconButton* remove = nullptr;
};
struct DayRowLook {
    int dateWidth = 100;
    std::optional<double> maxDate;
    int timeWidth = 62;
    int spacing = 6;
    double removeSize = 18;
};
DayRow makeDayRow(Binding<double> day, Binding<double> from, Binding<double> to, std::function<void()> remove,
                  const DayRowLook& look);

// Keeps one row per id in `column`, in the order of `ids`: rows of ids that went away are
// removed, new ones made, the rest kept (and moved where the order changed).
template <class Id, class Row>
void reconcile(std::map<Id, Row>& rows, QVBoxLayout* column, const std::vector<Id>& ids,
               const std::function<Row(const Id&)>& make) {
    for (auto it = rows.begin(); it != rows.end();) {
        if (std::find(ids.begin(), ids.end(), it->first) != ids.end()) {
            ++it;
            continue;
        }
        it->second.row->hide();
        column->removeWidget(it->second.row);
        it->second.row->deleteLater();
        it = rows.erase(it);
    }
    int position = 0;
    for (const Id& id : ids) {
        auto it = rows.find(id);
        if (it == rows.end()) it = rows.emplace(id, make(id)).first;
        if (column->indexOf(it->second.row) != position) {
            column->removeWidget(it->second.row);
            column->insertWidget(position, it->second.row);
        }
        ++position;
    }
}

}  // namespace SheetParts

// A text that wraps onto as many lines as it needs, its colour read when it paints.
class WrapText : public QLabel {
    Q_OBJECT
  public:
    WrapText(const QString& text, const QFont& font, std::function<QColor()> color, int width = 400,
             QWidget* parent = nullptr);
    void setColor(std::function<QColor()> color);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // Remembered for the last few widths: layouts ask again and again while a page is laid
    // out, and every answer would shape the whole text anew.
    int heightForWidth(int width) const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    std::function<QColor()> color_;
    int width_;
    // What the remembered heights were measured for, and the heights by width.
    mutable QString measuredText_;
    mutable QFont measuredFont_;
    mutable QMargins measuredMargins_;
    mutable std::vector<std::pair<int, int>> heights_;
};

// The small switch without a label of its own, bound to a Boolean.
class SheetSwitch : public QAbstractButton {
    Q_OBJECT
  public:
    explicit SheetSwitch(Binding<bool> on, QWidget* parent = nullptr);
    void sync();
    QSize sizeHint() const override { return QSize(32, 18); }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    Binding<bool> on_;
};

// An hour-and-minute picker bound to an instant (only its hour and minute are shown and
// written; the owner places the time on its day).
class SheetTimeField : public QTimeEdit {
    Q_OBJECT
  public:
    SheetTimeField(Binding<double> time, int width, QWidget* parent = nullptr);
    void sync();

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    Binding<double> time_;
    bool syncing_ = false;
};

// A pop-up picker in the theme's colours.
class SheetComboBox : public QComboBox {
    Q_OBJECT
  public:
    using QComboBox::QComboBox;

  protected:
    void paintEvent(QPaintEvent* event) override;
};

// A pop-up picker of (value, title) items bound to a 64-bit value.
class SheetPicker : public SheetComboBox {
    Q_OBJECT
  public:
    using Items = std::vector<std::pair<qint64, QString>>;
    SheetPicker(Binding<qint64> value, QWidget* parent = nullptr);
    // Replaces the items when they differ and selects the bound value.
    void sync(const Items& items);
    qint64 valueAt(int index) const;
    // Picks the item with `value` (what choosing it in the pop-up does).
    void pick(qint64 value);

  private:
    Binding<qint64> value_;
    Items items_;
    bool syncing_ = false;
};

// A plain text button in one colour (its colour read when it paints).
class SheetTextButton : public QAbstractButton {
    Q_OBJECT
  public:
    SheetTextButton(const QString& title, const QFont& font, std::function<QColor()> color,
                    std::function<void()> action, QWidget* parent = nullptr);
    void setTitle(const QString& title);
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QFont font_;
    std::function<QColor()> color_;
};

// A chip: bold text on a rounded fill, of its own colour at 16% unless given one.
class SheetChip : public QWidget {
    Q_OBJECT
  public:
    SheetChip(const QString& text, const QFont& font, std::function<QColor()> color,
              QWidget* parent = nullptr);
    void setText(const QString& text);
    void setColor(std::function<QColor()> color);
    // A fill of its own (else the text colour at 16 %), the padding left and right (6) and the
    // corner radius (5).
    void setFill(std::function<QColor()> fill);
    void setShape(int hPad, double radius);
    QColor fill() const;
    QString text() const { return text_; }
    QColor color() const { return color_(); }
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QString text_;
    QFont font_;
    std::function<QColor()> color_;
    std::function<QColor()> fill_;
    int hPad_ = 6;
    double radius_ = 5;
};

