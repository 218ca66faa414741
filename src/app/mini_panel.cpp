#include "app/mini_panel.h"

#include "foundation/theme.h"
#include "ui/kit/view_sync.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace {

// Until the mini timer view is set, the panel shows its card alone.
class MiniCard : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
        painter.fillPath(path, Theme::panel());
        painter.setPen(QPen(Theme::border(), 1));
        painter.drawPath(path);
    }
};

// The X window behind a widget's window now: changing a window's flags can give it a new
// native window, which QWidget::winId() does not always follow.
[[maybe_unused]] xcb_window_t nativeId(QWidget* window) {
    if (QWindow* handle = window->windowHandle()) return static_cast<xcb_window_t>(handle->winId());
    return static_cast<xcb_window_t>(window->winId());
}

}  // namespace

MiniPanel::MiniPanel(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAttribute(Qt::WA_QuitOnClose, false);
    setFixedSize(panelWidth, panelHeight);
    // While the panel is hidden the mini timer does not follow the model.
    holdSyncsWhileHidden(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    content_ = new MiniCard(this);
    content_->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(content_);
}

MiniPanel::~MiniPanel() = default;

void MiniPanel::setContent(QWidget* view) {
    if (!view || view == content_) return;
    layout()->removeWidget(content_);
    content_->deleteLater();
    content_ = view;
    content_->setParent(this);
    layout()->addWidget(content_);
}

void MiniPanel::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        dragging_ = true;
        // The drag is anchored where the button went down, so the panel keeps under the
        // pointer from the first motion on.
        if (onDrag) onDrag();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void MiniPanel::mouseMoveEvent(QMouseEvent* event) {
    if (dragging_ && (event->buttons() & Qt::LeftButton)) {
        if (onDrag) onDrag();
        event->accept();
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void MiniPanel::mouseReleaseEvent(QMouseEvent* event) {
    if (dragging_ && event->button() == Qt::LeftButton) {
        dragging_ = false;
        if (onDragEnd) onDragEnd();
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void MiniPanel::showEvent(QShowEvent* event) {
    joinAllWorkspaces(this);
    QWidget::showEvent(event);
}

void joinAllWorkspaces(QWidget* window) {
#if QT_CONFIG(xcb)
    if (!window || !qGuiApp) return;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11) return;
    xcb_connection_t* connection = x11->connection();
    if (!connection) return;
    static const char name[] = "_NET_WM_DESKTOP";
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, sizeof(name) - 1, name), nullptr);
    if (!reply) return;
    const xcb_atom_t desktop = reply->atom;
    std::free(reply);
    const uint32_t everyDesktop = 0xFFFFFFFF;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, nativeId(window), desktop,
                        XCB_ATOM_CARDINAL, 32, 1, &everyDesktop);
    xcb_flush(connection);
#else
    Q_UNUSED(window);
#endif
}

void setOnAllWorkspaces(QWidget* window, bool on) {
#if QT_CONFIG(xcb)
    if (!window || !qGuiApp || !window->testAttribute(Qt::WA_WState_Created)) return;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11) return;
    xcb_connection_t* connection = x11->connection();
    if (!connection) return;
    auto atom = [connection](const char* name) -> xcb_atom_t {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
        if (!reply) return XCB_ATOM_NONE;
        const xcb_atom_t value = reply->atom;
        std::free(reply);
        return value;
    };
    const xcb_atom_t desktopAtom = atom("_NET_WM_DESKTOP");
    if (desktopAtom == XCB_ATOM_NONE) return;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!screen) return;
    uint32_t desktop = 0xFFFFFFFF;
    if (!on) {
        // Back to the workspace the user is on now.
        const xcb_atom_t currentAtom = atom("_NET_CURRENT_DESKTOP");
        if (currentAtom == XCB_ATOM_NONE) return;
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, screen->root, currentAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
        const bool known = reply && xcb_get_property_value_length(reply) >= 4;
        if (known) desktop = *static_cast<const uint32_t*>(xcb_get_property_value(reply));
        std::free(reply);
        if (!known) {
            // No window manager tells one: the window simply stops claiming every workspace.
            xcb_delete_property(connection, nativeId(window), desktopAtom);
            xcb_flush(connection);
            return;
        }
    }
    const auto id = nativeId(window);
    // A mapped window asks the window manager; the property serves when none runs.
    xcb_client_message_event_t message = {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = desktopAtom;
    message.data.data32[0] = desktop;
    message.data.data32[1] = 1;  // a normal application asks
    xcb_send_event(connection, 0, screen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, desktopAtom, XCB_ATOM_CARDINAL, 32, 1, &desktop);
    xcb_flush(connection);
#else
    Q_UNUSED(window);
    Q_UNUSED(on);
#endif
}
