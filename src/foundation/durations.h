#pragma once

#include "foundation/category.h"

#include <QString>

#include <map>
#include <optional>

// The largest duration any parser accepts: 365 days.
inline constexpr qint64 maxDurationSeconds = 31536000;

// "%d:%02d:%02d"; negatives and NaN count as 0; fractions are cut off; hours not wrapped.
QString fmtHMS(double seconds);
// Rounded to whole seconds: "–" below 1 s, "45s", "12m", "1h 05m".
QString fmtHM(double seconds);
// fmtHM as a figure that stands in a sentence ("Today stays at 0s."): "0s" where fmtHM writes
// the dash for less than a second.
QString fmtHMFigure(double seconds);
// "45s", "2m", "1m 30s", "1h 0m", "2h 15m".
QString fmtShort(qint64 seconds);
// Tasks with at least 1 second, in task order: "Editing 1h 02m   ·   Admin 10m".
QString categoryLine(const std::map<Category, double>& seconds,
                     const QString& separator = QStringLiteral("   \u00B7   "));
// "Today 09:05", "Yesterday 18:30", "3 Mar", "3 Mar 2024", in local time. `now`
// defaults to the current time (tests pass their own).
QString lastEditedText(double instant, std::optional<double> now = std::nullopt);
// "8h", "1.5h".
QString fmtHours(double hours);
// "½ day", "1 day", "3 days", "1.5 days".
QString fmtDays(double days);
// "½ day", "1 day", "1½ days", "2 days".
QString fmtBilledDays(double days);

// number × perUnit rounded to whole seconds, or none unless finite, above 0 and within
// 1…maxDurationSeconds.
std::optional<qint64> durationSeconds(double number, double perUnit);
// Free text with units ("45s", "1m30s", "2h"); a plain integer is seconds.
std::optional<qint64> parseDuration(const QString& text);
// A minutes field: "45", "1,5", "1:30", "2h", "1h30", "90s".
std::optional<qint64> parseMinutesDuration(const QString& text);
// An hours field: "2", "1,5", else as parseMinutesDuration.
std::optional<qint64> parseHoursDuration(const QString& text);
