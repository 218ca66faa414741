#pragma once

// A thread that lets go of large structures handed to it, so that the thread handing them over
// (the interface's, in the middle of a frame) does not wait for their memory to be freed. What
// is handed over must not be used again by anyone but its other owners, and its destructor must
// be safe on any thread (plain data, implicitly shared Qt values).

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class ReleaseThread {
public:
    ReleaseThread() = default;
    // Lets go of whatever is still queued, then ends the thread.
    ~ReleaseThread();
    ReleaseThread(const ReleaseThread&) = delete;
    ReleaseThread& operator=(const ReleaseThread&) = delete;

    // Drops `held` on the thread; in place when no thread can be had.
    void release(std::shared_ptr<const void> held);

private:
    void loop();
    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<std::shared_ptr<const void>> queued_;
    bool ending_ = false;
    std::thread thread_;
};
