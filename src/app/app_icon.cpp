/*
 * Paints the app icon and its one-colour variant, and turns those two painting functions into
 * pixel images, SVG text and a window icon. All measures are fractions of the given rectangle, so
 * the same code serves a 16 pixel bitmap and the scalable file. The window icon falls back to
 * these drawings when the icon theme has none.
 */
#include "app/app_icon.h"

#include "foundation/brand.h"

#include <QBuffer>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QSvgGenerator>

namespace AppIcon {

namespace {

constexpr double nominal = 128;

// The generator writes through the buffer into bytes, and the SVG is complete only once the
// painter has ended, hence the explicit end before the return.
QByteArray svgOf(void (*paint)(QPainter&, const QRectF&), const QString& title) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(QSize(int(nominal), int(nominal)));
    generator.setViewBox(QRectF(0, 0, nominal, nominal));
    generator.setTitle(title);
    QPainter painter(&generator);
    paint(painter, QRectF(0, 0, nominal, nominal));
    painter.end();
    return bytes;
}

}  // namespace

const std::vector<int>& pngSizes() {
    static const std::vector<int> sizes{16, 22, 24, 32, 48, 64, 128, 256, 512};
    return sizes;
}

// Fits the largest centred square into rect, so a wide or tall rect does not stretch the icon. For
// a side of 128 the tile is 117.76 wide, its corner radius about 25.9, and the mark, inset by
// about 20, is about 77.7 wide.
void draw(QPainter& painter, const QRectF& rect) {
    const double side = std::min(rect.width(), rect.height());
    const QRectF square(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // A tile a little inside the square, as icon themes leave room around their shapes.
    const QRectF tile = square.adjusted(side * 0.04, side * 0.04, -side * 0.04, -side * 0.04);
    QPainterPath path;
    path.addRoundedRect(tile, tile.width() * 0.22, tile.width() * 0.22);
    QLinearGradient fill(tile.topLeft(), tile.bottomLeft());
    fill.setColorAt(0, QColor(0x2A, 0x2D, 0x36));
    fill.setColorAt(1, QColor(0x16, 0x17, 0x1C));
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawPath(path);
    const double inset = tile.width() * 0.17;
    Brand::drawMark(painter, tile.adjusted(inset, inset, -inset, -inset), true);
    painter.restore();
}

void drawSymbolic(QPainter& painter, const QRectF& rect) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Symbolic icons are drawn in one dark grey; hosts recolour them to their foreground.
    painter.setBrush(QColor(0x2E, 0x34, 0x36));
    painter.drawPath(Brand::markOutline(rect));
    painter.restore();
}

QImage image(int side) {
    QImage out(side, side, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so the area around the tile must be cleared first.
    out.fill(Qt::transparent);
    QPainter painter(&out);
    draw(painter, QRectF(0, 0, side, side));
    painter.end();
    return out;
}

QByteArray svg() { return svgOf(&draw, Brand::name()); }

QByteArray symbolicSvg() { return svgOf(&drawSymbolic, Brand::name()); }

bool hasThemeIcon() { return QIcon::hasThemeIcon(QLatin1String(themeName)); }

// With largest at 64 the fallback holds six pixmaps, 16 to 64; below 16 it stays a null icon.
QIcon windowIcon(int largest) {
    const QIcon themed = QIcon::fromTheme(QLatin1String(themeName));
    if (!themed.isNull()) return themed;
    QIcon icon;
    for (int side : pngSizes())
        if (side <= largest) icon.addPixmap(QPixmap::fromImage(image(side)));
    return icon;
}

}  // namespace AppIcon
