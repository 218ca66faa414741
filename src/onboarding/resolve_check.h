#pragma once

// Is DaVinci Resolve ready to be read: running, the Studio edition (the free edition refuses
// other applications), and answering the scripting connection. Computed afresh on every call
// from the running Resolve and the status the model shows; it stores nothing.

#include "platform/resolve_locator.h"
#include "tracker/tracker_status.h"

#include <QStringList>

#include <optional>

struct ResolveCheck {
    bool running = false;
    // True: the Studio edition; none: not determined. Never concluded false.
    std::optional<bool> studio;
    // True: Resolve answers; false: Resolve refused external scripting; none: not determined.
    std::optional<bool> scripting;

    bool allGood() const { return running && studio.value_or(false) && scripting.value_or(false); }
    bool operator==(const ResolveCheck&) const = default;
};

namespace ResolveReadiness {

// The texts that may name the edition of the Resolve at hand, in this order: its name, its
// install folder, its executable, then the names and comments of the desktop entries the
// installer puts in <install>/share (missing ones give nothing).
QStringList candidateTexts(const ResolveInstance& resolve);

// Whether the status shows Resolve answering the scripting connection.
bool reachable(const TrackerStatus& status);
// Whether the status is the tracker's report that Resolve refuses external scripting.
bool refused(const TrackerStatus& status);

// The answer for the Resolve found among the processes (none: not running) and the status
// the model shows.
ResolveCheck check(const std::optional<ResolveInstance>& resolve, const TrackerStatus& status);

}  // namespace ResolveReadiness
