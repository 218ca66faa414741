/*
 * Pins the helpers that format and parse text, using tables of input and expected output:
 * durations, dates, typed numbers, notes, CSV fields and file names. Loops walk the tables and
 * print the input on a failure, so a new case is usually one more row. The duration parsers return
 * an optional in which none means refused; parseDuration and parseHoursDuration stop at 31,536,000
 * seconds, which is 365 days. The date texts also depend on the local time zone, and in one check
 * on the current clock.
 */
#include "foundation/durations.h"
#include "foundation/local_calendar.h"
#include "foundation/numbers.h"
#include "foundation/text_helpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using Opt = std::optional<qint64>;
const Opt none = std::nullopt;

QString u(const char* text) { return QString::fromUtf8(text); }

// Uses the machine's own time zone, because lastEditedText names days by the local calendar. The
// result counts in seconds since the epoch.
double at(int y, int m, int d, int h = 0, int min = 0) {
    return LocalCalendar::fromDateTime(QDateTime(QDate(y, m, d), QTime(h, min), Qt::LocalTime));
}

}  // namespace

TEST(DurationTexts, FmtHM) {
    // Seconds are rounded first and minutes are then cut: 59.5 becomes 60 and reads 1m, while 119
    // stays 1m. Rounding first also keeps 3599.6 from reading 59m. Whatever rounds to zero, is
    // negative or is not a number shows the dash.
    const std::pair<double, const char*> cases[] = {
        {0, "–"},         {0.4, "–"},      {-30, "–"},          {0.5, "1s"},
        {45, "45s"},      {59.4, "59s"},   {59.5, "1m"},        {119, "1m"},
        {725, "12m"},     {3599.4, "59m"}, {3599.6, "1h 00m"},  {3900, "1h 05m"},
        {90061, "25h 01m"}, {std::nan(""), "–"},
    };
    for (const auto& [seconds, text] : cases) EXPECT_EQ(fmtHM(seconds), u(text)) << seconds;
}

// In a sentence nothing counted is a figure ("stays at 0s"); anything else reads as fmtHM.
TEST(DurationTexts, FmtHMFigure) {
    const std::pair<double, const char*> cases[] = {
        {0, "0s"}, {0.4, "0s"}, {-30, "0s"}, {std::nan(""), "0s"}, {0.5, "1s"}, {25, "25s"}, {3900, "1h 05m"},
    };
    for (const auto& [seconds, text] : cases) EXPECT_EQ(fmtHMFigure(seconds), u(text)) << seconds;
}

TEST(DurationTexts, FmtHMS) {
    // Unlike fmtHM this cuts fractions, so a running clock at 59.9 still shows 59. Hours are not
    // folded into days: 90061 is 25 × 3600 + 61.
    const std::pair<double, const char*> cases[] = {
        {59.9, "0:00:59"}, {-5, "0:00:00"},       {90061, "25:01:01"},
        {0, "0:00:00"},    {3600, "1:00:00"},      {std::nan(""), "0:00:00"},
        {360000, "100:00:00"},
    };
    for (const auto& [seconds, text] : cases) EXPECT_EQ(fmtHMS(seconds), u(text)) << seconds;
}

TEST(DurationTexts, FmtShort) {
    // Takes whole seconds and keeps the sign, so -5 is shown and not clamped. Minutes after an
    // hour are not padded, and from one hour on the seconds are left out.
    const std::pair<qint64, const char*> cases[] = {
        {0, "0s"},      {45, "45s"},      {59, "59s"},      {-5, "-5s"},    {60, "1m"},
        {90, "1m 30s"}, {3599, "59m 59s"}, {3600, "1h 0m"}, {8100, "2h 15m"},
    };
    for (const auto& [seconds, text] : cases) EXPECT_EQ(fmtShort(seconds), u(text)) << seconds;
}

