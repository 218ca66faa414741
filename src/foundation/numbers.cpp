#include "foundation/numbers.h"

#include <QLocale>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>

namespace {

// strtod in the C locale, whatever the process locale is.
locale_t cLocale() {
    static const locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

bool startsWithSpace(QChar c) {
    switch (c.unicode()) {
        case u' ':
        case u'\t':
        case u'\n':
        case u'\v':
        case u'\f':
        case u'\r': return true;
        default: return false;
    }
}

}  // namespace

std::optional<double> numberFromText(const QString& text) {
    if (text.isEmpty() || startsWithSpace(text.at(0))) return std::nullopt;
    const QByteArray bytes = text.toUtf8();
    const char* begin = bytes.constData();
    char* end = nullptr;
    const double value = strtod_l(begin, &end, cLocale());
    if (end != begin + bytes.size()) return std::nullopt;  // also catches embedded NULs
    return value;
}

bool isNumberText(const QString& text) { return numberFromText(text).has_value(); }

namespace {

// The digits, dots and commas of a typed amount as a number: the separator that comes last
// is the decimal one when both occur, two or more of one kind group thousands, a lone comma
// is decimal. None when what is left is no number or not finite; not capped.
std::optional<double> resolveSeparators(QString kept) {
    const qsizetype dots = kept.count(QLatin1Char('.'));
    const qsizetype commas = kept.count(QLatin1Char(','));
    if (dots > 0 && commas > 0) {
        if (kept.lastIndexOf(QLatin1Char(',')) > kept.lastIndexOf(QLatin1Char('.'))) {
            kept.remove(QLatin1Char('.'));
            kept.replace(QLatin1Char(','), QLatin1Char('.'));
        } else {
            kept.remove(QLatin1Char(','));
        }
    } else if (dots >= 2) {
        kept.remove(QLatin1Char('.'));
    } else if (commas >= 2) {
        kept.remove(QLatin1Char(','));
    } else if (commas == 1) {
        kept.replace(QLatin1Char(','), QLatin1Char('.'));
    }
    const std::optional<double> value = numberFromText(kept);
    if (!value || !std::isfinite(*value)) return std::nullopt;
    return value;
}

bool isDigitOrSeparator(char16_t u) { return (u >= u'0' && u <= u'9') || u == u'.' || u == u','; }

bool isGroupingSpace(char16_t u) { return u == u' ' || u == 0x00A0 || u == 0x202F; }

bool isMinus(char16_t u) { return u == u'-' || u == 0x2212 || u == 0xFE63 || u == 0xFF0D; }

// The text without white space at its ends and without one currency symbol (a run of them,
// "€" or "US$") before or after the number.
QStringView withoutCurrency(QStringView text) {
    text = text.trimmed();
    qsizetype from = 0;
    while (from < text.size() && text[from].category() == QChar::Symbol_Currency) ++from;
    if (from > 0) return text.mid(from).trimmed();
    qsizetype to = text.size();
    while (to > 0 && text[to - 1].category() == QChar::Symbol_Currency) --to;
    return text.left(to).trimmed();
}

}  // namespace

std::optional<double> parseNumber(const QString& text) {
    QString kept;
    kept.reserve(text.size());
    for (const QChar c : text) {
        if (isDigitOrSeparator(c.unicode())) kept.append(c);
    }
    if (kept.isEmpty()) return 0.0;
    const std::optional<double> value = resolveSeparators(kept);
    if (!value) return std::nullopt;
    return *value > maxAmount ? maxAmount : *value;
}

AmountReading readAmount(const QString& text, double cap) {
    const QString notANumber = QStringLiteral("Not a number");
    QStringView rest = withoutCurrency(text);
    if (rest.isEmpty()) return {};
    if (isMinus(rest.front().unicode())) return {0, QStringLiteral("Can't be negative")};
    if (rest.front() == u'+') rest = rest.mid(1);

    const QString group = QLocale().groupSeparator();
    QString kept;
    kept.reserve(rest.size());
    bool digit = false;
    for (const QChar c : rest) {
        const char16_t u = c.unicode();
        if (isDigitOrSeparator(u)) {
            kept.append(c);
            digit = digit || (u != u'.' && u != u',');
        } else if (!isGroupingSpace(u) && !(group.size() == 1 && c == group.front())) {
            return {0, notANumber};
        }
    }
    if (!digit) return {0, notANumber};
    const QString overCap = QStringLiteral("At most ") + QLocale().toString(cap, 'f', 0);
    const std::optional<double> value = resolveSeparators(kept);
    if (!value) {
        // Only digits, yet no finite number: far too many of them.
        const bool digitsOnly = !kept.contains(QLatin1Char('.')) && !kept.contains(QLatin1Char(','));
        return {0, digitsOnly ? overCap : notANumber};
    }
    if (*value > cap) return {0, overCap};
    return {*value, QString()};
}
