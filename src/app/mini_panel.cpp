#include "app/mini_panel.h"

#include "foundation/theme.h"
#include "ui/kit/view_sync.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QWindow>

#include "platform/window_hints.h"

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
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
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
    // Without a compositor the clear corners would show black: the window takes the card's shape.
    followCompositor(this, [this](bool composited) {
        if (composited)
            clearMask();
        else
            setMask(roundedShape(size(), cornerRadius));
    });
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
    // A window of its own: not transient for Qt's hidden leader window, which some window
    // managers take for a hidden main window and then never show the panel.
    WindowHints::floatAlone(windowHandle());
    joinAllWorkspaces(this);
    QWidget::showEvent(event);
}

void joinAllWorkspaces(QWidget* window) {
    if (window) WindowHints::joinAllWorkspaces(window->windowHandle());
}

void setOnAllWorkspaces(QWidget* window, bool on) {
    if (!window || !window->testAttribute(Qt::WA_WState_Created)) return;
    WindowHints::setOnAllWorkspaces(window->windowHandle(), on);
}

QRegion roundedShape(const QSize& size, double radius) {
    QPainterPath path;
    path.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), radius, radius);
    return QRegion(path.toFillPolygon().toPolygon());
}

void followCompositor(QWidget* window, std::function<void(bool)> apply) {
    if (!window || !apply) return;
    QObject::connect(&CompositorWatch::shared(), &CompositorWatch::changed, window, apply);
    apply(CompositorWatch::shared().running());
}
