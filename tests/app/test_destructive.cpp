// Merging, removing and resetting: the questions, their answers and what the user sees
// when the backup cannot be written.

#include "test_away_fixture.h"

#include "failing_vfs.h"
#include "store/bulk_change.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProgressDialog>
#include <QScopeGuard>
#include <QTimer>

#include <sqlite3.h>

#include <condition_variable>
#include <mutex>

// These tests drive the controller's merge, remove and reset commands and check the store, the
// recorded questions and the alerts afterwards. The fixture registers three projects, logs time on
// Alpha and Beta only, and replaces the merge and remove questions with recorders that return a
// preset answer. A test sets that answer, or queues replies for the reset's two alerts, before it
// calls the command. Failures are staged from outside: a file in the backup's place, a second
// connection holding the write lock, a full disk. Backup names carry the fake clock's time, so a
// test moves the clock when it needs a new name.
class Destructive : public PromptsControllerTest {
protected:
    void SetUp() override {
        PromptsControllerTest::SetUp();
        for (const QString& p : {A, B, C}) store().registerProject(p);
        // 9:00 to 12:20 is 3 h 20 min, or 12000 s, and Beta's hour below is 3600 s. The merge
        // total and the text of the remove question both rest on these figures.
        store().insertSegment(A, Category::editing, localAt(2026, 3, 9, 9), localAt(2026, 3, 9, 12, 20));
        store().insertSegment(B, Category::color, localAt(2026, 3, 9, 13), localAt(2026, 3, 9, 14));
        // The question is recorded before the answer is returned, so a test can check its wording
        // even when it was cancelled.
        c().mergeQuestion = [this](const QString& title, const QString& message,
                                   const QStringList& candidates, int selected) {
            mergeAsked.push_back({title, message, candidates, selected});
            return mergeAnswer;
        };
        c().removeQuestion = [this](const QString& title, const QString& message,
                                    const QString& box) {
            removeAsked.push_back({title, message, box});
            return removeAnswer;
        };
    }

    // Makes the next backup fail: a file already sits where it would be written.
    void blockBackup(const QString& prefix) {
        // The stamp goes down to the second and comes from the test clock: 14:05:09 on 9 March
        // 2026 gives "2026-03-09 140509". The clock must stay put between this call and the
        // command, or the backup gets another name and is not blocked.
        const QString stamp = LocalCalendar::toDateTime(clock).toString(QStringLiteral("yyyy-MM-dd HHmmss"));
        const QString folder = QFileInfo(Store::defaultPath()).absolutePath();
        // The folder may not exist yet, and opening the file does not create it.
        QDir().mkpath(folder);
        QFile f(folder + QLatin1Char('/') + prefix + stamp + QStringLiteral(".db"));
        // A failed ASSERT in a helper leaves only the helper; the calling test runs on, already
        // marked as failed.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("taken");
    }

    struct MergeAsk {
        QString title, message;
        QStringList candidates;
        int selected;
    };
    struct RemoveAsk {
        QString title, message, box;
    };
    std::vector<MergeAsk> mergeAsked;
    std::vector<RemoveAsk> removeAsked;
    // An empty answer means that the user cancelled, which is the state each test starts from.
    std::optional<QString> mergeAnswer;
    // Empty cancels. Otherwise the project is removed, and the value is the state of the check
    // box: true keeps the name as an ignored project, false drops it altogether.
    std::optional<bool> removeAnswer;
    const QString A = QStringLiteral("Alpha"), B = QStringLiteral("Beta"), C = QStringLiteral("Gamma");
};

