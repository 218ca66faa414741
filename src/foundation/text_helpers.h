#pragma once

#include <QString>

// User text before it is stored: control and format characters become spaces (line
// feeds kept when keepNewlines), ends trimmed, cut to `max` user-perceived characters
// and trimmed again.
QString cleanInput(const QString& text, int max, bool keepNewlines = false);
// One cell of the ";"-separated CSV export, formula-looking text defused.
QString csvField(const QString& text);
// A project name as a file-name part (at most 120 bytes of UTF-8; "project" if empty).
QString safeFileName(const QString& name);
