#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

#include <optional>
#include <vector>

class QPainter;

// The symbol images the interface names ("play.fill", "chevron.left", …), drawn from the
// Material Icons font. One table maps every symbol name to a glyph; where the named symbol
// is a glyph on a round badge (".circle" / ".circle.fill") and the font has no such glyph,
// the badge is drawn around the glyph, outlined or filled as the name says.
namespace Symbols {

enum class Badge {
    none,           // the glyph alone
    circle,         // the glyph inside a thin circle
    filledCircle,   // a filled circle with the glyph cut out of it
    dashedCircle,   // a dashed ring, no glyph
};

struct Entry {
    const char* name;      // the symbol name used by the interface
    const char* material;  // the Material Icons glyph name
    char16_t codepoint;    // its code point in the font
    bool filled;           // the drawing is filled (".fill" names and solid glyphs)
    Badge badge;
    bool mirrored;         // drawn mirrored left to right
};

// Every symbol the interface uses, in one table.
const std::vector<Entry>& table();

// The entry of a symbol name; none for an unknown name.
std::optional<Entry> entry(const QString& name);

// The Material Icons family, registered on first use ("" when the font file is missing).
QString family();

// The icon font at the pixel size that matches a symbol drawn at pointSize in the interface.
QFont font(double pointSize);

// Draws the symbol centred in rect, at pointSize, in color. Unknown names draw nothing.
// bold thickens the glyph slightly.
void draw(QPainter& p, const QRectF& rect, const QString& name, double pointSize,
          const QColor& color, bool bold = false);

// The square box a symbol drawn at pointSize occupies.
double boxSize(double pointSize);

}  // namespace Symbols
