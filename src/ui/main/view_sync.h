#pragma once

// Coalesces the model's change signals into one sync() on the next event-loop turn, so a
// view re-reads the model once however many properties one action assigned.

#include <QObject>
#include <QTimer>

#include <functional>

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
        queued_ = true;
        QTimer::singleShot(0, this, [this] {
            queued_ = false;
            if (sync_) sync_();
        });
    }

    bool queued() const { return queued_; }

private:
    std::function<void()> sync_;
    bool queued_ = false;
};
