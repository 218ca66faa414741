#include "foundation/category.h"

#include <gtest/gtest.h>

#include <QHash>

#include <map>

TEST(Category, TableOfTasksInOrder) {
    struct Row {
        Category category;
        const char* raw;
        const char* shortLabel;
        quint32 hex;
        bool post;
        const char* phase;
    };
    const Row rows[] = {
        {Category::preprod, "Pre-production", "Pre-prod", 0xE3B341, false, "Pre-production"},
        {Category::filming, "Filming", "Filming", 0x22B8CF, false, "Filming"},
        {Category::editing, "Editing", "Edit", 0x4C8DFF, true, "Post-production"},
        {Category::fusion, "Fusion", "Fusion", 0xA6D84B, true, "Post-production"},
        {Category::color, "Color", "Color", 0xFF8A3D, true, "Post-production"},
        {Category::audio, "Audio", "Audio", 0xA970FF, true, "Post-production"},
        {Category::export_, "Export", "Export", 0x3ECF8E, true, "Post-production"},
        {Category::admin, "Admin", "Admin", 0xE879A6, true, "Post-production"},
    };
    ASSERT_EQ(Categories::allCases.size(), 8u);
    for (size_t i = 0; i < 8; ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.raw);
        EXPECT_EQ(Categories::allCases[i], row.category);
        EXPECT_EQ(indexOf(row.category), static_cast<int>(i));
        EXPECT_EQ(rawValue(row.category), QString::fromUtf8(row.raw));
        EXPECT_EQ(id(row.category), QString::fromUtf8(row.raw));
        EXPECT_EQ(shortLabel(row.category), QString::fromUtf8(row.shortLabel));
        EXPECT_EQ(hex(row.category), row.hex);
        EXPECT_EQ(isPost(row.category), row.post);
        EXPECT_EQ(phaseName(row.category), QString::fromUtf8(row.phase));
        EXPECT_EQ(fromRaw<Category>(QString::fromUtf8(row.raw)), row.category);
        const QColor c = color(row.category);
        EXPECT_EQ(c.rgb() & 0xFFFFFF, row.hex);
        EXPECT_EQ(c.alpha(), 255);
        EXPECT_EQ(c.spec(), QColor::Rgb);
    }
}

TEST(Category, FixedLists) {
    EXPECT_EQ(std::vector<Category>(Categories::post.begin(), Categories::post.end()),
              (std::vector<Category>{Category::editing, Category::fusion, Category::color,
                                     Category::audio, Category::export_, Category::admin}));
    EXPECT_EQ(std::vector<Category>(Categories::postWork.begin(), Categories::postWork.end()),
              (std::vector<Category>{Category::editing, Category::fusion, Category::color,
                                     Category::audio, Category::export_}));
}

TEST(Category, FromRawIsExact) {
    EXPECT_EQ(fromRaw<Category>(QStringLiteral("color")), std::nullopt);
    EXPECT_EQ(fromRaw<Category>(QStringLiteral(" Color")), std::nullopt);
    EXPECT_EQ(fromRaw<Category>(QStringLiteral("Color ")), std::nullopt);
    EXPECT_EQ(fromRaw<Category>(QString()), std::nullopt);
    EXPECT_EQ(fromRaw<Category>(QStringLiteral("export")), std::nullopt);
    EXPECT_EQ(fromRaw<Category>(QStringLiteral("Pre-production")), Category::preprod);
}

TEST(Category, KeysMapsAndHashes) {
    std::map<Category, double> totals{{Category::admin, 1}, {Category::preprod, 2}};
    EXPECT_EQ(totals.begin()->first, Category::preprod);
    QHash<Category, int> hash;
    hash.insert(Category::color, 3);
    EXPECT_EQ(hash.value(Category::color), 3);
}

