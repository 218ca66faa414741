#pragma once

// The mini timer's floating panel: no title bar, above other windows (also above a
// full-screen Resolve), shown without taking the focus from the user's application, and
// still able to take the keyboard when clicked. It hosts the mini timer view; a press
// and drag anywhere on it moves it.

#include <QRegion>
#include <QWidget>

#include <functional>

class MiniPanel : public QWidget {
    Q_OBJECT

public:
    static constexpr int panelWidth = 230;
    static constexpr int panelHeight = 96;
    // The card's corners; without a compositor they are the window's shape.
    static constexpr double cornerRadius = 12;

    explicit MiniPanel(QWidget* parent = nullptr);
    ~MiniPanel() override;

    // The area the mini timer view fills.
    QWidget* contentArea() const { return content_; }
    void setContent(QWidget* view);

    // Called while the panel is dragged and when the drag ends.
    std::function<void()> onDrag;
    std::function<void()> onDragEnd;

protected:
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QWidget* content_ = nullptr;
    bool dragging_ = false;
};

// Asks the window manager to show the window on every workspace (call it before an X11
// window is mapped, as showEvent is). Does nothing on other platforms.
void joinAllWorkspaces(QWidget* window);
// The same for a window already on screen: asks the window manager to show it on every
// workspace (on) or only on the current one (off). Does nothing on other platforms.
void setOnAllWorkspaces(QWidget* window, bool on);
// A rounded rectangle of `size` as a window shape (no antialiasing: the edge is whole pixels).
QRegion roundedShape(const QSize& size, double radius);
// Calls `apply` with whether a compositing manager runs, now and at every change, while
// `window` lives: a window with clear parts draws them opaque (or shapes itself) without one.
void followCompositor(QWidget* window, std::function<void(bool composited)> apply);
