// The main menu bar, the Settings menu's rows and check marks, and the commands behind
// them: appearance, currency, idle, not-tracked projects, side panel, completion.

#include "test_controller_fixture.h"

#include "foundation/money.h"

#include <QDir>
#include <QFontMetrics>
#include <QImage>
#include <QMenuBar>

namespace {

// The text must match exactly, including the four leading spaces of indented rows and the single
// "…" character. No match gives nullptr, which some tests use to show that a row is absent.
QAction* find(QMenu* menu, const QString& text) {
    for (QAction* a : menu->actions())
        if (a->text() == text) return a;
    return nullptr;
}

// Writing each separator as "---" lets one list comparison check the rows, their order and their
// grouping together.
QStringList titles(QMenu* menu) {
    QStringList out;
    for (QAction* a : menu->actions()) out << (a->isSeparator() ? QString("---") : a->text());
    return out;
}

class MainMenu : public ControllerTest {
protected:
    void SetUp() override {
        ControllerTest::SetUp();
        // Settings is one shared object, so the tests state the values they start from. This comes
        // after the base SetUp so that nothing done there can override them.
        Settings::shared().setShowWithResolve(false);
        Settings::shared().setMode(Mode::full);
    }
    // Calls the opening hook directly, without showing the menu, so the rows reflect the settings
    // and projects at this moment. Fetch rows and submenus again after each call, because the next
    // rebuild replaces them.
    QMenu* settingsMenu() {
        QMenu* menu = controller->settingsMenu;
        controller->menuWillOpen(menu);  // rebuilt at every opening
        return menu;
    }
    // The assertion ends only this helper, not the test that called it. Events are processed after
    // the trigger so that work queued by the command is done before the caller checks its effect.
    void choose(QAction* action) {
        ASSERT_NE(action, nullptr);
        action->trigger();
        QCoreApplication::processEvents();
    }
};

// Each shortcut fits beside its title: the View menu drawn, dark and light.
TEST_F(MainMenu, TheViewMenuHasRoomForEveryShortcut) {
    launch();
    // Menus are taken by position; TheMenuBarHoldsTheFiveMenusWithTheirKeys fixes the order that
    // makes index 3 the View menu.
    QMenu* view = controller->mainMenu->actions()[3]->menu();
    const QString dir = QStringLiteral(TARNVELLE_ARTIFACTS_DIR "/app");
    QDir().mkpath(dir);
    for (const Appearance appearance : {Appearance::dark, Appearance::light}) {
        controller->setAppearance(appearance);
        // popup() returns at once, unlike exec(), so the test can go on. The menu needs the event
        // round that follows to be laid out before its row geometry is read.
        view->popup(QPoint(20, 20));
        QCoreApplication::processEvents();
        const QFontMetrics fm(view->font());
        for (QAction* a : view->actions()) {
            if (a->isSeparator() || a->shortcut().isEmpty()) continue;
            // A row needs its title, its shortcut as written on this platform and 24 pixels for
            // the gap and margins. A title of 90 and a shortcut of 40 would ask for 154.
            const int needed = fm.horizontalAdvance(a->text()) +
                               fm.horizontalAdvance(a->shortcut().toString(QKeySequence::NativeText)) + 24;
            EXPECT_GE(view->actionGeometry(a).width(), needed) << a->text().toStdString();
        }
        // Nothing is drawn near the end of any row, inside the frame: the keys end before the edge.
        const QImage shot = view->grab().toImage();
        // The background colour is sampled two pixels in from the right edge at half height. The
        // scan below stops short of that column and compares against it.
        const QColor edge = shot.pixelColor(shot.width() - 2, shot.height() / 2);
        for (QAction* a : view->actions()) {
            if (a->isSeparator()) continue;
            const QRect row = view->actionGeometry(a);
            int inked = 0;
            // Covers the seven columns from width - 10 to width - 4 and leaves out two pixels at
            // the top and bottom of the row. Row rectangles are used directly as image positions,
            // which holds at a device pixel ratio of 1.
            for (int y = row.top() + 2; y <= row.bottom() - 2; ++y)
                for (int x = shot.width() - 10; x < shot.width() - 3; ++x) {
                    const QColor c = shot.pixelColor(x, y);
                    // Adds up the differences of the three channels, so faint shading passes and
                    // text does not. Ten steps in each channel make 30 and are ignored; twenty
                    // make 60 and count as ink.
                    const int d = std::abs(c.red() - edge.red()) + std::abs(c.green() - edge.green()) +
                                  std::abs(c.blue() - edge.blue());
                    inked += d > 40;
                }
            EXPECT_EQ(inked, 0) << a->text().toStdString();
        }
        // The expectations above do not stop the test, so the picture is saved even when one of
        // them fails.
        EXPECT_TRUE(
            shot.save(dir + (appearance == Appearance::dark ? "/view-menu-dark.png" : "/view-menu-light.png")));
        // Hidden so that the next appearance pops the menu up and lays it out anew.
        view->hide();
    }
}

TEST_F(MainMenu, TheMenuBarHoldsTheFiveMenusWithTheirKeys) {
    launch();
    QMenuBar* bar = controller->mainMenu;
    QStringList menus;
    for (QAction* a : bar->actions()) menus << a->text();
    // Later lines take the menus by index, so a change in this order also changes which menu they
    // read.
    EXPECT_EQ(menus, (QStringList{"Tarnvelle", "Edit", "Settings", "View", "Help"}));

    QMenu* app = bar->actions()[0]->menu();
    EXPECT_EQ(titles(app), (QStringList{"About Tarnvelle", "Check for Updates…", "---", "Settings…", "---",
                                        "Minimize Tarnvelle", "---", "Quit Tarnvelle"}));
    EXPECT_EQ(find(app, "Settings…")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Comma));
    EXPECT_TRUE(find(app, "About Tarnvelle")->shortcut().isEmpty());

