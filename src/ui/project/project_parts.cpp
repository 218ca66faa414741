#include "ui/project/project_parts.h"

#include <QBoxLayout>
#include <QContextMenuEvent>
#include <QLayoutItem>
#include <QMouseEvent>
#include <QPainter>

namespace ProjectParts {

KitLabel* label(const QString& text, double size, QFont::Weight weight,
                std::function<QColor()> color, KitFont::Design design, QWidget* parent) {
    return new KitLabel(text, KitFont::font(size, weight, design), std::move(color), parent);
}

QHBoxLayout* row(int spacing, QWidget* parent) {
    auto* l = new QHBoxLayout(parent);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(spacing);
    return l;
}

QVBoxLayout* column(int spacing, QWidget* parent) {
    auto* l = new QVBoxLayout(parent);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(spacing);
    return l;
}

void clear(QBoxLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater(), w->hide();
        if (auto* inner = qobject_cast<QBoxLayout*>(item->layout())) clear(inner);
        delete item;
    }
}

}  // namespace ProjectParts

PaintArea::PaintArea(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_Hover);
}

QSize PaintArea::sizeHint() const {
    if (hint.isValid()) return hint;
    return QWidget::sizeHint();
}

void PaintArea::click() {
    if (onClick) onClick();
}

void PaintArea::paintEvent(QPaintEvent*) {
    if (!paint) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paint(p, QRectF(rect()));
}

void PaintArea::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->pos())) click();
    QWidget::mouseReleaseEvent(event);
}

void PaintArea::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && onDoubleClick) onDoubleClick();
    else QWidget::mouseDoubleClickEvent(event);
}

void PaintArea::contextMenuEvent(QContextMenuEvent* event) {
    if (onContextMenu) {
        event->accept();
        onContextMenu(event->globalPos());
    }
}

void PaintArea::enterEvent(QEnterEvent* event) {
    if (onHover) onHover(true);
    QWidget::enterEvent(event);
}

void PaintArea::leaveEvent(QEvent* event) {
    if (onHover) onHover(false);
    QWidget::leaveEvent(event);
}
