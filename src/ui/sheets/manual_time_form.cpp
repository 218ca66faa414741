/*
 * Holds and checks the input for time entered by hand. Filming works on a list of days, each with
 * its own start and end, while the other categories use one start time and a typed duration.
 * Setters store the value, emit changed() and then run their follow-up steps, so one edit can emit
 * several times. A change of project or category runs load(), which refills rate, unit and client
 * filter from the project's details. For filming, date_ and the earliest day in the list are kept
 * on the same date by syncDate() and rebaseDays().
 */
#include "ui/sheets/manual_time_form.h"

#include "foundation/durations.h"
#include "foundation/local_calendar.h"
#include "foundation/money.h"
#include "foundation/numbers.h"
#include "foundation/settings.h"
#include "ui/kit/app_date_field.h"
#include "ui/sheets/budget_form.h"

#include <algorithm>
#include <cmath>

// The leading control character keeps this value apart from a project that is simply called "new".
const QString ManualTimeForm::newTag = QStringLiteral("\u0001new");

namespace {

double onDay(double day, int hour, int minute) { return LocalCalendar::atClock(day, hour, minute); }

// Zero or less gives an empty text, so a missing rate leaves the field blank instead of showing a
// 0.
QString positiveText(double v) {
    return v > 0 ? BudgetForm::text(v) : QString();
}

}  // namespace

// With a given start, setDate() first puts a default in startTime_, so the real start is written
// after it. startTouched must be set before load(), which would otherwise replace the start again
// and seed the filming day with standard hours.
ManualTimeForm::ManualTimeForm(const QString& project, Category category, Info info, bool pick,
                               std::optional<double> start, QObject* parent)
    : QObject(parent), pick(pick), info(std::move(info)), project_(project), category_(category) {
    const double now = AppDateField::now();
    date_ = now;
    startTime_ = now;
    pickDay_ = now;
    pickTo_ = now;
    sameFrom_ = clock(9);
    sameTo_ = clock(17);
    if (!start) {
        startTime_ = defaultStart(category_, now);
    } else {
        setDate(*start);
        startTime_ = *start;
        startTouched = true;
    }
    load();
}

double ManualTimeForm::clock(int hour) {
    return onDay(AppDateField::now(), hour, 0);
}

// Work other than admin starts at 9:00, and admin on another day at 10:00. Admin today starts an
// hour before the current quarter: at 14:38 that is 14:30 less an hour, so 13:30. Shortly after
// midnight the result would fall on yesterday, so it is held at the start of today.
double ManualTimeForm::defaultStart(Category category, double day) {
    if (category != Category::admin) return onDay(day, 9, 0);
    const double now = AppDateField::now();
    if (!LocalCalendar::isSameDay(day, now)) return onDay(day, 10, 0);
    const QDateTime t = LocalCalendar::toDateTime(now);
    const double rounded = onDay(now, t.time().hour(), t.time().minute() / 15 * 15) - 3600;
    const double today = LocalCalendar::startOfDay(now);
    return rounded < today ? today : rounded;
}

// Setting the same name again still emits changed() but skips load(), which keeps a rate the user
// has typed.
void ManualTimeForm::setProject(const QString& name) {
    const bool differs = name != project_;
    project_ = name;
    emit changed();
    if (differs) load();
}

void ManualTimeForm::setCategory(Category c) {
    const bool differs = c != category_;
    category_ = c;
    emit changed();
    if (differs) load();
}

void ManualTimeForm::setByDay(bool on) {
    const bool old = byDay_;
    byDay_ = on;
    emit changed();
    // The last used rate is filled in just for a real switch of unit by the user. During load()
    // the rate comes from the project, and a locked unit has its rate set there too.
    if (loading_ || old == on || unitLocked_) return;
    Settings& s = Settings::shared();
    setRate(positiveText(on ? s.lastFilmDayRate() : s.lastFilmHourRate()));
}

// The start follows the date until the user has chosen one. date_ is stored before rebaseDays()
// runs; that ends the loop back through setDay() and syncDate(), which then finds the dates equal.
void ManualTimeForm::setDate(double d) {
    date_ = d;
    emit changed();
    if (!startTouched) setStartTime(defaultStart(category_, date_));
    rebaseDays();
}

void ManualTimeForm::setPickDay(double d) {
    pickDay_ = d;
    emit changed();
    followFirstDay();
    // While the automatically added day is still unedited, it moves along with the first day of
    // the picker.
    if (seededDay_) setDay(*seededDay_, pickDay_);
}

