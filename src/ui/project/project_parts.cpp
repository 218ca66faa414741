/*
 * Builds the small painted widgets and layouts that cards are put together from, and implements
 * PaintArea, the widget behind the painted ones. A factory sizes a PaintArea and stores a lambda
 * in its paint field; paintEvent runs that lambda with an antialiased painter, while mouse, hover
 * and context menu events run the other stored functions. Theme colours are asked for during
 * painting, so a repaint picks up the current ones. A bar keeps its fraction in dynamic
 * properties, which lets setBarFraction change it later and decide whether a repaint is
 * worthwhile.
 */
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
#include <cmath>

namespace ProjectParts {

KitLabel* label(const QString& text, double size, QFont::Weight weight, std::function<QColor()> color,
                KitFont::Design design, QWidget* parent) {
    return new KitLabel(text, KitFont::font(size, weight, design), std::move(color), parent);
}

QHBoxLayout* row(int spacing, QWidget* parent) { return KitLayout::hbox(spacing, parent); }

QVBoxLayout* column(int spacing, QWidget* parent) { return KitLayout::vbox(spacing, parent); }

// takeAt hands over the item, so index 0 is read until the layout is empty. Deleting a widget's
// item leaves the widget itself alive, hence the separate deleteLater. A nested box layout is its
// own item: it is emptied first and then goes with the delete below.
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
        // With the origin at the centre the rotation turns the symbol in place, so the rectangle
        // is given around (0, 0). Minus 90 degrees turns the downward chevron to the right.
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

namespace {
const char* const barFractionKey = "barFraction";
const char* const barPaintedKey = "barPainted";  // the fraction of the last paint
}  // namespace

PaintArea* bar(double fraction, std::function<QColor()> fill, int height, double minFill, QWidget* parent) {
    auto* a = new PaintArea(parent);
    a->setFixedHeight(height);
    a->setProperty(barFractionKey, std::clamp(fraction, 0.0, 1.0));
    // The fraction is read from the property at each paint, so a change needs no new lambda. The
    // lambda is stored in a itself, which keeps the captured pointer valid whenever paintEvent
    // runs it.
    a->paint = [a, fill = std::move(fill), minFill](QPainter& p, const QRectF& r) {
        const double f = a->property(barFractionKey).toDouble();
        a->setProperty(barPaintedKey, f);
        p.fillPath(KitPaint::capsule(r), Theme::raised());
        if (!(f > 0) && !(minFill > 0)) return;
        const double w = std::max(r.width() * f, minFill);
        p.fillPath(KitPaint::capsule(QRectF(r.left(), r.top(), w, r.height())), fill());
    };
    return a;
}

void setBarFraction(PaintArea* bar, double fraction) {
    if (!bar) return;
    const double f = std::clamp(fraction, 0.0, 1.0);
    if (f == bar->property(barFractionKey).toDouble()) return;
    bar->setProperty(barFractionKey, f);
    const QVariant painted = bar->property(barPaintedKey);
    if (!painted.isValid()) return;  // not painted yet: its first paint shows the fraction
    // The comparison is with the last painted fraction, not the last one set, so small steps add
    // up until they show. For a bar 200 wide at a device ratio of 2, going from 0.5 to 0.5001
    // moves the edge by 0.04 device pixels and paints nothing.
    const double before = painted.toDouble();
    // Under a sixteenth of a device pixel the antialiased edge moves by at most 16 of 255
    // levels; crossing zero always shows.
    const double moved = std::abs(f - before) * bar->width() * bar->devicePixelRatioF();
    if (moved >= 1.0 / 16 || (f > 0) != (before > 0)) bar->update();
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
    // The base class ignores the event, so Qt offers it to the parent next. That is how a release
    // on a chevron without onClick reaches the clickable area around it.
    QWidget::mouseReleaseEvent(event);
}

// Qt sends a second release after the double click, so onClick, if set, runs for both releases in
// addition to onDoubleClick.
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
