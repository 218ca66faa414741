#pragma once

// The mini timer: a 230 × 96 card with the live state, the running clock and one line about
// the live project, the pause (or reopen) button and the way back to the full window.
// Dragging it is reported to the controller, which moves the panel.

#include "model/menu_entry.h"
#include "ui/kit/press_style.h"

#include <QPixmap>
#include <QWidget>

#include <array>

class AppModel;
class DoneButton;
class KitLabel;
class PauseButton;
class PulseDot;
class SyncQueue;

// The info line: the banner's title while one is up, else the live project (with its
// revision label) or the tracker's message.
QString miniInfoLine(const AppModel& model);

// The way back to the full window: the symbol alone, brighter while hovered.
class MiniFullButton : public PressStyle {
    Q_OBJECT
  public:
    explicit MiniFullButton(std::function<void()> action, QWidget* parent = nullptr);

  protected:
    void drawButton(QPainter& p, const QRectF& frame) override;
};

class MiniView : public QWidget {
public:
    explicit MiniView(AppModel* model, QWidget* parent = nullptr);

    void sync();
    std::vector<MenuEntry> contextMenu();
    QString stateText() const;
    QString clockText() const;
    QString infoText() const;
    QString pillText() const;  // empty when hidden
    PauseButton* pauseButton() const { return pause_; }
    DoneButton* doneButton() const { return done_; }
    MiniFullButton* fullButton() const { return full_; }
    bool pauseShown() const;
    bool doneShown() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    AppModel* model_;
    SyncQueue* queue_ = nullptr;
    QString project_;
    PulseDot* dot_ = nullptr;
    KitLabel* state_ = nullptr;
    PauseButton* pause_ = nullptr;
    DoneButton* done_ = nullptr;
    MiniFullButton* full_ = nullptr;
    KitLabel* clock_ = nullptr;
    KitLabel* info_ = nullptr;
    KitLabel* pill_ = nullptr;
    QPixmap card_;  // the card's background as last drawn
    std::array<QColor, 3> cardColors_;
    QPointF pressAt_;
    bool pressed_ = false;
    bool dragging_ = false;
};
