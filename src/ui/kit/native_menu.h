#pragma once

#include "model/menu_entry.h"

#include <vector>

class QMenu;
class QPoint;
class QWidget;

// Turns a model's MenuEntry list into a native pop-up menu.
//
// Every item keeps exactly the enabled state and check mark of its entry, and no item
// has a keyboard shortcut. Choosing an item posts its callback to the main event
// queue, so it runs on a later turn of the loop, after the menu has closed: never
// while the menu still tracks the mouse, and never through a widget that the
// per-second refresh may have replaced in the meantime.

// Builds a new menu from the entries, in order, with nested submenus. The caller owns it.
QMenu* buildMenu(const std::vector<MenuEntry>& entries, QWidget* parent = nullptr);

// Shows the entries as a menu with its top-left corner at the mouse and returns once
// the menu has closed. Reports nothing about the choice. An empty list shows nothing.
void popUpMenu(const std::vector<MenuEntry>& entries);

// The same at a given point in global screen coordinates.
void popUpMenu(const std::vector<MenuEntry>& entries, const QPoint& globalPos);
