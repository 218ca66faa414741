#pragma once

// Instruction counts under callgrind (--tv-count=N): a case runs a few times to warm up, then
// `runs` times, and only `measured` is collected; the work around it (`before`, `after`) is left
// out. callgrind writes one dump per case, named "<name> runs=<n>". Outside callgrind the
// requests do nothing and the cases just run.

#include <valgrind/callgrind.h>

#include <functional>
#include <string>

struct CountAround {
    int warmups = 3;
    std::function<void()> before;
    std::function<void()> after;
};

inline void countRuns(const std::string& name, int runs, const CountAround& around,
                      const std::function<void()>& measured) {
    const auto outside = [](const std::function<void()>& work, bool counting) {
        if (!work) return;
        if (counting) CALLGRIND_TOGGLE_COLLECT;
        work();
        if (counting) CALLGRIND_TOGGLE_COLLECT;
    };
    for (int i = 0; i < around.warmups; ++i) {
        outside(around.before, false);
        measured();
        outside(around.after, false);
    }
    CALLGRIND_ZERO_STATS;
    for (int i = 0; i < runs; ++i) {
        outside(around.before, true);
        measured();
        outside(around.after, true);
    }
    const std::string label = name + " runs=" + std::to_string(runs);
    CALLGRIND_DUMP_STATS_AT(label.c_str());
}
