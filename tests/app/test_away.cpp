// The "Welcome back" question: what it counts, what it shows, and what each answer writes.

#include "test_away_fixture.h"

#include "app/away_form.h"
#include "app/away_view.h"
#include "foundation/durations.h"
#include "ui/kit/kit_label.h"
#include "ui/kit/sheet_field.h"
#include "ui/kit/sheet_footer.h"
#include "ui/kit/sheet_header.h"

#include <QLineEdit>
#include <QTest>

#include <sqlite3.h>

namespace {

// Gives null for a missing panel as well as for one without the view, so tests assert the result
// before using it.
AwayPromptView* viewOf(PromptPanel* panel) {
    return panel ? panel->findChild<AwayPromptView*>() : nullptr;
}

}  // namespace

// Runs the away question against a store with known rows on a fixed day, 10 March 2026. The tests
// show a prompt, answer it through the view's buttons, then read back the stored entries, the
// banner and the hold. Unless a test adds rows, Promo has 7800 s counted before the period, which
// is itself 3900 s long.
class AwayPrompt : public PromptsControllerTest {
protected:
    // 2 h 10 min of editing this morning, pre-production that does not count, then an away
    // period of 1 h 05 min from 12:00.
    void SetUp() override {
        PromptsControllerTest::SetUp();
        store().insertSegment(P, Category::editing, localAt(2026, 3, 10, 9), localAt(2026, 3, 10, 11, 10));
        // This row and the next must both stay out of the count: one is today but not
        // post-production, the other is editing but from the day before. Including either would
        // add an hour to the expected 2h 10m.
        store().insertSegment(P, Category::preprod, localAt(2026, 3, 10, 7), localAt(2026, 3, 10, 8));
        store().insertSegment(P, Category::editing, localAt(2026, 3, 9, 9), localAt(2026, 3, 9, 10));
        start = localAt(2026, 3, 10, 12);
        end = localAt(2026, 3, 10, 13, 5);
        // The present is the moment the away period ends, as when the user has just come back.
        clock = end;
    }

    // Reads Promo only, so entries stored under another project do not appear in these checks.
    std::vector<ManualEntry> entries() { return store().manualEntries(P); }

    const QString P = QStringLiteral("Promo");
    double start = 0;
    double end = 0;
};

TEST_F(AwayPrompt, CountsTodaysPostProductionBeforeTheStart) {
    // Editing from 09:00 to 11:10 is 7800 s.
    EXPECT_DOUBLE_EQ(AwayForm::countedToday(store(), P, start, clock), 2 * 3600 + 10 * 60);
    // Time after the start is not part of it; a period that began before today counts 0.
    store().insertSegment(P, Category::color, localAt(2026, 3, 10, 12, 30), localAt(2026, 3, 10, 12, 40));
    EXPECT_DOUBLE_EQ(AwayForm::countedToday(store(), P, start, clock), 2 * 3600 + 10 * 60);
    // The present is still 10 March while the start is 23:00 the evening before. The hour of
    // editing earlier on that evening's date must not be picked up either.
    EXPECT_DOUBLE_EQ(AwayForm::countedToday(store(), P, localAt(2026, 3, 9, 23), clock), 0);
}

