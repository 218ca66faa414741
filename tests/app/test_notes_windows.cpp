// Notes windows (one per project, saved when closed) and the welcome panel's choices.

#include "test_away_fixture.h"

#include "onboarding/welcome_card.h"

#include <QPlainTextEdit>

namespace {

// A QPointer turns null when its window is deleted, so a closed window gives nullptr here, as does
// one that holds no editor.
QPlainTextEdit* editorOf(const QPointer<QWidget>& window) {
    return window ? window->findChild<QPlainTextEdit*>() : nullptr;
}

}  // namespace

using NotesWindows = PromptsControllerTest;

TEST_F(NotesWindows, OneWindowPerProject) {
    c().openNotes(QStringLiteral("Promo"));
    QPointer<QWidget> first = c().noteWindows[QStringLiteral("Promo")];
    // Indexing the map adds an empty entry for an unknown project, so the pointer itself is
    // checked, not just the presence of a key.
    ASSERT_TRUE(first);
    EXPECT_EQ(first->windowTitle(), QStringLiteral("Notes \u2013 Promo"));
    c().openNotes(QStringLiteral("Promo"));
    EXPECT_EQ(c().noteWindows.size(), 1u);
    // The same pointer shows that the second call reused the open window and did not replace it
    // with a new one.
    EXPECT_EQ(c().noteWindows[QStringLiteral("Promo")].data(), first.data());
}

TEST_F(NotesWindows, ClosingSavesAtOnceAndTheNextOpenShowsIt) {
    c().openNotes(QStringLiteral("Promo"));
    QPointer<QWidget> window = c().noteWindows[QStringLiteral("Promo")];
    ASSERT_TRUE(editorOf(window));
    editorOf(window)->setPlainText(QStringLiteral("Client wants the logo bigger"));
    EXPECT_EQ(store().note(QStringLiteral("Promo")), QString());  // the delayed save is pending
    // No events run between closing and the next check, so the save has to happen inside close()
    // itself. The window also leaves the map at that point.
    window->close();
    EXPECT_EQ(store().note(QStringLiteral("Promo")), QStringLiteral("Client wants the logo bigger"));
    EXPECT_TRUE(c().noteWindows.empty());

    // The old window is gone, so the text shown here has to come from the store.
    c().openNotes(QStringLiteral("Promo"));
    EXPECT_EQ(editorOf(c().noteWindows[QStringLiteral("Promo")])->toPlainText(),
              QStringLiteral("Client wants the logo bigger"));
}

TEST_F(NotesWindows, QuittingSavesPendingText) {
    c().openNotes(QStringLiteral("Promo"));
    editorOf(c().noteWindows[QStringLiteral("Promo")])->setPlainText(QStringLiteral("typed just now"));
    // Nothing waits for the delayed save, so the text can only reach the store through this call.
    c().saveAllNotes();
    EXPECT_EQ(store().note(QStringLiteral("Promo")), QStringLiteral("typed just now"));
}

TEST_F(NotesWindows, MergeSavesBothNotesFirst) {
    store().registerProject(QStringLiteral("Alpha"));
    store().registerProject(QStringLiteral("Beta"));
    c().openNotes(QStringLiteral("Alpha"));
    editorOf(c().noteWindows[QStringLiteral("Alpha")])->setPlainText(QStringLiteral("from alpha"));
    // Answers the merge question at once with Beta as the target, so no dialog opens.
    c().mergeQuestion = [](const QString&, const QString&, const QStringList&, int) {
        return std::optional<QString>(QStringLiteral("Beta"));
    };
    c().mergeProjectInteractive(QStringLiteral("Alpha"));
    // Alpha's text was still unsaved in its editor when the merge began. Unless it is saved before
    // the notes are joined, it never reaches Beta's note.
    EXPECT_TRUE(c().noteWindows.empty());
    EXPECT_TRUE(store().note(QStringLiteral("Beta")).contains(QStringLiteral("from alpha")));
}

TEST_F(NotesWindows, WelcomePanelChoices) {
    c().showOnboarding();
    QPointer<PromptPanel> panel = c().onboardingWindow;
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->windowTitle(), QStringLiteral("Welcome"));
    QDir().mkpath(QStringLiteral(TARNVELLE_ARTIFACTS_DIR));
    panel->grab().save(QStringLiteral(TARNVELLE_ARTIFACTS_DIR "/welcome_panel.png"));
    c().showOnboarding();
    // Asking again while the panel is open keeps the same panel.
    EXPECT_EQ(c().onboardingWindow.data(), panel.data());

    auto* view = panel->findChild<WelcomeCard*>();
    ASSERT_TRUE(view);
    // The callback behind the button is called directly, so the test needs no simulated click.
    view->actions().onSetUp();
    EXPECT_FALSE(Settings::shared().onboarded());  // the introduction stays pending
    EXPECT_FALSE(c().onboardingWindow);

    c().showOnboarding();
    ASSERT_TRUE(c().onboardingWindow);
    c().onboardingWindow->findChild<WelcomeCard*>()->actions().onSkip();
    // Skipping marks the introduction as done, while setting up leaves it pending; both close the
    // panel.
    EXPECT_TRUE(Settings::shared().onboarded());
    EXPECT_FALSE(c().onboardingWindow);
}
#include <cstdio>
