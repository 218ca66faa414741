/*
 * Checks how a tracker status in the model reaches the clock figure, the title with its tray icon,
 * and the classic menu with the tray's copy of it. The usual path is to set a status, call
 * clockTick() for the figure and title or updateMenu() for the rows, then read the controller's
 * members and the recording tray. Tray signals are emitted by hand in place of a desktop host.
 * Some of the work they start is queued, so those tests run processEvents() before checking the
 * outcome.
 */
#include "test_status_fixture.h"

#include "app/menu_bar_popover.h"
#include "foundation/brand.h"
#include "app/prompt_presenter.h"
#include "foundation/theme.h"
#include "model/model_types.h"

#include <QAction>
#include <QDir>
#include <QApplication>
#include <QMessageBox>
#include <QPalette>
#include <QTimer>

namespace {

// Hidden rows are listed too, since actions() does not filter by visibility, so positions stay the
// same whatever the status.
QStringList rowTexts(const QMenu* menu) {
    QStringList out;
    for (QAction* a : menu->actions()) out << (a->isSeparator() ? QStringLiteral("---") : a->text());
    return out;
}

}  // namespace

// ---- the clock ----

TEST_F(StatusTest, ClockNeverStepsBackOneOrTwoSecondsOnTheSameCountingProject) {
    status(TrackState::active, QStringLiteral("Promo"), 100);
    // The live total is now 100.5 s; the shown figure is cut down to 100, not rounded up.
    now += 0.5;
    controller->clockTick();
    EXPECT_EQ(model().displaySeconds(), 100);

    struct Case {
        const char* what;
        TrackState state;
        const char* project;
        double seconds;
        qint64 shown;
    };
    // The rows depend on their order, as each is compared with the figure left by the one before.
    // 99 and 98 are held at 100, but 97 is three lower and is accepted as a real change. After
    // 120, the 119 belongs to another project and the 118 to a paused one, so neither is held
    // back.
    const Case cases[] = {
        {"one second lower", TrackState::active, "Promo", 99, 100},
        {"two seconds lower", TrackState::active, "Promo", 98, 100},
        {"three seconds lower", TrackState::active, "Promo", 97, 97},
        {"further on", TrackState::active, "Promo", 120, 120},
        {"another project, lower", TrackState::active, "Trailer", 119, 119},
        {"stopped, lower", TrackState::paused, "Trailer", 118, 118},
    };
    for (const Case& c : cases) {
        status(c.state, QString::fromUtf8(c.project), c.seconds);
        controller->clockTick();
        EXPECT_EQ(model().displaySeconds(), c.shown) << c.what;
    }

    // Without a project, and for a negative total, the clock shows 0.
    status(TrackState::off, std::nullopt, 0);
    controller->clockTick();
    EXPECT_EQ(model().displaySeconds(), 0);
    status(TrackState::paused, QStringLiteral("Promo"), -40);
    controller->clockTick();
    EXPECT_EQ(model().displaySeconds(), 0);
}

TEST_F(StatusTest, ClockReArmsOneTimerJustAfterTheNextWholeSecond) {
    status(TrackState::active, QStringLiteral("Promo"), 100);
    // At 100.3 s the next whole second is 700 ms away. The timer is set 5 ms beyond that, to 705,
    // so that the tick lands after the change and does not show the old second again.
    now += 0.3;  // live total 100.3 s
    controller->clockTick();
    QTimer* timer = controller->clockTimer.data();
    ASSERT_TRUE(timer);
    EXPECT_TRUE(timer->isActive());
    EXPECT_TRUE(timer->isSingleShot());
    EXPECT_EQ(timer->interval(), 705);

    // Every tick replaces the pending one; there is never a second timer.
    controller->clockTick();
    controller->statusChanged();
    // The same QTimer object is restarted by both calls, so pending ticks cannot pile up.
    EXPECT_EQ(controller->clockTimer.data(), timer);
    EXPECT_EQ(controller->findChildren<QTimer*>().count(timer), 1);

    status(TrackState::idle, QStringLiteral("Promo"), 100);
    controller->clockTick();
    // An idle project has no next second to aim for, so the tick comes at a flat 500 ms, and the
    // timer keeps running to notice when counting resumes.
    EXPECT_EQ(timer->interval(), 500);
    EXPECT_TRUE(timer->isActive());
}