TEST_F(Destructive, MergePreselectsAnotherLiveProject) {
    // Gamma is live, and with Alpha left out of the candidates it sits at index 1 of Beta, Gamma.
    live(C);
    c().mergeProjectInteractive(A);
    ASSERT_EQ(mergeAsked.size(), 1u);
    EXPECT_EQ(mergeAsked[0].candidates, (QStringList{B, C}));
    EXPECT_EQ(mergeAsked[0].selected, 1);
    EXPECT_EQ(mergeAsked[0].title, QStringLiteral("Merge \u201CAlpha\u201D into\u2026"));
    EXPECT_EQ(mergeAsked[0].message,
              QStringLiteral("All its time (tracked and added by hand), revisions, notes and rates move to "
                             "the project you choose. \u201CAlpha\u201D is then removed. A backup is made first."));
    // Merging the live project itself preselects the first candidate.
    live(A);
    c().mergeProjectInteractive(A);
    EXPECT_EQ(mergeAsked[1].selected, 0);
    // Nothing was chosen: nothing changed.
    EXPECT_TRUE(store().projectInfo(A));
}

TEST_F(Destructive, MergeMovesTimeAndOpensTheTarget) {
    // Alpha is open in the list before the merge, so the check on the expanded set below can show
    // that the open state passes to the project that took its time.
    model().setExpanded({A});
    mergeAnswer = B;
    c().mergeProjectInteractive(A);
    EXPECT_FALSE(store().projectInfo(A));
    double beta = 0;
    for (const auto& [cat, s] : store().projectTotals(B, 0, clock + 1)) beta += s;
    // Alpha's 12000 s and Beta's own 3600 s make 15600 s. A lower sum would mean that segments
    // were lost in the move, a higher one that some were counted twice.
    EXPECT_DOUBLE_EQ(beta, (3 * 60 + 20) * 60 + 3600);
    EXPECT_EQ(model().expanded(), (std::set<QString>{B}));
    EXPECT_TRUE(alerts.empty());
}

TEST_F(Destructive, MergeWithNothingToMergeIntoAsksNothing) {
    Store& s = store();
    // The fixture's three projects have to go first; with Alpha alone the list of candidates would
    // be empty.
    s.resetAll();
    s.registerProject(A);
    c().mergeProjectInteractive(A);
    EXPECT_TRUE(mergeAsked.empty());
}

TEST_F(Destructive, FailedMergeBackupChangesNothing) {
    // The prefix must match the name the merge gives its backup, project name and closing space
    // included, or the backup would succeed and the merge go through.
    blockBackup(QStringLiteral("Backup before merging Alpha "));
    mergeAnswer = B;
    c().mergeProjectInteractive(A);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, QStringLiteral("Couldn't merge"));
    EXPECT_EQ(alerts[0].message, QStringLiteral("Nothing was changed."));
    EXPECT_EQ(alerts[0].buttons, (std::vector<QString>{QStringLiteral("OK"), QStringLiteral("Cancel")}));
    EXPECT_TRUE(store().projectInfo(A));
    // The time is checked as well as the project's row, since a merge moves the one and removes
    // the other.
    EXPECT_FALSE(store().projectTotals(A, 0, clock + 1).empty());
}

TEST_F(Destructive, RemoveNamesTheTimeAndHonoursTheCheckBox) {
    c().removeProjectInteractive(A);  // cancelled
    ASSERT_EQ(removeAsked.size(), 1u);
    EXPECT_EQ(removeAsked[0].title, QStringLiteral("Remove \u201CAlpha\u201D?"));
    EXPECT_EQ(removeAsked[0].message,
              QStringLiteral("This deletes its 3h 20m of logged time, revisions, notes and Admin entries. "
                             "A backup copy is saved first."));
    EXPECT_EQ(removeAsked[0].box,
              QStringLiteral("Don't track this project again (temporary or transition projects)"));
    EXPECT_TRUE(store().projectInfo(A));

    // Gamma has no logged time, so the message shows an en dash in place of a duration.
    c().removeProjectInteractive(C);
    EXPECT_TRUE(removeAsked[1].message.startsWith(QStringLiteral("This deletes its \u2013 of logged time")));

    model().setExpanded({A, B});
    removeAnswer = true;
    c().removeProjectInteractive(A);
    // The next line dereferences the result, so a missing row has to end the test here.
    ASSERT_TRUE(store().projectInfo(A));
    // With the box ticked the row stays, flagged as ignored, while its time is deleted. That row
    // is what remembers not to track the project again.
    EXPECT_TRUE(store().projectInfo(A)->ignored);
    EXPECT_TRUE(store().projectTotals(A, 0, clock + 1).empty());
    EXPECT_EQ(model().expanded(), (std::set<QString>{B}));

    clock += 5;  // a new backup stamp
    removeAnswer = false;
    c().removeProjectInteractive(B);
    // With the box clear nothing has to be remembered, so the row itself is gone.
    EXPECT_FALSE(store().projectInfo(B));
    EXPECT_TRUE(alerts.empty());
}

