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

// An amount field's text read as typed, or refused with a short reason for the field to show.
struct AmountReading {
    double value = 0;
    QString problem;
    bool ok() const { return problem.isEmpty(); }
};

// Reads what parseNumber reads, the decimal and grouping separators resolved the same way, but
// only from digits, "." and ",", spaces used for grouping, the locale's group separator, one
// leading "+" and a currency symbol at either end. Empty or blank text is 0. Anything else (a
// minus, a second sign, letters, an exponent, hexadecimal) is refused, and so is a value
// above `cap`, instead of being read as some other number.
AmountReading readAmount(const QString& text, double cap = maxAmount);
// The value of an amount that reads, 0 for one that is refused.
inline double amountOrZero(const QString& text, double cap = maxAmount) {
    const AmountReading r = readAmount(text, cap);
    return r.ok() ? r.value : 0;
}
