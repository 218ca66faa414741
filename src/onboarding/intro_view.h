#pragma once

// "Set up DaVinci Resolve": three steps (welcome, the Resolve check with how to fix each
// missing piece, how time is counted). The check runs again at every sync, which follows the
// model's changes, so the rows stay current while the sheet is open.

#include "onboarding/resolve_check.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

class AnimatedValue;
class AppModel;
class HeaderButton;
class PlainTextButton;
class SheetFooter;
class SheetHeader;
class WrapText;
class QStackedLayout;

// One check row: the state symbol, the label and the fix text (hidden, space kept, when true).
class CheckRow : public QWidget {
    Q_OBJECT
  public:
    CheckRow(const QString& label, const QString& fix, QWidget* parent = nullptr);
    void setValue(std::optional<bool> value);
    std::optional<bool> value() const { return value_; }
    bool fixShown() const;
    QString label() const { return label_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QString label_;
    std::optional<bool> value_;
    WrapText* fix_ = nullptr;
};

class IntroView : public QWidget {
    Q_OBJECT
  public:
    static constexpr int steps = 3;
    static constexpr int contentHeight = 300;
    // How long "Checking…" shows after "Check again", in milliseconds.
    static constexpr int checkingMs = 2500;
    // The cross-fade between two steps, in milliseconds.
    static constexpr int stepFadeMs = 200;

    IntroView(AppModel* model, std::function<ResolveCheck()> check, std::function<void()> onClose,
              std::function<void()> onTour = {}, QWidget* parent = nullptr);

    int step() const { return step_; }
    bool checking() const { return checking_; }
    void go(int step);
    // "Check again".
    void checkAgain();
    // Re-runs the check and updates every part of the sheet from it.
    void sync();

    SheetHeader* header() const { return header_; }
    SheetFooter* footer() const { return footer_; }
    PlainTextButton* skipButton() const { return skip_; }
    PlainTextButton* tourButton() const { return tour_; }
    HeaderButton* checkButton() const { return checkButton_; }
    WrapText* statusLine() const { return status_; }
    const std::array<CheckRow*, 3>& rows() const { return rows_; }
    // The step dots' widths as drawn now (they move with the step change).
    std::array<double, steps> dotWidths() const;
    // The opacity the shown step's page is drawn at (below 1 while it fades in).
    double pageOpacity() const;
    QWidget* pagesArea() const { return pagesArea_; }

  private:
    void scheduleSync();
    QWidget* welcomePage();
    QWidget* connectPage();
    QWidget* howPage();

    QPointer<AppModel> model_;
    std::function<ResolveCheck()> check_;
    std::function<void()> onClose_;
    std::function<void()> onTour_;
    int step_ = 0;
    bool checking_ = false;
    bool syncQueued_ = false;

    SheetHeader* header_ = nullptr;
    SheetFooter* footer_ = nullptr;
    PlainTextButton* skip_ = nullptr;
    PlainTextButton* tour_ = nullptr;
    QWidget* dots_ = nullptr;
    QStackedLayout* pages_ = nullptr;
    QWidget* pagesArea_ = nullptr;
    AnimatedValue* fadeIn_ = nullptr;
    AnimatedValue* dotPosition_ = nullptr;
    HeaderButton* checkButton_ = nullptr;
    WrapText* status_ = nullptr;
    std::array<CheckRow*, 3> rows_{};
};
