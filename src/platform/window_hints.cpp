/*
 * Talks to the X server through Qt's own connection to set window manager hints, ask for
 * workspaces, measure window frames and follow the compositing manager. The window functions need
 * a QWindow whose platform window exists, and do nothing, or return empty margins, without one or
 * away from X11. Hints are written straight into window properties, while workspace changes go as
 * messages to the root window for the window manager to act on. CompositorWatch learns of
 * selection changes through a native event filter, reads the owner again from the event loop and
 * emits a signal when the answer differs.
 */
#include "platform/window_hints.h"
#include "platform/x_connection.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <cstdlib>
#include <vector>

namespace {

// Null without an application object or when Qt runs on another platform than X11. Callers take
// null as the sign to do nothing.
xcb_connection_t* x11Connection() {
    if (!qGuiApp) return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atom(xcb_connection_t* c, const char* name) { return xAtom(c, name); }

xcb_screen_t* firstScreen(xcb_connection_t* c) { return xcb_setup_roots_iterator(xcb_get_setup(c)).data; }

// The X window of a created QWindow, or none.
xcb_window_t idOf(QWindow* window) {
    // The handle is tested first because winId() would otherwise create the native window as a
    // side effect.
    if (!window || !window->handle()) return XCB_WINDOW_NONE;
    return static_cast<xcb_window_t>(window->winId());
}

std::vector<xcb_atom_t> atomList(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property) {
    std::vector<xcb_atom_t> atoms;
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, property, XCB_ATOM_ATOM, 0, 1024), nullptr);
    // A missing property or one of another type gives an empty list. The value length is in bytes,
    // so 12 bytes make three atoms.
    if (reply && reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
        const auto* data = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        atoms.assign(data, data + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return atoms;
}

// Adds states to a window that is not mapped yet; Qt merges its own into what it finds there.
void addStates(xcb_connection_t* c, xcb_window_t w, std::initializer_list<const char*> names) {
    const xcb_atom_t property = atom(c, "_NET_WM_STATE");
    if (property == XCB_ATOM_NONE) return;
    // The write below replaces the whole property, so the present states are read first and
    // carried over; leaving this out would drop them.
    std::vector<xcb_atom_t> atoms = atomList(c, w, property);
    for (const char* name : names) {
        const xcb_atom_t a = atom(c, name);
        if (a != XCB_ATOM_NONE && std::find(atoms.begin(), atoms.end(), a) == atoms.end()) atoms.push_back(a);
    }
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, property, XCB_ATOM_ATOM, 32, uint32_t(atoms.size()),
                        atoms.data());
}

void setWindowType(xcb_connection_t* c, xcb_window_t w, const char* type) {
    const xcb_atom_t property = atom(c, "_NET_WM_WINDOW_TYPE");
    if (property == XCB_ATOM_NONE) return;
    // Qt's own extra type for frameless windows stays; the normal type follows as the fallback.
    const xcb_atom_t kdeOverride = atom(c, "_KDE_NET_WM_WINDOW_TYPE_OVERRIDE");
    // Read before the property is replaced, since the override type can only be kept if it was
    // there.
    const std::vector<xcb_atom_t> before = atomList(c, w, property);
    // Order matters: a window manager takes the first type it knows, so the wanted one leads and
    // the normal type comes last.
    std::vector<xcb_atom_t> atoms{atom(c, type)};
    if (std::find(before.begin(), before.end(), kdeOverride) != before.end()) atoms.push_back(kdeOverride);
    atoms.push_back(atom(c, "_NET_WM_WINDOW_TYPE_NORMAL"));
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, property, XCB_ATOM_ATOM, 32, uint32_t(atoms.size()),
                        atoms.data());
}

