#include "store/store.h"

#include "foundation/local_calendar.h"
#include "foundation/settings.h"
#include "store/cost_model.h"
#include "test_env.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <sqlite3.h>

#include <gtest/gtest.h>

namespace {

double at(int day, int h, int m = 0, double s = 0) {
    const int whole = static_cast<int>(s);
    return LocalCalendar::fromDateTime(QDateTime(QDate(2026, 3, day), QTime(h, m, whole))) + (s - whole);
}

class Csv : public ::testing::Test {
protected:
    // A file named tracker.db, so billing rounding applies as in the application.
    Csv() : store(TestEnv::freshDir(QStringLiteral("csv")) + QStringLiteral("/tracker.db")) {}
    void SetUp() override {
        Settings::shared().resetForTesting();
        Settings::shared().setIdleSeconds(30);
    }

    void tracked(const QString& project, Category c, double start, double end,
                 std::optional<QString> reason = std::nullopt) {
        const auto id = store.insertSegment(project, c, start, end);
        ASSERT_TRUE(id);
        store.closeSegment(*id, end, reason);
    }

    QStringList lines(const QString& project) {
        QString text = store.csv(project);
        EXPECT_TRUE(text.startsWith(QChar(0xFEFF)));
        EXPECT_TRUE(text.endsWith("\r\n"));
        text.remove(0, 1);
        text.chop(2);
        return text.split("\r\n");
    }

    Store store;
};

const QString kProject = QStringLiteral("Kiosk; \"Winter\" spot");

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

TEST_F(Csv, SmallProjectMatchesTheExpectedFile) {
    const auto client = store.addClient("=Acme", 60);
    store.createProject(kProject, client);
    store.setBudget(kProject, 10, 60, 0);
    PhaseQuote q;
    q.filmOn = true;
    q.filmByDay = true;
    q.filmQty = 2;
    q.filmRate = 500;
    store.setPhases(kProject, q);

    // Monday: two editing stretches joined across a screen lock, then colour after idle.
    tracked(kProject, Category::editing, at(2, 9), at(2, 9, 20), QStringLiteral("lock"));
    tracked(kProject, Category::editing, at(2, 9, 20, 10), at(2, 10), QStringLiteral("switch"));
    tracked(kProject, Category::color, at(2, 10), at(2, 10, 30), QStringLiteral("idle"));
    tracked(kProject, Category::color, at(2, 10, 30, 5), at(2, 10, 45));
    // Tuesday: a filming day and admin, added by hand.
    store.addManual(kProject, Category::filming, at(3, 8), at(3, 18), "Drone; day 1", 500, true, 1.0);
    store.addManual(kProject, Category::admin, at(3, 20), at(3, 20, 30), "=HYPERLINK(\"x\")", 0, false,
                    std::nullopt);
    // Client notes from Wednesday on; a late session runs past midnight.
    store.addRevision(kProject, "Client notes", at(4, 0));
    tracked(kProject, Category::editing, at(4, 23, 30), at(5, 0, 45), QStringLiteral("stop"));
    // Too short to count, and just long enough.
    tracked(kProject, Category::export_, at(5, 10), at(5, 10, 0, 0.4));
    tracked(kProject, Category::export_, at(5, 11), at(5, 11, 0, 0.5));

    Extra drive;
    drive.project = kProject;
    drive.kind = ExtraKind::driving;
    drive.date = at(3, 12);
    drive.amount = 36.96;
    drive.distance = 42;
    drive.distanceRate = 0.44;
    drive.returnTrip = true;
    store.saveExtra(drive);
    Extra park;
    park.project = kProject;
    park.kind = ExtraKind::parking;
    park.date = at(3, 12);
    park.note = "Antwerp; Eilandje";
    park.amount = 12.5;
    store.saveExtra(park);
    store.setNote(kProject, "Deliver by Friday\nCall Tom");

    const QByteArray actual = store.csv(kProject).toUtf8();
    QDir().mkpath(TARNVELLE_ARTIFACTS_DIR);
    QFile out(QStringLiteral(TARNVELLE_ARTIFACTS_DIR) + "/small_project.csv");
    if (out.open(QIODevice::WriteOnly)) out.write(actual);

    const QByteArray expected = readFile(QStringLiteral(TARNVELLE_FIXTURES_DIR) + "/csv/small_project.csv");
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(actual, expected);
    // A read-only copy (the export's worker reads one) counts no tallies and gives the same file.
    const std::unique_ptr<Store> copy = store.readCopy();
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->csv(kProject).toUtf8(), expected);
}

