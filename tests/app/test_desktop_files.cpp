// The program as the desktop sees it: its command line, desktop entry, metadata, icons,
// install layout and the start-at-login entry.

#include "app/app_icon.h"
#include "app/command_line.h"
#include "app/desktop_install.h"
#include "foundation/login_item.h"
#include "test_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QSvgRenderer>

#include <gtest/gtest.h>

namespace {

// The code stays at -1 when the program could not be started, did not finish in time or crashed,
// so a check for 0 or 2 fails in each of those cases.
struct ProgramRun {
    int code = -1;
    QString out, err;
};

// Runs a program with no display, no platform choice and no session bus, so that anything
// that tried to open a window or reach a running copy would fail.
ProgramRun run(const QString& program, const QStringList& arguments) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(QLatin1String(name));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent/bus"));
    // A fresh home for each run keeps settings from the real user, or from an earlier run, out of
    // the result.
    env.insert(QStringLiteral("HOME"), TestEnv::freshDir(QStringLiteral("cli-home")));
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    ProgramRun r;
    // Also false when the program never started. The defaults are returned then, and the QProcess
    // destructor kills a child that is still running.
    if (!process.waitForFinished(60000)) return r;
    r.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    r.out = QString::fromUtf8(process.readAllStandardOutput());
    r.err = QString::fromUtf8(process.readAllStandardError());
    return r;
}

// Gives an empty string when the program is not on the search path; callers use that to leave out
// checks that need it.
QString tool(const char* name) { return QStandardPaths::findExecutable(QLatin1String(name)); }

}  // namespace

TEST(CommandLine, HelpAndVersionPrintOnStdoutAndExitWithoutStartingUp) {
    const ProgramRun help = run(QStringLiteral(TARNVELLE_BINARY), {QStringLiteral("--help")});
    EXPECT_EQ(help.code, 0) << help.err.toStdString();
    EXPECT_TRUE(help.out.startsWith(QStringLiteral("Usage: tarnvelle "))) << help.out.toStdString();
    EXPECT_TRUE(help.out.contains(QStringLiteral("--version")));
    EXPECT_TRUE(help.err.isEmpty()) << help.err.toStdString();

    for (const QString& option : {QStringLiteral("--version"), QStringLiteral("-h")}) {
        // Putting another accepted option first shows that the whole command line is looked
        // through, not just its first argument.
        const ProgramRun r = run(QStringLiteral(TARNVELLE_BINARY), {QStringLiteral("--login-launch"), option});
        EXPECT_EQ(r.code, 0) << option.toStdString() << r.err.toStdString();
        EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    }
    const ProgramRun version = run(QStringLiteral(TARNVELLE_BINARY), {QStringLiteral("--version")});
    // Compares the complete output, including the single newline at the end, with the version the
    // test itself was built with.
    EXPECT_EQ(version.out, QStringLiteral("Tarnvelle ") + CommandLine::version() + QLatin1Char('\n'));
    EXPECT_FALSE(CommandLine::version().isEmpty());
    EXPECT_TRUE(help.out.contains(QStringLiteral("exit status 2")));
}

// In each list the bad option is the last argument, which is how the expected message is built.
// The third list puts Qt's options ahead of it, once with a separate value and once with an equals
// sign, so `fusion` must be taken as the value of -style and not be reported itself.
TEST(CommandLine, AnUnknownOptionIsNamedAndEndsWithStatusTwo) {
    for (const QStringList& arguments :
         {QStringList{QStringLiteral("--bogus")},
          QStringList{QStringLiteral("--login-launch"), QStringLiteral("-x")},
          QStringList{QStringLiteral("-style"), QStringLiteral("fusion"),
                      QStringLiteral("--platform=offscreen"), QStringLiteral("--bogus")}}) {
        const ProgramRun r = run(QStringLiteral(TARNVELLE_BINARY), arguments);
        EXPECT_EQ(r.code, 2) << arguments.join(QLatin1Char(' ')).toStdString();
        // Errors go to stderr alone, so a script reading stdout gets nothing from a failed call.
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
        EXPECT_TRUE(r.err.startsWith(QStringLiteral("tarnvelle: unknown option '") + arguments.last() +
                                     QLatin1Char('\'')))
            << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("--help")));
    }
    // Qt's own options and their values are Qt's: they pass, and --version still answers.
    const ProgramRun qt =
        run(QStringLiteral(TARNVELLE_BINARY),
            {QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("--version")});
    EXPECT_EQ(qt.code, 0) << qt.err.toStdString();
}

