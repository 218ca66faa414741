/*
 * Drives LinuxSystemSound through its name mapping, its fallback and a real child process. The
 * constructor takes a player path and a callback, so the tests count callback runs in a captured
 * int and put a shell script where the player would be. That script leaves its arguments in a
 * file, which is how the last test sees what the other process received.
 */
#include "platform/system_sound.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include "test_env.h"

#include <gtest/gtest.h>

namespace {

TEST(SystemSound, MapsNamesToTheSoundThemeAndRefusesAnythingElse) {
    const std::pair<const char*, const char*> cases[] = {
        {"Glass", "message-new-instant"},
        {"Basso", "dialog-error"},
        {"dialog-warning", "dialog-warning"},
        {"complete", "complete"},
        {"bell", "bell"},
        // Not a sound-theme name: never handed to the player as it stands.
        {"", "bell"},
        {"--help", "bell"},
        {"-x", "bell"},
        {"Glass Pane", "bell"},
        {"../../etc/passwd", "bell"},
        {"a;rm -rf", "bell"},
    };
    for (const auto& [name, theme] : cases) {
        EXPECT_EQ(LinuxSystemSound::themeSoundFor(QString::fromUtf8(name)), QString::fromUtf8(theme)) << name;
    }
    EXPECT_EQ(LinuxSystemSound::playerArguments(QStringLiteral("bell")),
              (QStringList{QStringLiteral("--id=bell"), QStringLiteral("--description=Tarnvelle")}));
}

TEST(SystemSound, BeepsWhenThereIsNoPlayer) {
    int beeps = 0;
    LinuxSystemSound none(QString(), [&beeps] { ++beeps; });
    // The callback has to run before play returns, since the count is read on the next line.
    none.play(QStringLiteral("Glass"));
    EXPECT_EQ(beeps, 1);
    LinuxSystemSound missing(TestEnv::freshDir(QStringLiteral("sound")) + QStringLiteral("/no-player"),
                             [&beeps] { ++beeps; });
    missing.play(QStringLiteral("Glass"));
    EXPECT_EQ(beeps, 2);
    // Braces are needed here: with parentheses this line would declare a function. Calling an
    // empty std::function throws, so play has to test it first.
    LinuxSystemSound silent{QString(), std::function<void()>()};
    silent.play(QStringLiteral("Glass"));  // no fallback: nothing, and no crash
}

TEST(SystemSound, StartsThePlayerWithFixedArguments) {
    const QString dir = TestEnv::freshDir(QStringLiteral("player"));
    const QString out = dir + QStringLiteral("/args");
    const QString script = dir + QStringLiteral("/player");
    QFile f(script);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The arguments go to a .tmp file that is renamed once complete, so the awaited file is never
    // seen half written.
    f.write(QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > '%1.tmp'\nmv '%1.tmp' '%1'\n")
                .arg(out)
                .toUtf8());
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    int beeps = 0;
    LinuxSystemSound sound(script, [&beeps] { ++beeps; });
    sound.play(QStringLiteral("Glass"));
    EXPECT_EQ(beeps, 0);
    // The player runs on its own; wait for what it wrote.
    QDeadlineTimer deadline(20000);
    while (!QFile::exists(out) && !deadline.hasExpired()) QThread::msleep(10);
    // If the file has not appeared after 20 seconds, this open fails and the assertion ends the
    // test.
    QFile args(out);
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(args.readAll()),
              QStringLiteral("--id=message-new-instant\n--description=Tarnvelle\n"));
}

}  // namespace
