#pragma once

// Everything the head card of a project's page shows, worked out from the page's record
// and the model's live values, and the main window's small text helpers it uses.

#include "model/billing_step.h"
#include "model/stats_types.h"
#include "store/records.h"

#include <QColor>
#include <QString>

#include <optional>

class AppModel;

// The head card's texts; the live card shows the note and the caption the same way and keeps
// a billing note of its own.
namespace HeadTexts {
// fmtHM of the post-production seconds and " in post" when all seconds exceed them by
// 60 or more, else "all sessions".
QString postNote(double all, double post);
// "Earned", or "Earned · invoiced" / "Earned · paid".
QString billingLabel(std::optional<BillingStep> step);
// "sent <date> · <n> days waiting" for invoiced, "paid <date> · took <n> days" for paid,
// nothing for any other step. A missing date reads "–".
std::optional<QString> billingNote(const std::optional<ProjectInfo>& info, std::optional<BillingStep> step,
                                   double now);
}  // namespace HeadTexts

struct HeadFigures {
    enum class State { completed, live, idle };
    State state = State::idle;

    QString pillText;
    QColor pillColor;
    QString subLine;

    double ringFraction = 0;
    QColor ringColor;
    bool glow = false;
    QString percentText;  // the idle ring's text

    QString bigFigure;
    QString statusText;
    QColor statusColor;
    QString hint;

    QString totalValue;
    QString totalNote;

    QString moneyLabel;
    QString moneyValue;
    QString moneyNote;
    QColor moneyColor;
    bool moneyValueColored = false;
    std::optional<double> moneyFraction;
    std::optional<QString> moneyChip;

    std::optional<BillingStep> step;
};

HeadFigures headFigures(const AppModel& model, const StatsProjectData& d);