TEST_F(StatusTest, AnAwayHoldIsKeptOnlyWhileItsQuestionShows) {
    status(TrackState::active, QStringLiteral("Promo"), 100);
    // While the hold is set, its 42 s is shown in place of the live total of 100.
    model().setAwayHold(42.0);
    PromptPanel panel(QStringLiteral("Welcome back"));
    panel.show();
    controller->awayPanel = &panel;
    controller->clockTick();
    EXPECT_EQ(model().awayHold(), std::optional<double>(42.0));
    EXPECT_EQ(model().displaySeconds(), 42);

    // The controller is not told of this. The next tick finds the panel in the slot hidden and
    // drops the hold itself, so the clock cannot stay frozen at 42 once the question is gone.
    panel.hide();  // closed elsewhere
    controller->clockTick();
    EXPECT_FALSE(model().awayHold());
    EXPECT_EQ(model().displaySeconds(), 100);
}

// ---- the title ----

TEST_F(StatusTest, TitleShowsTheStateGlyphAndTheTimer) {
    status(TrackState::off, std::nullopt, 0);
    controller->clockTick();
    EXPECT_EQ(controller->statusTitle.glyph, QStringLiteral(" \u25CF "));
    EXPECT_EQ(controller->statusTitle.glyphColor, model().liveColor());
    // With no project the title shows dashes in the timer's layout, although displaySeconds() is 0
    // in that state.
    EXPECT_EQ(controller->statusTitle.timer, QStringLiteral("\u2013:\u2013\u2013:\u2013\u2013"));
    EXPECT_EQ(tray->label, controller->statusTitle.timer);
    EXPECT_FALSE(tray->icon.isNull());
    EXPECT_EQ(tray->tipTitle, QStringLiteral("Tarnvelle"));

    // 3723 s is 1 hour, 2 minutes and 3 seconds.
    status(TrackState::active, QStringLiteral("Promo"), 3723);
    controller->clockTick();
    EXPECT_EQ(controller->statusTitle.timer, QStringLiteral("1:02:03"));
    EXPECT_EQ(controller->statusTitle.glyphColor, color(Category::editing));
    EXPECT_EQ(tray->label, QStringLiteral("1:02:03"));
    QDir().mkpath(QStringLiteral(TARNVELLE_ARTIFACTS_DIR));
    // The enlarged icon is saved for viewing only. The result of save() is not checked, so a
    // failed write does not fail the test.
    tray->icon.scaled(128, 128).save(QStringLiteral(TARNVELLE_ARTIFACTS_DIR "/status_icon.png"));

    // A banner turns the glyph into a warning until it goes.
    const int iconsBefore = tray->iconSets;
    // The last argument of Banner::make() picks the warning's colour: true gives the negative
    // colour here, and false gives amber further down.
    model().setBanner(Banner::make(QStringLiteral("Budget"), QStringLiteral("100% used"), true));
    controller->clockTick();
    EXPECT_EQ(controller->statusTitle.glyph, QStringLiteral(" \u26A0\uFE0E "));
    EXPECT_EQ(controller->statusTitle.glyphColor, Theme::negative());
    QDir().mkpath(QStringLiteral(TARNVELLE_ARTIFACTS_DIR));
    tray->icon.scaled(128, 128).save(QStringLiteral(TARNVELLE_ARTIFACTS_DIR "/status_icon_warning.png"));
    model().setBanner(Banner::make(QStringLiteral("Welcome back"), QStringLiteral("Dropped"), false));
    controller->clockTick();
    EXPECT_EQ(controller->statusTitle.glyphColor, QColor(0xD9, 0x8A, 0x1E));
    model().setBanner(std::nullopt);
    controller->clockTick();
    EXPECT_EQ(controller->statusTitle.glyph, QStringLiteral(" \u25CF "));
    // Three redraws since the count was taken: the red warning, the amber one with the same glyph,
    // and the return to the dot. A change of colour alone is enough for a new icon.
    EXPECT_EQ(tray->iconSets, iconsBefore + 3);
    // The same glyph and colour draw no new icon.
    controller->clockTick();
    EXPECT_EQ(tray->iconSets, iconsBefore + 3);
}

