#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <vector>

// One entry of a context menu, described as plain data: a titled item, a disabled
// header, a submenu or a separator. The model builds lists of these; the views turn
// them into a native pop-up menu at the mouse (ui/kit/native_menu.h).
//
// An entry without a title is a separator, whatever the other fields hold. An entry
// with children (an empty list counts) is a submenu and its action is never used.
// Copying an entry copies its children and shares its callback.
struct MenuEntry {
    std::optional<QString> title;
    bool checked = false;
    bool enabled = true;
    std::function<void()> action;
    std::optional<std::vector<MenuEntry>> children;

    // The separator entry (no title).
    static const MenuEntry separator;

    // An item that runs the action when chosen.
    static MenuEntry item(const QString& title, std::function<void()> action);
    static MenuEntry item(const QString& title, bool checked, bool enabled,
                          std::function<void()> action);
    // A greyed-out line of text that cannot be chosen.
    static MenuEntry header(const QString& title);
    // A submenu with the given entries.
    static MenuEntry sub(const QString& title, std::vector<MenuEntry> children);

    bool isSeparator() const { return !title.has_value(); }
    bool isSubmenu() const { return title.has_value() && children.has_value(); }
};
