// The main window's root: the side panel's modes and clicks, the banner, the pages per
// section; the mini timer; the notes model's save timing.

#include "main_fixture.h"

#include "foundation/theme.h"
#include "ui/kit/page_scroll.h"
#include "ui/kit/pause_button.h"
#include "ui/main/banner_view.h"
#include "ui/main/main_view.h"
#include "ui/main/mini_view.h"
#include "ui/main/note_model.h"
#include "ui/main/notes_view.h"
#include "ui/main/sidebar.h"
#include "ui/main/tracker_page.h"

#include <QDir>
#include <QKeySequence>
#include <QLayout>
#include <QMouseEvent>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QWindow>

#include <sqlite3.h>

namespace {

// Flattens a menu into its titles, with "-" for a separator, so that one list comparison checks
// wording, order and separators together. The title is dereferenced only for entries that are not
// separators.
QStringList titles(const std::vector<MenuEntry>& menu) {
    QStringList out;
    for (const MenuEntry& e : menu) out << (e.isSeparator() ? QStringLiteral("-") : *e.title);
    return out;
}

}  // namespace

using MainViewTest = MainViewsTest;

// Drives the side panel only through the model and reads the result from the view, its sidebar and
// the calls recorded by the fake. The settle() after each change lets the view catch up before its
// width is read.
TEST_F(MainViewTest, SidePanelModesResizeAndHide) {
    MainView view(model.get());
    view.resize(1100, 720);
    settle();
    EXPECT_EQ(view.sidebarWidth(), 196);
    ASSERT_TRUE(dynamic_cast<TrackerPage*>(view.currentPage()));

    model->setSidebar(SidebarMode::icons);
    settle();
    EXPECT_EQ(view.sidebarWidth(), 68);
    // The recorded call carries the mode before the change and the one after it, in that order.
    EXPECT_TRUE(fake.calls.contains("sidebarChanged(open,icons)"));
    // With icons only, the labels are gone, so the tooltips have to name the sections and say what
    // the live box stands for.
    EXPECT_TRUE(view.sidebar()->item(AppSection::stats)->iconsOnly());
    EXPECT_EQ(view.sidebar()->item(AppSection::stats)->toolTip(), "Stats");
    EXPECT_EQ(view.sidebar()->liveBox()->toolTip(), "No project open");
    // The switch to icons above has already been recorded, so the count is compared with this
    // value and not with zero.
    const int calls = fake.count("sidebarChanged");
    model->setSidebar(SidebarMode::icons);  // unchanged: nothing happens
    EXPECT_EQ(fake.count("sidebarChanged"), calls);

    model->setSidebar(SidebarMode::hidden);
    settle();
    EXPECT_EQ(view.sidebarWidth(), 0);
    EXPECT_TRUE(view.sidebar()->isHidden());

    // Asked for while the panel is hidden, the menu offers the two other modes and no entry for
    // hiding. Its first action must bring the panel back at its full width of 196.
    const auto menu = view.sidebar()->contextMenu();
    EXPECT_EQ(titles(menu), QStringList({"Show Labels", "Icons Only"}));
    menu[0].action();
    settle();
    EXPECT_EQ(model->sidebar(), SidebarMode::open);
    EXPECT_EQ(view.sidebarWidth(), 196);
}

// Clicks the items as a user would and checks the model's section as well as the items' highlight,
// which must move from the old item to the new one.
TEST_F(MainViewTest, SideItemsNavigateAndResetStatsAndClients) {
    MainView view(model.get());
    settle();
    Sidebar& side = *view.sidebar();
    EXPECT_TRUE(side.item(AppSection::tracker)->active());

    side.item(AppSection::calendar)->click();
    settle();
    EXPECT_EQ(model->section(), AppSection::calendar);
    EXPECT_TRUE(side.item(AppSection::calendar)->active());
    EXPECT_FALSE(side.item(AppSection::tracker)->active());
    EXPECT_TRUE(view.page(AppSection::tracker)->isHidden());
    ASSERT_TRUE(view.currentPage());

    // The model just holds this id, and the test adds no client for it. What counts is whether a
    // click keeps it or clears it.
    model->setClientSel(7);
    side.item(AppSection::clients)->click();  // from another page: keeps the selection
    settle();
    EXPECT_EQ(model->clientSel(), std::optional<qint64>(7));
    side.item(AppSection::clients)->click();  // again: back to the list
    EXPECT_EQ(model->clientSel(), std::nullopt);

    // Unlike the client selection, the chosen stats project is cleared even when the click comes
    // from another page, here from Clients.
    model->setStatsProjectName(QStringLiteral("Promo"));
    side.item(AppSection::stats)->click();
    EXPECT_EQ(model->statsProjectName(), std::nullopt);
    side.item(AppSection::settings)->click();
    EXPECT_EQ(model->section(), AppSection::settings);
    // "New project" is no section: the click is passed on as a request, which the fake records.
    side.newProjectItem()->click();
    EXPECT_TRUE(fake.calls.contains("showNewProject()"));
}

