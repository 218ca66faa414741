#pragma once

#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QPainter;

// Where a logo sits inside its square: zoom on top of fitting the whole image into the square
// (1 = the image just fits), dx to the right and dy downwards as fractions of the square's side.
struct LogoFrame {
    double zoom = 0.84;
    double dx = 0;
    double dy = 0;

    // The logo fitted, shrunk to 84% and centred.
    static LogoFrame standard() { return LogoFrame{}; }

    bool operator==(const LogoFrame&) const = default;
};

// Client logo files in "Client logos" inside the data folder: "<id>.png" is the framed logo as
// badges show it (at most 512 px), "<id>-original.png" the picked image, unframed (at most
// 1024 px). The framing of each client is stored under the "clientLogoFrames" preference.
//
// Images carry their size in points as QImage::deviceIndependentSize(). Vector images (SVG, PDF) are
// kept as a fine raster marked with isVector(), so that writing them scales them up to the
// wanted size, where bitmaps are never enlarged. Main thread only.
namespace ClientLogos {

// "<data folder>/Client logos".
QString folder();
// "<folder>/<id>.png" and "<folder>/<id>-original.png".
QString url(qint64 id);
QString originalURL(qint64 id);

// While the guided tour shows demo data, image() gives no logo for any client.
bool demo();
void setDemo(bool on);

// The framed logo of a client, cached (a missing file is cached as none too, until the next
// save for that client); none in demo mode.
std::optional<QImage> image(qint64 id);
// The unframed original, read from its file each time; none in demo mode.
std::optional<QImage> original(qint64 id);
// The stored frame; none unless exactly three numbers are stored for the client.
std::optional<LogoFrame> frame(qint64 id);

// Reads an image file in any format Qt reads, SVG included, and PDF (its first page) once a PDF
// reader is set. None when
// the file is missing, unreadable, not an image, corrupt, larger than the limits below, or has
// no positive size, and for an SVG that refers to anything outside itself (another file, a
// URL, an external entity or stylesheet), which is never drawn, or that is compressed.
std::optional<QImage> load(const QString& path);
// How load() reads a PDF document: the PDF renderer is a large library of its own, linked only
// into the logo reader (logo_reader/logo_pdf.h), so the app itself neither loads it at start
// nor parses a PDF in its own process. Without a reader load() refuses PDF files.
using PdfReader = std::optional<QImage> (*)(const QByteArray& data);
void setPdfReader(PdfReader reader);
// A vector picture of `points` kept as a raster whose longer side is pickPixelSide pixels and
// marked isVector(); `paint` draws it into an image of the pixels it is given.
std::optional<QImage> vectorRaster(const QSizeF& points, const std::function<std::optional<QImage>(const QSize& pixels)>& paint);
// Reads a file the user picked, as load() does, in the short-lived helper program
// "tarnvelle-logo-reader", so that no file can hold the app: the helper gets pickCpuSeconds of
// processor time, pickMemoryLimit bytes and, for a helper that waits rather than works (a file
// that never ends), pickTimeLimitMs on the clock; it is killed when it takes more of either. Meanwhile the calling thread's event loop keeps turning, its timers included, while
// user input waits until the reading is over. None when the helper refuses the file, runs out of
// time or memory, dies, or cannot be found. Its result is at most pickPixelSide pixels on its
// longer side, with its size in points as load() gives it. Main thread.
std::optional<QImage> loadPicked(const QString& path);
inline constexpr int pickCpuSeconds = 5;
inline constexpr int pickTimeLimitMs = 10000;
inline constexpr qint64 pickMemoryLimit = 1536LL * 1024 * 1024;
inline constexpr int pickPixelSide = 2048;
// Where the helper is: beside an installed program in its libexec folder, next to the program,
// or, for a program inside the build folder, where the build put it. Empty when there is none.
QString logoReaderPath();
// The helper's answer on its standard output, and the reading of it; none for anything that is
// not an answer in whole, or an image larger than pickPixelSide.
QByteArray packPicked(const QImage& image);
std::optional<QImage> unpackPicked(const QByteArray& bytes);

// The file-name patterns of every format load() reads ("*.png", "*.svg", …), for open panels.
QStringList filePatterns();
inline constexpr qint64 maxFileBytes = 64LL * 1024 * 1024;
inline constexpr int maxPixelSide = 16384;
inline constexpr qint64 maxPixels = 50LL * 1000 * 1000;

// The framed square image, size × size pixels (size's integer part, at least 1), transparent
// where the logo does not reach. Returns the source unchanged when no bitmap can be made.
QImage render(const QImage& image, const LogoFrame& frame, double size = 512);

// Stores (logo given) or removes (no logo) a client's files and frame; then raises
// LogoStore::shared().version on the next turn of the main loop. Without an original or a
// frame, the stored ones stay. File errors are ignored.
void save(qint64 id, const std::optional<QImage>& logo, const std::optional<QImage>& original,
          const std::optional<LogoFrame>& frame);

// Up to two initials (first characters of the first two space-separated words), upper-cased.
QString initials(const QString& name);

// The image's size in points.
QSizeF pointSize(const QImage& image);
// True for images loaded from a vector format.
bool isVector(const QImage& image);
// A logo this close to square fills its badge edge to edge: |w - h| < max(2% of w, 2 points).
bool isNearlySquare(const QSizeF& size);

// Draws a client's badge into the square `rect`: an explicit image wins, else the client's
// stored logo (no id, or id -1, means none), on a white rounded square; without a logo the
// initials of `name` in bold Theme::muted on Theme::chip. Views showing badges repaint on
// LogoStore::shared().changed().
void drawBadge(QPainter& painter, const QRectF& rect, const QString& name, std::optional<qint64> id,
               const std::optional<QImage>& image = std::nullopt, double radius = 10);

}  // namespace ClientLogos
