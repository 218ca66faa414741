#pragma once

// The popover under the status item: a compact dashboard of the live project and of today,
// with buttons for the window modes, the settings page, pause and resume, a new project and
// quitting. The view re-reads the one model on the next turn after each change.

#include "ui/kit/pause_button.h"
#include "ui/kit/press_style.h"

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class AppModel;
class BrandMark;
class CategoryBar;
class Eyebrow;
class IconButton;
class KitLabel;
class ProgressRing;
class PulseDot;
class QLabel;
class WellBackground;

// The state label as the pills show it: each word with a capital first letter, the rest in
// lower case ("PAUSED · IDLE" reads "Paused · Idle").
QString capitalizedLabel(const QString& text);

// A plain text button of the popover's footer: outlined with Theme.border, radius 7.
class FooterButton : public PressStyle {
    Q_OBJECT
  public:
    FooterButton(const QString& title, std::function<QColor()> color, std::function<void()> action,
                 QWidget* parent = nullptr);
    QString title() const { return title_; }
    QSize sizeHint() const override;

  protected:
    void drawButton(QPainter& p, const QRectF& frame) override;

  private:
    QString title_;
    std::function<QColor()> color_;
};

class MenuPanelView : public QWidget {
    Q_OBJECT
  public:
    // What the view asks of the controller.
    struct Actions {
        std::function<void()> closePanel;
        std::function<void()> showNewProject;
        std::function<void()> quit;
    };

    static constexpr int panelWidth = 340;
    static constexpr int maxProjectRows = 4;

    MenuPanelView(AppModel& model, Actions actions, QWidget* parent = nullptr);

    // Re-reads the model and updates the children in place.
    void sync();

    // One row of today's projects as shown.
    struct ProjectRowView {
        QWidget* row = nullptr;
        PulseDot* dot = nullptr;
        KitLabel* name = nullptr;
        KitLabel* client = nullptr;
        CategoryBar* bar = nullptr;
        KitLabel* time = nullptr;
        KitLabel* money = nullptr;
        double fraction = 0;
    };

    // What the view shows (tests read it).
    KitLabel* stateText() const { return stateText_; }
    PulseDot* stateDot() const { return stateDot_; }
    QWidget* liveBlock() const { return live_; }
    QWidget* idleBlock() const { return idle_; }
    KitLabel* projectName() const { return projectName_; }
    KitLabel* subline() const { return subline_; }
    ProgressRing* ring() const { return ring_; }
    PauseButton* pauseButton() const { return pause_; }
    DoneButton* doneButton() const { return done_; }
    KitLabel* timer() const { return timer_; }
    KitLabel* budgetLine() const { return budget_; }
    QLabel* idleMessage() const { return idleMessage_; }
    KitLabel* todayValue() const { return todayValue_; }
    KitLabel* earnedValue() const { return earnedValue_; }
    QWidget* projectsBlock() const { return projects_; }
    const std::vector<ProjectRowView>& projectRows() const { return rows_; }
    KitLabel* allTime() const { return allTime_; }
    IconButton* fullButton() const { return fullButton_; }
    IconButton* miniButton() const { return miniButton_; }
    IconButton* settingsButton() const { return settingsButton_; }
    FooterButton* newProjectButton() const { return newProject_; }
    FooterButton* quitButton() const { return quit_; }
    // The number of rows of today's projects that show.
    int shownProjectRows() const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void build();
    QWidget* buildLive();
    QWidget* buildIdle();
    QWidget* buildToday();
    QWidget* buildProjects();
    QWidget* buildFooter();
    void scheduleSync();
    void syncRing();
    void syncProjects();

    AppModel& model_;
    Actions actions_;
    bool syncPending_ = false;

    QWidget* pill_ = nullptr;
    PulseDot* stateDot_ = nullptr;
    KitLabel* stateText_ = nullptr;
    IconButton* fullButton_ = nullptr;
    IconButton* miniButton_ = nullptr;
    IconButton* settingsButton_ = nullptr;
    QWidget* live_ = nullptr;
    QWidget* idle_ = nullptr;
    KitLabel* projectName_ = nullptr;
    KitLabel* subline_ = nullptr;
    ProgressRing* ring_ = nullptr;
    QPointer<PauseButton> pause_;
    QPointer<DoneButton> done_;
    KitLabel* timer_ = nullptr;
    KitLabel* budget_ = nullptr;
    KitLabel* idleTitle_ = nullptr;
    QLabel* idleMessage_ = nullptr;
    KitLabel* todayValue_ = nullptr;
    KitLabel* earnedValue_ = nullptr;
    QWidget* projects_ = nullptr;
    std::vector<ProjectRowView> rows_;
    KitLabel* allTime_ = nullptr;
    FooterButton* newProject_ = nullptr;
    FooterButton* quit_ = nullptr;
};

// The transient window that holds the view under the status item. It closes on a click
// outside it; closed() follows every close.
class MenuBarPopover : public QWidget {
    Q_OBJECT
  public:
    // The card's corner radius, and the room around it for the shadow.
    static constexpr int radius = 12;
    static constexpr int shadowMargin = 24;

    // A popup takes the pointer and the keyboard while it shows, and a press outside it closes
    // it. Shown for the tour, it takes neither: the tour's bubble beside it keeps the keyboard and
    // its buttons their clicks.
    enum class Kind { popup, shown };

    MenuBarPopover(AppModel& model, MenuPanelView::Actions actions, Kind kind = Kind::popup,
                   QWidget* parent = nullptr);
    MenuPanelView* view() const { return view_; }
    Kind kind() const { return kind_; }
    // Whether the card has its shadow around it: only where a compositor blends the clear margin
    // with what lies below. Without one the window is the card alone, opaque, rounded by its shape.
    bool composited() const { return composited_; }
    void setComposited(bool composited);
    // The room between the window's edge and the card: the shadow's, or none.
    int margin() const { return composited_ ? shadowMargin : 0; }
    // Where the card sits in the window.
    QRectF cardRect() const;
    // Shows the popover with its top-left corner at `origin` (global coordinates).
    void showAt(const QPoint& origin);

  signals:
    void closed();

  protected:
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void reshape();
    MenuPanelView* view_ = nullptr;
    Kind kind_ = Kind::popup;
    bool composited_ = true;
};