// A page left scrolled down starts again at its top when it is shown again.
TEST_F(MainViewTest, APageShownAgainStartsAtItsTop) {
    MainView view(model.get());
    view.resize(1100, 600);
    view.show();
    model->setSection(AppSection::settings);
    settle();
    QWidget* settings = view.currentPage();
    ASSERT_TRUE(settings);
    // The page is reached through its scroll area, so the scroll bar and the offset and fade
    // derived from it can be read directly.
    auto* scroll = settings->findChild<PageScroll*>();
    ASSERT_TRUE(scroll);
    QScrollBar* bar = scroll->verticalScrollBar();
    // A scroll bar clamps its value to its maximum, so on a shorter page the 200 set below would
    // not be reached and the test would prove little.
    ASSERT_GT(bar->maximum(), 200);  // the page is longer than the window
    bar->setValue(200);
    EXPECT_GT(scroll->offset(), 0);

    // The visit to Calendar hides the Settings page, so the next change of section is a real
    // return to it.
    model->setSection(AppSection::calendar);
    settle();
    model->setSection(AppSection::settings);
    settle();
    // The same pointer shows that the page was not built anew, so the zeros below come from a
    // reset on showing and not from a fresh page.
    EXPECT_EQ(view.currentPage(), settings);  // the same page, kept
    EXPECT_EQ(bar->value(), 0);
    EXPECT_EQ(scroll->offset(), 0);
    EXPECT_EQ(scroll->fade(), 0);
}

// A while after the window shows, the Settings page is made behind the page shown, laid out at
// its size and left hidden; opening Settings shows that page, laid out as one made on the visit.
TEST_F(MainViewTest, TheSettingsPageIsMadeAheadAndShownOnItsVisit) {
    MainView view(model.get());
    view.resize(1100, 600);
    settle();
    // Waits 200 ms past the delay without show() having been called, so a timer started by
    // construction alone would have fired by now.
    QTest::qWait(MainView::settingsAheadMs + 200);
    EXPECT_FALSE(view.page(AppSection::settings));  // not for a window never shown

    view.show();
    settle();
    // Showing the window only starts the wait; the page must not be made at once.
    EXPECT_FALSE(view.page(AppSection::settings));
    // The page shown keeps its place while the other is made, laid out and painted behind it.
    struct Resizes : QObject {
        // Counts the resize events of the widget it is installed on. The filter returns false, so
        // each event still reaches that widget.
        int count = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Resize) ++count;
            return false;
        }
    } resizes;
    QWidget* tracker = view.currentPage();
    ASSERT_TRUE(tracker);
    const QRect place = tracker->geometry();
    // Installed once the shown window has settled, so the resizes of the first layout are not
    // counted.
    tracker->installEventFilter(&resizes);
    QTest::qWait(MainView::settingsAheadMs);
    // After the delay itself, polls up to 100 times for 100 ms, which allows about 10 s more and
    // ends as soon as the page exists.
    for (int i = 0; i < 100 && !view.page(AppSection::settings); ++i) QTest::qWait(100);  // a busy machine
    settle();
    settle();
    // Removed only after both settle() calls, so that a late layout pass would still be counted.
    tracker->removeEventFilter(&resizes);
    EXPECT_EQ(resizes.count, 0);
    EXPECT_EQ(tracker->geometry(), place);
    QWidget* ahead = view.page(AppSection::settings);
    ASSERT_TRUE(ahead);
    EXPECT_TRUE(ahead->isHidden());
    EXPECT_EQ(model->section(), AppSection::tracker);
    EXPECT_EQ(view.currentPage(), view.page(AppSection::tracker));
    EXPECT_EQ(ahead->size(), view.currentPage()->size());

    model->setSection(AppSection::settings);
    settle();
    // The visit must show the page made ahead and not build a second one.
    ASSERT_EQ(view.currentPage(), ahead);
    EXPECT_TRUE(ahead->isVisible());
    const QImage shown = ahead->grab().toImage();

    // A second view on the same model, whose section is still Settings, so it opens there and
    // builds that page on the visit. Its picture is the reference for the page made ahead.
    MainView fresh(model.get());
    fresh.resize(1100, 600);
    fresh.show();
    settle();
    ASSERT_TRUE(fresh.currentPage());
    ASSERT_FALSE(fresh.page(AppSection::tracker));  // opened on Settings: made on the visit
    EXPECT_EQ(fresh.currentPage()->size(), ahead->size());
    // QImage compares the pixels, so a difference in layout or painting fails here. The sizes are
    // compared first because images of different sizes are never equal.
    EXPECT_EQ(fresh.currentPage()->grab().toImage(), shown);
}

