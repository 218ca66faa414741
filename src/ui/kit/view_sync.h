#pragma once

// Coalesces the model's change signals into one sync() on the next event-loop turn, so a
// view re-reads the model once however many properties one action assigned.
//
// A window, or a page of one, can ask its views to rest while it is hidden
// (holdSyncsWhileHidden): a sync that falls due then waits, and runs when it shows again,
// before its first frame.

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariant>
#include <QWidget>

#include <functional>

// Marks a window or page whose views do not sync while it is hidden.
inline void holdSyncsWhileHidden(QWidget* widget) {
    if (widget) widget->setProperty("holdSyncsWhileHidden", true);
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
        // A view moved to another window or page meanwhile follows that one.
        // (Cheaper than asking restingHolder(): every assignment of the model comes here.)
        if (held_ && watched_ && !watched_->isVisible() && holds(watched_)) return;
        held_ = false;
        queued_ = true;
        QTimer::singleShot(0, this, [this] {
            queued_ = false;
            run();
        });
    }

    bool queued() const { return queued_; }
    // A sync waits for the owner's window or page to show.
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
    QWidget* owner() const { return qobject_cast<QWidget*>(parent()); }

    // True when `holder` is the owner or holds it in the same window.
    bool holds(QWidget* holder) const {
        QWidget* view = owner();
        return view && (holder == view || holder->isAncestorOf(view));
    }

    // The nearest of the owner, its pages and its window that holds its views' syncs and is
    // hidden now (a page is hidden also while its window is).
    QWidget* restingHolder() const {
        for (QWidget* w = owner(); w; w = w->isWindow() ? nullptr : w->parentWidget()) {
            if (!w->isVisible() && w->property("holdSyncsWhileHidden").toBool()) return w;
        }
        return nullptr;
    }

    void run() {
        if (QWidget* holder = restingHolder()) {
            held_ = true;
            if (watched_ != holder) {
                if (watched_) watched_->removeEventFilter(this);
                watched_ = holder;
                holder->installEventFilter(this);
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
