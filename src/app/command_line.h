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
// For "--help"/"-h" or "--version": prints and answers 0; for an option that is neither ours nor
// Qt's: says so on stderr and answers 2; else none (start up).
std::optional<int> handle(int argc, char* argv[]);

}  // namespace CommandLine