// Keys in tooltips as this desktop names them, the same text its menus show for the shortcut.
TEST_F(MainViewTest, TooltipsNameTheKeysAsTheDesktopDoes) {
    MainView view(model.get());
    settle();
    // The expected text comes from Qt's own native naming and is not written out, so it follows
    // the platform the test runs on.
    const QString newKey = QKeySequence(Qt::CTRL | Qt::Key_N).toString(QKeySequence::NativeText);
    const QString sideKey = QKeySequence(Qt::META | Qt::CTRL | Qt::Key_S).toString(QKeySequence::NativeText);
    const QString tip = view.sidebar()->newProjectItem()->toolTip();
    EXPECT_TRUE(tip.endsWith(QStringLiteral("(") + newKey + QStringLiteral(")"))) << tip.toStdString();
    QStringList tips;
    // Gathers the tooltips of all widgets inside the side panel, so the button for the icons mode
    // is found by its text without an accessor of its own.
    for (QWidget* w : view.sidebar()->findChildren<QWidget*>()) tips << w->toolTip();
    EXPECT_TRUE(tips.contains(QStringLiteral("Icons only (") + sideKey + QStringLiteral(")")));
    // The four code points are the Command, Control, Option and Shift symbols, which must not
    // appear in any tooltip.
    for (const QString& t : tips)
        for (const QChar glyph : {QChar(0x2318), QChar(0x2303), QChar(0x2325), QChar(0x21E7)})
            EXPECT_FALSE(t.contains(glyph)) << t.toStdString();
}

TEST_F(MainViewTest, LiveBoxFollowsTheTrackedProject) {
    MainView view(model.get());
    view.resize(1100, 720);
    view.show();
    settle();
    Sidebar& side = *view.sidebar();
    SideItem* newProject = side.newProjectItem();
    SideItem* settings = side.item(AppSection::settings);
    // Measures from the bottom of "New project" to the top of Settings, both mapped to the panel.
    // The layout is activated first, as positions read before that could be those from before the
    // live box came or went.
    auto gapBelowNewProject = [&] {
        side.layout()->activate();
        QCoreApplication::processEvents();
        return settings->mapTo(&side, QPoint()).y() - newProject->mapTo(&side, QPoint()).y() - newProject->height();
    };
    EXPECT_EQ(side.liveBoxText(), QString());  // no project: no live box in open mode
    EXPECT_EQ(gapBelowNewProject(), 4);        // Settings follows "New project" directly
    goLive(QStringLiteral("A very long project name that will not fit"));
    settle();
    // Category, project and time are joined by "|". The project name is expected in full, however
    // little of it fits the panel.
    EXPECT_EQ(side.liveBoxText(), "Editing|A very long project name that will not fit|" + model->timerText());
    // The box adds its own height and 10 to the plain gap of 4: a box 50 high would give 64.
    EXPECT_EQ(gapBelowNewProject(), 4 + side.liveBox()->height() + 6 + 4);
    // Leaves the tracker first, so that the click on the live box has a section to change.
    model->setSection(AppSection::stats);
    settle();
    QTest::mouseClick(side.liveBox(), Qt::LeftButton);
    EXPECT_EQ(model->section(), AppSection::tracker);
    // A default status has no project, which must empty the live box again.
    model->setStatus(TrackerStatus{});
    settle();
    EXPECT_EQ(side.liveBoxText(), QString());
}