TEST_F(Destructive, FailedRemoveBackupKeepsEveryRow) {
    blockBackup(QStringLiteral("Backup before removing Alpha "));
    removeAnswer = true;
    c().removeProjectInteractive(A);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, QStringLiteral("Nothing was removed"));
    EXPECT_EQ(alerts[0].message, QStringLiteral("The backup couldn't be saved, so the project was left untouched."));
    EXPECT_FALSE(store().projectTotals(A, 0, clock + 1).empty());
    // The box was ticked, yet the flag is not set: a failed backup stops the ignoring as well as
    // the deleting.
    EXPECT_FALSE(store().projectInfo(A)->ignored);
}

TEST_F(Destructive, ResetNeedsTheTypedWord) {
    struct Case {
        std::vector<std::pair<int, QString>> replies;  // the two questions' answers
        bool resets;
    };
    // Each reply is a button index and the typed text; button 0 goes on and button 1 cancels.
    // Spaces, tabs and letter case around the word are forgiven, but an extra character or an
    // empty text is not. The one case that resets comes last, because it leaves no projects for a
    // later case to keep.
    const std::vector<Case> cases{
        {{{1, {}}}, false},                                   // "Cancel" on the first question
        {{{0, {}}, {1, QStringLiteral("RESET")}}, false},     // "Cancel" on the typed question
        {{{0, {}}, {0, QStringLiteral("RESET!")}}, false},
        {{{0, {}}, {0, QString()}}, false},
        {{{0, {}}, {0, QStringLiteral(" \tReset ")}}, true},
    };
    for (const Case& k : cases) {
        // Clearing per case means that after the loop the list holds just the alerts of the last
        // case, the completed reset: two questions and the result.
        alerts.clear();
        for (const auto& [button, text] : k.replies) answer(button, text);
        c().resetAllStats();
        EXPECT_EQ(store().projectNames().isEmpty(), k.resets) << k.replies.size();
        if (!k.resets) {
            // A refused reset shows its questions and nothing more: one alert when the first
            // question is cancelled, two when the second one stops it.
            EXPECT_EQ(alerts.size(), k.replies.size());
        }
    }
    ASSERT_GE(alerts.size(), 3u);
    EXPECT_EQ(alerts[0].title, QStringLiteral("Reset all stats?"));
    EXPECT_EQ(alerts[0].style, AlertSpec::Style::critical);
    EXPECT_EQ(alerts[0].destructiveButton, std::optional<int>(0));
    EXPECT_EQ(alerts[0].message, QStringLiteral("This deletes all logged time, revisions and notes for every "
                                                "project. It can't be undone from the app.\n\n"
                                                "A backup copy is saved first, just in case."));
    EXPECT_EQ(alerts[1].title, QStringLiteral("Type RESET to confirm"));
    EXPECT_EQ(alerts[1].message, QStringLiteral("All projects and their times will be removed."));
    EXPECT_EQ(alerts[1].buttons.front(), QStringLiteral("Reset"));
    // The clock has not moved since the reset, so the same stamp can be worked out again here.
    const QString stamp = LocalCalendar::toDateTime(clock).toString(QStringLiteral("yyyy-MM-dd HHmmss"));
    const QString folder = QFileInfo(Store::defaultPath()).absolutePath();
    EXPECT_EQ(alerts[2].title, QStringLiteral("All stats were reset"));
    EXPECT_EQ(alerts[2].message, QStringLiteral("Backup saved as \u201CBackup before reset ") + stamp +
                                     QStringLiteral(".db\u201D in:\n") + folder);
}

