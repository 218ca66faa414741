/*
 * Turns tracked seconds per task, a project's quote and its retainer cover into cost lines, money
 * totals and the texts shown for them. projectPrice first settles what the retainer pays for, then
 * has the ProjectCost constructor build up to three PhaseLine entries, and last splits each line's
 * used quantity into covered, own-priced and ordinary time. The getters work from those lines on
 * every call, so they hold no results of their own. Time comes in as seconds and is kept in the
 * lines as hours or days. PhaseTotals stands apart: it sums seconds over projects and knows no
 * money.
 */
#include "store/cost_model.h"

#include "foundation/durations.h"
#include "foundation/money.h"
#include "store/billing.h"

#include <algorithm>
#include <cmath>

namespace {

// A task missing from the map counts as 0 seconds, so callers need not fill in every category.
double secondsOf(const std::map<Category, double>& cats, Category category) {
    const auto it = cats.find(category);
    return it == cats.end() ? 0.0 : it->second;
}

template <class List>
double sumOf(const std::map<Category, double>& cats, const List& list) {
    double sum = 0;
    for (Category c : list) sum += secondsOf(cats, c);
    return sum;
}

// Halves round away from zero: 1.25 becomes 12.5, then 13, and gives 1.3.
double toTenth(double x) { return std::round(x * 10.0) / 10.0; }

const QString kPre = QStringLiteral("Pre-production");
const QString kFilm = QStringLiteral("Filming");
const QString kPost = QStringLiteral("Post-production");

}  // namespace

bool hasPost(ProjectType type) { return type != ProjectType::shoot; }
bool hasFilm(ProjectType type) { return type != ProjectType::edit; }

// A minute of tracked time settles its own side, and the quote can then only add the other one.
// With 7200 s filmed and 30 s of post, postOn gives full and a switched-off postOn gives shoot.
ProjectType ProjectTypes::of(double film, double post, const PhaseQuote& quote) {
    const bool filmed = film >= 60;
    const bool posted = post >= 60;
    if (filmed && posted) return ProjectType::full;
    if (filmed) return quote.postOn ? ProjectType::full : ProjectType::shoot;
    if (posted) return quote.filmOn ? ProjectType::full : ProjectType::edit;
    // With under a minute on both sides the switches decide alone. Filming switched off gives
    // edit, even when postOn is off too.
    if (!quote.filmOn) return ProjectType::edit;
    return quote.postOn ? ProjectType::full : ProjectType::shoot;
}

std::optional<double> billedFilmDays(double, const std::optional<ByDayFilming>& entries) {
    // Without entries this is a real 0, not an absent value, so the ProjectCost constructor takes
    // it as the day count and does not derive days from the filming seconds.
    return entries ? entries->days : 0.0;
}

