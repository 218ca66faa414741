#pragma once

#include <QString>

#include <vector>

// One currency of the picker.
struct CurrencyChoice {
    QString code;
    QString label;
    bool operator==(const CurrencyChoice&) const = default;
};

// EUR, USD, GBP, CHF, CAD, AUD in that order.
const std::vector<CurrencyChoice>& currencyChoices();

// The symbol of Settings::shared().currency() in the user's locale, or the code itself.
QString currencySymbol();
// The amount in the chosen currency, in the user's locale: at most 2 fraction digits
// below 100 in magnitude, none from 100 on, no forced trailing zeros.
QString money(double amount);

// The same with an explicit currency code and locale name (ICU form, "en_US"); the
// functions above use the preference and the process locale.
QString currencySymbolFor(const QString& code, const QString& locale);
QString moneyFor(double amount, const QString& code, const QString& locale);
// The ICU locale name of the user's locale.
QString userLocaleName();
// The currency code and the locale every money text is written in, as one text: views that
// keep their texts compare it, so a change of either rewrites them at once.
QString moneyStyle();