// Asks the window manager to move a window to a workspace counted from 0; 0xFFFFFFFF stands for
// all of them. The message goes to the root window with the substructure masks, which is how the
// window manager receives it. It is only queued here, so callers flush.
void requestDesktop(xcb_connection_t* c, xcb_window_t w, uint32_t desktop) {
    const xcb_atom_t desktopAtom = atom(c, "_NET_WM_DESKTOP");
    xcb_screen_t* screen = firstScreen(c);
    if (desktopAtom == XCB_ATOM_NONE || !screen) return;
    xcb_client_message_event_t message = {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = w;
    message.type = desktopAtom;
    message.data.data32[0] = desktop;
    message.data.data32[1] = 1;  // a normal application asks
    xcb_send_event(c, 0, screen->root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
}

// Sends the workspace request once the window it watches is on screen, after each show.
class OnScreenRequest : public QObject {
  public:
    // The window is the parent, so the filter is destroyed along with it.
    explicit OnScreenRequest(QWindow* window) : QObject(window) { window->installEventFilter(this); }
    void arm() { armed_ = true; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (armed_ && event->type() == QEvent::Expose) {
            auto* window = static_cast<QWindow*>(watched);
            xcb_connection_t* c = x11Connection();
            // Expose also arrives when a window stops being visible, hence the isExposed() test.
            // The flag stays set until a request is really sent, and clearing it then keeps later
            // exposes from sending more.
            if (c && window->isExposed()) {
                armed_ = false;
                requestDesktop(c, idOf(window), 0xFFFFFFFF);
                xcb_flush(c);
            }
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    bool armed_ = false;
};

}  // namespace

namespace WindowHints {

void joinAllWorkspaces(QWindow* window) {
    xcb_connection_t* c = x11Connection();
    const xcb_window_t w = idOf(window);
    if (!c || w == XCB_WINDOW_NONE) return;
    addStates(c, w, {"_NET_WM_STATE_STICKY"});
    auto* request = window->findChild<OnScreenRequest*>(QString(), Qt::FindDirectChildrenOnly);
    if (!request) request = new OnScreenRequest(window);
    request->arm();
    xcb_flush(c);
}

// Unlike a state written before the window is shown, this asks the window manager, so it suits a
// window already on screen. Switching off needs a target: with the user on workspace 2, the
// request carries 2.
void setOnAllWorkspaces(QWindow* window, bool on) {
    xcb_connection_t* c = x11Connection();
    const xcb_window_t w = idOf(window);
    if (!c || w == XCB_WINDOW_NONE) return;
    const xcb_atom_t desktopAtom = atom(c, "_NET_WM_DESKTOP");
    xcb_screen_t* screen = firstScreen(c);
    if (desktopAtom == XCB_ATOM_NONE || !screen) return;
    uint32_t desktop = 0xFFFFFFFF;
    if (!on) {
        // Back to the workspace the user is on now.
        const xcb_atom_t currentAtom = atom(c, "_NET_CURRENT_DESKTOP");
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            c, xcb_get_property(c, 0, screen->root, currentAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
        // The reply is null on failure and has no bytes when the property is missing; both count
        // as unknown and must not be read.
        const bool known = reply && xcb_get_property_value_length(reply) >= 4;
        if (known) desktop = *static_cast<const uint32_t*>(xcb_get_property_value(reply));
        std::free(reply);
        if (!known) {
            // No window manager tells one: the window simply stops claiming every workspace.
            xcb_delete_property(c, w, desktopAtom);
            xcb_flush(c);
            return;
        }
    }
    requestDesktop(c, w, desktop);
    xcb_flush(c);
}

void floatAlone(QWindow* window) {
    xcb_connection_t* c = x11Connection();
    const xcb_window_t w = idOf(window);
    if (!c || w == XCB_WINDOW_NONE) return;
    setWindowType(c, w, "_NET_WM_WINDOW_TYPE_UTILITY");
    addStates(c, w, {"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"});
    // With no transient owner named, the window manager does not tie this window to another one.
    xcb_delete_property(c, w, XCB_ATOM_WM_TRANSIENT_FOR);
    xcb_flush(c);
}

void fixedDialog(QWindow* window) {
    xcb_connection_t* c = x11Connection();
    const xcb_window_t w = idOf(window);
    if (!c || w == XCB_WINDOW_NONE) return;
    // A utility window: a dialog that belongs to no window on screen, and that is in no task bar,
    // must never be minimised (nothing would bring it back); xfwm4 offers no minimising for it.
    setWindowType(c, w, "_NET_WM_WINDOW_TYPE_UTILITY");
    addStates(c, w, {"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"});
    // Motif hints: functions and decorations given; move and close only; border, title, menu.
    const xcb_atom_t motif = atom(c, "_MOTIF_WM_HINTS");
    if (motif != XCB_ATOM_NONE) {
        // The fields come to 3 (functions and decorations are given), 36 (move 4, close 32) and 26
        // (border 2, title 8, menu 16). The last two, input mode and status, are not flagged as
        // given.
        const uint32_t hints[5] = {1u | 2u, 4u | 32u, 2u | 8u | 16u, 0, 0};
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, motif, motif, 32, 5, hints);
    }
    xcb_flush(c);
}

// Gives the sizes of the window manager's frame around the window, or empty margins when they
// cannot be learnt. It may block the calling thread while it polls for the answer.
QMargins frameExtents(QWindow* window) {
    xcb_connection_t* c = x11Connection();
    const xcb_window_t w = idOf(window);
    xcb_screen_t* screen = c ? firstScreen(c) : nullptr;
    if (!c || w == XCB_WINDOW_NONE || !screen) return {};
    const xcb_atom_t request = atom(c, "_NET_REQUEST_FRAME_EXTENTS");
    const xcb_atom_t extents = atom(c, "_NET_FRAME_EXTENTS");
    // A window manager that does not list the request would not answer it, so leaving here saves
    // the whole polling time.
    const std::vector<xcb_atom_t> supported = atomList(c, screen->root, atom(c, "_NET_SUPPORTED"));
    if (request == XCB_ATOM_NONE || extents == XCB_ATOM_NONE ||
        std::find(supported.begin(), supported.end(), request) == supported.end())
        return {};
    auto read = [&]() -> std::optional<QMargins> {
        xcb_get_property_reply_t* reply =
            xcb_get_property_reply(c, xcb_get_property(c, 0, w, extents, XCB_ATOM_CARDINAL, 0, 4), nullptr);
        std::optional<QMargins> found;
        // Four 32-bit values take 16 bytes. QMargins wants left, top, right, bottom, so a property
        // of 1, 2, 24, 4 becomes QMargins(1, 24, 2, 4).
        if (reply && reply->format == 32 && xcb_get_property_value_length(reply) >= 16) {
            const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(reply));
            // The property is left, right, top, bottom.
            found = QMargins(int(v[0]), int(v[2]), int(v[1]), int(v[3]));
        }
        std::free(reply);
        return found;
    };
    if (const std::optional<QMargins> known = read()) return *known;
    xcb_client_message_event_t message = {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = w;
    message.type = request;
    xcb_send_event(c, 0, screen->root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(c);
    // The window manager answers at once when it runs; a busy or absent one is not waited for.
    for (int i = 0; i < 40; ++i) {
        // Forty reads with 5 ms pauses limit the wait to about 200 ms plus the round trips to the
        // server.
        if (const std::optional<QMargins> answer = read()) return *answer;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return {};
}

}  // namespace WindowHints

// ---- the compositing manager ----

namespace {
// Overrides the real state while it holds a value; none lets the real state count again.
std::optional<bool> runningForTesting;
}

// Sees the application's native events and picks out owner changes of the compositor's selection.
// It returns false throughout, so Qt still handles the events itself.
class CompositorWatch::Filter : public QAbstractNativeEventFilter {
  public:
    explicit Filter(CompositorWatch* watch) : watch_(watch) {}
    uint8_t firstEvent = 0;
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t" || !firstEvent) return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // The server assigns extension event numbers at run time, so the offset is added to the
        // base it reported. The mask removes the top bit, which marks events sent by another
        // client.
        if ((event->response_type & 0x7f) == firstEvent + XCB_XFIXES_SELECTION_NOTIFY) {
            const auto* notify = reinterpret_cast<const xcb_xfixes_selection_notify_event_t*>(event);
            if (notify->selection == watch_->selection_) {
                QPointer<CompositorWatch> watch(watch_);
                // Not inside Qt's event dispatch: the recheck asks the server.
                QMetaObject::invokeMethod(watch_, [watch] { if (watch) watch->recheck(); }, Qt::QueuedConnection);
            }
        }
        return false;
    }

  private:
    CompositorWatch* watch_;
};

// Created on first use and not deleted here. The first call must come after the QGuiApplication
// exists, because the constructor gives up without a connection and is not run again.
CompositorWatch& CompositorWatch::shared() {
    static CompositorWatch* watch = new CompositorWatch;
    return *watch;
}

CompositorWatch::CompositorWatch() {
    xcb_connection_t* c = x11Connection();
    if (!c) return;
    // The first screen, the one Qt's windows show on.
    const int number = 0;
    const xcb_screen_t* screen = firstScreen(c);
    if (!screen) return;
    x11_ = true;
    root_ = screen->root;
    // For screen 0 this is "_NET_WM_CM_S0", the selection a compositing manager owns while it
    // runs.
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(number);
    selection_ = atom(c, name.constData());
    const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(c, &xcb_xfixes_id);
    if (xfixes && xfixes->present) {
        // XFixes expects a client to state its version before other requests. The answer is not
        // used, so its reply is discarded.
        xcb_discard_reply(c, xcb_xfixes_query_version(c, 5, 0).sequence);
        filter_ = new Filter(this);
        filter_->firstEvent = xfixes->first_event;
        QCoreApplication::instance()->installNativeEventFilter(filter_);
        // Destroyed windows and closed clients are watched too, so a compositor that crashes is
        // noticed like one that hands over the selection.
        xcb_xfixes_select_selection_input(c, root_, selection_,
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                              XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                              XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
        xcb_flush(c);
    }
    // Read after subscribing, so a change in between still arrives as an event.
    recheck();
}

CompositorWatch::~CompositorWatch() {
    // The filter must be taken out before it is deleted, or Qt would call a dangling pointer. The
    // application may already be gone.
    if (filter_ && QCoreApplication::instance()) QCoreApplication::instance()->removeNativeEventFilter(filter_);
    delete filter_;
}

void CompositorWatch::recheck() {
    xcb_connection_t* c = x11Connection();
    if (!x11_ || !c) return;
    xcb_get_selection_owner_reply_t* reply = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection_), nullptr);
    const bool now = reply && reply->owner != XCB_WINDOW_NONE;
    std::free(reply);
    // Several events can report the same state, for instance when one compositor replaces another,
    // so only a difference goes on to the signal.
    if (now == running_) return;
    running_ = now;
    // The real state is still recorded under a test override, but stays silent because running()
    // does not show it.
    if (!runningForTesting) emit changed(running_);
}

bool CompositorWatch::running() const {
    if (runningForTesting) return *runningForTesting;
    return running_;
}

void CompositorWatch::setForTesting(std::optional<bool> running) {
    CompositorWatch& watch = shared();
    // Compares what running() reports before and after the override. With no compositor, setting
    // true emits changed(true), and setting none afterwards emits changed(false).
    const bool before = watch.running();
    runningForTesting = running;
    if (watch.running() != before) emit watch.changed(watch.running());
}
