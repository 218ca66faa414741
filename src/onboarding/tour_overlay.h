#pragma once

// What covers the main window while a step of the guided tour shows: the window dimmed except
// the one or two places the step talks about, a blue ring around each, the step's
// illustration, and the step's bubble next to the place (or the closing card in the middle).
// It reads the model and the places the window's views marked, and takes every click that
// misses the bubble, the card and the calendar demo's button.

#include "onboarding/tour_steps.h"

#include <QPainterPath>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QSet>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>
#include <vector>

class AnimatedValue;
class QShortcut;
class AppModel;
class CalendarAddDemo;
class SyncQueue;
class TourBubble;

// The dim layer's outline: the whole rectangle with up to two rounded holes; filled with the
// odd-even rule, each hole is clear and where they overlap the overlap is dimmed again.
struct DimShape {
    QRectF hole;
    QRectF hole2;
    QPainterPath path(const QRectF& r) const;
};

class TourOverlay : public QWidget {
    Q_OBJECT
  public:
    static constexpr double bubbleWidth = 360;
    static constexpr double bubbleHeight = 220;
    static constexpr double finalCardWidth = 440;

    using Spots = std::map<TourSpot, QRectF>;

    // Everything the overlay derives from a step, the places and its size.
    struct Layout {
        std::optional<QRectF> spot;  // grown, clipped, drawable
        std::optional<QRectF> also;
        QRectF hole;
        QRectF hole2;
        bool outside = false;
        double dim = 0.55;
        // Centre of the bubble; none on the closing card and while the bubble is outside.
        std::optional<QPointF> bubble;
    };

    // Covers `parent` (the main window's content) and re-reads the places its views mark.
    TourOverlay(AppModel* model, QWidget* parent);
    ~TourOverlay() override;

    // The shown step's layout for the given places and size.
    static Layout layout(int step, const Spots& spots, const QSizeF& size, bool tourOutside);
    // The centre of a spot's rectangle as marked; none without a spot, a mark or finite values.
    static std::optional<QPointF> centre(std::optional<TourSpot> spot, const Spots& spots);
    // The spot's rectangle grown by `grow`, clipped 3 inside the overlay, when drawable.
    static std::optional<QRectF> spotRect(std::optional<TourSpot> spot, double grow, const Spots& spots,
                                          const QSizeF& size);
    // Where the bubble's centre goes for a spot rectangle.
    static QPointF bubblePoint(const TourStepInfo& info, const std::optional<QRectF>& spot, double W,
                               double H);

    // Re-reads the places and the model now (the overlay also does so on its own, coalesced).
    void sync();
    const Spots& spots() const { return spots_; }
    const Layout& current() const { return layout_; }
    int shownStep() const { return shown_; }
    TourBubble* bubble() const;
    QWidget* finalCard() const;
    // What stands at the bubble's place: the bubble in its reveal, or the closing card.
    QWidget* card() const;
    CalendarAddDemo* calendarDemo() const;
    // The illustration widgets of the step (menus, notification, example).
    const QList<QPointer<QWidget>>& extras() const { return extras_; }
    // The first hole as drawn now (it moves to the new place with the step change).
    QRectF drawnHole() const;
    double ringOpacity() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    void requestSync();
    void watchScrolling();
    void rebuild(int step, const TourStepInfo& info);
    void place(const TourStepInfo& info);

    AppModel* model_;
    SyncQueue* queue_ = nullptr;
    Spots spots_;
    Layout layout_;
    int shown_ = -1;
    bool builtOutside_ = false;
    QPointer<QWidget> card_;  // the bubble or the closing card
    QPointer<TourBubble> bubble_;
    QPointer<QWidget> final_;
    QPointer<CalendarAddDemo> demo_;
    QList<QPointer<QWidget>> extras_;
    std::vector<QPointer<QShortcut>> outsideKeys_;  // Return and Enter while the bubble is outside
    QSet<QObject*> watched_;
    QRectF holeFrom_, holeTo_;
    AnimatedValue* holeT_ = nullptr;
    AnimatedValue* ring_ = nullptr;
};