ProjectCost projectPrice(std::optional<ProjectInfo> info, const std::map<Category, double>& cats,
                         const std::optional<ByDayFilming>& byDay, const PricedEntryTime* own,
                         const RetainerCover* cover, bool coveredIfIdle) {
    // Time inside the retainer's term that the fee pays for (its own-priced entries aside).
    std::map<Category, double> covered;
    double coveredDays = 0;
    bool wholly = false;
    if (cover) {
        double total = 0;
        for (const auto& [c, secs] : cats) total += secs;
        // The comparison below would pass for a span without time, as there is nothing left
        // uncovered, so the caller's coveredIfIdle decides that case.
        if (total < 1) {
            wholly = coveredIfIdle;
        } else {
            // One task that is not covered is enough to undo this. Half a second of slack absorbs
            // rounding: of 3600 s tracked, 3599.6 s covered passes and 3599 s does not.
            wholly = true;
            for (const auto& [c, secs] : cats)
                if (secondsOf(cover->seconds, c) + 0.5 < secs) wholly = false;
            if (byDay && cover->byDay.days + 1e-9 < byDay->days) wholly = false;
        }
        // Own-priced time inside the term is still billed, so it leaves the covered part: 7200 s
        // covered with 1800 s own-priced leaves 5400 s. For a wholly covered project the map stays
        // empty, and its lines keep their full quantities at a rate of 0.
        if (!wholly) {
            for (const auto& [c, secs] : cover->seconds)
                covered[c] = std::max(secs - secondsOf(cover->own.seconds, c), 0.0);
            coveredDays = std::max(cover->byDay.days - cover->own.byDay.days, 0.0);
        }
    }
    // A project the retainer pays for as a whole earns nothing at its rates.
    if (wholly && info) {
        // info is a by-value copy, so the caller's record keeps its rates. This has to come before
        // the ProjectCost below is built, because the constructor copies the rates into the lines.
        info->rate = 0;
        info->phases.preRate = 0;
        info->phases.filmRate = 0;
    }
    ProjectCost cost(info, cats, billedFilmDays(0, byDay));
    // Starts as all own-priced money and shrinks by what each line takes, so the remainder is what
    // found no line.
    double ownLeft = 0;
    if (own)
        for (const auto& [c, m] : own->money) ownLeft += m;
    for (PhaseLine& l : cost.lines) {
        double apartSecs = 0, ownSecs = 0, money = 0;
        // Adds one task's covered seconds, own-priced seconds and own money to the current line.
        // The post-production line calls it for each task of Categories::post, the same list the
        // constructor sums for that line.
        const auto take = [&](Category c) {
            apartSecs += secondsOf(covered, c);
            if (!own) return;
            ownSecs += secondsOf(own->seconds, c);
            money += secondsOf(own->money, c);
        };
        if (l.category == Category::preprod) take(Category::preprod);
        else if (l.category == Category::filming) take(Category::filming);
        else
            for (Category c : Categories::post) take(c);
        // Covered time claims its share first and own-priced time gets at most the rest, so apart
        // + own never exceeds used. With 5 h used, 3 h covered and 4 h own-priced, own becomes 2
        // h. The floor of 0 also keeps the bounds of std::clamp in order.
        const double used = std::max(l.used, 0.0);
        if (l.byDay) {
            l.apart = std::clamp(coveredDays, 0.0, used);
            l.own = std::clamp(own ? own->byDay.days : 0.0, 0.0, used - l.apart);
        } else {
            l.apart = std::clamp(apartSecs / 3600.0, 0.0, used);
            l.own = std::clamp(ownSecs / 3600.0, 0.0, used - l.apart);
        }
        l.ownMoney = money;
        ownLeft -= money;
    }
    // Own-priced time of a phase too short for a line of its own still counts.
    if (!cost.lines.empty() && std::abs(ownLeft) > 1e-9) cost.lines.back().ownMoney += ownLeft;
    return cost;
}

double projectMoney(const std::optional<ProjectInfo>& info, const std::map<Category, double>& cats,
                    std::optional<ByDayFilming> byDay, const PricedEntryTime* priced, const RetainerCover* cover) {
    return projectPrice(info, cats, byDay, priced, cover).usedMoney();
}

// ---- PhaseLine ----

QString PhaseLine::unit() const { return byDay ? QStringLiteral("days") : QStringLiteral("hours"); }

// With 3 h used, 1 h apart and a factor of 1.25 this gives 2.5 h. Days are not scaled by the
// factor.
double PhaseLine::billed() const {
    const double priced = std::max(used - apart, 0.0);
    return byDay ? priced : priced * factor;
}

double PhaseLine::quotedMoney() const { return quoted * rate; }

// own is tracked time, so it needs the same factor as billed() before the two are subtracted. With
// 4 h used, 1 h own, factor 1.5, rate 100 and ownMoney 80, that is (6 − 1.5) × 100 + 80 = 530.
double PhaseLine::usedMoney() const {
    const double atRate = std::max(billed() - (byDay ? own : own * factor), 0.0);
    return atRate * rate + ownMoney;
}

// A latched line stays over even if its billed quantity falls below the quote again, but a line
// without a quote is never over. The small margin stops floating-point noise from tipping an
// exactly used quote.
bool PhaseLine::isOver() const { return quoted > 0 && (latched || quoted + 0.0001 < billed()); }

double PhaseLine::fraction() const { return quoted > 0 ? billed() / quoted : 0.0; }

bool PhaseLine::isRounded() const {
    if (byDay) return false;
    return std::abs(used * factor - used) * 3600.0 >= 30.0;
}

QString PhaseLine::billedText() const {
    return QStringLiteral("billed as ") + fmtBilled(billed() * 3600.0);
}

QString PhaseLine::amount(double x) const {
    return byDay ? fmtDays(toTenth(x)) : fmtHM(x * 3600.0);
}

QString PhaseLine::usedText() const {
    if (!(quoted > 0)) return amount(used);
    if (byDay) return fmtDays(toTenth(used)) + QStringLiteral(" of ") + fmtDays(quoted);
    return fmtHM(used * 3600.0) + QStringLiteral(" of ") + fmtHours(quoted);
}