TEST_F(MainViewTest, BannerShowsReplacesAndCloses) {
    MainView view(model.get());
    settle();
    EXPECT_FALSE(view.banner());
    model->showBanner(QStringLiteral("Budget reached"), QStringLiteral("Promo used all 10 hours"), true);
    settle();
    ASSERT_TRUE(view.banner());
    // Kept to compare with the view's banner later: a second message must change this widget's
    // text and not create another widget.
    BannerView* banner = view.banner();
    EXPECT_EQ(banner->titleText(), "Budget reached");
    model->showBanner(QStringLiteral("80% used"), QStringLiteral("Teaser"), false);
    settle();
    EXPECT_EQ(view.banner(), banner);  // replaced in place
    EXPECT_EQ(banner->titleText(), "80% used");
    // Closing the widget must also clear the banner in the model, which is checked after the view.
    banner->close();
    settle();
    EXPECT_FALSE(view.banner());
    EXPECT_FALSE(model->banner());
}

// Takes one mini timer through idle, live, paused, banner and completed, then sends mouse events
// straight to the widget.
TEST_F(MainViewTest, MiniTimerStatesControlsAndDrag) {
    MiniView mini(model.get());
    settle();
    EXPECT_EQ(mini.size(), QSize(230, 96));
    EXPECT_FALSE(mini.pauseShown());
    EXPECT_FALSE(mini.doneShown());
    EXPECT_EQ(mini.clockText(), model->timerText());
    EXPECT_EQ(mini.infoText(), model->status().message);

    // The revision starts after the recorded hour and gives the "R1" in the info line; the budget
    // gives the pill its text.
    seg("Promo", Category::editing, at(2026, 3, 17, 9), 3600);
    store->addRevision("Promo", "Client notes", at(2026, 3, 17, 12));
    store->setBudget("Promo", 10, 0, 0);
    goLive("Promo");
    refresh();
    EXPECT_TRUE(mini.pauseShown());
    EXPECT_EQ(mini.stateText(), "EDITING");
    EXPECT_EQ(mini.infoText(), "Promo  ·  R1");
    EXPECT_EQ(mini.pillText(), model->liveBudget()->pill());
    mini.pauseButton()->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(model->paused());
    settle();
    // The button shows the state read back from the model, so it is checked only after settling.
    EXPECT_TRUE(mini.pauseButton()->paused());
    mini.pauseButton()->click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(model->paused());

    // While a banner is up, its title takes the info line's place over project and revision.
    model->showBanner(QStringLiteral("Budget reached"), QString(), true);
    settle();
    EXPECT_EQ(mini.infoText(), "Budget reached");

    // Completed is set in the store and in the live status. The done mark then takes the place of
    // the pause button.
    store->setCompleted("Promo", at(2026, 3, 18, 11));
    goLive("Promo", std::nullopt, TrackState::completed);
    settle();
    EXPECT_TRUE(mini.doneShown());
    EXPECT_FALSE(mini.pauseShown());

    // A move under 2 points is no drag; a longer one reports each move and the end.
    QTest::mousePress(&mini, Qt::LeftButton, {}, QPoint(50, 50));
    // Built by hand to hold the left button down during the move. From the press at (50, 50) this
    // is 1 point, under the threshold.
    QMouseEvent small(QEvent::MouseMove, QPointF(51, 50), QPointF(51, 50), Qt::NoButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(&mini, &small);
    EXPECT_EQ(fake.count("dragMini"), 0);
    // 10 points across and 8 down from the press, about 12.8 in all, so the drag begins and this
    // move is reported.
    QMouseEvent far(QEvent::MouseMove, QPointF(60, 58), QPointF(60, 58), Qt::NoButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(&mini, &far);
    EXPECT_EQ(fake.count("dragMini"), 1);
    QTest::mouseRelease(&mini, Qt::LeftButton, {}, QPoint(60, 58));
    EXPECT_EQ(fake.count("endDragMini"), 1);
    QTest::mouseDClick(&mini, Qt::LeftButton, {}, QPoint(100, 50));
    EXPECT_TRUE(fake.calls.contains("setMode(full)"));
    EXPECT_EQ(titles(mini.contextMenu()), QStringList({"Full window", "Tray only", "-", "Quit Tarnvelle"}));
}

// Clicks and hover as a pointer makes them, through the window: the buttons take theirs,
// only a press on the card's background drags it.
TEST_F(MainViewTest, MiniTimerButtonsTakeClicksAndHoverTheBackgroundDrags) {
    seg("Promo", Category::editing, at(2026, 3, 17, 9), 3600);
    goLive("Promo");
    refresh();
    MiniView mini(model.get());
    mini.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&mini));
    settle();
    ASSERT_TRUE(mini.pauseShown());
    // Events sent to the window are passed by Qt to the widget under the pointer, so a widget
    // lying over a button would show up here. Events sent straight to a widget would miss that.
    QWindow* window = mini.windowHandle();
    const auto centre = [&mini](QWidget* w) { return w->mapTo(&mini, w->rect().center()); };

    // The pointer's events (presses and hover alike) reach the buttons themselves.
    EXPECT_EQ(mini.childAt(centre(mini.pauseButton())), mini.pauseButton());
    // childAt() returns the topmost visible child at a point, so a label covering the button would
    // be returned in its place.
    EXPECT_EQ(mini.childAt(centre(mini.fullButton())), mini.fullButton());
    QTest::mouseClick(window, Qt::LeftButton, {}, centre(mini.pauseButton()));
    QCoreApplication::processEvents();
    EXPECT_TRUE(model->paused());

    QTest::mousePress(window, Qt::LeftButton, {}, centre(mini.fullButton()));
    // Moves about 8.5 points, well past the drag threshold of 2. It still may not drag, because
    // the press began on a button.
    QTest::mouseMove(window, centre(mini.fullButton()) + QPoint(-6, 6));
    QTest::mouseRelease(window, Qt::LeftButton, {}, centre(mini.fullButton()));
    EXPECT_EQ(fake.count("dragMini"), 0);
    QTest::mouseClick(window, Qt::LeftButton, {}, centre(mini.fullButton()));
    EXPECT_TRUE(fake.calls.contains("setMode(full)"));
    EXPECT_EQ(fake.count("dragMini"), 0);

    // The status row's empty middle and the clock are background.
    for (const QPoint from :
         {QPoint(120, mini.pauseButton()->mapTo(&mini, QPoint(0, 10)).y()), QPoint(40, 45)}) {
        // Each of the two starting points gets one press, one long move and one release, hence two
        // drags and two ends below.
        QTest::mousePress(window, Qt::LeftButton, {}, from);
        QTest::mouseMove(window, from + QPoint(10, 8));
        QTest::mouseRelease(window, Qt::LeftButton, {}, from + QPoint(10, 8));
    }
    EXPECT_EQ(fake.count("dragMini"), 2);
    EXPECT_EQ(fake.count("endDragMini"), 2);

    // Hovered over the way to the full window, dark and light.
    QEnterEvent enter(QPointF(5, 5), mini.fullButton()->mapTo(&mini, QPointF(5, 5)),
                      mini.fullButton()->mapToGlobal(QPointF(5, 5)));
    // The enter event is sent by hand, so the hover state does not depend on where the real
    // pointer is.
    QCoreApplication::sendEvent(mini.fullButton(), &enter);
    EXPECT_TRUE(mini.fullButton()->hovering());
    const QString dir = QStringLiteral(TARNVELLE_ARTIFACTS_DIR "/main");
    QDir().mkpath(dir);
    for (const bool dark : {true, false}) {
        Theme::ScopedAppearance scope(dark);
        QPixmap shot(mini.size());
        // DrawChildren alone leaves out the widget's own window background, and a new pixmap's
        // content is undefined, so it is filled first.
        shot.fill(Theme::bg());
        mini.render(&shot, QPoint(), QRegion(), QWidget::DrawChildren);
        EXPECT_TRUE(shot.save(dir + (dark ? "/mini-hover-full-dark.png" : "/mini-hover-full-light.png")));
    }
}

