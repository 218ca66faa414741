#include "foundation/client_logos.h"

#include "foundation/data_directory.h"
#include "foundation/logo_store.h"
#include "foundation/settings.h"
#include "foundation/theme.h"
#include "foundation/whole_file.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QImageReader>
#include <QImageWriter>
#include <QMetaType>
#include <QPainter>
#include <QPainterPath>
#include <QProcess>
#include <QSvgRenderer>
#include <QTextBoundaryFinder>
#include <QTimer>
#include <QXmlStreamReader>
#include <QVariantList>
#include <QVariantMap>

#include <algorithm>
#include <cstring>
#include <atomic>
#include <cmath>
#include <map>
#include <mutex>
#include <tuple>

#include <unistd.h>

namespace ClientLogos {
namespace {

const QString kFramesKey = QStringLiteral("clientLogoFrames");
const QString kVectorKey = QStringLiteral("tarnvelle-vector");
// Longer side of the raster a vector image is kept as: sharp at 1024 px even when zoomed 2×.
constexpr int kVectorRasterSide = pickPixelSide;
// The first line of the helper's answer: "TVLOGO <width> <height> <pixel ratio> <vector 0/1>".
const QByteArray kPickedTag("TVLOGO");
// The longest a picked file is read by a helper that keeps working on a busy machine.
constexpr qint64 kLongestPickMs = 6LL * pickTimeLimitMs;

std::atomic<bool> gDemo{false};

std::mutex& cacheMutex() {
    static std::mutex m;
    return m;
}
std::map<qint64, std::optional<QImage>>& cache() {
    static std::map<qint64, std::optional<QImage>> c;
    return c;
}

bool isNumber(const QVariant& v) {
    switch (v.metaType().id()) {
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
            return true;
        default:
            return false;
    }
}

QVariantMap storedFrames() {
    const QVariant raw = Settings::shared().value(kFramesKey);
    if (raw.metaType().id() != QMetaType::QVariantMap) return {};
    return raw.toMap();
}

std::optional<QByteArray> readLimited(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    if (file.size() > maxFileBytes) return std::nullopt;
    QByteArray data = file.read(maxFileBytes + 1);
    if (data.size() > maxFileBytes || data.isEmpty()) return std::nullopt;
    return data;
}

bool isSvg(const QByteArray& format) {
    return format == "svg" || format == "svgz";
}

bool isGzip(const QByteArray& data) { return data.startsWith("\x1f\x8b"); }

// SVG text (or gzip-compressed SVG) even when no image plugin announces it.
bool looksLikeSvg(const QByteArray& data) {
    if (isGzip(data)) return true;
    return data.left(4096).toLower().contains("<svg");
}

bool isPdf(const QByteArray& data) { return data.left(1024).contains("%PDF-"); }

// How deep SVG images inside data: URLs inside SVG may nest before the file is refused.
constexpr int kMaxSvgNesting = 4;

bool svgStaysInside(const QByteArray& data, int depth);

// The payload of a data: URL, none when it is malformed.
std::optional<QByteArray> dataURLPayload(QStringView url) {
    const qsizetype comma = url.indexOf(u',');
    if (comma < 0) return std::nullopt;
    const QStringView head = url.left(comma);
    const QByteArray body = url.mid(comma + 1).toLatin1();
    if (head.endsWith(u";base64", Qt::CaseInsensitive)) {
        const auto decoded = QByteArray::fromBase64Encoding(QByteArray::fromPercentEncoding(body));
        if (!decoded) return std::nullopt;
        return *decoded;
    }
    return QByteArray::fromPercentEncoding(body);
}

// A reference that names only something inside the file: "#fragment", or a data: URL whose
// content (were it an SVG itself) refers to nothing outside either.
bool referenceStaysInside(QStringView ref, int depth) {
    ref = ref.trimmed();
    if (ref.startsWith(u'#')) return true;
    if (!ref.startsWith(u"data:", Qt::CaseInsensitive)) return false;
    const std::optional<QByteArray> payload = dataURLPayload(ref);
    if (!payload) return false;
    // Embedded images are read by content, whatever their media type says.
    if (looksLikeSvg(*payload)) return svgStaysInside(*payload, depth + 1);
    return true;
}

// Style text (a style attribute, a <style> element, a presentation attribute) whose url()s all
// stay inside the file and that imports nothing. Escapes could spell "url" or "@import" in a
// way a plain search misses, so style text with a backslash is refused as well.
bool styleStaysInside(QStringView text, int depth) {
    if (text.contains(u'\\')) return false;
    if (text.contains(u"@import", Qt::CaseInsensitive)) return false;
    qsizetype from = 0;
    while (true) {
        const qsizetype at = text.indexOf(u"url(", from, Qt::CaseInsensitive);
        if (at < 0) return true;
        const qsizetype close = text.indexOf(u')', at + 4);
        if (close < 0) return false;
        QStringView inner = text.mid(at + 4, close - at - 4).trimmed();
        if (inner.size() >= 2 && (inner.front() == u'"' || inner.front() == u'\'') && inner.back() == inner.front()) {
            inner = inner.mid(1, inner.size() - 2);
        }
        if (!referenceStaysInside(inner, depth)) return false;
        from = close + 1;
    }
}

// True when an SVG document draws only what it holds: every href is a #fragment or a data:
// URL, no style imports or fetches anything, no entity or stylesheet comes from elsewhere.
// The renderer follows such references to files on disk, so a document that has any is not
// drawn at all. Compressed SVG can't be looked into here and is refused too.
bool svgStaysInside(const QByteArray& data, int depth) {
    if (depth > kMaxSvgNesting || isGzip(data)) return false;
    QXmlStreamReader xml(data);
    int inStyle = 0;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
            case QXmlStreamReader::DTD:
                if (!xml.notationDeclarations().isEmpty()) return false;
                for (const QXmlStreamEntityDeclaration& e : xml.entityDeclarations()) {
                    if (!e.systemId().isEmpty() || !e.publicId().isEmpty() || !e.notationName().isEmpty()) {
                        return false;
                    }
                }
                break;
            case QXmlStreamReader::EntityReference:
                return false;
            case QXmlStreamReader::ProcessingInstruction:
                if (xml.processingInstructionTarget().compare(u"xml-stylesheet", Qt::CaseInsensitive) == 0) {
                    return false;
                }
                break;
            case QXmlStreamReader::StartElement:
                if (xml.name().compare(u"style", Qt::CaseInsensitive) == 0 || inStyle > 0) ++inStyle;
                for (const QXmlStreamAttribute& a : xml.attributes()) {
                    if (a.name().compare(u"href", Qt::CaseInsensitive) == 0 ||
                        a.qualifiedName().endsWith(u"href", Qt::CaseInsensitive)) {
                        if (!referenceStaysInside(a.value(), depth)) return false;
                    } else if (!styleStaysInside(a.value(), depth)) {
                        return false;
                    }
                }
                break;
            case QXmlStreamReader::EndElement:
                if (inStyle > 0) --inStyle;
                break;
            case QXmlStreamReader::Characters:
                if (inStyle > 0 && !styleStaysInside(xml.text(), depth)) return false;
                break;
            default:
                break;
        }
    }
    return !xml.hasError();
}

