// The invoice lines of a project and their copy-ready texts.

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

void expectProductsTrue(const std::vector<InvoiceLine>& lines) {
    for (const InvoiceLine& l : lines) {
        if (l.rateCopy.isEmpty()) continue;
        EXPECT_NEAR(number(l.qtyCopy) * number(l.rateCopy), l.amount, 0.01) << l.id.toStdString();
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

    // One rate, but an amount typed over the computed one: the rate shown is the one the
    // amount works out at.
    const auto over = invoiceLines(ProjectCost{}, {driving(100, 0.30, false, 35)});
    ASSERT_EQ(over.size(), 1u);
    EXPECT_EQ(over[0].rateCopy, QStringLiteral("0,35"));
    expectProductsTrue(over);
}