TEST_F(AwayPrompt, AnswerTexts) {
    // 3900 s is 1h 05m and 7800 s is 2h 10m, so the new total of 11700 s reads 3h 15m.
    const double away = 3900;
    const double counted = 7800;
    // The last argument is the day's total after the answer, not before it, so the caller does the
    // adding.
    const auto keep = AwayAnswer::keepBanner(P, Category::editing, away, away + counted);
    EXPECT_EQ(keep.title, QStringLiteral("1h 05m kept as Editing"));
    EXPECT_EQ(keep.body, QStringLiteral("Today on Promo is now 3h 15m."));
    const auto admin = AwayAnswer::adminBanner(P, away, away + counted);
    EXPECT_EQ(admin.title, QStringLiteral("1h 05m added as Admin"));
    EXPECT_EQ(admin.body, QStringLiteral("Today on Promo is now 3h 15m."));
    // Here the third argument is the unchanged total, and the start supplies the clock time in the
    // sentence.
    const auto discard = AwayAnswer::discardBanner(P, away, 0, start);
    EXPECT_EQ(discard.title, QStringLiteral("1h 05m away \u00B7 not counted"));
    // Nothing counted before the period is a figure too, not a dash in the sentence.
    EXPECT_EQ(discard.body, QStringLiteral("Today on Promo stays at 0s. Counting had already stopped at "
                                           "12:00, your last keypress \u2014 nothing to take off."));
    // Fractions of a second are dropped from the text. Only the first 29 characters are compared,
    // which is exactly the length of the expected opening.
    EXPECT_EQ(AwayAnswer::discardBanner(P, away, 25.4, start).body.left(29), QStringLiteral("Today on Promo stays at 25s. "));
    EXPECT_EQ(AwayAnswer::notSavedBanner(P, away, 0).body.left(26), QStringLiteral("Today on Promo stays at 0s"));

    // A note that is empty or only whitespace falls back to the default text. Otherwise the ends
    // are trimmed, while a line break inside the note stays.
    const std::vector<std::pair<QString, QString>> notes{
        {QString(), QStringLiteral("Away from Resolve")},
        {QStringLiteral("  \n\t \n"), QStringLiteral("Away from Resolve")},
        {QStringLiteral("  Call with Anna\n"), QStringLiteral("Call with Anna")},
        {QStringLiteral("Line one\nline two"), QStringLiteral("Line one\nline two")},
    };
    for (const auto& [typed, stored] : notes) EXPECT_EQ(AwayAnswer::adminNote(typed), stored);
}

TEST_F(AwayPrompt, SheetShowsThePeriod) {
    // The view is given a pointer to the form, so the form is declared first and therefore
    // destroyed last.
    AwayForm form(P, Category::editing, start, end, 7800);
    int discard = 0, keep = 0, admin = 0;
    // The counters stand in for the controller, so this test writes nothing to the store.
    AwayPromptView view(&form, [&] { ++discard; }, [&] { ++keep; }, [&] { ++admin; });
    EXPECT_EQ(view.header()->titleLabel()->text(), QStringLiteral("You were away for 1h 05m"));
    EXPECT_EQ(view.timeRange(), QStringLiteral("12:00\u201313:05"));
    EXPECT_EQ(view.countedLabel()->text(), QStringLiteral("2h 10m"));
    EXPECT_EQ(view.countedCaption()->text(), QStringLiteral("counted today, up to 12:00"));
    EXPECT_EQ(view.awayLabel()->text(), QStringLiteral("+ 1h 05m?"));
    EXPECT_EQ(view.explanation(), QStringLiteral("Counting stopped the moment you stopped typing, so Discard "
                                                 "leaves today at 2h 10m \u2014 it has nothing to take off."));
    EXPECT_EQ(view.footer()->cancelButton()->title(), QStringLiteral("Discard"));
    {
        // A period that began before anything was counted today.
        AwayForm none(P, Category::editing, start, end, 0.3);
        // A count of 0.3 s must read as 0s in both the figure and the sentence.
        AwayPromptView empty(&none, [] {}, [] {}, [] {});
        EXPECT_EQ(empty.countedLabel()->text(), QStringLiteral("0s"));
        EXPECT_EQ(empty.explanation(), QStringLiteral("Counting stopped the moment you stopped typing, so Discard "
                                                      "leaves today at 0s \u2014 it has nothing to take off."));
    }
    EXPECT_EQ(view.footer()->primaryButton()->title(), QStringLiteral("Keep as Editing"));
    EXPECT_TRUE(view.footer()->escapeCancels());

    // Typing goes through the real line edit, which shows that the view passes the text on to the
    // form.
    QTest::keyClicks(view.noteField()->lineEdit(), QStringLiteral("Phone call"));
    EXPECT_EQ(form.note(), QStringLiteral("Phone call"));

    // Each answer is triggered once; a count of exactly 1 for all three shows that no button runs
    // another's callback or its own twice.
    view.footer()->triggerCancel();
    view.footer()->triggerPrimary();
    QTest::mouseClick(view.adminButton(), Qt::LeftButton);
    EXPECT_EQ(discard, 1);
    EXPECT_EQ(keep, 1);
    EXPECT_EQ(admin, 1);
}