void ManualTimeForm::setSameFrom(double t) {
    sameFrom_ = t;
    emit changed();
    applySameHours();
}

void ManualTimeForm::setSameTo(double t) {
    sameTo_ = t;
    emit changed();
    applySameHours();
}

void ManualTimeForm::setClientFilter(qint64 f) {
    const bool differs = f != clientFilter_;
    clientFilter_ = f;
    emit changed();
    if (!differs) return;
    // A project that fits the new filter stays chosen. Otherwise the first fitting one in the list
    // takes its place, or an empty name if none fits.
    if (!project_.isEmpty() && belongsToClientFilter(project_)) return;
    QString first;
    for (const QString& name : allProjects_)
        if (belongsToClientFilter(name)) {
            first = name;
            break;
        }
    setProject(first);
}

void ManualTimeForm::load() {
    if (!startTouched) setStartTime(defaultStart(category_, date_));
    // While this is set, setByDay() does not overwrite the rate with the last used one.
    loading_ = true;
    std::optional<ProjectInfo> details;
    if (!project_.isEmpty() && info) details = info(project_);
    const PhaseQuote q = details ? details->phases : PhaseQuote();
    switch (category_) {
        case Category::filming:
            // A quoted filming phase fixes the unit, and its rate is locked too if it is above
            // zero. Without a quote the unit last used for filming is the starting choice.
            setUnitLocked(q.filmOn);
            setByDay(q.filmOn ? q.filmByDay : Settings::shared().lastFilmByDay());
            setRate(q.filmOn && q.filmRate > 0 ? BudgetForm::text(q.filmRate) : QString());
            setRateLocked(q.filmOn && q.filmRate > 0);
            break;
        case Category::preprod:
            setUnitLocked(true);
            setByDay(false);
            setRate(q.preOn && q.preRate > 0 ? BudgetForm::text(q.preRate) : QString());
            setRateLocked(q.preOn && q.preRate > 0);
            break;
        default:
            setUnitLocked(true);
            setByDay(false);
            setRate(QString());
            setRateLocked(false);
            break;
    }
    setOutOfScope(false);
    // changesPhase() compares against these copies, so they are taken after rate and unit have
    // been filled in.
    loadedRate_ = rate_;
    loadedByDay_ = byDay_;
    loadedPhaseOn_ = category_ == Category::filming ? q.filmOn : category_ == Category::preprod && q.preOn;
    // The filter moves to the client of the chosen project, or to -1 if it has none. Projects
    // added in this form are looked up in newProjects first. The chosen project fits the filter
    // set here, so setClientFilter() does not switch projects.
    if (pick && !project_.isEmpty()) {
        qint64 filter = -1;
        if (const auto typed = newProjects.find(project_); typed != newProjects.end())
            filter = typed->second.value_or(-1);
        else if (details && details->clientID)
            filter = *details->clientID;
        if (filter != clientFilter_) setClientFilter(filter);
    }
    if (category_ == Category::filming) {
        // The standard hours must be set before seedDay(), because a new day copies them.
        applyDayLength();
        seedDay();
    }
    loading_ = false;
}

// In day mode a missing or unreadable duration falls back to the standard day: 7.5 hours gives
// 27000 seconds. In the other modes such input gives no value, which blocks saving.
std::optional<qint64> ManualTimeForm::seconds() const {
    if (usesDays()) {
        const std::optional<qint64> typed = parseHoursDuration(duration_);
        if (typed && *typed > 0) return typed;
        return qint64(std::floor(shootRules().dayHours * 3600));
    }
    if (category_ == Category::admin) return parseMinutesDuration(duration_);
    return parseHoursDuration(duration_);
}

double ManualTimeForm::startDate() const {
    return BudgetForm::at(startTime_, date_);
}

double ManualTimeForm::endTime() const {
    return startDate() + double(seconds().value_or(0));
}

// The end is not stored; it is turned into a new duration text. A span of 5430 seconds becomes
// "1:30", dropping the odd seconds. Ends less than a minute after the start are ignored, as is any
// end in day mode.
void ManualTimeForm::setEndTime(double t) {
    const double moment = BudgetForm::end(t, date_);
    const qint64 s = qint64(std::llround(moment - startDate()));
    if (s < 60 || usesDays()) return;
    setDuration(QString::asprintf("%lld:%02lld", s / 3600, (s % 3600) / 60));
}

