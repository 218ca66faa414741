/*
 * Exercises switching launch at login on and off through an autostart desktop entry on disk, and
 * recognising a process that was started that way. Before each test the fixture empties the
 * autostart folder and diverts Qt's messages into a shared list, so a test can read the entry back
 * and check what was logged. The executable path and login flag set through LoginItem outlast a
 * single test, so teardown resets them together with the folder and the message handler.
 */
#include "foundation/login_item.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// Qt takes a plain function as message handler, which cannot carry state of its own, so the
// captured lines go into this global.
QStringList gLog;

void capture(QtMsgType, const QMessageLogContext&, const QString& message) { gLog << message; }

// An entry that is missing or cannot be opened reads as an empty string, so the content checks
// simply fail.
QString readEntry() {
    QFile file(LoginItem::entryPath());
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

class LoginItemTest : public ::testing::Test {
protected:
    void SetUp() override {
        autostart = QFileInfo(LoginItem::entryPath()).absolutePath();
        // QFile::remove does not delete a folder and removeRecursively does not delete a plain
        // file, so the pair clears the path whichever of the two is there.
        QFile::remove(autostart);  // a plain file left by a test
        QDir(autostart).removeRecursively();
        gLog.clear();
        // Installed last, so messages from the clean-up above stay out of gLog; the old handler is
        // kept for TearDown to put back.
        previous = qInstallMessageHandler(capture);
    }
    void TearDown() override {
        qInstallMessageHandler(previous);
        QFile::remove(autostart);
        QDir(autostart).removeRecursively();
        LoginItem::setExecutableForTesting(QString());
        LoginItem::setStartedByLogin(false);
    }
    QString autostart;
    QtMessageHandler previous = nullptr;
};

}  // namespace

TEST_F(LoginItemTest, EntryLivesInTheAutostartFolder) {
    EXPECT_EQ(LoginItem::entryPath(),
              QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                  QStringLiteral("/autostart/tarnvelle.desktop"));
}

TEST_F(LoginItemTest, SwitchOnAndOff) {
    LoginItem::setExecutableForTesting(QStringLiteral("/opt/tarnvelle/bin/tarnvelle"));
    EXPECT_FALSE(LoginItem::isEnabled());
    LoginItem::set(true);
    EXPECT_TRUE(LoginItem::isEnabled());
    const QString entry = readEntry();
    EXPECT_TRUE(entry.startsWith(QStringLiteral("[Desktop Entry]\n")));
    EXPECT_TRUE(entry.contains(QStringLiteral("\nType=Application\n")));
    // The newlines on both sides pin the whole line: a path without special characters is written
    // without quotes.
    EXPECT_TRUE(entry.contains(QStringLiteral("\nExec=/opt/tarnvelle/bin/tarnvelle --login-launch\n")));
    LoginItem::set(true);  // again: still one entry, still on
    EXPECT_TRUE(LoginItem::isEnabled());
    LoginItem::set(false);
    EXPECT_FALSE(LoginItem::isEnabled());
    EXPECT_FALSE(QFile::exists(LoginItem::entryPath()));
    LoginItem::set(false);  // nothing to remove is no failure
    // Covers every call above, including the repeated switch on and the second switch off.
    EXPECT_TRUE(gLog.isEmpty());
}

TEST_F(LoginItemTest, ExecutablePathIsQuoted) {
    // The space puts the whole path in quotes, with the argument outside them. In the file % is
    // doubled, while $ and the inner quote each get two backslashes: one from quoting the
    // argument, doubled by the escaping of desktop file strings.
    LoginItem::setExecutableForTesting(QStringLiteral("/home/a b/$HOME/100%/tarn\"velle"));
    LoginItem::set(true);
    EXPECT_TRUE(readEntry().contains(
        QStringLiteral("\nExec=\"/home/a b/\\\\$HOME/100%%/tarn\\\\\"velle\" --login-launch\n")))
        << readEntry().toStdString();
    EXPECT_TRUE(LoginItem::isEnabled());
}

TEST_F(LoginItemTest, DisabledOrForeignEntriesReadOff) {
    QDir().mkpath(autostart);
    // In turn: hidden, switched off by the GNOME key, started without the login argument, and an
    // Exec line outside the [Desktop Entry] group.
    const QByteArray entries[] = {
        "[Desktop Entry]\nType=Application\nExec=/usr/bin/tarnvelle --login-launch\nHidden=true\n",
        "[Desktop Entry]\nExec=/usr/bin/tarnvelle --login-launch\nX-GNOME-Autostart-enabled=false\n",
        "[Desktop Entry]\nExec=/usr/bin/tarnvelle\n",
        "[Other]\nExec=/usr/bin/tarnvelle --login-launch\n",
    };
    for (const QByteArray& text : entries) {
        QFile file(LoginItem::entryPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        // Closing flushes the text to disk before isEnabled reads the same path.
        file.close();
        EXPECT_FALSE(LoginItem::isEnabled()) << text.constData();
    }
}

TEST_F(LoginItemTest, RefusalLogsOneLineAndStaysOff) {
    // A plain file where the autostart folder should be.
    QFile blocker(autostart);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    LoginItem::set(true);
    EXPECT_FALSE(LoginItem::isEnabled());
    // An assertion that stops the test, because first() must not be called on an empty list.
    ASSERT_EQ(gLog.size(), 1);
    EXPECT_TRUE(gLog.first().startsWith(QStringLiteral("Launch at login change failed: ")));
}

TEST_F(LoginItemTest, LoginLaunchIsToldByItsArgument) {
    EXPECT_FALSE(LoginItem::startedByLogin());
    EXPECT_TRUE(LoginItem::isLoginLaunch({QStringLiteral("tarnvelle"), QStringLiteral("--login-launch")}));
    EXPECT_FALSE(LoginItem::isLoginLaunch({QStringLiteral("tarnvelle")}));
    // The first element is the program name, so the argument does not count there.
    EXPECT_FALSE(LoginItem::isLoginLaunch({QStringLiteral("--login-launch")}));
    EXPECT_EQ(LoginItem::withoutLoginArgument({QStringLiteral("tarnvelle"), QStringLiteral("--login-launch"),
                                               QStringLiteral("-x")}),
              (QStringList{QStringLiteral("tarnvelle"), QStringLiteral("-x")}));
    LoginItem::setStartedByLogin(true);
    EXPECT_TRUE(LoginItem::startedByLogin());
}
