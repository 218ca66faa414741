/*
 * Writes seconds, hours and days as short texts and reads typed durations back into whole seconds.
 * The three public parsers normalise the text, then try readings from the narrowest to the
 * loosest: the hours parser hands what is not a bare number to the minutes reading, which ends in
 * the reading of numbers with units. What a bare number means depends on the entry point: "2" is 2
 * seconds for parseDuration, 120 for parseMinutesDuration and 7,200 for parseHoursDuration.
 */
#include "foundation/durations.h"
#include "foundation/wall_clock.h"

#include "foundation/local_calendar.h"
#include "foundation/numbers.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

#include <charconv>
#include <cmath>
#include <limits>

namespace {

// Cut towards zero into 64 bits; out-of-range values are clamped instead of being
// undefined.
qint64 toInt64(double d) {
    if (std::isnan(d)) return 0;
    // The literal rounds to 2^63 as a double, the first value that no longer fits, hence >= and
    // not >.
    if (d >= 9223372036854775807.0) return std::numeric_limits<qint64>::max();
    if (d <= -9223372036854775808.0) return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(d);
}

QString decimal(double value) {
    if (value == std::trunc(value)) return QString::number(toInt64(value));
    // printf's "%.1f" in the C locale: the exact binary value, ties to even.
    char buffer[400];
    // 400 characters hold even the largest double, which has 309 digits before the point. A value
    // that is not whole keeps its decimal: 2.04 gives "2.0".
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 1);
    if (result.ec != std::errc()) return QString::number(value, 'f', 1);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

bool isAsciiDigits(QStringView text) {
    if (text.isEmpty()) return false;
    for (const QChar c : text) {
        // QChar::isDigit and the Unicode \d used below also accept digits of other scripts; this
        // test keeps those out of the integer conversions.
        if (c.unicode() < u'0' || c.unicode() > u'9') return false;
    }
    return true;
}

// An optional sign and ASCII digits that fit 64 bits.
std::optional<qint64> plainInteger(QStringView text) {
    QStringView digits = text;
    if (!digits.isEmpty() && (digits.front() == QLatin1Char('+') || digits.front() == QLatin1Char('-'))) {
        digits = digits.mid(1);
    }
    if (!isAsciiDigits(digits)) return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    if (!ok) return std::nullopt;
    return value;
}

QString normalisedDuration(const QString& text, bool commaIsPoint) {
    // Dropping the spaces makes "1 h 30" and "1h30" the same text for every reading that follows.
    QString out = text.toLower();
    out.remove(QLatin1Char(' '));
    if (commaIsPoint) out.replace(QLatin1Char(','), QLatin1Char('.'));
    return out;
}

// (hours × 60 + minutes) × 60 without overflow.
std::optional<qint64> clockSeconds(qint64 hours, qint64 minutes) {
    qint64 total = 0;
    // The builtins return true on overflow. "1:30" arrives as 1 and 30 and gives (1 × 60 + 30) ×
    // 60 = 5,400.
    if (__builtin_mul_overflow(hours, qint64{60}, &total)) return std::nullopt;
    if (__builtin_add_overflow(total, minutes, &total)) return std::nullopt;
    if (__builtin_mul_overflow(total, qint64{60}, &total)) return std::nullopt;
    return total;
}

std::optional<qint64> parseDurationNormalised(const QString& text) {
    if (const auto seconds = plainInteger(text)) {
        // A bare integer is decided here: outside the range it is refused, and the units are not
        // tried.
        if (*seconds >= 1 && *seconds <= maxDurationSeconds) return *seconds;
        return std::nullopt;
    }
    // Finds number and unit pairs anywhere in the text and adds them up: "1m30s" gives 60 + 30 =
    // 90.
    const QRegularExpression pattern(QStringLiteral("(\\d+)(h|min|m|sec|s)"),
                                     QRegularExpression::UseUnicodePropertiesOption);
    qint64 total = 0;
    bool counted = false;
    auto it = pattern.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        const QStringView digits = match.capturedView(1);
        if (!isAsciiDigits(digits)) continue;
        bool ok = false;
        const qint64 number = digits.toLongLong(&ok, 10);
        if (!ok || number > maxDurationSeconds) continue;
        const QStringView unit = match.capturedView(2);
        qint64 factor = 1;
        if (unit == QLatin1String("h")) factor = 3600;
        else if (unit == QLatin1String("m") || unit == QLatin1String("min")) factor = 60;
        total += number * factor;  // both at most 31,536,000 × 3,600: no overflow
        // Tested after each piece, so the total that goes into the next addition is at most
        // maxDurationSeconds.
        if (total > maxDurationSeconds) return std::nullopt;
        counted = true;
    }
    if (counted && total > 0) return total;
    return std::nullopt;
}