// ---- ProjectCost ----

ProjectCost::ProjectCost(const std::optional<ProjectInfo>& info,
                         const std::map<Category, double>& cats, std::optional<double> filmDays) {
    // Without a record the defaults apply: quantities per phase, only post-production switched on,
    // rates of 0 and factors of 1.
    const PhaseQuote q = info ? info->phases : PhaseQuote{};
    const double pre = secondsOf(cats, Category::preprod);
    const double film = secondsOf(cats, Category::filming);
    const double post = sumOf(cats, Categories::post);
    const double postWork = sumOf(cats, Categories::postWork);
    const bool perPhase = q.mode == 0;

    // Only mode 1 has an agreed price. Quoted quantities are filled in mode 0 alone, so a price
    // and per-phase quotes never add up.
    fixedPrice = (q.mode == 1 && q.price >= 0) ? q.price : 0.0;
    wasOver = perPhase && info && info->budgetHours > 0 && info->overAt.has_value();

    // A second of tracked time is enough for a line even when the phase is switched off in the
    // quote. Such a line shows its time but has a rate of 0.
    if (q.preOn || pre >= 1) {
        PhaseLine l;
        l.name = kPre;
        l.category = Category::preprod;
        l.quoted = (perPhase && q.preOn) ? q.preHours : 0.0;
        l.used = pre / 3600.0;
        l.byDay = false;
        l.rate = q.preOn ? q.preRate : 0.0;
        l.factor = info ? info->billPre : 1.0;
        lines.push_back(l);
    }

    if (q.filmOn || film >= 1) {
        PhaseLine l;
        l.name = kFilm;
        l.category = Category::filming;
        l.byDay = q.filmByDay;
        // Days handed in by the caller win, also when they are 0. Only an absent value makes the
        // filming seconds count as days.
        if (l.byDay) l.used = filmDays ? *filmDays : film / filmDaySeconds;
        else l.used = film / 3600.0;
        l.quoted = (perPhase && q.filmOn) ? q.filmQty : 0.0;
        l.rate = q.filmOn ? q.filmRate : 0.0;
        l.factor = info ? info->billFilm : 1.0;
        lines.push_back(l);
    }

    // The type is judged by Categories::postWork, while the line below carries the time of
    // Categories::post. A shoot can therefore still get a post-production line from 60 s on, but
    // with no quoted hours.
    type = ProjectTypes::of(film, postWork, q);

    if (::hasPost(type) || post >= 60) {
        PhaseLine l;
        l.name = kPost;
        l.category = Category::editing;
        l.quoted = (perPhase && ::hasPost(type) && info) ? info->budgetHours : 0.0;
        l.used = post / 3600.0;
        l.byDay = false;
        l.rate = info ? info->rate : 0.0;
        l.factor = info ? info->billPost : 1.0;
        l.latched = wasOver;
        lines.push_back(l);
    }

    extras = info ? info->extras : 0.0;
    extrasCount = info ? static_cast<int>(info->extrasCount) : 0;
}

bool ProjectCost::hasPhases() const { return lines.size() >= 2 || !::hasPost(type); }

bool ProjectCost::hasMoney() const {
    for (const auto& l : lines)
        if (l.rate > 0 || l.ownMoney > 0) return true;
    return false;
}

// A fixed price replaces the sum over the lines. Without one, each line's quote counts at its own
// rate.
double ProjectCost::quotedMoney() const {
    if (fixedPrice > 0) return fixedPrice;
    double sum = 0;
    for (const auto& l : lines) sum += l.quoted * l.rate;
    return sum;
}

bool ProjectCost::hasQuote() const { return quotedMoney() > 0; }

double ProjectCost::usedMoney() const {
    double sum = 0;
    for (const auto& l : lines) sum += l.usedMoney();
    return sum;
}

double ProjectCost::balance() const { return quotedMoney() - usedMoney(); }

// The margin of half a cent keeps equal amounts from reading as over. With the latch set this can
// be true while less than the quote is used, and over() then gives 0.
bool ProjectCost::isOver() const {
    const double quotedM = quotedMoney();
    return quotedM > 0 && (wasOver || quotedM + 0.005 < usedMoney());
}

double ProjectCost::over() const {
    const double d = usedMoney() - quotedMoney();
    return d > 0 ? d : 0.0;
}

double ProjectCost::totalToCharge() const { return usedMoney() + extras; }

// A recorded extra counts even when its amount is 0.
bool ProjectCost::hasExtras() const { return extras > 0.004 || extrasCount > 0; }

