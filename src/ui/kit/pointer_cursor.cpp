/*
 * Shows a pointing hand over a widget by filtering its enter, leave and hide events. Qt keeps
 * override cursors on one stack for the whole application, so each push here must be matched by
 * exactly one pop; pushed_ keeps that balance. The object is a child of its target and goes away
 * with it.
 */
#include "ui/kit/pointer_cursor.h"

#include <QEvent>
#include <QGuiApplication>

PointerCursor::PointerCursor(QWidget* target, bool active)
    : QObject(target), target_(target), active_(active) {
    target->installEventFilter(this);
}

PointerCursor::~PointerCursor() { pop(); }

PointerCursor* PointerCursor::of(QWidget* widget) {
    // Direct children only, so a modifier attached to a nested widget is not taken for this
    // widget's own.
    return widget ? widget->findChild<PointerCursor*>(QString(), Qt::FindDirectChildrenOnly)
                  : nullptr;
}

void PointerCursor::hoverChanged(bool inside) {
    if (inside && active_) {
        if (!pushed_) {
            QGuiApplication::setOverrideCursor(Qt::PointingHandCursor);
            pushed_ = true;
        }
        return;
    }
    pop();
}

void PointerCursor::pop() {
    if (!pushed_) return;
    QGuiApplication::restoreOverrideCursor();
    pushed_ = false;
}

bool PointerCursor::eventFilter(QObject* watched, QEvent* event) {
    if (watched == target_) {
        switch (event->type()) {
            case QEvent::Enter:
                hoverChanged(true);
                break;
            case QEvent::Leave:
                hoverChanged(false);
                break;
            case QEvent::Hide:
                pop();
                break;
            default:
                break;
        }
    }
    // The event is passed on, so the widget still handles its own hover.
    return QObject::eventFilter(watched, event);
}

PointerCursor* pointer(QWidget* widget, bool active) {
    if (!widget) return nullptr;
    if (PointerCursor* existing = PointerCursor::of(widget)) {
        // This only sets the flag; a hand already pushed stays until the next enter, leave or
        // hide.
        existing->setActive(active);
        return existing;
    }
    return new PointerCursor(widget, active);
}
