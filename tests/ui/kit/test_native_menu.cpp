/*
 * Checks that a list of entries becomes a menu with the right items and that choosing one runs its
 * action once the pop-up is gone. The buildMenu tests inspect the returned QMenu without opening
 * it. popUpMenu blocks until the menu closes, so tests that click queue their clicks with
 * whileOpen first and call popUpMenu after it. A chosen action is queued rather than run on the
 * spot, so its effect shows only after processEvents.
 */
#include "ui/kit/native_menu.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

std::vector<QAction*> itemsOf(QMenu* menu) {
    // actions() returns a new list each time, so begin and end must come from this one copy.
    const auto list = menu->actions();
    return {list.begin(), list.end()};
}

// Runs `interact` with the open pop-up once popUpMenu has shown it; a watchdog closes
// any menu still open so a failing test cannot hang.
void whileOpen(std::function<void(QMenu*)> interact) {
    // The zero timer waits for an event loop, here the one popUpMenu runs, so whileOpen has to be
    // called before it. interact is captured by copy because whileOpen has returned by then.
    QTimer::singleShot(0, qApp, [interact]() {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr) << "no menu is open";
        interact(menu);
    });
    QTimer::singleShot(3000, qApp, []() {
        while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    });
}

QAction* actionTitled(QMenu* menu, const QString& title) {
    for (QAction* a : menu->actions())
        if (a->text() == title) return a;
    return nullptr;
}

void click(QMenu* menu, QAction* action) {
    ASSERT_NE(action, nullptr);
    // actionGeometry needs a laid out menu, so click is meant for an open one.
    const QPoint at = menu->actionGeometry(action).center();
    QTest::mouseMove(menu, at);
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, at);
}

}  // namespace

TEST(NativeMenu, BuildsItemsWithTheirStatesInOrder) {
    int runs = 0;
    auto count = [&runs]() { ++runs; };
    MenuEntry noTitle;  // a separator even though it carries an action and children
    noTitle.action = count;
    noTitle.children = std::vector<MenuEntry>{MenuEntry::item("inside", count)};
    const std::vector<MenuEntry> entries{
        MenuEntry::header("Sort by"),
        MenuEntry::item("Checked", true, true, count),
        MenuEntry::item("Plain", count),
        noTitle,
        MenuEntry::item("Disabled", false, false, count),
        MenuEntry{.title = QStringLiteral("Inert")},
        MenuEntry::separator,
    };
    std::unique_ptr<QMenu> menu(buildMenu(entries));
    const auto items = itemsOf(menu.get());
    ASSERT_EQ(items.size(), 7u);

    struct Expect {
        QString text;
        bool separator, enabled, checked;
    };
    // For a separator only the first flag is compared, as the loop skips the rest. Inert, with a
    // title but neither action nor children, still comes out enabled.
    const Expect expect[] = {
        {"Sort by", false, false, false}, {"Checked", false, true, true},
        {"Plain", false, true, false},    {"", true, true, false},
        {"Disabled", false, false, false}, {"Inert", false, true, false},
        {"", true, true, false},
    };
    for (size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(items[i]->isSeparator(), expect[i].separator);
        if (expect[i].separator) continue;
        EXPECT_EQ(items[i]->text(), expect[i].text);
        EXPECT_EQ(items[i]->isEnabled(), expect[i].enabled);
        EXPECT_EQ(items[i]->isChecked(), expect[i].checked);
        EXPECT_TRUE(items[i]->shortcut().isEmpty());
        EXPECT_EQ(items[i]->menu(), nullptr);
    }
    // Building runs nothing.
    EXPECT_EQ(runs, 0);
}

TEST(NativeMenu, TitlesAreShownLiterallyWithoutMnemonics) {
    std::unique_ptr<QMenu> menu(buildMenu({MenuEntry::item("Tom & Jerry", [] {}),
                                           MenuEntry::sub("R&D", {}),
                                           MenuEntry::header("&&")}));
    // Unless set separately, iconText() is the text with its mnemonic marks taken out, where a
    // doubled ampersand gives a single one. "Tom & Jerry" thus has to be stored as "Tom && Jerry",
    // and "&&" as four ampersands.
    const auto items = itemsOf(menu.get());
    ASSERT_EQ(items.size(), 3u);
    // The displayed text keeps every "&"; none becomes a keyboard mnemonic.
    EXPECT_EQ(items[0]->iconText(), "Tom & Jerry");
    EXPECT_EQ(items[1]->iconText(), "R&D");
    EXPECT_EQ(items[2]->iconText(), "&&");
    for (QAction* a : items) EXPECT_TRUE(a->shortcut().isEmpty());
}

