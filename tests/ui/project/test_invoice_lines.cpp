// The invoice lines of a project and their copy-ready texts.

#include "foundation/money.h"
#include "foundation/settings.h"
#include "store/extras.h"
#include "ui/project/invoice_lines.h"

#include "phase_line_fixture.h"

#include <gtest/gtest.h>

namespace {

PhaseLine phase(const QString& name, Category c, double used, double rate, bool byDay = false,
                double factor = 1.0) {
    return phaseLine(name, c, 0, used, rate, byDay, factor);
}

Extra driving(double km, double rate, bool back, double amount) {
    Extra e;
    e.kind = ExtraKind::driving;
    e.distance = km;
    e.distanceRate = rate;
    e.returnTrip = back;
    e.amount = amount;
    return e;
}

Extra item(ExtraKind kind, double amount) {
    Extra e;
    e.kind = kind;
    e.amount = amount;
    return e;
}

// Every line's copied quantity × rate, where it has both, against its amount.
double number(QString text) {
    return text.replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
}

// The copied quantity × the copied rate comes to the copied amount, in cents.
void expectProductsTrue(const std::vector<InvoiceLine>& lines) {
    for (const InvoiceLine& l : lines) {
        if (l.rateCopy.isEmpty()) continue;
        const QStringList fields = l.tabbed().split(QLatin1Char('\t'));
        EXPECT_EQ(std::llround(number(fields[1]) * number(fields[2]) * 100), std::llround(number(fields[3]) * 100))
            << l.tabbed().toStdString();
    }
}

}  // namespace

TEST(InvoiceNumbers, PlainQuantityAndMoneyTexts) {
    struct Case {
        double value;
        int decimals;
        const char* plain;
    } cases[] = {
        {234.5, 2, "234,50"}, {65, 2, "65,00"}, {12.4, 0, "12"}, {1250, 2, "1250,00"}, {0.125, 2, "0,12"}};
    for (const Case& c : cases)
        EXPECT_EQ(plainNumber(c.value, c.decimals), QString::fromUtf8(c.plain)) << c.value;

    struct Qty {
        double value;
        const char* text;
    } qtys[] = {{3, "3"}, {120, "120"}, {2.5, "2,50"}, {0.25, "0,25"}, {2.999, "3"}, {0.005, "0,01"}};
    for (const Qty& q : qtys) EXPECT_EQ(qtyNumber(q.value), QString::fromUtf8(q.text)) << q.value;

    Settings::shared().setCurrency(QStringLiteral("EUR"));
    EXPECT_TRUE(exactMoney(1500).contains(QStringLiteral("1,500.00")) ||
                exactMoney(1500).contains(QStringLiteral("1500,00")) ||
                exactMoney(1500).contains(QStringLiteral("1.500,00")))
        << exactMoney(1500).toStdString();
    EXPECT_TRUE(exactMoney(1500).contains(QStringLiteral("€")));
}

TEST(InvoiceLines, PhasesQualifyByRateOrUse) {
    ProjectCost cost;
    cost.lines = {phase(QStringLiteral("Pre-production"), Category::preprod, 0.01, 0),
                  phase(QStringLiteral("Filming"), Category::filming, 1, 600, true),
                  phase(QStringLiteral("Post-production"), Category::editing, 2.4, 65, false, 2.5 / 2.4)};
    auto lines = invoiceLines(cost, {});
    ASSERT_EQ(lines.size(), 2u);  // 0.01 h without a rate is left out

    const InvoiceLine& film = lines[0];
    EXPECT_EQ(film.id, QStringLiteral("phase-Filming"));
    EXPECT_EQ(film.qtyText, QStringLiteral("1"));
    EXPECT_EQ(film.qtyUnit, QStringLiteral("days"));
    EXPECT_EQ(film.detail, QStringLiteral("tracked 1 day"));

    const InvoiceLine& post = lines[1];
    EXPECT_EQ(post.qtyText, QStringLiteral("2,50"));
    EXPECT_EQ(post.qtyUnit, QStringLiteral("h"));
    EXPECT_EQ(post.detail, QStringLiteral("tracked 2h 24m · rounded up"));
    EXPECT_DOUBLE_EQ(post.amount, 162.5);
    EXPECT_EQ(post.tabbed(), QStringLiteral("Post-production\t2,50\t65,00\t162,50"));

    cost.lines[0].used = 0.011;
    lines = invoiceLines(cost, {});
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(lines[0].rateText.isEmpty());
    EXPECT_EQ(lines[0].tabbed(), QStringLiteral("Pre-production\t0,01\t\t0,00"));
}

