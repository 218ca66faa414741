/*
 * Answers the help and version options and refuses unknown ones. handle walks the arguments once
 * from left to right, and the first one that decides ends the walk: its result is the exit status,
 * while an empty result means the launch goes on. Qt's own options are recognised by
 * qtOptionLength and stepped over together with their values.
 */
#include "app/command_line.h"

#include "foundation/brand.h"
#include "foundation/login_item.h"

#include <cstdio>
#include <cstring>

namespace CommandLine {

// The macro has to be a string literal set by the build, as QStringLiteral works on literals only.
QString version() { return QStringLiteral(TARNVELLE_VERSION); }

QString usage(const QString& program) {
    // The three values are filled in by one arg() call, so a program name that itself contains
    // "%2" is not expanded again.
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
               "%3 is passed by the start-at-login entry only. Qt's own options (such as\n"
               "-platform or -style) are passed on to Qt. Any other option is refused with\n"
               "exit status 2.\n")
        .arg(program, Brand::name(), QLatin1String(LoginItem::loginLaunchArgument));
}

namespace {

// Qt's own options that take a value, and those that take none; either with one dash or two.
constexpr const char* qtValueOptions[] = {"platform",        "platformpluginpath",
                                          "platformtheme",   "plugin",
                                          "qwindowgeometry", "qwindowicon",
                                          "qwindowtitle",    "session",
                                          "display",         "name",
                                          "title",           "visual",
                                          "geometry",        "style",
                                          "stylesheet",      "qmljsdebugger"};
constexpr const char* qtFlagOptions[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

// How many arguments a Qt option at `arg` uses (itself plus its value), or 0 for no Qt option.
int qtOptionLength(const char* arg) {
    if (arg[0] != '-') return 0;
    // One or two dashes are skipped. For "-" or "--" alone the name is empty, matches no option
    // and gives 0.
    const char* name = arg + (arg[1] == '-' ? 2 : 1);
    const char* equals = std::strchr(name, '=');
    const std::size_t length = equals ? std::size_t(equals - name) : std::strlen(name);
    // The length is compared too, so a mere beginning such as "-plat" does not match. "-style
    // fusion" gives 2, while "--style=fusion" gives 1 because the value sits in the same argument.
    for (const char* option : qtValueOptions)
        if (std::strlen(option) == length && std::strncmp(name, option, length) == 0) return equals ? 1 : 2;
    // Options without a value match only when no "=" follows: "-sync" gives 1, "-sync=1" gives 0
    // and is then refused by handle.
    for (const char* option : qtFlagOptions)
        if (!equals && std::strcmp(name, option) == 0) return 1;
    return 0;
}

}  // namespace

std::optional<int> handle(int argc, char* argv[]) {
    // Only the part after the last slash is shown: "/usr/bin/tarnvelle" becomes "tarnvelle". The
    // fixed name serves when there are no arguments at all.
    const char* slash = argc > 0 && argv[0] ? std::strrchr(argv[0], '/') : nullptr;
    const QString program = QString::fromLocal8Bit(slash ? slash + 1 : (argc > 0 ? argv[0] : "tarnvelle"));
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (const int length = qtOptionLength(arg)) {
            // The loop's own ++i makes the last step: for "-platform xcb" this adds 1 and the loop
            // then moves past "xcb". A value is thus never examined, so "-title --help" prints no
            // help. A missing value at the end just ends the loop.
            i += length - 1;
            continue;
        }
        if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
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
        // A lone "-" and words without a dash are let through, as is the argument of the login
        // entry. The message goes to stderr, unlike help and version.
        if (arg[0] == '-' && arg[1] != '\0' && std::strcmp(arg, LoginItem::loginLaunchArgument) != 0) {
            const QString text =
                QStringLiteral("%1: unknown option '%2'\nTry '%1 --help' for more information.\n")
                    .arg(program, QString::fromLocal8Bit(arg));
            std::fputs(text.toLocal8Bit().constData(), stderr);
            std::fflush(stderr);
            return 2;
        }
    }
    return std::nullopt;
}

}  // namespace CommandLine