TEST(Category, ForPage) {
    struct Case {
        const char* page;
        bool rendering;
        Category expected;
    };
    const Case cases[] = {
        {"edit", true, Category::export_},     {"color", true, Category::export_},
        {"deliver", false, Category::export_}, {"color", false, Category::color},
        {"fairlight", false, Category::audio}, {"fusion", false, Category::fusion},
        {"Color", false, Category::editing},   {"", false, Category::editing},
        {"cut", false, Category::editing},     {"media", false, Category::editing},
        {"Deliver", false, Category::editing}, {" fusion", false, Category::editing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        EXPECT_EQ(forPage(QString::fromUtf8(c.page), c.rendering), c.expected);
    }
}

TEST(Category, DefaultProjectNames) {
    for (const char* yes : {"Untitled Project", "untitled project", "  New Project 12  ",
                            "New Project 007", "\tNEW PROJECT\t", "Untitled Project 1", "uNTITLED pROJECT 3",
                            "New Project \xd9\xa3"}) {
        EXPECT_TRUE(isDefaultProjectName(QString::fromUtf8(yes))) << yes;
    }
    for (const char* no : {"Untitled Project2", "Untitled  Project", "New Project 3a",
                           "New Projects", "My New Project", "New Project  3",
                           "", "Untitled", "New Project 3 4", "Untitled Project -1", "New Projec",
                           "\xc3\x9cntitled Project", "Mew Project"}) {
        EXPECT_FALSE(isDefaultProjectName(QString::fromUtf8(no))) << no;
    }
    // Trailing blanks are trimmed before matching.
    EXPECT_TRUE(isDefaultProjectName(QStringLiteral("New Project ")));
}

TEST(SmallTypes, AppearanceAndMode) {
    EXPECT_EQ(Appearances::allCases[0], Appearance::dark);
    EXPECT_EQ(Appearances::allCases[2], Appearance::system);
    EXPECT_EQ(label(Appearance::dark), QStringLiteral("Dark"));
    EXPECT_EQ(label(Appearance::light), QStringLiteral("Light"));
    EXPECT_EQ(label(Appearance::system), QStringLiteral("Match System"));
    EXPECT_EQ(forcedDark(Appearance::dark), true);
    EXPECT_EQ(forcedDark(Appearance::light), false);
    EXPECT_EQ(forcedDark(Appearance::system), std::nullopt);
    for (Appearance a : Appearances::allCases) EXPECT_EQ(fromRaw<Appearance>(rawValue(a)), a);
    EXPECT_EQ(fromRaw<Appearance>(QStringLiteral("Light")), std::nullopt);

    EXPECT_EQ(rawValue(Mode::full), QStringLiteral("full"));
    EXPECT_EQ(rawValue(Mode::mini), QStringLiteral("mini"));
    EXPECT_EQ(rawValue(Mode::menubar), QStringLiteral("menubar"));
    for (Mode m : Modes::allCases) EXPECT_EQ(fromRaw<Mode>(rawValue(m)), m);
    EXPECT_EQ(fromRaw<Mode>(QStringLiteral("MINI")), std::nullopt);
}

TEST(SmallTypes, ShootRules) {
    const ShootRules defaults;
    EXPECT_EQ(defaults.dayHours, 8.0);
    EXPECT_FALSE(defaults.longDaysCount);
    EXPECT_EQ(ShootRules::defaultDayHours, 8.0);
    EXPECT_EQ((ShootRules{8, false}).days(11), 1.0);
    EXPECT_EQ((ShootRules{8, true}).days(11), 1.0);  // a longer day still bills one day
    EXPECT_EQ((ShootRules{10, true}).daysForSeconds(3600), 1.0);
    EXPECT_EQ(defaults, (ShootRules{8.0, false}));
    EXPECT_NE(defaults, (ShootRules{8.0, true}));
    EXPECT_NE(defaults, (ShootRules{9.0, false}));
    EXPECT_EQ(filmDaySeconds, 28800.0);
}

TEST(SmallTypes, ColorFromHexMasksEachByte) {
    const QColor c = colorFromHex(0xFF123456u);
    EXPECT_EQ(c.red(), 0x12);
    EXPECT_EQ(c.green(), 0x34);
    EXPECT_EQ(c.blue(), 0x56);
    EXPECT_EQ(c.alpha(), 255);
    EXPECT_NEAR(colorFromHex(0x800000).redF(), 128.0 / 255.0, 1e-6);
}