    QMenu* view = bar->actions()[3]->menu();
    EXPECT_EQ(titles(view),
              (QStringList{"Full Window", "Mini Timer", "Tray Only", "---", "Tracker", "Calendar", "Stats",
                           "Clients", "---", "Back", "Side Panel: Labels / Icons Only"}));
    // A selection of the View menu's shortcuts, looked up by title so that the position of a row
    // does not matter here.
    const std::pair<const char*, QKeySequence> keys[] = {
        {"Full Window", QKeySequence(Qt::CTRL | Qt::Key_1)},
        {"Tray Only", QKeySequence(Qt::CTRL | Qt::Key_3)},
        {"Tracker", QKeySequence(Qt::CTRL | Qt::Key_0)},
        {"Clients", QKeySequence(Qt::CTRL | Qt::Key_6)},
        {"Back", QKeySequence(Qt::CTRL | Qt::Key_BracketLeft)},
        {"Side Panel: Labels / Icons Only", QKeySequence(Qt::META | Qt::CTRL | Qt::Key_S)},
    };
    for (const auto& [title, key] : keys) EXPECT_EQ(find(view, title)->shortcut(), key) << title;

    QMenu* edit = bar->actions()[1]->menu();
    EXPECT_EQ(find(edit, "Redo")->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    EXPECT_EQ(titles(bar->actions()[4]->menu()), (QStringList{"Show Introduction…", "Take the Tour…"}));

    // From here on the rows are triggered, not just read, and each step starts from the state the
    // one before it left.
    choose(find(view, "Calendar"));
    EXPECT_EQ(model().section(), AppSection::calendar);
    choose(find(view, "Mini Timer"));
    EXPECT_EQ(Settings::shared().mode(), Mode::mini);
    // Chosen while the mini timer is showing, so this proves both effects: the full window comes
    // back and the settings section opens.
    choose(find(app, "Settings…"));
    EXPECT_EQ(Settings::shared().mode(), Mode::full);
    EXPECT_EQ(model().section(), AppSection::settings);
    // Quitting is only counted by the fixture, so the test program keeps running and can check
    // that it was asked for once.
    choose(find(app, "Quit Tarnvelle"));
    EXPECT_EQ(terminations, 1);
}

TEST_F(MainMenu, TheSettingsMenuListsItsRowsInOrder) {
    launch();
    // No project is ignored yet, so "Not Tracked Projects" does not appear in this list. The
    // indentation of the three appearance rows is part of their text.
    EXPECT_EQ(titles(settingsMenu()),
              (QStringList{"All Settings…", "---", "Appearance", "    Dark", "    Light", "    Match System", "---",
                           "Currency", "Clients…", "Pause When Inactive For", "Ask About Time Away", "---",
                           "Launch at Login", "Show When DaVinci Resolve Opens", "---", "Reset All Stats…"}));
    // "Appearance" is only a heading for the three rows under it, so it cannot be chosen.
    EXPECT_FALSE(find(settingsMenu(), "Appearance")->isEnabled());
}

TEST_F(MainMenu, RebuildingTheSettingsMenuLeavesNoOldSubmenusBehind) {
    launch();
    controller->store.registerProject("Old Promo");
    // An ignored project adds the third submenu, so the count below covers the optional one as
    // well.
    controller->store.setIgnored("Old Promo", true);
    for (int i = 0; i < 5; ++i) settingsMenu();
    // The three are Currency, Pause When Inactive For and Not Tracked Projects. Children are
    // counted instead of rows because a submenu that lost its row would still belong to the menu;
    // five rebuilds that kept theirs would give 15.
    EXPECT_EQ(controller->settingsMenu->findChildren<QMenu*>(Qt::FindDirectChildrenOnly).size(), 3);
}

TEST_F(MainMenu, TheIdleRowsCheckAPresetOrTheCustomValue) {
    launch();
    struct Case {
        qint64 seconds;
        QString checked;
        QString customTitle;
    };
    // 45 and 90 seconds match no preset, so the last row is checked and carries the value. 300 and
    // 10 are presets, so the last row must return to its plain title. Alternating the two shows
    // that a rebuild leaves no old check mark or title.
    const Case cases[] = {
        {45, "Custom: 45s…", "Custom: 45s…"},
        {300, "5m", "Custom…"},
        {10, "10s", "Custom…"},
        {90, "Custom: 1m 30s…", "Custom: 1m 30s…"},
    };
    for (const Case& c : cases) {
        Settings::shared().setIdleSeconds(c.seconds);
        QMenu* idle = find(settingsMenu(), "Pause When Inactive For")->menu();
        ASSERT_NE(idle, nullptr);
        QStringList checked;
        for (QAction* a : idle->actions())
            if (a->isChecked()) checked << a->text();
        // Comparing the whole list proves that exactly one row is checked, not merely that the
        // expected one is.
        EXPECT_EQ(checked, QStringList{c.checked}) << c.seconds;
        EXPECT_EQ(idle->actions().last()->text(), c.customTitle);
        EXPECT_EQ(titles(idle).mid(0, 6), (QStringList{"10s", "30s", "1m", "5m", "10m", "---"}));
    }
    // The loop ended at 90 seconds, so the 60 below can only come from choosing the row.
    QMenu* idle = find(settingsMenu(), "Pause When Inactive For")->menu();
    choose(find(idle, "1m"));
    EXPECT_EQ(Settings::shared().idleSeconds(), 60);
}

TEST_F(MainMenu, NotTrackedProjectsAppearOnlyWhileThereAreAny) {
    launch();
    EXPECT_EQ(find(settingsMenu(), "Not Tracked Projects"), nullptr);
    controller->store.registerProject("Old Promo");
    controller->store.setIgnored("Old Promo", true);
    QAction* entry = find(settingsMenu(), "Not Tracked Projects");
    ASSERT_NE(entry, nullptr);
    QMenu* list = entry->menu();
    EXPECT_EQ(titles(list), (QStringList{"Click one to track it again", "Old Promo"}));
    EXPECT_FALSE(list->actions()[0]->isEnabled());
    choose(find(list, "Old Promo"));
    EXPECT_TRUE(controller->store.ignoredProjects().isEmpty());
    // Tracking the last ignored project again removes the whole row at the next opening, instead
    // of leaving an empty submenu.
    EXPECT_EQ(find(settingsMenu(), "Not Tracked Projects"), nullptr);

    // A name with an "&" shows that character and tracks that very project again.
    controller->store.registerProject("Rock&Roll");
    controller->store.setIgnored("Rock&Roll", true);
    list = find(settingsMenu(), "Not Tracked Projects")->menu();
    // Taken by position, after the heading, because the row's text is not simply the project's
    // name when that holds an "&". value() gives nullptr if there is no second row, where
    // operator[] would read past the end.
    QAction* rock = list->actions().value(1);
    ASSERT_NE(rock, nullptr);
    // Qt takes a single "&" as the mark of a mnemonic, so a raw "Rock&Roll" would lose the
    // character and answer to Alt+R. An empty sequence shows that the text was escaped.
    EXPECT_TRUE(QKeySequence::mnemonic(rock->text()).isEmpty());
    choose(rock);
    EXPECT_TRUE(controller->store.ignoredProjects().isEmpty());

    // No expectation follows these two calls; they only have to return without harm.
    controller->untrackToggle(QVariant(42));  // no text: nothing
    controller->untrackToggle(QVariant());
}

TEST_F(MainMenu, AppearanceAndCurrencyRowsCheckAndApplyTheirChoice) {
    launch();
    Settings::shared().setAppearance(Appearance::light);
    EXPECT_TRUE(find(settingsMenu(), "    Light")->isChecked());
    EXPECT_FALSE(find(settingsMenu(), "    Dark")->isChecked());
    choose(find(settingsMenu(), "    Dark"));
    // The choice has to reach both the stored setting and the model that the window draws from.
    EXPECT_EQ(Settings::shared().appearance(), Appearance::dark);
    EXPECT_EQ(model().appearance(), Appearance::dark);
    controller->pickAppearance(7);  // no such row
    EXPECT_EQ(Settings::shared().appearance(), Appearance::dark);

    Settings::shared().setCurrency("USD");
    QMenu* currency = find(settingsMenu(), "Currency")->menu();
    ASSERT_NE(currency, nullptr);
    EXPECT_EQ(currency->actions().size(), static_cast<qsizetype>(currencyChoices().size()));
    QStringList checked;
    for (QAction* a : currency->actions())
        if (a->isChecked()) checked << a->text();
    // The label is looked up by its code, so the test does not depend on the order or wording of
    // the currency table.
    const auto usd = std::find_if(currencyChoices().begin(), currencyChoices().end(),
                                  [](const CurrencyChoice& c) { return c.code == "USD"; });
    EXPECT_EQ(checked, QStringList{usd->label});
    controller->pickCurrency(0);
    EXPECT_EQ(Settings::shared().currency(), currencyChoices()[0].code);
    // The argument is an index into currencyChoices(). One outside the table is ignored, so the
    // currency picked at index 0 stays.
    controller->pickCurrency(-1);
    EXPECT_EQ(Settings::shared().currency(), currencyChoices()[0].code);
}

TEST_F(MainMenu, TheSidePanelCommandResizesTheWindow) {
    launch();
    MainWindow* w = controller->window;
    // The widths below are worked out from this start, so the test stops here if it differs.
    ASSERT_EQ(w->width(), 936);
    controller->menuToggleSidebar();  // open -> icons
    EXPECT_EQ(model().sidebar(), SidebarMode::icons);
    // 740 is the minimum without the panel, and the icons add 68. The open panel adds 196, since
    // 936 - 740 = 196, so going from open to icons takes away 196 - 68 = 128.
    EXPECT_EQ(w->minimumWidth(), 68 + 740);
    EXPECT_EQ(w->width(), 808);  // 128 narrower, exactly the new minimum
    controller->menuToggleSidebar();  // icons -> open
    EXPECT_EQ(w->width(), 936);
    EXPECT_EQ(w->minimumWidth(), 936);

    // Well above the minimum, so the widths now show the change of the panel alone: 1300 - 128 =
    // 1172, then 1172 - 68 = 1104 once the icons go too.
    w->resize(1300, w->height());
    controller->sidebarChanged(SidebarMode::open, SidebarMode::icons);
    EXPECT_EQ(w->width(), 1172);
    controller->sidebarChanged(SidebarMode::icons, SidebarMode::hidden);
    EXPECT_EQ(w->width(), 1104);
    EXPECT_EQ(w->minimumWidth(), 740);

    // From the hidden panel the command opens it.
    model().setSidebarValue(SidebarMode::hidden);
    controller->menuToggleSidebar();
    EXPECT_EQ(model().sidebar(), SidebarMode::open);
    // Opening from hidden adds the full 196: 1104 + 196 = 1300, the width before the panel was
    // narrowed.
    EXPECT_EQ(w->width(), 1300);
}

TEST_F(MainMenu, CompletionAndRevisionCommandsNeedALiveProject) {
    launch();
    controller->menuComplete();  // no live project: nothing
    controller->menuNewRevision();
    controller->store.registerProject("Reel");
    controller->store.markAsked("Reel");
    // The live project is the one in the model's status, so registering it in the store is not
    // enough for the commands to act on it.
    model().setStatus(statusFor("Reel"));
    controller->menuComplete();
    EXPECT_TRUE(model().isCompleted("Reel"));
    // The command is a toggle: a second call on the same project takes the completion back.
    controller->menuComplete();
    EXPECT_FALSE(model().isCompleted("Reel"));
}

TEST_F(MainMenu, ThePopUpSettingsMenuAddsTheIntroductionAndTheTour) {
    launch();
    cursor = {321, 123};
    controller->popUpSettingsMenu();
    // Guards the mid() below, whose start would be negative with fewer than three titles.
    ASSERT_GE(poppedTitles.size(), 3);
    EXPECT_EQ(poppedTitles.first(), "All Settings…");
    EXPECT_EQ(poppedTitles.mid(poppedTitles.size() - 3), (QStringList{"", "Show Introduction…", "Take the Tour…"}));
    // The menu opens at the cursor position set above, not at a fixed place in the window.
    EXPECT_EQ(poppedAt, QPoint(321, 123));
}

TEST_F(MainMenu, CheckForUpdatesPointsToThePackageManager) {
    launch();
    controller->checkForUpdates();
    // The alert is recorded, not shown, so nobody has to click it away. The assertion protects the
    // reads of alerts[0] that follow.
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_TRUE(alerts[0].message.contains("package manager"));
    EXPECT_EQ(alerts[0].buttons, std::vector<QString>{"OK"});
}

}  // namespace
