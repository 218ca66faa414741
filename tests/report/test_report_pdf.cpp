#include "report/report_data.h"
#include "report/report_pdf.h"

#include "foundation/local_calendar.h"
#include "foundation/money.h"
#include "foundation/money_cents.h"
#include "foundation/settings.h"
#include "store/store.h"
#include "test_env.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

double at(int y, int mo, int d, int h, int mi = 0) {
    return LocalCalendar::fromDateTime(QDateTime(QDate(y, mo, d), QTime(h, mi)));
}

ReportDay day(double start, std::map<Category, double> cats) { return ReportDay{start, std::move(cats)}; }

// Runs a poppler tool on a file; empty when the tool is missing.
QString poppler(const QString& tool, const QStringList& args) {
    if (QStandardPaths::findExecutable(tool).isEmpty()) return {};
    QProcess p;
    p.start(tool, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString artifacts() {
    const QString dir = QStringLiteral(TARNVELLE_ARTIFACTS_DIR "/report");
    QDir().mkpath(dir);
    return dir;
}

// The text without any white space: captions are drawn with letter spacing and figures digit by
// digit, which pdftotext reads back with spaces in between.
QString squash(QString text) {
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    return text;
}

// Writes the PDF, renders its pages as PNGs for a person to look at, and gives its text.
QString exportText(const QByteArray& pdf, const QString& name) {
    const QString path = artifacts() + QLatin1Char('/') + name + QStringLiteral(".pdf");
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(pdf);
    f.close();
    if (!QStandardPaths::findExecutable("pdftoppm").isEmpty())
        QProcess::execute("pdftoppm", {"-png", "-r", "110", path, artifacts() + QLatin1Char('/') + name});
    return squash(poppler("pdftotext", {"-layout", path, "-"}));
}

TEST(DayLog, FitsDaysThenWeeksThenTheMostRecentWeeks) {
    ReportData d;
    for (int i = 0; i < 3; ++i) d.days.push_back(day(at(2026, 3, 2 + i, 0), {{Category::editing, 3600}}));
    d.dayCount = 3;
    EXPECT_TRUE(ReportPDF::dayLogLayout(d, 705, ReportPDF::dayLogEnd).drawn);
    EXPECT_FALSE(ReportPDF::dayLogLayout(d, 705, ReportPDF::dayLogEnd).weekMode);
    EXPECT_FALSE(ReportPDF::dayLogLayout(d, 706, ReportPDF::dayLogEnd).drawn);

    // Monday to Friday of one week with room for three rows: one week row.
    d.days.clear();
    for (int i = 0; i < 5; ++i) d.days.push_back(day(at(2026, 3, 2 + i, 0), {{Category::editing, 3600}}));
    d.dayCount = 5;
    ReportPDF::LogLayout l = ReportPDF::dayLogLayout(d, 705, ReportPDF::dayLogEnd);
    ASSERT_TRUE(l.weekMode);
    ASSERT_EQ(l.rows.size(), 1u);
    EXPECT_EQ(l.rows[0].label, "Week of 2 Mar");
    EXPECT_EQ(l.rows[0].detail, "\u00B7 5 days");
    EXPECT_EQ(l.allWeeks, 1);

    // Twelve weeks with room for five rows: the last four and a note on the other eight.
    d.days.clear();
    for (int w = 0; w < 12; ++w) d.days.push_back(day(LocalCalendar::addDays(at(2026, 1, 5, 0), 7 * w), {{Category::color, 600}}));
    d.dayCount = 12;
    l = ReportPDF::dayLogLayout(d, ReportPDF::dayLogEnd - 97, ReportPDF::dayLogEnd);
    ASSERT_TRUE(l.weekMode);
    EXPECT_EQ(l.rows.size(), 4u);
    EXPECT_EQ(l.leftOut, 8);
    EXPECT_EQ(l.allWeeks, 12);
    EXPECT_EQ(l.rows.back().label, "Week of 23 Mar");
}

TEST(DayLog, WeeksStartOnMondayAcrossDaylightSaving) {
    // 29 March 2026 (a Sunday) is the 23-hour day in Berlin: it still belongs to the week of the
    // 23rd, and the next day opens the week of the 30th.
    const std::vector<ReportDay> days = {
        day(at(2026, 3, 23, 0), {{Category::editing, 3600}}),
        day(at(2026, 3, 29, 0), {{Category::editing, 1800}, {Category::audio, 600}}),
        day(at(2026, 3, 30, 0), {{Category::admin, 60}}),
    };
    const auto rows = ReportPDF::weekRows(days);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].label, "Week of 23 Mar");
    EXPECT_EQ(rows[0].detail, "\u00B7 2 days");
    EXPECT_DOUBLE_EQ(rows[0].total, 6000);
    ASSERT_EQ(rows[0].segments.size(), 2u);
    EXPECT_EQ(rows[0].segments[0].first, Category::editing);  // task order, not size order
    EXPECT_EQ(rows[1].label, "Week of 30 Mar");
    EXPECT_EQ(rows[1].detail, "\u00B7 1 day");
}

