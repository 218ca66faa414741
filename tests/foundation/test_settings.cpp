/*
 * Drives the shared settings store from typed setters down to the JSON file and back, together
 * with the format codec and the data folder helpers. Setters keep the raw value under a text key,
 * and getters apply defaults, ranges and conversions on reading. Writes stay in memory until a
 * flush, a short delay or the dropping of the store, so a test that looks at the file flushes
 * first, and one that plants a file has to reopen the store to load it. Store and file are shared
 * by the whole process, which is why the fixture resets them before each test.
 */
#include "foundation/data_directory.h"
#include "foundation/settings.h"
#include "foundation/settings_format.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

namespace {

// The legacy file lives in the data folder, apart from the preferences file in the config folder,
// so removing one leaves the other alone.
QString legacyPath() { return dataFilePath(QStringLiteral("settings.json")); }

// A failed ASSERT_TRUE returns from this helper only, not from the calling test. The QFile
// destructor closes the file on return, so the bytes are on disk before an import reads them.
void writeLegacy(const QByteArray& json) {
    QFile file(legacyPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(json);
}

// Every test starts from an empty store and no legacy file.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        QFile::remove(legacyPath());
        s().resetForTesting();
    }
    void TearDown() override { QFile::remove(legacyPath()); }
    static Settings& s() { return Settings::shared(); }
    // Decodes the file's own bytes instead of asking the store, so the types seen are those that
    // survived the disk. The flush comes first because recent writes may still be only in memory.
    // Bytes that do not decode give an empty map, and the caller's value checks then fail.
    static QSettings::SettingsMap fileContents() {
        s().flush();
        QFile file(Settings::filePath());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return SettingsFormat::decodeMap(file.readAll()).value_or(QSettings::SettingsMap{});
    }
};

}  // namespace

TEST_F(SettingsTest, FileLivesInTheTestConfigFolder) {
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    EXPECT_EQ(Settings::filePath(), config + QStringLiteral("/Tarnvelle/preferences.json"));
    EXPECT_TRUE(Settings::filePath().startsWith(QDir::homePath()));
}

TEST_F(SettingsTest, TakeOverWithoutLegacyFileWritesThirty) {
    s().importLegacyForTesting();
    // The import stores an explicit 30. That differs from a store where the import never ran:
    // there the key is absent and idleSeconds reads as 5.
    EXPECT_EQ(s().value(QStringLiteral("idleSeconds")), QVariant::fromValue<qint64>(30));
    EXPECT_EQ(s().idleSeconds(), 30);
    EXPECT_FALSE(s().contains(QStringLiteral("pinned")));
    EXPECT_FALSE(s().pinned());
}

TEST_F(SettingsTest, TakeOverReadsLegacyFileOnce) {
    writeLegacy(R"({"idle_seconds": 2, "always_on_top": true, "other": "x"})");
    s().importLegacyForTesting();
    // The import copies the 2 as it stands, and the floor of 5 is applied by the getter on the
    // next line.
    EXPECT_EQ(s().value(QStringLiteral("idleSeconds")).toLongLong(), 2);
    EXPECT_EQ(s().idleSeconds(), 5);
    EXPECT_TRUE(s().pinned());
    EXPECT_FALSE(s().contains(QStringLiteral("other")));

    // A second start with the file still there changes nothing.
    s().setIdleSeconds(45);
    s().setPinned(false);
    // The file still says 2 and true, so a repeated import that took its values again would undo
    // the 45 and the false.
    s().importLegacyForTesting();
    EXPECT_EQ(s().idleSeconds(), 45);
    EXPECT_FALSE(s().pinned());
    EXPECT_TRUE(QFile::exists(legacyPath()));  // never moved or deleted
}

TEST_F(SettingsTest, TakeOverToleratesBadLegacyFiles) {
    // The idle field is the raw stored number, before the getter's range. An empty pinned means
    // that the key must stay absent, which is not the same as a stored false.
    struct Case {
        QByteArray json;
        qint64 idle;
        std::optional<bool> pinned;
    };
    // Each key is judged by its own JSON type. The text "60" and the fraction 12.5 are not whole
    // numbers and give 30, and the number 1 is not a boolean, so pinned is not written. A bad
    // neighbour does no harm: 90 is kept beside "yes", and false is kept beside 12.5. The -3 is a
    // whole number and goes in uncorrected.
    const Case cases[] = {
        {"not json", 30, std::nullopt},
        {"[1, 2]", 30, std::nullopt},
        {R"({"idle_seconds": "60", "always_on_top": 1})", 30, std::nullopt},
        {R"({"idle_seconds": 90, "always_on_top": "yes"})", 90, std::nullopt},
        {R"({"idle_seconds": 12.5, "always_on_top": false})", 30, false},
        {R"({"idle_seconds": -3})", -3, std::nullopt},
        {"", 30, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json.constData());
        // An import leaves earlier imported values alone, so without this reset the 30 from the
        // first case would still stand when the case with 90 runs.
        s().resetForTesting();
        writeLegacy(c.json);
        s().importLegacyForTesting();
        EXPECT_EQ(s().value(QStringLiteral("idleSeconds")).toLongLong(), c.idle);
        EXPECT_EQ(s().contains(QStringLiteral("pinned")), c.pinned.has_value());
        if (c.pinned) {
            EXPECT_EQ(s().pinned(), *c.pinned);
        }
    }
}