// Covers two ways of having no visible tray: the status item switched off by option, and an item
// that exists but has no host to show it.
TEST_F(StatusTest, WithoutATrayNothingIsDrawnAndTheClockRuns) {
    AppControllerOptions o;
    o.storePath = TestEnv::freshDir(QStringLiteral("notray")) + QStringLiteral("/tracker.db");
    o.statusItemEnabled = false;
    AppController bare(std::move(o));
    bare.createStatusItem();
    EXPECT_FALSE(bare.statusItem);
    // The classic menu is built even with the item disabled, so code that updates its rows needs
    // no separate case.
    ASSERT_TRUE(bare.classicMenu);
    bare.clockTick();
    EXPECT_TRUE(bare.clockTimer && bare.clockTimer->isActive());
    // The tick still re-arms the timer but leaves the title empty, as there is nowhere to draw it.
    EXPECT_TRUE(bare.statusTitle.timer.isEmpty());
    bare.toggleMenuPanel();  // no item: no popover
    EXPECT_FALSE(bare.menuPanel);

    // The real tray with neither a session bus nor a system tray: the item waits for one,
    // shows nowhere, and nothing hangs.
    AppControllerOptions real;
    real.storePath = TestEnv::freshDir(QStringLiteral("realtray")) + QStringLiteral("/tracker.db");
    // No statusTray is passed, so the controller creates the real one. The item then exists,
    // unlike in the bare controller, but reports that it is not shown.
    AppController plain(std::move(real));
    plain.createStatusItem();
    ASSERT_TRUE(plain.statusItem);
    EXPECT_FALSE(plain.statusItem->isShown());
    // The popover needs an item that is shown, so this click opens nothing.
    plain.statusClicked(Qt::LeftButton);
    EXPECT_FALSE(plain.menuPanel);
}

// ---- the classic menu ----

TEST_F(StatusTest, ClassicMenuWithoutAProjectShowsOnlyHeaderStateAndCommands) {
    ASSERT_TRUE(controller->classicMenu);
    // mid(14) skips the header, state and figure rows and compares from the pause command down. A
    // row added above it shifts this index.
    EXPECT_EQ(rowTexts(controller->classicMenu).mid(14),
              (QStringList{QStringLiteral("Pause Timer"), QStringLiteral("---"), QStringLiteral("Open Full Window"),
                           QStringLiteral("Mini Timer"), QStringLiteral("New Project\u2026"),
                           QStringLiteral("New Revision\u2026"), QStringLiteral("Add Admin Time\u2026"),
                           QStringLiteral("Mark Project as Completed"), QStringLiteral("---"),
                           QStringLiteral("Settings\u2026"), QStringLiteral("Quit Tarnvelle")}));
    ASSERT_EQ(controller->mCats.size(), 6u);

    status(TrackState::off, std::nullopt, 0);
    controller->updateMenu();
    EXPECT_EQ(controller->mHeader->text(), QStringLiteral("No project open"));
    EXPECT_TRUE(controller->mHeader->font().bold());
    EXPECT_EQ(controller->mState->text(), QStringLiteral("No project open in Resolve"));
    EXPECT_EQ(controller->mState->property("dotColor").value<QColor>(), model().liveColor());
    // Rows that describe a project are hidden when there is none, while the commands that need
    // one, checked next, are greyed out.
    for (QAction* row : {controller->mToday.data(), controller->mRevision.data(), controller->mAllTime.data(),
                         controller->mBudget.data(), controller->mCats[Category::audio].data()})
        EXPECT_FALSE(row->isVisible()) << row->text().toStdString();
    for (QAction* row : {controller->mNewRevision.data(), controller->mPause.data(), controller->mAdmin.data(),
                         controller->mComplete.data()})
        EXPECT_FALSE(row->isEnabled()) << row->text().toStdString();

    // The tray's copy follows: the same rows, hidden and disabled alike.
    ASSERT_EQ(tray->menu.size(), size_t(controller->classicMenu->actions().size()));
    EXPECT_EQ(tray->menu[0].label, QStringLiteral("No project open"));
    // A hidden row is exported with visible set to false and not left out, so an index means the
    // same row in the tray and in the classic menu.
    EXPECT_FALSE(tray->menu[3].visible);
    ASSERT_TRUE(tray->row(QStringLiteral("Add Admin Time\u2026")));
    EXPECT_FALSE(tray->row(QStringLiteral("Add Admin Time\u2026"))->enabled);
    EXPECT_TRUE(tray->row(QStringLiteral("Open Full Window"))->enabled);
    EXPECT_TRUE(tray->menu[2].separator);
}