TEST(NativeMenu, NestsSubmenusOfAnyDepthAndIgnoresTheirActions) {
    bool ran = false;
    MenuEntry deep = MenuEntry::sub("Level 1", {MenuEntry::sub("Level 2", {MenuEntry::sub(
                                                   "Level 3", {MenuEntry::item("Leaf", [] {})})})});
    deep.action = [&ran]() { ran = true; };
    // An empty list of children still makes a submenu, one with no items.
    std::unique_ptr<QMenu> menu(buildMenu({deep, MenuEntry::sub("Empty", {})}));
    QMenu* level = menu.get();
    for (const char* title : {"Level 1", "Level 2", "Level 3"}) {
        QAction* a = actionTitled(level, title);
        ASSERT_NE(a, nullptr) << title;
        ASSERT_NE(a->menu(), nullptr) << title;
        level = a->menu();
    }
    ASSERT_NE(actionTitled(level, "Leaf"), nullptr);
    QAction* empty = actionTitled(menu.get(), "Empty");
    ASSERT_NE(empty, nullptr);
    ASSERT_NE(empty->menu(), nullptr);
    EXPECT_TRUE(empty->menu()->actions().isEmpty());
    // Triggering the submenu item itself never runs the entry's own action.
    actionTitled(menu.get(), "Level 1")->trigger();
    // An action queued by the trigger would run only now, so the check has to come after it.
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran);
}

TEST(NativeMenu, AnEmptyListShowsNothingAndReturns) {
    // Called without whileOpen, so nothing would close a menu here; the call has to return by
    // itself.
    popUpMenu({});
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    std::unique_ptr<QMenu> menu(buildMenu({}));
    EXPECT_TRUE(menu->actions().isEmpty());
}

TEST(NativeMenu, ChoosingAnItemRunsItOnceAfterTheMenuHasClosed) {
    int runs = 0;
    bool returned = false;
    bool returnedBeforeRun = false;
    bool menuGoneWhenRun = false;
    int other = 0;
    whileOpen([](QMenu* menu) { click(menu, actionTitled(menu, "Choose me")); });
    popUpMenu({MenuEntry::item("Other", [&other] { ++other; }),
               MenuEntry::item("Choose me",
                               [&] {
                                   ++runs;
                                   // returned turns true only after popUpMenu has come back, so
                                   // this records whether the action waited for that.
                                   returnedBeforeRun = returned;
                                   menuGoneWhenRun = QApplication::activePopupWidget() == nullptr;
                               })},
              QPoint(40, 40));
    returned = true;
    EXPECT_EQ(runs, 0) << "the action ran while the menu was still open";
    QCoreApplication::processEvents();
    // The first round runs the queued action; a repeated run would show up in this one.
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(returnedBeforeRun);
    EXPECT_TRUE(menuGoneWhenRun);
    EXPECT_EQ(other, 0);
}

TEST(NativeMenu, DisabledItemsAndHeadersCannotBeChosen) {
    int runs = 0;
    bool stillOpenAfterClicks = false;
    whileOpen([&](QMenu* menu) {
        click(menu, actionTitled(menu, "Header"));
        click(menu, actionTitled(menu, "Disabled"));
        QCoreApplication::processEvents();
        stillOpenAfterClicks = menu->isVisible();
        // The refused clicks leave the menu open, so it is closed here to let popUpMenu return.
        menu->close();
    });
    popUpMenu({MenuEntry::header("Header"),
               MenuEntry::item("Disabled", false, false, [&runs] { ++runs; })},
              QPoint(40, 40));
    QCoreApplication::processEvents();
    EXPECT_TRUE(stillOpenAfterClicks);
    EXPECT_EQ(runs, 0);
}

TEST(NativeMenu, TheQueuedActionKeepsItsCapturesAliveAfterTheMenuIsGone) {
    auto payload = std::make_shared<int>(7);
    std::weak_ptr<int> watch = payload;
    int seen = 0;
    whileOpen([](QMenu* menu) { click(menu, actionTitled(menu, "Go")); });
    {
        std::vector<MenuEntry> entries{
            MenuEntry::item("Go", [payload, &seen] { seen = *payload; })};
        // From here on only the copies held by action closures keep the number alive; watch does
        // not count as an owner.
        payload.reset();
        popUpMenu(entries, QPoint(10, 10));
    }
    // The entries and the menu are gone; the queued call still owns its copy.
    EXPECT_FALSE(watch.expired());
    QCoreApplication::processEvents();
    EXPECT_EQ(seen, 7);
    // Once the call has run and its copy is released, nothing owns the number any more.
    QCoreApplication::processEvents();
    EXPECT_TRUE(watch.expired());
}
