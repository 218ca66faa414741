/*
 * Holds the client editor's values and turns them into shoot rules and a retainer on request. The
 * constructor fills the fields from a client or from defaults, and canSave gathers the checks on
 * what was typed. A logo goes through two stages: setLogoFrom or reframe puts an image in
 * framingSource and turns framing on, then applyFrame renders it into the logo or cancelFraming
 * drops it.
 */
#include "ui/clients/retainer_form.h"

#include "foundation/durations.h"
#include "foundation/local_calendar.h"
#include "foundation/money.h"
#include "foundation/names.h"
#include "foundation/numbers.h"
#include "foundation/settings.h"
#include "foundation/wall_clock.h"
#include "ui/sheets/budget_form.h"

#include <QFileDialog>
#include <QPointer>

#include <algorithm>

namespace {

double parsedOrZero(const QString& text) { return amountOrZero(text); }

// Tells a field with a number in it from an empty one, which shoot() must not take as zero hours.
bool hasDigit(const QString& text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
}

}  // namespace

RetainerForm::RetainerForm(const std::optional<Client>& client, QObject* parent)
    : QObject(parent), clientID(client ? std::optional<qint64>(client->id) : std::nullopt) {
    if (client) {
        name_ = client->name;
        logo_ = ClientLogos::image(client->id);
        original = ClientLogos::original(client->id);
        // A logo with no separate source serves as its own, so it can still be reframed.
        if (!original) original = logo_;
        frame = ClientLogos::frame(client->id).value_or(LogoFrame::standard());
    }
    const double r = client ? client->rate : Settings::shared().defaultRate();
    // A rate of zero is shown as an empty field.
    rate_ = r > 0 ? BudgetForm::text(r) : QString();

    const double year = LocalCalendar::startOfYear(wallClockNow());
    // Twelve months after the year's start, less one day, is the year's last day, so a newly
    // switched on retainer covers the current calendar year.
    const double defaultEnd = LocalCalendar::addDays(LocalCalendar::addMonths(year, 12), -1);
    if (client && client->retainer) {
        const Retainer& R = *client->retainer;
        on_ = true;
        fee_ = BudgetForm::text(R.fee);
        daysPerYear_ = R.daysPerYear;
        amount_ = BudgetForm::text(R.amount);
        start_ = R.start;
        end_ = R.end;
        usedBefore_ = R.usedBefore > 0 ? BudgetForm::text(R.usedBefore) : QString();
        // The loaded figure and its date are kept so that retainer() can tell whether the user
        // changed the amount.
        oldUsed_ = R.usedBefore;
        oldAsOf_ = R.usedAsOf;
    } else {
        start_ = year;
        end_ = defaultEnd;
    }
    dayHours_ = BudgetForm::text(client ? client->shoot.dayHours : ShootRules::defaultDayHours);
    longDays_ = client && client->shoot.longDaysCount;
}

double RetainerForm::now() const { return clock ? clock() : wallClockNow(); }

double RetainerForm::rateValue() const { return parsedOrZero(rate_); }
double RetainerForm::feeValue() const { return parsedOrZero(fee_); }
double RetainerForm::amountValue() const { return parsedOrZero(amount_); }
double RetainerForm::usedValue() const { return parsedOrZero(usedBefore_); }

// Falls back to the default day length when the text has no digit or does not read, then limits
// the result to 1 up to 24 hours: a typed 0.5 gives 1.
ShootRules RetainerForm::shoot() const {
    double h = ShootRules::defaultDayHours;
    if (hasDigit(dayHours_)) {
        const AmountReading typed = readAmount(dayHours_, maxDayHours);
        if (typed.ok()) h = typed.value;
    }
    return ShootRules{std::clamp(h, 1.0, maxDayHours), longDays_};
}

// Checks in a fixed order: rate, day hours, fee, amount, used before. The first problem found is
// the one reported.
QString RetainerForm::problem() const {
    QString p = readAmount(rate_).problem;
    if (p.isEmpty()) p = readAmount(dayHours_, maxDayHours).problem;
    if (!on_) return p;
    for (const QString* text : {&fee_, &amount_, &usedBefore_}) {
        if (p.isEmpty()) p = readAmount(*text).problem;
    }
    return p;
}

// Counts long days whatever the form's own switch says, so the user sees the effect before turning
// it on. With an 8-hour day the example is 11 hours.
QString RetainerForm::longDaysExample() const {
    const double h = shoot().dayHours;
    const ShootRules rules{h, true};
    return BudgetForm::text(h + 3) + QStringLiteral("h on a ") + BudgetForm::text(h) +
           QStringLiteral("-hour day = ") + fmtBilledDays(rules.days(h + 3));
}

