#pragma once

// The main window's frame: the window itself, its menu bar and the page area that hosts
// the main view. Closing it is decided by its delegate (the controller).

#include <QMainWindow>
#include <QRect>
#include <QString>

#include <functional>
#include <optional>

class QTimer;

class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // The height the in-window menu bar takes above the content (0 for a menu bar the desktop
    // shows elsewhere).
    int menuBarHeight() const;
    // The window size whose content (below the menu bar) is `content`.
    QSize frameForContent(const QSize& content) const;

    // The area the main view fills (an empty page until one is set).
    QWidget* pageArea() const { return page_; }
    // Replaces the page area's content.
    void setPage(QWidget* page);

    // While pinned the window shows on every workspace (applied whenever it is shown).
    void setJoinsAllWorkspaces(bool on) { joinsAllWorkspaces_ = on; }
    bool joinsAllWorkspaces() const { return joinsAllWorkspaces_; }

    // The frame is saved under this name whenever it moves or resizes, and read back by
    // restoreFrame().
    void setAutosaveName(const QString& name);
    const QString& autosaveName() const { return autosaveName_; }
    // Applies a frame saved in an earlier run; false when there is none.
    bool restoreFrame();
    // Limits the minimum size, the size and the position to the available geometry of the
    // screen the window is on, so that all of it, title bar included, can be seen.
    void fitToScreen();
    // Saves the frame now (a delayed save is otherwise pending after a move or resize).
    void saveFrame();
    // The frame saved under the name, if any.
    static std::optional<QRect> savedFrame(const QString& name);
    // The preferences key of a saved frame.
    static QString frameKey(const QString& name);

protected:
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void scheduleSave();

    QWidget* page_ = nullptr;
    QString autosaveName_;
    QTimer* saveTimer_ = nullptr;
    bool restoring_ = false;
    bool joinsAllWorkspaces_ = false;
    bool fitWhenFramed_ = false;
};

// The available geometry (without panels and docks) of the screen a window with this frame
// opens on: the one it overlaps most, else (also for an empty frame) the primary screen.
// Empty without any screen.
QRect availableGeometryFor(const QRect& frame);
// Tests put a screen of their own size in place of the real ones here (empty: the real ones).
extern std::function<QRect(const QRect& frame)> availableGeometryForTesting;
// The frame made to fit into `area`: no larger than it, then moved inside it. An empty area
// leaves the frame as it is.
QRect fitFrameInto(const QRect& frame, const QRect& area);
