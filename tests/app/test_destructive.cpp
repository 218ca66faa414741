// Merging, removing and resetting: the questions, their answers and what the user sees
// when the backup cannot be written.

#include "test_away_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

class Destructive : public PromptsControllerTest {
protected:
    void SetUp() override {
        PromptsControllerTest::SetUp();
        for (const QString& p : {A, B, C}) store().registerProject(p);
        store().insertSegment(A, Category::editing, localAt(2026, 3, 9, 9), localAt(2026, 3, 9, 12, 20));
        store().insertSegment(B, Category::color, localAt(2026, 3, 9, 13), localAt(2026, 3, 9, 14));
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
        const QString stamp = LocalCalendar::toDateTime(clock).toString(QStringLiteral("yyyy-MM-dd HHmmss"));
        const QString folder = QFileInfo(Store::defaultPath()).absolutePath();
        QDir().mkpath(folder);
        QFile f(folder + QLatin1Char('/') + prefix + stamp + QStringLiteral(".db"));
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
    std::optional<QString> mergeAnswer;
    std::optional<bool> removeAnswer;
    const QString A = QStringLiteral("Alpha"), B = QStringLiteral("Beta"), C = QStringLiteral("Gamma");
};

TEST_F(Destructive, MergePreselectsAnotherLiveProject) {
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
    model().setExpanded({A});
    mergeAnswer = B;
    c().mergeProjectInteractive(A);
    EXPECT_FALSE(store().projectInfo(A));
    double beta = 0;
    for (const auto& [cat, s] : store().projectTotals(B, 0, clock + 1)) beta += s;
    EXPECT_DOUBLE_EQ(beta, (3 * 60 + 20) * 60 + 3600);
    EXPECT_EQ(model().expanded(), (std::set<QString>{B}));
    EXPECT_TRUE(alerts.empty());
}

TEST_F(Destructive, MergeWithNothingToMergeIntoAsksNothing) {
    Store& s = store();
    s.resetAll();
    s.registerProject(A);
    c().mergeProjectInteractive(A);
    EXPECT_TRUE(mergeAsked.empty());
}

TEST_F(Destructive, FailedMergeBackupChangesNothing) {
    blockBackup(QStringLiteral("Backup before merging Alpha "));
    mergeAnswer = B;
    c().mergeProjectInteractive(A);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, QStringLiteral("Couldn't merge"));
    EXPECT_EQ(alerts[0].message, QStringLiteral("Nothing was changed."));
    EXPECT_EQ(alerts[0].buttons, (std::vector<QString>{QStringLiteral("OK"), QStringLiteral("Cancel")}));
    EXPECT_TRUE(store().projectInfo(A));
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

    c().removeProjectInteractive(C);
    EXPECT_TRUE(removeAsked[1].message.startsWith(QStringLiteral("This deletes its \u2013 of logged time")));

    model().setExpanded({A, B});
    removeAnswer = true;
    c().removeProjectInteractive(A);
    ASSERT_TRUE(store().projectInfo(A));
    EXPECT_TRUE(store().projectInfo(A)->ignored);
    EXPECT_TRUE(store().projectTotals(A, 0, clock + 1).empty());
    EXPECT_EQ(model().expanded(), (std::set<QString>{B}));

    clock += 5;  // a new backup stamp
    removeAnswer = false;
    c().removeProjectInteractive(B);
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
    EXPECT_FALSE(store().projectInfo(A)->ignored);
}

TEST_F(Destructive, ResetNeedsTheTypedWord) {
    struct Case {
        std::vector<std::pair<int, QString>> replies;  // the two questions' answers
        bool resets;
    };
    const std::vector<Case> cases{
        {{{1, {}}}, false},                                   // "Cancel" on the first question
        {{{0, {}}, {1, QStringLiteral("RESET")}}, false},     // "Cancel" on the typed question
        {{{0, {}}, {0, QStringLiteral("RESET!")}}, false},
        {{{0, {}}, {0, QString()}}, false},
        {{{0, {}}, {0, QStringLiteral(" \tReset ")}}, true},
    };
    for (const Case& k : cases) {
        alerts.clear();
        for (const auto& [button, text] : k.replies) answer(button, text);
        c().resetAllStats();
        EXPECT_EQ(store().projectNames().isEmpty(), k.resets) << k.replies.size();
        if (!k.resets) {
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
    ASSERT_EQ(alerts.size(), 3u);
    EXPECT_EQ(alerts[2].title, QStringLiteral("Nothing was reset"));
    EXPECT_EQ(alerts[2].message, QStringLiteral("The backup couldn't be saved, so your stats were left untouched."));
    EXPECT_FALSE(store().projectNames().isEmpty());

    clock += 5;
    answer(0);
    answer(0, QStringLiteral("reset"));
    c().resetAllStats();
    EXPECT_TRUE(store().projectNames().isEmpty());
    EXPECT_EQ(store().clients().size(), 1u);
}