TEST(SplitBox, HeightFollowsTasksAndRevisions) {
    ReportData d;
    ReportOptions o;
    int i = 0;
    for (Category c : Categories::allCases)
        if (i++ < 7) d.cats[c] = 600;
    EXPECT_DOUBLE_EQ(ReportPDF::splitBoxHeight(d, o), 125);
    d.cats = {{Category::editing, 7200}, {Category::color, 59}};
    EXPECT_DOUBLE_EQ(ReportPDF::splitBoxHeight(d, o), 104);
    d.cats[Category::color] = 3600;
    for (int r = 0; r < 4; ++r) d.revisions.push_back(RevisionStat{QString::number(r), {}, QString("R%1").arg(r), {}, {{Category::editing, 900}}, r == 3});
    EXPECT_DOUBLE_EQ(ReportPDF::splitBoxHeight(d, o), 104);  // max(2, 4 + 1) lines
    o.revisions = false;
    EXPECT_FALSE(ReportPDF::showsSplitBox(d, ReportOptions{true, false, false, true, true}));
    EXPECT_TRUE(ReportPDF::showsSplitBox(d, ReportOptions{true, false, true, true, true}));
}

class ReportExport : public ::testing::Test {
protected:
    ReportExport() : store(TestEnv::freshDir(QStringLiteral("pdf")) + QStringLiteral("/tracker.db")) {}
    void SetUp() override {
        Settings::shared().resetForTesting();
        Settings::shared().setReportName("Mara Lind Post");
        Settings::shared().setReportAccent("#13864A");
    }
    // A project with phases, a quote, by-day filming, extras, revisions and a client.
    void fixture(const QString& p) {
        const auto client = store.addClient("Northlight Studio", 85);
        store.createProject(p, client);
        store.setBudget(p, 0, 85, 0);
        PhaseQuote q;
        q.preOn = true; q.preHours = 4; q.preRate = 60;
        q.filmOn = true; q.filmByDay = true; q.filmQty = 2; q.filmRate = 450;
        q.postOn = true;
        store.setPhases(p, q);
        store.insertSegment(p, Category::editing, at(2026, 5, 4, 9), at(2026, 5, 4, 15));
        store.insertSegment(p, Category::color, at(2026, 5, 5, 9), at(2026, 5, 5, 11, 30));
        store.insertSegment(p, Category::audio, at(2026, 5, 6, 10), at(2026, 5, 6, 11));
        store.addManual(p, Category::preprod, at(2026, 5, 1, 9), at(2026, 5, 1, 12), "Script", 0, false, std::nullopt);
        store.addRevision(p, "Client notes", at(2026, 5, 7, 8));
        store.insertSegment(p, Category::editing, at(2026, 5, 7, 9), at(2026, 5, 7, 11));
        Extra drive;
        drive.project = p; drive.kind = ExtraKind::driving; drive.date = at(2026, 5, 4, 12);
        drive.amount = 35.2; drive.distance = 40; drive.distanceRate = 0.44; drive.returnTrip = true;
        store.saveExtra(drive);
        Extra park = drive;
        park.kind = ExtraKind::parking; park.amount = 12; park.distance = 0; park.distanceRate = 0; park.returnTrip = false;
        store.saveExtra(park);
    }
    Store store;
    const double now = at(2026, 6, 15, 12);
};

