#pragma once

// The launch-time guard that offers to move the running copy to the system's applications
// folder (or to open a copy already installed there) and then relaunches that copy.
//
// On Linux the application is installed by the system's package manager and there is no
// applications folder to move into: the system environment has no installed location, so
// the guard finds nothing to move and the launch goes on. The whole flow stays available
// through an Environment, which is how it is exercised.

#include "app/modal_questions.h"

#include <QString>

#include <functional>
#include <optional>

namespace InstallSpot {

// Preferences key: true = never ask again.
inline const QString skipKey = QStringLiteral("skipApplicationsMove");

struct Environment {
    // The running copy (bundle or executable) and the user's home folder.
    QString bundlePath;
    QString homePath;
    // Where an installed copy lives; empty = this system has no such place.
    QString installedPath;
    // File system. Empty hooks use the real one.
    std::function<bool(const QString& path)> exists;
    std::function<bool(const QString& folder)> writable;
    // Copies `from` to `to`; the error's description on failure, none on success.
    std::function<std::optional<QString>(const QString& from, const QString& to)> copy;
    // Moves the path to the trash; false on failure.
    std::function<bool(const QString& path)> trash;
    // Starts the installed copy anew after a short delay (relaunchCommand).
    std::function<bool(const QString& path)> startRelaunch;
    // Asks the application to quit.
    std::function<void()> terminate;
    // Runs one alert modally.
    std::function<AlertAnswer(const AlertSpec&)> alert;
    // Canonical form of a path (symbolic links resolved).
    std::function<QString(const QString& path)> resolve;
};

// The running process's environment (no installed location on Linux).
Environment systemEnvironment();

// Runs the guard. True: a relaunch was started and this process is terminating.
bool settleIn();
bool settleIn(const Environment& env);

// A "build.sh" next to the running copy.
bool isDevBuild(const Environment& env);
// The running copy already lives in /Applications/ or ~/Applications/.
bool alreadyHome(const Environment& env);
// Words naming where the running copy lives.
QString whereFrom(const Environment& env);
// The path in single quotes for the shell, each ' written as '\''.
QString shellQuoted(const QString& path);
// The shell command that starts the copy 0.6 s later.
QString relaunchCommand(const QString& path);
// Starts the relaunch (a failure is ignored) and terminates, in every case.
void relaunch(const Environment& env, const QString& path);

}  // namespace InstallSpot