TEST_F(AwayPrompt, KeepWritesTheAwayTimeAsTheTask) {
    c().showAwayPrompt(P, Category::editing, start, end);
    ASSERT_TRUE(c().awayPanel);
    EXPECT_TRUE(c().awayPanel->isVisible());
    EXPECT_EQ(c().awayPanel->windowTitle(), QStringLiteral("Welcome back"));
    // The folder must exist before the picture is saved. The picture is only kept for looking at;
    // nothing compares it, and a failed save does not fail the test.
    QDir().mkpath(QStringLiteral(TARNVELLE_ARTIFACTS_DIR));
    c().awayPanel->grab().save(QStringLiteral(TARNVELLE_ARTIFACTS_DIR "/away_prompt.png"));
    // While the question is open, the model holds the 7800 s counted before the period.
    EXPECT_EQ(model().awayHold(), std::optional<double>(7800));

    AwayPromptView* view = viewOf(c().awayPanel);
    ASSERT_TRUE(view);
    view->footer()->triggerPrimary();

    const auto written = entries();
    // Asserted rather than expected, since the lines below index into the list.
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].category, Category::editing);
    EXPECT_EQ(written[0].start, start);
    EXPECT_EQ(written[0].end, end);
    EXPECT_EQ(written[0].note, QStringLiteral("Kept after being away"));
    // Answering must also release the hold, or the model would stay at the figure from before the
    // period.
    EXPECT_FALSE(model().awayHold());
    ASSERT_TRUE(model().banner());
    EXPECT_EQ(model().banner()->title, QStringLiteral("1h 05m kept as Editing"));
    EXPECT_EQ(model().banner()->body, QStringLiteral("Today on Promo is now 3h 15m."));
    EXPECT_FALSE(model().banner()->over);
    // The panel may be either gone or merely hidden after an answer, so both are accepted.
    EXPECT_FALSE(c().awayPanel && c().awayPanel->isVisible());
}

// A render counted Export while the user was away: Keep leaves those seconds out.
TEST_F(AwayPrompt, KeepLeavesOutTimeCountedMeanwhile) {
    // These ten minutes lie inside the period and split it into 12:00 to 12:20 and 12:30 to 13:05.
    // What remains to keep is 20 + 35 = 55 minutes.
    store().insertSegment(P, Category::export_, localAt(2026, 3, 10, 12, 20), localAt(2026, 3, 10, 12, 30));
    c().showAwayPrompt(P, Category::editing, start, end);
    AwayPromptView* view = viewOf(c().awayPanel);
    ASSERT_TRUE(view);
    view->footer()->triggerPrimary();

    const auto written = entries();
    ASSERT_EQ(written.size(), 2u);  // newest first
    EXPECT_EQ(written[1].start, start);
    EXPECT_EQ(written[1].end, localAt(2026, 3, 10, 12, 20));
    EXPECT_EQ(written[0].start, localAt(2026, 3, 10, 12, 30));
    EXPECT_EQ(written[0].end, end);
    // No second of the period counts twice.
    const double inPeriod = [&] {
        double s = 0;
        for (const auto& [task, secs] : store().projectTotals(P, start, end)) s += secs;
        return s;
    }();
    // 1200 s and 2100 s of kept time plus the 600 s render make 3900 s. An overlap would push the
    // sum above the period's length, and a gap would leave it below.
    EXPECT_EQ(inPeriod, end - start);
    ASSERT_TRUE(model().banner());
    EXPECT_EQ(model().banner()->title, QStringLiteral("55m kept as Editing"));
    // Today's figure counts the render too: 2h 10m + 10m + 55m.
    EXPECT_EQ(model().banner()->body,
              QStringLiteral("Today on Promo is now 3h 15m. The other 10m were already covered by "
                             "Export tracked on Promo (12:20\u201312:30)."));
}

