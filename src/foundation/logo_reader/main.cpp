// tarnvelle-logo-reader <file>: reads a picked logo (an image, an SVG, the first page of a PDF)
// and writes it to standard output as ClientLogos::packPicked gives it; exit code 0 only then.
//
// The app runs it for every file the user picks, since some files (a PDF whose pages nest in
// themselves, a content stream that inflates to gigabytes, an SVG of a million paths) keep a
// renderer busy for minutes and take gigabytes, and a renderer cannot be stopped midway. This
// process can: it limits its own processor time and memory before it reads anything, and the
// app kills it when it takes too long.
#include "foundation/client_logos.h"
#include "foundation/logo_reader/logo_pdf.h"

#include <QFile>
#include <QGuiApplication>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer reserves terabytes of address space, so the memory limit is its own here.
extern "C" const char* __asan_default_options() { return "hard_rss_limit_mb=1536"; }
#endif

namespace {

void limit(int resource, rlim_t soft, rlim_t hard) {
    rlimit current{};
    if (::getrlimit(resource, &current) != 0) return;
    // A lower limit set from outside stays.
    if (current.rlim_max != RLIM_INFINITY && current.rlim_max < hard) hard = current.rlim_max;
    if (soft > hard) soft = hard;
    const rlimit wanted{soft, hard};
    ::setrlimit(resource, &wanted);
}

bool writeAll(const QByteArray& bytes) {
    const char* at = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(STDOUT_FILENO, at, size_t(left));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        at += n;
        left -= n;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // Past the soft limit the process is sent SIGXCPU, which ends it; past the hard one, SIGKILL.
    limit(RLIMIT_CPU, rlim_t(ClientLogos::pickCpuSeconds), rlim_t(ClientLogos::pickCpuSeconds) + 1);
#if !defined(__SANITIZE_ADDRESS__)
    limit(RLIMIT_AS, rlim_t(ClientLogos::pickMemoryLimit), rlim_t(ClientLogos::pickMemoryLimit));
#endif
    limit(RLIMIT_CORE, 0, 0);
    if (argc != 2) return 2;
    const QString path = QFile::decodeName(argv[1]);

    // Text in SVG and PDF files needs fonts, and fonts a GUI application; no display is used.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt reads options from the arguments: the file name is kept away from them.
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    QGuiApplication app(qtArgc, qtArgv);

    ClientLogos::setPdfReader(&ClientLogos::readPdf);
    std::optional<QImage> image = ClientLogos::load(path);
    if (!image) return 1;
    // A large bitmap is handed over at the size of a vector raster, with its size in points kept.
    const int longer = std::max(image->width(), image->height());
    if (longer > ClientLogos::pickPixelSide) {
        const QSizeF points = ClientLogos::pointSize(*image);
        const bool vector = ClientLogos::isVector(*image);
        QImage smaller = image->scaled(ClientLogos::pickPixelSide, ClientLogos::pickPixelSide, Qt::KeepAspectRatio,
                                       Qt::SmoothTransformation);
        if (smaller.isNull()) return 1;
        smaller.setDevicePixelRatio(std::max(points.width(), points.height()) > 0
                                        ? std::max(smaller.width(), smaller.height()) /
                                              std::max(points.width(), points.height())
                                        : 1.0);
        if (vector) smaller.setText(QStringLiteral("tarnvelle-vector"), QStringLiteral("1"));
        image = smaller;
    }
    const QByteArray answer = ClientLogos::packPicked(*image);
    if (answer.isEmpty() || !writeAll(answer)) return 1;
    // Nothing this process holds needs tidying: it ends here.
    ::_exit(0);
}
