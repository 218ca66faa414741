#pragma once

#include <QString>
#include <QStringList>

// Launch at login through an XDG autostart entry
// ($XDG_CONFIG_HOME/autostart/tarnvelle.desktop). Main thread only.
namespace LoginItem {

// The argument the autostart entry passes, so a launch can tell it came from login.
inline constexpr const char* loginLaunchArgument = "--login-launch";

// True when the autostart entry exists, is ours and is not disabled. Asked anew on
// every read.
bool isEnabled();
// Writes or removes the autostart entry. On failure writes one log line
// ("Launch at login change failed: …") and returns normally.
void set(bool enabled);

// Set once at launch by the shell.
bool startedByLogin();
void setStartedByLogin(bool v);
// True when the arguments hold loginLaunchArgument.
bool isLoginLaunch(const QStringList& arguments);
// Removes loginLaunchArgument from the arguments (so nobody else sees it).
QStringList withoutLoginArgument(const QStringList& arguments);

// The autostart entry's path.
QString entryPath();
// The program the entry starts (defaults to the running executable).
void setExecutableForTesting(const QString& path);

// The program the entry starts (the installed copy, say); empty = the running executable.
void setProgram(const QString& path);
// The program the existing entry starts (its Exec line's first word, unquoted); empty when
// there is no entry.
QString entryProgram();
// When the entry is enabled but starts another program than the one it would be written
// with now, writes it again. True when it rewrote the entry.
bool refresh();

}  // namespace LoginItem
