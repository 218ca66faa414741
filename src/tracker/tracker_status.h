#pragma once

#include "foundation/category.h"

#include <QString>

#include <map>
#include <optional>

// What the tracker is doing, in this order.
enum class TrackState { starting, off, error, idle, active, export_, paused, completed, ignored };

inline size_t qHash(TrackState state, size_t seed = 0) noexcept {
    return ::qHash(static_cast<int>(state), seed);
}

// The live status the tracker hands out after every tick that reports something. A status
// made without arguments is the starting status. Time is counted exactly in the states
// `active` and `export_`.
struct TrackerStatus {
    TrackState state = TrackState::starting;
    std::optional<QString> project;        // the Resolve project the status is about
    std::optional<Category> category;      // only while counting (active, export_)
    QString message = QStringLiteral("Starting\u2026");
    double at = 0;                         // instant of the tick that made the status
    std::map<Category, double> today;      // the project's post-production seconds today
    std::map<QString, double> session;     // projects seen this Resolve session → first seen
    // No source of the desktop tells the time since the last input: the user always counts
    // as present, and counting never pauses for idle time.
    bool idleUnavailable = false;
    // While counted time cannot be saved: why, and that counting goes on.
    std::optional<QString> notSaved;
};

// The messages of the statuses the tracker produces.
namespace TrackerMessages {
inline const QString starting = QStringLiteral("Starting\u2026");
inline const QString resolveNotRunning = QStringLiteral("Resolve isn't running");
inline const QString noProject = QStringLiteral("No project open in Resolve");
inline const QString noScriptingTool = QStringLiteral("Can't find Resolve's scripting tool");
inline const QString waiting = QStringLiteral("Waiting for Resolve\u2026");
inline const QString cantReach = QStringLiteral(
    "Can't reach Resolve. In Resolve: Preferences \u203A System \u203A General \u203A "
    "External scripting using: Local");
inline const QString screenLocked = QStringLiteral("Screen locked \u2013 not counting");
inline const QString rendering = QStringLiteral("Rendering");
inline const QString renderingLocked = QStringLiteral("Rendering \u2013 screen locked");
inline const QString paused = QStringLiteral("Paused \u2013 click DaVinci Resolve to continue");
// Said once, where the status and the settings show the idle pause, when no idle source answers.
inline const QString idlePauseUnavailable = QStringLiteral("idle pause unavailable");
inline const QString ignored =
    QStringLiteral("Not tracked \u2013 you removed this project from the tracker");
inline const QString unreadable =
    QStringLiteral("Can't read what Resolve reports \u2013 not counting");
inline const QString notSavedBusy =
    QStringLiteral("The database is busy \u2013 counting continues and will be saved when it can");
inline const QString notSavedFull =
    QStringLiteral("The disk is full \u2013 counting continues and will be saved when it can");
inline const QString notSavedFailed =
    QStringLiteral("The database can't be written \u2013 counting continues and will be saved when it can");

// "Resolve's scripting tool isn't safe to run: <path>".
QString unsafeTool(const QString& path);
// "Idle – no input for 45s": the idle seconds cut to whole seconds.
QString idleFor(double idleSeconds);
// "Completed on Today 09:05 – opening it isn't counted".
QString completedOn(double completedAt, std::optional<double> now = std::nullopt);
}  // namespace TrackerMessages
