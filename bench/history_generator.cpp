/*
 * Fills an empty store with a made-up but plausible past: clients and retainers, a list of working
 * days, projects spread over the years, then each day's segments, hand-added entries, revisions,
 * deliveries and payments. Plans are drawn first and sorted by starting day; the day loop then
 * takes them up in that order, keeps the unfinished ones in an active list and drops each once its
 * work days are used up. Every random choice comes from one seeded stream, and the store's clock
 * is moved to the moment of the event being written. The finished database is cached on disk by
 * its number of years, and callers work on a copy of it.
 */
#include "history_generator.h"

#include "foundation/local_calendar.h"
#include "store/records.h"
#include "store/store.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

namespace {

// All draws share one generator, so adding, removing or reordering a single draw changes
// everything generated after it. The same seed gives the same history only with the same standard
// library, because the standard leaves the distributions' algorithms open.
class Dice {
public:
    explicit Dice(std::uint64_t seed) : gen_(seed) {}
    // Both ends are included: between(1, 3) can give 1, 2 or 3. This is why pick passes N - 1 as
    // its upper end.
    int between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(gen_); }
    double real(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(gen_); }
    bool chance(double p) { return real(0, 1) < p; }
    template <typename T, std::size_t N>
    const T& pick(const std::array<T, N>& items) {
        return items[std::size_t(between(0, int(N) - 1))];
    }

private:
    std::mt19937_64 gen_;
};

const std::array<const char*, 12> kClients{
    "Nordlicht Media", "Studio Falkenberg", "Kessler & Rau",   "Bergwerk Films",
    "Havel Agency",    "Lumen Collective",  "Ostwind Records", "Parkhaus Events",
    "Silbermond Verlag", "Tiefgrün GmbH",   "Weissraum Architects", "Zeitlos Docs"};

const std::array<const char*, 12> kKinds{
    "Brand film", "Music video", "Documentary", "Commercial", "Event recap", "Interview series",
    "Trailer",    "Social cut-downs", "Corporate video", "Short film", "Product launch", "Showreel"};

const std::array<const char*, 6> kAdminNotes{"Call with the client", "E-mails", "Invoice and offer",
                                             "Sorting footage", "Backup and archive", ""};

const std::array<const char*, 5> kRevisionNames{"Client notes", "Agency feedback", "Grade", "",
                                                "Final tweaks"};

const std::array<const char*, 4> kProjectNotes{
    "Delivery as ProRes 422 HQ and H.264, stereo mix at -14 LUFS.",
    "Music licence still open; temp track in the timeline.",
    "Client wants burnt-in subtitles in German and English.\nCheck the logo animation.",
    "Archive drive: T7 #3"};

// The generator's own notes on one project. The store never sees this struct; the day loop reads
// and updates it to decide who works, for how long, and when a project is finished.
struct Plan {
    QString name;
    std::optional<qint64> client;
    double clientRate = 0;
    int firstDayIndex = 0;  // index into the working days
    int workDays = 5;       // days with tracked time still to give
    // Days worked so far. The project stays in the active list while this is below workDays.
    int worked = 0;
    double weight = 1;      // share of the day when sharing it
    bool byHand = false;    // created by hand before Resolve saw it
    bool registered = false;
    double firstWorked = 0;
    // End of the latest segment written, used at the end to find projects that have been quiet for
    // 200 days.
    double lastWorked = 0;
    double trackedSeconds = 0;
    bool preOn = false;
    bool filmOn = false;
    bool filmByDay = true;
    bool ignored = false;
};

// Weights of the Resolve pages' tasks in a day of cutting.
Category trackedTask(Dice& dice) {
    // The limits are cumulative, so the shares are the differences between them: 55% editing, 15%
    // color, 10% audio, 7% fusion and the remaining 13% export. A draw of 0.75, for example,
    // passes the first two limits and gives audio.
    const double r = dice.real(0, 1);
    if (r < 0.55) return Category::editing;
    if (r < 0.70) return Category::color;
    if (r < 0.80) return Category::audio;
    if (r < 0.87) return Category::fusion;
    return Category::export_;
}

// Adds elapsed hours to the start of the day, so 8.5 is 30,600 seconds later. On a day when the
// clocks change, the wall-clock time after the change differs by an hour.
double at(double dayStart, double hours) { return dayStart + hours * 3600.0; }

}  // namespace