TEST_F(SettingsTest, DefaultsOfAnEmptyStore) {
    EXPECT_EQ(s().idleSeconds(), 5);  // absent reads as the floor
    EXPECT_FALSE(s().pinned());
    EXPECT_EQ(s().sortKey(), QStringLiteral("lastEdited"));
    EXPECT_FALSE(s().sortAscending());
    EXPECT_EQ(s().appearance(), Appearance::dark);
    // Flags that default to true need the getter to tell an absent key from a stored false; a
    // plain conversion of a missing value would give false. The same holds for the notify flags
    // below.
    EXPECT_TRUE(s().showWithResolve());
    EXPECT_EQ(s().lastVisibleMode(), Mode::full);
    EXPECT_EQ(s().defaultRate(), 0.0);
    EXPECT_EQ(s().roundMinutes(), 60);
    EXPECT_EQ(s().roundAfterMinutes(), 15);
    EXPECT_EQ(s().distanceRate(), 0.44);
    EXPECT_EQ(s().sidebar(), QStringLiteral("open"));
    EXPECT_EQ(s().calMergeMinutes(), 5);
    EXPECT_EQ(s().calHideMinutes(), 5);
    EXPECT_FALSE(s().calColorByProject());
    EXPECT_TRUE(s().lastFilmByDay());
    EXPECT_EQ(s().lastFilmDayRate(), 0.0);
    EXPECT_EQ(s().lastFilmHourRate(), 0.0);
    EXPECT_EQ(s().currency(), QStringLiteral("EUR"));
    EXPECT_TRUE(s().askAboutAway());
    EXPECT_EQ(s().reportName(), QString());
    EXPECT_EQ(s().reportLogo(), QStringLiteral("none"));
    EXPECT_EQ(s().reportAccent(), QStringLiteral("#3D7BFF"));
    EXPECT_FALSE(s().reportHideRates());
    EXPECT_TRUE(s().reportInclude().empty());
    EXPECT_TRUE(s().workCalendarOpen());
    EXPECT_EQ(s().workCalendarMode(), QStringLiteral("month"));
    EXPECT_FALSE(s().hideCompleted());
    EXPECT_TRUE(s().notifyBudget());
    EXPECT_TRUE(s().notifyRetainer());
    EXPECT_TRUE(s().notifyForgotten());
    EXPECT_TRUE(s().notifyWeekly());
    EXPECT_FALSE(s().groupByClient());
    EXPECT_FALSE(s().onboarded());
    EXPECT_EQ(s().mode(), Mode::full);
    EXPECT_EQ(s().miniOrigin(), std::nullopt);
}

