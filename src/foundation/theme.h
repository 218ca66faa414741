#pragma once

#include <QColor>

#include <functional>
#include <optional>

// The one palette of the interface. Every surface, border, shadow and text colour comes
// from here. Most colours have a dark and a light value and are resolved each time they are
// read, from the effective appearance: the user's choice in the preferences, and for
// "Match System" the system's own appearance. Read a colour while painting (never cache it
// in a widget), so an appearance change only needs a repaint.
namespace Theme {

// Every colour of the palette, in declaration order.
enum class ThemeColor {
    nsBG,
    bg,
    panel,
    panelTop,
    raised,
    well,
    sideTop,
    sideBottom,
    chip,
    chipHover,
    border,
    borderHover,
    highlight,
    shadow,
    shadowStrong,
    glow,
    insetShadow,
    line,
    text,
    muted,
    dim,
    off,
    idle,
    error,
    pause,
    positive,
    negative,
    doneTop,
    doneBottom,
    doneBorder,
    doneText,
};

// The number of colours, and all of them in declaration order.
inline constexpr int colorCount = 31;
const ThemeColor* allColors();  // colorCount entries

// The colour's name as the code spells it ("panelTop"), for logs and tests.
const char* name(ThemeColor c);

// True for the five signal colours that are the same in both appearances.
bool isFixed(ThemeColor c);

// The colour in the given appearance.
QColor color(ThemeColor c, bool dark);

// The colour in the effective appearance (see isDark()).
QColor color(ThemeColor c);

// The effective appearance: a ScopedAppearance of this thread wins, then an override set with
// setAppearanceOverride; else the user's choice (dark or light), and for "system" the system
// provider's answer.
bool isDark();

// The system's appearance: the installed provider, else the application palette's lightness
// (a window colour darker than mid-grey counts as dark; no application object counts as light).
bool systemIsDark();

// Installs the hook that tells whether the system appearance is dark. An empty function restores
// the default (the palette's lightness).
void setSystemDarkProvider(std::function<bool()> provider);

// Forces dark (true) or light (false) for everything drawn, on every thread, until it is cleared
// with nullopt.
void setAppearanceOverride(std::optional<bool> dark);

// Draws in a fixed appearance on the current thread for the lifetime of the guard (a preview, a
// screenshot, a document drawn in light colours), then restores what was in effect before.
// Wins over setAppearanceOverride.
class ScopedAppearance {
public:
    explicit ScopedAppearance(bool dark);
    ~ScopedAppearance();
    ScopedAppearance(const ScopedAppearance&) = delete;
    ScopedAppearance& operator=(const ScopedAppearance&) = delete;

private:
    int previous_;
};

// Named accessors, resolved in the effective appearance.
QColor nsBG();  // window and panel background
QColor bg();    // the same colour behind views
QColor panel();
QColor panelTop();
QColor raised();
QColor well();
QColor sideTop();
QColor sideBottom();
QColor chip();
QColor chipHover();
QColor border();
QColor borderHover();
QColor highlight();
QColor shadow();
QColor shadowStrong();
QColor glow();
QColor insetShadow();
QColor line();
QColor text();
QColor muted();
QColor dim();
QColor off();
QColor idle();
QColor error();
QColor pause();
QColor positive();
QColor negative();
QColor doneTop();
QColor doneBottom();
QColor doneBorder();
QColor doneText();

}  // namespace Theme