TEST(DurationTexts, CategoryLine) {
    const std::map<Category, double> seconds{
        {Category::editing, 3725}, {Category::color, 0.5}, {Category::admin, 600}};
    // 3725 seconds is 1h 02m 05s, and the seconds fall away. The half second of color is left out
    // altogether, although fmtHM alone would round it to 1s: a category needs at least one full
    // second.
    EXPECT_EQ(categoryLine(seconds), u("Editing 1h 02m   ·   Admin 10m"));
    EXPECT_EQ(categoryLine(seconds, u(", ")), u("Editing 1h 02m, Admin 10m"));
    EXPECT_EQ(categoryLine({{Category::audio, 0.9}}), QString());
    EXPECT_EQ(categoryLine({}), QString());
    // Task order, not insertion order.
    EXPECT_EQ(categoryLine({{Category::admin, 60}, {Category::preprod, 1}}, u("|")),
              u("Pre-production 1s|Admin 1m"));
}

TEST(DurationTexts, LastEditedText) {
    // The calendar day decides, not the hours passed: midnight of the same day is Today, and 23:59
    // the evening before is Yesterday. Older moments show the date, with the year only when it
    // differs from the current one.
    const double now = at(2026, 12, 15, 18, 0);
    EXPECT_EQ(lastEditedText(at(2026, 12, 15, 9, 5), now), u("Today 09:05"));
    EXPECT_EQ(lastEditedText(at(2026, 12, 15, 0, 0), now), u("Today 00:00"));
    EXPECT_EQ(lastEditedText(at(2026, 12, 14, 23, 59), now), u("Yesterday 23:59"));
    EXPECT_EQ(lastEditedText(at(2026, 12, 13, 12, 0), now), u("13 Dec"));
    EXPECT_EQ(lastEditedText(at(2026, 1, 1, 12, 0), now), u("1 Jan"));
    EXPECT_EQ(lastEditedText(at(2024, 3, 3, 12, 0), now), u("3 Mar 2024"));
    // The day before today across the change to summer time.
    EXPECT_EQ(lastEditedText(at(2026, 3, 29, 0, 30), at(2026, 3, 30, 0, 10)), u("Yesterday 00:30"));
    // Without an injected clock it reads the current time.
    EXPECT_TRUE(lastEditedText(static_cast<double>(QDateTime::currentSecsSinceEpoch()))
                    .startsWith(u("Today ")));
}

TEST(DurationTexts, HoursAndDays) {
    EXPECT_EQ(fmtHours(8), u("8h"));
    EXPECT_EQ(fmtHours(1.5), u("1.5h"));
    EXPECT_EQ(fmtHours(0), u("0h"));
    // 2.25 is exact in binary, so this is a true tie, and it goes to the even digit 2 instead of
    // up to 2.3.
    EXPECT_EQ(fmtHours(2.25), u("2.2h"));  // printf rounding of the binary value

    const std::pair<double, const char*> days[] = {
        {0.5, "½ day"}, {1, "1 day"}, {3, "3 days"}, {1.5, "1.5 days"}, {0, "0 days"},
    };
    for (const auto& [d, text] : days) EXPECT_EQ(fmtDays(d), u(text)) << d;

    // Billed days go to the nearest half, with a tie going up: 1.25 lies midway between 1 and 1½
    // and becomes 1½.
    const std::pair<double, const char*> billed[] = {
        {0.5, "½ day"}, {1, "1 day"},       {1.5, "1½ days"}, {2, "2 days"},
        {1.25, "1½ days"}, {1.2, "1 days"}, {0, "0 days"},
    };
    for (const auto& [d, text] : billed) EXPECT_EQ(fmtBilledDays(d), u(text)) << d;
}

