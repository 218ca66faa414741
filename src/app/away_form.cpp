#include "app/away_form.h"

#include "foundation/durations.h"
#include "foundation/local_calendar.h"
#include "store/store.h"

#include <QDateTime>
#include <QLocale>

QString clockText(double instant) {
    const QDateTime local = LocalCalendar::toDateTime(instant);
    return QLocale().toString(local, QStringLiteral("HH:mm"));
}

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
            QStringLiteral("Today on ") + project + QStringLiteral(" stays at ") + fmtHM(counted) +
                QStringLiteral(". Counting had already stopped at ") + clockText(start) +
                QStringLiteral(", your last keypress \u2014 nothing to take off.")};
}

BannerText keepBanner(const QString& project, Category category, double away, double counted) {
    return {fmtHM(away) + QStringLiteral(" kept as ") + rawValue(category),
            QStringLiteral("Today on ") + project + QStringLiteral(" is now ") +
                fmtHM(away + counted) + QStringLiteral(".")};
}

BannerText adminBanner(const QString& project, double away, double counted) {
    return {fmtHM(away) + QStringLiteral(" added as Admin"),
            QStringLiteral("Today on ") + project + QStringLiteral(" is now ") +
                fmtHM(away + counted) + QStringLiteral(".")};
}

BannerText notSavedBanner(const QString& project, double away, double counted) {
    return {fmtHM(away) + QStringLiteral(" not saved"),
            QStringLiteral("Today on ") + project + QStringLiteral(" stays at ") + fmtHM(counted) +
                QStringLiteral(". The away time couldn't be written to the database.")};
}

}  // namespace AwayAnswer
