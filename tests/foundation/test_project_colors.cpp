/*
 * Pins how a project name becomes a palette index and colour. The name alone gives a derived index
 * through a hash, and a choice stored in the "projectColors" map of the shared settings overrides
 * it when usable. The tests write that map through ProjectColors::set or straight into Settings,
 * then read the result back through index. Because the store is shared by the whole process, the
 * fixture empties it around each test.
 */
#include "foundation/project_colors.h"
#include "foundation/settings.h"

#include <QVariantMap>

#include <gtest/gtest.h>

namespace {

class ProjectColorsTest : public ::testing::Test {
  protected:
    void SetUp() override { Settings::shared().resetForTesting(); }
    void TearDown() override { Settings::shared().resetForTesting(); }
};

QString rgb(const QColor& c) {
    return c.name(QColor::HexRgb).toUpper();
}

TEST_F(ProjectColorsTest, DerivedIndexHashesCodePointsWithWrapAround) {
    // The hash starts at 5381 and takes h * 33 + code point for each character, then modulo 12. An
    // empty name leaves the seed, and 5381 % 12 = 5.
    const std::pair<QString, int> cases[] = {
        {QString(), 5},
        {QStringLiteral("abc"), 3},
        {QStringLiteral("Wedding film"), 3},  // needs the 32-bit wrap (7 without it)
        // Code points, not UTF-16 units: U+1F3AC is one scalar (5381*33 + 127916 = 305489).
        {QString::fromUtf8("\xF0\x9F\x8E\xAC"), static_cast<int>(305489u % 12u)},
        // Nor UTF-8 bytes: "é" is the one scalar 233.
        {QString::fromUtf8("\xC3\xA9"), static_cast<int>((5381u * 33u + 233u) % 12u)},
    };
    for (const auto& [name, expected] : cases) {
        EXPECT_EQ(ProjectColors::derivedIndex(name), expected) << name.toStdString();
        // With nothing stored, index must fall through to the derived value.
        EXPECT_EQ(ProjectColors::index(name), expected) << name.toStdString();
    }
    EXPECT_EQ(rgb(ProjectColors::color(QStringLiteral("abc"))), "#B57CF0");
}

TEST_F(ProjectColorsTest, StoredChoiceInRangeWinsOthersAreIgnored) {
    ProjectColors::set(QStringLiteral("Eleven"), 11);
    // Valid indexes run from 0 to 11, so 12 is the first value past the end.
    ProjectColors::set(QStringLiteral("Twelve"), 12);
    ProjectColors::set(QStringLiteral("Negative"), -1);
    EXPECT_EQ(ProjectColors::index(QStringLiteral("Eleven")), 11);
    EXPECT_EQ(ProjectColors::index(QStringLiteral("Twelve")),
              ProjectColors::derivedIndex(QStringLiteral("Twelve")));
    EXPECT_EQ(ProjectColors::index(QStringLiteral("Negative")),
              ProjectColors::derivedIndex(QStringLiteral("Negative")));
    // The out-of-range value is still stored as written.
    const QVariantMap stored = Settings::shared().value(QStringLiteral("projectColors")).toMap();
    EXPECT_EQ(stored.value(QStringLiteral("Twelve")).toLongLong(), 12);
    EXPECT_EQ(stored.size(), 3);
    // A later set replaces the project's own entry only.
    ProjectColors::set(QStringLiteral("Eleven"), 2);
    EXPECT_EQ(ProjectColors::index(QStringLiteral("Eleven")), 2);
    EXPECT_EQ(Settings::shared().value(QStringLiteral("projectColors")).toMap().size(), 3);
}

TEST_F(ProjectColorsTest, OneNonIntegerEntryDiscardsAllChoicesUntilTheNextSet) {
    QVariantMap bad;
    // Stored 0 is valid by itself, while "abc" derives 3. Reading 3 below therefore proves that
    // the text beside it voided the whole map.
    bad.insert(QStringLiteral("abc"), QVariant::fromValue<qint64>(0));
    bad.insert(QStringLiteral("Other"), QStringLiteral("seven"));
    Settings::shared().setValue(QStringLiteral("projectColors"), bad);
    EXPECT_EQ(ProjectColors::index(QStringLiteral("abc")), 3);

    ProjectColors::set(QStringLiteral("Fresh"), 4);
    const QVariantMap stored = Settings::shared().value(QStringLiteral("projectColors")).toMap();
    // The set started from an empty map, so neither "abc" nor "Other" survives in the store.
    EXPECT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.value(QStringLiteral("Fresh")).toLongLong(), 4);

    // Not a map at all reads as no choices too.
    Settings::shared().setValue(QStringLiteral("projectColors"), QStringLiteral("garbage"));
    EXPECT_EQ(ProjectColors::index(QStringLiteral("Fresh")),
              ProjectColors::derivedIndex(QStringLiteral("Fresh")));
}

TEST_F(ProjectColorsTest, ColorAtClampsTheIndex) {
    EXPECT_EQ(rgb(ProjectColors::colorAt(-3)), "#5B8DEF");
    EXPECT_EQ(rgb(ProjectColors::colorAt(40)), "#A0A7B8");
    EXPECT_EQ(rgb(ProjectColors::colorAt(6)), "#E3B341");
    // The rgb helper drops alpha, so opacity needs its own check.
    EXPECT_EQ(ProjectColors::colorAt(0).alphaF(), 1.0f);
    EXPECT_EQ(ProjectColors::palette().size(), 12u);
}

}  // namespace