TEST_F(ReportExport, TheOverviewShowsTheCostModelsFigures) {
    fixture("Harbour Lights");
    const ReportData d = reportData(store, "Harbour Lights", now);
    const auto pdf = ReportPDF::data(d, ReportOptions{}, now);
    ASSERT_TRUE(pdf);
    EXPECT_TRUE(pdf->startsWith("%PDF"));
    const QString text = exportText(*pdf, "overview");
    if (text.isEmpty()) GTEST_SKIP() << "pdftotext is not installed";
    for (const QString& s : {QString("Harbour Lights"), QString("Northlight Studio"), QString("Mara Lind Post"),
                             QString("PROJECT OVERVIEW"), QString("15 Jun 2026"), QString("TOTAL TO CHARGE"),
                             QString("excl. VAT"), QString("WHAT IT COST"), QString("TRACKED"), QString("BILLED"),
                             QString("Post-production"), QString("Pre-production"), QString("Driving"),
                             QString("Parking"), QString("WHERE THE TIME WENT"), QString("REVISIONS"),
                             QString("DAY BY DAY"), QString("5 days worked"), QString("Page 1 of 1"),
                             QString("overview, not an invoice")})
        EXPECT_TRUE(text.contains(squash(s))) << s.toStdString();
    // The total box and the closing line carry the cost model's figure, extras included.
    EXPECT_GE(text.count(squash(money(d.cost.totalToCharge()))), 2) << text.toStdString();
    EXPECT_DOUBLE_EQ(d.cost.totalToCharge(), d.cost.usedMoney() + 47.2);
    EXPECT_TRUE(text.contains(squash(money(d.cost.usedMoney()))));
    EXPECT_TRUE(text.contains("80km") || text.contains("80mi"));  // 40 each way

    const QString info = poppler("pdfinfo", {artifacts() + "/overview.pdf"});
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+1\\b")));
    EXPECT_TRUE(info.contains(QRegularExpression("Page size:\\s+595(\\.\\d+)? x 84[12]"))) << info.toStdString();
    EXPECT_TRUE(poppler("pdffonts", {artifacts() + "/overview.pdf"}).contains("Inter"));
}

TEST_F(ReportExport, SwitchesHideRatesAndExtras) {
    fixture("Quiet Rates");
    const ReportData d = reportData(store, "Quiet Rates", now);
    const auto pdf = ReportPDF::data(d, ReportOptions{false, false, false, false, false}, now);
    ASSERT_TRUE(pdf);
    const QString text = exportText(*pdf, "no-rates-no-extras");
    if (text.isEmpty()) GTEST_SKIP() << "pdftotext is not installed";
    EXPECT_FALSE(text.contains("BILLED"));
    EXPECT_FALSE(text.contains("/h"));
    EXPECT_FALSE(text.contains("Parking"));
    EXPECT_FALSE(text.contains("DAY BY DAY"));
    EXPECT_FALSE(text.contains("WHERE THE TIME WENT"));
    EXPECT_FALSE(text.contains(squash(money(d.cost.totalToCharge()))));
    EXPECT_GE(text.count(squash(money(d.cost.usedMoney()))), 2);
}

