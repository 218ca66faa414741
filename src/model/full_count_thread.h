#pragma once

// The model's worker for the store's full count of its tallies: one thread at a time, joined
// before the next starts and when the worker goes. Nothing thrown by the work leaves the thread.

#include <functional>
#include <memory>
#include <thread>

class TallyCount;

class FullCountThread {
public:
    FullCountThread() = default;
    ~FullCountThread();
    FullCountThread(const FullCountThread&) = delete;
    FullCountThread& operator=(const FullCountThread&) = delete;

    // Runs `work` on a new thread, after the one before has ended.
    void run(std::function<void()> work);
    // Waits for the work that runs; false when none was running on a thread of its own.
    bool wait();

private:
    std::thread thread_;
};

// A full count begun on a thread of its own before the model exists (at launch, while the
// application starts); the model's first refresh takes it as it takes its own.
struct StartedCount {
    std::shared_ptr<TallyCount> count;
    std::unique_ptr<FullCountThread> thread;
};