TEST(InvoiceLines, ExtrasOneLinePerKindInKindOrder) {
    ProjectCost cost;
    const auto lines = invoiceLines(cost, {item(ExtraKind::gear, 90), driving(40, 0, true, 24),
                                           driving(40, 0.3, false, 12), item(ExtraKind::parking, 8.5)});
    // The first trip has no rate of its own; the second's rate accounts for both amounts, so
    // they stay one line at that rate.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].id, QStringLiteral("extra-driving"));
    EXPECT_EQ(lines[0].detail, QStringLiteral("2 trips"));
    EXPECT_EQ(lines[0].qtyText, QStringLiteral("120"));
    EXPECT_EQ(lines[0].qtyUnit, DistanceUnit::shortLabel());
    EXPECT_EQ(lines[0].rateCopy, QStringLiteral("0,30"));
    EXPECT_EQ(lines[1].id, QStringLiteral("extra-parking"));
    EXPECT_EQ(lines[1].detail, QStringLiteral("1 item"));
    EXPECT_EQ(lines[1].qtyUnit, QStringLiteral("\u00D7"));
    EXPECT_EQ(lines[1].tabbed(), QStringLiteral("Parking\t1\t\t8,50"));
    EXPECT_EQ(lines[2].id, QStringLiteral("extra-gear"));
    EXPECT_TRUE(invoiceLines(ProjectCost{}, {}).empty());
}

// Driving at two rates per distance unit: one line at the first rate would show
// quantity × rate apart from the amount, so the trips split by rate.
TEST(InvoiceLines, DrivingAtTwoRatesSplitsSoQuantityTimesRateIsTheAmount) {
    const std::vector<Extra> extras{driving(100, 0.30, false, 30), driving(50, 0.50, true, 50),
                                    driving(20, 0.30, false, 6)};
    const auto lines = invoiceLines(ProjectCost{}, extras);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].id, QStringLiteral("extra-driving"));
    EXPECT_EQ(lines[0].qtyText, QStringLiteral("120"));
    EXPECT_EQ(lines[0].rateCopy, QStringLiteral("0,30"));
    EXPECT_DOUBLE_EQ(lines[0].amount, 36);
    EXPECT_EQ(lines[0].detail, QStringLiteral("2 trips"));
    EXPECT_EQ(lines[1].id, QStringLiteral("extra-driving-2"));
    EXPECT_EQ(lines[1].qtyText, QStringLiteral("100"));
    EXPECT_EQ(lines[1].rateCopy, QStringLiteral("0,50"));
    EXPECT_DOUBLE_EQ(lines[0].amount + lines[1].amount, 86);  // the stored amounts, all of them
    expectProductsTrue(lines);

    // A trip with a typed amount and no rate gets a line without a rate.
    const auto typed = invoiceLines(ProjectCost{}, {driving(40, 0.30, false, 12), driving(30, 0, false, 20)});
    ASSERT_EQ(typed.size(), 2u);
    EXPECT_TRUE(typed[1].rateCopy.isEmpty());
    EXPECT_DOUBLE_EQ(typed[1].amount, 20);
    expectProductsTrue(typed);

    // One rate, but an amount typed over the computed one: no rate is made up for it.
    const auto over = invoiceLines(ProjectCost{}, {driving(100, 0.30, false, 35)});
    ASSERT_EQ(over.size(), 1u);
    EXPECT_EQ(over[0].tabbed(), QStringLiteral("Driving\t100\t\t35,00"));
}

// Stored amounts that the first rate does not account for: every line carries a stored rate
// and the stored amounts of its trips, and its copied figures multiply out; the shown rate
// is the copied one. Together the lines bill every stored amount.
TEST(InvoiceLines, DrivingLinesCarryStoredRatesAndStoredAmounts) {
    struct Case {
        const char* name;
        std::vector<Extra> trips;
        QStringList copied;
    };
    const std::vector<Case> cases{
        {"two 40 km trips at 0.30 stored as 10 and 12",
         {driving(40, 0.30, false, 10), driving(40, 0.30, false, 12)},
         {"Driving\t40\t\t10,00", "Driving\t40\t0,30\t12,00"}},
        {"1 km at 0.125 is 0.13", {driving(1, 0.125, false, 0.13)}, {"Driving\t1\t0,125\t0,13"}},
        {"cents rounded trip by trip",
         {driving(1, 0.125, false, 0.13), driving(1, 0.125, false, 0.13), driving(1, 0.125, false, 0.13)},
         {"Driving\t1\t0,125\t0,13", "Driving\t1\t0,125\t0,13", "Driving\t1\t0,125\t0,13"}},
        {"two rates, one typed over",
         {driving(100, 0.30, false, 30), driving(50, 0.50, false, 30), driving(20, 0.30, false, 6)},
         {"Driving\t120\t0,30\t36,00", "Driving\t50\t\t30,00"}},
        {"the first rate accounts for all", {driving(40, 0, true, 24), driving(40, 0.3, false, 12)},
         {"Driving\t120\t0,30\t36,00"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const auto lines = invoiceLines(ProjectCost{}, k.trips);
        QStringList copied;
        double billed = 0, stored = 0;
        for (const InvoiceLine& l : lines) {
            copied << l.tabbed();
            billed += l.amount;
            EXPECT_EQ(l.rateText.isEmpty(), l.rateCopy.isEmpty());
            if (!l.rateCopy.isEmpty()) {
                QString shown = l.rateText;
                shown.remove(currencySymbol());
                EXPECT_EQ(shown.replace(QLatin1Char('.'), QLatin1Char(',')), l.rateCopy);
            }
        }
        for (const Extra& e : k.trips) stored += e.amount;
        EXPECT_EQ(copied, k.copied);
        EXPECT_NEAR(billed, stored, 1e-9);
        expectProductsTrue(lines);
    }
}
