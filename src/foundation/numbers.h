#pragma once

#include <QString>

#include <optional>

// The largest amount parseNumber gives.
inline constexpr double maxAmount = 1000000.0;

// True when the text is not empty, does not start with white space and the C-locale
// strtod consumes all of it (hexadecimal, "inf" and "nan" included).
bool isNumberText(const QString& text);
// The C-locale value of a text for which isNumberText is true, else none.
std::optional<double> numberFromText(const QString& text);

// A typed amount: keeps digits, "." and ","; nothing left gives 0; resolves decimal and
// grouping separators; none for unreadable or non-finite text; capped at maxAmount.
std::optional<double> parseNumber(const QString& text);
