#pragma once

#include "store/records.h"
#include "ui/calendar/block_merging.h"

#include <QTime>
#include <QWidget>

#include <functional>

class AppModel;
class KitLabel;
class QScrollArea;
class QTimeEdit;
class SheetField;
class SheetFooter;

// The editor of one hand-added block, opened from the day view: its start and end on the
// day it was clicked in, and its note. A block cut at midnight edits the one stored entry:
// a time the user types is stored as typed, on this day; a cut bound left as it is keeps the
// stored bound on the other day.
class ManualEditView : public QWidget {
    Q_OBJECT
public:
    ManualEditView(AppModel& model, const SegmentRow& segment, double day, std::function<void()> onDone,
                   QWidget* parent = nullptr);

    void setTimes(QTime start, QTime end);
    void setNote(const QString& note);
    // The bounds that Save stores.
    double startInstant() const;
    double endInstant() const;
    bool isValid() const { return endInstant() - startInstant() >= 60; }
    QString durationText() const;

    void save();
    void remove();

    SheetFooter* footer() const { return footer_; }

private:
    double onDay(QTime t) const;
    void syncControls();

    AppModel& model_;
    SegmentRow segment_;
    ManualEntry entry_;  // the stored entry the segment is a part of
    double day_;
    double dayEnd_;
    std::function<void()> onDone_;
    QTime start_, end_;
    QTime shownStart_, shownEnd_;  // the times the editor opened with
    QString note_;
    QTimeEdit* startEdit_ = nullptr;
    QTimeEdit* endEdit_ = nullptr;
    KitLabel* duration_ = nullptr;
    SheetFooter* footer_ = nullptr;
};

// The read-only list of the pieces a merged block is made of. The list is at most 260 high
// and scrolls.
class MergedPiecesView : public QWidget {
    Q_OBJECT
public:
    explicit MergedPiecesView(const MergedBlock& block, QWidget* parent = nullptr);

    QString headingText() const;
    // The pause line; empty when the short pauses add up to less than a minute.
    QString pauseText() const;
    QScrollArea* list() const { return list_; }
    // Piece i's row in the list's content.
    static QRect rowRect(int i, int width);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double listTop() const;

    MergedBlock block_;
    QScrollArea* list_ = nullptr;
};

// The list of a day's short stretches that are not drawn (still counted).
class HiddenBitsList : public QWidget {
    Q_OBJECT
public:
    explicit HiddenBitsList(std::vector<MergedBlock> hidden, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<MergedBlock> hidden_;
};