std::optional<QImage> loadSvg(const QByteArray& data) {
    if (!svgStaysInside(data, 0)) return std::nullopt;
    QSvgRenderer renderer(data);
    if (!renderer.isValid()) return std::nullopt;
    QSizeF size = renderer.defaultSize();
    if (!(size.width() > 0 && size.height() > 0)) {
        size = renderer.viewBoxF().size();
    }
    return vectorRaster(size, [&renderer](const QSize& pixels) -> std::optional<QImage> {
        QImage raster(pixels, QImage::Format_ARGB32_Premultiplied);
        if (raster.isNull()) return std::nullopt;
        raster.fill(Qt::transparent);
        QPainter p(&raster);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        renderer.render(&p, QRectF(0, 0, pixels.width(), pixels.height()));
        return raster;
    });
}

std::atomic<PdfReader> gPdfReader{nullptr};

std::optional<QImage> loadBitmap(const QByteArray& data) {
    QBuffer buffer;
    buffer.setData(data);
    if (!buffer.open(QIODevice::ReadOnly)) return std::nullopt;
    QImageReader reader(&buffer);
    // Qt's allocation limit (process-wide, 128 MB by default) would refuse images well inside
    // maxPixels; raise it so that ours decides. 8 bytes a pixel covers 16-bit RGBA, the widest
    // format a reader hands back.
    reader.setAllocationLimit(static_cast<int>(maxPixels * 8 / (1024 * 1024)) + 1);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    if (isSvg(reader.format())) return std::nullopt;
    if (reader.canRead() == false) return std::nullopt;
    const QSize announced = reader.size();
    if (announced.isValid()) {
        if (announced.width() > maxPixelSide || announced.height() > maxPixelSide) {
            return std::nullopt;
        }
        if (static_cast<qint64>(announced.width()) * announced.height() > maxPixels) {
            return std::nullopt;
        }
    }
    QImage image = reader.read();
    if (image.isNull()) return std::nullopt;
    if (image.width() > maxPixelSide || image.height() > maxPixelSide ||
        static_cast<qint64>(image.width()) * image.height() > maxPixels) {
        return std::nullopt;
    }
    image.setDevicePixelRatio(1.0);
    return image;
}

