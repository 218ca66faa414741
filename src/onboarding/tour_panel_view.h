#pragma once

// The content of the tour panel, the borderless window that holds a step's bubble beside the
// main window or under the tray item: an arrow pointing at the tray item, the bubble, and the
// step's example under it. Also the panel's placement arithmetic.

#include "onboarding/tour_steps.h"

#include <QRectF>
#include <QWidget>

#include <optional>

class AppModel;
class SoftReveal;
class SyncQueue;
class TourBubble;

class TourPanelView : public QWidget {
    Q_OBJECT
  public:
    static constexpr int contentWidth = 400;
    // The soft reveal of a step's bubble, in milliseconds.
    static constexpr int revealMs = 250;

    explicit TourPanelView(AppModel* model, QWidget* parent = nullptr);

    void sync();
    // The step shown now, its bubble and example (none without one).
    int shownStep() const { return shown_; }
    TourBubble* bubble() const { return bubble_; }
    QWidget* example() const { return example_; }
    // Where the arrow's centre is drawn, from the content's left edge; none while hidden.
    std::optional<double> arrowX() const;
    // How far the step's bubble has come in (1 once shown).
    double revealProgress() const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    AppModel* model_;
    SyncQueue* queue_ = nullptr;
    int shown_ = -1;
    QWidget* column_ = nullptr;
    TourBubble* bubble_ = nullptr;
    QWidget* example_ = nullptr;
    SoftReveal* reveal_ = nullptr;
};

// Where the tour panel goes, in screen coordinates with y growing downwards.
struct TourPanelPlaceInput {
    TourPlacement placement = TourPlacement::besideWindow;
    QRectF visible;                 // visible area of the main window's screen
    QSizeF size;                    // the panel content's fitting size
    QRectF window;                  // the main window's frame
    std::optional<QRectF> popover;  // the tray popover's frame while it is shown
    std::optional<QRectF> button;   // the tray item's frame, when known
};

struct TourPanelPlace {
    QRectF frame;
    std::optional<double> arrowX;  // from the panel's left edge to the tray item's middle
    bool attached = false;         // moves with the main window
    bool operator==(const TourPanelPlace&) const = default;
};

// The panel's frame beside the popover, under the tray item or beside the main window; none
// when a panel beside the window fits on neither side (the bubble then stays in the window).
std::optional<TourPanelPlace> placeTourPanel(const TourPanelPlaceInput& in);
