#pragma once

// The guided tour's demo database: a new file "Tarnvelle-tour-<UUID>.db" in the temporary
// folder, filled with four clients, five projects and about three weeks of work placed around
// today, and the live status the tracker page shows while the tour runs. The names and the two
// days the pages refer to are in model/demo_data.h. Main thread only.

#include "model/demo_data.h"
#include "tracker/tracker_status.h"

#include <QDir>
#include <QString>
#include <functional>

#include <memory>

class Store;

namespace DemoData {

// A new demo database in `folder`, seeded at `now`; its store reads `now` from `clock` when
// one is given (else the system clock). Sets featuredDay and addDay.
std::unique_ptr<Store> makeStore(double now, std::function<double()> clock = {},
                                 const QString& folder = QDir::tempPath());

// Writes every demo record into an empty store as of `now`, and sets featuredDay and addDay.
void seed(Store& store, double now);

// The live status of the tour: active on the live project, with today's figures of its
// session.
TrackerStatus status(Store& store, double now);

// Closes a demo store and deletes its database file with its companions (-wal, -shm,
// -journal). Only files named as demo databases are deleted; nothing happens to any other.
void discard(std::unique_ptr<Store> store);

}  // namespace DemoData
