#pragma once

// What every benchmark executable does before it starts: take its own arguments out of the
// command line, and point HOME, the XDG folders and the time zone at a private temporary home,
// so that no benchmark reads or writes the user's own preferences or data.

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace BenchEnv {

// Takes --tv-years=N and --tv-data=DIR out of argv; what is left is for Google Benchmark.
// False, after printing the usage, when the number of years is out of range.
inline bool takeYearsAndData(int& argc, char** argv, int& years, QString& dataDir) {
    std::vector<char*> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind("--tv-years=", 0) == 0)
            years = std::atoi(a.c_str() + 11);
        else if (a.rfind("--tv-data=", 0) == 0)
            dataDir = QString::fromLocal8Bit(a.c_str() + 10);
        else
            rest.push_back(argv[i]);
    }
    argc = int(rest.size());
    for (int i = 0; i < argc; ++i) argv[i] = rest[size_t(i)];
    if (years >= 1 && years <= 50) return true;
    std::fprintf(stderr, "usage: %s --tv-years=N [--tv-data=DIR] [benchmark flags]\n", argv[0]);
    return false;
}

// Takes --tv-count=RUNS out of argv: the runs of each counted case (at least 1), 0 without it.
inline int takeCount(int& argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind("--tv-count=", 0) != 0) continue;
        const int runs = std::max(1, std::atoi(a.c_str() + 11));
        for (int k = i; k + 1 < argc; ++k) argv[k] = argv[k + 1];
        --argc;
        return runs;
    }
    return 0;
}

// A private home with config, data, cache and scratch folders, set in the environment with
// TZ=Europe/Berlin and no session bus; removed when the returned folder is destroyed. None when
// no temporary folder could be made.
inline std::unique_ptr<QTemporaryDir> privateHome() {
    auto home = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/tarnvelle-bench-XXXXXX"));
    if (!home->isValid()) return nullptr;
    const QByteArray root = home->path().toUtf8();
    for (const char* sub : {"config", "data", "cache", "scratch"}) QDir().mkpath(home->path() + "/" + sub);
    setenv("HOME", root.constData(), 1);
    setenv("XDG_CONFIG_HOME", (root + "/config").constData(), 1);
    setenv("XDG_DATA_HOME", (root + "/data").constData(), 1);
    setenv("XDG_CACHE_HOME", (root + "/cache").constData(), 1);
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/tarnvelle-bench-bus", 1);
    return home;
}

}  // namespace BenchEnv
