#pragma once

// The first-run welcome panel's content: the three ways on (the guided tour, skipping the
// introduction, setting up Resolve).

#include <QWidget>

#include <functional>

class PillButton;

struct WelcomeActions {
    std::function<void()> onTour;
    std::function<void()> onSkip;
    std::function<void()> onSetUp;
};

class WelcomePanelView : public QWidget {
    Q_OBJECT

public:
    explicit WelcomePanelView(WelcomeActions actions, QWidget* parent = nullptr);

    const WelcomeActions& actions() const { return actions_; }
    PillButton* tourButton() const { return tour_; }
    PillButton* skipButton() const { return skip_; }
    PillButton* setUpButton() const { return setUp_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    WelcomeActions actions_;
    PillButton* tour_ = nullptr;
    PillButton* skip_ = nullptr;
    PillButton* setUp_ = nullptr;
};
