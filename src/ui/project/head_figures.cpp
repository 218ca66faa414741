/*
 * Works out what a project's head card shows as one HeadFigures value, from the model's live
 * values and the project's record, changing neither. headFigures reads the clock once, then
 * settles the state, the billing step and the quote's use, and the later blocks for pill, ring,
 * status and money tile branch on those results. The HeadTexts helpers keep no state and take the
 * time as an argument, so a caller gets the same text for the same input.
 */
#include "ui/project/head_figures.h"

#include "foundation/durations.h"
#include "foundation/money.h"
#include "foundation/theme.h"
#include "model/app_model.h"
#include "model/app_section.h"

#include <cmath>

namespace {

// Just 1 is singular, so zero reads "0 days".
QString daysText(qint64 n) {
    return QString::number(n) + (n == 1 ? QStringLiteral(" day") : QStringLiteral(" days"));
}

QString dateOrDash(std::optional<double> t, double now) {
    return t ? completedDate(*t, now) : QStringLiteral("\u2013");
}

// Each word's first letter upper case, the rest lower case.
QString capitalised(const QString& text) {
    QString out = text.toLower();
    bool start = true;
    for (QChar& c : out) {
        if (start && c.isLetter()) c = c.toUpper();
        // A space alone starts a new word: "IN-POST USE" becomes "In-post Use", and a leading
        // digit uses up the start, so "3D VIEW" becomes "3d View".
        start = c.isSpace();
    }
    return out;
}

}  // namespace

namespace HeadTexts {

QString postNote(double all, double post) {
    // The times are in seconds. With 7200 in all and 3600 in post the note names the post time;
    // with 7200 and 7170 the gap is 30, under a minute, so it reads "all sessions".
    if (all - post >= 60) return fmtHM(post) + QStringLiteral(" in post");
    return QStringLiteral("all sessions");
}

QString billingLabel(std::optional<BillingStep> step) {
    if (!step || *step == BillingStep::completed) return QStringLiteral("Earned");
    return QStringLiteral("Earned · ") + label(*step).toLower();
}

std::optional<QString> billingNote(const std::optional<ProjectInfo>& info, std::optional<BillingStep> step,
                                   double now) {
    if (!step) return std::nullopt;
    const std::optional<double> invoiced = info ? info->invoicedAt : std::nullopt;
    const std::optional<double> paid = info ? info->paidAt : std::nullopt;
    if (*step == BillingStep::invoiced) {
        const qint64 waiting = info ? daysWaiting(*info, now).value_or(0) : 0;
        return QStringLiteral("sent ") + dateOrDash(invoiced, now) + QStringLiteral(" · ") +
               daysText(waiting) + QStringLiteral(" waiting");
    }
    if (*step == BillingStep::paid) {
        QString text = QStringLiteral("paid ") + dateOrDash(paid, now);
        // The duration needs both dates and is left out otherwise. Whole days are kept by
        // truncation: 216000 seconds apart is 2.5, so "took 2 days". A payment dated before the
        // invoice counts as 0.
        if (invoiced && paid)
            text += QStringLiteral(" · took ") +
                    daysText(std::max<qint64>(0, qint64((*paid - *invoiced) / 86400.0)));
        return text;
    }
    return std::nullopt;
}

}  // namespace HeadTexts

using namespace HeadTexts;

