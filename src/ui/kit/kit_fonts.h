#pragma once

#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;

// The interface's type: Inter (registered from the system's font files when fontconfig
// does not list it), DejaVu Sans as fallback; sizes in the interface's points, which are
// device-independent pixels here, fractional sizes included.
namespace KitFont {

enum class Design { standard, monospaced, rounded };

// Registers the application fonts once (Inter when missing, the Material Icons font).
void ensureLoaded();

// The interface font at size points (pixels) with the weight and design asked for.
QFont font(double size, QFont::Weight weight = QFont::Normal, Design design = Design::standard);

// The same with letter spacing in points.
QFont tracked(double size, QFont::Weight weight, Design design, double tracking);

// Sets a font's size in interface points.
void setSize(QFont& font, double size);

// Family names in use (tests, diagnostics).
QString uiFamily();
QString monoFamily();

// Figures whose digits must not jitter while they change: every digit is laid out in a cell
// as wide as the widest digit of the font; other characters keep their natural advance.
double tabularWidth(const QFont& font, const QString& text);
// Draws text with tabular digits, aligned in rect by the horizontal and vertical flags of
// align (Qt::AlignLeft/Right/HCenter, Qt::AlignTop/Bottom/VCenter).
void drawTabular(QPainter& p, const QRectF& rect, int align, const QString& text);

}  // namespace KitFont
