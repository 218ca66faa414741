/*
 * Checks how amounts and currency symbols become text. Most tests pass the currency and locale
 * straight to moneyFor and currencySymbolFor, which needs no set-up. The last one goes through
 * money and currencySymbol, which follow the currency in Settings and Qt's default locale; both
 * are shared by the whole process, so it runs in a fixture that resets them.
 */
#include "foundation/money.h"
#include "foundation/settings.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <cmath>

namespace {

QString u(const char* text) { return QString::fromUtf8(text); }

class MoneyTest : public ::testing::Test {
protected:
    void SetUp() override { Settings::shared().resetForTesting(); }
    void TearDown() override {
        Settings::shared().resetForTesting();
        // setDefault lasts for the whole process, so the German and C locales set by a test would
        // otherwise leak into later ones.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
};

}  // namespace

TEST(Money, CurrencyChoices) {
    const std::vector<CurrencyChoice> expected{
        {u("EUR"), u("Euro (€)")},          {u("USD"), u("US Dollar ($)")},
        {u("GBP"), u("British Pound (£)")}, {u("CHF"), u("Swiss Franc (CHF)")},
        {u("CAD"), u("Canadian Dollar (CA$)")}, {u("AUD"), u("Australian Dollar (A$)")},
    };
    EXPECT_EQ(currencyChoices(), expected);
}

TEST(Money, AmountsInEnglish) {
    // Small amounts show up to two decimals without trailing zeros, while those from 100 up show
    // whole units. Ties go to the even digit: 100.5 gives 100 but 101.5 gives 102, and 0.125 gives
    // 0.12.
    const std::pair<double, const char*> cases[] = {
        {12.5, "€12.5"},    {1234.6, "€1,235"}, {0, "€0"},          {5.28, "€5.28"},
        {99.994, "€99.99"}, {99.996, "€100"},  {100.5, "€100"},    {101.5, "€102"},
        {0.125, "€0.12"},   {-12.5, "-€12.5"}, {-1234.6, "-€1,235"}, {12.0, "€12"},
    };
    for (const auto& [amount, text] : cases) {
        EXPECT_EQ(moneyFor(amount, u("EUR"), u("en_US")), u(text)) << amount;
    }
}

TEST(Money, EachCurrencyCarriesItsLocaleSymbol) {
    const std::pair<const char*, const char*> symbols[] = {
        {"EUR", "€"}, {"USD", "$"}, {"GBP", "£"}, {"CHF", "CHF"}, {"CAD", "CA$"}, {"AUD", "A$"},
    };
    for (const auto& [code, symbol] : symbols) {
        SCOPED_TRACE(code);
        EXPECT_EQ(currencySymbolFor(u(code), u("en_US")), u(symbol));
        // Checking for the parts leaves open how symbol and number are spaced, which can differ
        // between a sign and a letter code.
        EXPECT_TRUE(moneyFor(12.5, u(code), u("en_US")).contains(u(symbol)));
        EXPECT_TRUE(moneyFor(1234.6, u(code), u("en_US")).contains(u("1,235")));
    }
    // The symbol depends on the locale as well as the code: CA$ in en_US is a bare $ in Canada.
    EXPECT_EQ(currencySymbolFor(u("CAD"), u("en_CA")), u("$"));
    // German writes the symbol after the number with a comma.
    const QString german = moneyFor(12.5, u("EUR"), u("de_DE"));
    EXPECT_TRUE(german.startsWith(u("12,5"))) << german.toStdString();
    EXPECT_TRUE(german.endsWith(u("€")));
}

TEST(Money, AmountsThatRoundToZeroCarryNoMinusSign) {
    // -0.005 counts as a tie and goes to the even zero, losing its sign; -0.006 below rounds to
    // -0.01 and keeps it.
    for (const double amount : {-0.0, -0.004, -0.005}) {
        EXPECT_EQ(moneyFor(amount, u("EUR"), u("en_US")), u("€0")) << amount;
        EXPECT_EQ(moneyFor(amount, u("EUR"), u("de_DE")), moneyFor(0, u("EUR"), u("de_DE"))) << amount;
    }
    EXPECT_EQ(moneyFor(-0.006, u("EUR"), u("en_US")), u("-€0.01"));
    EXPECT_EQ(moneyFor(-99.999, u("EUR"), u("en_US")), u("-€100"));
}

TEST(Money, BadCodesFallBack) {
    EXPECT_EQ(currencySymbolFor(u("E1"), u("en_US")), u("E1"));
    EXPECT_EQ(currencySymbolFor(QString(), u("en_US")), QString());
    // With a malformed code the fraction is cut off, not rounded: 12.9 gives 12, where rounding
    // would give 13.
    EXPECT_EQ(moneyFor(12.9, u("€€"), u("en_US")), u("€12"));
    EXPECT_EQ(moneyFor(std::nan(""), u("EUR"), u("en_US")), u("€0"));
    // An unknown but well-formed code is written as the code.
    EXPECT_EQ(currencySymbolFor(u("XYZ"), u("en_US")), u("XYZ"));
}

TEST_F(MoneyTest, UsesTheChosenCurrencyAndTheUserLocale) {
    EXPECT_EQ(userLocaleName(), u("en_US"));
    EXPECT_EQ(currencySymbol(), u("€"));  // nothing stored: EUR
    EXPECT_EQ(money(12.5), u("€12.5"));
    EXPECT_EQ(money(1234.6), u("€1,235"));
    EXPECT_EQ(money(0), u("€0"));
    // No cached text or symbol may survive this call: the next lines expect the new currency at
    // once.
    Settings::shared().setCurrency(u("CHF"));
    EXPECT_EQ(currencySymbol(), u("CHF"));
    EXPECT_TRUE(money(12.5).contains(u("CHF")));
    EXPECT_TRUE(money(12.5).contains(u("12.5")));
    Settings::shared().setCurrency(u("GBP"));
    EXPECT_EQ(money(1234.6), u("£1,235"));

    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(userLocaleName(), u("de_DE"));
    // German groups thousands with a dot, so this is 1234.6 rounded to 1235, not a decimal
    // fraction.
    EXPECT_TRUE(money(1234.6).startsWith(u("1.235")));
    // The C locale stands for no language or country, so en_US is used in its place.
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(userLocaleName(), u("en_US"));
}