// The export's worker reads a copy of the store that counts no tallies: it prices the seconds
// up to now from the rows it writes, and comes to the store's own figures.
TEST_F(Csv, ACopyPricesTheSecondsUpToNowAsTheStoreDoes) {
    const double now = at(5, 12);
    store.setClock([now] { return now; });
    store.setBudget("Steps", 0, 1000, 0);
    // Fractional stretches in two tasks, a sliver too short to be listed, one that runs on past
    // now, a planned day after it and a row whose task no version knows.
    tracked("Steps", Category::editing, at(2, 8), at(2, 8) + 3599.7);
    tracked("Steps", Category::editing, at(3, 8), at(3, 8) + 0.4);
    tracked("Steps", Category::color, at(4, 8), at(4, 8) + 1800.35);
    tracked("Steps", Category::color, at(4, 9), at(4, 9) + 1800.35);
    tracked("Steps", Category::editing, now - 700.25, now + 5000);
    store.addManual("Steps", Category::admin, at(6, 8), at(6, 18), "", 0, false, std::nullopt);
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open_v2(store.path().toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        const QByteArray sql = QStringLiteral("INSERT INTO segments(project, category, start, end) "
                                              "VALUES ('Steps', 'Juggling', %1, %2)")
                                   .arg(at(3, 9), 0, 'f', 3)
                                   .arg(at(3, 9) + 7200, 0, 'f', 3)
                                   .toUtf8();
        EXPECT_EQ(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close_v2(db);
    }

    const QString own = store.csv("Steps");
    const QStringList l = own.split("\r\n");
    // 3599.7 + 0.4 + 701.25 (up to a second after now) + 2 × 1800.35 seconds: two steps.
    EXPECT_TRUE(l.contains("Post-production;0,00;2,20;2,00;hours;1000,00;0,00;2000,00")) << qPrintable(own);
    const std::unique_ptr<Store> copy = store.readCopy();
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->csv("Steps"), own);
}

TEST_F(Csv, ProjectWithoutAnything) {
    const QStringList l = lines("Nothing");
    ASSERT_EQ(l.size(), 11);
    EXPECT_EQ(l[0], "Project;Revision;Date;Start;End;Phase;Category;Worked;Seconds;Breaks;Ended by;Added by hand;Note");
    EXPECT_EQ(l[1], "");
    EXPECT_EQ(l[2], "Nothing;All;;;;;Total Pre-production;0:00:00;0");
    EXPECT_EQ(l[9], "Nothing;All;;;;;Total Admin;0:00:00;0");
    EXPECT_EQ(l[10], "Nothing;All;;;;;Total;0:00:00;0");

    // A rate on the record brings the cost section.
    store.setBudget("Rated", 0, 50, 0);
    const QStringList rated = lines("Rated");
    ASSERT_GT(rated.size(), 14);
    EXPECT_EQ(rated[12], "Phase;Quoted;Used;Billed;Unit;Rate;Quoted amount;Billed amount");
    EXPECT_EQ(rated[13], "Post-production;0,00;0,00;0,00;hours;50,00;0,00;0,00");
    EXPECT_EQ(rated[14], "Total to charge;;;;;;0,00;0,00");
    EXPECT_EQ(rated[15], "Currency;EUR");
}

TEST_F(Csv, SessionsJoinOnlyWithinTheIdleThreshold) {
    Settings::shared().setIdleSeconds(30);
    // 10 s apart, the first ended by a task change: two rows.
    tracked("A", Category::editing, at(2, 9), at(2, 9, 10), QStringLiteral("switch"));
    tracked("A", Category::editing, at(2, 9, 10, 10), at(2, 9, 20));
    // 40 s apart: two rows; 10 s apart after a lock: one row with the gap as a break.
    tracked("A", Category::editing, at(2, 10), at(2, 10, 10), QStringLiteral("lock"));
    tracked("A", Category::editing, at(2, 10, 10, 40), at(2, 10, 20), QStringLiteral("lock"));
    tracked("A", Category::editing, at(2, 10, 20, 10), at(2, 10, 30), QStringLiteral("pause"));
    // Hand-added entries are never joined, not even with each other.
    store.addManual("A", Category::admin, at(2, 11), at(2, 11, 10), "", 0, false, std::nullopt);
    store.addManual("A", Category::admin, at(2, 11, 10), at(2, 11, 20), "", 0, false, std::nullopt);

    const QStringList l = lines("A");
    QStringList rows;
    for (const QString& line : l)
        if (line.startsWith("A;Original;2026")) rows << line;
    ASSERT_EQ(rows.size(), 6);
    EXPECT_EQ(rows[0], "A;Original;2026-03-02;09:00:00;09:10:00;Post-production;Editing;0:10:00;600;;Task change;;");
    EXPECT_EQ(rows[1], "A;Original;2026-03-02;09:10:10;09:20:00;Post-production;Editing;0:09:50;590;;;;");
    EXPECT_EQ(rows[2], "A;Original;2026-03-02;10:00:00;10:10:00;Post-production;Editing;0:10:00;600;;;;");
    EXPECT_EQ(rows[3], "A;Original;2026-03-02;10:10:40;10:30:00;Post-production;Editing;0:19:10;1150;0:00:10;Pause;;");
    EXPECT_EQ(rows[4], "A;Original;2026-03-02;11:00:00;11:10:00;Post-production;Admin;0:10:00;600;;;yes;");
    EXPECT_EQ(rows[5], "A;Original;2026-03-02;11:10:00;11:20:00;Post-production;Admin;0:10:00;600;;;yes;");
}

