/*
 * Feeds timed rows to a fresh store and checks what reportData derives from them: seconds per
 * category and day, the date span, client, revision and rate. The report's "now" is passed in as a
 * fixed value, so the figures do not depend on the clock. The tests for the export switches and
 * the logo work on the shared Settings object instead and reset it first. Hex colour parsing and
 * writing are checked last, without any stored state.
 */
#include "report/report_data.h"
#include "report/report_pdf.h"

#include "foundation/data_directory.h"
#include "foundation/local_calendar.h"
#include "foundation/settings.h"
#include "store/store.h"
#include "test_env.h"

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

namespace {

// Turns a local wall-clock time into the store's time value. That value counts seconds, so the
// tests add plain seconds to it, fractions included.
double at(int y, int mo, int d, int h, int mi = 0) {
    return LocalCalendar::fromDateTime(QDateTime(QDate(y, mo, d), QTime(h, mi)));
}

class ReportDataTest : public ::testing::Test {
protected:
    ReportDataTest() : store(TestEnv::freshDir(QStringLiteral("report")) + QStringLiteral("/test.db")) {}
    // Settings is one object for the whole process, so values set by an earlier test would
    // otherwise carry over.
    void SetUp() override { Settings::shared().resetForTesting(); }
    // The length is elapsed time: on a day when the clocks change, start plus seconds can differ
    // from the wall-clock end.
    void work(const QString& p, Category c, double start, double seconds) { store.insertSegment(p, c, start, start + seconds); }
    Store store;
    const double now = at(2026, 6, 15, 12);
};

TEST_F(ReportDataTest, DaysUnderAMinuteCountOnlyInTheTotals) {
    work("Short", Category::editing, at(2026, 6, 1, 10), 45);
    ReportData d = reportData(store, "Short", now);
    EXPECT_TRUE(d.days.empty());
    EXPECT_EQ(d.dayCount, 0);
    EXPECT_EQ(d.span, "no time tracked yet");
    EXPECT_DOUBLE_EQ(d.cats[Category::editing], 45);

    work("Short", Category::editing, at(2026, 6, 2, 10), 59);
    work("Short", Category::color, at(2026, 6, 3, 10), 3600);
    d = reportData(store, "Short", now);
    ASSERT_EQ(d.days.size(), 1u);
    EXPECT_EQ(d.span, "3 Jun 2026");  // one day: no dash, and the 59 s day does not move it
    // 45 + 59 = 104: both short days are missing from the day list but still count here.
    EXPECT_DOUBLE_EQ(d.cats[Category::editing], 104);
    EXPECT_FALSE(d.client.has_value());
    EXPECT_FALSE(d.revision.has_value());
    EXPECT_DOUBLE_EQ(d.rate, 0);
}

TEST_F(ReportDataTest, SpanCarriesTheYearWhereNeeded) {
    struct Case { double first, last; const char* text; };
    const Case cases[] = {
        {at(2025, 11, 3, 0), at(2026, 2, 1, 0), "3 Nov 2025 \u2013 1 Feb 2026"},
        {at(2026, 3, 2, 0), at(2026, 4, 9, 0), "2 Mar \u2013 9 Apr 2026"},
    };
    // The first date carries its year only when the two years differ; the last date has it in both
    // cases.
    for (const Case& c : cases) EXPECT_EQ(reportSpan(c.first, c.last, now), QString::fromUtf8(c.text));
}

TEST_F(ReportDataTest, ClientRevisionAndRateComeFromTheProjectRow) {
    const auto client = store.addClient("Northlight", 80);
    ASSERT_TRUE(client);
    store.createProject("Film", client);
    // The project's 90 differs from the client's 80, so the rate checked below shows that the
    // project's own value wins.
    store.setBudget("Film", 0, 90, 0);
    work("Film", Category::editing, at(2026, 6, 1, 9), 7200);
    store.addRevision("Film", "Client notes", at(2026, 6, 2, 9));
    work("Film", Category::editing, at(2026, 6, 2, 10), 3600);
    const ReportData d = reportData(store, "Film", now);
    EXPECT_EQ(d.client, QString("Northlight"));
    // One added revision gives two entries: the work tracked before it forms an entry of its own.
    ASSERT_EQ(d.revisions.size(), 2u);
    EXPECT_EQ(d.revision, d.revisions.back().title);
    EXPECT_DOUBLE_EQ(d.rate, 90);
    EXPECT_EQ(d.span, "1 Jun \u2013 2 Jun 2026");
}

// Midnight on the 25th plus 86400 seconds is only 23:00 that day, so a day of fixed length would
// push the 23:10 row onto the 26th.
TEST_F(ReportDataTest, ADaylightSavingDayIsCountedWhole) {
    // 25 October 2026 has 25 hours in Berlin: its last hour belongs to it, not to the 26th.
    work("Autumn", Category::editing, at(2026, 10, 25, 23, 10), 1800);
    work("Autumn", Category::color, at(2026, 10, 26, 0, 10), 1800);
    const ReportData d = reportData(store, "Autumn", at(2026, 11, 1, 12));
    ASSERT_EQ(d.days.size(), 2u);
    EXPECT_DOUBLE_EQ(d.days[0].cats.at(Category::editing), 1800);
    // A category without time may be absent or zero; both pass.
    EXPECT_EQ(d.days[0].cats.count(Category::color) ? d.days[0].cats.at(Category::color) : 0.0, 0.0);
    EXPECT_DOUBLE_EQ(d.days[1].cats.at(Category::color), 1800);
}

TEST_F(ReportDataTest, DayFiguresAreThePerDaySumsOfTheRows) {
    struct Row { Category c; double start, end; };
    // Fractional lengths, a row past midnight, the 23-hour day of 29 March and a row running
    // past "now", whose time after it is left out.
    const double reportNow = at(2026, 3, 31, 10) + 0.4;
    const std::vector<Row> rows{
        {Category::editing, at(2026, 3, 27, 9) + 0.25, at(2026, 3, 27, 11) + 0.8},
        {Category::color, at(2026, 3, 27, 22, 30) + 0.1, at(2026, 3, 28, 1, 15) + 0.35},
        {Category::editing, at(2026, 3, 28, 10) + 0.5, at(2026, 3, 28, 10, 40) + 0.05},
        {Category::editing, at(2026, 3, 29, 1, 30) + 0.7, at(2026, 3, 29, 4) + 0.2},  // across the change
        {Category::audio, at(2026, 3, 29, 23, 59), at(2026, 3, 30, 0, 0) + 30.9},
        {Category::editing, at(2026, 3, 30, 8) + 0.3, at(2026, 3, 30, 8) + 20.3},  // the 30th: under a minute
        {Category::editing, at(2026, 3, 31, 9) + 0.6, at(2026, 3, 31, 11)},
    };
    for (const Row& r : rows) store.insertSegment("Long", r.c, r.start, r.end);

    const ReportData d = reportData(store, "Long", reportNow);
    std::vector<double> starts;
    for (const ReportDay& day : d.days) starts.push_back(day.day);
    // 30 March is missing because its two parts, 30.9 s of audio after midnight and 20 s of
    // editing, come to 50.9 s, under a minute.
    EXPECT_EQ(starts, (std::vector<double>{at(2026, 3, 27, 0), at(2026, 3, 28, 0), at(2026, 3, 29, 0),
                                           at(2026, 3, 31, 0)}));
    for (const ReportDay& day : d.days) {
        // The last day is read up to one second past "now". On the 31st that is 10:00:01.4, so
        // editing from 09:00:00.6 gives 3600.8 s.
        const double end = std::min(LocalCalendar::nextDay(day.day), reportNow + 1);
        // Each day read on its own gives the same figures to the last bit.
        EXPECT_EQ(day.cats, store.projectTotals("Long", day.day, end));
        std::map<Category, double> direct;
        // Adds up the overlap of each row with the day. The colour row from 22:30:00.1 to
        // 01:15:00.35 gives 5399.9 s to the 27th and 4500.35 s to the 28th.
        for (const Row& r : rows)
            if (r.end > day.day && r.start < end) direct[r.c] += std::min(r.end, end) - std::max(r.start, day.day);
        // Equal sizes mean that the report has no extra category, which the loop below would not
        // notice.
        ASSERT_EQ(day.cats.size(), direct.size());
        for (const auto& [c, seconds] : direct) EXPECT_NEAR(day.cats.at(c), seconds, 1e-6);
    }
    // The 29th's editing runs from 01:30 to 04:00 across the missing hour: 1.5 h.
    EXPECT_NEAR(d.days[2].cats.at(Category::editing), 1.5 * 3600 - 0.5, 1e-6);
    EXPECT_EQ(d.dayCount, 4);

    // The export's worker reads a read-only copy of the store, without its tallies: the same
    // figures to the bit.
    const std::unique_ptr<Store> copy = store.readCopy();
    ASSERT_TRUE(copy);
    const ReportData c = reportData(*copy, "Long", reportNow);
    // Checked first, so that the shared index below stays inside both lists.
    ASSERT_EQ(c.days.size(), d.days.size());
    for (std::size_t i = 0; i < d.days.size(); ++i) {
        EXPECT_EQ(c.days[i].day, d.days[i].day);
        EXPECT_EQ(c.days[i].cats, d.days[i].cats);
    }
    EXPECT_EQ(c.cats, d.cats);
    EXPECT_EQ(c.span, d.span);
    EXPECT_EQ(c.cost.totalToCharge(), d.cost.totalToCharge());

    // The copy keeps the project's rows between its reads; a row another connection adds
    // reaches its next read.
    store.insertSegment("Long", Category::color, at(2026, 3, 27, 21), at(2026, 3, 27, 22) + 0.7);
    const ReportData grown = reportData(store, "Long", reportNow);
    // Without a changed total, the comparison below would also pass on stale rows in the copy.
    ASSERT_NE(grown.cats, d.cats);
    const ReportData copied = reportData(*copy, "Long", reportNow);
    EXPECT_EQ(copied.cats, grown.cats);
    ASSERT_EQ(copied.days.size(), grown.days.size());
    EXPECT_EQ(copied.days.front().cats, grown.days.front().cats);
    EXPECT_NE(copied.days.front().cats, d.days.front().cats);
}

TEST(ReportOptions, SavedSwitchesFollowTheStoredMapAndHideMyRates) {
    Settings& s = Settings::shared();
    s.resetForTesting();
    s.setReportHideRates(true);
    ReportOptions o = ReportOptions::saved();
    // Nothing is saved yet, so every switch is on except the last, showRates, which follows the
    // "hide rates" setting.
    EXPECT_EQ(o, (ReportOptions{true, true, true, true, false}));

    // A map with one entry changes just that switch: the missing ones keep their defaults, and
    // rates stay hidden.
    s.setReportInclude({{"timeSplit", false}});
    o = ReportOptions::saved();
    EXPECT_EQ(o, (ReportOptions{true, false, true, true, false}));

    // After a save the sheet's choice decides, also against "Hide my rates" — on every export.
    ReportOptions chosen{false, true, false, true, true};
    chosen.save();
    EXPECT_EQ(ReportOptions::saved(), chosen);
    // Saving writes all five switches, so none is left to a default or to the "hide rates" setting
    // afterwards.
    EXPECT_EQ(s.reportInclude().size(), 5u);
    chosen.showRates = false;
    chosen.save();
    EXPECT_FALSE(ReportOptions::saved().showRates);
    chosen.showRates = true;
    chosen.save();
    EXPECT_TRUE(ReportOptions::saved().showRates);
}

TEST(ReportLogoTest, FitsTheImageCentredAndReportsAFailedWrite) {
    Settings::shared().resetForTesting();
    QDir().mkpath(dataDirectory());
    // A logo left by an earlier run must not pass for the one saved below.
    QFile::remove(ReportLogo::path());
    QImage wide(100, 50, QImage::Format_ARGB32);
    wide.fill(Qt::red);
    ASSERT_TRUE(ReportLogo::save(wide));
    const auto stored = ReportLogo::custom();
    ASSERT_TRUE(stored);
    // The 100 x 50 image is scaled by 2.56 to 256 x 128 and centred, so it covers rows 64 to 191.
    // Rows 20 and 240 lie in the bands, row 128 in the picture.
    EXPECT_EQ(stored->size(), QSize(256, 256));
    EXPECT_EQ(qAlpha(stored->pixel(128, 20)), 0);     // transparent band above
    EXPECT_EQ(qAlpha(stored->pixel(128, 128)), 255);  // the picture in the middle
    EXPECT_EQ(qRed(stored->pixel(128, 128)), 255);
    EXPECT_EQ(qAlpha(stored->pixel(128, 240)), 0);    // and below

    // A stored image alone is not enough; the setting decides whether the report gets a logo.
    EXPECT_FALSE(ReportLogo::forReport());  // "none" by default
    Settings::shared().setReportLogo("custom");
    EXPECT_TRUE(ReportLogo::forReport());
    Settings::shared().setReportLogo("mark");
    EXPECT_TRUE(ReportLogo::forReport());

    // A path that cannot be replaced (a folder stands there): false, not a silent success.
    QFile::remove(ReportLogo::path());
    // The file has to go first, as mkpath cannot make a folder where a file stands.
    QDir().mkpath(ReportLogo::path());
    EXPECT_FALSE(ReportLogo::save(wide));
    Settings::shared().setReportLogo("custom");
    EXPECT_FALSE(ReportLogo::forReport());
    // The folder would block any later save to the same path.
    QDir(ReportLogo::path()).removeRecursively();
}

// Outer spaces, tabs and leading # signs are dropped, but a trailing newline is refused. "+3D7BF"
// and "-00001" are six characters long, so a length check followed by a number parse that takes
// signs would let them through.
TEST(HexCodes, AcceptOnlySixDigits) {
    struct Case { const char* text; std::optional<quint32> value; };
    const Case cases[] = {
        {"3d7bff", 0x3D7BFF}, {"  #3D7BFF\t", 0x3D7BFF}, {"##3D7BFF", 0x3D7BFF}, {"#3D7BF", std::nullopt},
        {"#3D7BFFF", std::nullopt}, {"+3D7BF", std::nullopt}, {"-00001", std::nullopt}, {"#3D7BFG", std::nullopt},
        {"3D7BFF\n", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(hexValue(QString::fromUtf8(c.text)), c.value) << c.text;
    EXPECT_EQ(hexString(QColor(0x3D, 0x7B, 0xFF)), "#3D7BFF");
    // An invalid colour is written as #3D7BFF, not as black.
    EXPECT_EQ(hexString(QColor()), "#3D7BFF");
    // Small channels need their leading zero: 1, 2, 254 becomes #0102FE, while unpadded digits
    // would be too few to read back.
    EXPECT_EQ(hexValue(hexString(QColor(1, 2, 254))), 0x0102FEu);
}

}  // namespace
