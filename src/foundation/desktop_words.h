#pragma once

#include <QString>

#include <vector>

// Some of the interface's texts were written for a Mac: they name its menu bar, the Mac itself,
// Numbers, its window commands and its key glyphs. `DesktopWords::adapt` keeps each such text as
// it stands and replaces only those words with what this desktop calls them; the one table of
// these replacements is `DesktopWords::replacements()`.
namespace DesktopWords {

struct Replacement {
    QString mac;
    QString here;
};

// The words replaced, longest first so that a phrase wins over a word inside it.
const std::vector<Replacement>& replacements();

// A run of key glyphs ("⌃⌘S", "⌘N") as the desktop names the keys ("Meta+Ctrl+S", "Ctrl+N"):
// ⌘ is Ctrl here, ⌃ is Meta, ⌥ Alt and ⇧ Shift, as in the shortcuts themselves.
QString keys(const QString& glyphs);

// `text` with its Mac words and key glyphs replaced; any other text unchanged.
QString adapt(const QString& text);

}  // namespace DesktopWords