TEST_F(SettingsTest, WritesReadBack) {
    // Every value written here differs from its default, so a getter that ignored the store, or
    // read another key, would show up in the checks below. For example, the currency goes from EUR
    // to CHF and the sidebar from open to icons.
    s().setIdleSeconds(120);
    s().setPinned(true);
    s().setSortKey(QStringLiteral("name"));
    s().setSortAscending(true);
    s().setAppearance(Appearance::system);
    s().setShowWithResolve(false);
    s().setLastVisibleMode(Mode::mini);
    s().setDefaultRate(85.5);
    s().setDistanceRate(0.3);
    s().setSidebar(QStringLiteral("icons"));
    s().setCalColorByProject(true);
    s().setLastFilmByDay(false);
    s().setLastFilmDayRate(600);
    s().setLastFilmHourRate(75);
    s().setCurrency(QStringLiteral("CHF"));
    s().setAskAboutAway(false);
    s().setReportLogo(QStringLiteral("mark"));
    s().setReportAccent(QStringLiteral("#112233"));
    s().setReportHideRates(true);
    s().setWorkCalendarOpen(false);
    s().setWorkCalendarMode(QStringLiteral("week"));
    s().setHideCompleted(true);
    s().setNotifyBudget(false);
    s().setNotifyRetainer(false);
    s().setNotifyForgotten(false);
    s().setNotifyWeekly(false);
    s().setGroupByClient(true);
    s().setOnboarded(true);
    s().setMode(Mode::menubar);
    EXPECT_EQ(s().idleSeconds(), 120);
    EXPECT_TRUE(s().pinned());
    EXPECT_EQ(s().sortKey(), QStringLiteral("name"));
    EXPECT_TRUE(s().sortAscending());
    EXPECT_EQ(s().appearance(), Appearance::system);
    EXPECT_FALSE(s().showWithResolve());
    EXPECT_EQ(s().lastVisibleMode(), Mode::mini);
    EXPECT_EQ(s().defaultRate(), 85.5);
    EXPECT_EQ(s().distanceRate(), 0.3);
    EXPECT_EQ(s().sidebar(), QStringLiteral("icons"));
    EXPECT_TRUE(s().calColorByProject());
    EXPECT_FALSE(s().lastFilmByDay());
    EXPECT_EQ(s().lastFilmDayRate(), 600.0);
    EXPECT_EQ(s().lastFilmHourRate(), 75.0);
    EXPECT_EQ(s().currency(), QStringLiteral("CHF"));
    EXPECT_FALSE(s().askAboutAway());
    EXPECT_EQ(s().reportLogo(), QStringLiteral("mark"));
    EXPECT_EQ(s().reportAccent(), QStringLiteral("#112233"));
    EXPECT_TRUE(s().reportHideRates());
    EXPECT_FALSE(s().workCalendarOpen());
    EXPECT_EQ(s().workCalendarMode(), QStringLiteral("week"));
    EXPECT_TRUE(s().hideCompleted());
    EXPECT_FALSE(s().notifyBudget());
    EXPECT_FALSE(s().notifyRetainer());
    EXPECT_FALSE(s().notifyForgotten());
    EXPECT_FALSE(s().notifyWeekly());
    EXPECT_TRUE(s().groupByClient());
    EXPECT_TRUE(s().onboarded());
    EXPECT_EQ(s().mode(), Mode::menubar);
    // Stored as raw texts.
    EXPECT_EQ(s().value(QStringLiteral("mode")), QVariant(QStringLiteral("menubar")));
    EXPECT_EQ(s().value(QStringLiteral("appearance")), QVariant(QStringLiteral("system")));
}

TEST_F(SettingsTest, CorrectionsOnReading) {
    // A pointer to the getter lets one loop put the same checks to four settings; the fallback is
    // what the getter returns while the key is absent.
    struct IntCase {
        const char* key;
        qint64 (Settings::*read)() const;
        qint64 fallback;
    };
    const IntCase ints[] = {
        {"roundMinutes", &Settings::roundMinutes, 60},
        {"roundAfterMinutes", &Settings::roundAfterMinutes, 15},
        {"calMergeMinutes", &Settings::calMergeMinutes, 5},
        {"calHideMinutes", &Settings::calHideMinutes, 5},
    };
    for (const IntCase& c : ints) {
        SCOPED_TRACE(c.key);
        const QString key = QString::fromUtf8(c.key);
        EXPECT_EQ((s().*c.read)(), c.fallback);
        s().setValue(key, QVariant::fromValue<qint64>(-10));
        EXPECT_EQ((s().*c.read)(), 0);
        EXPECT_EQ(s().value(key).toLongLong(), -10);  // the store keeps what was written
        // Zero is a real choice and must not be taken for a missing value: roundMinutes reads 0
        // here, not its fallback of 60.
        s().setValue(key, QVariant::fromValue<qint64>(0));
        EXPECT_EQ((s().*c.read)(), 0);
        s().setValue(key, QVariant::fromValue<qint64>(30));
        EXPECT_EQ((s().*c.read)(), 30);
    }
    // This setting has a floor of 5 rather than 0. As with the others, the setter does not correct
    // the number; only the getter does.
    s().setIdleSeconds(2);
    EXPECT_EQ(s().idleSeconds(), 5);
    EXPECT_EQ(s().value(QStringLiteral("idleSeconds")).toLongLong(), 2);

    // The match is exact, including case. "Light" is no known text, so it reads as the default
    // dark, and so does the number 3 further down.
    s().setValue(QStringLiteral("appearance"), QStringLiteral("Light"));
    EXPECT_EQ(s().appearance(), Appearance::dark);
    s().setValue(QStringLiteral("appearance"), QStringLiteral("light"));
    EXPECT_EQ(s().appearance(), Appearance::light);
    s().setValue(QStringLiteral("appearance"), QStringLiteral("system"));
    EXPECT_EQ(s().appearance(), Appearance::system);
    s().setValue(QStringLiteral("appearance"), 3);
    EXPECT_EQ(s().appearance(), Appearance::dark);
    s().setValue(QStringLiteral("mode"), QStringLiteral("MINI"));
    EXPECT_EQ(s().mode(), Mode::full);
    s().setValue(QStringLiteral("lastVisibleMode"), QStringLiteral("menubar"));
    EXPECT_EQ(s().lastVisibleMode(), Mode::menubar);

    // As with the minutes, a stored zero rate stays zero and does not bring back the default of
    // 0.44.
    s().setDistanceRate(0);
    EXPECT_EQ(s().distanceRate(), 0.0);
}