bool ManualTimeForm::endsNextDay() const {
    // One second is taken off so that an end at exactly midnight still belongs to the day: 22:00
    // plus two hours is tested as 23:59:59.
    return !LocalCalendar::isSameDay(startDate() + double(seconds().value_or(0)) - 1, date_);
}

QString ManualTimeForm::dateProblem() const {
    // Every total counts from 1 January 1970: time before it would be stored and never counted.
    const bool early = isMultiDay() ? std::any_of(days_.begin(), days_.end(), [this](const Day& d) { return dayStart(d) < 0; })
                                    : startDate() < 0;
    if (!early) return QString();
    return QStringLiteral("Time before 1970 can't be counted. Pick a later date.");
}

bool ManualTimeForm::canSave() const {
    if (project_.isEmpty()) return false;
    if (!dateProblem().isEmpty()) return false;
    // Filming is judged by its day list, where one bad day blocks the whole entry. The other
    // categories need a positive duration that stays within the day.
    if (category_ == Category::filming) {
        if (days_.empty()) return false;
        return std::none_of(days_.begin(), days_.end(), [this](const Day& d) { return dayBad(d); });
    }
    const std::optional<qint64> s = seconds();
    return s && *s > 0 && !endsNextDay();
}

double ManualTimeForm::rateValue() const {
    return parseNumber(rate_).value_or(0);
}

QString ManualTimeForm::rateSuffix() const {
    return currencySymbol() + (usesDays() ? QStringLiteral("/day") : QStringLiteral("/h"));
}

// Later sources win: the defaults, then the client's rules, then the project's own day length. A
// project value under one hour counts as not set, and one above 24 is cut to 24.
ShootRules ManualTimeForm::shootRules() const {
    ShootRules rules;
    if (const std::optional<qint64> id = clientID(project_))
        for (const Client& c : clients_)
            if (c.id == *id) rules = c.shoot;
    if (!project_.isEmpty() && info && !newProjects.count(project_))
        if (const auto details = info(project_); details && details->dayHours >= 1)
            rules.dayHours = std::min(details->dayHours, 24.0);
    return rules;
}

std::optional<double> ManualTimeForm::billedDays() const {
    if (!usesDays()) return std::nullopt;
    const std::optional<qint64> s = seconds();
    // Without a positive duration this counts as one full day.
    return s && *s > 0 ? shootRules().daysForSeconds(double(*s)) : 1.0;
}

std::optional<Client> ManualTimeForm::retainerClient() const {
    if (project_.isEmpty()) return std::nullopt;
    const std::optional<qint64> id = clientID(project_);
    if (!id) return std::nullopt;
    for (const Client& c : clients_)
        if (c.id == *id) {
            // The retainer has to be active at the start of the entry, so changing the date can
            // change the answer.
            if (c.retainer && c.retainer->isActive(startDate())) return c;
            return std::nullopt;
        }
    return std::nullopt;
}

std::optional<qint64> ManualTimeForm::clientID(const QString& name) const {
    // An entry in newProjects settles the matter even when it holds no client; info is not asked
    // about such a name.
    if (const auto typed = newProjects.find(name); typed != newProjects.end()) return typed->second;
    if (name.isEmpty() || !info) return std::nullopt;
    const auto details = info(name);
    return details ? details->clientID : std::nullopt;
}

// A filter of 0 lets everything through and -1 selects projects without a client. For any other
// filter, a project without a client compares unequal and is left out.
bool ManualTimeForm::belongsToClientFilter(const QString& name) const {
    if (clientFilter_ == 0) return true;
    const std::optional<qint64> id = clientID(name);
    if (clientFilter_ == -1) return !id;
    return id == clientFilter_;
}

QStringList ManualTimeForm::projects() const {
    QString needle = search_;
    while (!needle.isEmpty() && (needle.front() == QLatin1Char(' ') || needle.front() == QLatin1Char('\t')))
        needle.remove(0, 1);
    while (!needle.isEmpty() && (needle.back() == QLatin1Char(' ') || needle.back() == QLatin1Char('\t')))
        needle.chop(1);
    QStringList out;
    for (const QString& name : allProjects_) {
        if (!belongsToClientFilter(name)) continue;
        // The chosen project stays listed even when the search text does not match it, provided it
        // passes the client filter.
        if (name == project_ || needle.isEmpty() || name.contains(needle, Qt::CaseInsensitive)) out << name;
    }
    return out;
}