TEST_F(MainViewTest, NotesSaveAfterTheDelayAndAtOnceOnRequest) {
    // Stands in for real timers: each entry holds the delay asked for and the work, which the test
    // runs itself, so no time has to pass.
    std::vector<std::pair<int, std::function<void()>>> timers;
    int cancelled = 0;
    int saves = 0;
    auto scheduler = [&](int ms, std::function<void()> work) -> std::function<void()> {
        timers.emplace_back(ms, std::move(work));
        // The cancel function keeps the index and not a reference, because a later emplace_back
        // may move the entries. Cancelling empties the work but leaves the entry, so timers.size()
        // counts every request.
        const size_t index = timers.size() - 1;
        return [&timers, &cancelled, index] {
            timers[index].second = nullptr;
            ++cancelled;
        };
    };
    store->setNote("Promo", "old");
    NoteModel note("Promo", store.get(), [&] { ++saves; }, scheduler);
    NotesView view(&note);
    EXPECT_EQ(view.infoText(), "Saved automatically");
    EXPECT_EQ(view.editor()->toPlainText(), "old");
    EXPECT_TRUE(timers.empty());  // loading schedules nothing

    QTest::keyClicks(view.editor(), "ab");
    EXPECT_EQ(view.infoText(), "Editing…");
    ASSERT_EQ(timers.size(), 2u);  // one per keystroke, the earlier one cancelled
    EXPECT_EQ(timers.back().first, 800);
    EXPECT_EQ(cancelled, 1);
    // Until the timer's work runs, the store keeps the old text.
    EXPECT_EQ(store->note("Promo"), "old");
    timers.back().second();  // 0.8 s after the last keystroke
    // Compared with the model's text, so the check does not depend on where in "old" the cursor
    // stood when the keys were typed.
    EXPECT_EQ(store->note("Promo"), note.text());
    EXPECT_EQ(view.infoText(), "Saved");
    EXPECT_EQ(saves, 1);

    view.editor()->setPlainText("   \n ");
    EXPECT_TRUE(note.savePending());
    note.save();  // closing or quitting: at once, the pending save cancelled
    EXPECT_FALSE(note.savePending());
    EXPECT_EQ(store->note("Promo"), QString());  // only spaces: the note is removed
    // Removing a note counts as a save too, so the callback has run a second time.
    EXPECT_EQ(saves, 2);
}