TEST_F(Csv, CostPricesFilmingWithTheBilledDays) {
    PhaseQuote q;
    q.filmOn = true;
    q.filmByDay = true;
    q.filmRate = 400;
    q.postOn = false;
    store.setPhases("Shoot", q);
    // Ten hours on a filming day billed as one day.
    store.addManual("Shoot", Category::filming, at(3, 8), at(3, 18), "", 400, true, 1.0);

    const auto info = store.projectInfo("Shoot");
    const ProjectCost app(info, store.projectTotals("Shoot", 0, 1e12), store.projectFilmDays("Shoot"));
    EXPECT_DOUBLE_EQ(app.totalToCharge(), 400);

    const QStringList l = lines("Shoot");
    EXPECT_TRUE(l.contains("Filming;0,00;1,00;1,00;days;400,00;0,00;400,00"));
    EXPECT_TRUE(l.contains("Total to charge;;;;;;0,00;400,00"));
}

TEST_F(Csv, HostileTextStaysInItsField) {
    const QString name = QStringLiteral("=cmd|' /C calc'!A0");
    store.addManual(name, Category::admin, at(2, 9), at(2, 10), "line one\nline \"two\"", 0, false, std::nullopt);
    store.setNote(name, "@SUM(1)");
    const QString text = store.csv(name);
    EXPECT_TRUE(text.contains("\r\n'=cmd|' /C calc'!A0;Original;2026-03-02;09:00:00;10:00:00;"
                              "Post-production;Admin;1:00:00;3600;;;yes;\"line one\nline \"\"two\"\"\"\r\n"));
    EXPECT_TRUE(text.endsWith("\r\nNotes;'@SUM(1)\r\n"));
}

TEST_F(Csv, CutAtLocalMidnightOnAShortDay) {
    // Europe/Berlin moves its clocks forward at 02:00 on 29 March 2026.
    const double start = LocalCalendar::fromDateTime(QDateTime(QDate(2026, 3, 28), QTime(23, 0)));
    const double end = LocalCalendar::fromDateTime(QDateTime(QDate(2026, 3, 29), QTime(4, 0)));
    tracked("Night", Category::color, start, end, QStringLiteral("pause"));
    const QStringList l = lines("Night");
    EXPECT_TRUE(l.contains("2026-03-28;1:00:00;1:00:00"));
    EXPECT_TRUE(l.contains("2026-03-29;3:00:00;3:00:00"));
    EXPECT_TRUE(l.contains("Night;Original;2026-03-28;23:00:00;00:00:00;Post-production;Color;1:00:00;3600;;;;"));
    EXPECT_TRUE(l.contains("Night;Original;2026-03-29;00:00:00;04:00:00;Post-production;Color;3:00:00;10800;;Pause;;"));
}

TEST_F(Csv, StartAndEndTimesAreTheLocalClockOnEveryKindOfDay) {
    const auto local = [](int y, int mo, int d, int h, int mi, int s = 0) {
        return LocalCalendar::fromDateTime(QDateTime(QDate(y, mo, d), QTime(h, mi, s)));
    };
    struct Span { double start, end; };
    const Span spans[] = {
        {local(2026, 3, 10, 9, 15, 30) + 0.25, local(2026, 3, 10, 10, 15, 30) + 0.75},
        {local(2026, 3, 10, 22, 59, 59) + 0.9995, local(2026, 3, 10, 23, 59, 59) + 0.9999},  // just before midnight
        {local(2026, 3, 29, 1, 59, 59) + 0.5, local(2026, 3, 29, 3, 30)},  // across the hour skipped in spring
        {local(2026, 10, 25, 1, 45), local(2026, 10, 25, 1, 45) + 3600},   // up to 02:45 in summer time
        {local(2026, 10, 25, 1, 45) + 5400, local(2026, 10, 25, 1, 45) + 9000.5},  // from 02:15 repeated
        {local(2026, 10, 26, 0, 0) + 0.0004, local(2026, 10, 26, 0, 10)},
    };
    for (const Span& span : spans) tracked("Clock", Category::editing, span.start, span.end, QStringLiteral("pause"));
    const QStringList l = lines("Clock");
    const auto text = [](double t, const char* format) {
        return LocalCalendar::toDateTime(t).toString(QString::fromLatin1(format));
    };
    for (const Span& span : spans) {
        const QString expected = QStringLiteral("Clock;Original;%1;%2;%3;").arg(text(span.start, "yyyy-MM-dd"),
                                                                                text(span.start, "HH:mm:ss"),
                                                                                text(span.end, "HH:mm:ss"));
        EXPECT_EQ(std::count_if(l.begin(), l.end(), [&](const QString& line) { return line.startsWith(expected); }), 1)
            << qPrintable(expected);
    }
    EXPECT_EQ(std::count_if(l.begin(), l.end(), [](const QString& line) { return line.startsWith("Clock;Original;"); }),
              6);
}

