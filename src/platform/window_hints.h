#pragma once

// What X11 window managers are told about the application's floating windows (the mini timer,
// the prompts, the popover, the tour panel, the notes), and whether a compositing manager runs.
// Everything here does nothing off X11 (the offscreen platform, Wayland).

#include <QMargins>
#include <QObject>

#include <optional>

class QWindow;

namespace WindowHints {

// Before `window` maps (its first show, or a show after a hide): asks to be on every
// workspace. The request goes in as the sticky state; the workspace property itself is left
// alone before the map, since xfwm4 does not show a window that is mapped with it. Once the
// window is on screen, the workspace request of the EWMH follows (openbox reads only that).
void joinAllWorkspaces(QWindow* window);
// For a window on screen: every workspace (on) or the current one only (off).
void setOnAllWorkspaces(QWindow* window, bool on);

// Before `window` maps: a utility window of its own, above the others, in no task bar or
// pager, and transient for no other window. Qt makes every parentless tool window transient for
// a hidden window of its own; window managers that keep transients with their (hidden) main
// window then never show it.
void floatAlone(QWindow* window);
// Before `window` maps: a fixed-size dialog of its own (as floatAlone) with no maximise or
// minimise buttons: the Motif hints allow only moving and closing, with a border, a title and
// a window menu. Its fixed size (minimum = maximum) is what Qt writes into the size hints.
// (Openbox 3.6 takes the minimise button of a decorated window from no hint but the toolbar and
// menu types, which it then no longer focuses on a click; it keeps it, and draws a greyed
// maximise button beside it.)
void fixedDialog(QWindow* window);
// Before `window` maps: the decoration the window manager will put around it (left, top, right,
// bottom), asked for with _NET_REQUEST_FRAME_EXTENTS once its hints are set, so that it can be
// placed by its whole frame before it shows instead of being moved once framed. Null when no
// window manager answers (within a fraction of a second) or off X11.
QMargins frameExtents(QWindow* window);

}  // namespace WindowHints

// Whether a compositing manager runs on the X screen (someone owns _NET_WM_CM_S<screen>),
// followed as it comes and goes. Off X11 it counts as running: the window system composites.
class CompositorWatch : public QObject {
    Q_OBJECT
  public:
    static CompositorWatch& shared();
    bool running() const;
    // Tests decide: a fixed answer, or none to follow the X server again.
    static void setForTesting(std::optional<bool> running);

  signals:
    void changed(bool running);

  private:
    CompositorWatch();
    ~CompositorWatch() override;
    class Filter;
    void recheck();
    Filter* filter_ = nullptr;
    unsigned int selection_ = 0;
    unsigned int root_ = 0;
    bool running_ = true;
    bool x11_ = false;
};
