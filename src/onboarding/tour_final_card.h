#pragma once

// The closing card of the guided tour, shown by the tour's overlay at the last step in place of
// a bubble: the user is ready, how to go on, and four ways out (start tracking, add a first
// client, back one step, replay the tour). It keeps no state; its actions go through the model
// and the model's weak way to the controller. The host gives it its width and position.

#include <QWidget>

class AppModel;
class PillButton;
class PlainTextButton;
class TourGradientButton;
class ShadowLayer;

class TourFinalCard : public QWidget {
    Q_OBJECT

  public:
    TourFinalCard(AppModel* model, QWidget* parent = nullptr);

    TourGradientButton* startButton() const { return start_; }
    PillButton* clientButton() const { return client_; }
    PlainTextButton* backButton() const { return back_; }
    PlainTextButton* replayButton() const { return replay_; }

    // The card's actions, as its buttons run them.
    void startTracking();
    void addFirstClient();
    void back();
    void replay();

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    AppModel* model_;
    TourGradientButton* start_ = nullptr;
    PillButton* client_ = nullptr;
    PlainTextButton* back_ = nullptr;
    PlainTextButton* replay_ = nullptr;
    ShadowLayer* shadow_ = nullptr;
};
