/*
 * Exercises ClientLogos end to end on real files: images, SVGs and PDFs are loaded, framed into a
 * square, saved under a client id, read back through the cache and painted as badges. A fixture
 * gives the tests a folder for source files and resets the settings and the demo flag around each
 * one, since both are shared by the whole process. Helpers outside the fixture build hostile
 * input, such as a PNG with a forged size, and watch a file for access. Tests that read a stored
 * logo by id save one first.
 */
#include "foundation/client_logos.h"
#include "foundation/logo_reader/logo_pdf.h"
#include "foundation/logo_store.h"
#include "foundation/settings.h"
#include "foundation/theme.h"

#include "test_env.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QFileInfo>
#include <QPageSize>
#include <QPdfWriter>
#include <QSvgRenderer>
#include <QPainter>
#include <QVariantList>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

namespace {

class ClientLogosTest : public ::testing::Test {
  protected:
    // TearDown repeats this reset, so a test that turns demo mode on or writes clientLogoFrames
    // does not leak it into tests outside this fixture, even when an ASSERT returns early.
    void SetUp() override {
        Settings::shared().resetForTesting();
        ClientLogos::setDemo(false);
        dir_ = TestEnv::freshDir(QStringLiteral("logos"));
    }
    void TearDown() override {
        ClientLogos::setDemo(false);
        Settings::shared().resetForTesting();
    }

    QString path(const QString& name) const { return dir_ + QLatin1Char('/') + name; }