// A filming day added by hand covers the whole time away: Keep writes nothing, and the banner
// says so by name instead of reporting time as kept; a partly covered span keeps the rest.
TEST_F(AwayPrompt, KeepOverAHandAddedEntryTellsWhatWasWritten) {
    const QString shoot = QStringLiteral("Kestrel Bay");
    // The entry belongs to a different project from the one being asked about: covered time is
    // looked for across projects, not just on Promo.
    store().addManual(shoot, Category::filming, localAt(2026, 3, 10, 9), localAt(2026, 3, 10, 17), QString(), 0, true,
                      std::nullopt);
    c().showAwayPrompt(P, Category::color, localAt(2026, 3, 10, 12), localAt(2026, 3, 10, 12, 33));
    ASSERT_TRUE(viewOf(c().awayPanel));
    viewOf(c().awayPanel)->footer()->triggerPrimary();
    // The whole span from 12:00 to 12:33 lies within 09:00 to 17:00, so no piece is left to write.
    EXPECT_TRUE(entries().empty());
    ASSERT_TRUE(model().banner());
    EXPECT_EQ(model().banner()->title, QStringLiteral("33m already counted"));
    EXPECT_EQ(model().banner()->body,
              QStringLiteral("12:00\u201312:33 is already covered by the hand-added Filming entry on Kestrel Bay "
                             "(09:00\u201317:00), so nothing was added. Today on Promo stays at 2h 10m."));
    EXPECT_FALSE(model().banner()->over);

    // From 16:40 to 17:30 as Admin: only the 30 minutes after the shoot are written.
    clock = localAt(2026, 3, 10, 17, 30);
    // Of these 50 minutes, the 20 up to 17:00 are covered by the shoot. The other 30 raise Promo's
    // day from 2h 10m to 2h 40m.
    c().showAwayPrompt(P, Category::color, localAt(2026, 3, 10, 16, 40), localAt(2026, 3, 10, 17, 30));
    viewOf(c().awayPanel)->adminButton()->click();
    const auto written = entries();
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].start, localAt(2026, 3, 10, 17));
    EXPECT_EQ(written[0].end, localAt(2026, 3, 10, 17, 30));
    EXPECT_EQ(model().banner()->title, QStringLiteral("30m added as Admin"));
    EXPECT_EQ(model().banner()->body,
              QStringLiteral("Today on Promo is now 2h 40m. The other 20m were already covered by the hand-added "
                             "Filming entry on Kestrel Bay (09:00\u201317:00)."));
}

TEST_F(AwayPrompt, CountAsAdminStoresTheTidiedNote) {
    c().showAwayPrompt(P, Category::color, start, end);
    AwayPromptView* view = viewOf(c().awayPanel);
    ASSERT_TRUE(view);
    // Set on the form directly, with spaces and a line break around it; the trimming is expected
    // when the answer is stored, not while typing.
    view->form()->setNote(QStringLiteral("  Call with Anna\n"));
    QTest::mouseClick(view->adminButton(), Qt::LeftButton);
    auto written = entries();
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].category, Category::admin);
    EXPECT_EQ(written[0].note, QStringLiteral("Call with Anna"));
    EXPECT_EQ(model().banner()->title, QStringLiteral("1h 05m added as Admin"));

    // Without a note.
    c().showAwayPrompt(P, Category::color, end + 600, end + 1200);
    viewOf(c().awayPanel)->adminButton()->click();
    written = entries();
    // The second period starts ten minutes after the first one ends, so the first entry takes
    // nothing away from it.
    ASSERT_EQ(written.size(), 2u);
    // Index 0 is the newer entry. The default text also shows that the note from the first
    // question was not carried over.
    EXPECT_EQ(written[0].note, QStringLiteral("Away from Resolve"));
}

TEST_F(AwayPrompt, DiscardAndEscapeWriteNothing) {
    c().showAwayPrompt(P, Category::editing, start, end);
    AwayPromptView* view = viewOf(c().awayPanel);
    ASSERT_TRUE(view);
    view->footer()->triggerCancel();  // what Escape runs
    EXPECT_TRUE(entries().empty());
    // Declining has to release the hold just as the answers that write time do.
    EXPECT_FALSE(model().awayHold());
    ASSERT_TRUE(model().banner());
    EXPECT_EQ(model().banner()->title, QStringLiteral("1h 05m away \u00B7 not counted"));
    // The total stays at the 2h 10m from before the period, since none of the 1h 05m is added.
    EXPECT_TRUE(model().banner()->body.startsWith(QStringLiteral("Today on Promo stays at 2h 10m.")));
}

