#pragma once

// The revision sheet: the name of a new revision, the three ways of choosing its start, the
// strip of one day's work on which a custom start is picked, and what changes revision.

#include <QWidget>

#include <functional>
#include <vector>

class IconButton;
class KitLabel;
class RevisionForm;
class SheetCard;
class SheetField;
class SheetFooter;
class SheetHeader;
class WrapText;

// "Today", "Yesterday", else "EEE d MMM".
QString revisionDayText(double dayStart);

// The day strip's bar: the track, the day's blocks, the shade up to the chosen start and the
// marker; pressing or dragging picks a start rounded to five minutes.
class RevisionTimeBar : public QWidget {
    Q_OBJECT
  public:
    explicit RevisionTimeBar(RevisionForm* form, QWidget* parent = nullptr);
    // The start a press at x (in the bar's coordinates) picks.
    double startAt(double x) const;
    // Where the marker stands for the chosen start.
    double markerX() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

  private:
    void pickAt(double x);
    RevisionForm* form_;
};

class RevisionSheet : public QWidget {
    Q_OBJECT
  public:
    RevisionSheet(RevisionForm* form, std::function<void()> onSave, std::function<void()> onCancel,
                  QWidget* parent = nullptr);

    void sync();
    RevisionForm* form() const { return form_; }
    SheetHeader* header() const { return header_; }
    SheetFooter* footer() const { return footer_; }
    SheetCard* nameCard() const { return nameCard_; }
    SheetField* nameField() const { return name_; }
    // One button per mode: now, last session, custom.
    const std::vector<QWidget*>& modeButtons() const { return modes_; }
    QWidget* strip() const { return strip_; }
    RevisionTimeBar* bar() const { return bar_; }
    IconButton* backButton() const { return back_; }
    IconButton* forwardButton() const { return forward_; }
    KitLabel* dayLabel() const { return dayLabel_; }
    KitLabel* chosenLabel() const { return chosen_; }
    WrapText* previewText() const { return preview_; }

  signals:
    void fittingSizeChanged();

  private:
    RevisionForm* form_;
    SheetHeader* header_ = nullptr;
    SheetFooter* footer_ = nullptr;
    SheetCard* nameCard_ = nullptr;
    SheetField* name_ = nullptr;
    std::vector<QWidget*> modes_;
    QWidget* strip_ = nullptr;
    RevisionTimeBar* bar_ = nullptr;
    IconButton* back_ = nullptr;
    IconButton* forward_ = nullptr;
    KitLabel* dayLabel_ = nullptr;
    KitLabel* chosen_ = nullptr;
    KitLabel* lo_ = nullptr;
    KitLabel* hi_ = nullptr;
    WrapText* preview_ = nullptr;
    IconButton* previewIcon_ = nullptr;
    QWidget* previewBox_ = nullptr;
};

using RevisionSheetView = RevisionSheet;
