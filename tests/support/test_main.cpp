// Shared main for every test executable: pins the environment, then runs GoogleTest
// inside a QApplication on the offscreen platform.
#include "test_env.h"

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QString>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

int main(int argc, char** argv) {
    const QByteArray root = TestEnv::root().toUtf8();
    for (const char* sub : {"config", "data", "cache", "runtime", "tmp"}) {
        QDir().mkpath(QString::fromUtf8(root) + QLatin1Char('/') + QLatin1String(sub));
    }
    QFile::setPermissions(QString::fromUtf8(root) + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    setenv("HOME", root.constData(), 1);
    setenv("XDG_CONFIG_HOME", (root + "/config").constData(), 1);
    setenv("XDG_DATA_HOME", (root + "/data").constData(), 1);
    setenv("XDG_CACHE_HOME", (root + "/cache").constData(), 1);
    setenv("XDG_RUNTIME_DIR", (root + "/runtime").constData(), 1);
    // Temporary files too (the guided tour's demo databases, and what the launch clears away).
    setenv("TMPDIR", (root + "/tmp").constData(), 1);
    if (!getenv("TZ")) setenv("TZ", "Europe/Berlin", 1);
    tzset();
    // One desktop-sized screen, so windows open at their own sizes rather than the
    // platform's default 800x600 screen.
    const QString screens = QString::fromUtf8(root) + QStringLiteral("/offscreen-screens.json");
    QFile config(screens);
    if (config.open(QIODevice::WriteOnly | QIODevice::Truncate))
        config.write(R"({"screens":[{"name":"test","x":0,"y":0,"width":1920,"height":1200,)"
                     R"("logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})");
    config.close();
    setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + screens.toUtf8()).constData(), 1);
    // No desktop services during tests: every platform service must fail soft.
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/tarnvelle-test-bus", 1);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");

    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarnvelle"));
    QApplication::setOrganizationName(QStringLiteral("Tarnvelle"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
