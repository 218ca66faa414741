/*
 * Works out budget figures and their display text afresh from the struct's fields on each call.
 * isOver() settles the colour and the over or left wording, while hasBudget() and hasRate() choose
 * between money, hours and plain earnings. Amounts are computed in hours and scaled by the rate
 * for money.
 */
#include "store/budget_summary.h"

#include "foundation/durations.h"
#include "foundation/money.h"
#include "foundation/theme.h"

#include <cmath>

bool BudgetSummary::hasBudget() const { return hours > 0; }

bool BudgetSummary::hasRate() const { return rate > 0; }

double BudgetSummary::fraction() const { return hours > 0 ? usedHours / hours : 0.0; }

// The latch holds even if usedHours drops back, but counts only while hours is positive. The
// margin of 0.0001 h (0.36 s) keeps tiny floating-point excesses at the limit from counting as
// over.
bool BudgetSummary::isOver() const { return hours > 0 && (wasOver || hours + 0.0001 < usedHours); }

double BudgetSummary::balance() const { return hours * rate - rate * usedHours; }

double BudgetSummary::over() const {
    const double b = balance();
    return b <= 0 ? -b : 0.0;
}

double BudgetSummary::overHours() const {
    const double d = usedHours - hours;
    return d >= 0 ? d : 0.0;
}

double BudgetSummary::hoursLeft() const { return hours - usedHours; }

double BudgetSummary::budgetMoney() const { return hours * rate; }

double BudgetSummary::usedMoney() const { return rate * usedHours; }

QColor BudgetSummary::color() const { return isOver() ? Theme::negative() : Theme::positive(); }

QString BudgetSummary::line() const {
    const QString percent = QString::number(static_cast<long long>(std::round(fraction() * 100.0)));
    const QString tail = percent + QStringLiteral("% of ") + fmtHours(hours);
    const QString overSep = QStringLiteral(" over budget  \u00B7  ");
    const QString leftSep = QStringLiteral(" left  \u00B7  ");
    // Money takes precedence over hours once there is a rate: 12 h used of 10 h at rate 50 shows
    // 100 over and 120%.
    if (hasBudget() && hasRate()) {
        if (isOver()) return money(over()) + overSep + tail;
        return money(balance()) + leftSep + tail;
    }
    if (hasBudget()) {
        if (isOver()) return fmtHM(overHours() * 3600.0) + overSep + tail;
        return fmtHM(hoursLeft() * 3600.0) + leftSep + tail;
    }
    if (hasRate())
        return money(usedMoney()) + QStringLiteral(" earned at ") + money(rate) + QStringLiteral("/h");
    return QString();
}

QString BudgetSummary::pill() const {
    if (!hasBudget()) return hasRate() ? money(usedMoney()) : QString();
    if (isOver()) {
        // The overrun figures carry no minus of their own, so the sign is put in front here.
        return QStringLiteral("\u2212") + (hasRate() ? money(over()) : fmtHM(overHours() * 3600.0));
    }
    return QStringLiteral("+") + (hasRate() ? money(balance()) : fmtHM(hoursLeft() * 3600.0));
}