QString ManualTimeForm::explanation() const {
    switch (category_) {
        case Category::preprod:
            return QStringLiteral(
                "Script, storyboard, planning, location scouting \u2013 work before the shoot.");
        case Category::filming:
            return byDay_ ? QStringLiteral("A shooting day for this project. Billed per day.")
                          : QStringLiteral("Time on set for this project. Billed per hour.");
        default:
            return QStringLiteral(
                "Mails, calls, meetings, project management \u2013 work for this project outside "
                "Resolve.");
    }
}

QString ManualTimeForm::notePlaceholder() const {
    switch (category_) {
        case Category::preprod:
            return QStringLiteral("e.g. Location scouting in Hasselt");
        case Category::filming:
            return QStringLiteral("e.g. Interviews + b-roll at the factory");
        default:
            return QStringLiteral("e.g. Call with client about revision 2");
    }
}

// The title names what would be added: the length of a single filming day, the number of days when
// there are several, or the duration and category. It falls back to a bare "Add" while there is
// nothing usable to name.
QString ManualTimeForm::addTitle() const {
    if (category_ == Category::filming) {
        if (days_.empty()) return QStringLiteral("Add");
        if (days_.size() == 1)
            return dayStart(days_.front()) < 0 ? QStringLiteral("Add") : QStringLiteral("Add ") + dayText(days_.front());
        return QStringLiteral("Add ") + QString::number(days_.size()) + QStringLiteral(" days");
    }
    const std::optional<qint64> s = seconds();
    if (!s || *s < 1) return QStringLiteral("Add");
    return QStringLiteral("Add ") + fmtHM(double(*s)) +
           (category_ == Category::admin ? QStringLiteral(" admin") : QStringLiteral(" pre-production"));
}

// Returns none for success and also for an empty name, which changes nothing. A name already in
// the list is simply selected.
Names::Problem ManualTimeForm::addNewProject(const QString& typed) {
    const QString name = Names::tidy(typed);
    if (name.isEmpty()) return Names::Problem::none;
    if (!allProjects_.contains(name)) {
        Names::InUse inUse;
        inUse.addTaken(allProjects_);
        inUse.addIgnored(ignored);
        if (const Names::Problem problem = inUse.problem(name); problem != Names::Problem::none) return problem;
        // Recorded before setProject(), whose load() looks here for the client of the new name. A
        // specific client filter becomes the project's client; "all" and "without client" leave it
        // with none.
        newProjects[name] = clientFilter_ > 0 ? std::optional<qint64>(clientFilter_) : std::nullopt;
        QStringList names = allProjects_;
        names << name;
        std::stable_sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
            return QString::localeAwareCompare(a.toLower(), b.toLower()) < 0;
        });
        setAllProjects(names);
    }
    setProject(name);
    return Names::Problem::none;
}

// Tells whether the entry's rate differs from what the project has. A phase that was not on counts
// as a change once there is a rate, and for filming so does another unit.
bool ManualTimeForm::changesPhase() const {
    if (!hasRate()) return false;
    if (!loadedPhaseOn_ || rate_ != loadedRate_) return true;
    return category_ == Category::filming && byDay_ != loadedByDay_;
}

// ---- filming days ----

double ManualTimeForm::dayLength() const {
    const double h = shootRules().dayHours;
    // At most 14.5 hours, so that a day starting at 9:00 ends by 23:30 on the same date. A
    // standard day under one hour is raised to one.
    return h >= 1 ? std::min(h, 14.5) * 3600 : 3600;
}

void ManualTimeForm::applyDayLength() {
    // Hours the user has set stay as they are when another project brings a different day length.
    if (sameTouched_) return;
    setSameFrom(clock(9));
    setSameTo(clock(9) + dayLength());
}

// Days whose times were edited one by one keep them. For the rest the shared clock times are
// placed on each day's own date.
void ManualTimeForm::applySameHours() {
    bool any = false;
    for (Day& d : days_) {
        if (d.touched) continue;
        d.from = BudgetForm::at(sameFrom_, d.day);
        d.to = BudgetForm::at(sameTo_, d.day);
        any = true;
    }
    if (any) emit changed();
}

void ManualTimeForm::setSameHours(bool isFrom, double time) {
    // This is what separates a choice by the user from the plain setters, which applyDayLength()
    // uses without raising the flag.
    sameTouched_ = true;
    if (isFrom)
        sameFrom_ = time;
    else
        sameTo_ = time;
    emit changed();
    applySameHours();
}

