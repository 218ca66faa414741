#pragma once

#include <QString>

// The one folder of the application's files (database, backups, legacy preferences,
// client logos, report logo): the XDG data folder + "/Brenquistal". Computed once per
// process; the first call creates it with any missing parents (a failure is ignored:
// the path is still returned and later file operations meet the failure themselves).
// Thread-safe. The path has no trailing slash.
QString dataDirectory();

// A file or folder inside dataDirectory().
QString dataFilePath(const QString& name);
