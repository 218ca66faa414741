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

// A project note: at most this many user-perceived characters are kept.
inline constexpr int noteMaxLength = 2000;
// A note before it is stored: line feeds and tabs kept (CR LF becomes a line feed), a control
// or format character that stands alone becomes a space, the ends are trimmed and the text is
// cut to noteMaxLength whole characters (never inside an emoji sequence or a joined letter).
// `cut` tells whether anything past the limit was left out.
QString tidyNote(const QString& text, bool* cut = nullptr);
