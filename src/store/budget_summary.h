#pragma once

#include <QColor>
#include <QString>

// The arithmetic of one project's post-production budget in hours: budgeted hours,
// hourly rate, billed hours used and the stored over-budget latch, with every figure
// and short text derived from them.
struct BudgetSummary {
    double hours = 0;      // budgeted hours; 0 or less = no budget
    double rate = 0;       // money per hour; 0 or less = no rate
    double usedHours = 0;  // billed hours used so far
    bool wasOver = false;  // the budget was passed once; keeps the summary over

    bool hasBudget() const;
    bool hasRate() const;
    // usedHours ÷ hours, 0 without a budget; may exceed 1.
    double fraction() const;
    bool isOver() const;
    // Money left (negative when over).
    double balance() const;
    // Money over budget, never negative.
    double over() const;
    double overHours() const;
    // Hours left (negative when over).
    double hoursLeft() const;
    double budgetMoney() const;
    double usedMoney() const;
    // Theme's negative colour when over, else its positive colour.
    QColor color() const;
    // One line of budget status; empty with neither budget nor rate.
    QString line() const;
    // A short badge; empty with neither budget nor rate.
    QString pill() const;

    bool operator==(const BudgetSummary&) const = default;
};
