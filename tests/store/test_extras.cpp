/*
 * Pins the texts, colours and raw values of the extra kinds, the title an extra shows, the choice
 * between miles and kilometres, and the number text used in forms and distance lines. The kinds
 * are checked against a table, and the locale-dependent parts by passing a locale in or by
 * changing the default one. That default is shared by the whole process, so each test that changes
 * it puts the old one back at its end.
 */
#include "store/extras.h"

#include "foundation/category.h"
#include "foundation/money.h"
#include "foundation/settings.h"
#include "foundation/theme.h"

#include <gtest/gtest.h>

TEST(ExtraKinds, TextsAndColours) {
    struct Row {
        ExtraKind kind;
        const char *raw, *label, *icon;
        // Zero means the colour is not a hex value; that row skips the check in the loop and is
        // compared with Theme::muted() after it.
        quint32 hex;
    };
    const Row rows[] = {
        {ExtraKind::driving, "driving", "Driving", "car.fill", 0xE3B341},
        {ExtraKind::parking, "parking", "Parking", "parkingsign", 0x7FA8FF},
        {ExtraKind::travel, "travel", "Travel & stay", "bed.double.fill", 0x22B8CF},
        {ExtraKind::gear, "gear", "Gear rental", "camera.fill", 0xA970FF},
        {ExtraKind::other, "other", "Other", "ellipsis", 0},
    };
    int i = 0;
    for (const Row& r : rows) {
        // The index moves in step with the table, so the rows must stand in the order of allCases.
        EXPECT_EQ(ExtraKinds::allCases[i++], r.kind);
        EXPECT_EQ(rawValue(r.kind), QString::fromUtf8(r.raw));
        EXPECT_EQ(id(r.kind), QString::fromUtf8(r.raw));
        EXPECT_EQ(fromRaw<ExtraKind>(QString::fromUtf8(r.raw)), r.kind);
        EXPECT_EQ(label(r.kind), QString::fromUtf8(r.label));
        EXPECT_EQ(icon(r.kind), QString::fromUtf8(r.icon));
        EXPECT_TRUE(placeholder(r.kind).startsWith("e.g. "));
        if (r.hex) {
            EXPECT_EQ(color(r.kind), colorFromHex(r.hex));
        }
    }
    EXPECT_EQ(color(ExtraKind::other), Theme::muted());
    EXPECT_EQ(placeholder(ExtraKind::driving), QStringLiteral("e.g. Beringen \u2192 Antwerp"));
    // Raw values are matched by case: "driving" is found, its label "Driving" is not.
    EXPECT_FALSE(fromRaw<ExtraKind>("Driving"));
}

TEST(ExtraKinds, Title) {
    Extra e;
    e.kind = ExtraKind::parking;
    EXPECT_EQ(e.title(), "Parking");
    // A lone space counts as a note and is not trimmed; the label stands in while no note is set.
    e.note = " ";
    EXPECT_EQ(e.title(), " ");
}

TEST(DistanceUnits, RegionThenMeasurementSystem) {
    EXPECT_TRUE(DistanceUnit::usesMilesFor(QLocale::UnitedStates, true));
    EXPECT_TRUE(DistanceUnit::usesMilesFor(QLocale::UnitedKingdom, true));
    // The United States and the United Kingdom give miles whatever the flag says here; for the
    // other territories tried the flag decides, and false means miles.
    EXPECT_TRUE(DistanceUnit::usesMilesFor(QLocale::Germany, false));
    EXPECT_TRUE(DistanceUnit::usesMilesFor(QLocale::AnyTerritory, false));
    EXPECT_FALSE(DistanceUnit::usesMilesFor(QLocale::Germany, true));
    EXPECT_FALSE(DistanceUnit::usesMilesFor(QLocale::AnyTerritory, true));

    // A default-constructed QLocale holds the current default, so this keeps it for the restore
    // below.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(DistanceUnit::shortLabel(), "km");
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(DistanceUnit::shortLabel(), "mi");
    QLocale::setDefault(saved);
}

TEST(ExtraFormText, DecimalStyleWithoutGrouping) {
    struct Case {
        double value;
        const char* locale;
        const char* expected;
    };
    // At most two decimals are kept and trailing zeros dropped: 1.234 gives "1.23" and 3.10 gives
    // "3.1". The locale sets the decimal sign, but 100000 in German gets no grouping dots.
    const Case cases[] = {
        {42, "en_US", "42"},       {0.5, "en_US", "0.5"},        {0.5, "de_DE", "0,5"},
        {2500, "en_US", "2500"},   {100000, "de_DE", "100000"},  {1.234, "en_US", "1.23"},
        {0, "en_US", "0"},         {3.10, "en_US", "3.1"},       {12.5, "nl_BE", "12,5"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(extraFormTextFor(c.value, QString::fromUtf8(c.locale)), QString::fromUtf8(c.expected))
            << c.value << " " << c.locale;
}

TEST(ExtraFormText, DistanceText) {
    Settings::shared().resetForTesting();
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    Extra e;
    e.kind = ExtraKind::driving;
    e.distance = 12.5;
    e.distanceRate = 0.44;
    e.returnTrip = true;
    // A return trip doubles the distance before the rate: 12.5 × 2 = 25. A single trip leaves that
    // step out.
    EXPECT_EQ(e.distanceText(), "12,5 km \u00D7 2 = 25 km \u00D7 " + money(0.44));
    e.returnTrip = false;
    EXPECT_EQ(e.distanceText(), "12,5 km \u00D7 " + money(0.44));
    QLocale::setDefault(saved);
}
