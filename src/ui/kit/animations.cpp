/*
 * Keeps the animation switch in one atomic flag, on at start.
 */
#include "ui/kit/animations.h"

#include <atomic>

namespace Animations {

namespace {
std::atomic<bool> g_enabled{true};
}

void setEnabled(bool enabled) { g_enabled.store(enabled); }

bool enabled() { return g_enabled.load(); }

}  // namespace Animations
