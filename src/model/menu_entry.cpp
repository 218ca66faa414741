/*
 * Builds menu entries as plain values: each factory starts from a default entry and sets only the
 * fields its kind needs.
 */
#include "model/menu_entry.h"

#include <utility>

// The default entry has no title, and that alone makes it a separator.
const MenuEntry MenuEntry::separator{};

MenuEntry MenuEntry::item(const QString& title, std::function<void()> action) {
    return item(title, false, true, std::move(action));
}

MenuEntry MenuEntry::item(const QString& title, bool checked, bool enabled,
                          std::function<void()> action) {
    MenuEntry entry;
    entry.title = title;
    entry.checked = checked;
    entry.enabled = enabled;
    entry.action = std::move(action);
    return entry;
}

MenuEntry MenuEntry::header(const QString& title) {
    MenuEntry entry;
    entry.title = title;
    // Being disabled is what sets a header apart from a plain item.
    entry.enabled = false;
    return entry;
}

MenuEntry MenuEntry::sub(const QString& title, std::vector<MenuEntry> children) {
    MenuEntry entry;
    entry.title = title;
    entry.children = std::move(children);
    return entry;
}