// Qt reads a single "&" in an action's text as a shortcut marker and does not draw it, so the
// header row has to double it. The tray's copy must undo that.
TEST_F(StatusTest, AnAmpersandInAProjectNameIsShownAsTyped) {
    TrackerStatus s;
    s.state = TrackState::active;
    s.project = QStringLiteral("Tom & Jerry");
    s.category = Category::editing;
    s.at = now;
    model().setStatus(s);
    controller->clockTick();
    controller->updateMenu();

    // Qt's menu gets the literal "&&"; the tray gets the name exactly.
    EXPECT_EQ(controller->mHeader->text(), QStringLiteral("Tom && Jerry"));
    ASSERT_FALSE(tray->menu.empty());
    EXPECT_EQ(tray->menu[0].label, QStringLiteral("Tom & Jerry"));
}

TEST_F(StatusTest, ClassicMenuShowsTheLiveProjectsFigures) {
    TrackerStatus s;
    s.state = TrackState::active;
    s.project = QStringLiteral("Promo_cut");
    s.category = Category::editing;
    s.at = now;
    s.today = {{Category::editing, 3723}, {Category::color, 65}};
    model().setStatus(s);
    // The live totals are set apart from the status, and the menu's figures come from both the
    // day's categories and the all-time total given here.
    model().setLiveToday({{Category::editing, 3723}, {Category::color, 65}});
    model().setLiveAllTime(7260);
    controller->clockTick();
    controller->updateMenu();

    EXPECT_EQ(controller->mHeader->text(), QStringLiteral("Promo_cut"));
    EXPECT_EQ(controller->mState->text(), QStringLiteral("Editing \u2013 tracking"));
    EXPECT_EQ(controller->mState->property("dotColor").value<QColor>(), color(Category::editing));
    // The categories are added up: 3723 + 65 = 3788 s, which is 1:03:08.
    EXPECT_EQ(controller->mToday->text(), QStringLiteral("Today on this project   1:03:08"));
    EXPECT_EQ(controller->mCats[Category::editing]->text(), QStringLiteral("Editing   1:02:03"));
    // A category without time today keeps its row and shows zeros.
    EXPECT_EQ(controller->mCats[Category::fusion]->text(), QStringLiteral("Fusion   0:00:00"));
    EXPECT_EQ(controller->mCats[Category::color]->property("dotColor").value<QColor>(), color(Category::color));
    EXPECT_EQ(controller->mRevision->text(), QStringLiteral("No revisions yet"));
    // 7260 s is 2 hours and 1 minute; this row uses hours and minutes, with the minutes padded to
    // two digits.
    EXPECT_EQ(controller->mAllTime->text(), QStringLiteral("All time on this project   2h 01m"));
    EXPECT_FALSE(controller->mBudget->isVisible());  // no budget and no rate
    EXPECT_TRUE(controller->mToday->isVisible());
    EXPECT_TRUE(controller->mAdmin->isEnabled());
    EXPECT_EQ(controller->mPause->text(), QStringLiteral("Pause Timer"));
    EXPECT_EQ(controller->mComplete->text(), QStringLiteral("Mark Project as Completed"));
    ASSERT_FALSE(tray->menu.empty());
    EXPECT_EQ(tray->menu[0].label, QStringLiteral("Promo_cut"));  // escaping is the exporter's work
    EXPECT_FALSE(tray->menu[1].icon.isNull());

    RevisionStat revision;
    revision.title = QStringLiteral("R2 \u00B7 Client notes");
    revision.cats = {{Category::editing, 1800}};
    model().setLiveRevision(revision);
    struct Budget {
        const char* what;
        BudgetSummary budget;
        QColor color;
    };
    // A row that is neither good nor bad news takes the palette's disabled text colour, read here
    // from the running application and not fixed as a value.
    const QColor secondary = QApplication::palette().color(QPalette::Disabled, QPalette::WindowText);
    // The colour follows the first and third figures: 4 against 10 is within, 12 against 10 is
    // over. With 0 in first place there is no budget to compare with, and the 50 alone still makes
    // the row visible.
    const Budget budgets[] = {
        {"within", {10, 50, 4, false}, Theme::positive()},
        {"over", {10, 50, 12, false}, Theme::negative()},
        {"earnings only", {0, 50, 2, false}, secondary},
    };
    for (const Budget& b : budgets) {
        model().setLiveBudget(b.budget);
        controller->updateMenu();
        EXPECT_TRUE(controller->mBudget->isVisible()) << b.what;
        EXPECT_EQ(controller->mBudget->text(), b.budget.line()) << b.what;
        EXPECT_EQ(controller->mBudget->property("textColor").value<QColor>(), b.color) << b.what;
    }
    // The revision set above counts 1800 s, shown as 30m. Its title replaces the "No revisions
    // yet" text checked earlier.
    EXPECT_EQ(controller->mRevision->text(), QStringLiteral("Current revision: R2 \u00B7 Client notes   30m"));

    // A completed project that is not counting.
    s.state = TrackState::completed;
    // For a completed project the state row shows the status message itself and not the category
    // with "tracking", although the category is still set in s.
    s.message = QStringLiteral("Completed \u2013 reopen to track again");
    model().setStatus(s);
    controller->updateMenu();
    EXPECT_EQ(controller->mComplete->text(), QStringLiteral("Reopen Project"));
    EXPECT_EQ(controller->mPause->text(), QStringLiteral("Resume Timer"));
    EXPECT_EQ(controller->mState->text(), s.message);
}

