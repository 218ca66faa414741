#pragma once

// One project's rows come from its index (seg_project) task by task, each task's rows in start
// order. Merged by start, rows starting together keep the order they came in, which is the
// order a sort of ORDER BY start over that walk leaves them in, without the sort.

#include <cstddef>
#include <vector>

// The positions of the rows in start order. runs: where each task's rows begin, and the end
// (rows runs[i] … runs[i + 1] - 1 are in start order); start(i): row i's start.
template <typename Start>
std::vector<std::size_t> mergedStartOrder(const std::vector<std::size_t>& runs, Start start) {
    std::vector<std::size_t> order;
    if (runs.empty()) return order;
    std::vector<std::size_t> heads(runs.begin(), runs.end() - 1);
    order.reserve(runs.back() - runs.front());
    for (;;) {
        std::size_t best = heads.size();
        for (std::size_t r = 0; r < heads.size(); ++r) {
            if (heads[r] == runs[r + 1]) continue;
            if (best == heads.size() || start(heads[r]) < start(heads[best])) best = r;
        }
        if (best == heads.size()) return order;
        order.push_back(heads[best]++);
    }
}