TEST_F(Csv, RowEndingFarInTheFutureIsCutLikeTheOtherDayWalks) {
    // A damaged row that claims to run for thousands of years.
    tracked("Broken", Category::editing, at(2, 9), at(2, 9) + 1e12);
    const QStringList l = lines("Broken");
    const auto sessions = std::count_if(l.begin(), l.end(), [](const QString& line) {
        return line.startsWith("Broken;Original;") && line.contains(";Post-production;Editing;");
    });
    EXPECT_EQ(sessions, 366);
}

TEST_F(Csv, LongRealRowsExportWhole) {
    // 2,000 hours in one row (about 83 days): every day of it counts.
    tracked("Marathon", Category::editing, at(2, 9), at(2, 9) + 2000.0 * 3600);
    const QStringList l = lines("Marathon");
    EXPECT_TRUE(l.contains("Marathon;All;;;;;Total Editing;2000:00:00;7200000"));
    EXPECT_TRUE(l.contains("Marathon;All;;;;;Total;2000:00:00;7200000"));
}

// The cost section prices the same seconds the billing factor was taken from, so hours billed
// in whole steps cost exactly steps × rate, as the application shows them.
TEST_F(Csv, BilledAmountIsWholeStepsTimesTheRate) {
    struct Case {
        const char* name;
        std::vector<double> editing;  // lengths of editing rows
        double color;                 // one colour row
        const char* billed;
    } cases[] = {
        {"Hour and a sliver", {3600}, 0.4, "1000,00"},
        {"Half seconds", {1800.5, 1800.4}, 0.6, "1000,00"},
        {"Two steps", {3600.4, 1000.3}, 0.45, "2000,00"},
        {"Within the grace", {4499.6}, 0.3, "1000,00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromLatin1(c.name);
        store.setBudget(name, 0, 1000, 0);
        double t = at(2, 8);
        for (double secs : c.editing) {
            tracked(name, Category::editing, t, t + secs);
            t += secs + 600;
        }
        tracked(name, Category::color, t, t + c.color);
        const QStringList l = lines(name);
        const QString billed = QString::fromLatin1(c.billed);
        const auto post = std::find_if(l.begin(), l.end(),
                                       [](const QString& line) { return line.startsWith("Post-production;"); });
        ASSERT_NE(post, l.end());
        EXPECT_TRUE(post->endsWith(";" + billed)) << post->toStdString();
        EXPECT_TRUE(l.contains("Total to charge;;;;;;0,00;" + billed));
        const ProjectCost app(store.projectInfo(name), store.projectTotals(name, 0, 1e12));
        EXPECT_EQ(QString::asprintf("%.2f", app.totalToCharge()).replace('.', ','), billed);
    }
}

TEST_F(Csv, LongNotesOnManyDaysAreWrittenWhole) {
    // Lines far longer than a usual log's, and a day summary of many days before them.
    const QString note = QString(400, QChar(u'\u00E9')) + QStringLiteral("; end");
    for (int day = 0; day < 120; ++day) {
        const double start = LocalCalendar::addDays(at(2, 9), day);
        store.addManual("Notes", Category::admin, start, start + 600, note, 0, false, std::nullopt);
    }
    const QStringList l = lines("Notes");
    const QString field = "\"" + note + "\"";
    EXPECT_EQ(l.filter(QRegularExpression("^Notes;Original;\\d{4}-\\d\\d-\\d\\d;09:00:00;09:10:00;.*;yes;" +
                                          QRegularExpression::escape(field) + "$"))
                  .size(),
              120);
    EXPECT_EQ(l.filter(QRegularExpression("^\\d{4}-\\d\\d-\\d\\d;0:10:00;0:10:00$")).size(), 120);
    EXPECT_TRUE(l.contains("Notes;All;;;;;Total;20:00:00;72000"));
}
