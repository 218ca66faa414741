#pragma once

#include "store/records.h"

#include <QColor>
#include <QString>

#include <array>
#include <optional>

class AppModel;

// The billing steps a project goes through after the work, in order. The step is never
// stored: it follows from the project's completed, invoiced and paid dates each time it
// is read. The integer raw values are fixed.
enum class BillingStep { completed = 0, invoiced = 1, paid = 2 };

namespace BillingSteps {
inline constexpr std::array<BillingStep, 3> allCases{BillingStep::completed,
                                                     BillingStep::invoiced, BillingStep::paid};
// The step of a raw value 0, 1 or 2; none for any other integer.
std::optional<BillingStep> fromRaw(int raw);
}  // namespace BillingSteps

int rawValue(BillingStep step);
// "Completed", "Invoiced", "Paid".
QString label(BillingStep step);
// "Done", "Invoiced", "Paid".
QString shortLabel(BillingStep step);
// Theme::positive(), #E3B341, #38BDF8.
QColor color(BillingStep step);
// The symbol name: "checkmark", "paperplane.fill", "eurosign" (the euro sign whatever
// the currency).
QString icon(BillingStep step);
// The following step: completed → invoiced → paid → none.
std::optional<BillingStep> next(BillingStep step);
// The step before: paid → invoiced → completed → none.
std::optional<BillingStep> previous(BillingStep step);

// ---- the billing view of a project's record ----

// Paid when paidAt is set, else invoiced when invoicedAt is set, else completed when
// completedAt is set, else none. A paid date wins even without the earlier dates.
std::optional<BillingStep> billingStep(const ProjectInfo& info);
// The record's date of the step: completedAt, invoicedAt or paidAt.
std::optional<double> billingDate(const ProjectInfo& info, BillingStep step);
// Whole days an invoice has been waiting at `now`: set only while invoicedAt is set and
// paidAt is not; truncated, never below 0 (an invoice date in the future counts 0).
std::optional<int> daysWaiting(const ProjectInfo& info, double now);
// The text of a step's pill. Without dates the step's label; with dates the label,
// " · " and the step's date ("Completed · 3 Mar"), for an unpaid invoice the days
// waiting instead ("Invoiced · 12d"); the label alone when the step's date is missing.
QString billingText(const ProjectInfo& info, BillingStep step, bool dates, double now);

// ---- moving a project between steps (main thread) ----

// Moves the project to the step. A project not yet completed is completed first (which
// closes the live segment when it is the tracker's project). Completed clears the
// invoice and payment dates; invoiced keeps an existing invoice date (else now) and
// clears the payment date; paid keeps existing dates and fills the missing ones with
// now. The completion date is never cleared here. Refreshes the model.
void setBilling(AppModel& model, const QString& project, BillingStep step);

// The step of the project's record as the store has it now; none without a record.
std::optional<BillingStep> billingStepOf(AppModel& model, const QString& project);
