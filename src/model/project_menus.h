#pragma once

// The model's context menus as MenuEntry lists. Each list is built afresh from the
// model's state at the moment of the call and is not kept; the views pop it up at the
// mouse (ui/kit/native_menu.h). The actions hold the model through a guarded pointer
// and the values the menu was built with, and run on the main queue after the menu has
// closed; an action whose model is gone does nothing.

#include "model/menu_entry.h"

#include <QString>

#include <optional>
#include <vector>

class AppModel;

// The menu of one project: on the tracker page's project cards, the live card and the
// head card of a project's page. `completed` is whether the caller shows the project as
// completed; it only counts while the model knows no billing step for the project.
std::vector<MenuEntry> projectMenu(AppModel& model, const QString& project, bool completed,
                                   bool includeAdd = true, bool includeStats = true);

// What can be added to a project by hand, for an optional day; also the "Add" submenu of
// the project menu.
std::vector<MenuEntry> addMenu(AppModel& model, const QString& project,
                               std::optional<double> day = std::nullopt);

// The sort and filter options of the tracker page's project list.
std::vector<MenuEntry> sortMenu(AppModel& model);

// Adding time on a calendar day (any instant within it), or at a start time of that day
// in the week and day views. Days after today offer nothing that can be chosen.
std::vector<MenuEntry> calAddMenu(AppModel& model, double day,
                                  std::optional<double> start = std::nullopt);
