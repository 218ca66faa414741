// The launch-time move guard: when it stays silent, both of its questions, the copy, the
// trash and the relaunch, and the shell quoting of the relaunched path.

#include "app/applications_move.h"
#include "foundation/settings.h"
#include "test_env.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace {

// Gives the guard an environment made of lambdas over plain containers. Tests describe the disk
// through `existing` and `readOnly`, queue button presses in `answers`, and read back what the
// guard did from the recording vectors. By default nothing exists, every folder is writable and
// the copy succeeds, which is the situation where a move is offered.
class MoveGuard : public ::testing::Test {
protected:
    void SetUp() override {
        Settings::shared().resetForTesting();
        env.bundlePath = "/home/ed/Downloads/Tarnvelle.app";
        env.homePath = "/home/ed";
        env.installedPath = "/Applications/Tarnvelle.app";
        env.exists = [this](const QString& path) { return existing.count(path) > 0; };
        env.writable = [this](const QString& folder) { return !readOnly.count(folder); };
        // Returns the path unchanged, so no path in these tests is a link to somewhere else.
        env.resolve = [](const QString& path) { return path; };
        env.copy = [this](const QString& from, const QString& to) -> std::optional<QString> {
            copies.push_back(from + " -> " + to);
            // An empty optional means the copy worked; a text is the reason it failed, which ends
            // up in the warning.
            return copyError;
        };
        env.trash = [this](const QString& path) {
            trashed.push_back(path);
            return true;
        };
        env.startRelaunch = [this](const QString& path) {
            relaunched.push_back(path);
            return true;
        };
        env.terminate = [this] { ++terminations; };
        env.alert = [this](const AlertSpec& spec) {
            alerts.push_back(spec);
            // Answers are used up in order, one for each alert. Once the queue is empty a default
            // answer is returned, so an unexpected extra question shows up in the alert count and
            // does not crash on front().
            AlertAnswer a = answers.empty() ? AlertAnswer{} : answers.front();
            if (!answers.empty()) answers.erase(answers.begin());
            return a;
        };
    }
    void TearDown() override { Settings::shared().resetForTesting(); }

    bool skipStored() { return Settings::shared().boolValue(InstallSpot::skipKey); }

    InstallSpot::Environment env;
    std::set<QString> existing;
    std::set<QString> readOnly;
    std::optional<QString> copyError;
    std::vector<QString> copies, trashed, relaunched;
    std::vector<AlertSpec> alerts;
    std::vector<AlertAnswer> answers;
    int terminations = 0;
};

TEST_F(MoveGuard, TheSystemEnvironmentHasNothingToMove) {
    InstallSpot::Environment system = InstallSpot::systemEnvironment();
    EXPECT_TRUE(system.installedPath.isEmpty());
    // Replacing the dialog and the quit call keeps this test from blocking or ending the test
    // program if the guard did go ahead; both would be counted instead.
    system.alert = [this](const AlertSpec& spec) {
        alerts.push_back(spec);
        return AlertAnswer{};
    };
    system.terminate = [this] { ++terminations; };
    EXPECT_FALSE(InstallSpot::settleIn(system));
    EXPECT_TRUE(alerts.empty());
    EXPECT_EQ(terminations, 0);
}

TEST_F(MoveGuard, StaysSilentForDevBuildsInstalledCopiesAndAfterStopAsking) {
    // A build.sh in the folder that holds the bundle marks a development build. It is removed
    // again below, so that it cannot be what silences the later cases.
    existing.insert("/home/ed/Downloads/build.sh");
    EXPECT_FALSE(InstallSpot::settleIn(env));
    existing.clear();

    // Both the system-wide folder and the one under homePath, here /home/ed/Applications, count as
    // home.
    for (const QString& path : {QString("/Applications/Tarnvelle.app"), QString("/home/ed/Applications/Tarnvelle.app")}) {
        env.bundlePath = path;
        EXPECT_TRUE(InstallSpot::alreadyHome(env)) << path.toStdString();
        EXPECT_FALSE(InstallSpot::settleIn(env));
    }
    // Back in Downloads with no build.sh, the stored skip key is the one remaining reason to stay
    // silent.
    env.bundlePath = "/home/ed/Downloads/Tarnvelle.app";
    Settings::shared().setValue(InstallSpot::skipKey, true);
    EXPECT_FALSE(InstallSpot::settleIn(env));
    EXPECT_TRUE(alerts.empty());
}

