// The thread that lets go of what the model is done with.

#include "model/release_thread.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

namespace {

struct Gone {
    std::mutex mutex;
    std::vector<std::thread::id> where;
};

struct Probe {
    explicit Probe(Gone* g) : gone(g) {}
    Probe(const Probe&) = delete;
    Probe& operator=(const Probe&) = delete;
    Gone* gone;
    ~Probe() {
        const std::lock_guard lock(gone->mutex);
        gone->where.push_back(std::this_thread::get_id());
    }
};

}  // namespace

TEST(ReleaseThread, LetsGoOffTheCallersThreadAndOfAllItHoldsWhenItEnds) {
    Gone gone;
    std::shared_ptr<Probe> kept;
    {
        ReleaseThread releaser;
        releaser.release(nullptr);
        for (int i = 0; i < 200; ++i) releaser.release(std::make_shared<Probe>(&gone));
        kept = std::make_shared<Probe>(&gone);
        releaser.release(kept);  // still held here: only this hold goes
    }
    // Every probe handed over alone is gone once the releaser has ended, none on this thread.
    ASSERT_EQ(gone.where.size(), 200u);
    for (const std::thread::id& id : gone.where) EXPECT_NE(id, std::this_thread::get_id());
    EXPECT_EQ(kept.use_count(), 1);
}