// What stays hidden is a project with a lone post-production line that has no rate, and no extras.
bool ProjectCost::shows() const {
    return lines.size() > 1 || !::hasPost(type) || (!lines.empty() && lines.front().rate > 0) ||
           hasExtras();
}

namespace {
struct RoundedSums {
    double tracked = 0;
    double billed = 0;
};

// By-day and unrated lines are left out. The callers test the sums, not single lines: three lines
// that each gain 12 s make 36 s and pass the 30 s limit, though none of them is rounded by itself.
RoundedSums roundedSums(const std::vector<PhaseLine>& lines) {
    RoundedSums s;
    for (const auto& l : lines) {
        if (l.byDay || !(l.rate > 0)) continue;
        s.tracked += l.used * 3600.0;
        s.billed += l.used * l.factor * 3600.0;
    }
    return s;
}
}  // namespace

std::optional<QString> ProjectCost::roundingNote() const {
    const RoundedSums s = roundedSums(lines);
    if (std::abs(s.billed - s.tracked) < 30.0) return std::nullopt;
    return fmtHM(s.tracked) + QStringLiteral(" billed as ") + fmtBilled(s.billed);
}

std::optional<QString> ProjectCost::roundingTag() const {
    const RoundedSums s = roundedSums(lines);
    if (std::abs(s.billed - s.tracked) < 30.0) return std::nullopt;
    return QStringLiteral("billed ") + fmtBilled(s.billed);
}

QString ProjectCost::line() const {
    if (!hasMoney()) return QString();
    const double quotedM = quotedMoney();
    const double usedM = usedMoney();
    if (quotedM > 0) {
        if (isOver())
            return QStringLiteral("Whole project ") + money(over()) + QStringLiteral(" over · ") +
                   money(usedM) + QStringLiteral(" of ") + money(quotedM);
        return QStringLiteral("Whole project ") + money(balance()) + QStringLiteral(" left · ") +
               money(usedM) + QStringLiteral(" of ") + money(quotedM);
    }
    return QStringLiteral("Whole project ") + money(usedM) + QStringLiteral(" so far");
}

QString ProjectCost::pill() const {
    if (!hasMoney()) return QString();
    if (quotedMoney() > 0) {
        // over() carries no sign, so the minus is put in front here.
        if (isOver()) return QStringLiteral("\u2212") + money(over());
        return QStringLiteral("+") + money(balance());
    }
    return money(usedMoney());
}

// ---- PhaseTotals ----

PhaseTotals::PhaseTotals(const std::map<Category, double>& cats, bool byDay,
                         std::optional<double> days) {
    pre = secondsOf(cats, Category::preprod);
    const double film = secondsOf(cats, Category::filming);
    // A project's filming time goes into one of the two sums, never both, and days passed for
    // hourly filming are dropped.
    if (byDay) {
        filmDaySecs = film;
        filmDays = days;
    } else {
        filmHourSecs = film;
    }
}

void PhaseTotals::add(const PhaseTotals& other) {
    pre += other.pre;
    filmDaySecs += other.filmDaySecs;
    filmHourSecs += other.filmHourSecs;
    // The count stays absent only when both sides lack one. Otherwise a missing side adds 0, so
    // absent plus 1.5 gives 1.5.
    if (filmDays || other.filmDays) filmDays = filmDays.value_or(0.0) + other.filmDays.value_or(0.0);
}

// Each sum is tested by itself, so 50 s of pre-production and 50 s of filming still count as
// empty.
bool PhaseTotals::isEmpty() const { return pre < 60 && filmDaySecs < 60 && filmHourSecs < 60; }

std::optional<QString> PhaseTotals::filmText() const {
    std::optional<double> dayCount;
    // Billed days take precedence. A count of 0.01 or less falls back to the seconds, given at
    // least a minute of them.
    if (filmDays && *filmDays > 0.01) dayCount = *filmDays;
    else if (filmDaySecs >= 60) dayCount = filmDaySecs / filmDaySeconds;

    QStringList parts;
    if (dayCount) parts << fmtDays(toTenth(*dayCount));
    if (filmHourSecs >= 60) parts << fmtHM(filmHourSecs);
    if (parts.isEmpty()) return std::nullopt;
    return parts.join(QStringLiteral(" + "));
}

std::optional<QString> PhaseTotals::preText() const {
    if (pre >= 60) return fmtHM(pre);
    return std::nullopt;
}
