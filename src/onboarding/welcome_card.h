#pragma once

// The first-run card in the "Welcome" panel: a greeting, the two-minute tour, skipping, and,
// while Resolve isn't ready, the way to set it up. It draws and forwards its choices only;
// the controller wires what they do.

#include "onboarding/resolve_check.h"

#include <QWidget>

#include <functional>

class PlainTextButton;
class TourGradientButton;

struct WelcomeActions {
    std::function<ResolveCheck()> check;
    std::function<void()> onTour;
    std::function<void()> onSkip;
    std::function<void()> onSetUp;
};

class WelcomeCard : public QWidget {
    Q_OBJECT

  public:
    static constexpr int cardWidth = 380;

    // Runs the check once, when built: the set-up line shows the state of that moment.
    explicit WelcomeCard(WelcomeActions actions, QWidget* parent = nullptr);

    const WelcomeActions& actions() const { return actions_; }
    TourGradientButton* tourButton() const { return tour_; }
    PlainTextButton* skipButton() const { return skip_; }
    // None when Resolve was ready.
    PlainTextButton* setUpButton() const { return setUp_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    WelcomeActions actions_;
    TourGradientButton* tour_ = nullptr;
    PlainTextButton* skip_ = nullptr;
    PlainTextButton* setUp_ = nullptr;
};
