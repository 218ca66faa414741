// Writes the application's icons into an icon-theme folder: the scalable SVG, the symbolic
// SVG and one PNG per size, each drawn at its own size. Run by the build.
//   tarnvelle_icons <output folder>   (the folder that gets hicolor/…)

#include "app/app_icon.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <cstdio>

namespace {

bool write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: tarnvelle_icons <output folder>\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString root = QString::fromLocal8Bit(argv[1]) + QStringLiteral("/hicolor");
    const QString name = QLatin1String(AppIcon::themeName);
    bool ok = write(root + QStringLiteral("/scalable/apps/") + name + QStringLiteral(".svg"), AppIcon::svg());
    ok = write(root + QStringLiteral("/symbolic/apps/") + QLatin1String(AppIcon::symbolicName) +
                   QStringLiteral(".svg"),
               AppIcon::symbolicSvg()) &&
         ok;
    for (int side : AppIcon::pngSizes()) {
        const QString path =
            root + QStringLiteral("/%1x%1/apps/").arg(side) + name + QStringLiteral(".png");
        QDir().mkpath(QFileInfo(path).absolutePath());
        if (!AppIcon::image(side).save(path, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            ok = false;
        }
    }
    return ok ? 0 : 1;
}