    // Opening with WriteOnly truncates, so a name can be reused in a loop, as the hostile SVG
    // cases do. The QFile closes when the function returns, so the caller finds the complete file
    // on disk.
    QString writeBytes(const QString& name, const QByteArray& bytes) const {
        QFile f(path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path(name);
    }

    // The format argument picks the encoder whatever the extension in name says, which is how a
    // PNG can be written as c.txt.
    QString writeImage(const QString& name, int w, int h, QColor fill = Qt::red,
                       const char* format = "PNG") const {
        QImage image(w, h, QImage::Format_ARGB32);
        image.fill(fill);
        EXPECT_TRUE(image.save(path(name), format));
        return path(name);
    }

    // The sizes are pasted in as text and there is no viewBox, so width "100" and height "50" are
    // the only source of the 100 × 50 size that load has to report.
    QString writeSvg(const QString& name, const char* width, const char* height) const {
        return writeBytes(
            name, QByteArray("<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"") +
                      width + "\" height=\"" + height +
                      "\"><rect x=\"0\" y=\"0\" width=\"100%\" height=\"100%\" "
                      "fill=\"#3D7BFF\"/></svg>\n");
    }

    static QImage bitmap(int w, int h, QColor fill = Qt::red) {
        QImage image(w, h, QImage::Format_ARGB32);
        image.fill(fill);
        return image;
    }

    // Reads the size from the file's header without decoding the pixels; a file that is missing or
    // unreadable gives an invalid QSize, which fails the comparisons below.
    static QSize fileSize(const QString& path) { return QImageReader(path).size(); }

    QString dir_;
};

// The bounding box of pixels at least half opaque.
QRect opaqueBounds(const QImage& image) {
    // left and top start past the image and right and bottom before it, so the first opaque pixel
    // sets all four. If right is still -1 at the end, no pixel qualified and the result is a null
    // rectangle. Both corners are inclusive.
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) >= 128) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// A real PNG whose header claims a size far beyond the limits (a decompression bomb); the
// header's checksum is correct, so only the size check stops it.
QByteArray pngClaiming(quint32 width, quint32 height) {
    QImage tiny(1, 1, QImage::Format_ARGB32);
    tiny.fill(Qt::red);
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        tiny.save(&buffer, "PNG");
    }
    // PNG stores integers with the high byte first: the shift runs 24, 16, 8, 0, so 12000 (0x2EE0)
    // is written as 00 00 2E E0.
    auto put32 = [&png](int at, quint32 v) {
        for (int i = 0; i < 4; ++i) png[at + i] = static_cast<char>((v >> (24 - 8 * i)) & 0xFF);
    };
    // Signature (8), IHDR length (4), "IHDR" (4), width, height, 5 more bytes, CRC.
    put32(16, width);
    put32(20, height);
    // The CRC covers the chunk type and its 13 data bytes, offsets 12 to 28, but not the length
    // before them. The register starts as all ones, and 0u - (crc & 1u) turns a set low bit into
    // an all-ones mask, so the polynomial is applied without a branch. The final inversion happens
    // as the value is stored at 29.
    quint32 crc = 0xFFFFFFFFu;
    for (int i = 12; i < 29; ++i) {
        crc ^= static_cast<quint8>(png[i]);
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    put32(29, crc ^ 0xFFFFFFFFu);
    return png;
}

TEST_F(ClientLogosTest, LoadReadsBitmapsAndSvg) {
    const auto png = ClientLogos::load(writeImage("a.png", 40, 20));
    ASSERT_TRUE(png);
    // For a bitmap the point size equals the pixel size, 40 × 20 here; an SVG reports the width
    // and height it declares.
    EXPECT_EQ(ClientLogos::pointSize(*png), QSizeF(40, 20));
    EXPECT_FALSE(ClientLogos::isVector(*png));

    const auto jpg = ClientLogos::load(writeImage("b.jpg", 30, 10, Qt::blue, "JPG"));
    ASSERT_TRUE(jpg);
    EXPECT_EQ(ClientLogos::pointSize(*jpg), QSizeF(30, 10));

    // Content decides the format, not the file name.
    const auto misnamed = ClientLogos::load(writeImage("c.txt", 8, 8, Qt::green, "PNG"));
    EXPECT_TRUE(misnamed);

    const auto svg = ClientLogos::load(writeSvg("d.svg", "100", "50"));
    ASSERT_TRUE(svg);
    EXPECT_EQ(ClientLogos::pointSize(*svg), QSizeF(100, 50));
    EXPECT_TRUE(ClientLogos::isVector(*svg));

    const QStringList patterns = ClientLogos::filePatterns();
    for (const char* p : {"*.png", "*.jpg", "*.svg"}) EXPECT_TRUE(patterns.contains(QLatin1String(p))) << p;
}

TEST_F(ClientLogosTest, LoadGivesNoneForBadFiles) {
    QByteArray pngStart("\x89PNG\r\n\x1a\n", 8);
    QByteArray truncated;
    {
        QFile f(writeImage("whole.png", 64, 64));
        f.open(QIODevice::ReadOnly);
        // The signature (8 bytes) and the whole header chunk (25) fit into these 60 bytes, so the
        // size can still be read and the damage shows only when the pixels are decoded.
        truncated = f.readAll().left(60);
    }
    QByteArray random(4096, '\0');
    // A fixed formula instead of a random generator, so a failure repeats with the same bytes.
    for (int i = 0; i < random.size(); ++i) random[i] = static_cast<char>((i * 7919 + 13) & 0xFF);

    QString hugeFile = path("huge.bin");
    {
        QFile f(hugeFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The signature makes the file begin like a real PNG; the resize then puts it one byte
        // over the limit, with the rest read back as zeros.
        f.write(pngStart);
        ASSERT_TRUE(f.resize(ClientLogos::maxFileBytes + 1));  // sparse, quick to make
    }

    // The wide image is valid and only one pixel high, so its pixel count is tiny and it tests the
    // limit on a single side. The bomb tests the opposite: a claimed 144 million pixels in a file
    // of a few bytes.
    const QString cases[] = {
        path("missing.png"),
        writeBytes("empty.png", QByteArray()),
        writeBytes("text.png", "this is not an image at all\n"),
        writeBytes("header-only.png", pngStart),
        writeBytes("truncated.png", truncated),
        writeBytes("random.jpg", random),
        writeBytes("broken.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" <<<"),
        writeImage("wide.png", ClientLogos::maxPixelSide + 1, 1),
        writeBytes("bomb.png", pngClaiming(12000, 12000)),
        hugeFile,
        dir_,  // a folder
    };
    for (const QString& file : cases) {
        EXPECT_FALSE(ClientLogos::load(file)) << file.toStdString();
    }
}

// Watches one file for opens and reads by anyone (this process included) through inotify.
class OpenWatch {
  public:
    explicit OpenWatch(const QString& path) {
        // IN_NONBLOCK is needed by touched, whose loop would otherwise wait forever once the queue
        // is empty.
        fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (fd_ >= 0) wd_ = inotify_add_watch(fd_, QFile::encodeName(path).constData(), IN_OPEN | IN_ACCESS);
    }
    ~OpenWatch() {
        if (fd_ >= 0) ::close(fd_);
    }
    // If inotify could not be set up, touched finds nothing to read and returns false. A test must
    // therefore assert ready first, or a false result means nothing.
    bool ready() const { return fd_ >= 0 && wd_ >= 0; }
    // True when the file was opened or read since the last call.
    bool touched() {
        bool any = false;
        // One read removes as many queued events as fit in the buffer; an empty queue gives -1 and
        // ends the loop. The events themselves are not parsed, because the watch covers one file
        // and their mere presence is the answer.
        alignas(inotify_event) char buffer[4096];
        while (true) {
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            if (n <= 0) break;
            any = true;
        }
        return any;
    }

  private:
    int fd_ = -1;
    int wd_ = -1;
};

// The prolog goes between the XML declaration and the root element, the place where a DOCTYPE or a
// stylesheet instruction has to stand. The root declares the xlink prefix so that bodies can use
// xlink:href.
QByteArray svgWith(const QByteArray& body, const QByteArray& prolog = QByteArray()) {
    return "<?xml version=\"1.0\"?>\n" + prolog +
           "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
           "width=\"100\" height=\"100\">" + body + "</svg>\n";
}

// Encodes in memory rather than to disk, so the bytes can go straight into a data URL.
QByteArray pngBytes(int w, int h, QColor fill) {
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(fill);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

TEST_F(ClientLogosTest, SvgThatRefersOutsideItselfIsRefusedWithoutOpeningTheFile) {
    const QString target = writeImage("secret.png", 430, 430, Qt::green);
    const QByteArray t = QFile::encodeName(target);
    // The watch starts after writeImage has finished, so writing the target leaves no event in the
    // queue.
    OpenWatch watch(target);
    ASSERT_TRUE(watch.ready());

    // The renderer on its own does follow the reference: the watch sees it.
    const QByteArray plain = svgWith("<image width=\"100\" height=\"100\" xlink:href=\"" + t + "\"/>");
    {
        QSvgRenderer renderer(plain);
        QImage sink(10, 10, QImage::Format_ARGB32_Premultiplied);
        QPainter p(&sink);
        renderer.render(&p);
    }
    // This is the control: without proof that an access is noticed, an untouched watch in the
    // cases below would show nothing. The call also drains the queue, so the first case starts
    // from zero.
    ASSERT_TRUE(watch.touched());

    // Carries the outside reference one level down. Once it is base64 in the last case, the path
    // no longer appears as text in the outer document, so a plain search for it would miss it.
    const QByteArray nested = svgWith("<image width=\"10\" height=\"10\" href=\"" + t + "\"/>");
    const struct {
        const char* name;
        QByteArray svg;
    } cases[] = {
        {"xlink:href path", plain},
        {"href file URL", svgWith("<image width=\"100\" height=\"100\" href=\"file://" + t + "\"/>")},
        {"href with blanks", svgWith("<image width=\"100\" height=\"100\" href=\"  " + t + "\"/>")},
        {"use of another file", svgWith("<use xlink:href=\"" + t + "#a\"/>")},
        {"style import", svgWith("<style>@import url(" + t + ");</style><rect width=\"9\" height=\"9\"/>")},
        {"style url", svgWith("<rect width=\"9\" height=\"9\" style=\"fill:url('" + t + "#g')\"/>")},
        {"attribute url", svgWith("<rect width=\"9\" height=\"9\" fill=\"url(" + t + "#g)\"/>")},
        {"escaped style", svgWith("<style>rect{fill:u\\72l(" + t + ")}</style><rect width=\"9\" height=\"9\"/>")},
        {"external entity",
         svgWith("<text>&e;</text>", "<!DOCTYPE svg [<!ENTITY e SYSTEM \"" + t + "\">]>\n")},
        {"stylesheet", svgWith("<rect width=\"9\" height=\"9\"/>",
                               "<?xml-stylesheet type=\"text/css\" href=\"" + t + "\"?>\n")},
        {"svg in a data URL",
         svgWith("<image width=\"100\" height=\"100\" href=\"data:image/svg+xml;base64," + nested.toBase64() +
                 "\"/>")},
    };
    for (const auto& c : cases) {
        // Both checks are needed. A loader could return none after it had already opened the
        // target, and an untouched target alone would also be true of a loader that dropped the
        // reference and drew the rest.
        EXPECT_FALSE(ClientLogos::load(writeBytes("hostile.svg", c.svg))) << c.name;
        EXPECT_FALSE(watch.touched()) << c.name;
    }

    // What an SVG holds itself still draws: fragments, gradients, embedded bitmaps.
    const QByteArray own = svgWith(
        "<defs><linearGradient id=\"g\"><stop offset=\"0\" stop-color=\"#f00\"/></linearGradient></defs>"
        "<rect width=\"50\" height=\"100\" fill=\"url(#g)\"/>"
        "<image x=\"50\" width=\"50\" height=\"100\" xlink:href=\"data:image/png;base64," +
        pngBytes(4, 4, Qt::blue).toBase64() + "\"/>");
    const auto logo = ClientLogos::load(writeBytes("own.svg", own));
    ASSERT_TRUE(logo);
    EXPECT_EQ(ClientLogos::pointSize(*logo), QSizeF(100, 100));
    const QImage raster = logo->convertToFormat(QImage::Format_ARGB32);
    // The samples are fractions of the width because the raster's pixel size need not equal its
    // 100-point size. The gradient has a single stop, which paints solid red, so an exact colour
    // can be expected.
    EXPECT_EQ(QColor(raster.pixel(raster.width() / 4, raster.height() / 2)), QColor(Qt::red));
    EXPECT_EQ(QColor(raster.pixel(raster.width() * 3 / 4, raster.height() / 2)), QColor(Qt::blue));
    EXPECT_FALSE(watch.touched());
}

TEST_F(ClientLogosTest, PdfLogoIsItsFirstPage) {
    const QString file = path("logo.pdf");
    {
        QPdfWriter writer(file);
        // At 72 dots per inch one painter unit is one point, so the fills below are in page
        // points. The painter is declared after the writer and therefore destroyed first, which
        // ends the document before the file is read.
        writer.setResolution(72);
        writer.setPageSize(QPageSize(QSizeF(200, 100), QPageSize::Point));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter p(&writer);
        p.fillRect(QRectF(0, 0, 100, 100), Qt::red);
        writer.newPage();
        p.fillRect(QRectF(0, 0, 200, 100), Qt::blue);
    }
    // Only a process that set a reader (the logo reader) parses a PDF.
    EXPECT_FALSE(ClientLogos::load(file)) << "no PDF reader";
    ClientLogos::setPdfReader(&ClientLogos::readPdf);
    const auto pdf = ClientLogos::load(file);
    // The reader is process-wide, so it is taken away before the ASSERT, which could otherwise
    // return with it still set.
    ClientLogos::setPdfReader(nullptr);
    ASSERT_TRUE(pdf);
    EXPECT_EQ(ClientLogos::pointSize(*pdf), QSizeF(200, 100));
    EXPECT_TRUE(ClientLogos::isVector(*pdf));
    const QImage page = pdf->convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(QColor(page.pixel(page.width() / 4, page.height() / 2)), QColor(Qt::red));
    // Page one is red on its left half only, while page two is blue all over. Blue at three
    // quarters of the width would mean that the second page was used or painted over the first.
    EXPECT_NE(QColor(page.pixel(page.width() * 3 / 4, page.height() / 2)), QColor(Qt::blue));

    // Framed and written like any vector image: the longer side reaches the limit.
    ClientLogos::save(7, ClientLogos::render(*pdf, LogoFrame::standard()), *pdf, LogoFrame::standard());
    // Scaling 200 × 100 points until the longer side is 1024 gives 1024 × 512; the framed logo
    // remains the 512 square.
    EXPECT_EQ(fileSize(ClientLogos::originalURL(7)), QSize(1024, 512));
    EXPECT_EQ(fileSize(ClientLogos::url(7)), QSize(512, 512));
    EXPECT_TRUE(ClientLogos::filePatterns().contains(QStringLiteral("*.pdf")));

    // A damaged or empty document is no logo.
    QFile whole(file);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    // A PDF keeps its cross-reference table near the end, so the first 200 bytes lack it. The
    // second document has a header and an end marker but no page.
    EXPECT_FALSE(ClientLogos::readPdf(whole.readAll().left(200)));
    EXPECT_FALSE(ClientLogos::readPdf("%PDF-1.4\n%%EOF\n"));
}

TEST_F(ClientLogosTest, ImagesInsideThePixelLimitLoadWhateverQtAllocatesByDefault) {
    // 7000 × 7000 is 49 million pixels: 196 MB as 32-bit pixels, over Qt's 128 MB default.
    const QString file = path("big.png");
    {
        QImage image(7000, 7000, QImage::Format_ARGB32);
        ASSERT_FALSE(image.isNull());
        // One flat colour compresses far below its size in memory. The ASSERT_LT below confirms
        // it, so that maxFileBytes does not decide this load.
        image.fill(QColor(10, 20, 30, 200));
        ASSERT_TRUE(image.save(file, "PNG"));
    }
    ASSERT_LT(QFileInfo(file).size(), ClientLogos::maxFileBytes);
    const auto big = ClientLogos::load(file);
    ASSERT_TRUE(big);
    EXPECT_EQ(ClientLogos::pointSize(*big), QSizeF(7000, 7000));
    // Our own limit still decides above it.
    EXPECT_FALSE(ClientLogos::load(writeBytes("over.png", pngClaiming(7100, 7100))));
}

TEST_F(ClientLogosTest, RenderPlacesTheFramedLogo) {
    const QImage source = bitmap(400, 200);
    const QImage standard = ClientLogos::render(source, LogoFrame::standard());
    ASSERT_EQ(standard.size(), QSize(512, 512));
    // Drawn 430.08 × 215.04 at (40.96, 148.48).
    EXPECT_EQ(opaqueBounds(standard), QRect(QPoint(41, 148), QPoint(470, 363)));
    EXPECT_EQ(qAlpha(standard.pixel(5, 5)), 0);

    // Moved by a quarter of the side; what leaves the square is cut off.
    const QImage right = ClientLogos::render(source, LogoFrame{0.84, 0.25, 0});
    // An offset of 0.25 × 512 moves the logo by 128 pixels. The right edge would reach 470 + 128 =
    // 598 and is clipped at 511, while downwards 363 + 128 = 491 still fits.
    EXPECT_EQ(opaqueBounds(right), QRect(QPoint(41 + 128, 148), QPoint(511, 363)));
    const QImage down = ClientLogos::render(source, LogoFrame{0.84, 0, 0.25});
    EXPECT_EQ(opaqueBounds(down), QRect(QPoint(41, 148 + 128), QPoint(470, 363 + 128)));
    const QImage up = ClientLogos::render(source, LogoFrame{0.84, 0, -0.25});
    EXPECT_EQ(opaqueBounds(up).top(), 148 - 128);

    // Zoom 1 fits the longer side exactly; other sizes take the integer part.
    EXPECT_EQ(opaqueBounds(ClientLogos::render(source, LogoFrame{1, 0, 0})).width(), 512);
    // The side is cut, not rounded, so 64.9 gives 64, and it never drops below one pixel, so 0.2
    // gives 1 instead of an empty image.
    EXPECT_EQ(ClientLogos::render(source, LogoFrame{}, 64.9).size(), QSize(64, 64));
    EXPECT_EQ(ClientLogos::render(source, LogoFrame{}, 0.2).size(), QSize(1, 1));
    // Impossible input returns the source rather than failing.
    EXPECT_TRUE(ClientLogos::render(QImage(), LogoFrame{}).isNull());
    EXPECT_EQ(ClientLogos::render(source, LogoFrame{}, std::nan("")).size(), source.size());
}

TEST_F(ClientLogosTest, SaveWritesBoundedPngs) {
    struct Case {
        QImage original;
        QSize written;
    };
    const auto vector = ClientLogos::load(writeSvg("v.svg", "100", "50"));
    ASSERT_TRUE(vector);
    // The factor is 1024 over the longer side, held at 1 for bitmaps: 3000 × 1500 shrinks by 1024
    // / 3000, and 200 × 100 would need 5.12 and stays as it is. The 100 × 50 vector may take its
    // full 10.24.
    const Case cases[] = {
        {bitmap(3000, 1500), QSize(1024, 512)},
        {bitmap(200, 100), QSize(200, 100)},  // never enlarged
        {*vector, QSize(1024, 512)},          // vectors scale up to the limit
    };
    // Each case gets its own id, 9100 to 9102, so none reads back what the one before it wrote.
    // The path checks after the loop rely on the first.
    qint64 id = 9100;
    for (const Case& c : cases) {
        const QImage logo = ClientLogos::render(c.original, LogoFrame::standard());
        ClientLogos::save(id, logo, c.original, LogoFrame::standard());
        EXPECT_EQ(fileSize(ClientLogos::url(id)), QSize(512, 512));
        EXPECT_EQ(fileSize(ClientLogos::originalURL(id)), c.written);
        const auto back = ClientLogos::original(id);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->size(), c.written);
        ++id;
    }
    EXPECT_TRUE(ClientLogos::url(9100).endsWith(QStringLiteral("/Client logos/9100.png")));
    EXPECT_TRUE(ClientLogos::originalURL(9100).endsWith(QStringLiteral("/9100-original.png")));
    // No partial files of the atomic writes are left behind.
    const QStringList files = QDir(ClientLogos::folder()).entryList(QDir::Files);
    for (const QString& f : files) EXPECT_TRUE(f.endsWith(QStringLiteral(".png"))) << f.toStdString();
}

TEST_F(ClientLogosTest, SaveWithoutOriginalOrFrameKeepsTheStoredOnes) {
    const LogoFrame framed{1.2, 0.1, -0.05};
    ClientLogos::save(7, ClientLogos::render(bitmap(100, 100), framed), bitmap(100, 100), framed);
    // Here nullopt for the original and the frame means "leave what is stored". Only a nullopt
    // logo removes them, as the next test shows.
    ClientLogos::save(7, ClientLogos::render(bitmap(50, 50, Qt::blue), framed), std::nullopt, std::nullopt);
    EXPECT_TRUE(QFile::exists(ClientLogos::originalURL(7)));
    EXPECT_EQ(ClientLogos::frame(7), framed);
    // The new framed logo replaced the cached one.
    const auto logo = ClientLogos::image(7);
    ASSERT_TRUE(logo);
    // At zoom 1.2 the logo is drawn 614.4 pixels wide and, with the offset of 0.1, starts at
    // column 0, so the centre pixel lies well inside it.
    EXPECT_EQ(QColor(logo->pixel(256, 256)), QColor(Qt::blue));
}

TEST_F(ClientLogosTest, RemovingALogoClearsFilesFrameAndCachesTheAbsence) {
    ClientLogos::save(7, ClientLogos::render(bitmap(80, 80), LogoFrame{}), bitmap(80, 80), LogoFrame{});
    ClientLogos::save(8, ClientLogos::render(bitmap(80, 80), LogoFrame{}), bitmap(80, 80),
                      LogoFrame{0.5, 0, 0});
    ASSERT_TRUE(ClientLogos::image(7));

    // A nullopt logo is a removal: the framed file, the original and the frame of this id go
    // together. The frames share one settings map, so client 8 is checked to see that only one key
    // was taken out.
    ClientLogos::save(7, std::nullopt, std::nullopt, std::nullopt);
    EXPECT_FALSE(QFile::exists(ClientLogos::url(7)));
    EXPECT_FALSE(QFile::exists(ClientLogos::originalURL(7)));
    EXPECT_FALSE(ClientLogos::frame(7));
    EXPECT_EQ(ClientLogos::frame(8), (LogoFrame{0.5, 0, 0}));
    EXPECT_FALSE(ClientLogos::image(7));

    // The absence is cached: a file appearing behind our back is not read until the next save.
    ASSERT_TRUE(bitmap(10, 10).save(ClientLogos::url(7), "PNG"));
    EXPECT_FALSE(ClientLogos::image(7));
    // A second removal also deletes the planted file, so there is no logo to find whether or not
    // the disk is read again.
    ClientLogos::save(7, std::nullopt, std::nullopt, std::nullopt);
    EXPECT_FALSE(ClientLogos::image(7));
}

TEST_F(ClientLogosTest, MalformedFramesReadAsNoneAndSurviveOtherSaves) {
    // Keys are client ids as text, and a valid value is a list of exactly three numbers: zoom,
    // horizontal offset, vertical offset. Entries 1 and 5 have the wrong length, 2 holds text in
    // place of a number and 3 is no list. Entry 4 mixes doubles with an integer and is accepted.
    QVariantMap frames;
    frames.insert(QStringLiteral("1"), QVariantList{1.0, 0.0});
    frames.insert(QStringLiteral("2"), QVariantList{1.0, QStringLiteral("x"), 0.0});
    frames.insert(QStringLiteral("3"), QStringLiteral("1,0,0"));
    frames.insert(QStringLiteral("4"), QVariantList{1.5, 0.25, QVariant::fromValue<qint64>(0)});
    frames.insert(QStringLiteral("5"), QVariantList{1.0, 0.0, 0.0, 0.0});
    Settings::shared().setValue(QStringLiteral("clientLogoFrames"), frames);

    EXPECT_FALSE(ClientLogos::frame(1));
    EXPECT_FALSE(ClientLogos::frame(2));
    EXPECT_FALSE(ClientLogos::frame(3));
    EXPECT_EQ(ClientLogos::frame(4), (LogoFrame{1.5, 0.25, 0}));
    EXPECT_FALSE(ClientLogos::frame(5));
    EXPECT_FALSE(ClientLogos::frame(6));

    ClientLogos::save(6, ClientLogos::render(bitmap(10, 10), LogoFrame{}), std::nullopt, LogoFrame{});
    const QVariantMap after = Settings::shared().value(QStringLiteral("clientLogoFrames")).toMap();
    // Five inserted entries plus the new one: save adds its key to the stored map and leaves the
    // unreadable entries in place, instead of writing back only what it could parse.
    EXPECT_EQ(after.size(), 6);
    EXPECT_EQ(after.value(QStringLiteral("3")), QVariant(QStringLiteral("1,0,0")));
    EXPECT_EQ(ClientLogos::frame(6), LogoFrame::standard());

    // A stored value that is not a map at all starts a fresh one.
    Settings::shared().setValue(QStringLiteral("clientLogoFrames"), QStringLiteral("junk"));
    EXPECT_FALSE(ClientLogos::frame(6));
    ClientLogos::save(6, ClientLogos::render(bitmap(10, 10), LogoFrame{}), std::nullopt, LogoFrame{});
    EXPECT_EQ(ClientLogos::frame(6), LogoFrame::standard());
}

TEST_F(ClientLogosTest, DemoModeHidesLogosWithoutTouchingTheCache) {
    ClientLogos::save(21, ClientLogos::render(bitmap(20, 20), LogoFrame{}), std::nullopt, std::nullopt);
    ASSERT_TRUE(ClientLogos::image(21));
    ClientLogos::setDemo(true);
    EXPECT_FALSE(ClientLogos::image(21));
    // With the file gone, only the cache can supply the logo afterwards. This shows that the none
    // returned in demo mode was not stored as a cached absence.
    QFile::remove(ClientLogos::url(21));
    ClientLogos::setDemo(false);
    EXPECT_TRUE(ClientLogos::image(21));  // from the cache
}

TEST_F(ClientLogosTest, SaveRaisesTheVersionOnTheNextTurn) {
    QCoreApplication::processEvents();  // raises posted by earlier saves
    int signals_ = 0;
    // The lambda holds a reference to a local variable, so the connection has to be cut before the
    // test returns.
    const auto connection =
        QObject::connect(&LogoStore::shared(), &LogoStore::changed, [&signals_] { ++signals_; });
    const qint64 before = LogoStore::shared().version();
    ClientLogos::save(30, std::nullopt, std::nullopt, std::nullopt);
    // The version must not move inside save. The raise waits for the event loop, so the caller of
    // save finishes before listeners to changed run; processEvents then delivers it once.
    EXPECT_EQ(LogoStore::shared().version(), before);
    QCoreApplication::processEvents();
    EXPECT_EQ(LogoStore::shared().version(), before + 1);
    EXPECT_EQ(signals_, 1);
    QObject::disconnect(connection);
}

TEST_F(ClientLogosTest, Initials) {
    // At most two words count, and each gives its first whole character in upper case, so a base
    // letter keeps its combining accent. Some literals are split because a hex escape runs on as
    // long as hex digits follow: after \x9F, the letter b would be taken into the escape.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("anna maria lopez"), QStringLiteral("AM")},
        {QStringLiteral("  solo  "), QStringLiteral("S")},
        {QString(), QString()},
        {QStringLiteral("   "), QString()},
        {QString::fromUtf8("\xC3\xA9mile zola"), QString::fromUtf8("\xC3\x89Z")},
        {QString::fromUtf8("e\xCC\x81tude film"), QString::fromUtf8("E\xCC\x81"
                                                                    "F")},  // e + combining acute
        {QString::fromUtf8("\xC3\x9F"
                           "b"),
         QString::fromUtf8("SS")},                                // full upper-casing of ß
        {QStringLiteral("tab\tseparated"), QStringLiteral("T")},  // only spaces split
    };
    for (const auto& [name, expected] : cases) {
        EXPECT_EQ(ClientLogos::initials(name), expected) << name.toStdString();
    }
}

TEST_F(ClientLogosTest, NearlySquareLogosFillTheBadge) {
    // The proportion counts, not the difference in pixels: 4 off at 300 (0.987) passes, while 3
    // off at 100 (0.970) fails. 50 × 51 (0.980) shows that the taller shape is treated alike, and
    // puts the limit between 0.970 and 0.980.
    EXPECT_TRUE(ClientLogos::isNearlySquare(QSizeF(300, 296)));
    EXPECT_FALSE(ClientLogos::isNearlySquare(QSizeF(100, 97)));
    EXPECT_TRUE(ClientLogos::isNearlySquare(QSizeF(50, 51)));

    auto badge = [](const QImage& logo) {
        QImage canvas(32, 32, QImage::Format_ARGB32);
        canvas.fill(Qt::transparent);
        QPainter p(&canvas);
        // The logo is handed over as an image with no client id, so the badge does not depend on a
        // stored file.
        ClientLogos::drawBadge(p, QRectF(0, 0, 32, 32), QStringLiteral("X"), std::nullopt, logo);
        return canvas;
    };
    // At the left edge, half-way down: logo colour when it fills, white inset otherwise.
    EXPECT_EQ(QColor(badge(bitmap(300, 296)).pixel(1, 16)), QColor(Qt::red));
    EXPECT_EQ(QColor(badge(bitmap(100, 97)).pixel(1, 16)), QColor(Qt::white));
}

// Fine detail shrunk a long way averages out (a plain bilinear draw of 1-in-3 black columns
// gives stripes anywhere from mid-grey to white).
TEST_F(ClientLogosTest, StrongShrinksAverageFineDetail) {
    // With one black column in three, a true average is 2/3 × 255 = 170 everywhere, so a good
    // shrink leaves a nearly even grey.
    auto striped = [](int w, int h) {
        QImage image(w, h, QImage::Format_ARGB32);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) image.setPixel(x, y, x % 3 == 0 ? 0xFF000000 : 0xFFFFFFFF);
        return image;
    };
    auto redSpread = [](const QImage& image, int y, int from, int to) {
        int lo = 255, hi = 0;
        for (int x = from; x < to; ++x) {
            lo = std::min(lo, qRed(image.pixel(x, y)));
            hi = std::max(hi, qRed(image.pixel(x, y)));
        }
        return hi - lo;
    };

    QImage canvas(32, 32, QImage::Format_ARGB32);
    canvas.fill(Qt::transparent);
    {
        QPainter p(&canvas);
        ClientLogos::drawBadge(p, QRectF(0, 0, 32, 32), QStringLiteral("X"), std::nullopt, striped(512, 512));
    }
    // Going from 512 to 32 puts 16 source columns, over five stripe periods, into each pixel.
    // Columns 2 to 29 leave out the edge of the badge.
    EXPECT_LT(redSpread(canvas, 16, 2, 30), 40);

    ClientLogos::save(9300, ClientLogos::render(striped(64, 64), LogoFrame{}), striped(3000, 1500),
                      std::nullopt);
    const auto original = ClientLogos::original(9300);
    ASSERT_TRUE(original);
    ASSERT_EQ(original->size(), QSize(1024, 512));
    // Here each pixel covers 3000 / 1024 = 2.93 columns, just under one period. Sampling only a
    // few neighbours would drift in and out of step with the black columns and show as bands.
    EXPECT_LT(redSpread(*original, 256, 10, 1014), 40);
}

TEST_F(ClientLogosTest, BadgeWithoutLogoShowsInitialsOnChip) {
    Theme::ScopedAppearance dark(true);
    // A logo file named after -1 must not be used: -1 means no client.
    QDir().mkpath(ClientLogos::folder());
    ASSERT_TRUE(bitmap(10, 10).save(ClientLogos::url(-1), "PNG"));
    QImage canvas(32, 32, QImage::Format_ARGB32);
    canvas.fill(Qt::transparent);
    {
        QPainter p(&canvas);
        ClientLogos::drawBadge(p, QRectF(0, 0, 32, 32), QStringLiteral("Mo"), -1);
    }
    EXPECT_EQ(QColor(canvas.pixel(16, 1)), Theme::chip());
    EXPECT_EQ(qAlpha(canvas.pixel(0, 0)), 0);  // outside the rounded corner
    // Letter edges are blended with the chip, and the place of the strokes depends on the font. So
    // the search accepts one pixel of the exact muted colour anywhere.
    bool mutedInk = false;
    for (int y = 0; y < 32 && !mutedInk; ++y)
        for (int x = 0; x < 32 && !mutedInk; ++x) mutedInk = QColor(canvas.pixel(x, y)) == Theme::muted();
    EXPECT_TRUE(mutedInk);
    // Takes the planted file away again so that it does not stay in the logo folder for later
    // tests.
    QFile::remove(ClientLogos::url(-1));
}

}  // namespace
