/*
 * Checks which appearance the theme settles on and which colour values follow from it. Four inputs
 * feed the answer: the preference in Settings, a replaceable provider for the system's state, a
 * global override and an override scoped to one thread. All but the last outlive a test, so the
 * fixture clears them before and after each one. The tests then set one or two inputs and read
 * colours back as hex text, with alpha compared separately.
 */
#include "foundation/settings.h"
#include "foundation/theme.h"

#include <QGuiApplication>
#include <QPalette>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>

namespace {

class ThemeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Settings::shared().resetForTesting();
        Theme::setAppearanceOverride(std::nullopt);
        // An empty function brings back the built-in provider, which reads the application
        // palette; one test below depends on that.
        Theme::setSystemDarkProvider({});
    }
    void TearDown() override {
        Theme::setAppearanceOverride(std::nullopt);
        Theme::setSystemDarkProvider({});
        Settings::shared().resetForTesting();
    }
    // Captures the value by copy, because the provider is called long after this function has
    // returned.
    static void systemIs(bool dark) {
        Theme::setSystemDarkProvider([dark] { return dark; });
    }
};

// HexRgb leaves alpha out, so a translucent white and an opaque one both give "#FFFFFF"; tests
// that care must check alphaF too. QColor writes lowercase digits, hence toUpper.
QString rgb(const QColor& c) {
    return c.name(QColor::HexRgb).toUpper();
}

TEST_F(ThemeTest, ForcedAppearanceWinsOverTheSystem) {
    systemIs(false);
    Settings::shared().setAppearance(Appearance::dark);
    EXPECT_EQ(rgb(Theme::text()), "#ECECEF");
    EXPECT_EQ(rgb(Theme::panel()), "#222327");

    // The provider still answers light from the first line, so handing the choice to the system
    // flips the text colour.
    Settings::shared().setAppearance(Appearance::system);
    EXPECT_EQ(rgb(Theme::text()), "#1C1D21");
    EXPECT_EQ(rgb(Theme::panel()), "#FFFFFF");

    systemIs(true);
    Settings::shared().setAppearance(Appearance::light);
    EXPECT_EQ(rgb(Theme::text()), "#1C1D21");
    EXPECT_FALSE(Theme::isDark());
}

TEST_F(ThemeTest, MatchSystemFollowsTheProviderAtEveryRead) {
    Settings::shared().setAppearance(Appearance::system);
    bool dark = true;
    // Captured by reference, unlike in systemIs, so changing the local changes the provider's next
    // answer. TearDown replaces the provider once the local is gone.
    Theme::setSystemDarkProvider([&dark] { return dark; });
    EXPECT_EQ(rgb(Theme::bg()), "#18191C");
    dark = false;  // the system switches: the very next read follows, nothing to rebuild
    EXPECT_EQ(rgb(Theme::bg()), "#F2F3F6");
}

TEST_F(ThemeTest, AbsentAppearanceReadsDark) {
    // The system says light and no preference has been written since the reset, so a dark result
    // can only come from the preference's own default.
    systemIs(false);
    EXPECT_TRUE(Theme::isDark());
    EXPECT_EQ(rgb(Theme::well()), "#131416");
}

TEST_F(ThemeTest, DefaultSystemProviderUsesPaletteLightness) {
    Settings::shared().setAppearance(Appearance::system);
    // The palette belongs to the whole application and the fixture doesn't reset it, so the test
    // has to put it back itself.
    const QPalette saved = QGuiApplication::palette();
    QPalette darkPalette = saved;
    // Only the Window role differs from the saved palette: 0x20 is 32 of 255, clearly dark, and
    // 0xEE below is 238, clearly light.
    darkPalette.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
    QGuiApplication::setPalette(darkPalette);
    EXPECT_TRUE(Theme::systemIsDark());
    EXPECT_TRUE(Theme::isDark());
    QPalette lightPalette = saved;
    lightPalette.setColor(QPalette::Window, QColor(0xEE, 0xEE, 0xEE));
    QGuiApplication::setPalette(lightPalette);
    EXPECT_FALSE(Theme::systemIsDark());
    QGuiApplication::setPalette(saved);
}