TEST_F(SettingsTest, ValuesOfAnotherKindReadThroughConversion) {
    // A key that holds anything at all no longer gives its default.
    s().setValue(QStringLiteral("showWithResolve"), QStringLiteral("no"));
    EXPECT_FALSE(s().showWithResolve());
    s().setValue(QStringLiteral("notifyWeekly"), QVariant::fromValue<qint64>(0));
    EXPECT_FALSE(s().notifyWeekly());
    s().setValue(QStringLiteral("notifyBudget"), QStringLiteral("YES"));
    EXPECT_TRUE(s().notifyBudget());
    // Text that is no number converts to 0. The default of 0.44 applies only while the key is
    // absent.
    s().setValue(QStringLiteral("distanceRate"), QStringLiteral("abc"));
    EXPECT_EQ(s().distanceRate(), 0.0);
    // The fraction is cut off, not rounded: rounding 30.9 would give 31.
    s().setValue(QStringLiteral("roundMinutes"), 30.9);
    EXPECT_EQ(s().roundMinutes(), 30);
    s().setValue(QStringLiteral("roundMinutes"), QStringLiteral("45"));
    EXPECT_EQ(s().roundMinutes(), 45);
    s().setValue(QStringLiteral("pinned"), QVariant::fromValue<qint64>(1));
    EXPECT_TRUE(s().pinned());
    s().setValue(QStringLiteral("defaultRate"), true);
    EXPECT_EQ(s().defaultRate(), 1.0);
    s().setValue(QStringLiteral("idleSeconds"), 1e300);
    EXPECT_EQ(s().idleSeconds(), 31536000);  // the conversion saturates, the range caps it
    // A text key holding a number gives its default.
    s().setValue(QStringLiteral("currency"), 5);
    EXPECT_EQ(s().currency(), QStringLiteral("EUR"));
}

TEST_F(SettingsTest, ReportNameIsCleaned) {
    // The tab inside the name turns into a space, and the spaces at both ends go.
    s().setReportName(QStringLiteral("  Anna\tBerg Films  "));
    EXPECT_EQ(s().reportName(), QStringLiteral("Anna Berg Films"));
    // The input is 150 characters long, 149 letters and a space, and the limit keeps the first
    // 120.
    s().setReportName(QString(149, QLatin1Char('n')) + QLatin1Char(' '));
    EXPECT_EQ(s().reportName(), QString(120, QLatin1Char('n')));
    // The cut at 120 characters leaves 119 letters and the space before "tail". That space must go
    // as well, so trimming has to happen after the cut, not just before it.
    s().setReportName(QString(119, QLatin1Char('n')) + QStringLiteral(" tail"));
    EXPECT_EQ(s().reportName(), QString(119, QLatin1Char('n')));
    s().setReportName(QStringLiteral("Line\nbreak"));
    EXPECT_EQ(s().reportName(), QStringLiteral("Line break"));
}

TEST_F(SettingsTest, MiniOrigin) {
    // The x coordinate alone is enough for an origin; a missing y reads as 0.
    s().setValue(QStringLiteral("miniX"), 120.5);
    EXPECT_EQ(s().miniOrigin(), QPointF(120.5, 0));
    s().setMiniOrigin(QPointF(10, -20.25));
    EXPECT_EQ(s().miniOrigin(), QPointF(10, -20.25));
    EXPECT_EQ(s().value(QStringLiteral("miniY")).typeId(), QMetaType::Double);
    // Passing no origin leaves the stored one in place instead of clearing it.
    s().setMiniOrigin(std::nullopt);
    EXPECT_EQ(s().miniOrigin(), QPointF(10, -20.25));
    // Without x there is no origin, even though miniY is still stored at this point.
    s().remove(QStringLiteral("miniX"));
    EXPECT_EQ(s().miniOrigin(), std::nullopt);
    // Storing an invalid QVariant removes the key rather than keeping an empty entry.
    s().setValue(QStringLiteral("miniY"), QVariant());
    EXPECT_FALSE(s().contains(QStringLiteral("miniY")));
}

