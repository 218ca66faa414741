#pragma once

// The chosen appearance for everything Qt draws itself (the menu bar, every menu, alerts,
// About, fields): the Fusion style with a palette made of the theme's colours, and the
// interface font. Applied at launch and again whenever the appearance changes.

#include <QPalette>

namespace AppAppearance {

// The palette of the dark or the light appearance.
QPalette palette(bool dark);
// Fusion, palette(dark) and the interface font for the whole application.
void apply(bool dark);

}  // namespace AppAppearance