// The image ready to be drawn at `pixels` device pixels. The painter's smooth transform samples
// bilinearly, which turns fine detail into moiré once an image shrinks below half its size, so
// a strong shrink goes through QImage's area-averaging scaler first. With `keep`, the small copy
// is remembered for the next paint (badges draw the same logo at the same size again and again).
QImage shrunkFor(const QImage& image, const QSizeF& pixels, bool keep) {
    if (image.isNull() || !std::isfinite(pixels.width()) || !std::isfinite(pixels.height())) return image;
    const double wantW = std::max(1.0, pixels.width());
    const double wantH = std::max(1.0, pixels.height());
    if (wantW * 2 > image.width() && wantH * 2 > image.height()) return image;
    const int w = std::clamp(static_cast<int>(std::lround(wantW)), 1, image.width());
    const int h = std::clamp(static_cast<int>(std::lround(wantH)), 1, image.height());

    if (!keep) {
        const QImage result = image.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        return result.isNull() ? image : result;
    }
    static std::mutex mutex;
    static std::map<std::tuple<qint64, int, int>, QImage> shrunk;
    const auto key = std::make_tuple(image.cacheKey(), w, h);
    {
        std::lock_guard<std::mutex> lock(mutex);
        const auto it = shrunk.find(key);
        if (it != shrunk.end()) return it->second;
    }
    QImage result = image.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (result.isNull()) return image;
    std::lock_guard<std::mutex> lock(mutex);
    if (shrunk.size() >= 64) shrunk.clear();
    shrunk.emplace(key, result);
    return result;
}

// Draws the whole image into `target` with high-quality interpolation, source-over.
void draw(const QImage& image, const QRectF& target, QImage& bitmap) {
    QPainter p(&bitmap);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setRenderHint(QPainter::Antialiasing);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setOpacity(1.0);
    const QImage source = shrunkFor(image, target.size(), false);
    p.drawImage(target, source, QRectF(0, 0, source.width(), source.height()));
}