bool RetainerForm::canSave() const {
    return !Names::tidy(name_).isEmpty() && problem().isEmpty() && retainerProblem().isEmpty();
}

QString RetainerForm::retainerProblem() const {
    // Whole days are compared, so a retainer that starts and ends on the same day passes even if
    // the end's time is earlier.
    if (on_ && LocalCalendar::startOfDay(end_) < LocalCalendar::startOfDay(start_))
        return QStringLiteral("The retainer ends before it starts. Pick an end on or after its first day.");
    return QString();
}

std::optional<Retainer> RetainerForm::retainer() const {
    if (!on_) return std::nullopt;
    Retainer r;
    r.start = LocalCalendar::startOfDay(start_);
    // The later of the two dates is used, so the period never runs backwards even when this is
    // called while retainerProblem() has something to report.
    r.end = LocalCalendar::startOfDay(std::max(start_, end_));
    r.fee = feeValue();
    r.daysPerYear = daysPerYear_;
    r.amount = amountValue();
    r.usedBefore = usedValue();
    // The date says when the used figure was set. An unchanged figure keeps its old date, a
    // changed one gets the present: 5 left at 5 keeps it, 5 changed to 6 does not. A figure that
    // had no date gets the present as well.
    if (r.usedBefore > 0)
        r.usedAsOf = r.usedBefore != oldUsed_ ? now() : (oldAsOf_ > 0 ? oldAsOf_ : now());
    return r;
}

QString RetainerForm::summary() const {
    if (!on_) return QStringLiteral("No retainer: this client's projects earn at their own rates.");
    return money(feeValue()) + QStringLiteral(" per month for ") + BudgetForm::text(amountValue()) +
           QStringLiteral(" ") +
           (daysPerYear_ ? QStringLiteral("days in the period") : QStringLiteral("hours per month")) +
           QStringLiteral(". Projects of this client won't earn per hour.");
}

void RetainerForm::chooseLogo() {
    std::optional<QString> path;
    if (pickFile) {
        path = pickFile();
    } else {
        QStringList patterns = ClientLogos::filePatterns();
        const QString chosen = QFileDialog::getOpenFileName(
            nullptr, QStringLiteral("Choose a logo"), QString(),
            QStringLiteral("Images (") + patterns.join(QLatin1Char(' ')) + QStringLiteral(");;All files (*)"));
        // A cancelled dialog returns an empty string, which leaves the path unset and the logo as
        // it was.
        if (!chosen.isEmpty()) path = chosen;
    }
    if (path && !path->isEmpty()) setLogoFrom(*path);
}

void RetainerForm::setLogoFrom(const QString& path) {
    // Read in a helper process within a time and memory limit; the event loop turns meanwhile.
    QPointer<RetainerForm> self(this);
    const std::optional<QImage> image = ClientLogos::loadPicked(path);
    // The form may have been destroyed while the event loop turned, so no member is touched before
    // this check.
    if (!self) return;
    if (!image) {
        setLogoError(true);
        return;
    }
    logoError_ = false;
    // The framing sheet's constructor reads the source and the starting frame, so both are set
    // before framing turns on. The logo itself stays unchanged until applyFrame.
    framingSource = image;
    framingStart = LogoFrame::standard();
    setFraming(true);
}

// Starts again from the unframed image and its last placement, so earlier cropping is not built
// in. Without a source it does nothing.
void RetainerForm::reframe() {
    if (!original) return;
    framingSource = original;
    framingStart = frame;
    setFraming(true);
}

void RetainerForm::applyFrame(const LogoFrame& f) {
    // With no image under way, for instance after a cancel, the sheet is just closed and the logo
    // kept.
    if (!framingSource) {
        setFraming(false);
        return;
    }
    // The source is kept beside the rendered logo so that a later reframe can reach the parts
    // outside the square.
    original = framingSource;
    frame = f;
    logo_ = ClientLogos::render(*framingSource, f, 512);
    logoChanged_ = true;
    framingSource.reset();
    setFraming(false);
}

void RetainerForm::removeLogo() {
    logo_.reset();
    original.reset();
    frame = LogoFrame::standard();
    // Marks the removal as a change, since an empty logo alone looks the same as a client that
    // never had one.
    logoChanged_ = true;
    setLogoError(false);
}

// The logo, its source and its frame are left alone, so the previous logo stays in place.
void RetainerForm::cancelFraming() {
    framingSource.reset();
    setFraming(false);
}
