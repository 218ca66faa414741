#pragma once

// The few command-line options, read before anything else starts: "--help" and "--version"
// print to stdout and end the program without a window, a bus name or a database.

#include <QString>

#include <optional>

namespace CommandLine {

// The version of this build (the project's version).
QString version();
// The usage text printed by --help.
QString usage(const QString& program);
// For "--help"/"-h" or "--version": prints and answers the exit code; else none (start up).
std::optional<int> handle(int argc, char* argv[]);

}  // namespace CommandLine
