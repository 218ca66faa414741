/*
 * Turns a stored project into editable fields and back into values, and keeps its shoot days in
 * step with the store. The constructor fills the fields and then takes a snapshot with saved(),
 * which changedSinceOpened() compares with the fields as they stand. An edit of a shoot day builds
 * the changed day, checks it with countable(), writes it if it is stored, and only then changes
 * the list, so a refused edit leaves the list as it was. The outcome goes into shootProblem, and
 * views follow through changed.
 */
#include "ui/sheets/budget_form.h"

#include "foundation/local_calendar.h"
#include "foundation/numbers.h"
#include "foundation/project_colors.h"
#include "foundation/settings.h"
#include "model/app_section.h"
#include "store/store.h"
#include "ui/kit/app_date_field.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace {

double parsed(const QString& text) {
    return amountOrZero(text);
}

// Zero and negative values become an empty field, so a rate that was never set shows as blank and
// not as "0".
QString positiveText(double v) {
    return v > 0 ? BudgetForm::text(v) : QString();
}

// Whether a write of the shoot dates went through; else its reason becomes the form's
// shoot problem.
bool written(BudgetForm& form, Store::WriteProblem problem) {
    // Set on success too, so that the reason of an earlier refusal doesn't stay on screen.
    form.setShootProblem(Store::problemText(problem));
    return problem == Store::WriteProblem::none;
}

}  // namespace

BudgetForm::BudgetForm(const QString& project, bool isNew, const std::optional<ProjectInfo>& info,
                       double defaultRate, const std::vector<Client>& clients,
                       std::function<std::optional<Client>()> addClient, bool isCreating,
                       const QStringList& takenNames, Store* store, QObject* parent)
    : QObject(parent),
      project(project),
      isNew(isNew),
      isCreating(isCreating),
      store(store),
      addClient_(std::move(addClient)) {
    // Without stored info every field starts from the defaults of ProjectInfo, so the lines below
    // need no separate case for it.
    const ProjectInfo stored = info.value_or(ProjectInfo{});
    const PhaseQuote& q = stored.phases;
    Settings& settings = Settings::shared();
    dayHours_ = stored.dayHours >= 1 ? text(stored.dayHours) : QString();
    inUse.addTaken(takenNames);
    rate_ = positiveText(stored.rate > 0 ? stored.rate : defaultRate);
    postOn_ = q.postOn;
    preOn_ = q.preOn;
    preHours_ = positiveText(q.preHours);
    preRate_ = positiveText(q.preRate);
    filmOn_ = q.filmOn;
    // The day or hour choice must be settled before filmRate_ below, which picks the last day rate
    // or the last hour rate by it. While filming is off the stored choice is passed over for the
    // one used last.
    filmByDay_ = q.filmOn ? q.filmByDay : settings.lastFilmByDay();
    pickDay_ = AppDateField::now();
    filmQty_ = positiveText(q.filmQty);
    filmRate_ = positiveText(q.filmRate > 0 ? q.filmRate
                             : filmByDay_   ? settings.lastFilmDayRate()
                                            : settings.lastFilmHourRate());
    // A stored mode of 0 has no quote choice yet, so one is derived. 10 budget hours at 50 plus 2
    // filming units at 400 make 1300, which opens as mode 1 with the price "1300". A new project,
    // or a total of zero, opens in mode 2 without a price.
    if (q.mode != 0) {
        quoteMode_ = q.mode;
        price_ = positiveText(q.price);
    } else {
        double total = stored.budgetHours * stored.rate;
        if (q.preOn) total += q.preHours * q.preRate;
        if (q.filmOn) total += q.filmQty * q.filmRate;
        if (total > 0 && !isNew) {
            quoteMode_ = 1;
            // Rounds to cents, so that 1234.567 shows as "1234.57".
            price_ = text(std::round(total * 100) / 100);
        } else {
            quoteMode_ = 2;
        }
    }
    clients_ = clients;
    colorIndex_ = ProjectColors::index(project);
    // Set directly and not through setClientID(), which would run applyClientRate() and could
    // replace the stored rate just by opening the form.
    clientID_ = stored.clientID.value_or(0);
    const int mode = info ? stored.roundMode : -1;
    // Splits one stored number into a choice and a step, which roundMode() joins again. A mode of
    // 15 gives choice 1 and step 15; 0 gives choice 0; a negative mode, or no info, gives -1. In
    // the last two cases the step is only a starting value: the preference, or 60 if that is below
    // 1.
    roundChoice_ = mode < 0 ? -1 : mode >= 1 ? 1 : 0;
    const qint64 pref = settings.roundMinutes();
    roundStep_ = mode >= 1 ? mode : pref >= 1 ? int(pref) : 60;

    // A project still being created has nothing stored, so its list starts empty and its days
    // carry no segmentID.
    if (writesStore()) {
        for (const ManualEntry& e : store->manualEntries(project)) {
            if (e.category != Category::filming) continue;
            ShootDay d;
            d.day = LocalCalendar::startOfDay(e.start);
            d.from = e.start;
            d.to = e.end;
            d.segmentID = e.id;
            shootDays_.push_back(d);
        }
        sortDays();
    }
    // Must come last: the snapshot has to hold the derived quote and the filled-in rates, or the
    // form would count as changed as soon as it opens.
    opened_ = saved();
}

