/*
 * Runs one piece of work at a time; starting, waiting and destruction all block until the previous
 * work has ended.
 */
#include "model/full_count_thread.h"

FullCountThread::~FullCountThread() {
    if (thread_.joinable()) thread_.join();
}

void FullCountThread::run(std::function<void()> work) {
    // Assigning to a std::thread that is still joinable would call std::terminate.
    if (thread_.joinable()) thread_.join();
    const auto guarded = [](const std::function<void()>& w) {
        try {
            w();
        } catch (...) {
        }
    };
    try {
        thread_ = std::thread([guarded, work] { guarded(work); });
    } catch (...) {
        guarded(work);  // no thread to be had: the work runs here
    }
}

bool FullCountThread::wait() {
    if (!thread_.joinable()) return false;
    thread_.join();
    return true;
}
