#pragma once

// Where this copy of the application and its desktop files live: the program the login item
// starts, and the icon folder the tray item names its icons from.

#include <QString>

namespace DesktopInstall {

// The installed program when there is one (this copy when it is installed, else the build's
// install location, ~/.local/bin or the PATH), else the running executable. `running` is the
// running executable's path.
QString autostartProgram(const QString& running);
// True when `program` sits in a bin folder beside share/applications/tarnvelle.desktop.
bool isInstalledCopy(const QString& program);
// The icon-theme folder holding the symbolic tray icon (installed, else the build's), or empty.
QString iconThemePath(const QString& running);

}  // namespace DesktopInstall