void write(const QImage& image, const QString& path, int maxSide) {
    const QSizeF size = pointSize(image);
    const double w = size.width();
    const double h = size.height();
    if (!(w > 0 && h > 0) || !std::isfinite(w) || !std::isfinite(h)) return;
    double s = maxSide / std::max(w, h);
    if (!isVector(image) && s > 1) s = 1;
    const double pwf = std::round(w * s);
    const double phf = std::round(h * s);
    const int pw = std::max(1, static_cast<int>(std::min(pwf, double(maxSide))));
    const int ph = std::max(1, static_cast<int>(std::min(phf, double(maxSide))));
    QImage bitmap(pw, ph, QImage::Format_ARGB32_Premultiplied);
    if (bitmap.isNull()) return;
    bitmap.fill(Qt::transparent);
    draw(image, QRectF(0, 0, pw, ph), bitmap);

    QByteArray png;
    {
        QBuffer buffer(&png);
        if (!buffer.open(QIODevice::WriteOnly)) return;
        QImageWriter writer(&buffer, "png");
        if (!writer.write(bitmap)) return;
    }
    writeWholeFile(path, png);
}

// Processor time a process has used so far, in milliseconds; -1 when it can't be read.
qint64 cpuMsOf(qint64 pid) {
    if (pid <= 0) return -1;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return -1;
    const QByteArray line = stat.read(4096);
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0) return -1;
    // After the name: the state, then 10 more fields up to utime and stime.
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    if (fields.size() < 13) return -1;
    const long hz = ::sysconf(_SC_CLK_TCK);
    if (hz <= 0) return -1;
    return (fields[11].toLongLong() + fields[12].toLongLong()) * 1000 / hz;
}

std::optional<QImage> loadCached(const QString& path) {
    // A missing file is the common case: no need to try reading it.
    if (!QFileInfo::exists(path)) return std::nullopt;
    return load(path);
}

}  // namespace

std::optional<QImage> vectorRaster(const QSizeF& points,
                                   const std::function<std::optional<QImage>(const QSize& pixels)>& paint) {
    if (!(points.width() > 0 && points.height() > 0) || !std::isfinite(points.width()) ||
        !std::isfinite(points.height())) {
        return std::nullopt;
    }
    const double longer = std::max(points.width(), points.height());
    const double scale = kVectorRasterSide / longer;
    const int pw = std::max(1, static_cast<int>(std::lround(points.width() * scale)));
    const int ph = std::max(1, static_cast<int>(std::lround(points.height() * scale)));
    std::optional<QImage> raster = paint(QSize(pw, ph));
    if (!raster || raster->isNull()) return std::nullopt;
    raster->setDevicePixelRatio(scale);
    raster->setText(kVectorKey, QStringLiteral("1"));
    return raster;
}

void setPdfReader(PdfReader reader) {
    gPdfReader.store(reader);
}

QString folder() {
    return dataFilePath(QStringLiteral("Client logos"));
}

QString url(qint64 id) {
    return folder() + QLatin1Char('/') + QString::number(id) + ".png";
}

QString originalURL(qint64 id) {
    return folder() + QLatin1Char('/') + QString::number(id) + "-original.png";
}

bool demo() {
    return gDemo.load();
}

void setDemo(bool on) {
    gDemo.store(on);
}

std::optional<QImage> image(qint64 id) {
    if (demo()) return std::nullopt;
    {
        std::lock_guard<std::mutex> lock(cacheMutex());
        const auto it = cache().find(id);
        if (it != cache().end()) return it->second;
    }
    std::optional<QImage> result = loadCached(url(id));
    std::lock_guard<std::mutex> lock(cacheMutex());
    cache()[id] = result;
    return result;
}

std::optional<QImage> original(qint64 id) {
    // Demo clients share the user's ids: the tour's client editor shows none of the user's logos.
    if (demo()) return std::nullopt;
    return loadCached(originalURL(id));
}

std::optional<LogoFrame> frame(qint64 id) {
    const QVariantMap frames = storedFrames();
    const auto it = frames.constFind(QString::number(id));
    if (it == frames.constEnd()) return std::nullopt;
    if (it.value().metaType().id() != QMetaType::QVariantList) return std::nullopt;
    const QVariantList list = it.value().toList();
    if (list.size() != 3) return std::nullopt;
    for (const QVariant& v : list) {
        if (!isNumber(v)) return std::nullopt;
    }
    return LogoFrame{list[0].toDouble(), list[1].toDouble(), list[2].toDouble()};
}