// The overview is one page whatever the project holds: what does not fit above the footer is
// left out, the day log first, then the split box; the cost section is always there.
TEST_F(ReportExport, WhatDoesNotFitIsLeftOutOfTheOnePage) {
    // A title over three lines, every kind of extra and a split box of eight tasks leave too
    // little room for the day log.
    const QString p = "A very long project name for the spring campaign of the northern harbour festival, "
                      "with every cut the client asked for";
    fixture(p);
    for (ExtraKind k : {ExtraKind::travel, ExtraKind::gear, ExtraKind::other}) {
        Extra e;
        e.project = p; e.kind = k; e.date = at(2026, 5, 8, 12); e.amount = 20;
        store.saveExtra(e);
    }
    int i = 0;
    for (Category c : Categories::allCases) store.insertSegment(p, c, at(2026, 5, 20 + i, 9), at(2026, 5, 20 + i, 10)), ++i;
    ReportData d = reportData(store, p, now);
    auto pdf = ReportPDF::data(d, ReportOptions{}, now);
    ASSERT_TRUE(pdf);
    QString text = exportText(*pdf, "overflow");
    if (text.isEmpty()) GTEST_SKIP() << "pdftotext is not installed";
    EXPECT_TRUE(poppler("pdfinfo", {artifacts() + "/overflow.pdf"}).contains(QRegularExpression("Pages:\\s+1\\b")));
    EXPECT_TRUE(text.contains("Page1of1"));
    EXPECT_FALSE(text.contains("DAYBYDAY"));
    EXPECT_FALSE(text.contains("WEEKBYWEEK"));
    EXPECT_TRUE(text.contains("WHERETHETIMEWENT"));
    EXPECT_TRUE(text.contains("Totaltocharge"));
    // What was left out is said on the page, in one line.
    EXPECT_TRUE(text.contains(squash("Left out to keep to one page: Day by day"))) << text.toStdString();

    // Thirty revisions make a split box taller than the space left: it is left out, and the
    // day log takes the space it leaves, week by week.
    for (int r = 0; r < 30; ++r) {
        store.addRevision(p, QString("Round %1").arg(r + 1), at(2026, 6, 1 + r % 10, 8 + r / 10));
        store.insertSegment(p, Category::editing, at(2026, 6, 1 + r % 10, 8 + r / 10, 5),
                            at(2026, 6, 1 + r % 10, 8 + r / 10, 20));
    }
    d = reportData(store, p, now);
    ASSERT_GT(ReportPDF::splitBoxHeight(d, ReportOptions{}), 400);
    pdf = ReportPDF::data(d, ReportOptions{}, now);
    ASSERT_TRUE(pdf);
    text = exportText(*pdf, "overflow-revisions");
    EXPECT_TRUE(poppler("pdfinfo", {artifacts() + "/overflow-revisions.pdf"})
                    .contains(QRegularExpression("Pages:\\s+1\\b")));
    EXPECT_TRUE(text.contains("Page1of1"));
    EXPECT_FALSE(text.contains("WHERETHETIMEWENT"));
    EXPECT_FALSE(text.contains("REVISIONS"));
    EXPECT_TRUE(text.contains("WEEKBYWEEK"));
    EXPECT_TRUE(text.contains("Totaltocharge"));
    EXPECT_TRUE(text.contains("overview,notaninvoice"));
    EXPECT_TRUE(text.contains(squash("Left out to keep to one page: Where the time went"))) << text.toStdString();
    EXPECT_FALSE(text.contains(squash("Day by day")));

    // A short title and no extras leave room again: the box and a week-by-week log come back.
    const QString q = "Short";
    store.insertSegment(q, Category::editing, at(2026, 5, 4, 9), at(2026, 5, 4, 12));
    for (int w = 0; w < 30; ++w)
        store.insertSegment(q, Category::color, LocalCalendar::addDays(at(2026, 1, 5, 9), w), LocalCalendar::addDays(at(2026, 1, 5, 10), w));
    d = reportData(store, q, now);
    pdf = ReportPDF::data(d, ReportOptions{}, now);
    ASSERT_TRUE(pdf);
    text = exportText(*pdf, "fits");
    EXPECT_TRUE(text.contains("WHERETHETIMEWENT"));
    EXPECT_TRUE(text.contains("WEEKBYWEEK"));
    EXPECT_TRUE(text.contains("Page1of1"));
    EXPECT_FALSE(text.contains("Leftout"));
}

// The closing line's parts add up to the total printed beside them: where whole units would
// not (€969 + €328 over €1,298), the total and its parts are written to the cent, in the total
// box, the card totals and the closing line alike.
TEST_F(ReportExport, TheTotalsPartsAddUpAsPrinted) {
    struct Case {
        QString project;
        double workSeconds;  // editing at 100 an hour, not rounded
        double extra;
        bool cents;
    };
    for (const Case& c : {Case{"Weissraum", 34898.4, 328.4, true}, Case{"Kessler", 34884, 328.4, false},
                          Case{"Small", 1800, 20.25, false}}) {
        store.createProject(c.project, std::nullopt);
        store.setBudget(c.project, 0, 100, 0);
        store.setRoundMode(c.project, 0);
        store.insertSegment(c.project, Category::editing, at(2026, 5, 4, 0), at(2026, 5, 4, 0) + c.workSeconds);
        Extra e;
        e.project = c.project; e.kind = ExtraKind::other; e.date = at(2026, 5, 4, 12); e.amount = c.extra;
        store.saveExtra(e);
        const ReportData d = reportData(store, c.project, now);
        const double work = d.cost.usedMoney();
        ASSERT_NEAR(work, c.workSeconds / 36, 1e-6);
        EXPECT_EQ(ReportPDF::totalInCents(d, ReportOptions{}), c.cents) << c.project.toStdString();
        EXPECT_FALSE(ReportPDF::totalInCents(d, ReportOptions{true, true, true, false, true}));  // no extras
        const auto pdf = ReportPDF::data(d, ReportOptions{}, now);
        ASSERT_TRUE(pdf);
        QString text = exportText(*pdf, "parts-" + c.project);
        if (text.isEmpty()) GTEST_SKIP() << "pdftotext is not installed";
        const auto written = [&](double amount) { return c.cents ? moneyCents(amount) : money(amount); };
        // pdftotext reads the plus sign back as nothing.
        EXPECT_TRUE(text.remove('+').contains(squash("project work " + written(work) + " extras " + written(c.extra))))
            << text.toStdString();
        EXPECT_GE(text.count(squash(written(work + c.extra))), 2) << text.toStdString();  // box and closing line
    }
}

}  // namespace
