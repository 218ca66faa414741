/*
 * Turns the typed texts of one extra into numbers, checks them and builds the record to store.
 * When an existing extra is edited, the constructor remembers both the record and the texts it
 * filled in. The value methods compare the current text with that copy and return the stored
 * number while the two match, so opening and saving does not alter a value by rounding.
 */
#include "ui/sheets/extra_form.h"

#include "foundation/local_calendar.h"
#include "foundation/money.h"
#include "foundation/numbers.h"
#include "foundation/settings.h"
#include "store/extras.h"
#include "ui/kit/app_date_field.h"

#include <cmath>

// The members are written directly, not through their setters, so filling the form emits no
// changed().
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
    // A stored rate of zero shows the rate from Settings instead, which is why rateValue() also
    // checks that the stored rate is positive before returning it.
    rate_ = text(extra->distanceRate > 0 ? extra->distanceRate : distanceRate);
    stored_ = extra;
    storedAmount_ = amount_;
    storedDistance_ = distance_;
    storedRate_ = rate_;
}

QString ExtraForm::text(double value) {
    return extraFormText(value);
}

double ExtraForm::distanceValue() const {
    if (stored_ && !storedDistance_.isEmpty() && distance_ == storedDistance_) return stored_->distance;
    return amountOrZero(distance_);
}
double ExtraForm::rateValue() const {
    if (stored_ && stored_->distanceRate > 0 && rate_ == storedRate_) return stored_->distanceRate;
    return amountOrZero(rate_);
}

// True while distance, rate and return choice still match a stored driving extra. The chosen kind
// is not compared here; amountValue() and extra() check it first.
bool ExtraForm::drivingUntouched() const {
    return stored_ && stored_->kind == ExtraKind::driving && distance_ == storedDistance_ && rate_ == storedRate_ &&
           returnTrip_ == stored_->returnTrip;
}
double ExtraForm::totalDistance() const {
    return distanceValue() * (returnTrip_ ? 2 : 1);
}

double ExtraForm::drivingAmount() const {
    if (drivingUntouched()) return stored_->amount;
    // Rounded to cents: 12.3 there and back at 0.43 is 10.578, which becomes 10.58.
    return std::round(totalDistance() * rateValue() * 100) / 100;
}

double ExtraForm::amountValue() const {
    if (kind_ == ExtraKind::driving) return drivingAmount();
    // The stored kind matters because a driving extra leaves storedAmount_ empty. Without that
    // test an empty amount field would match it and return the driving amount.
    if (stored_ && stored_->kind != ExtraKind::driving && amount_ == storedAmount_) return stored_->amount;
    return amountOrZero(amount_);
}

QString ExtraForm::tripProblem() const {
    // An amount exactly at the cap is accepted.
    if (kind_ != ExtraKind::driving || !(drivingAmount() > maxAmount)) return QString();
    return QStringLiteral("Over ") + money(maxAmount);
}

QString ExtraForm::problem() const {
    if (kind_ != ExtraKind::driving) return readAmount(amount_).problem;
    // Distance is checked before rate, and the cap last, so a field that can't be read is reported
    // ahead of the total built from it.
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
    // An untouched day and note stay as stored; a picked day is stored at its noon.
    e.date = stored_ && date_ == stored_->date ? stored_->date : LocalCalendar::startOfDay(date_) + 43200;
    e.note = stored_ && note_ == stored_->note ? stored_->note : note_.trimmed();
    e.amount = amount;
    // For the other kinds distance, rate and return choice keep the defaults of a new Extra, even
    // if text is left in the hidden fields.
    if (kind_ == ExtraKind::driving) {
        e.distance = distanceValue();
        // An untouched trip keeps its stored rate, also none.
        e.distanceRate = drivingUntouched() ? stored_->distanceRate : rateValue();
        e.returnTrip = returnTrip_;
    }
    return e;
}