TEST_F(SettingsTest, ReportInclude) {
    const std::map<QString, bool> include{{QStringLiteral("costs"), true},
                                          {QStringLiteral("notes"), false}};
    s().setReportInclude(include);
    EXPECT_EQ(s().reportInclude(), include);
    // A set replaces the whole map. If it merged, "costs" and "notes" would still be there beside
    // "extras".
    s().setReportInclude({{QStringLiteral("extras"), true}});
    EXPECT_EQ(s().reportInclude(), (std::map<QString, bool>{{QStringLiteral("extras"), true}}));

    // The integer 1 is not accepted as a boolean here, unlike for single flags such as pinned. One
    // such entry makes the whole map read as empty, so the valid "costs" is lost with it.
    QVariantMap mixed{{QStringLiteral("costs"), true}, {QStringLiteral("notes"), 1}};
    s().setValue(QStringLiteral("reportInclude"), mixed);
    EXPECT_TRUE(s().reportInclude().empty());
    s().setValue(QStringLiteral("reportInclude"), QStringLiteral("costs"));
    EXPECT_TRUE(s().reportInclude().empty());
}

TEST_F(SettingsTest, StoredValuesKeepTheirTypesOnDisk) {
    // A whole-numbered double is the delicate case: written as 85 it would come back as an
    // integer, so the file has to show that it is a double.
    s().setDefaultRate(85.0);
    s().setIdleSeconds(60);
    s().setPinned(true);
    s().setCurrency(QStringLiteral("GBP"));
    // QSettings treats a slash in a key as a group separator. This slash sits in a key inside the
    // stored map, so it must stay part of the name, and the quotes must survive JSON escaping.
    const QVariantMap colors{{QStringLiteral("Spot / Teaser \"A\""), QVariant::fromValue<qint64>(3)},
                             {QStringLiteral("Doku"), QVariant::fromValue<qint64>(0)}};
    s().setValue(QStringLiteral("projectColors"), colors);
    const QVariantMap frames{{QStringLiteral("7"), QVariantList{0.84, 0.0, -0.125}}};
    s().setValue(QStringLiteral("clientLogoFrames"), frames);
    const QVariantMap nested{{QStringLiteral("a"), QVariantMap{{QStringLiteral("b"), true}}}};
    s().setValue(QStringLiteral("retainerWarned"), nested);
    // The value is 1000000000.5, which needs eleven significant digits. A shorter number format
    // would lose the half.
    s().setValue(QStringLiteral("weeklySummarySent"), 1.0e9 + 0.5);
    // Covers characters that need escaping in JSON, one outside the 16-bit range, which QString
    // holds as a surrogate pair, the line separator U+2028 and a bare control character.
    s().setValue(QStringLiteral("text"), QStringLiteral("tab\t \"quote\" \\ ü 🎬 \u2028 \x01"));

    const QSettings::SettingsMap file = fileContents();
    EXPECT_EQ(file.value(QStringLiteral("defaultRate")).typeId(), QMetaType::Double);
    EXPECT_EQ(file.value(QStringLiteral("defaultRate")).toDouble(), 85.0);
    EXPECT_EQ(file.value(QStringLiteral("idleSeconds")).typeId(), QMetaType::LongLong);
    EXPECT_EQ(file.value(QStringLiteral("pinned")).typeId(), QMetaType::Bool);
    EXPECT_EQ(file.value(QStringLiteral("currency")), QVariant(QStringLiteral("GBP")));
    EXPECT_EQ(file.value(QStringLiteral("projectColors")), QVariant(colors));
    EXPECT_EQ(file.value(QStringLiteral("clientLogoFrames")).toMap().value(QStringLiteral("7")).toList(),
              (QVariantList{0.84, 0.0, -0.125}));
    // Comparing variants converts between number types, so an integer 0 would equal 0.0 in the
    // check above. The type therefore needs a check of its own.
    EXPECT_EQ(file.value(QStringLiteral("clientLogoFrames")).toMap().value(QStringLiteral("7")).toList()
                  .at(1).typeId(),
              QMetaType::Double);
    EXPECT_EQ(file.value(QStringLiteral("retainerWarned")), QVariant(nested));
    EXPECT_EQ(file.value(QStringLiteral("weeklySummarySent")).toDouble(), 1.0e9 + 0.5);
    EXPECT_EQ(file.value(QStringLiteral("text")), s().value(QStringLiteral("text")));

    // A fresh store over the same file reads the same typed values.
    QSettings reopened(Settings::filePath(), SettingsFormat::format());
    EXPECT_EQ(reopened.value(QStringLiteral("defaultRate")).typeId(), QMetaType::Double);
    EXPECT_EQ(reopened.value(QStringLiteral("projectColors")), QVariant(colors));
    EXPECT_EQ(reopened.value(QStringLiteral("pinned")).typeId(), QMetaType::Bool);
}

