#pragma once

// Motion held on a clock the test sets: animations move only when a test sets their time, so a
// slow machine's wall clock cannot run one to its end between two looks.

#include <QAnimationDriver>
#include <QCoreApplication>
#include <QEvent>
#include <QVariantAnimation>

class HeldAnimationClock : public QAnimationDriver {
public:
    HeldAnimationClock() { install(); }
    ~HeldAnimationClock() override { uninstall(); }
    qint64 elapsed() const override { return 0; }
};

// Runs every animation under root to its end, until none is left running.
inline void runToEnd(QObject* root) {
    for (int round = 0; round < 5; ++round) {
        // A motion starts once the frame it was asked in is painted (a posted event).
        QCoreApplication::sendPostedEvents();
        bool any = false;
        for (QVariantAnimation* a : root->findChildren<QVariantAnimation*>()) {
            if (a->state() != QAbstractAnimation::Running) continue;
            any = true;
            a->setCurrentTime(a->duration());
        }
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!any) return;
    }
}
