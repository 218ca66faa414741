#pragma once

#include "ui/kit/animations.h"

#include <QApplication>
#include <QEnterEvent>
#include <QEvent>
#include <QWidget>

#include <gtest/gtest.h>

// Kit tests run with animations off, so every animated change lands at once.
class KitTest : public ::testing::Test {
protected:
    void SetUp() override { Animations::setEnabled(false); }
    void TearDown() override { Animations::setEnabled(true); }
};

namespace KitTestUtil {

// The pointer entering and leaving a widget, as the window system reports it.
inline void enter(QWidget* w) {
    const QPointF p(w->width() / 2.0, w->height() / 2.0);
    QEnterEvent e(p, w->mapTo(w->window(), p), w->mapToGlobal(p));
    QApplication::sendEvent(w, &e);
}

inline void leave(QWidget* w) {
    QEvent e(QEvent::Leave);
    QApplication::sendEvent(w, &e);
}

}  // namespace KitTestUtil