TEST(SettingsFormat, EncodesExactTypes) {
    EXPECT_EQ(SettingsFormat::encode(1.0), QByteArray("1.0"));
    EXPECT_EQ(SettingsFormat::encode(0.44), QByteArray("0.44"));
    // There is no decimal point here, but the exponent marks the number as a double just as well:
    // 1e2 decodes to a double below.
    EXPECT_EQ(SettingsFormat::encode(1e300), QByteArray("1e+300"));
    EXPECT_EQ(SettingsFormat::encode(QVariant::fromValue<qint64>(-7)), QByteArray("-7"));
    // JSON has no NaN, so it becomes null. Decoding drops a null entry, as key "c" shows, so a
    // stored NaN comes back as an absent key.
    EXPECT_EQ(SettingsFormat::encode(std::nan("")), QByteArray("null"));
    EXPECT_EQ(SettingsFormat::encode(false), QByteArray("false"));
    EXPECT_EQ(SettingsFormat::encode(QString()), QByteArray("\"\""));
    // Valid JSON, but the root must be an object. The failure is an empty optional, which callers
    // can tell from a file holding an empty map.
    EXPECT_EQ(SettingsFormat::decodeMap("[]"), std::nullopt);
    EXPECT_EQ(SettingsFormat::decodeMap("{"), std::nullopt);
    const auto map = SettingsFormat::decodeMap(R"({"a": 1, "b": 1.0, "c": null, "d": 1e2})");
    ASSERT_TRUE(map);
    EXPECT_EQ(map->value(QStringLiteral("a")).typeId(), QMetaType::LongLong);
    EXPECT_EQ(map->value(QStringLiteral("b")).typeId(), QMetaType::Double);
    EXPECT_FALSE(map->contains(QStringLiteral("c")));
    EXPECT_EQ(map->value(QStringLiteral("d")).typeId(), QMetaType::Double);
}

