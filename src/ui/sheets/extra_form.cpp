#include "ui/sheets/extra_form.h"

#include "foundation/local_calendar.h"
#include "foundation/money.h"
#include "foundation/numbers.h"
#include "foundation/settings.h"
#include "store/extras.h"
#include "ui/kit/app_date_field.h"

#include <cmath>

ExtraForm::ExtraForm(const QString& project, const std::optional<Extra>& extra, QObject* parent)
    : QObject(parent), project(project), existingID(extra ? extra->id : 0) {
    const double distanceRate = Settings::shared().distanceRate();
    date_ = AppDateField::now();
    rate_ = text(distanceRate);
    if (!extra) return;
    kind_ = extra->kind;
    note_ = extra->note;
    date_ = extra->date;
    amount_ = extra->kind != ExtraKind::driving ? text(extra->amount) : QString();
    distance_ = extra->distance > 0 ? text(extra->distance) : QString();
    returnTrip_ = extra->returnTrip;
    rate_ = text(extra->distanceRate > 0 ? extra->distanceRate : distanceRate);
}

QString ExtraForm::text(double value) {
    return extraFormText(value);
}

double ExtraForm::distanceValue() const {
    return amountOrZero(distance_);
}
double ExtraForm::rateValue() const {
    return amountOrZero(rate_);
}
double ExtraForm::totalDistance() const {
    return distanceValue() * (returnTrip_ ? 2 : 1);
}

double ExtraForm::drivingAmount() const {
    return std::round(totalDistance() * rateValue() * 100) / 100;
}

double ExtraForm::amountValue() const {
    return kind_ == ExtraKind::driving ? drivingAmount() : amountOrZero(amount_);
}

QString ExtraForm::tripProblem() const {
    if (kind_ != ExtraKind::driving || !(drivingAmount() > maxAmount)) return QString();
    return QStringLiteral("Over ") + money(maxAmount);
}

QString ExtraForm::problem() const {
    if (kind_ != ExtraKind::driving) return readAmount(amount_).problem;
    for (const QString* text : {&distance_, &rate_}) {
        const QString p = readAmount(*text).problem;
        if (!p.isEmpty()) return p;
    }
    return tripProblem();
}

QString ExtraForm::sumText() const {
    const QString unit = DistanceUnit::shortLabel();
    QString s = text(distanceValue()) + QLatin1Char(' ') + unit;
    if (returnTrip_) s += QStringLiteral(" \u00D7 2 = ") + text(totalDistance()) + QLatin1Char(' ') + unit;
    s += QStringLiteral(" \u00D7 ") + money(rateValue()) + QStringLiteral(" = ") + money(drivingAmount());
    return s;
}

std::optional<Extra> ExtraForm::extra() const {
    const double amount = amountValue();
    if (!canSave()) return std::nullopt;
    Extra e;
    e.id = existingID;
    e.project = project;
    e.kind = kind_;
    e.date = LocalCalendar::startOfDay(date_) + 43200;
    e.note = note_.trimmed();
    e.amount = amount;
    if (kind_ == ExtraKind::driving) {
        e.distance = distanceValue();
        e.distanceRate = rateValue();
        e.returnTrip = returnTrip_;
    }
    return e;
}
