#pragma once

// The tour's demo databases, "Tarnvelle-tour-<UUID>.db" in the temporary folder.
//
// A copy that tours holds an exclusive flock on its demo database for as long as it uses it
// (hold … release); the kernel lets go of it when that process ends, however it ends. Leftovers
// are only the demo files whose database nobody holds.

#include <QDir>
#include <QString>

namespace DemoFiles {

// Whether a file name is a demo database or one of its companions (-wal, -shm, -journal).
bool isDemoFile(const QString& fileName);

// Creates the demo database file at `path` when missing (readable by its owner only) and takes
// the lock on it for this process; false when it could not be created or another process
// holds it.
bool hold(const QString& path);
// Lets go of the lock taken by hold (nothing when none is held).
void release(const QString& path);

// Deletes the demo databases (with their companions) in the folder that no live process
// holds, such as those a tour left behind when the application ended without ending it, and
// companions whose database is gone. Gives the number of files removed.
int removeLeftovers(const QString& folder = QDir::tempPath());

}  // namespace DemoFiles