std::optional<QImage> load(const QString& path) {
    const auto data = readLimited(path);
    if (!data) return std::nullopt;
    std::optional<QImage> image;
    {
        QBuffer buffer;
        buffer.setData(*data);
        buffer.open(QIODevice::ReadOnly);
        const QByteArray format = QImageReader::imageFormat(&buffer);
        const bool svg = isSvg(format) || (format.isEmpty() && looksLikeSvg(*data));
        if (svg) {
            image = loadSvg(*data);
        } else if (format.isEmpty() && isPdf(*data)) {
            if (const PdfReader read = gPdfReader.load()) image = read(*data);
        } else {
            image = loadBitmap(*data);
        }
    }
    if (!image) return std::nullopt;
    const QSizeF size = pointSize(*image);
    if (!(size.width() > 0 && size.height() > 0)) return std::nullopt;
    return image;
}

QString logoReaderPath() {
    const QString name = QStringLiteral("tarnvelle-logo-reader");
    const QString here = QCoreApplication::applicationDirPath();
    QStringList candidates;
    if (!here.isEmpty()) {
        candidates << QDir::cleanPath(here + QStringLiteral("/" TARNVELLE_LOGO_READER_FROM_BIN "/") + name)
                   << here + QLatin1Char('/') + name;
        // A program still in the build folder uses the helper built beside it, and only then:
        // an installed program never looks into a build folder.
        const QString build = QStringLiteral(TARNVELLE_BUILD_DIR "/");
        if ((here + QLatin1Char('/')).startsWith(build)) candidates << QStringLiteral(TARNVELLE_LOGO_READER_BUILT);
    }
    for (const QString& candidate : candidates) {
        const QFileInfo info(candidate);
        if (info.isFile() && info.isExecutable()) return info.absoluteFilePath();
    }
    return {};
}

QByteArray packPicked(const QImage& image) {
    if (image.isNull()) return {};
    const QImage pixels = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (pixels.isNull()) return {};
    QByteArray out = kPickedTag + ' ' + QByteArray::number(pixels.width()) + ' ' +
                     QByteArray::number(pixels.height()) + ' ' +
                     QByteArray::number(pixels.devicePixelRatio(), 'g', 17) + ' ' +
                     (isVector(image) ? "1" : "0") + '\n';
    const qsizetype row = qsizetype(pixels.width()) * 4;
    out.reserve(out.size() + row * pixels.height());
    for (int y = 0; y < pixels.height(); ++y) {
        out.append(reinterpret_cast<const char*>(pixels.constScanLine(y)), row);
    }
    return out;
}

std::optional<QImage> unpackPicked(const QByteArray& bytes) {
    const qsizetype lineEnd = bytes.indexOf('\n');
    if (lineEnd < 0 || lineEnd > 128) return std::nullopt;
    const QList<QByteArray> head = bytes.left(lineEnd).split(' ');
    if (head.size() != 5 || head[0] != kPickedTag) return std::nullopt;
    bool ok[3] = {};
    const int w = head[1].toInt(&ok[0]);
    const int h = head[2].toInt(&ok[1]);
    const double ratio = head[3].toDouble(&ok[2]);
    if (!ok[0] || !ok[1] || !ok[2] || (head[4] != "0" && head[4] != "1")) return std::nullopt;
    if (w < 1 || h < 1 || w > pickPixelSide || h > pickPixelSide) return std::nullopt;
    if (!std::isfinite(ratio) || !(ratio > 0)) return std::nullopt;
    const qsizetype row = qsizetype(w) * 4;
    if (bytes.size() - lineEnd - 1 != row * h) return std::nullopt;
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return std::nullopt;
    const char* from = bytes.constData() + lineEnd + 1;
    for (int y = 0; y < h; ++y) std::memcpy(image.scanLine(y), from + row * y, size_t(row));
    image.setDevicePixelRatio(ratio);
    if (head[4] == "1") image.setText(kVectorKey, QStringLiteral("1"));
    const QSizeF size = pointSize(image);
    if (!(size.width() > 0 && size.height() > 0)) return std::nullopt;
    return image;
}

