#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

// The pointing-hand cursor over a clickable view. On each hover change the cursor is pushed
// once when the pointer is inside and the flag is on, and the cursor this view pushed is
// popped in every other case; hiding or destroying the view pops it too. A view never
// pushes twice and pops only what it pushed.
class PointerCursor : public QObject {
    Q_OBJECT
public:
    PointerCursor(QWidget* target, bool active);
    ~PointerCursor() override;

    bool active() const { return active_; }
    void setActive(bool active) { active_ = active; }
    bool pushed() const { return pushed_; }

    // The modifier already attached to a widget, if any.
    static PointerCursor* of(QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void hoverChanged(bool inside);
    void pop();

    QPointer<QWidget> target_;
    bool active_;
    bool pushed_ = false;
};

// Gives a widget the pointing-hand cursor (attaching once; later calls set the flag).
PointerCursor* pointer(QWidget* widget, bool active = true);
