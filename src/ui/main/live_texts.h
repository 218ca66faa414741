#pragma once

// Small texts the live card shares with a project's head card: the note under the total
// time, the caption of the money tile and its billing note; and the capitalised state.

#include "model/billing_step.h"
#include "store/records.h"

#include <QString>

#include <optional>

// "<post> in post" when the total exceeds the post-production part by a minute or more,
// else "all sessions".
QString postNote(double all, double post);
// "Earned" without a step and when completed, else "Earned · invoiced" / "Earned · paid".
QString billingLabel(std::optional<BillingStep> step);
// The invoice or payment note of the money tile; none without a record, a step or when
// the step is completed.
std::optional<QString> billingNote(const std::optional<ProjectInfo>& info,
                                   std::optional<BillingStep> step, double now);
// Every word with its first letter upper case and the rest lower case.
QString capitalizedWords(const QString& text);