std::optional<QImage> loadPicked(const QString& path) {
    const QString helper = logoReaderPath();
    if (helper.isEmpty() || path.isEmpty()) return std::nullopt;

    QProcess process;
    process.setProgram(helper);
    process.setArguments({path});
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    // The largest answer there can be; anything beyond it is not one.
    const qsizetype most = 128 + qsizetype(pickPixelSide) * pickPixelSide * 4;
    QByteArray answer;
    bool spoiled = false;
    QEventLoop loop;
    QTimer limit;
    limit.setInterval(250);
    QElapsedTimer clock;
    qint64 lastCpu = 0;
    qint64 lastCheck = 0;
    const auto take = [&] {
        if (spoiled) return;
        answer += process.readAllStandardOutput();
        if (answer.size() > most) {
            spoiled = true;
            answer.clear();
            process.kill();
        }
    };
    QObject::connect(&process, &QProcess::readyReadStandardOutput, &loop, take);
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    // Past the time limit a helper that still gets work done is a starved one on a busy machine,
    // not a stuck one: its processor limit ends it soon enough, and it is given until
    // kLongestPickMs. One that does nothing (a file that never ends) is killed at the limit.
    QObject::connect(&limit, &QTimer::timeout, &loop, [&] {
        const qint64 now = clock.elapsed();
        const qint64 cpu = cpuMsOf(process.processId());
        const bool working = cpu >= 0 && (cpu - lastCpu) * 20 >= now - lastCheck;  // 5% of a core
        lastCpu = std::max(lastCpu, cpu);
        lastCheck = now;
        if (now < pickTimeLimitMs || (working && now < kLongestPickMs)) return;
        spoiled = true;
        process.kill();
        loop.quit();
    });
    process.start();
    if (!process.waitForStarted(pickTimeLimitMs)) return std::nullopt;
    clock.start();
    limit.start();
    // Timers and other events go on while the helper works; clicks and keys wait for its answer.
    if (process.state() != QProcess::NotRunning) loop.exec(QEventLoop::ExcludeUserInputEvents);
    limit.stop();
    if (process.state() != QProcess::NotRunning) {
        // Time ran out, or the application is quitting.
        spoiled = true;
        process.kill();
        process.waitForFinished(1000);
    }
    take();
    if (spoiled || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) return std::nullopt;
    return unpackPicked(answer);
}

QStringList filePatterns() {
    QStringList patterns;
    for (const QByteArray& format : QImageReader::supportedImageFormats()) {
        patterns << QStringLiteral("*.") + QString::fromLatin1(format).toLower();
    }
    patterns.removeAll(QStringLiteral("*.svgz"));
    for (const char* extra : {"*.svg", "*.jpg", "*.jpeg", "*.pdf"}) {
        if (!patterns.contains(QLatin1String(extra))) patterns << QLatin1String(extra);
    }
    patterns.removeDuplicates();
    patterns.sort();
    return patterns;
}