TEST_F(SettingsTest, SafeFromSeveralThreads) {
    std::atomic<bool> bad{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The lambda copies t, since the loop goes on changing it while the thread runs. The flag
        // is captured by reference; it is atomic because several threads may set it, and it
        // outlives them because they are joined below.
        threads.emplace_back([t, &bad] {
            for (int i = 0; i < 20; ++i) {
                Settings::shared().setIdleSeconds(10 + t);
                const qint64 v = Settings::shared().idleSeconds();
                // The four threads write 10 to 13 under one shared key, so any of these may be
                // read back, but no other number.
                if (v < 10 || v > 13) bad = true;
                Settings::shared().setValue(QStringLiteral("k%1").arg(t), i);
                (void)Settings::shared().currency();
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_FALSE(bad);
    for (int t = 0; t < 4; ++t) {
        // Each thread has a key of its own and writes 0 to 19 in order, so the last value must be
        // 19. A smaller one would mean that a write was lost among the threads.
        EXPECT_EQ(s().value(QStringLiteral("k%1").arg(t)).toLongLong(), 19);
    }
}

TEST(DataDirectory, CreatedOnceUnderTheDataFolder) {
    const QString expected =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
        QStringLiteral("/Brenquistal");
    EXPECT_EQ(dataDirectory(), expected);
    EXPECT_TRUE(QFileInfo(expected).isDir());
    EXPECT_EQ(dataDirectory(), expected);
    EXPECT_EQ(dataFilePath(QStringLiteral("tracker.db")), expected + QStringLiteral("/tracker.db"));
}

namespace {

// The copies of unusable preferences files kept beside the file.
QStringList asides() {
    // Folders are listed along with files, because a folder found at the preferences path is put
    // aside in the same way.
    const QFileInfo file(Settings::filePath());
    QStringList out;
    for (const QFileInfo& info : QDir(file.absolutePath())
                                     .entryInfoList({file.fileName() + QStringLiteral(".unreadable-*")},
                                                    QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        out << info.absoluteFilePath();
    return out;
}

void removeAsides() {
    for (const QString& path : asides()) {
        // QFile::remove does not delete folders, so a folder that was put aside needs the
        // recursive removal.
        if (QFileInfo(path).isDir()) QDir(path).removeRecursively();
        else QFile::remove(path);
    }
}

}  // namespace

TEST_F(SettingsTest, ReopeningKeepsValuesAndAnUnreadableFileIsKeptAside) {
    s().setDefaultRate(70.0);
    s().setValue(QStringLiteral("projectColors"), QVariantMap{{QStringLiteral("A"), 2}});
    // No flush is needed before this, since dropping the old store writes what is due. It also
    // leaves nothing waiting that could later overwrite the broken file planted below.
    s().reopenForTesting();
    EXPECT_EQ(s().value(QStringLiteral("defaultRate")).typeId(), QMetaType::Double);
    EXPECT_EQ(s().defaultRate(), 70.0);
    EXPECT_EQ(s().value(QStringLiteral("projectColors")).toMap().value(QStringLiteral("A")).toLongLong(), 2);

    // Copies left by an earlier run would upset the count of exactly one further down.
    removeAsides();
    {
        // The inner block closes the file, so its full contents are on disk before the store
        // reopens.
        QFile file(Settings::filePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("{\"defaultRate\": 70.0, broken");
    }
    // The message handler belongs to the whole process. It is silenced while the broken file loads
    // and must be put back afterwards, or later tests would lose their messages too.
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    s().reopenForTesting();
    qInstallMessageHandler(previous);
    // Nothing is salvaged from a file that does not parse, even though the defaultRate entry
    // itself is complete.
    EXPECT_FALSE(s().contains(QStringLiteral("defaultRate")));
    // A new write goes in before the copy is examined, to show that saving again does not touch
    // the bytes put aside.
    s().setPinned(true);
    ASSERT_EQ(asides().size(), 1);
    QFile kept(asides().front());
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("{\"defaultRate\": 70.0, broken"));
    kept.close();
    ASSERT_TRUE(s().fileProblem());
    EXPECT_TRUE(s().fileProblem()->contains(asides().front()));
    removeAsides();
}

TEST_F(SettingsTest, AnOversizedOrFolderPreferencesFileIsKeptAsideUnderANameASecondFailureDoesNotReuse) {
    removeAsides();
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    // 1: a file over the size limit (valid JSON, 1.2 MB of it) is not read.
    {
        QFile file(Settings::filePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The padding alone is 1,200,000 bytes, which takes the file past Settings::maxFileBytes.
        // The JSON is valid, so only its size can be the reason for refusing it.
        file.write("{\"defaultRate\": 70.0, \"reportName\": \"" + QByteArray(1'200'000, 'x') + "\"}");
    }
    s().reopenForTesting();
    EXPECT_FALSE(s().contains(QStringLiteral("defaultRate")));
    ASSERT_TRUE(s().fileProblem());
    EXPECT_TRUE(s().fileProblem()->contains(QStringLiteral("too large")));
    ASSERT_EQ(asides().size(), 1);
    EXPECT_GT(QFileInfo(asides().front()).size(), Settings::maxFileBytes);
    // 2: a folder in its place, in the same second: the first copy is kept, the folder beside it.
    QFile::remove(Settings::filePath());
    // Creates a folder at the exact path of the preferences file.
    ASSERT_TRUE(QDir().mkpath(Settings::filePath()));
    s().reopenForTesting();
    qInstallMessageHandler(previous);
    ASSERT_TRUE(s().fileProblem());
    EXPECT_TRUE(s().fileProblem()->contains(QStringLiteral("not a file")));
    // Two entries mean that the second copy got a name of its own and did not replace the first.
    ASSERT_EQ(asides().size(), 2);
    // Either a new file has been saved by now or the path is still free. In both cases the folder
    // no longer blocks it.
    EXPECT_TRUE(QFileInfo(Settings::filePath()).isFile() || !QFileInfo::exists(Settings::filePath()));
    // Preferences save again.
    s().setDefaultRate(55.0);
    s().flush();
    s().reopenForTesting();
    EXPECT_EQ(s().defaultRate(), 55.0);
    // The problem describes the latest opening only, so a good load clears it.
    EXPECT_FALSE(s().fileProblem());
    removeAsides();
}

// Runs in a child process, where nothing has used the data folder yet.
// Disabled in the normal run; the test below starts it in a fresh process.
TEST(DataDirectory, DISABLED_ChildWithAFileInTheWay) {
    const QString expected =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
        QStringLiteral("/Brenquistal");
    // Only the parent folder is made, which leaves the last path part free for the plain file that
    // takes its place.
    QDir().mkpath(QFileInfo(expected).absolutePath());
    QFile blocker(expected);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The path is returned even though no folder can be made there, and the file in the way is
    // left as it is.
    EXPECT_EQ(dataDirectory(), expected);
    EXPECT_TRUE(QFileInfo(expected).isFile());
    EXPECT_EQ(dataDirectory(), expected);
}

TEST(DataDirectory, AFileInTheWayIsNoFailure) {
    QProcess child;
    // Starts this same test program again, filtered down to the one disabled test.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_also_run_disabled_tests"),
                 QStringLiteral("--gtest_filter=DataDirectory.DISABLED_ChildWithAFileInTheWay")});
    ASSERT_TRUE(child.waitForFinished(60000));
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    const QByteArray output = child.readAllStandardOutput();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // The exit code alone is not enough: a run whose filter matches no test can also end with 0.
    // The OK line proves that the child test really ran.
    EXPECT_TRUE(output.contains("[       OK ] DataDirectory.DISABLED_ChildWithAFileInTheWay")) << output.toStdString();
}

TEST_F(SettingsTest, WritesAreCheapAndReachTheFileAMomentLaterOrWhenTheStoreIsDropped) {
    s().flush();
    // Reads the file without flushing, unlike fileContents, because the checks here are about what
    // has not been written yet. A file that cannot be opened gives empty bytes.
    const auto raw = [] {
        QFile file(Settings::filePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    // A name typed key by key: every value is read back at once, the file is not rewritten.
    QString typed;
    for (const QChar c : QStringLiteral("Anna Schmidt Postproduktion")) {
        typed += c;
        s().setReportName(typed);
        // Delivers queued events, so a save that was merely posted to the event loop would run now
        // and be caught by the raw check after the loop.
        QCoreApplication::sendPostedEvents();
        // The getter trims, so right after the first space is typed, "Anna " reads back as "Anna".
        EXPECT_EQ(s().reportName(), typed.trimmed());
    }
    EXPECT_FALSE(raw().contains("Postproduktion"));
    s().flush();
    EXPECT_TRUE(raw().contains("\"reportName\": \"Anna Schmidt Postproduktion\""));

    // Dropping the store (as at the end of the run) writes what is due.
    s().setPinned(true);
    EXPECT_FALSE(raw().contains("pinned"));
    s().reopenForTesting();
    EXPECT_TRUE(raw().contains("\"pinned\": true"));
}

TEST_F(SettingsTest, AnOverflowingNumberDropsOnlyItsOwnKey) {
    // Writes out anything still due from the reset. Otherwise dropping the store in
    // reopenForTesting could write it over the file planted below.
    s().flush();
    {
        QFile file(Settings::filePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // 1e999 is correct JSON but larger than a double can hold. It appears once at the top
        // level and once inside a map, and the keys beside it must still load in both places.
        file.write(R"({"defaultRate": 1e999, "pinned": true, "idleSeconds": 45, "reportName": "Kept",
                      "projectColors": {"A": -1e999, "B": 3}})");
    }
    s().reopenForTesting();
    EXPECT_FALSE(s().contains(QStringLiteral("defaultRate")));
    // The dropped key is simply absent, so the getter gives its default.
    EXPECT_EQ(s().defaultRate(), 0.0);
    EXPECT_TRUE(s().pinned());
    EXPECT_EQ(s().idleSeconds(), 45);
    EXPECT_EQ(s().reportName(), QStringLiteral("Kept"));
    EXPECT_EQ(s().value(QStringLiteral("projectColors")).toMap().value(QStringLiteral("B")).toLongLong(), 3);
    EXPECT_FALSE(QFile::exists(Settings::filePath() + QStringLiteral(".unreadable")));
}

TEST_F(SettingsTest, TheIdleThresholdReadsWithinTheRangeTheSettingsOffer) {
    // Checks both edges of the range, 5 to 31536000, and the first value above it. 9.0e18 still
    // fits a 64-bit integer, so there the upper limit does the work and not a saturating
    // conversion.
    const std::pair<QVariant, qint64> cases[] = {
        {QVariant::fromValue<qint64>(2), 5},
        {QVariant::fromValue<qint64>(45), 45},
        {QVariant::fromValue<qint64>(31536000), 31536000},
        {QVariant::fromValue<qint64>(31536001), 31536000},
        {QVariant(9.0e18), 31536000},
        {QVariant::fromValue<qint64>(std::numeric_limits<qint64>::min()), 5},
    };
    for (const auto& [stored, reads] : cases) {
        s().setValue(QStringLiteral("idleSeconds"), stored);
        EXPECT_EQ(s().idleSeconds(), reads) << stored.toString().toStdString();
    }
}
