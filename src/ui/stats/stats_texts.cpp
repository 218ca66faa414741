/*
 * Turns a stats snapshot into display strings, a chart scale and a ranked time split, without
 * touching widgets or keeping state. The waiting card's heading, amount and detail each choose
 * between open invoices and finished projects by the same invoice count, so they must switch
 * together. Durations under a minute are treated as nothing to show in the key figures and the
 * split.
 */
#include "ui/stats/stats_texts.h"

#include "foundation/durations.h"
#include "foundation/money.h"
#include "ui/calendar/short_hours.h"

#include <algorithm>
#include <cmath>

namespace StatsTexts {

QString barValue(double value, bool money) {
    // Written as a negation so that NaN gives an empty text too, like zero and negative values.
    if (!(value > 0)) return {};
    if (!money) return shortHours(value);
    if (value >= 10000) return currencySymbol() + QString::asprintf("%.0fk", value / 1000);
    if (value >= 1000) return currencySymbol() + QString::asprintf("%.1fk", value / 1000);
    // The parameter hides the function of the same name, so the global qualifier is needed.
    return ::money(value);
}

double barTop(const std::vector<ChartBar>& bars, bool money) {
    double top = bars.empty() ? 1 : 0;
    for (const ChartBar& b : bars) top = std::max(top, money ? b.money : b.seconds);
    // The floor keeps the top above zero when the bars are all empty; a largest bar of 45 s still
    // gives a top of 60.
    return std::max(top, money ? 1.0 : 60.0);
}

QString barTooltip(const ChartBar& bar) {
    QString out = bar.label + QLatin1Char(' ') + bar.sub + QStringLiteral(": ") + fmtHM(bar.seconds);
    if (bar.money > 0) out += QStringLiteral(" \u00B7 ") + ::money(bar.money);
    return out;
}

TimeSplit timeSplit(const StatsSnapshot& s) {
    TimeSplit out;
    // The snapshot's per-task map holds post-production only; the shares are of the whole
    // period, so the total is the period's own.
    out.total = s.allSeconds;
    std::vector<std::pair<Category, double>> tasks;
    for (Category c : Categories::post) {
        const auto it = s.cats.find(c);
        if (it != s.cats.end() && it->second >= 60) tasks.emplace_back(c, it->second);
    }
    // Being stable, the sort leaves equal times in the order of Categories::post, so ties do not
    // swap places between refreshes. It must run before the cut to four.
    std::stable_sort(tasks.begin(), tasks.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    if (tasks.size() > 4) tasks.resize(4);
    // With a total of 36000 s, a task of 9000 s gets 25. The lower bound of 1 avoids dividing by
    // zero, and the shares need not add up to 100, since small and other tasks are left out.
    for (const auto& [c, secs] : tasks)
        out.legend.emplace_back(c, std::llround(secs / std::max(out.total, 1.0) * 100));
    return out;
}

static double notInvoicedSum(const StatsSnapshot& s) {
    double sum = 0;
    for (const WaitingProject& w : s.notInvoiced) sum += w.money;
    return sum;
}

QString waitingLabel(const StatsSnapshot& s) {
    return s.waitingCount > 0 ? QStringLiteral("WAITING FOR PAYMENT") : QStringLiteral("NOT INVOICED YET");
}

// Uses the same split as the label: the snapshot's invoiced sum when an invoice is waiting,
// otherwise the sum of projects not yet invoiced.
double waitingAmount(const StatsSnapshot& s) { return s.waitingCount >= 1 ? s.waiting : notInvoicedSum(s); }

QString waitingDetail(const StatsSnapshot& s) {
    if (s.waitingCount < 1) {
        const auto n = s.notInvoiced.size();
        return QString::number(n) + QStringLiteral(" project") + (n == 1 ? QString() : QStringLiteral("s")) +
               QStringLiteral(" finished, invoice still to send");
    }
    QString out = QString::number(s.waitingCount) + QStringLiteral(" invoice") +
                  (s.waitingCount == 1 ? QString() : QStringLiteral("s")) + QStringLiteral(" \u00B7 oldest ") +
                  QString::number(s.waitingOldestDays) +
                  (s.waitingOldestDays == 1 ? QStringLiteral(" day") : QStringLiteral(" days"));
    const double open = notInvoicedSum(s);
    // Work still to invoice is added only here, because without waiting invoices it is already the
    // card's main amount.
    if (open > 0) out += QStringLiteral(" \u00B7 ") + ::money(open) + QStringLiteral(" to invoice");
    return out;
}

QString hoursValue(const StatsSnapshot& s) {
    return s.allSeconds >= 60 ? fmtHM(s.allSeconds) : QStringLiteral("0h");
}

QString inPostValue(const StatsSnapshot& s) { return s.seconds >= 60 ? fmtHM(s.seconds) : QStringLiteral("\u2013"); }

QString inPostSub(const StatsSnapshot& s) {
    return s.allSeconds >= 60 ? QStringLiteral("of ") + fmtHM(s.allSeconds) : QStringLiteral("post-production");
}

QString projectsSub(const StatsSnapshot& s) {
    return s.completed < 1 ? QStringLiteral("worked on") : QString::number(s.completed) + QStringLiteral(" completed");
}

QString filmingValue(const StatsSnapshot& s) { return s.phases.filmText().value_or(QStringLiteral("\u2013")); }

QString filmingSub(const StatsSnapshot& s) {
    const auto pre = s.phases.preText();
    return pre ? QStringLiteral("pre-prod ") + *pre : QStringLiteral("shoot days");
}

}  // namespace StatsTexts
