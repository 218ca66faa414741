/*
 * Queues shared pointers under a mutex for a thread, started on first use, that drops them in
 * batches.
 */
#include "model/release_thread.h"

#include <utility>

ReleaseThread::~ReleaseThread() {
    {
        const std::lock_guard lock(mutex_);
        ending_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
}

void ReleaseThread::release(std::shared_ptr<const void> held) {
    if (!held) return;
    {
        const std::lock_guard lock(mutex_);
        if (!thread_.joinable()) {
            try {
                thread_ = std::thread([this] { loop(); });
            } catch (...) {
                return;  // no thread: `held` goes here, as it would have without one
            }
        }
        queued_.push_back(std::move(held));
    }
    wake_.notify_one();
}

void ReleaseThread::loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return ending_ || !queued_.empty(); });
        std::vector<std::shared_ptr<const void>> batch;
        batch.swap(queued_);
        // Destructors run without the lock, so release() never waits for a batch to be freed.
        lock.unlock();
        batch.clear();
        lock.lock();
        // Checked again under the lock, so anything queued while the batch was being freed is
        // dropped before the thread ends.
        if (ending_ && queued_.empty()) return;
    }
}