TEST(DesktopFiles, DesktopEntryAndMetadataValidate) {
    const QString entry = QStringLiteral(TARNVELLE_SOURCE_DIR "/resources/tarnvelle.desktop");
    // A desktop entry has INI syntax, so QSettings can read it: the group name and the key are
    // joined by a slash, as in "Desktop Entry/Exec".
    const QSettings desktop(entry, QSettings::IniFormat);
    EXPECT_EQ(desktop.value(QStringLiteral("Desktop Entry/Exec")).toString(), QStringLiteral("tarnvelle"));
    EXPECT_EQ(desktop.value(QStringLiteral("Desktop Entry/Icon")).toString(), QLatin1String(AppIcon::themeName));

    QFile metainfo(QStringLiteral(TARNVELLE_METAINFO));
    ASSERT_TRUE(metainfo.open(QIODevice::ReadOnly));
    const QString xml = QString::fromUtf8(metainfo.readAll());
    // The release named in the metadata is this build's version.
    EXPECT_TRUE(xml.contains(QStringLiteral("<release version=\"") + CommandLine::version() + QLatin1Char('"')));
    EXPECT_TRUE(xml.contains(QStringLiteral("<launchable type=\"desktop-id\">tarnvelle.desktop</launchable>")));

    // The validators are optional. On a machine without them the test still makes the direct
    // checks above and passes over these.
    if (const QString validate = tool("desktop-file-validate"); !validate.isEmpty()) {
        const ProgramRun r = run(validate, {entry});
        EXPECT_EQ(r.code, 0) << r.out.toStdString() << r.err.toStdString();
    }
    if (const QString appstream = tool("appstreamcli"); !appstream.isEmpty()) {
        // --no-net keeps the validator from fetching the addresses in the metadata, so the result
        // does not depend on a connection.
        const ProgramRun r = run(appstream, {QStringLiteral("validate"), QStringLiteral("--no-net"), metainfo.fileName()});
        EXPECT_EQ(r.code, 0) << r.out.toStdString() << r.err.toStdString();
    }
}

TEST(DesktopFiles, IconsAreDrawnAtEverySize) {
    const QString root = QStringLiteral(TARNVELLE_BINARY_DIR "/resources/icons/hicolor");
    for (int side : AppIcon::pngSizes()) {
        // A side of 48 gives /48x48/apps/tarnvelle.png under the icon root.
        const QImage png(root + QStringLiteral("/%1x%1/apps/tarnvelle.png").arg(side));
        // A missing or unreadable file loads as a null image of size 0x0, so this also catches an
        // icon that was not generated, and stops before the pixel comparison.
        ASSERT_EQ(png.size(), QSize(side, side)) << side;
        // Drawn at this size, not scaled from another: the same pixels as the drawing.
        EXPECT_EQ(png.convertToFormat(QImage::Format_ARGB32_Premultiplied), AppIcon::image(side)) << side;
    }
    for (const QString& svg : {root + QStringLiteral("/scalable/apps/tarnvelle.svg"),
                               root + QStringLiteral("/symbolic/apps/tarnvelle-symbolic.svg")}) {
        // Parsing is enough for the vector icons; no pixels are compared, because they have no
        // size of their own to be checked against.
        QSvgRenderer renderer(svg);
        EXPECT_TRUE(renderer.isValid()) << svg.toStdString();
    }
}

