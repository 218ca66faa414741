#pragma once

#include "model/menu_entry.h"
#include "model/model_types.h"

#include <QRgb>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <vector>

class AnimatedValue;
class AppModel;

// One cell of the month grid: the day's number, marks for completed projects,
// pre-production and filming, the hours, a task bar and an accent fill that grows with
// the day's share of the grid's busiest day. A click selects the day, a double-click opens
// it in the day view, a right-click offers to add time.
class DayTile : public QWidget {
    Q_OBJECT
public:
    DayTile(AppModel& model, double dayStart, QWidget* parent = nullptr);

    double dayStart() const { return dayStart_; }

    // What the tile shows now, read from the model.
    bool inMonth() const;
    bool isToday() const;
    bool isSelected() const;
    CatSeconds taskSeconds() const;
    double total() const;
    double intensity() const;
    QString hoursText() const;
    QString tipText() const;
    // The marks shown, in order: "checkmark.circle.fill", "doc.text.fill", "video.fill".
    QStringList marks() const;
    QString markTip(const QString& mark) const;

    // The accent fill's opacity for a day total against the busiest day.
    static double intensityFor(double total, double maxDay);
    // The tooltip for a day's task seconds.
    static QString tipFor(const CatSeconds& cats);
    // The entries of the right-click menu built from the model's add-time menu.
    static std::vector<MenuEntry> contextEntries(const std::vector<MenuEntry>& menu);

    // Re-reads the model and repaints only when what the tile shows changed; a change of
    // selection fades the ring in or out.
    // The grid reads today, the selection and the month once for all its tiles.
    struct Context {
        double today = 0, selected = 0, monthStart = 0, monthEnd = 0;
    };
    static Context contextOf(const AppModel& model);
    void sync(const Context& context);
    // The selection ring's opacity (0 … 1).
    double ringOpacity() const;

    // A single click waits for the double-click interval; this runs a waiting one now.
    bool clickPending() const { return click_.isActive(); }
    void settleClick();

    QSize sizeHint() const override { return {60, 46}; }
    QSize minimumSizeHint() const override { return {30, 46}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    // What the tile draws: equal looks paint the same picture. The figures move every second
    // while the tracker counts on the day; the fill, the hours and the bar's pieces (to half a
    // point) change far less often.
    struct Look {
        bool inMonth = false, today = false, selected = false;
        QRgb fill = 0;  // the accent fill as drawn (0 without one)
        QString hours;
        std::vector<double> bar;  // each task's piece, in half points
        QStringList marks;
        bool operator==(const Look&) const = default;
    };
    Look lookOf(const Context& context, const CatSeconds& cats, double maxDay) const;
    void readPlace(Look& look, const Context& context) const;  // the day's place and marks
    std::vector<double> barOf(const CatSeconds& cats) const;
    QRectF markRect(int index) const;
    QRectF innerRect() const;

    AppModel& model_;
    double dayStart_;
    QTimer click_;
    // The figures drawn from, as read at the last sync, and what they look like.
    CatSeconds cats_;
    double maxDay_ = 1;
    Look look_;
    AnimatedValue* ring_ = nullptr;
};
