#pragma once

// The card that explains one step of the guided tour: the progress, the step's title and
// lines, and the buttons to leave the tour, go back or go on. The overlay shows it next to the
// highlighted place, the tour panel beside the window or under the tray item.

#include "onboarding/tour_steps.h"

#include <QWidget>

#include <functional>

class AppModel;
class PlainTextButton;
class TourGradientButton;

class TourBubble : public QWidget {
    Q_OBJECT
  public:
    static constexpr int bubbleWidth = 360;

    // What the buttons do; empty members fall back to the model: `go` to AppModel::tourGo,
    // `skip` to the controller's endTour.
    struct Actions {
        std::function<void(int step)> go;
        std::function<void()> skip;
    };

    TourBubble(AppModel* model, int step, const TourStepInfo& info, QWidget* parent = nullptr);

    int step() const { return step_; }
    void setActions(Actions actions) { actions_ = std::move(actions); }

    // "TOUR · 3 OF 17".
    static QString progressText(int step);
    // Number of progress dots: every step but the closing card.
    static int dotCount();

    PlainTextButton* skipButton() const { return skip_; }
    PlainTextButton* backButton() const { return back_; }  // none on the first step
    TourGradientButton* nextButton() const { return next_; }

    // The bubble's look in `rect`, and its shadow, which its host draws under it (the
    // bubble's own rectangle would clip it).
    static void paintSurface(QPainter& p, const QRectF& rect);
    static void paintShadow(QPainter& p, const QRectF& rect);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void go(int step);
    void skip();

    AppModel* model_;
    int step_;
    Actions actions_;
    PlainTextButton* skip_ = nullptr;
    PlainTextButton* back_ = nullptr;
    TourGradientButton* next_ = nullptr;
};
