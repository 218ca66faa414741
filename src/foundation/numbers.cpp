#include "foundation/numbers.h"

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

std::optional<double> parseNumber(const QString& text) {
    QString kept;
    kept.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= u'0' && u <= u'9') || u == u'.' || u == u',') kept.append(c);
    }
    if (kept.isEmpty()) return 0.0;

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
    return *value > maxAmount ? maxAmount : *value;
}