TEST_F(StatusTest, TrayMenuOpeningRewritesTheRowsAndItsCommandsReachTheController) {
    status(TrackState::active, QStringLiteral("Promo"), 100);
    EXPECT_FALSE(controller->menuOpen);
    // Opening the menu refreshes its rows before they are seen; neither clockTick() nor
    // updateMenu() has been called in this test.
    emit tray->menuAboutToShow();
    EXPECT_TRUE(controller->menuOpen);
    EXPECT_EQ(tray->menu[0].label, QStringLiteral("Promo"));

    // While open, every status change rewrites it.
    status(TrackState::active, QStringLiteral("Trailer"), 100);
    controller->statusChanged();
    EXPECT_EQ(tray->menu[0].label, QStringLiteral("Trailer"));
    emit tray->menuClosed();
    EXPECT_FALSE(controller->menuOpen);
    status(TrackState::active, QStringLiteral("Promo"), 100);
    // With the menu closed a status change leaves the rows alone: the model is on Promo while the
    // tray still lists Trailer. The next opening brings them up to date.
    controller->statusChanged();
    EXPECT_EQ(tray->menu[0].label, QStringLiteral("Trailer"));

    // "Mark Project as Completed" completes the live project once the menu is gone.
    const StatusMenuItem* complete = tray->row(QStringLiteral("Mark Project as Completed"));
    ASSERT_TRUE(complete);
    // The command acts on the project that is live in the model, so Promo is completed even though
    // the rows still name Trailer.
    emit tray->menuTriggered(complete->id);
    // Nothing has happened yet, because the command is queued until the event loop turns, which
    // processEvents() does next.
    EXPECT_FALSE(model().isCompleted(QStringLiteral("Promo")));
    QCoreApplication::processEvents();
    EXPECT_TRUE(model().isCompleted(QStringLiteral("Promo")));
    // Information rows and unknown ids do nothing.
    emit tray->menuTriggered(1);
    emit tray->menuTriggered(999);
    QCoreApplication::processEvents();
    // Neither id may fall through to another command; a count of 0 shows that the quit row was not
    // reached.
    EXPECT_EQ(terminations, 0);
}

