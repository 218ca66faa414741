#pragma once

// The tour's demo databases, "Tarnvelle-tour-<UUID>.db" in the temporary folder.

#include <QDir>
#include <QString>

namespace DemoFiles {

// Whether a file name is a demo database or one of its companions (-wal, -shm, -journal).
bool isDemoFile(const QString& fileName);

// Deletes the demo databases (with their companions) in the folder, such as those a tour
// left behind when the application ended without ending it. Gives the number removed.
int removeLeftovers(const QString& folder = QDir::tempPath());

}  // namespace DemoFiles