HeadFigures headFigures(const AppModel& model, const StatsProjectData& d) {
    HeadFigures f;
    const double now = model.now();
    std::optional<ProjectInfo> info;
    if (auto it = model.projectInfos().find(d.name); it != model.projectInfos().end()) info = it->second;
    f.step = info ? billingStep(*info) : std::nullopt;

    const double quoted = d.cost.quotedMoney();
    const double used = d.cost.usedMoney();
    // Capped at 1 for the ring and the percentage: 750 used of 1000 gives 0.75, 1200 gives 1.0.
    // The test on quoted keeps a zero quote out of the division. The overrun itself is taken from
    // the uncapped used further down.
    const double fraction = quoted > 0 ? std::min(used / quoted, 1.0) : 0.0;
    const bool hasPostWork = hasPost(d.cost.type);

    // Completion wins over being live. The completed branch below dereferences completedAt and
    // relies on this choice.
    f.state = d.completedAt ? HeadFigures::State::completed
                            : (d.isLive ? HeadFigures::State::live : HeadFigures::State::idle);

    // Status pill.
    switch (f.state) {
        case HeadFigures::State::completed:
            f.pillText = QStringLiteral("COMPLETED");
            f.pillColor = Theme::positive();
            break;
        case HeadFigures::State::live:
            f.pillText = capitalised(model.stateLabel());
            f.pillColor = model.liveColor();
            break;
        case HeadFigures::State::idle:
            f.pillText = QStringLiteral("Not open in Resolve");
            f.pillColor = Theme::muted();
            break;
    }

    // Sub line.
    QString revision = QStringLiteral("No revisions yet");
    // A single entry still reads "No revisions yet"; from two on, the last one's title is shown.
    if (auto it = model.revisionStats().find(d.name);
        it != model.revisionStats().end() && it->second.size() >= 2)
        revision = it->second.back().title;
    f.subLine = revision + QStringLiteral(" · ") + d.spanText(now) + QStringLiteral(" · ") +
                daysText(d.dayCount) + QStringLiteral(" worked");

    // Ring.
    const QColor ringColor =
        !d.cost.hasQuote() ? Theme::dim() : (d.cost.isOver() ? Theme::negative() : Theme::positive());
    // Completion overrides the quote: the ring is full and positive even when the project ran over
    // or has no quote.
    f.ringColor = f.state == HeadFigures::State::completed ? Theme::positive() : ringColor;
    f.ringFraction = f.state == HeadFigures::State::completed ? 1.0 : fraction;
    f.glow = f.state == HeadFigures::State::completed ||
             (f.state == HeadFigures::State::live && quoted > 0 && fraction > 0);
    f.percentText = d.cost.hasQuote()
                        ? QString::number(qint64(std::round(fraction * 100.0))) + QLatin1Char('%')
                        : QStringLiteral("\u2013");

    // Big figure.
    const std::optional<QString> filmText = d.phases.filmText();
    // A live project shows the running timer whatever its type. Otherwise post time counts where
    // the type has post work, with anything under 60 seconds shown as "0m", and filming text where
    // it has none.
    if (f.state == HeadFigures::State::live)
        f.bigFigure = model.timerText();
    else if (hasPostWork)
        f.bigFigure = d.postSeconds() >= 60 ? fmtHM(d.postSeconds()) : QStringLiteral("0m");
    else
        f.bigFigure = filmText.value_or(QStringLiteral("0m"));

    // Status line and hint.
    switch (f.state) {
        case HeadFigures::State::completed:
            f.statusText = QStringLiteral("Completed on ") + completedDate(*d.completedAt, now);
            f.statusColor = Theme::positive();
            f.hint = QStringLiteral("Not counted while completed · click the check to reopen");
            break;
        case HeadFigures::State::live: {
            const auto& budget = model.liveBudget();
            f.statusText = (hasPostWork && budget) ? budget->line() : QStringLiteral("Counting now");
            f.statusColor = (budget && budget->hasBudget()) ? budget->color() : Theme::muted();
            f.hint = d.cost.line();
            break;
        }
        case HeadFigures::State::idle:
            // A lastDay of 0 stands for no tracked day. The 43200 seconds move the time passed on
            // to twelve hours after lastDay.
            f.statusText = d.lastDay > 0
                               ? QStringLiteral("Last worked ") + lastEditedText(d.lastDay + 43200, now)
                               : QStringLiteral("No time tracked yet");
            f.statusColor = Theme::muted();
            if (!hasPostWork) {
                // The first filming line decides: the loop ends there even when its rate is 0,
                // which leaves the hint empty.
                for (const PhaseLine& l : d.cost.lines) {
                    if (l.category != Category::filming) continue;
                    if (l.rate > 0)
                        f.hint = QStringLiteral("At ") + money(l.rate) +
                                 (l.byDay ? QStringLiteral("/day") : QStringLiteral("/h"));
                    break;
                }
            } else if (d.rate > 0) {
                f.hint = QStringLiteral("At ") + money(d.rate) + QStringLiteral("/h");
            }
            break;
    }

    // Project total tile.
    f.totalValue = d.allSeconds() >= 60 ? fmtHM(d.allSeconds()) : QStringLiteral("0m");
    if (hasPostWork)
        f.totalNote = postNote(d.allSeconds(), d.postSeconds());
    else
        f.totalNote = filmText ? *filmText + QStringLiteral(" filmed") : QStringLiteral("all sessions");

    // Money tile: the total to charge of the cost model.
    const double earned = d.cost.totalToCharge();
    f.moneyLabel = billingLabel(f.step);
    f.moneyValue = earned > 0 ? money(earned) : QStringLiteral("\u2013");
    // A billing note takes precedence over the quote. Without one, 1200 used of 1000 quoted reads
    // as 200 over the quote, and 1000 of 1000 still reads as "of" the quote.
    if (auto note = billingNote(info, f.step, now))
        f.moneyNote = *note;
    else if (quoted > 0)
        f.moneyNote = used > quoted ? money(used - quoted) + QStringLiteral(" over the quote")
                                    : QStringLiteral("of ") + money(quoted) + QStringLiteral(" quoted");
    else
        f.moneyNote = QStringLiteral("no quote");
    if (f.step)
        f.moneyColor = color(*f.step);
    else
        f.moneyColor = (quoted > 0 && used > quoted) ? Theme::negative() : Theme::positive();
    f.moneyValueColored = earned > 0;
    // An empty step is unequal to both values, so a project without a billing step keeps its
    // fraction; once invoiced or paid, the optional stays empty.
    if (quoted > 0 && f.step != BillingStep::invoiced && f.step != BillingStep::paid)
        f.moneyFraction = fraction;
    if (d.cost.extras > 0)
        f.moneyChip = QStringLiteral("+ ") + money(d.cost.extras) + QStringLiteral(" extras");
    return f;
}