TEST_F(Destructive, ResetKeepsClientsAndReportsAFailedBackup) {
    store().addClient(QStringLiteral("Acme"), 80);
    blockBackup(QStringLiteral("Backup before reset "));
    answer(0);
    answer(0, QStringLiteral("reset"));
    c().resetAllStats();
    // The two questions come first, so the failure is the third alert, at index 2.
    ASSERT_EQ(alerts.size(), 3u);
    EXPECT_EQ(alerts[2].title, QStringLiteral("Nothing was reset"));
    EXPECT_EQ(alerts[2].message, QStringLiteral("The backup couldn't be saved, so your stats were left untouched."));
    EXPECT_FALSE(store().projectNames().isEmpty());

    // Five seconds later the backup gets another name, which the blocking file no longer occupies.
    clock += 5;
    answer(0);
    answer(0, QStringLiteral("reset"));
    c().resetAllStats();
    EXPECT_TRUE(store().projectNames().isEmpty());
    // Clients are not part of the stats, so Acme outlives a reset that empties the project list.
    EXPECT_EQ(store().clients().size(), 1u);
}

// Another program holds the database's write lock for longer than the change waits: no backup
// is tried, and the user is told that the database is busy and nothing was changed.
TEST_F(Destructive, ALockHeldByAnotherProgramIsNamedAndChangesNothing) {
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open_v2(store().path().toUtf8().constData(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once, without a write. A plain BEGIN would take no
    // lock until its first statement, and the change would go through.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    const QString folder = QFileInfo(Store::defaultPath()).absolutePath();
    // Hidden files are listed too, so that a leftover temporary file would show up in the
    // comparison at the end.
    const QStringList before = QDir(folder).entryList(QDir::Files | QDir::Hidden);

    removeAnswer = false;
    c().removeProjectInteractive(A);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, QStringLiteral("Nothing was removed"));
    EXPECT_EQ(alerts[0].message, QStringLiteral("The database is busy, so nothing was changed \u2013 try again."));

    answer(0);
    answer(0, QStringLiteral("RESET"));
    c().resetAllStats();
    // One alert from the removal, two questions and the reset's result make four.
    ASSERT_EQ(alerts.size(), 4u);
    EXPECT_EQ(alerts[3].title, QStringLiteral("Nothing was reset"));
    EXPECT_EQ(alerts[3].message, QStringLiteral("The database is busy, so nothing was changed \u2013 try again."));

    // The transaction wrote nothing, so the rollback merely lets go of the lock.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close_v2(other);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), before);
    EXPECT_EQ(store().projectNames().size(), 3);
}

TEST_F(Destructive, AFullDiskIsNamedAsTheReason) {
    FailingVfs vfs;
    // Connections opened meanwhile (the reset's, the model's full count on its worker) point
    // at the layer: they close, with the controller, before it goes.
    const auto closeFirst = qScopeGuard([this] {
        // Locals are destroyed in reverse order, so this guard, declared after the layer, runs
        // before it goes, even when an ASSERT leaves the test early.
        controller.reset();
        QCoreApplication::processEvents();
    });
    // The disk fills only after the fixture has written its rows, and has room again before the
    // store is read below.
    vfs.full = true;
    answer(0);
    answer(0, QStringLiteral("RESET"));
    c().resetAllStats();
    vfs.full = false;
    ASSERT_EQ(alerts.size(), 3u);
    EXPECT_EQ(alerts[2].title, QStringLiteral("Nothing was reset"));
    // The reason follows as a paragraph of its own. A backup blocked by an existing file gives the
    // first sentence alone.
    EXPECT_EQ(alerts[2].message, QStringLiteral("The backup couldn't be saved, so your stats were left untouched."
                                                "\n\nThe disk is full."));
    EXPECT_EQ(store().projectNames().size(), 3);
}

// The reset runs off the main thread. Held midway (its first statement done inside its
// transaction), the main thread's timers go on, the progress window says what is being done,
// the store answers from the data as it was, and writes wait as on a busy database.
TEST_F(Destructive, AResetHeldMidwayLeavesTheMainThreadRunning) {
    // Without a delay the progress window comes up at once, and the timer below can find it.
    c().bulkProgressDelayMs = 0;
    std::mutex lock;
    std::condition_variable wake;
    bool held = false;
    bool release = false;
    // The flag changes under the mutex and the wait tests it as a predicate, so the wake-up is not
    // lost if it comes before the worker waits.
    const auto letGo = [&] {
        {
            std::lock_guard guard(lock);
            release = true;
        }
        wake.notify_all();
    };
    c().bulkChangeStarting = [&](BulkChange& change) {
        change.setOnProgress([&](BulkChange::Step step, double fraction) {
            // Reports at exactly 0 or 1 pass through; only one strictly between them means that
            // the change is under way. Once released, later reports find the flag still set and do
            // not wait.
            if (step != BulkChange::Step::change || fraction <= 0 || fraction >= 1) return;
            std::unique_lock guard(lock);
            held = true;
            wake.wait(guard, [&] { return release; });
        });
    };

    QString label;
    // Starting at -1 and at no problem, these can't pass the checks below unless the timer really
    // took its readings.
    qsizetype names = -1;
    Store::WriteProblem problem = Store::WriteProblem::none;
    int turns = 0;
    QTimer check;
    check.setInterval(5);
    QObject::connect(&check, &QTimer::timeout, [&] {
        {
            std::lock_guard guard(lock);
            if (!held) return;
        }
        // Never hang the test: give up after many turns of the main loop.
        if (++turns > 2000) {
            // Turns count only once the worker is held, so 2000 of them at 5 ms are about ten
            // seconds. Letting go allows the reset to finish, and the count of 2001 then fails the
            // check below.
            check.stop();
            letGo();
            return;
        }
        QProgressDialog* dialog = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QProgressDialog*>(w); d && d->isVisible()) dialog = d;
        // The window may not show this step's text yet. The worker stays held, so the next tick
        // can look again.
        if (!dialog || dialog->labelText() != QStringLiteral("Deleting all stats\u2026")) return;
        // The timer stops before events are processed further down, since another tick there would
        // enter this handler a second time.
        check.stop();
        label = dialog->labelText();
        // The deletion is not committed yet, so all three names are still read.
        names = store().projectNames().size();
        // The worker's open transaction holds the write lock, so this insert is refused and the
        // reason lands in the last argument.
        store().insertSegment(QStringLiteral("Live"), Category::editing, clock, clock + 2, &problem);
        for (Appearance appearance : {Appearance::dark, Appearance::light}) {
            c().setAppearance(appearance);
            // The new appearance has to reach the dialog before its picture is taken.
            QCoreApplication::processEvents();
            QDir().mkpath(QStringLiteral(TARNVELLE_ARTIFACTS_DIR "/app"));
            EXPECT_TRUE(dialog->grab().save(QStringLiteral(TARNVELLE_ARTIFACTS_DIR "/app/reset-progress-") +
                                            (appearance == Appearance::dark ? "dark" : "light") +
                                            QStringLiteral(".png")));
        }
        // This comes last, because the readings above need the reset to be held.
        letGo();
    });
    check.start();
    answer(0);
    answer(0, QStringLiteral("RESET"));
    // The timer fires inside this call, which keeps the event loop turning and returns when the
    // reset is over.
    c().resetAllStats();

    EXPECT_LE(turns, 2000);
    EXPECT_EQ(label, QStringLiteral("Deleting all stats\u2026"));
    EXPECT_EQ(names, 3);
    EXPECT_EQ(problem, Store::WriteProblem::busy);
    ASSERT_EQ(alerts.size(), 3u);
    EXPECT_EQ(alerts[2].title, QStringLiteral("All stats were reset"));
    // This also shows that the refused insert did not create "Live" later on.
    EXPECT_TRUE(store().projectNames().isEmpty());
    EXPECT_FALSE(c().bulkChangeRunning);
}
