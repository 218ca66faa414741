#pragma once

// What the benchmarks of a counting tracker share.

#include "foundation/category.h"
#include "foundation/local_calendar.h"
#include "store/store.h"
#include "tracker/tracker_status.h"

// The project Resolve has open at "now": the one of the latest tracked segment.
inline QString liveProjectOf(Store& store, double now) {
    QString live;
    double latest = -1;
    for (const auto& [name, end] : store.lastEdited())
        if (end <= now + 1 && end > latest) latest = end, live = name;
    return live;
}

// The status the tracker reports while it counts: Editing on `project` since 9:00 today, with
// the project's post-production time of today.
inline TrackerStatus countingStatus(Store& store, const QString& project, double now) {
    TrackerStatus s;
    s.state = TrackState::active;
    s.project = project;
    s.category = Category::editing;
    s.message = QStringLiteral("Editing");
    s.at = now;
    const double today = LocalCalendar::startOfDay(now);
    s.session[project] = today + 9 * 3600.0;
    for (const auto& [c, secs] : store.projectTotals(project, today, now + 1))
        if (isPost(c)) s.today[c] = secs;
    return s;
}