TEST_F(ThemeTest, AlphaValues) {
    using Theme::ThemeColor;
    struct Case {
        ThemeColor c;
        bool dark;
        const char* rgb;
        double alpha;
    };
    const Case cases[] = {
        {ThemeColor::highlight, false, "#FFFFFF", 0.0},     {ThemeColor::highlight, true, "#FFFFFF", 0.07},
        {ThemeColor::border, false, "#E2E4E9", 1.0},        {ThemeColor::border, true, "#FFFFFF", 0.07},
        {ThemeColor::borderHover, true, "#4C8DFF", 0.45},   {ThemeColor::borderHover, false, "#3D7BFF", 0.45},
        {ThemeColor::glow, true, "#4C8DFF", 0.28},          {ThemeColor::glow, false, "#3D7BFF", 0.22},
        {ThemeColor::shadow, true, "#000000", 0.55},        {ThemeColor::shadow, false, "#101828", 0.08},
        {ThemeColor::shadowStrong, false, "#101828", 0.13}, {ThemeColor::insetShadow, true, "#000000", 0.60},
        {ThemeColor::doneTop, true, "#2FBF71", 0.16},       {ThemeColor::doneTop, false, "#E9F8EF", 1.0},
        {ThemeColor::doneBorder, false, "#2FBF71", 0.45},   {ThemeColor::doneText, false, "#1E8A50", 1.0},
    };
    for (const Case& c : cases) {
        // The appearance is passed in, so neither the preference nor the provider has to be set
        // for each row.
        const QColor color = Theme::color(c.c, c.dark);
        EXPECT_EQ(rgb(color), c.rgb) << Theme::name(c.c) << (c.dark ? " dark" : " light");
        // The tolerance just covers half a step of 8-bit alpha, 0.5 / 255 = 0.00196. An alpha of
        // 0.07 rounded to 18/255 reads 0.0706 and passes.
        EXPECT_NEAR(color.alphaF(), c.alpha, 0.002) << Theme::name(c.c);
    }
}

TEST_F(ThemeTest, SignalColoursIgnoreTheAppearance) {
    using Theme::ThemeColor;
    const std::pair<ThemeColor, const char*> fixed[] = {{ThemeColor::idle, "#E6B84C"},
                                                        {ThemeColor::error, "#E5534B"},
                                                        {ThemeColor::pause, "#3D7BFF"},
                                                        {ThemeColor::positive, "#2FBF71"},
                                                        {ThemeColor::negative, "#E5484D"}};
    int fixedCount = 0;
    // Each true adds one. The total catches a further colour being marked fixed, which the loop
    // over the listed five would miss.
    for (int i = 0; i < Theme::colorCount; ++i) fixedCount += Theme::isFixed(Theme::allColors()[i]);
    EXPECT_EQ(fixedCount, 5);
    for (bool dark : {true, false}) {
        Theme::ScopedAppearance scope(dark);
        for (const auto& [c, hex] : fixed) {
            EXPECT_TRUE(Theme::isFixed(c));
            EXPECT_EQ(rgb(Theme::color(c)), hex);
            EXPECT_EQ(Theme::color(c).alphaF(), 1.0f);
        }
    }
}

TEST_F(ThemeTest, BackgroundPairAndPaletteShape) {
    // A set drops duplicates, so two colours sharing a name would make the count fall short.
    std::set<std::string> names;
    for (int i = 0; i < Theme::colorCount; ++i) {
        const auto c = Theme::allColors()[i];
        names.insert(Theme::name(c));
        // The table has to stay in enum order, so that a colour's value is also its index.
        EXPECT_EQ(static_cast<int>(c), i);
    }
    EXPECT_EQ(names.size(), 31u);
    for (bool dark : {true, false}) {
        Theme::ScopedAppearance scope(dark);
        EXPECT_EQ(Theme::bg(), Theme::nsBG());
    }
    // Named accessors and the table agree.
    Theme::ScopedAppearance scope(false);
    EXPECT_EQ(rgb(Theme::sideBottom()), "#E4E6EA");
    EXPECT_EQ(rgb(Theme::chipHover()), "#E6E9F0");
    EXPECT_EQ(rgb(Theme::off()), "#B5B8C0");
}

TEST_F(ThemeTest, ScopedAppearanceRestoresThePreviousOverride) {
    Settings::shared().setAppearance(Appearance::light);
    {
        // Scopes nest: leaving the inner one must bring back this dark override, not clear it and
        // fall through to the light preference.
        Theme::ScopedAppearance outer(true);
        EXPECT_TRUE(Theme::isDark());
        {
            Theme::ScopedAppearance inner(false);
            EXPECT_FALSE(Theme::isDark());
        }
        EXPECT_TRUE(Theme::isDark());
    }
    EXPECT_FALSE(Theme::isDark());

    // The global override applies to every thread; a scope only to its own.
    Theme::setAppearanceOverride(true);
    EXPECT_TRUE(Theme::isDark());
    {
        Theme::ScopedAppearance scope(false);
        EXPECT_FALSE(Theme::isDark());
        bool otherThreadDark = false;
        // The new thread has no scope of its own, so it sees the global dark override while this
        // thread reads light. Joining before the check makes the plain bool readable here.
        std::thread([&otherThreadDark] { otherThreadDark = Theme::isDark(); }).join();
        EXPECT_TRUE(otherThreadDark);
    }
    Theme::setAppearanceOverride(std::nullopt);
    EXPECT_FALSE(Theme::isDark());
}

}  // namespace