QImage render(const QImage& image, const LogoFrame& frame, double size) {
    const QSizeF source = pointSize(image);
    const double w = source.width();
    const double h = source.height();
    if (!std::isfinite(size) || !(w > 0 && h > 0)) return image;
    const int p = static_cast<int>(std::clamp(std::floor(size), 1.0, 16384.0));
    QImage bitmap(p, p, QImage::Format_ARGB32_Premultiplied);
    if (bitmap.isNull()) return image;
    bitmap.fill(Qt::transparent);

    const double s = std::min(size / w, size / h);
    const double dw = frame.zoom * w * s;
    const double dh = frame.zoom * h * s;
    // Top-left origin; a positive dy moves the logo down.
    const double x = size / 2 - dw / 2 + frame.dx * size;
    const double y = size / 2 - dh / 2 + frame.dy * size;
    if (std::isfinite(x) && std::isfinite(y) && std::isfinite(dw) && std::isfinite(dh) && dw > 0 && dh > 0) {
        draw(image, QRectF(x, y, dw, dh), bitmap);
    }
    return bitmap;
}

void save(qint64 id, const std::optional<QImage>& logo, const std::optional<QImage>& original,
          const std::optional<LogoFrame>& frame) {
    {
        std::lock_guard<std::mutex> lock(cacheMutex());
        cache().erase(id);
    }
    QVariantMap frames = storedFrames();
    const QString key = QString::number(id);
    if (logo) {
        QDir().mkpath(folder());
        write(*logo, url(id), 512);
        if (original) write(*original, originalURL(id), 1024);
        if (frame) {
            frames.insert(key, QVariantList{frame->zoom, frame->dx, frame->dy});
        }
    } else {
        QFile::remove(url(id));
        QFile::remove(originalURL(id));
        frames.remove(key);
    }
    Settings::shared().setValue(kFramesKey, frames);

    LogoStore* store = &LogoStore::shared();
    QMetaObject::invokeMethod(
        store, [store] { store->raise(); }, Qt::QueuedConnection);
}

QString initials(const QString& name) {
    const QStringList words = name.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QString result;
    for (int i = 0; i < std::min<qsizetype>(2, words.size()); ++i) {
        const QString& word = words[i];
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, word);
        const qsizetype end = finder.toNextBoundary();
        result += word.left(end > 0 ? end : word.size());
    }
    return result.toUpper();
}

QSizeF pointSize(const QImage& image) {
    if (image.isNull()) return {};
    return image.deviceIndependentSize();
}

bool isVector(const QImage& image) {
    return image.text(kVectorKey) == QLatin1String("1");
}

bool isNearlySquare(const QSizeF& size) {
    return std::fabs(size.width() - size.height()) < std::max(size.width() * 0.02, 2.0);
}

void drawBadge(QPainter& painter, const QRectF& rect, const QString& name, std::optional<qint64> id,
               const std::optional<QImage>& image, double radius) {
    std::optional<QImage> logo = image;
    if (!logo && id && *id != -1) logo = ClientLogos::image(*id);
    if (logo && logo->isNull()) logo.reset();

    const double side = std::min(rect.width(), rect.height());
    const QRectF square(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(square, radius, radius);
    painter.setClipPath(clip, Qt::IntersectClip);
    painter.fillPath(clip, logo ? QColor(Qt::white) : Theme::chip());

    if (logo) {
        const QSizeF size = pointSize(*logo);
        const double inset = isNearlySquare(size) ? 0.0 : 0.1 * side;
        const QRectF area = square.adjusted(inset, inset, -inset, -inset);
        if (size.width() > 0 && size.height() > 0 && area.width() > 0 && area.height() > 0) {
            const double scale = std::min(area.width() / size.width(), area.height() / size.height());
            const QSizeF drawn(size.width() * scale, size.height() * scale);
            const QRectF target(area.center().x() - drawn.width() / 2, area.center().y() - drawn.height() / 2,
                                drawn.width(), drawn.height());
            const QImage source = shrunkFor(*logo, painter.deviceTransform().mapRect(target).size(), true);
            painter.drawImage(target, source, QRectF(0, 0, source.width(), source.height()));
        }
    } else {
        QFont font = QGuiApplication::font();
        font.setPixelSize(std::max(1, static_cast<int>(std::lround(0.36 * side))));
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(Theme::muted());
        painter.drawText(square, Qt::AlignCenter, initials(name));
    }
    painter.restore();
}

}  // namespace ClientLogos