std::optional<qint64> parseMinutesNormalised(const QString& text) {
    if (text.isEmpty()) return std::nullopt;
    // A bare number is minutes, "1.5" giving 90 seconds; one that durationSeconds refuses ends the
    // parsing here.
    if (const auto number = numberFromText(text)) return durationSeconds(*number, 60);

    if (text.contains(QLatin1Char(':'))) {
        // Empty pieces are dropped, so ":30" has a single piece and is not read as a clock time.
        const QStringList pieces = text.split(QLatin1Char(':'), Qt::SkipEmptyParts);
        if (pieces.size() == 2) {
            const auto hours = plainInteger(pieces.at(0));
            const auto minutes = plainInteger(pieces.at(1));
            if (hours && minutes) return clockSeconds(*hours, *minutes);
        }
    }

    // Catches fractions of an hour before the digit patterns below, which know whole numbers only:
    // "1.5h" gives 5,400.
    if (text.endsWith(QLatin1Char('h'))) {
        if (const auto number = numberFromText(text.left(text.size() - 1))) {
            return durationSeconds(*number, 3600);
        }
    }

    QString spaced = text;
    // Brings "1h30" and "1h30m" into the form the pattern expects, "1h 30" and "1h 30m".
    spaced.replace(QLatin1Char('h'), QStringLiteral("h "));
    // Trims both ends: "2h" has just gained a trailing space, and normalising removed spaces but
    // not tabs.
    qsizetype begin = 0;
    qsizetype end = spaced.size();
    auto blank = [&](qsizetype i) {
        return spaced.at(i) == QLatin1Char(' ') || spaced.at(i) == QLatin1Char('\t');
    };
    while (begin < end && blank(begin)) ++begin;
    while (end > begin && blank(end - 1)) --end;
    spaced = spaced.mid(begin, end - begin);
    static const QRegularExpression hoursMinutes(
        QStringLiteral("^(\\d+)h (\\d+)m?$"), QRegularExpression::UseUnicodePropertiesOption);
    if (hoursMinutes.match(spaced).hasMatch()) {
        // The runs of digits; only plain ASCII runs read as integers.
        std::vector<qint64> numbers;
        qsizetype i = 0;
        while (i < spaced.size()) {
            if (!spaced.at(i).isDigit()) {
                ++i;
                continue;
            }
            qsizetype j = i;
            while (j < spaced.size() && spaced.at(j).isDigit()) ++j;
            if (const auto n = plainInteger(QStringView(spaced).mid(i, j - i))) numbers.push_back(*n);
            i = j;
        }
        // With fewer than two readable numbers the text goes on to the reading by units.
        if (numbers.size() == 2) {
            const auto seconds = clockSeconds(numbers[0], numbers[1]);
            if (!seconds) return std::nullopt;
            return seconds;
        }
    }
    // Takes what is left, such as "90s" or "1h5m10s" (3,600 + 300 + 10 = 3,910).
    return parseDurationNormalised(normalisedDuration(text, false));
}

}  // namespace

QString fmtHMS(double seconds) {
    // Cuts instead of rounding, so a running clock never shows a second that has not passed:
    // 3725.9 gives "1:02:05".
    const qint64 s = (std::isnan(seconds) || seconds < 0) ? 0 : toInt64(seconds);
    return QString::asprintf("%lld:%02lld:%02lld", static_cast<long long>(s / 3600),
                             static_cast<long long>((s % 3600) / 60),
                             static_cast<long long>(s % 60));
}

QString fmtHM(double seconds) {
    // Rounding comes before the unit is chosen, so 59.6 becomes 60 and reads "1m"; the seconds
    // left over within a minute are then cut, 119 giving "1m" too.
    const qint64 s = toInt64(std::round(seconds));
    if (s < 1) return QStringLiteral("\u2013");
    if (s < 60) return QString::number(s) + QLatin1Char('s');
    if (s < 3600) return QString::number(s / 60) + QLatin1Char('m');
    return QString::asprintf("%lldh %02lldm", static_cast<long long>(s / 3600),
                             static_cast<long long>((s % 3600) / 60));
}