TEST_F(MainViewTest, ANoteTheStoreRefusesSaysWhyAndIsTriedAgainUntilItIsStored) {
    std::vector<std::pair<int, std::function<void()>>> timers;
    // The same hand-run timers as in the test above, without the count of cancellations.
    auto scheduler = [&](int ms, std::function<void()> work) -> std::function<void()> {
        timers.emplace_back(ms, std::move(work));
        const size_t index = timers.size() - 1;
        return [&timers, index] { timers[index].second = nullptr; };
    };
    int saves = 0;
    NoteModel note("Promo", store.get(), [&] { ++saves; }, scheduler);
    NotesView view(&note);
    note.setText("Logo bigger");

    // Another connection holds the write lock.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(store->path().toUtf8().constData(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes SQLite's write lock at once and not at the first write. The store's
    // writes are then refused as busy, while the reads used for checking still work.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_FALSE(note.save());
    EXPECT_EQ(view.infoText(), "Not saved \u2013 The database is busy \u2013 try again");
    EXPECT_EQ(store->note("Promo"), QString());
    // The callback runs only for a note that was stored, not for a refused try.
    EXPECT_EQ(saves, 0);
    ASSERT_TRUE(note.savePending());
    // A refused save leaves the text pending and asks for a new try after the retry delay, in
    // place of the usual 800 ms.
    EXPECT_EQ(timers.back().first, NoteModel::retryDelayMs);
    timers.back().second();  // still refused: tried again later
    EXPECT_TRUE(note.savePending());
    EXPECT_EQ(view.infoText(), "Not saved \u2013 The database is busy \u2013 try again");

    // Ends the other connection's transaction with nothing written, which frees the lock for the
    // next try.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close_v2(other);
    timers.back().second();
    EXPECT_EQ(store->note("Promo"), "Logo bigger");
    EXPECT_EQ(view.infoText(), "Saved");
    EXPECT_FALSE(note.savePending());
    EXPECT_EQ(saves, 1);

    // A text over the limit is cut, and the status line says so.
    note.setText(QString(2100, QLatin1Char('x')));
    // Cutting is no failure: of the 2,100 characters the first 2,000 are stored and save() returns
    // true, with the limit named in place of "Saved".
    EXPECT_TRUE(note.save());
    EXPECT_EQ(view.infoText(), "Notes are limited to 2,000 characters");
    EXPECT_EQ(store->note("Promo").size(), 2000);
}
