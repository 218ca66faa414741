#pragma once

// The floating panel every prompt shows in, and the arithmetic that sizes and places it.
// The controller's present() (app_controller.h) uses these; the panel recipe is:
//   PromptPanel* panel = makePanel(slot, title);   // closes the slot's old panel
//   panel->setContentView(fixedHosting(sheet));    // the sheet, at its fitting size
//   present(panel);

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QList>
#include <QWidget>

#include <functional>

class AppController;
class QCloseEvent;
class QScreen;
class QPaintEvent;
class QShowEvent;

// A small titled, closable tool window that floats above other windows, also above a
// full-screen Resolve; it cannot be resized and is not destroyed when closed, so its slot
// keeps it until the next prompt of that slot replaces it.
class PromptPanel : public QWidget {
    Q_OBJECT

public:
    // The initial content rectangle before the content reports its size.
    static constexpr int initialWidth = 380;
    static constexpr int initialHeight = 300;

    explicit PromptPanel(const QString& title, QWidget* parent = nullptr);
    ~PromptPanel() override;

    // The panel's one content view (owned by the panel); replaces an earlier one.
    void setContentView(QWidget* content);
    QWidget* contentView() const { return content_; }
    // Fixes the content size: the panel can no longer be resized.
    void setFixedContentSize(const QSize& size);
    // Why the last save was refused, in one line under the content ("The disk is full"); an
    // empty text hides it. The panel grows by the line, so nothing of the sheet is covered.
    void setProblem(const QString& text);
    QString problem() const;
    // Runs once when the window manager has put its decoration (title bar) around the panel.
    void onceFramed(std::function<void(PromptPanel*)> handler);

signals:
    // After the panel was closed, by any means (close button, cancel, save, replacement).
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    QWidget* content_ = nullptr;
    class ProblemLine* problem_ = nullptr;
    QSize contentSize_;
    std::function<void(PromptPanel*)> framed_;
};

namespace PromptPresenter {

// Shown when the content reports a side under minimumSide.
inline constexpr QSize fallbackSize{440, 520};
inline constexpr int minimumSide = 50;

// The content's fitting size (laid out first), or fallbackSize when either side is under
// minimumSide.
QSize contentSize(QWidget* content);
// The top-left corner of a frame of `frame` size on a screen whose visible area is
// `visible`: centred horizontally and raised above the centre by 8% of the visible height,
// each coordinate rounded to the nearest whole point (halves away from zero); then moved
// inside the visible area where the raise (or the frame's size) would take it out.
QPoint origin(const QRect& visible, const QSize& frame);
// The visible area of the screen a prompt shows on (tests may put their own in its place:
// availableGeometryForTesting in main_window.h).
QRect visibleArea(const QScreen* screen);

// For a prompt the application opens by itself (not at the user's request): presents it when
// no other prompt is open, else once every prompt open now has closed, so that it never covers
// (and takes the keyboard from) a question the user has in front of them. During the launch,
// until its deferred step has opened the welcome panel, it waits for that step first.
void presentInTurn(AppController& controller, PromptPanel* panel);
// Whether `panel` waits for its turn (built, not shown yet); closing it ends the wait.
bool waitsInTurn(const PromptPanel* panel);
// The prompts on screen now, but `except`.
QList<PromptPanel*> openPrompts(const PromptPanel* except = nullptr);

}  // namespace PromptPresenter
