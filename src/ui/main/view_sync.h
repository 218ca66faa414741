#pragma once

// Coalesces the model's change signals into one sync() on the next event-loop turn, so a
// view re-reads the model once however many properties one action assigned.
//
// A window can ask its views to rest while it is hidden (holdSyncsWhileHidden): a sync that
// falls due then waits, and runs when the window shows again, before its first frame.

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariant>
#include <QWidget>

#include <functional>

// Marks a window whose views do not sync while it is hidden.
inline void holdSyncsWhileHidden(QWidget* window) {
    if (window) window->setProperty("holdSyncsWhileHidden", true);
}

class SyncQueue : public QObject {
public:
    // Connects `source`'s changed() signal (any QObject with one) to one queued `sync`.
    template <typename Model>
    SyncQueue(Model* source, QObject* owner, std::function<void()> sync)
        : QObject(owner), sync_(std::move(sync)) {
        if (source) QObject::connect(source, &Model::changed, this, [this] { request(); });
    }

    void request() {
        if (queued_) return;
        // A view moved to another window meanwhile follows that one.
        // (Cheaper than asking restingWindow(): every assignment of the model comes here.)
        if (held_ && watched_ && !watched_->isVisible() && ownerWindow() == watched_) return;
        held_ = false;
        queued_ = true;
        QTimer::singleShot(0, this, [this] {
            queued_ = false;
            run();
        });
    }

    bool queued() const { return queued_; }
    // A sync waits for the owner's window to show.
    bool held() const { return held_; }
    // True during the sync that catches up as the window shows: what changed meanwhile was
    // never seen, so the view shows it as it is now rather than moving to it.
    bool catchingUp() const { return catchingUp_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (held_ && watched == watched_ && event->type() == QEvent::Show) {
            held_ = false;
            catchingUp_ = true;
            run();
            catchingUp_ = false;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* ownerWindow() const {
        auto* owner = qobject_cast<QWidget*>(parent());
        return owner ? owner->window() : nullptr;
    }

    // The owner's window when it is one that holds its views' syncs and is hidden now.
    QWidget* restingWindow() const {
        QWidget* window = ownerWindow();
        if (!window || window->isVisible() || !window->property("holdSyncsWhileHidden").toBool()) return nullptr;
        return window;
    }

    void run() {
        if (QWidget* window = restingWindow()) {
            held_ = true;
            if (watched_ != window) {
                if (watched_) watched_->removeEventFilter(this);
                watched_ = window;
                window->installEventFilter(this);
            }
            return;
        }
        if (sync_) sync_();
    }

    std::function<void()> sync_;
    bool queued_ = false;
    bool held_ = false;
    bool catchingUp_ = false;
    QPointer<QWidget> watched_;
};