// The caller gets the store back with its clock fixed at shape.now, whatever clock it had before.
// The returned facts count what was written and name the project worked on last.
HistoryFacts generateHistory(Store& store, const HistoryShape& shape) {
    HistoryFacts facts;
    Dice dice(shape.seed);
    double clockNow = shape.now;
    // The clock reads clockNow by reference, so assigning clockNow before a store call sets the
    // time the store sees. It does not only move forward: preparation entries set it days back,
    // deliveries up to three days ahead.
    store.setClock([&clockNow] { return clockNow; });

    const double today = LocalCalendar::startOfDay(shape.now);
    const double first = LocalCalendar::addDays(today, -365 * shape.years);

    // ---- clients, some with retainers and shoot-day rules ----
    struct ClientPlan {
        qint64 id = 0;
        QString name;
        double rate = 0;
    };
    std::vector<ClientPlan> clients;
    clockNow = first;
    for (std::size_t i = 0; i < kClients.size(); ++i) {
        // Clients 4 and 9 get no rate, so projects without a client rate exist too; the others get
        // 45 to 110 in steps of 5.
        const double rate = i % 5 == 4 ? 0.0 : 45.0 + 5.0 * dice.between(0, 13);
        const auto id = store.addClient(QString::fromUtf8(kClients[i]), rate);
        if (!id) continue;
        clients.push_back({*id, QString::fromUtf8(kClients[i]), rate});
        if (i % 3 == 1) {
            ShootRules rules;
            rules.dayHours = 10;
            rules.longDaysCount = i % 2 == 0;
            store.updateClient(*id, QString::fromUtf8(kClients[i]), rate, rules);
        }
    }
    facts.clients = int(clients.size());
    // These are positions in clients, which match kClients only as long as every addClient call
    // succeeded. The range check ends the loop when the list is shorter.
    for (std::size_t i : {std::size_t(2), std::size_t(7), std::size_t(10)}) {
        if (i >= clients.size()) break;
        Retainer r;
        r.fee = 800.0 + 100.0 * dice.between(0, 17);
        r.daysPerYear = i == 7;
        r.amount = r.daysPerYear ? 24 : 20;
        r.start = LocalCalendar::addDays(today, -dice.between(200, 900));
        // A start can be drawn up to 900 days back, which is before a one-year history begins, so
        // it is held at the first day.
        r.start = std::max(r.start, first);
        r.end = LocalCalendar::addDays(today, dice.between(60, 300));
        r.usedBefore = i == 10 ? 3 : 0;
        r.usedAsOf = r.start;
        store.setRetainer(clients[i].id, r);
    }

    // ---- working days: weekdays without holidays, today always included ----
    std::vector<double> days;
    // About 4% of weekdays are dropped at random, not by a holiday calendar, and about 3% of
    // weekend days are kept. The test for today compares doubles exactly, so nextDay has to land
    // on the very value startOfDay gave.
    for (double d = first; d <= today; d = LocalCalendar::nextDay(d)) {
        const int weekday = LocalCalendar::dateOf(d).dayOfWeek();
        const bool weekend = weekday >= 6;
        if (d == today || (!weekend && !dice.chance(0.04)) || (weekend && dice.chance(0.03)))
            days.push_back(d);
    }

    // ---- projects, started through the years ----
    std::vector<Plan> plans;
    const int dayCount = int(days.size());
    for (int year = 0; year < shape.years; ++year) {
        const int count = dice.between(30, 60);
        // Each year gets an equal slice of the working days, not a calendar year. With 2,650 days
        // over 10 years, year 3 covers indexes 795 to 1059. The max keeps the range valid if a
        // slice is empty.
        const int lo = dayCount * year / shape.years;
        const int hi = std::max(lo, dayCount * (year + 1) / shape.years - 1);
        for (int n = 0; n < count; ++n) {
            Plan p;
            const ClientPlan* client = dice.chance(0.85) && !clients.empty()
                                           ? &clients[std::size_t(dice.between(0, int(clients.size()) - 1))]
                                           : nullptr;
            // The name takes the first word of the client's name, and its two-digit year is that
            // of the slice's first day, which may differ from the year the project really starts
            // in.
            const QString who = client ? client->name.section(QLatin1Char(' '), 0, 0) : QStringLiteral("Own");
            p.name = QStringLiteral("%1 %2 %3-%4")
                         .arg(QString::fromUtf8(dice.pick(kKinds)), who)
                         .arg(LocalCalendar::dateOf(days[std::size_t(lo)]).year() % 100, 2, 10, QLatin1Char('0'))
                         .arg(n + 1, 2, 10, QLatin1Char('0'));
            if (client) {
                p.client = client->id;
                p.clientRate = client->rate;
            }
            p.firstDayIndex = dice.between(lo, hi);
            p.workDays = dice.chance(0.7) ? dice.between(2, 9) : dice.between(10, 30);
            p.weight = dice.real(0.5, 2.0);
            p.byHand = dice.chance(0.1);
            p.preOn = dice.chance(0.25);
            p.filmOn = dice.chance(0.3);
            p.filmByDay = dice.chance(0.75);
            plans.push_back(p);
        }
    }
    // The day loop walks the plans with a single index and stops at the first one not yet due, so
    // they must be in order of starting day.
    std::stable_sort(plans.begin(), plans.end(),
                     [](const Plan& a, const Plan& b) { return a.firstDayIndex < b.firstDayIndex; });
    // The newest project is the one being cut today.
    if (!plans.empty()) {
        // Moved after the sort and left at its place, so it is taken up only once all plans before
        // it have been. Those start on the last day at the latest, so it is always active by
        // today.
        plans.back().firstDayIndex = std::max(0, dayCount - 4);
        // Also serves as the mark by which the day loop finds this project; other plans have at
        // most 30 days. It is far more than the few days it can work, so it never counts as
        // finished.
        plans.back().workDays = 1000;
        plans.back().byHand = false;
        // Gives it nearly the whole day. Beside two projects of weight 1 the sum is 52, so of 80
        // segments each of those gets round(80 / 52) = 2 and this one the other 76.
        plans.back().weight = 50;
    }
    // Two projects made by hand that never got any time (they stay "new").
    for (int n = 0; n < 2; ++n) {
        Plan p;
        p.name = QStringLiteral("Pitch idea %1").arg(n + 1);
        p.byHand = true;
        p.workDays = 0;
        p.firstDayIndex = std::max(0, dayCount - 10 + n);
        plans.push_back(p);
    }

    // Must run before the project's first segment or manual entry, as it creates the project and
    // sets the client, quote, budget and rounding that belong to it.
    auto setUpProject = [&](Plan& p, double when) {
        clockNow = when;
        if (p.byHand)
            store.createProjectByHand(p.name);
        else
            store.registerProject(p.name);
        p.registered = true;
        if (p.client) store.setProjectClient(p.name, p.client);
        // The last draw happens only when neither phase is on, so a few projects get a quote with
        // post-production alone.
        if (p.preOn || p.filmOn || dice.chance(0.05)) {
            PhaseQuote q;
            q.preOn = p.preOn;
            q.preHours = p.preOn ? dice.between(4, 24) : 0;
            q.preRate = p.preOn ? 55 : 0;
            q.filmOn = p.filmOn;
            q.filmByDay = p.filmByDay;
            q.filmQty = p.filmOn ? (p.filmByDay ? dice.between(1, 3) : dice.between(4, 12)) : 0;
            q.filmRate = p.filmOn ? (p.filmByDay ? 650 : 85) : 0;
            q.postOn = true;
            // The second draw is made only when the first fails, which gives about 15% mode 1,
            // 8.5% mode 2 and 76.5% mode 0. Only modes 1 and 2 carry a price, from 1,000 to 8,000.
            q.mode = dice.chance(0.15) ? 1 : (dice.chance(0.1) ? 2 : 0);
            q.price = q.mode == 0 ? 0 : 500.0 * dice.between(2, 16);
            store.setPhases(p.name, q);
        }
        if (dice.chance(0.6)) {
            // Estimates 6.5 hours a work day, off by up to 30% either way: 8 days are 52 hours, so
            // the budget falls between 36 and 68. Projects with no work days get the floor of 4.
            const double hours = std::max(4.0, std::round(p.workDays * 6.5 * dice.real(0.7, 1.3)));
            // Falls back to 60 both for projects without a client and for clients whose rate is
            // zero.
            store.setBudget(p.name, hours, p.clientRate > 0 ? p.clientRate : 60.0, 0);
        }
        if (dice.chance(0.15)) store.setRoundMode(p.name, dice.chance(0.5) ? 15 : 6);
        // The comma keeps the count inside the condition, so it rises only when a note is set.
        if (dice.chance(0.25)) store.setNote(p.name, QString::fromUtf8(dice.pick(kProjectNotes))), ++facts.notes;
        store.markAsked(p.name);
    };

    // Hand-added pre-production and filming before the cut starts.
    auto addPrep = [&](Plan& p, double dayStart) {
        if (p.preOn) {
            const int n = dice.between(1, 3);
            for (int i = 0; i < n; ++i) {
                // Counted back from the project's first day, so for early projects these entries
                // can lie before the first working day of the history.
                const double d = LocalCalendar::addDays(dayStart, -dice.between(8, 30));
                const double s = at(d, dice.between(9, 14));
                clockNow = s;
                if (store.addManual(p.name, Category::preprod, s, s + 3600.0 * dice.between(1, 4),
                                    QStringLiteral("Concept and treatment"), 0, false, std::nullopt))
                    ++facts.manualEntries;
            }
        }
        if (p.filmOn) {
            const int n = dice.between(1, 3);
            for (int i = 0; i < n; ++i) {
                // Subtracting i pushes later shoots further back on the whole, but two can still
                // fall on one day: draws of 5 and then 4 both give five days before.
                const double d = LocalCalendar::addDays(dayStart, -dice.between(2, 7) - i);
                const double s = at(d, 8);
                // Shoots by the day last 8 to 12 hours, those by the hour 2 to 6.
                const double e = p.filmByDay ? at(d, dice.between(16, 20)) : at(d, dice.between(10, 14));
                const double rate = dice.chance(0.2) ? 700.0 : 0.0;
                std::optional<double> billed;
                if (p.filmByDay && dice.chance(0.3)) billed = dice.chance(0.5) ? 1.0 : 0.5;
                clockNow = e;
                if (store.addManual(p.name, Category::filming, s, e, QStringLiteral("Shoot"), rate,
                                    p.filmByDay, billed))
                    ++facts.manualEntries;
            }
        }
        if (dice.chance(0.35)) {
            const int n = dice.between(1, 3);
            for (int i = 0; i < n; ++i) {
                Extra x;
                x.project = p.name;
                x.kind = std::array<ExtraKind, 5>{ExtraKind::driving, ExtraKind::parking, ExtraKind::travel,
                                                  ExtraKind::gear, ExtraKind::other}[std::size_t(dice.between(0, 4))];
                x.date = at(LocalCalendar::addDays(dayStart, -dice.between(0, 10)), 12);
                if (x.kind == ExtraKind::driving) {
                    x.distance = dice.between(20, 300);
                    x.distanceRate = 0.3;
                    x.returnTrip = dice.chance(0.7);
                    // A distance of 120 at 0.3 with a return trip gives 120 * 0.3 * 2 = 72.
                    x.amount = x.distance * x.distanceRate * (x.returnTrip ? 2 : 1);
                } else {
                    x.amount = 10.0 * dice.between(1, 60);
                    x.note = x.kind == ExtraKind::gear ? QStringLiteral("Gimbal and lights") : QString();
                }
                store.saveExtra(x);
                ++facts.extras;
            }
        }
    };

    // ---- the days ----
    std::size_t nextPlan = 0;
    // Holds pointers into plans, so plans must not grow or be reordered from here on.
    std::vector<Plan*> active;
    QString lastProject;
    for (int di = 0; di < dayCount; ++di) {
        const double day = days[std::size_t(di)];
        const bool isToday = day == today;
        while (nextPlan < plans.size() && plans[nextPlan].firstDayIndex <= di) {
            Plan& p = plans[nextPlan++];
            setUpProject(p, at(day, 8));
            addPrep(p, day);
            if (p.workDays > 0) active.push_back(&p);
        }
        // Work goes to the oldest open projects first, up to three a day.
        std::vector<Plan*> todays;
        // Projects join active in starting order, so the first three with work left are the
        // oldest. Younger ones wait until a place is free, which can stretch them well past their
        // planned days.
        for (Plan* p : active) {
            if (p->worked < p->workDays) todays.push_back(p);
            if (todays.size() == 3) break;
        }
        if (isToday && !plans.empty()) {
            Plan* live = nullptr;
            for (Plan& p : plans)
                if (p.workDays == 1000) live = &p;
            if (live) {
                // Taken out first in case it is already among the three, so it appears once and
                // last. If it was not, today has up to four projects.
                todays.erase(std::remove(todays.begin(), todays.end(), live), todays.end());
                todays.push_back(live);  // the day ends on it
            }
        }
        if (todays.empty()) continue;

        // Segment lengths share the day's tracked hours.
        const int segments = dice.between(40, 120);
        const double dayEnd = isToday ? shape.now : at(day, dice.real(17.0, 20.0));
        double t = at(day, dice.real(8.5, 10.0));
        // The tracked time is 70 to 85% of the day, leaving room for gaps and lunch. If now is
        // earlier than today's drawn start, the span is negative; the floor keeps the average
        // positive and the segment loop then writes nothing.
        const double tracked = std::max(1800.0, (dayEnd - t) * dice.real(0.7, 0.85));
        const double lunchAt = at(day, dice.real(12.5, 13.5));
        bool lunched = false;
        double sumWeight = 0;
        for (Plan* p : todays) sumWeight += p->weight;

        int written = 0;
        for (std::size_t pi = 0; pi < todays.size(); ++pi) {
            Plan& p = *todays[pi];
            // Each project gets at least one segment and the last takes what is left. The
            // remainder is counted from segments actually written, so rounding and failed inserts
            // are made up there.
            const int share = pi + 1 == todays.size()
                                  ? segments - written
                                  : std::max(1, int(std::lround(segments * p.weight / sumWeight)));
            const double avg = tracked / segments;
            // The day can end before the share is used up; t carries on from one project to the
            // next, so the later ones lose their segments first.
            for (int s = 0; s < share && t < dayEnd - 1; ++s) {
                const Category task = trackedTask(dice);
                // With 8 hours over 80 segments the average is 360 seconds, so lengths run from 72
                // to 648, and exports up to about 1,037.
                const double length = std::max(20.0, avg * dice.real(0.2, 1.8) * (task == Category::export_ ? 1.6 : 1.0));
                const double start = t;
                const double end = std::min(dayEnd - 0.5, start + length);
                // Reached when the start falls within the last 1.5 seconds of the day, as the end
                // is held half a second before it.
                if (!(end > start + 1)) break;
                clockNow = end;
                if (!p.registered) setUpProject(p, start);
                // Written with a provisional end two seconds in; the real end follows through
                // closeSegment or updateEnd below. On failure t stays put, so the next segment
                // starts at the same time.
                const auto id = store.insertSegment(p.name, task, start, start + 2);
                if (!id) continue;
                const bool last = s + 1 == share;
                const bool idle = !last && dice.chance(0.08);
                // The last segment of a share ends in a switch to the next project, or in a stop
                // when no project follows. Others end by idling in 8% of cases, which also makes
                // the gap after them longer.
                QString reason = last ? (pi + 1 == todays.size() ? QStringLiteral("stop") : QStringLiteral("switch"))
                                      : (idle ? QStringLiteral("idle") : QStringLiteral("switch"));
                if (isToday && last && pi + 1 == todays.size()) {
                    store.updateEnd(*id, end);  // still open when the history ends
                } else {
                    store.closeSegment(*id, end, reason);
                }
                ++facts.trackedSegments;
                ++written;
                p.trackedSeconds += end - start;
                if (p.firstWorked == 0) p.firstWorked = start;
                p.lastWorked = end;
                t = end + (idle ? dice.real(60, 900) : dice.real(0.5, 6));
                // Lunch is a gap between segments: a segment running across lunchAt is finished
                // first, then 30 to 60 minutes are skipped, once a day.
                if (!lunched && t > lunchAt) {
                    lunched = true;
                    const double lunch = dice.real(1800, 3600);
                    if (dice.chance(0.05)) {
                        store.setBreakNote(t, QStringLiteral("Lunch with the director"));
                        ++facts.breakNotes;
                    }
                    t += lunch;
                }
            }
            ++p.worked;
            lastProject = p.name;

            // Revisions start while the cut is under way.
            if (p.worked > 1 && p.worked < p.workDays && dice.chance(0.08)) {
                clockNow = t;
                store.addRevision(p.name, QString::fromUtf8(dice.pick(kRevisionNames)), at(day, 8));
                ++facts.revisions;
            }
        }

        // Calls and e-mails, added by hand afterwards. The history ends at its "now": a call
        // of today that would end later is not in it.
        if (dice.chance(0.35)) {
            // Held to a minute after the day's end at the latest, so on a today that ends early
            // the call lands after now and is dropped below.
            const double s = std::min(at(day, dice.real(16.0, 18.0)), dayEnd + 60);
            const double e = s + 60.0 * dice.between(10, 60);
            const double rate = dice.chance(0.1) ? 40.0 : 0.0;
            if (!(isToday && e > shape.now)) {
                clockNow = e;
                if (store.addManual(todays.front()->name, Category::admin, s, e,
                                    QString::fromUtf8(dice.pick(kAdminNotes)), rate, false, std::nullopt))
                    ++facts.manualEntries;
            }
        }

        // Projects that ran out of work are delivered, invoiced and paid.
        for (auto it = active.begin(); it != active.end();) {
            Plan& p = **it;
            if (p.worked < p.workDays) {
                ++it;
                continue;
            }
            // Up to three days after the last work day, at 17 hours. Invoice and payment dates
            // build on it, each step only if the one before was taken, so a paid project is always
            // invoiced and completed.
            const double done = LocalCalendar::addDays(day, dice.between(0, 3)) + 17 * 3600.0;
            // Work finished within about the last day, and 8% of the older work, stays open
            // although no more time goes to it.
            if (done < shape.now - 86400.0 && dice.chance(0.92)) {
                clockNow = done;
                store.setCompleted(p.name, done);
                const double invoiced = LocalCalendar::addDays(done, dice.between(1, 10));
                if (invoiced < shape.now && dice.chance(0.85)) {
                    store.setInvoiced(p.name, invoiced);
                    const double paid = LocalCalendar::addDays(invoiced, dice.between(7, 45));
                    if (paid < shape.now && dice.chance(0.9)) store.setPaid(p.name, paid);
                }
            }
            // Leaves the list whether or not it was delivered, which frees its place among the
            // day's three.
            it = active.erase(it);
        }
    }
    // Made by hand but not yet reached in the days (the two pitches).
    for (; nextPlan < plans.size(); ++nextPlan) setUpProject(plans[nextPlan], shape.now - 3600);

    // A couple of old projects removed from tracking.
    int removed = 0;
    for (Plan& p : plans) {
        // The cap grows with the history: 1 project for one year, 3 for ten, 8 for thirty. With a
        // 2% chance each, fewer may be removed.
        if (removed >= shape.years / 4 + 1) break;
        if (p.worked > 0 && p.lastWorked < shape.now - 200 * 86400.0 && dice.chance(0.02)) {
            store.setIgnored(p.name, true);
            ++removed;
        }
    }

    facts.projects = int(plans.size());
    facts.liveProject = lastProject;
    clockNow = shape.now;
    const double fixedNow = shape.now;
    // Replaces the clock that refers to the local clockNow, which is gone once this function
    // returns; this one holds its own copy of the time.
    store.setClock([fixedNow] { return fixedNow; });
    return facts;
}