TEST_F(StatusTest, RightClickClosesThePopoverAndOpensTheClassicMenu) {
    status(TrackState::off, std::nullopt, 0);
    // A left click with a position opens the popover, which the right click below must first
    // close.
    controller->statusClicked(Qt::LeftButton, QPoint(610, 12));
    ASSERT_TRUE(controller->menuPanel);
    EXPECT_TRUE(controller->menuPanel->isVisible());

    emit tray->menuRequested(QPoint(612, 14));
    // The request is handled through the event loop, so both the closing and the menu are checked
    // only after it has run.
    QCoreApplication::processEvents();
    EXPECT_FALSE(controller->menuPanel->isVisible());
    ASSERT_EQ(menusShown.size(), 1u);
    EXPECT_EQ(menusShown[0], QPoint(612, 14));
    EXPECT_EQ(shownMenu, controller->classicMenu.data());

    // Without a position the menu opens at the pointer.
    controller->statusClicked(Qt::RightButton);
    // The size is checked before indexing, and no events are processed: called directly,
    // statusClicked() opens the menu at once. The point comes from the cursorPos lambda, 300 and
    // 12.
    ASSERT_EQ(menusShown.size(), 2u);
    EXPECT_EQ(menusShown[1], QPoint(300, 12));
}

TEST_F(StatusTest, InfoLinesCarryTheirDotAndWeight) {
    const AppController::InfoLine bold = AppController::infoLine(QStringLiteral("Promo"), std::nullopt, true);
    EXPECT_TRUE(bold.bold);
    EXPECT_FALSE(bold.dot);
    const AppController::InfoLine dot = AppController::infoLine(QStringLiteral("Idle"), Theme::idle(), false);
    QAction row(QStringLiteral("x"));
    AppController::applyInfoLine(&row, dot);
    EXPECT_EQ(row.text(), QStringLiteral("Idle"));
    EXPECT_FALSE(row.icon().isNull());
    EXPECT_FALSE(row.font().bold());
    // The same row is reused, so applying a line without a dot must clear the earlier icon, and
    // the weight must be set both ways.
    AppController::applyInfoLine(&row, bold);
    EXPECT_TRUE(row.icon().isNull());
    EXPECT_TRUE(row.font().bold());
}

TEST_F(StatusTest, AboutPanelNamesTheProductWithItsTagline) {
    controller->showAbout();
    ASSERT_TRUE(controller->aboutPanel);
    // The slot holds a more general type, so the cast is needed to reach the message box's texts.
    // A null result means another kind of panel was shown.
    auto* box = qobject_cast<QMessageBox*>(controller->aboutPanel.data());
    ASSERT_TRUE(box);
    EXPECT_EQ(box->windowTitle(), QStringLiteral("About Tarnvelle"));
    EXPECT_TRUE(box->informativeText().contains(Brand::slogan()));
    // showAbout() returns while the box is open, so it can be called twice; the second call keeps
    // the existing box and does not stack another.
    controller->showAbout();  // one panel at a time
    EXPECT_EQ(controller->aboutPanel.data(), box);
    box->close();
}

TEST_F(StatusTest, TheTrayShowsNamesWholeAndSaysWhenTimeIsNotSaved) {
    TrackerStatus s;
    s.state = TrackState::active;
    // Joined in parts to put a null character inside the name, where a text handled as a C string
    // would end after "A". The angle brackets test the same name against hosts that read markup.
    s.project = QString(QStringLiteral("A")) + QChar(0) + QStringLiteral("B <b>x</b>");
    s.category = Category::editing;
    s.at = now;
    s.notSaved = TrackerMessages::notSavedBusy;
    model().setStatus(s);
    controller->clockTick();
    controller->updateMenu();

    // The null character comes out as U+FFFD, so the rest of the name survives. The tray receives
    // plain text in two lines, the project with its category and then the warning; escaping is
    // applied later by toolTipMarkup().
    EXPECT_EQ(tray->tipBody, QStringLiteral("A\uFFFDB <b>x</b> \u2013 Editing\n") + TrackerMessages::notSavedBusy);
    // Hosts read the body as markup: it reaches them escaped, line by line.
    EXPECT_EQ(StatusNotifierItem::toolTipMarkup(tray->tipBody),
              QStringLiteral("A\uFFFDB &lt;b&gt;x&lt;/b&gt; \u2013 Editing<br/>") + TrackerMessages::notSavedBusy);
    // The warning also reaches the menu's state row, so it can be seen without the tooltip.
    EXPECT_TRUE(controller->mState->text().contains(TrackerMessages::notSavedBusy));
}