TEST_F(MoveGuard, WhereFromNamesTheFolderTheDiskImageOrTheTemporaryCopy) {
    EXPECT_EQ(InstallSpot::whereFrom(env), "the Downloads folder");
    env.bundlePath = "/Volumes/Tarnvelle/Tarnvelle.app";
    // The folder holding the bundle is what gets looked up, so marking /Volumes/Tarnvelle
    // read-only turns the answer into the disk image.
    readOnly.insert("/Volumes/Tarnvelle");
    EXPECT_EQ(InstallSpot::whereFrom(env), "the disk image");
    // This bundle's folder is not in the read-only set, so the AppTranslocation part of the path
    // decides the wording here.
    env.bundlePath = "/private/var/folders/x/AppTranslocation/ABC/d/Tarnvelle.app";
    EXPECT_EQ(InstallSpot::whereFrom(env), "a temporary copy macOS made");
}

TEST_F(MoveGuard, AnInstalledCopyIsOpenedOrRememberedAsDeclined) {
    existing.insert(env.installedPath);
    // Answers are button positions: 0 is "Open that one" and 1 is "Carry on here". A true result
    // from settleIn means this process is on its way out, and false means the launch continues.
    answers = {AlertAnswer{0}};
    EXPECT_TRUE(InstallSpot::settleIn(env));
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, "Tarnvelle is already in your Applications folder.");
    EXPECT_EQ(alerts[0].message,
              "You are running a second copy from the Downloads folder. It is better to use the one in "
              "Applications, so there is only ever one.");
    EXPECT_EQ(alerts[0].buttons, (std::vector<QString>{"Open that one", "Carry on here"}));
    EXPECT_EQ(relaunched, std::vector<QString>{env.installedPath});
    EXPECT_EQ(terminations, 1);
    EXPECT_TRUE(copies.empty());
    EXPECT_FALSE(skipStored());

    // Carrying on stores the skip key without a checkbox being ticked. The counts are cumulative:
    // terminations stays at 1 from the first half, and the third call adds no alert, leaving two.
    answers = {AlertAnswer{1}};
    EXPECT_FALSE(InstallSpot::settleIn(env));
    EXPECT_TRUE(skipStored());
    EXPECT_EQ(terminations, 1);
    EXPECT_FALSE(InstallSpot::settleIn(env));  // never asks again
    EXPECT_EQ(alerts.size(), 2u);
}

TEST_F(MoveGuard, MovingCopiesTrashesTheOldCopyAndRelaunches) {
    answers = {AlertAnswer{0}};
    EXPECT_TRUE(InstallSpot::settleIn(env));
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, "Move Tarnvelle to your Applications folder?");
    EXPECT_TRUE(alerts[0].message.startsWith("It is running from the Downloads folder. Apps belong in "
                                             "Applications, where Launchpad"));
    EXPECT_TRUE(alerts[0].message.contains("by accident.\n\nEverything you track is kept separately"));
    EXPECT_EQ(alerts[0].suppressionTitle, QString("Stop asking"));
    // With nothing at the installed path the guard offers a move. The copy goes from the running
    // bundle to the installed path, the old bundle goes to the trash, and the program started is
    // the new copy.
    EXPECT_EQ(copies, std::vector<QString>{env.bundlePath + " -> " + env.installedPath});
    EXPECT_EQ(trashed, std::vector<QString>{env.bundlePath});
    EXPECT_EQ(relaunched, std::vector<QString>{env.installedPath});
    EXPECT_EQ(terminations, 1);
    EXPECT_FALSE(skipStored());
}

