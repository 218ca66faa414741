#include "ui/project/project_parts.h"

#include "foundation/theme.h"
#include "store/extras.h"
#include "ui/kit/kit_layout.h"
#include "ui/kit/kit_paint.h"
#include "ui/kit/symbols.h"

#include <QBoxLayout>
#include <QContextMenuEvent>
#include <QLayoutItem>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace ProjectParts {

KitLabel* label(const QString& text, double size, QFont::Weight weight, std::function<QColor()> color,
                KitFont::Design design, QWidget* parent) {
    return new KitLabel(text, KitFont::font(size, weight, design), std::move(color), parent);
}

QHBoxLayout* row(int spacing, QWidget* parent) { return KitLayout::hbox(spacing, parent); }

QVBoxLayout* column(int spacing, QWidget* parent) { return KitLayout::vbox(spacing, parent); }

void clear(QBoxLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // Later: the widget may be the one whose click is being handled.
            w->hide();
            w->deleteLater();
        }
        if (auto* inner = qobject_cast<QBoxLayout*>(item->layout())) clear(inner);
        delete item;
    }
}

PaintArea* dot(QColor color, int size, QWidget* parent) {
    auto* a = new PaintArea(parent);
    a->setFixedSize(size, size);
    a->paint = [color](QPainter& p, const QRectF& r) {
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(r);
    };
    return a;
}

PaintArea* rule(QWidget* parent) {
    auto* a = new PaintArea(parent);
    a->setFixedHeight(1);
    a->paint = [](QPainter& p, const QRectF& r) { p.fillRect(r, Theme::line()); };
    return a;
}

PaintArea* chevron(bool open, double pointSize, int box, QWidget* parent) {
    auto* a = new PaintArea(parent);
    a->setFixedSize(box, box);
    a->paint = [open, pointSize](QPainter& p, const QRectF& r) {
        p.translate(r.center());
        if (!open) p.rotate(-90);
        Symbols::draw(p, QRectF(-r.width() / 2, -r.height() / 2, r.width(), r.height()),
                      QStringLiteral("chevron.down"), pointSize, Theme::dim(), true);
    };
    return a;
}

PaintArea* kindTile(ExtraKind kind, int side, double radius, double iconSize, QWidget* parent) {
    auto* a = new PaintArea(parent);
    a->setFixedSize(side, side);
    a->paint = [kind, radius, iconSize](QPainter& p, const QRectF& r) {
        p.fillPath(KitPaint::continuousRect(r, radius), KitPaint::faded(color(kind), 0.16));
        Symbols::draw(p, r, icon(kind), iconSize, color(kind), true);
    };
    return a;
}

PaintArea* bar(double fraction, std::function<QColor()> fill, int height, double minFill, QWidget* parent) {
    auto* a = new PaintArea(parent);
    a->setFixedHeight(height);
    const double f = std::clamp(fraction, 0.0, 1.0);
    a->paint = [f, fill = std::move(fill), minFill](QPainter& p, const QRectF& r) {
        p.fillPath(KitPaint::capsule(r), Theme::raised());
        if (!(f > 0) && !(minFill > 0)) return;
        const double w = std::max(r.width() * f, minFill);
        p.fillPath(KitPaint::capsule(QRectF(r.left(), r.top(), w, r.height())), fill());
    };
    return a;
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
    if (event->button() == Qt::LeftButton && onDoubleClick)
        onDoubleClick();
    else
        QWidget::mouseDoubleClickEvent(event);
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