TEST_F(AwayPrompt, ANewPeriodReplacesTheOpenQuestionSilently) {
    c().showAwayPrompt(P, Category::editing, start, end);
    // A QPointer turns null if the replaced panel is deleted, so the visibility check below works
    // whether the panel was deleted or only hidden.
    QPointer<PromptPanel> first = c().awayPanel;
    // The second period runs from 13:35 to 13:45, clear of the first.
    const double start2 = end + 1800;
    const double end2 = start2 + 600;
    clock = end2;
    c().showAwayPrompt(P, Category::audio, start2, end2);
    EXPECT_FALSE(first && first->isVisible());
    EXPECT_NE(c().awayPanel.data(), first.data());
    // Replacing a question is not the same as answering Discard: it writes no entry and, unlike
    // Discard, shows no banner.
    EXPECT_TRUE(entries().empty());
    EXPECT_FALSE(model().banner());
    AwayPromptView* view = viewOf(c().awayPanel);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->header()->titleLabel()->text(), QStringLiteral("You were away for 10m"));
    EXPECT_EQ(view->footer()->primaryButton()->title(), QStringLiteral("Keep as Audio"));
}

TEST_F(AwayPrompt, ClosingThePanelReleasesTheHoldOnThePlayButton) {
    c().showAwayPrompt(P, Category::editing, start, end);
    c().bringAwayPromptToFront();
    EXPECT_TRUE(model().awayHold());  // still open: only brought forward
    // Closes the window without going through any of the three answers.
    c().awayPanel->close();
    EXPECT_TRUE(entries().empty());
    // With the panel closed there is nothing to bring forward, and after this call the hold must
    // be gone.
    c().bringAwayPromptToFront();
    EXPECT_FALSE(model().awayHold());
    // Closing is not reported as an answer, so no banner appears, in contrast to Discard.
    EXPECT_FALSE(model().banner());
}

TEST_F(AwayPrompt, AKeepTheDatabaseRefusesIsNotReportedAsKept) {
    // A second connection makes every new segment row fail, as a full disk would.
    sqlite3* db = nullptr;
    // Opens the same database file as the store, so the trigger created here also applies to the
    // store's own inserts.
    ASSERT_EQ(sqlite3_open(store().path().toUtf8().constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TRIGGER refuse BEFORE INSERT ON segments "
                           "BEGIN SELECT RAISE(ABORT, 'disk full'); END;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // The trigger is part of the database's schema and stays in force after this connection
    // closes.
    sqlite3_close(db);

    // Both answers that write time are tried, because each must notice the failed insert. The rows
    // from SetUp were stored before the trigger existed, so the 2h 10m still stands.
    for (const bool admin : {false, true}) {
        c().showAwayPrompt(P, Category::editing, start, end);
        AwayPromptView* view = viewOf(c().awayPanel);
        ASSERT_TRUE(view);
        if (admin) view->adminButton()->click();
        else view->footer()->triggerPrimary();
        EXPECT_TRUE(entries().empty());
        // A failed write still ends the question and releases the hold.
        EXPECT_FALSE(model().awayHold());
        ASSERT_TRUE(model().banner());
        EXPECT_EQ(model().banner()->title, QStringLiteral("1h 05m not saved"));
        EXPECT_TRUE(model().banner()->body.startsWith(QStringLiteral("Today on Promo stays at 2h 10m.")));
        // This flag is false on the banners for kept and already counted time, and true when the
        // time could not be saved.
        EXPECT_TRUE(model().banner()->over);
    }
}

TEST_F(AwayPrompt, APeriodEndingBeforeItStartsWritesNoNegativeTime) {
    // The wall clock was set back while the user was away.
    c().showAwayPrompt(P, Category::editing, end, start);
    // The bounds are passed the wrong way round, 13:05 to 12:00, which makes the length -3900 s.
    // Keep and Admin are both tried, since either could store it.
    viewOf(c().awayPanel)->footer()->triggerPrimary();
    c().showAwayPrompt(P, Category::editing, end, start);
    viewOf(c().awayPanel)->adminButton()->click();
    EXPECT_TRUE(entries().empty());
    ASSERT_TRUE(model().banner());
    // A dash takes the place of the duration, so no negative time reaches the text. The banner
    // read here is the one from the Admin answer.
    EXPECT_EQ(model().banner()->title, QStringLiteral("\u2013 not saved"));
}