TEST(DesktopFiles, InstallsWithoutRootAndTheInstalledCopyIsWhatLoginStarts) {
    const QString cmake = tool("cmake");
    if (cmake.isEmpty()) GTEST_SKIP() << "cmake is not installed";
    const QString prefix = TestEnv::freshDir(QStringLiteral("prefix"));
    // Installs the finished build tree into a fresh folder, which works for an ordinary user
    // because nothing outside the prefix is needed. The build must be complete before this test
    // runs.
    const ProgramRun r = run(cmake, {QStringLiteral("--install"), QStringLiteral(TARNVELLE_BINARY_DIR),
                              QStringLiteral("--prefix"), prefix});
    // Stops here when the install fails, since every check below looks at files it should have
    // written.
    ASSERT_EQ(r.code, 0) << r.out.toStdString() << r.err.toStdString();
    for (const QString& file :
         {QStringLiteral("/bin/tarnvelle"), QStringLiteral("/share/applications/tarnvelle.desktop"),
          QStringLiteral("/share/metainfo/com.brenquistal.Tarnvelle.metainfo.xml"),
          QStringLiteral("/share/icons/hicolor/scalable/apps/tarnvelle.svg"),
          QStringLiteral("/share/icons/hicolor/48x48/apps/tarnvelle.png"),
          QStringLiteral("/share/icons/hicolor/symbolic/apps/tarnvelle-symbolic.svg")})
        EXPECT_TRUE(QFileInfo::exists(prefix + file)) << file.toStdString();

    const QString installed = prefix + QStringLiteral("/bin/tarnvelle");
    // The same program counts as installed or not by where it lies: under the prefix's bin folder
    // it does, in the build tree it does not.
    EXPECT_TRUE(DesktopInstall::isInstalledCopy(installed));
    EXPECT_FALSE(DesktopInstall::isInstalledCopy(QStringLiteral(TARNVELLE_BINARY)));
    // The installed copy starts itself at login and finds its own tray icons.
    EXPECT_EQ(DesktopInstall::autostartProgram(installed), QDir::cleanPath(installed));
    // The icon folder is found from the program's own path: <prefix>/bin/tarnvelle leads to
    // <prefix>/share/icons, so a private prefix works like a system one.
    EXPECT_EQ(DesktopInstall::iconThemePath(installed), QDir::cleanPath(prefix + QStringLiteral("/share/icons")));
}

TEST(LoginEntry, IsRewrittenWhenTheProgramMoved) {
    LoginItem::setExecutableForTesting(QString());
    // The space in the folder name makes the entry prove that a path needing quotes is written and
    // read back whole.
    LoginItem::setProgram(QStringLiteral("/old place/tarnvelle"));
    LoginItem::set(true);
    ASSERT_TRUE(LoginItem::isEnabled());
    EXPECT_EQ(LoginItem::entryProgram(), QStringLiteral("/old place/tarnvelle"));
    EXPECT_FALSE(LoginItem::refresh());  // nothing moved

    LoginItem::setProgram(QStringLiteral("/opt/new/tarnvelle"));
    // True reports that the entry was rewritten. The program set now differs from the one in the
    // entry, whereas the call before found them equal and returned false.
    EXPECT_TRUE(LoginItem::refresh());
    EXPECT_EQ(LoginItem::entryProgram(), QStringLiteral("/opt/new/tarnvelle"));
    EXPECT_TRUE(LoginItem::isEnabled());

    // Switched off, no entry is brought back.
    LoginItem::set(false);
    EXPECT_FALSE(LoginItem::refresh());
    EXPECT_FALSE(QFileInfo::exists(LoginItem::entryPath()));
    // LoginItem is used through static calls, so the program set here would outlast the test.
    // Clearing it keeps the made-up path away from later ones.
    LoginItem::setProgram(QString());
}
