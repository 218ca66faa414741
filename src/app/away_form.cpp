/*
 * Turns an away period into the figures and sentences shown for it. countedToday reads a project's
 * post-production time from the store, covered works out how much of the period stored rows
 * already take and names them, and the banner builders put such figures into words. Keep and Count
 * as Admin share keptBanner, which needs the result of covered to tell time that was added from
 * time that was there before.
 */
#include "app/away_form.h"

#include "foundation/durations.h"
#include "foundation/local_calendar.h"
#include "store/store.h"

#include <QDateTime>
#include <QLocale>
#include <QStringList>

#include <algorithm>

QString clockText(double instant) {
    const QDateTime local = LocalCalendar::toDateTime(instant);
    return QLocale().toString(local, QStringLiteral("HH:mm"));
}

// Inside the parentheses each name is the parameter, outside it the member. These members are
// const, so the captured period cannot change while the question is open; only the note does.
AwayForm::AwayForm(const QString& project, Category category, double start, double end,
                   double counted, QObject* parent)
    : QObject(parent), project(project), category(category), start(start), end(end),
      counted(counted) {}

void AwayForm::setNote(const QString& note) {
    note_ = note;
    emit changed();
}

double AwayForm::countedToday(Store& store, const QString& project, double start, double now) {
    const double from = LocalCalendar::startOfDay(now);
    // A start at exactly midnight gives 0 too, as nothing lies before it. The Keep and Admin
    // answers pass the period's end as `start`, which gives the total after the write.
    if (!(start > from)) return 0;
    double sum = 0;
    for (const auto& [category, seconds] : store.projectTotals(project, from, start)) {
        if (isPost(category)) sum += seconds;
    }
    return sum;
}

namespace AwayAnswer {

QString keepNote() { return QStringLiteral("Kept after being away"); }

QString adminNote(const QString& typed) {
    const QString note = typed.trimmed();
    return note.isEmpty() ? QStringLiteral("Away from Resolve") : note;
}

BannerText discardBanner(const QString& project, double away, double counted, double start) {
    return {fmtHM(away) + QStringLiteral(" away \u00B7 not counted"),
            QStringLiteral("Today on ") + project + QStringLiteral(" stays at ") + fmtHMFigure(counted) +
                QStringLiteral(". Counting had already stopped at ") + clockText(start) +
                QStringLiteral(", your last keypress \u2014 nothing to take off.")};
}

Covered covered(const std::vector<SegmentRow>& rows, double start, double end, double uncounted) {
    Covered c;
    // A period of 3600 s with 2700 s uncounted leaves 900 s covered. The clamp gives 0 when end
    // lies before start.
    c.seconds = std::max(0.0, end - start - uncounted);
    // Less than a second counts as not covered and leaves names empty; keptBanner tests the same
    // limit before it uses them.
    if (c.seconds < 1) return c;
    QStringList names;
    int more = 0;
    for (const SegmentRow& r : rows) {
        // A row that ends exactly at start, or begins exactly at end, only touches the period and
        // is not named.
        if (!(r.end > start) || !(r.start < end)) continue;
        // Only two rows are spelled out: with four overlapping rows the text names two and ends in
        // " and 2 more".
        if (names.size() == 2) {
            ++more;
            continue;
        }
        // These are the row's own times, not cut to the away period.
        const QString span = QStringLiteral(" (") + clockText(r.start) + QStringLiteral("\u2013") +
                             clockText(r.end) + QStringLiteral(")");
        names << (r.manual ? QStringLiteral("the hand-added ") + rawValue(r.category) + QStringLiteral(" entry on ") +
                                 r.project + span
                           : rawValue(r.category) + QStringLiteral(" tracked on ") + r.project + span);
    }
    c.names = names.join(QStringLiteral(" and "));
    if (more > 0) c.names += QStringLiteral(" and %1 more").arg(more);
    return c;
}

namespace {
// The banner of Keep and Count as Admin: what was written, or that nothing needed to be.
BannerText keptBanner(const QString& title, const QString& project, double kept, double today, const Covered& covered,
                      double start, double end) {
    // Nothing was written because rows already took the period, so the title gives the whole
    // length of the period instead of a kept time of zero.
    if (kept < 1 && covered.seconds >= 1)
        return {fmtHM(end - start) + QStringLiteral(" already counted"),
                clockText(start) + QStringLiteral("\u2013") + clockText(end) + QStringLiteral(" is already covered by ") +
                    covered.names + QStringLiteral(", so nothing was added. Today on ") + project +
                    QStringLiteral(" stays at ") + fmtHMFigure(today) + QStringLiteral(".")};
    QString body = QStringLiteral("Today on ") + project + QStringLiteral(" is now ") + fmtHMFigure(today) +
                   QStringLiteral(".");
    // With 2700 s kept and 900 s covered, the title reports the 2700 and this sentence accounts
    // for the other 900.
    if (covered.seconds >= 1)
        body += QStringLiteral(" The other ") + fmtHM(covered.seconds) + QStringLiteral(" were already covered by ") +
                covered.names + QStringLiteral(".");
    return {fmtHM(kept) + title, body};
}
}  // namespace

BannerText keepBanner(const QString& project, Category category, double kept, double today, const Covered& covered,
                      double start, double end) {
    return keptBanner(QStringLiteral(" kept as ") + rawValue(category), project, kept, today, covered, start, end);
}

BannerText adminBanner(const QString& project, double kept, double today, const Covered& covered, double start,
                       double end) {
    return keptBanner(QStringLiteral(" added as Admin"), project, kept, today, covered, start, end);
}

BannerText notSavedBanner(const QString& project, double away, double counted) {
    return {fmtHM(away) + QStringLiteral(" not saved"),
            QStringLiteral("Today on ") + project + QStringLiteral(" stays at ") + fmtHMFigure(counted) +
                QStringLiteral(". The away time couldn't be written to the database.")};
}

}  // namespace AwayAnswer
