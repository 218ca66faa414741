/*
 * Resolves named interface colours to QColor values for a dark or a light appearance. A named
 * accessor calls color(), which finds the palette row and, unless the row is fixed, asks isDark()
 * which column to use. That answer comes from the first source that has one: the calling thread's
 * ScopedAppearance, the process-wide override, the saved preference, then the system. Nothing is
 * cached, so a change shows at the next call, while a QColor already handed out keeps its old
 * value.
 */
#include "foundation/theme.h"

#include "foundation/appearance.h"
#include "foundation/settings.h"

#include <QGuiApplication>
#include <QPalette>

#include <array>
#include <atomic>
#include <mutex>

namespace Theme {
namespace {

struct Entry {
    ThemeColor id;
    const char* name;
    quint32 dark;
    double darkAlpha;
    quint32 light;
    double lightAlpha;
    // Marks a colour that is the same in both appearances. Both columns of such a row must hold
    // equal values, because color(c) takes the dark one without asking, while color(c, dark)
    // ignores this flag and picks by its argument.
    bool fixed;
};

// Values in declaration order; the index of each row is its enum value.
constexpr std::array<Entry, colorCount> kPalette{{
    {ThemeColor::nsBG, "nsBG", 0x18191C, 1.0, 0xF2F3F6, 1.0, false},
    {ThemeColor::bg, "bg", 0x18191C, 1.0, 0xF2F3F6, 1.0, false},
    {ThemeColor::panel, "panel", 0x222327, 1.0, 0xFFFFFF, 1.0, false},
    {ThemeColor::panelTop, "panelTop", 0x27282C, 1.0, 0xFFFFFF, 1.0, false},
    {ThemeColor::raised, "raised", 0x303136, 1.0, 0xECEDF1, 1.0, false},
    {ThemeColor::well, "well", 0x131416, 1.0, 0xE8EAEE, 1.0, false},
    {ThemeColor::sideTop, "sideTop", 0x1B1C20, 1.0, 0xEBECEF, 1.0, false},
    {ThemeColor::sideBottom, "sideBottom", 0x151619, 1.0, 0xE4E6EA, 1.0, false},
    {ThemeColor::chip, "chip", 0x2C2D32, 1.0, 0xF1F2F5, 1.0, false},
    {ThemeColor::chipHover, "chipHover", 0x35373D, 1.0, 0xE6E9F0, 1.0, false},
    {ThemeColor::border, "border", 0xFFFFFF, 0.07, 0xE2E4E9, 1.0, false},
    {ThemeColor::borderHover, "borderHover", 0x4C8DFF, 0.45, 0x3D7BFF, 0.45, false},
    {ThemeColor::highlight, "highlight", 0xFFFFFF, 0.07, 0xFFFFFF, 0.0, false},
    {ThemeColor::shadow, "shadow", 0x000000, 0.55, 0x101828, 0.08, false},
    {ThemeColor::shadowStrong, "shadowStrong", 0x000000, 0.75, 0x101828, 0.13, false},
    {ThemeColor::glow, "glow", 0x4C8DFF, 0.28, 0x3D7BFF, 0.22, false},
    {ThemeColor::insetShadow, "insetShadow", 0x000000, 0.60, 0x101828, 0.10, false},
    {ThemeColor::line, "line", 0x2A2D35, 1.0, 0xE1E3E8, 1.0, false},
    {ThemeColor::text, "text", 0xECECEF, 1.0, 0x1C1D21, 1.0, false},
    {ThemeColor::muted, "muted", 0xA0A3AE, 1.0, 0x5F636E, 1.0, false},
    {ThemeColor::dim, "dim", 0x6E717B, 1.0, 0x9DA0A9, 1.0, false},
    {ThemeColor::off, "off", 0x4A4D57, 1.0, 0xB5B8C0, 1.0, false},
    {ThemeColor::idle, "idle", 0xE6B84C, 1.0, 0xE6B84C, 1.0, true},
    {ThemeColor::error, "error", 0xE5534B, 1.0, 0xE5534B, 1.0, true},
    {ThemeColor::pause, "pause", 0x3D7BFF, 1.0, 0x3D7BFF, 1.0, true},
    {ThemeColor::positive, "positive", 0x2FBF71, 1.0, 0x2FBF71, 1.0, true},
    {ThemeColor::negative, "negative", 0xE5484D, 1.0, 0xE5484D, 1.0, true},
    {ThemeColor::doneTop, "doneTop", 0x2FBF71, 0.16, 0xE9F8EF, 1.0, false},
    {ThemeColor::doneBottom, "doneBottom", 0x2FBF71, 0.08, 0xDFF4E8, 1.0, false},
    {ThemeColor::doneBorder, "doneBorder", 0x2FBF71, 0.38, 0x2FBF71, 0.45, false},
    {ThemeColor::doneText, "doneText", 0x7FDCA8, 1.0, 0x1E8A50, 1.0, false},
}};

// entry() uses the enum value as an index, so a swapped or forgotten row would give wrong colours.
// Evaluated at compile time, this turns such a slip into a build error; rows left out are
// zero-filled and fail the check too.
constexpr bool tableInOrder() {
    for (int i = 0; i < colorCount; ++i) {
        if (static_cast<int>(kPalette[i].id) != i) return false;
    }
    return true;
}
static_assert(tableInOrder(), "palette rows must follow the enum order");

constexpr std::array<ThemeColor, colorCount> makeAll() {
    std::array<ThemeColor, colorCount> all{};
    for (int i = 0; i < colorCount; ++i) all[i] = kPalette[i].id;
    return all;
}
constexpr std::array<ThemeColor, colorCount> kAll = makeAll();

// Splits the number into its bytes: 0x4C8DFF gives red 76, green 141, blue 255. The constructor
// makes the colour opaque, so the alpha is set afterwards.
QColor make(quint32 hex, double alpha) {
    QColor c(static_cast<int>((hex >> 16) & 0xFF), static_cast<int>((hex >> 8) & 0xFF),
             static_cast<int>(hex & 0xFF));
    c.setAlphaF(static_cast<float>(alpha));
    return c;
}

const Entry& entry(ThemeColor c) {
    int i = static_cast<int>(c);
    // A value outside the enum, for example from a cast, falls back to the text colour instead of
    // indexing past the table.
    if (i < 0 || i >= colorCount) i = static_cast<int>(ThemeColor::text);
    return kPalette[static_cast<size_t>(i)];
}

// -1: no override, 0: light, 1: dark.
std::atomic<int> gOverride{-1};
// Uses the same -1, 0 and 1 as gOverride but exists once per thread, so a scope on one thread
// leaves colours on the others alone.
thread_local int tScoped = -1;

std::mutex& providerMutex() {
    static std::mutex m;
    return m;
}
// Read or replace the slot only while holding providerMutex(). Both are function-local statics,
// created on first use, so they work even when called during static initialisation.
std::function<bool()>& providerSlot() {
    static std::function<bool()> provider;
    return provider;
}

bool paletteIsDark() {
    // The palette needs a QGuiApplication. With none, or with a plain QCoreApplication, the answer
    // is light.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;
    return QGuiApplication::palette().color(QPalette::Window).lightnessF() < 0.5;
}

}  // namespace

// Points to colorCount entries in enum order with no end marker; the array lives as long as the
// program.
const ThemeColor* allColors() {
    return kAll.data();
}

const char* name(ThemeColor c) {
    return entry(c).name;
}

bool isFixed(ThemeColor c) {
    return entry(c).fixed;
}

QColor color(ThemeColor c, bool dark) {
    const Entry& e = entry(c);
    return dark ? make(e.dark, e.darkAlpha) : make(e.light, e.lightAlpha);
}

QColor color(ThemeColor c) {
    const Entry& e = entry(c);
    if (e.fixed) return make(e.dark, e.darkAlpha);
    return color(c, isDark());
}

bool systemIsDark() {
    // The provider is copied under the lock but called after its release, so it may take its time
    // or even call setSystemDarkProvider() without a deadlock. A copy can therefore still be
    // running just after the provider was replaced.
    std::function<bool()> provider;
    {
        std::lock_guard<std::mutex> lock(providerMutex());
        provider = providerSlot();
    }
    if (provider) return provider();
    return paletteIsDark();
}

// An empty function removes the provider, and systemIsDark() goes back to judging the window
// colour of the palette.
void setSystemDarkProvider(std::function<bool()> provider) {
    std::lock_guard<std::mutex> lock(providerMutex());
    providerSlot() = std::move(provider);
}

// The order of the checks is the priority: a light scope wins over a dark override. Either of them
// also keeps the settings store from being read.
bool isDark() {
    if (tScoped >= 0) return tScoped == 1;
    const int forced = gOverride.load();
    if (forced >= 0) return forced == 1;
    if (const auto dark = forcedDark(Settings::shared().appearance())) return *dark;
    return systemIsDark();
}

// Passing none lifts the override. This only stores the value; it neither repaints anything nor
// touches a thread that has its own scope.
void setAppearanceOverride(std::optional<bool> dark) {
    gOverride.store(dark ? (*dark ? 1 : 0) : -1);
}

// The old state is saved before the body overwrites it, so scopes can nest: dark, then light
// inside it, takes tScoped from -1 to 1 to 0 and back through 1 to -1. Scopes must end in reverse
// order, on the thread that began them.
ScopedAppearance::ScopedAppearance(bool dark) : previous_(tScoped) {
    tScoped = dark ? 1 : 0;
}

ScopedAppearance::~ScopedAppearance() {
    tScoped = previous_;
}

QColor nsBG() {
    return color(ThemeColor::nsBG);
}
QColor bg() {
    return color(ThemeColor::bg);
}
QColor panel() {
    return color(ThemeColor::panel);
}
QColor panelTop() {
    return color(ThemeColor::panelTop);
}
QColor raised() {
    return color(ThemeColor::raised);
}
QColor well() {
    return color(ThemeColor::well);
}
QColor sideTop() {
    return color(ThemeColor::sideTop);
}
QColor sideBottom() {
    return color(ThemeColor::sideBottom);
}
QColor chip() {
    return color(ThemeColor::chip);
}
QColor chipHover() {
    return color(ThemeColor::chipHover);
}
// White at 7 % opacity in dark, so the surface below shows through; an opaque grey in light.
QColor border() {
    return color(ThemeColor::border);
}
QColor borderHover() {
    return color(ThemeColor::borderHover);
}
QColor highlight() {
    return color(ThemeColor::highlight);
}
QColor shadow() {
    return color(ThemeColor::shadow);
}
QColor shadowStrong() {
    return color(ThemeColor::shadowStrong);
}
QColor glow() {
    return color(ThemeColor::glow);
}
QColor insetShadow() {
    return color(ThemeColor::insetShadow);
}
QColor line() {
    return color(ThemeColor::line);
}
QColor text() {
    return color(ThemeColor::text);
}
QColor muted() {
    return color(ThemeColor::muted);
}
QColor dim() {
    return color(ThemeColor::dim);
}
QColor off() {
    return color(ThemeColor::off);
}
// The five colours from here to negative() are fixed, so these calls never reach isDark() or the
// settings.
QColor idle() {
    return color(ThemeColor::idle);
}
QColor error() {
    return color(ThemeColor::error);
}
QColor pause() {
    return color(ThemeColor::pause);
}
QColor positive() {
    return color(ThemeColor::positive);
}
QColor negative() {
    return color(ThemeColor::negative);
}
// In dark this and doneBottom() are thin layers of one green, at 0.16 and 0.08 opacity, and depend
// on what is painted below; in light they are opaque tints.
QColor doneTop() {
    return color(ThemeColor::doneTop);
}
QColor doneBottom() {
    return color(ThemeColor::doneBottom);
}
QColor doneBorder() {
    return color(ThemeColor::doneBorder);
}
QColor doneText() {
    return color(ThemeColor::doneText);
}

}  // namespace Theme