// Gives the path of the cached database, generating it on first use, or an empty string on
// failure. Only the number of years is in the path, so after a change to the seed, now or the
// generator, the old file is still returned until it is deleted.
QString cachedHistory(const QString& dataDir, const HistoryShape& shape) {
    const QString dir = QDir(dataDir).absoluteFilePath(QStringLiteral("%1y").arg(shape.years));
    const QString file = dir + QStringLiteral("/tracker.db");
    if (QFileInfo::exists(file)) return file;
    QDir().mkpath(dir);
    // Generated under another name and renamed when complete, so an interrupted run never leaves a
    // half-filled tracker.db to be taken as the cache. A leftover partial file is removed before
    // starting again.
    const QString partial = file + QStringLiteral(".partial");
    QFile::remove(partial);
    {
        // The inner scope closes the store before the rename, so the database is no longer open
        // when its file gets its final name.
        Store fresh(partial);
        if (!fresh.isUsable()) return {};
        generateHistory(fresh, shape);
    }
    return QFile::rename(partial, file) ? file : QString();
}

bool copyCachedHistory(const QString& dataDir, const HistoryShape& shape, const QString& path) {
    const QString cached = cachedHistory(dataDir, shape);
    // QFile::copy does not overwrite, so path must not exist yet, and its directory must. A failed
    // copy and a failed generation give the same message and false.
    if (!cached.isEmpty() && QFile::copy(cached, path)) return true;
    std::fprintf(stderr, "no database for %d years in %s\n", shape.years, qPrintable(dataDir));
    return false;
}