TEST(DurationParsing, DurationSeconds) {
    // The first argument is an amount and the second the seconds in its unit. The product is
    // rounded before it is checked: 0.01 × 60 = 0.6 becomes 1, while 0.004 × 60 = 0.24 becomes 0
    // and is refused. The ceiling itself, 525600 minutes, is still allowed.
    EXPECT_EQ(durationSeconds(1.5, 60), Opt(90));
    EXPECT_EQ(durationSeconds(0.004, 60), none);
    EXPECT_EQ(durationSeconds(525600, 60), Opt(31536000));
    EXPECT_EQ(durationSeconds(525601, 60), none);
    EXPECT_EQ(durationSeconds(0.01, 60), Opt(1));
    EXPECT_EQ(durationSeconds(0, 60), none);
    EXPECT_EQ(durationSeconds(-1, 60), none);
    EXPECT_EQ(durationSeconds(std::numeric_limits<double>::infinity(), 60), none);
    EXPECT_EQ(durationSeconds(std::nan(""), 60), none);
    EXPECT_EQ(durationSeconds(1e308, 3600), none);
}

TEST(DurationParsing, ParseDuration) {
    // A bare number counts as seconds. Otherwise whole numbers followed by h, m or s are picked
    // out and the rest is skipped, so "5ms" is five minutes and "1.5h" is read as 5h, 18000. A
    // single part above the ceiling is dropped, which leaves "1h40000000s" at 3600, but a sum
    // above it, as in "8760h1s", refuses the text.
    const std::pair<const char*, Opt> cases[] = {
        {"90", 90},        {"45s", 45},        {"15 min", 900},     {"1m30s", 90},
        {"1h 30m", 5400},  {"2H", 7200},       {"1.5h", 18000},     {"1h40000000s", 3600},
        {"9000h", none},   {"0", none},        {"0h", none},        {"-5", none},
        {"abc", none},     {"", none},         {"5ms", 300},        {"5min", 300},
        {"2sec", 2},       {"+30", 30},        {"31536000", 31536000}, {"31536001", none},
        {"99999999999999999999", none},        {"99999999999999999999h", none},
        {"8760h", 31536000}, {"8760h1s", none}, {"x1hy", 3600},      {"1 h\t30 m", 5400},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(parseDuration(u(text)), expected) << text;
}

TEST(DurationParsing, ParseMinutesDuration) {
    // A bare number counts as minutes, with comma or point as the decimal mark. A colon means
    // hours and minutes, and the minutes may pass 59: "1:75" is 3600 + 75 × 60 = 8100. "0:00"
    // gives a real zero, whereas a plain "0" gives none.
    const std::pair<const char*, Opt> cases[] = {
        {"45", 2700},     {"1,5", 90},       {"1.5", 90},      {"0.01", 1},     {"0", none},
        {"1:30", 5400},   {"1:75", 8100},    {"0:00", 0},      {"1:30:00", none}, {"2h", 7200},
        {"1,5 h", 5400},  {"0h", none},      {"1h30", 5400},   {"1h 30m", 5400}, {"1H30M", 5400},
        {"0h0m", 0},      {"90s", 90},       {"1h30min", 5400}, {"", none},      {"   ", none},
        {"-1:30", -1800}, {"1::30", 5400},   {"inf", none},    {"nan", none},   {"abc", none},
        {"-5", none},     {"1e3", 60000},    {"0x10", 960},
        // Clock and hours-and-minutes forms whose seconds would not fit 64 bits.
        {"9223372036854775807:0", none},     {"9223372036854775807h0", none},
        {"99999999999999999999:1", none},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(parseMinutesDuration(u(text)), expected) << text;
    }
}

TEST(DurationParsing, ParseHoursDuration) {
    // Differs from the minutes parser in the bare number, which counts as hours here: "0.25" is
    // 900 seconds. Clock forms and texts with units mean the same in both. 8760 hours are exactly
    // 365 days, so 8761 is refused.
    const std::pair<const char*, Opt> cases[] = {
        {"2", 7200},   {"1,5", 5400},   {"0.25", 900}, {"0", none},      {"45 min", 2700},
        {"", none},    {"1:30", 5400},  {"2h", 7200},  {"90m", 5400},    {"8761", none},
        {"8760", 31536000},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(parseHoursDuration(u(text)), expected) << text;
    }
}

TEST(Numbers, NumberText) {
    // Accepts what C's number syntax allows, hex floats, inf and nan included, but only if the
    // number fills the whole text. C parsing would skip a leading blank; here it is refused.
    for (const char* yes : {"1", "-1.5", "+3", "1e5", "0x1p3", "inf", "nan", ".5", "5."}) {
        EXPECT_TRUE(isNumberText(u(yes))) << yes;
    }
    for (const char* no : {"", " 1", "\t1", "1 ", "1,5", "abc", ".", "-", "1e", "12.3.4"}) {
        EXPECT_FALSE(isNumberText(u(no))) << no;
    }
    // A C string would end at the null character and read as 1, so the full length of the QString
    // has to be checked.
    EXPECT_FALSE(isNumberText(QString(u("1")) + QChar(0) + u("2")));
    EXPECT_EQ(numberFromText(u("0x10")), 16.0);
}

TEST(Numbers, ParseNumber) {
    using D = std::optional<double>;
    // The last separator is the decimal mark when both kinds occur, and a single comma is one too.
    // A separator that repeats is grouping, so "1.234.567" is 1234567, which is then lowered to
    // the cap of one million. Letters and signs are dropped before reading: "1e5" becomes 15. Text
    // without digits or separators gives 0, but separators alone give none.
    const std::pair<const char*, D> cases[] = {
        {"", 0.0},            {"abc", 0.0},           {"85", 85.0},        {"12,5", 12.5},
        {"1,234", 1.234},     {"1.234,56", 1234.56},  {"1,234.56", 1234.56}, {"1.234.567", 1e6},
        {"1,234,567", 1e6},   {"€ 85.00/h", 85.0},    {"-40", 40.0},       {"1,2.3.4", std::nullopt},
        {".", std::nullopt},  {",", std::nullopt},    {"1000000", 1e6},    {"1000000.01", 1e6},
        {"999999.99", 999999.99}, {"0,5", 0.5},       {"1e5", 15.0},      {"inf", 0.0},
        {"١٢٣", 0.0},  // only ASCII digits are kept
        {"..5", 5.0}, {"5..", 5.0},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(parseNumber(u(text)), expected) << text;
    // Hundreds of digits overflow to infinity: none.
    EXPECT_EQ(parseNumber(QString(400, QLatin1Char('9'))), std::nullopt);
}

// What a field takes as typed, and what it refuses with a reason instead of reading it as some
// other number (the lenient parseNumber above turns "-50" into 50 and "1e308" into 1308).
TEST(Numbers, ReadAmount) {
    const QString notANumber = u("Not a number");
    const QString negative = u("Can't be negative");
    const QString overCap = u("At most 1,000,000");
    // An empty problem means the text was accepted; with a problem set, the value is 0. Both the
    // ASCII hyphen and the true minus sign (U+2212) give the message about negatives, but only as
    // a single sign in front. A currency sign may stand on either side, not on both.
    const struct {
        const char* typed;
        double value;
        QString problem;
    } cases[] = {
        // The separators and grouping parseNumber resolves, a sign, a currency, blanks.
        {"", 0, {}},
        {"   ", 0, {}},
        {"85", 85, {}},
        {" 85 ", 85, {}},
        {"+85", 85, {}},
        {"12,5", 12.5, {}},
        {"1,234", 1.234, {}},
        {"1.234,56", 1234.56, {}},
        {"1,234.56", 1234.56, {}},
        {"1 234,56", 1234.56, {}},
        {"1\u00A0234,56", 1234.56, {}},
        {"\u20AC 85.00", 85, {}},
        {"85 \u20AC", 85, {}},
        {"$85", 85, {}},
        {"1000000", 1e6, {}},
        {"0,5", 0.5, {}},
        // Anything else is refused.
        {"-50", 0, negative},
        {"\u221250", 0, negative},
        {"+-50", 0, notANumber},
        {"++50", 0, notANumber},
        {"5-0", 0, notANumber},
        {"1e308", 0, notANumber},
        {"1E5", 0, notANumber},
        {"12abc34", 0, notANumber},
        {"abc", 0, notANumber},
        {"0x1p3", 0, notANumber},
        {"0x10", 0, notANumber},
        {"inf", 0, notANumber},
        {"nan", 0, notANumber},
        {"\u0661\u0662", 0, notANumber},
        {"85/h", 0, notANumber},
        {"\u20AC85\u20AC", 0, notANumber},
        {"1,2.3.4", 0, notANumber},
        {".", 0, notANumber},
        {"+", 0, notANumber},
        {"1000000.01", 0, overCap},
        {"1.234.567", 0, overCap},
        {"2000000", 0, overCap},
    };
    for (const auto& c : cases) {
        const AmountReading r = readAmount(QString::fromUtf8(c.typed));
        EXPECT_EQ(r.problem, c.problem) << c.typed;
        EXPECT_EQ(r.value, c.value) << c.typed;
        // amountOrZero has to agree with the reading in each case, giving 0 wherever readAmount
        // refuses.
        EXPECT_EQ(amountOrZero(QString::fromUtf8(c.typed)), c.value) << c.typed;
    }
    // Too many digits is reported as over the cap here, whereas parseNumber gives none for the
    // same text.
    EXPECT_EQ(readAmount(QString(400, QLatin1Char('9'))).problem, overCap);
    EXPECT_EQ(readAmount(QString(u("1")) + QChar(0) + u("2")).problem, notANumber);
    // A field's own cap.
    EXPECT_EQ(readAmount(u("24"), 24).value, 24);
    EXPECT_EQ(readAmount(u("24,5"), 24).problem, u("At most 24"));
}

TEST(TextHelpers, CleanInput) {
    // A control character becomes one space and runs are not collapsed, so without line breaks
    // "\r\n" turns into two spaces. With them the line feed survives and only the carriage return
    // is replaced.
    EXPECT_EQ(cleanInput(u("  Anna\tBerg  "), 120), u("Anna Berg"));
    EXPECT_EQ(cleanInput(u(" \t \t "), 120), QString());
    EXPECT_EQ(cleanInput(u("a\r\nb"), 100, true), u("a \nb"));
    EXPECT_EQ(cleanInput(u("a\r\nb"), 100, false), u("a  b"));
    EXPECT_EQ(cleanInput(u("\n\nnote\n\n"), 100, true), u("note"));
    EXPECT_EQ(cleanInput(u("a\u200Bb\u00ADc"), 100), u("a b c"));  // format characters
    EXPECT_EQ(cleanInput(QString(150, QLatin1Char('x')), 120), QString(120, QLatin1Char('x')));
    EXPECT_EQ(cleanInput(u("abc def"), 4), u("abc"));  // cut, then trimmed again
    EXPECT_EQ(cleanInput(u("abc"), 0), QString());
    // Characters as the user sees them: an accented letter and a flag count once each.
    const QString composed = u("e\u0301") + u("🇩🇪") + u("x");
    // Counting UTF-16 units would cut inside the accented letter or the flag: the letter takes two
    // units and the flag four.
    EXPECT_EQ(cleanInput(composed, 2), u("e\u0301🇩🇪"));
    EXPECT_EQ(cleanInput(composed, 3), composed);
    // A format character in a supplementary plane is replaced as one character.
    EXPECT_EQ(cleanInput(u("a\U000E0001b"), 10), u("a b"));
}

TEST(TextHelpers, TidyNoteKeepsTabsAndWholeCharacters) {
    const QString family = u("👨\u200D👩\u200D👧");  // one character of five code points
    const QString persian = u("می\u200Cخواهم");      // the joiner keeps its place
    struct Case {
        QString in;
        QString out;
        bool cut;
    };
    // Blanks at both ends go before the limit of 2000 characters is applied, so they neither use
    // up room nor set cut. In the emoji row 1999 letters and one family make exactly 2000; the
    // second family is dropped whole and cut becomes true.
    const std::vector<Case> cases = {
        {u("  a\tb\r\nc  "), u("a\tb\nc"), false},
        {u("x") + family + u("y"), u("x") + family + u("y"), false},
        {persian, persian, false},
        {u("a\u202Eb\u200Bc"), u("a b c"), false},  // an override or zero-width space alone is a space
        {QString(2000, QLatin1Char('x')) + u("   "), QString(2000, QLatin1Char('x')), false},
        {QString(2100, QLatin1Char('x')), QString(2000, QLatin1Char('x')), true},
        // The limit falls on an emoji sequence: it is kept or left out whole, never split.
        {QString(1999, QLatin1Char('x')) + family + family, QString(1999, QLatin1Char('x')) + family, true},
        {u("  ") + QString(2000, QLatin1Char('x')), QString(2000, QLatin1Char('x')), false},
    };
    for (const Case& c : cases) {
        bool cut = false;
        EXPECT_EQ(tidyNote(c.in, &cut), c.out) << c.in.left(20).toStdString();
        EXPECT_EQ(cut, c.cut) << c.in.left(20).toStdString();
    }
}

TEST(TextHelpers, CsvField) {
    // A spreadsheet may run text starting with =, +, -, @, tab or carriage return as a formula, so
    // it gets an apostrophe unless it is a plain number such as "-12,5". Quoting comes after that,
    // so "=A1;B1" carries its apostrophe inside the quotes. A semicolon, a quote or a line break
    // forces quotes; a comma does not, as "-12,5" shows.
    const std::pair<const char*, const char*> cases[] = {
        {"plain", "plain"},
        {"=SUM(A1)", "'=SUM(A1)"},
        {"=A1;B1", "\"'=A1;B1\""},
        {"-", "'-"},
        {"-12,5", "-12,5"},
        {"+3", "+3"},
        {"@cmd", "'@cmd"},
        {"\tx", "'\tx"},
        {"\rx", "\"'\rx\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"a\nb", "\"a\nb\""},
        {"", ""},
        {"-1e3", "-1e3"},
        {"- 5", "'- 5"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(csvField(u(text)), u(expected)) << text;
}

TEST(TextHelpers, SafeFileName) {
    // Dots and blanks are stripped from the front even when they alternate, since a leading dot
    // would hide the file. Characters that file systems reserve become hyphens, and control
    // characters become spaces. If nothing is left, the name is "project".
    const std::pair<const char*, const char*> cases[] = {
        {"Spot: 2/3", "Spot- 2-3"},
        {"..env", "env"},
        {" . ", "project"},
        {"   ", "project"},
        {"", "project"},
        {"a\\b*c?d\"e<f>g|h", "a-b-c-d-e-f-g-h"},
        {"line\nbreak\ttab", "line break tab"},
        {" . .env", "env"},
        {"Ümlaut Film", "Ümlaut Film"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(safeFileName(u(text)), u(expected)) << text;

    // 200 two-byte characters keep their first 60 (120 bytes).
    EXPECT_EQ(safeFileName(QString(200, QChar(0x00E9))), QString(60, QChar(0x00E9)));
    // Whole characters only: a letter with a combining accent (3 bytes) is never split.
    QString accented;
    for (int i = 0; i < 50; ++i) accented += u("e\u0301");
    const QString cut = safeFileName(accented);
    // left counts UTF-16 units, two for each accented letter, so 40 letters are 80 units but 120
    // bytes.
    EXPECT_EQ(cut, accented.left(80));  // 40 characters of 3 bytes
    EXPECT_LE(cut.toUtf8().size(), 120);
    // A very long name of mixed widths keeps the longest run of whole characters that fits.
    QString mixed = u("x");
    // Each group is 1 + 2 + 3 + 4 bytes but five UTF-16 units, because the emoji takes two; that
    // is where the 11 * 5 below comes from.
    for (int i = 0; i < 20000; ++i) mixed += u("aé€🎬");  // 10 bytes each
    // 1 + 11 × 10 + "aé€" is 117 bytes; the next "🎬" would make 121.
    EXPECT_EQ(safeFileName(mixed), mixed.left(1 + 11 * 5) + u("aé€"));
    // Trailing blanks left by the cut are trimmed.
    EXPECT_EQ(safeFileName(QString(119, QLatin1Char('a')) + u(" bb")), QString(119, QLatin1Char('a')));
}
