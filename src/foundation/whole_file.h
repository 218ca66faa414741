#pragma once
// Writing a file whole or not at all.

#include <optional>

class QByteArray;
class QString;

// Replaces the file at `path` with `bytes` through a temporary file in the same folder. A failed
// write (a read-only folder, a full disk) leaves no half-written file and keeps any earlier file
// of that name; the reason comes back as the file layer's error text.
std::optional<QString> writeWholeFile(const QString& path, const QByteArray& bytes);