BudgetForm::Saved BudgetForm::saved() const {
    Saved s;
    s.clientID = clientID_;
    s.phases = phases();
    s.rate = rateValue();
    s.roundMode = roundMode();
    s.dayHours = parsed(dayHours_);
    s.colorIndex = colorIndex_;
    return s;
}

// Compares parsed values, not text, so retyping a number in another way that reads the same is no
// change. The colour is copied over from the snapshot to keep it out of the comparison.
bool BudgetForm::changedSinceOpened() const {
    Saved now = saved();
    now.colorIndex = opened_.colorIndex;
    return !(now == opened_);
}

// Whole numbers go through qint64 to avoid a decimal part or an exponent; the bound of 1e15 keeps
// that cast in range. Other values use the shortest text that reads back as the same double.
QString BudgetForm::text(double value) {
    if (value == std::round(value) && std::abs(value) < 1e15) return QString::number(qint64(value));
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

double BudgetForm::at(double time, double day) {
    const QTime t = LocalCalendar::toDateTime(time).time();
    return LocalCalendar::atClock(day, t.hour(), t.minute());
}

double BudgetForm::end(double time, double day) {
    const double t = at(time, day);
    const QTime clock = LocalCalendar::toDateTime(t).time();
    // The next midnight is asked of the calendar, not reached by adding 24 hours, because a day
    // with a clock change is 23 or 25 hours long.
    if (clock.hour() == 0 && clock.minute() == 0)
        return LocalCalendar::nextDay(LocalCalendar::startOfDay(day));
    return t;
}

BudgetForm::Span BudgetForm::span(const ShootDay& d) {
    Span s;
    s.start = at(d.from, d.day);
    // An end at or before the start is not carried into the next day: 10:00 to 09:00 becomes 10:00
    // to 10:01. An end of 00:00 does work, so 18:00 to 00:00 is six hours.
    s.end = std::max(end(d.to, d.day), s.start + 60);
    return s;
}

// Turning filming off keeps the days in the list. Turning it on seeds a first day, though only for
// a project being created whose list is empty.
void BudgetForm::setFilmOn(bool on) {
    filmOn_ = on;
    emit changed();
    if (on) seedShootDay();
}

void BudgetForm::setPickDay(double day) {
    pickDay_ = day;
    emit changed();
    // While the seeded day is still tentative it follows the picker, so choosing a date moves that
    // row and doesn't leave it on the first guess.
    if (seeded_) setShootDay(*seeded_, day);
}

void BudgetForm::setClientID(qint64 id) {
    clientID_ = id;
    emit changed();
    applyClientRate();
}

QString BudgetForm::trimmedName() const {
    return Names::tidy(name());
}

QString BudgetForm::nameProblem() const {
    switch (inUse.problem(trimmedName())) {
        case Names::Problem::taken: return QStringLiteral("taken");
        case Names::Problem::ignored: return QStringLiteral("ignored");
        case Names::Problem::none: break;
    }
    return QString();
}

bool BudgetForm::nameTaken() const {
    return !nameProblem().isEmpty();
}

// Reports the first unreadable amount in the order rate, pre rate, film rate. The price counts
// only in mode 1, just as priceValue() reads it only there.
QString BudgetForm::problem() const {
    for (const QString* text : {&rate_, &preRate_, &filmRate_}) {
        const QString p = readAmount(*text).problem;
        if (!p.isEmpty()) return p;
    }
    return quoteMode_ == 1 ? readAmount(price_).problem : QString();
}

bool BudgetForm::canSave() const {
    if (!problem().isEmpty()) return false;
    // The name matters only while creating; an existing project needs nothing but readable
    // amounts.
    if (!isCreating) return true;
    return !trimmedName().isEmpty() && !nameTaken();
}

std::optional<Client> BudgetForm::retainerClient() const {
    const double now = AppDateField::now();
    for (const Client& c : clients_) {
        if (c.id != clientID_) continue;
        if (c.retainer && c.retainer->isActive(now)) return c;
        // Ids identify one client, so the search ends at the match even when its retainer is
        // missing or not active now.
        return std::nullopt;
    }
    return std::nullopt;
}

double BudgetForm::rateValue() const {
    return parsed(rate_);
}
double BudgetForm::filmRateValue() const {
    return parsed(filmRate_);
}
double BudgetForm::priceValue() const {
    return quoteMode_ == 1 ? parsed(price_) : 0;
}

QString BudgetForm::defaultRoundText() const {
    const qint64 m = Settings::shared().roundMinutes();
    if (m == 60) return QStringLiteral("Default: to the hour");
    if (m == 0) return QStringLiteral("Default: not rounded");
    return QStringLiteral("Default: to ") + QString::number(m) + QStringLiteral(" min");
}

PhaseQuote BudgetForm::phases() const {
    PhaseQuote q;
    q.preOn = preOn_;
    q.preHours = parsed(preHours_);
    q.preRate = parsed(preRate_);
    q.filmOn = filmOn_;
    q.filmByDay = filmByDay_;
    q.filmQty = parsed(filmQty_);
    q.filmRate = parsed(filmRate_);
    q.postOn = postOn_;
    q.mode = quoteMode_;
    q.price = priceValue();
    return q;
}

std::vector<BudgetForm::Span> BudgetForm::shootSegments() const {
    std::vector<Span> out;
    for (const ShootDay& d : shootDays_) {
        Span s = span(d);
        // Only days billed by the day carry a count; by the hour it stays unset and the span alone
        // tells the length.
        if (filmByDay_) s.days = 1.0;
        out.push_back(s);
    }
    return out;
}

// Takes over the client's rate if it has one above zero. A new project always takes it; an
// existing one only if its rate is unreadable, zero or still the default. With a default of 50 and
// a client at 80, a field of "50" becomes "80", while "65" stays.
void BudgetForm::applyClientRate() {
    const auto it =
        std::find_if(clients_.begin(), clients_.end(), [this](const Client& c) { return c.id == clientID_; });
    if (it == clients_.end() || !(it->rate > 0)) return;
    const AmountReading typed = readAmount(rate_);
    if (isNew || !typed.ok() || typed.value == 0 || typed.value == Settings::shared().defaultRate())
        setRate(text(it->rate));
}

void BudgetForm::newClient() {
    if (!addClient_) return;
    const std::optional<Client> client = addClient_();
    if (!client) return;
    const bool known =
        std::any_of(clients_.begin(), clients_.end(), [&](const Client& c) { return c.id == client->id; });
    if (!known) {
        std::vector<Client> list = clients_;
        list.push_back(*client);
        std::stable_sort(list.begin(), list.end(), [](const Client& a, const Client& b) {
            return QString::localeAwareCompare(a.name.toLower(), b.name.toLower()) < 0;
        });
        // The list must hold the client before setClientID() below, because applyClientRate()
        // looks the rate up in it. A client already in the list is not added twice but is still
        // selected.
        setClients(list);
    }
    setClientID(client->id);
}

void BudgetForm::sortDays() {
    std::stable_sort(shootDays_.begin(), shootDays_.end(),
                     [](const ShootDay& a, const ShootDay& b) { return a.day < b.day; });
}

// Called right after a successful write and before the form's own list takes the change, so a
// callback that reads shootDays() still sees the old days.
void BudgetForm::changedStore() {
    if (onChanged) onChanged();
}

bool BudgetForm::countable(const ShootDay& d) {
    if (span(d).start >= 0) return true;
    setShootProblem(Store::problemText(Store::WriteProblem::beforeEpoch) +
                    QStringLiteral(". Pick a later date."));
    return false;
}

bool BudgetForm::appendShootDay(double dayStart) {
    // Counts as success, so addShootDay() still moves the picker on.
    for (const ShootDay& d : shootDays_)
        if (LocalCalendar::isSameDay(d.day, dayStart)) return true;  // kept already
    ShootDay d;
    d.day = dayStart;
    // A new day runs from 09:00 to 17:00 until its times are edited.
    d.from = LocalCalendar::atClock(dayStart, 9, 0);
    d.to = LocalCalendar::atClock(dayStart, 17, 0);
    if (!countable(d)) return false;
    if (writesStore()) {
        const Span s = span(d);
        Store::WriteProblem problem = Store::WriteProblem::none;
        d.segmentID =
            store->addManual(project, Category::filming, s.start, s.end, QString(), filmRateValue(),
                             filmByDay_, filmByDay_ ? std::optional<double>(1.0) : std::nullopt, &problem);
        if (!written(*this, problem)) return false;
        changedStore();
    } else {
        // No write happens here to replace the last reason, so it is cleared by hand.
        setShootProblem(QString());
    }
    std::vector<ShootDay> list = shootDays_;
    list.push_back(d);
    std::stable_sort(list.begin(), list.end(),
                     [](const ShootDay& a, const ShootDay& b) { return a.day < b.day; });
    setShootDays(list);
    return true;
}

void BudgetForm::addShootDay() {
    if (!appendShootDay(LocalCalendar::startOfDay(pickDay_))) return;
    // The order matters: setPickDay() moves the seeded day, so it has to be let go first. With a
    // day seeded on 5 May, adding 5 May keeps that row and moves the picker to 6 May; without the
    // reset the row would move along to 6 May.
    seeded_.reset();
    setPickDay(LocalCalendar::addDays(pickDay_, 1));
}

void BudgetForm::seedShootDay() {
    if (!isCreating || !shootDays_.empty()) return;
    appendShootDay(LocalCalendar::startOfDay(pickDay_));
    // The list was empty before, so the last day is the one just added. If the day was refused the
    // list is still empty and nothing is marked as seeded.
    if (!shootDays_.empty()) seeded_ = shootDays_.back().id;
}

void BudgetForm::setShootDay(const QUuid& id, double day) {
    auto it =
        std::find_if(shootDays_.begin(), shootDays_.end(), [&](const ShootDay& d) { return d.id == id; });
    if (it == shootDays_.end()) return;
    const double n = LocalCalendar::startOfDay(day);
    if (LocalCalendar::isSameDay(it->day, n)) return;
    for (const ShootDay& other : shootDays_)
        if (other.id != id && LocalCalendar::isSameDay(other.day, n)) return;
    ShootDay moved = *it;
    // Both times keep their clock and get the new date. An end of 00:00 stays 00:00 here; span()
    // turns it into the following midnight when it is needed.
    moved.from = at(it->from, n);
    moved.to = at(it->to, n);
    moved.day = n;
    // A refused day keeps the date it had; the row shows it again.
    if (!countable(moved) || !pushShootDay(moved)) {
        emit changed();
        return;
    }
    *it = moved;
    sortDays();
    emit changed();
}

void BudgetForm::setShootTime(const QUuid& id, bool isFrom, double time) {
    auto it =
        std::find_if(shootDays_.begin(), shootDays_.end(), [&](const ShootDay& d) { return d.id == id; });
    if (it == shootDays_.end()) return;
    const double t = at(time, it->day);
    ShootDay changedDay = *it;
    if (isFrom)
        changedDay.from = t;
    else
        changedDay.to = t;
    if (countable(changedDay) && pushShootDay(changedDay)) *it = changedDay;
    // Sent after a refusal too, so that the field goes back to the time that was kept.
    emit changed();
}

bool BudgetForm::pushShootDay(const ShootDay& d) {
    // A day without a segment lives only in the form, so there is nothing to write and the edit
    // goes through.
    if (!store || !d.segmentID) {
        setShootProblem(QString());
        return true;
    }
    const Span s = span(d);
    if (!written(*this, store->updateManual(*d.segmentID, s.start, s.end, std::nullopt))) return false;
    // The new span is stored by now, so a refusal here shows its reason but doesn't take the edit
    // back.
    written(*this, store->setFilmBilling(*d.segmentID, filmByDay_));
    changedStore();
    return true;
}

void BudgetForm::removeShootDay(const QUuid& id) {
    auto it =
        std::find_if(shootDays_.begin(), shootDays_.end(), [&](const ShootDay& d) { return d.id == id; });
    if (it == shootDays_.end()) return;
    // Only a stored day is asked about and deleted in the store; one that lives in the form alone
    // just leaves the list. The question comes before the delete, and a no changes nothing.
    if (it->segmentID && store) {
        const QString message = completedDate(it->day, AppDateField::now()) +
                                QStringLiteral(" is logged filming time on ") + project +
                                QStringLiteral(". Removing it deletes that time.");
        if (confirm && !confirm(QStringLiteral("Remove this shoot day?"), message, QStringLiteral("Remove")))
            return;
        if (!written(*this, store->deleteSegment(*it->segmentID))) return;
        changedStore();
    }
    std::vector<ShootDay> list = shootDays_;
    // The iterator points into shootDays_, so its index is used to find the same day in the copy.
    list.erase(list.begin() + (it - shootDays_.begin()));
    // Otherwise the form would go on holding the id of a day that is gone.
    if (seeded_ == id) seeded_.reset();
    setShootDays(list);
}
