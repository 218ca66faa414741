// Picked logos are read by the helper program, within its time and memory limit, while the
// event loop keeps turning.
#include "foundation/client_logos.h"
#include "foundation/settings.h"

#include "hostile_logos.h"
#include "test_env.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/resource.h>

namespace {

class PickedLogos : public ::testing::Test {
  protected:
    void SetUp() override {
        Settings::shared().resetForTesting();
        dir_ = TestEnv::freshDir(QStringLiteral("picked-logos"));
    }
    void TearDown() override { Settings::shared().resetForTesting(); }

    QString write(const QString& name, const QByteArray& bytes) const {
        const QString path = dir_ + QLatin1Char('/') + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        EXPECT_EQ(f.write(bytes), bytes.size());
        return path;
    }

    // Picks the file while a timer ticks every 20 ms: how long the pick took and how often
    // the timer fired meanwhile.
    struct Pick {
        std::optional<QImage> image;
        qint64 ms = 0;
        int ticks = 0;
    };
    static Pick pick(const QString& path) {
        Pick result;
        const HostileLogos::Turns turns =
            HostileLogos::whileTicking([&] { result.image = ClientLogos::loadPicked(path); });
        result.ms = turns.ms;
        result.ticks = turns.ticks;
        return result;
    }

    // Processor time of the children this process has reaped so far.
    static double childrenCpuSeconds() {
        rusage usage{};
        ::getrusage(RUSAGE_CHILDREN, &usage);
        return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
               double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    }

    QString dir_;
};

TEST_F(PickedLogos, TheHelperIsFoundFromTheBuildFolder) {
    const QString helper = ClientLogos::logoReaderPath();
    ASSERT_FALSE(helper.isEmpty());
    EXPECT_EQ(QFileInfo(helper).fileName(), QStringLiteral("tarnvelle-logo-reader"));
    EXPECT_TRUE(QFileInfo(helper).isExecutable());
}

// Each of these held the window that picked it for minutes and took gigabytes.
TEST_F(PickedLogos, EndlessAndHugeFilesAreRefusedWithinTheLimitWhileTheLoopTurns) {
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"loop.pdf", HostileLogos::loopPdf()},
        {"bomb.pdf", HostileLogos::bombPdf()},
        {"many.svg", HostileLogos::manySvg()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = write(QString::fromLatin1(c.name), c.bytes);
        const double cpuBefore = childrenCpuSeconds();
        const Pick result = pick(path);
        const double cpu = childrenCpuSeconds() - cpuBefore;
        EXPECT_FALSE(result.image);
        // The helper was stopped at its processor limit (about as long on the clock on an idle
        // machine; a busy one gives it less of a core and more time).
        EXPECT_LT(cpu, ClientLogos::pickCpuSeconds + 1.5);
        EXPECT_LT(result.ms, 6 * ClientLogos::pickTimeLimitMs + 2000);
        // The loop turned all along: at least one tick in five came.
        EXPECT_GE(result.ticks, result.ms / 100) << result.ms << " ms";
    }
}

// The small forms of the same files, and ordinary logos, load as load() reads them.
TEST_F(PickedLogos, OrdinaryLogosLoadAsTheyAreRead) {
    const QString pdf = dir_ + QStringLiteral("/logo.pdf");
    {
        QPdfWriter writer(pdf);
        writer.setResolution(72);
        writer.setPageSize(QPageSize(QSizeF(200, 100), QPageSize::Point));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter p(&writer);
        p.fillRect(QRectF(0, 0, 100, 100), Qt::red);
    }
    QImage wide(3000, 1500, QImage::Format_ARGB32);
    wide.fill(Qt::blue);
    ASSERT_TRUE(wide.save(dir_ + QStringLiteral("/wide.png")));
    QImage small(40, 20, QImage::Format_ARGB32);
    small.fill(Qt::green);
    ASSERT_TRUE(small.save(dir_ + QStringLiteral("/small.png")));
    const QString svg = write(QStringLiteral("logo.svg"),
                              "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"50\">"
                              "<rect width=\"100%\" height=\"100%\" fill=\"#3D7BFF\"/></svg>\n");

    const struct {
        QString path;
        QSizeF points;
        bool vector;
        QColor middle;
    } cases[] = {
        {dir_ + QStringLiteral("/small.png"), QSizeF(40, 20), false, Qt::green},
        {dir_ + QStringLiteral("/wide.png"), QSizeF(3000, 1500), false, Qt::blue},
        {svg, QSizeF(100, 50), true, QColor(0x3D, 0x7B, 0xFF)},
        {pdf, QSizeF(200, 100), true, Qt::red},
        {write(QStringLiteral("small-bomb.pdf"), HostileLogos::bombPdf(10)), QSizeF(100, 100), true, QColor()},
        {write(QStringLiteral("few.svg"), HostileLogos::manySvg(10)), QSizeF(100, 100), true, QColor()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const Pick result = pick(c.path);
        ASSERT_TRUE(result.image);
        EXPECT_EQ(ClientLogos::pointSize(*result.image), c.points);
        EXPECT_EQ(ClientLogos::isVector(*result.image), c.vector);
        EXPECT_LE(std::max(result.image->width(), result.image->height()), ClientLogos::pickPixelSide);
        if (c.middle.isValid()) {
            const QImage pixels = result.image->convertToFormat(QImage::Format_ARGB32);
            EXPECT_EQ(QColor(pixels.pixel(pixels.width() / 4, pixels.height() / 2)), c.middle);
        }
        // Saved as any logo is: an original of at most 1024 pixels, bitmaps never enlarged.
        ClientLogos::save(7, ClientLogos::render(*result.image, LogoFrame::standard()), *result.image, std::nullopt);
        const QSize original = QImageReader(ClientLogos::originalURL(7)).size();
        const double longer = std::max(c.points.width(), c.points.height());
        const double scale = c.vector ? 1024 / longer : std::min(1.0, 1024 / longer);
        EXPECT_EQ(original, QSize(qRound(c.points.width() * scale), qRound(c.points.height() * scale)));
    }
}

// What comes back from the helper is checked before it becomes an image.
TEST_F(PickedLogos, OnlyAWholeAnswerBecomesAnImage) {
    QImage image(3, 2, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::red);
    image.setDevicePixelRatio(0.5);
    const QByteArray whole = ClientLogos::packPicked(image);
    const auto back = ClientLogos::unpackPicked(whole);
    ASSERT_TRUE(back);
    EXPECT_EQ(ClientLogos::pointSize(*back), QSizeF(6, 4));
    EXPECT_EQ(back->pixel(2, 1), image.pixel(2, 1));

    EXPECT_FALSE(ClientLogos::unpackPicked(whole.chopped(1)));
    EXPECT_FALSE(ClientLogos::unpackPicked(whole + 'x'));
    EXPECT_FALSE(ClientLogos::unpackPicked(QByteArray()));
    EXPECT_FALSE(ClientLogos::unpackPicked("TVLOGO 3000 2 1 0\n"));
    EXPECT_FALSE(ClientLogos::unpackPicked("TVLOGO 1 1 nan 0\n\1\2\3\4"));
    EXPECT_FALSE(ClientLogos::unpackPicked("TVLOGO 1 1 1 2\n\1\2\3\4"));
    EXPECT_TRUE(ClientLogos::unpackPicked(QByteArray("TVLOGO 1 1 1 0\n\1\2\3\4", 19)));
}

}  // namespace
