#include "app/mini_panel.h"

#include "foundation/theme.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>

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

}  // namespace

MiniPanel::MiniPanel(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAttribute(Qt::WA_QuitOnClose, false);
    setFixedSize(panelWidth, panelHeight);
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
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window->winId()), desktop,
                        XCB_ATOM_CARDINAL, 32, 1, &everyDesktop);
    xcb_flush(connection);
#else
    Q_UNUSED(window);
#endif
}