QString fmtHMFigure(double seconds) {
    // The test must round as fmtHM does, or the dash could slip through near half a second.
    return std::round(seconds) >= 1 ? fmtHM(seconds) : QStringLiteral("0s");
}

QString fmtShort(qint64 seconds) {
    if (seconds <= 59) return QString::number(seconds) + QLatin1Char('s');
    if (seconds < 3600) {
        QString text = QString::number(seconds / 60) + QLatin1Char('m');
        if (seconds % 60 != 0) text += QLatin1Char(' ') + QString::number(seconds % 60) + QLatin1Char('s');
        return text;
    }
    // From an hour on the seconds are dropped: 3,661 gives "1h 1m".
    return QString::number(seconds / 3600) + QStringLiteral("h ") +
           QString::number((seconds % 3600) / 60) + QLatin1Char('m');
}

QString categoryLine(const std::map<Category, double>& seconds, const QString& separator) {
    QStringList parts;
    for (Category category : Categories::allCases) {
        const auto it = seconds.find(category);
        // Written as a negated >= so that NaN is left out too. The test is on the unrounded value:
        // 0.7 is skipped although fmtHM would show it as "1s".
        if (it == seconds.end() || !(it->second >= 1.0)) continue;
        parts << rawValue(category) + QLatin1Char(' ') + fmtHM(it->second);
    }
    return parts.join(separator);
}

QString lastEditedText(double instant, std::optional<double> now) {
    const double current =
        now ? *now : wallClockNow();
    const QDateTime when = LocalCalendar::toDateTime(instant);
    const QDate today = LocalCalendar::dateOf(current);
    const QLocale locale;
    // Calendar dates are compared, not elapsed hours: an edit at 23:50 seen at 00:10 is
    // "Yesterday".
    if (when.date() == today) return QStringLiteral("Today ") + when.toString(QStringLiteral("HH:mm"));
    if (when.date() == today.addDays(-1)) {
        return QStringLiteral("Yesterday ") + when.toString(QStringLiteral("HH:mm"));
    }
    if (when.date().year() == today.year()) return locale.toString(when.date(), QStringLiteral("d MMM"));
    return locale.toString(when.date(), QStringLiteral("d MMM yyyy"));
}

QString fmtHours(double hours) { return decimal(hours) + QLatin1Char('h'); }

QString fmtDays(double days) {
    if (days == 0.5) return QStringLiteral("\u00BD day");
    return decimal(days) + (days == 1.0 ? QStringLiteral(" day") : QStringLiteral(" days"));
}

QString fmtBilledDays(double days) {
    if (days == 0.5) return QStringLiteral("\u00BD day");
    const double whole = std::trunc(days);
    QString text = QString::number(toInt64(whole));
    // 1.5 leaves 0.5 after its whole part and gives "1½ days"; 2 leaves nothing and gives "2
    // days".
    if (days - whole >= 0.25) text += QStringLiteral("\u00BD");
    return text + (days == 1.0 ? QStringLiteral(" day") : QStringLiteral(" days"));
}

std::optional<qint64> durationSeconds(double number, double perUnit) {
    if (!std::isfinite(number) || !(number > 0)) return std::nullopt;
    const double product = std::round(number * perUnit);
    // Checked after rounding and before the cast: 0.001 minutes rounds to 0 and is refused, and a
    // product too large for 64 bits never reaches the conversion.
    if (!std::isfinite(product) || product < 1 || product > static_cast<double>(maxDurationSeconds)) {
        return std::nullopt;
    }
    return static_cast<qint64>(product);
}

std::optional<qint64> parseDuration(const QString& text) {
    return parseDurationNormalised(normalisedDuration(text, false));
}

std::optional<qint64> parseMinutesDuration(const QString& text) {
    return parseMinutesNormalised(normalisedDuration(text, true));
}

std::optional<qint64> parseHoursDuration(const QString& text) {
    const QString normalised = normalisedDuration(text, true);
    // Bare numbers end here as hours, so the minutes reading below only sees texts such as "1:30"
    // or "90s" and cannot take a number for minutes.
    if (const auto number = numberFromText(normalised)) return durationSeconds(*number, 3600);
    return parseMinutesNormalised(normalised);
}
