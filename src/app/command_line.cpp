#include "app/command_line.h"

#include "foundation/brand.h"
#include "foundation/login_item.h"

#include <cstdio>
#include <cstring>

namespace CommandLine {

QString version() { return QStringLiteral(TARNVELLE_VERSION); }

QString usage(const QString& program) {
    return QStringLiteral(
               "Usage: %1 [--help] [--version]\n"
               "\n"
               "%2 tracks your DaVinci Resolve hours per project and task. It runs in the\n"
               "system tray; starting it again while it runs brings its window forward.\n"
               "\n"
               "Options:\n"
               "  -h, --help     show this help and exit\n"
               "  --version      show the version and exit\n"
               "\n"
               "%3 is passed by the start-at-login entry only.\n")
        .arg(program, Brand::name(), QLatin1String(LoginItem::loginLaunchArgument));
}

std::optional<int> handle(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            const char* slash = argc > 0 && argv[0] ? std::strrchr(argv[0], '/') : nullptr;
            const QString program = QString::fromLocal8Bit(slash ? slash + 1 : (argc > 0 ? argv[0] : "tarnvelle"));
            std::fputs(usage(program).toLocal8Bit().constData(), stdout);
            std::fflush(stdout);
            return 0;
        }
        if (std::strcmp(arg, "--version") == 0) {
            std::fputs((Brand::name() + QLatin1Char(' ') + version() + QLatin1Char('\n')).toLocal8Bit().constData(),
                       stdout);
            std::fflush(stdout);
            return 0;
        }
    }
    return std::nullopt;
}

}  // namespace CommandLine
