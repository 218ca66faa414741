#pragma once

// Small texts the live card shares with a project's head card: the note under the total
// time, the caption of the money tile and its billing note; and the capitalised state.

#include "model/billing_step.h"
#include "store/records.h"
#include "ui/project/head_figures.h"

#include <QString>

#include <optional>

// The note under the total time and the money tile's caption read as on the head card.
using HeadTexts::billingLabel;
using HeadTexts::postNote;
// The invoice or payment note of the money tile; none without a record, a step or when
// the step is completed.
std::optional<QString> billingNote(const std::optional<ProjectInfo>& info,
                                   std::optional<BillingStep> step, double now);
// Every word with its first letter upper case and the rest lower case.
QString capitalizedWords(const QString& text);