// Gives filming a first day so the list does not start empty. A start chosen beforehand sets the
// shared hours and marks them as touched; the remembered id lets addDays() replace this day later.
void ManualTimeForm::seedDay() {
    if (!days_.empty()) return;
    if (startTouched) {
        sameTouched_ = true;
        setSameFrom(startTime_);
        setSameTo(startTime_ + dayLength());
    }
    appendDay(LocalCalendar::startOfDay(date_));
    if (!days_.empty()) seededDay_ = days_.back().id;
    setFirstDay(date_);
}

void ManualTimeForm::sortDays() {
    std::stable_sort(days_.begin(), days_.end(), [](const Day& a, const Day& b) { return a.day < b.day; });
}

void ManualTimeForm::appendDay(double dayStart) {
    // A date appears at most once in the list; adding it again does nothing.
    for (const Day& d : days_)
        if (LocalCalendar::isSameDay(d.day, dayStart)) return;
    Day d;
    d.day = dayStart;
    d.from = BudgetForm::at(sameFrom_, dayStart);
    d.to = BudgetForm::at(sameTo_, dayStart);
    days_.push_back(d);
    sortDays();
    emit changed();
    syncDate();
}

void ManualTimeForm::setFirstDay(double x) {
    // The picker does not go past today. Since setPickDay() also moves a seeded day, a future date
    // set while that day is unedited comes back to today.
    setPickDay(std::min(LocalCalendar::startOfDay(x), LocalCalendar::startOfDay(AppDateField::now())));
}

void ManualTimeForm::followFirstDay() {
    const double p = LocalCalendar::startOfDay(pickDay_);
    const double today = LocalCalendar::startOfDay(AppDateField::now());
    // Proposes a range of two days, cut off at today: a first day on Monday with today Thursday
    // proposes Tuesday, and a first day of today proposes today.
    setPickTo(std::min(std::max(today, p), LocalCalendar::addDays(p, 1)));
}

int ManualTimeForm::pickCount() const {
    const double first = LocalCalendar::startOfDay(pickDay_);
    const double last = LocalCalendar::startOfDay(std::max(pickDay_, pickTo_));
    // Counts calendar dates, both ends included, so the 3rd to the 5th is 3. Days of 23 or 25
    // hours at a clock change don't disturb it, and a last day before the first gives 1.
    return 1 + int(LocalCalendar::dateOf(first).daysTo(LocalCalendar::dateOf(last)));
}

QString ManualTimeForm::addDaysTitle() const {
    const int n = pickCount();
    return n < 2 ? QStringLiteral("+ Add day")
                 : QStringLiteral("+ Add ") + QString::number(n) + QStringLiteral(" days");
}

void ManualTimeForm::addDays() {
    // Both ends are read before the loop because appendDay() can reach setFirstDay() through
    // syncDate() and setDate(), which overwrites pickDay_ and pickTo_.
    const double first = LocalCalendar::startOfDay(pickDay_);
    const double last = LocalCalendar::startOfDay(std::max(pickDay_, pickTo_));
    // The seeded day was just a starting point, so the first real choice replaces it. Once its
    // times are edited it is no longer seeded and stays.
    if (seededDay_ && days_.size() == 1) {
        days_.clear();
        seededDay_.reset();
        emit changed();
    }
    double d = first;
    // The count limits one call to 366 days, however long the picked range is.
    for (int i = 0; i < 366 && d <= last; ++i) {
        appendDay(d);
        d = LocalCalendar::nextDay(d);
    }
    setFirstDay(LocalCalendar::nextDay(last));
}

void ManualTimeForm::setDay(const QUuid& id, double v) {
    auto it = std::find_if(days_.begin(), days_.end(), [&](const Day& d) { return d.id == id; });
    if (it == days_.end()) return;
    const double n = LocalCalendar::startOfDay(v);
    if (LocalCalendar::isSameDay(it->day, n)) return;
    // Moving onto a date that is already in the list is refused, which keeps the dates unique.
    for (const Day& other : days_)
        if (other.id != id && LocalCalendar::isSameDay(other.day, n)) return;
    // The clock times move along to the new date. All three writes come before sortDays(), after
    // which the iterator may point at another day.
    it->from = BudgetForm::at(it->from, n);
    it->to = BudgetForm::at(it->to, n);
    it->day = n;
    sortDays();
    emit changed();
    syncDate();
}

