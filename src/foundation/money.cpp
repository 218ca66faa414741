/*
 * Writes amounts as currency text through ICU, with a plain euro text to fall back on. The
 * functions that take only an amount read the currency from Settings and the locale from the
 * process, then hand both to the explicit ones, which choose the fraction digits and share
 * formatMoney. That takes its formatter from a per-thread cache and sets digits and rounding anew
 * on each call, since a cached formatter still carries those of the call before.
 */
#include "foundation/money.h"
#include "foundation/money_cents.h"

#include "foundation/settings.h"

#include <QLocale>

#include <unicode/ucurr.h>
#include <unicode/unum.h>
#include <unicode/ustring.h>

#include <cmath>
#include <limits>
#include <memory>

namespace {

// Lets the unique_ptr close the ICU handle, so the early returns of currencyFormatter release it.
struct FormatCloser {
    void operator()(UNumberFormat* format) const { unum_close(format); }
};
using FormatPtr = std::unique_ptr<UNumberFormat, FormatCloser>;

// ISO 4217 codes are three ASCII letters; anything else is not handed to ICU.
bool isCurrencyCode(const QString& code) {
    if (code.size() != 3) return false;
    for (const QChar c : code) {
        const char16_t u = c.unicode();
        if (!((u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z'))) return false;
    }
    return true;
}

FormatPtr currencyFormatter(const QString& code, const QString& locale) {
    UErrorCode status = U_ZERO_ERROR;
    const QByteArray name = locale.toLatin1();
    FormatPtr format(unum_open(UNUM_CURRENCY, nullptr, 0, name.constData(), nullptr, &status));
    if (U_FAILURE(status) || !format) return nullptr;
    if (!isCurrencyCode(code)) return nullptr;
    const QString upper = code.toUpper();
    // Replaces the locale's own currency with the asked one. The fixed length of 3 holds because
    // isCurrencyCode has passed the code.
    unum_setTextAttribute(format.get(), UNUM_CURRENCY_CODE,
                          reinterpret_cast<const UChar*>(upper.utf16()), 3, &status);
    if (U_FAILURE(status)) return nullptr;
    return format;
}

// The fraction is cut toward zero, so 12.9 gives "€12"; NaN and the infinities give "€0".
QString fallbackText(double amount) {
    qint64 whole = 0;
    if (std::isfinite(amount)) {
        // Casting a double outside the qint64 range is undefined, so both ends are clamped first.
        // The constant here rounds up to 2^63, the first value that does not fit, hence >= and not
        // >.
        if (amount >= 9223372036854775807.0) whole = std::numeric_limits<qint64>::max();
        else if (amount <= -9223372036854775808.0) whole = std::numeric_limits<qint64>::min();
        else whole = static_cast<qint64>(amount);
    }
    return QStringLiteral("\u20AC") + QString::number(whole);
}

}  // namespace

const std::vector<CurrencyChoice>& currencyChoices() {
    static const std::vector<CurrencyChoice> choices{
        {QStringLiteral("EUR"), QStringLiteral("Euro (\u20AC)")},
        {QStringLiteral("USD"), QStringLiteral("US Dollar ($)")},
        {QStringLiteral("GBP"), QStringLiteral("British Pound (\u00A3)")},
        {QStringLiteral("CHF"), QStringLiteral("Swiss Franc (CHF)")},
        {QStringLiteral("CAD"), QStringLiteral("Canadian Dollar (CA$)")},
        {QStringLiteral("AUD"), QStringLiteral("Australian Dollar (A$)")},
    };
    return choices;
}

QString userLocaleName() {
    const QLocale locale;
    if (locale.language() == QLocale::C) return QStringLiteral("en_US");
    return locale.name();
}

QString currencySymbolFor(const QString& code, const QString& locale) {
    if (!isCurrencyCode(code)) return code;
    const QString upper = code.toUpper();
    UErrorCode status = U_ZERO_ERROR;
    UBool isChoiceFormat = false;
    int32_t length = 0;
    const QByteArray name = locale.toLatin1();
    const UChar* symbol = ucurr_getName(reinterpret_cast<const UChar*>(upper.utf16()),
                                        name.constData(), UCURR_SYMBOL_NAME, &isChoiceFormat,
                                        &length, &status);
    // On failure the caller's own spelling comes back, not the upper-cased copy.
    if (U_FAILURE(status) || !symbol || length <= 0) return code;
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(symbol), length);
}

namespace {

// The formatter of the last currency and locale asked for on this thread: opening one costs
// far more than a format, and every money text of a page is written with the same.
UNumberFormat* cachedFormatter(const QString& code, const QString& locale) {
    struct Cached {
        bool made = false;
        QString code, locale;
        FormatPtr format;
    };
    thread_local Cached cached;
    // A failed open is remembered too: made tells a null formatter that was tried from one never
    // asked for, so a bad code is not opened again on every call.
    if (!cached.made || cached.code != code || cached.locale != locale) {
        cached.format = currencyFormatter(code, locale);
        cached.code = code;
        cached.locale = locale;
        cached.made = true;
    }
    // The cache keeps ownership: the pointer holds only until this thread asks for another code or
    // locale.
    return cached.format.get();
}

}  // namespace

namespace {

// At most `fraction` digits after the point, at least `least`.
QString formatMoney(double amount, const QString& code, const QString& locale, int least, int fraction) {
    UNumberFormat* const format = cachedFormatter(code, locale);
    if (!format || !std::isfinite(amount)) return fallbackText(amount);
    unum_setAttribute(format, UNUM_MIN_FRACTION_DIGITS, least);
    unum_setAttribute(format, UNUM_MAX_FRACTION_DIGITS, fraction);
    // Ties go to the even digit: 0.125 with two digits becomes 0.12.
    unum_setAttribute(format, UNUM_ROUNDING_MODE, UNUM_ROUND_HALFEVEN);
    auto write = [format](double value, QString& text) {
        UErrorCode status = U_ZERO_ERROR;
        UChar buffer[128];
        const int32_t length = unum_formatDouble(format, value, buffer, 128, nullptr, &status);
        // A text of exactly 128 units comes back without a terminator and with a mere warning, so
        // the copy relies on length and not on a NUL.
        if (U_FAILURE(status) || length <= 0 || length > 128) return false;
        text = QString::fromUtf16(reinterpret_cast<const char16_t*>(buffer), length);
        return true;
    };
    QString text;
    if (!write(amount, text)) return fallbackText(amount);
    // A negative amount that rounds to nothing (-0.0, -0.004) is written as zero, not
    // as "-€0".
    if (std::signbit(amount)) {
        // Comparing the written texts makes the test follow the digits in force: with two digits
        // 0.004 reads like 0.0 and loses its sign, while -0.006 rounds to 0.01 and keeps it.
        QString magnitude;
        QString zero;
        if (write(-amount, magnitude) && write(0.0, zero) && magnitude == zero) return zero;
    }
    return text;
}

}  // namespace

QString moneyFor(double amount, const QString& code, const QString& locale) {
    // The digits are chosen before rounding, so 99.999 is formatted with up to two and still comes
    // out as 100. NaN fails the comparison and ends in the fallback text.
    return formatMoney(amount, code, locale, 0, std::fabs(amount) < 100.0 ? 2 : 0);
}

QString moneyCentsFor(double amount, const QString& code, const QString& locale) {
    return formatMoney(amount, code, locale, 2, 2);
}

QString currencySymbol() { return currencySymbolFor(Settings::shared().currency(), userLocaleName()); }

QString moneyStyle() { return Settings::shared().currency() + QLatin1Char(' ') + userLocaleName(); }

QString money(double amount) { return moneyFor(amount, Settings::shared().currency(), userLocaleName()); }

QString moneyCents(double amount) {
    return moneyCentsFor(amount, Settings::shared().currency(), userLocaleName());
}
