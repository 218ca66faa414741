/*
 * Words a project's invoice or payment state as a short note, and capitalises text word by word;
 * both work from their arguments alone and keep no state.
 */
#include "ui/main/live_texts.h"

#include "foundation/durations.h"
#include "model/app_section.h"

#include <QStringList>

#include <cmath>

namespace {

QString days(qint64 n) {
    return QString::number(n) + (n == 1 ? QStringLiteral(" day") : QStringLiteral(" days"));
}

}  // namespace

std::optional<QString> billingNote(const std::optional<ProjectInfo>& info,
                                   std::optional<BillingStep> step, double now) {
    if (!info || !step) return std::nullopt;
    const QString dash = QStringLiteral("–");
    switch (*step) {
    case BillingStep::completed:
        return std::nullopt;
    case BillingStep::invoiced: {
        const QString date = info->invoicedAt ? completedDate(*info->invoicedAt, now) : dash;
        // Without a waiting count the note still reads "0 days waiting", next to a dash if the
        // invoice date is missing too.
        const int waiting = daysWaiting(*info, now).value_or(0);
        return QStringLiteral("sent ") + date + QStringLiteral(" · ") + days(waiting) +
               QStringLiteral(" waiting");
    }
    case BillingStep::paid: {
        if (!info->paidAt) return QStringLiteral("paid ") + dash;
        QString text = QStringLiteral("paid ") + completedDate(*info->paidAt, now);
        if (info->invoicedAt) {
            // Whole days elapsed, the remainder dropped: 2.9 days reads "took 2 days". A payment
            // dated before its invoice counts as 0.
            const double took = std::trunc((*info->paidAt - *info->invoicedAt) / 86400.0);
            text += QStringLiteral(" · took ") + days(took < 0 ? 0 : static_cast<qint64>(took));
        }
        return text;
    }
    }
    return std::nullopt;
}

QString capitalizedWords(const QString& text) {
    QString out = text.toLower();
    bool start = true;
    for (QChar& c : out) {
        // Only white space starts a new word, so "ON-HOLD now" becomes "On-hold Now".
        if (c.isSpace()) {
            start = true;
        } else if (start) {
            c = c.toUpper();
            start = false;
        }
    }
    return out;
}
