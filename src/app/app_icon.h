#pragma once

// The application's icon, drawn from the brand mark: the mark for dark backgrounds on a dark
// rounded tile, so that it reads in light and dark application menus alike. The installed
// hicolor icons (SVG and PNG sizes) are generated from this drawing at build time, and the
// window icon uses it when no installed theme icon is found.

#include <QIcon>
#include <QImage>
#include <QRectF>
#include <QString>

#include <limits>
#include <vector>

class QPainter;

namespace AppIcon {

// The icon's name in the icon theme (and the desktop entry's Icon key).
inline constexpr const char* themeName = "tarnvelle";
// The one-colour mark that panels recolour to their own foreground.
inline constexpr const char* symbolicName = "tarnvelle-symbolic";

// The pixel sizes installed as PNG files.
const std::vector<int>& pngSizes();

// Draws the icon into the square `rect`.
void draw(QPainter& painter, const QRectF& rect);
// Draws the symbolic mark (black on transparent) into `rect`.
void drawSymbolic(QPainter& painter, const QRectF& rect);
// The icon drawn at side × side pixels.
QImage image(int side);
// The icon as SVG text (scalable) at a nominal size of 128.
QByteArray svg();
QByteArray symbolicSvg();
// Whether the icon theme has the installed icon.
bool hasThemeIcon();
// The window icon: the installed theme icon when there is one, else the drawing at each of the
// installed sizes up to `largest` pixels.
QIcon windowIcon(int largest = std::numeric_limits<int>::max());

}  // namespace AppIcon