void ManualTimeForm::setDayTime(const QUuid& id, bool isFrom, double time) {
    auto it = std::find_if(days_.begin(), days_.end(), [&](const Day& d) { return d.id == id; });
    if (it == days_.end()) return;
    const double t = BudgetForm::at(time, it->day);
    if (isFrom)
        it->from = t;
    else
        it->to = t;
    // From here on the shared hours leave this day alone, and it stops following the picker.
    it->touched = true;
    if (seededDay_ == id) seededDay_.reset();
    emit changed();
}

void ManualTimeForm::removeDay(const QUuid& id) {
    // The last remaining day can't be removed.
    if (days_.size() < 2) return;
    auto it = std::find_if(days_.begin(), days_.end(), [&](const Day& d) { return d.id == id; });
    if (it == days_.end()) return;
    days_.erase(it);
    if (seededDay_ == id) seededDay_.reset();
    emit changed();
    syncDate();
}

void ManualTimeForm::syncDate() {
    if (days_.empty()) return;
    // Relies on the list being sorted, so the front is the earliest day.
    if (!LocalCalendar::isSameDay(date_, days_.front().day)) setDate(days_.front().day);
}

void ManualTimeForm::rebaseDays() {
    // With several days there is no single one that should follow the date, so the list is left as
    // it is.
    if (days_.size() != 1) return;
    setDay(days_.front().id, date_);
    setFirstDay(date_);
}

double ManualTimeForm::dayStart(const Day& d) const {
    return BudgetForm::at(d.from, d.day);
}
double ManualTimeForm::dayEnd(const Day& d) const {
    return BudgetForm::end(d.to, d.day);
}
double ManualTimeForm::daySeconds(const Day& d) const {
    // Counts at least one minute, so a day that ends before it starts can't pull the totals below
    // zero.
    return std::max(dayEnd(d) - dayStart(d), 60.0);
}
bool ManualTimeForm::dayBad(const Day& d) const {
    return dayEnd(d) <= dayStart(d) || dayStart(d) < 0;
}

QString ManualTimeForm::dayText(const Day& d) const {
    // Tested first because dayBad() is true for this case as well and would give the wrong reason.
    if (dayStart(d) < 0) return QStringLiteral("before 1970");
    if (dayBad(d)) return QStringLiteral("ends before it starts");
    QString s = fmtHM(daySeconds(d));
    if (byDay_) s += QStringLiteral(" \u00B7 ") + fmtBilledDays(shootRules().daysForSeconds(daySeconds(d)));
    return s;
}

std::vector<ManualTimeForm::Span> ManualTimeForm::daySegments() const {
    std::vector<Span> out;
    for (const Day& d : days_) {
        Span s;
        s.start = dayStart(d);
        // Uses the same one minute minimum as daySeconds(), so the segments agree with the totals.
        // The billed days are filled in just for billing by day.
        s.end = std::max(dayEnd(d), s.start + 60);
        if (byDay_) s.days = shootRules().daysForSeconds(daySeconds(d));
        out.push_back(s);
    }
    return out;
}

double ManualTimeForm::totalSeconds() const {
    double total = 0;
    for (const Day& d : days_) total += daySeconds(d);
    return total;
}

double ManualTimeForm::totalDays() const {
    if (!byDay_) return 0;
    const ShootRules rules = shootRules();
    double total = 0;
    // Each day is converted on its own and then added, so the day rules apply to the length of
    // each shooting day, not to the sum of hours.
    for (const Day& d : days_) total += rules.daysForSeconds(daySeconds(d));
    return total;
}

QString ManualTimeForm::totalText() const {
    // An active retainer replaces the price, unless the time is marked as out of scope.
    if (const std::optional<Client> c = retainerClient(); c && !outOfScope_)
        return QStringLiteral("Covered by the ") + c->name + QStringLiteral(" retainer");
    QString base = byDay_ ? fmtBilledDays(totalDays()) : fmtHM(totalSeconds());
    const std::optional<double> r = parseNumber(rate_);
    // By the hour, 10800 seconds at 60 is 60 × 10800 / 3600 = 180. An empty or zero rate leaves
    // the price out.
    if (r && *r > 0)
        base += QStringLiteral(" \u00B7 ") + money(byDay_ ? *r * totalDays() : *r * totalSeconds() / 3600);
    return base;
}