TEST_F(MoveGuard, ReadOnlyAndTranslocatedCopiesAreNotTrashed) {
    for (const QString& path : {QString("/Volumes/Tarnvelle/Tarnvelle.app"),
                                QString("/private/var/AppTranslocation/X/d/Tarnvelle.app")}) {
        env.bundlePath = path;
        // The two paths are spared for different reasons: the first lies in a read-only folder,
        // the second is recognised by its path alone. Both are still copied, hence two copies and
        // an empty trash. The answer is queued anew on each pass because the alert consumes it.
        readOnly = {"/Volumes/Tarnvelle"};
        answers = {AlertAnswer{0}};
        EXPECT_TRUE(InstallSpot::settleIn(env));
    }
    EXPECT_EQ(copies.size(), 2u);
    EXPECT_TRUE(trashed.empty());
}

TEST_F(MoveGuard, StopAskingIsKeptWithEitherButton) {
    // The second value is the state of the "Stop asking" checkbox. Ticked together with button 1,
    // it stores the key and nothing is copied.
    answers = {AlertAnswer{1, true}};
    EXPECT_FALSE(InstallSpot::settleIn(env));
    EXPECT_TRUE(skipStored());
    EXPECT_TRUE(copies.empty());

    // Without clearing the key, the next call would return silently before asking, and the move
    // could not be tested.
    Settings::shared().remove(InstallSpot::skipKey);
    answers = {AlertAnswer{0, true}};
    EXPECT_TRUE(InstallSpot::settleIn(env));  // still moves
    EXPECT_TRUE(skipStored());
    EXPECT_EQ(copies.size(), 1u);
}

TEST_F(MoveGuard, AFailedCopyWarnsAndTheLaunchGoesOn) {
    copyError = QString("Permission denied");
    // Two answers are queued because two alerts appear: the question, then the warning about the
    // failed copy.
    answers = {AlertAnswer{0}, AlertAnswer{0}};
    EXPECT_FALSE(InstallSpot::settleIn(env));
    ASSERT_EQ(alerts.size(), 2u);
    EXPECT_EQ(alerts[1].style, AlertSpec::Style::warning);
    EXPECT_EQ(alerts[1].title, "Tarnvelle could not move itself.");
    EXPECT_EQ(alerts[1].message,
              "Permission denied\n\nDrag it into your Applications folder in the Finder instead.");
    EXPECT_EQ(alerts[1].buttons, std::vector<QString>{"OK"});
    // Nothing after the copy may run when it fails. Trashing the old bundle at that point would
    // remove the one working copy, so the launch goes on from where it is.
    EXPECT_TRUE(trashed.empty());
    EXPECT_TRUE(relaunched.empty());
    EXPECT_EQ(terminations, 0);
}

TEST_F(MoveGuard, AFailedRelaunchStillTerminates) {
    // Terminating does not depend on the new process having started; the result is still true and
    // the count still reaches 1.
    env.startRelaunch = [](const QString&) { return false; };
    existing.insert(env.installedPath);
    answers = {AlertAnswer{0}};
    EXPECT_TRUE(InstallSpot::settleIn(env));
    EXPECT_EQ(terminations, 1);
}

TEST(MoveGuardQuoting, APathWithQuotesReachesTheShellIntact) {
    EXPECT_EQ(InstallSpot::shellQuoted("/Apps/Tarn.app"), "'/Apps/Tarn.app'");
    // Inside single quotes the shell expands nothing, so only the quote itself needs care: it
    // closes the string, adds an escaped quote and opens a new one. Ed's becomes 'Ed'\''s', while
    // $(rm -rf) and the double quotes pass through untouched.
    EXPECT_EQ(InstallSpot::shellQuoted("/Ed's $(rm -rf) \"x\".app"), "'/Ed'\\''s $(rm -rf) \"x\".app'");
    EXPECT_EQ(InstallSpot::relaunchCommand("/a b"), "sleep 0.6; exec '/a b'");

    // The shell reads the quoted text back as the one original argument.
    const QString tricky = "/tmp/Ed's copy; echo $HOME `id` \\ \"q\"";
    QProcess sh;
    // The %s format adds no newline, so the output can be compared exactly with the original text.
    // A variable, backquote or semicolon that leaked out of the quoting would change it.
    sh.start("/bin/sh", {"-c", "printf '%s' " + InstallSpot::shellQuoted(tricky)});
    ASSERT_TRUE(sh.waitForFinished(5000));
    EXPECT_EQ(QString::fromUtf8(sh.readAllStandardOutput()), tricky);
}

}  // namespace
