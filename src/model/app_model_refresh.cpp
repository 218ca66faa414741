// The one-second refresh: re-reads the store and republishes every figure of the tracker
// page, the live project, the projects open on screen and the project page.

#include "model/app_model.h"

#include "foundation/local_calendar.h"
#include "foundation/settings.h"
#include "model/full_count_thread.h"
#include "model/release_thread.h"
#include "store/store.h"

#include <QCollator>
#include <QHash>
#include <QMetaObject>

#include <algorithm>
#include <array>
#include <limits>
#include <numeric>

namespace {

// One row's addends of the grand totals: per task (`seen`: the tasks it has), the row's own
// (post-production) seconds in the session, else its whole period seconds without
// pre-production; and its phases.
struct GrandTerm {
    std::array<double, Categories::allCases.size()> seconds{};
    unsigned seen = 0;
    PhaseTotals phases;
};

}  // namespace

// A window's retainer money as it adds up: each worked day's share of a fee, retainer by
// retainer and day by day. Today's share of each retainer whose term holds today keeps its place
// also while today is not worked (`on` off), so that while the tracker counts only today is
// looked at again and the sum is the one a fresh count makes.
struct AppModel::RetainerShares {
    std::vector<double> shares;
    std::vector<char> on;
    std::map<qint64, std::size_t> today;  // per client, the place of today's share
    double day = 0;                        // today's start
    // The live project's seconds today when today was last looked at; -1: not since the shares
    // were counted.
    double checkedAt = -1;
    double total() const {
        double sum = 0;
        for (std::size_t i = 0; i < shares.size(); ++i)
            if (on[i]) sum += shares[i];
        return sum;
    }
};

// Retainers' ends of term, looked up in the calendar once per last day (a client's projects
// share their retainer's).
struct TermEnds {
    std::map<double, double> byLastDay;
    double of(const Retainer& retainer) {
        auto [it, added] = byLastDay.try_emplace(retainer.end, 0.0);
        if (added) it->second = retainer.termEnd();
        return it->second;
    }
};

struct AppModel::Run {
    QString search;  // trimmed of blanks and tabs, lower-cased; empty = no search
    std::optional<QString> live;
    std::map<QString, double> lastEdits;
    std::vector<Client> clients;
    Retainers retainers;
    ProjectInfos infos;
    // The same records with their own rates (infos has those of a retainer client's projects at
    // 0): what the projects' time is priced from, with the retainers' terms.
    ProjectInfos rated;
    // The retainer of each project whose client has one.
    std::map<QString, Retainer> retained;
    ProjectSeconds allTime;
    std::map<QString, double> allFilmDays;
    ClientNames clientNames;
    TimeWindow window{0, 0};  // the period's window (not used for the session)
    ProjectSeconds periodTotals;
    // On the All tab the period's totals are allTime itself, not a copy. The empty entries the
    // period adds there (completed or new projects without time) read as no time, as before.
    bool periodIsAllTime = false;
    std::map<QString, double> periodFilmDays;

    ProjectSeconds& period() { return periodIsAllTime ? allTime : periodTotals; }
    // The all-time reads (last edits to all-time film days) are as kept at rest: nothing but the
    // empty entries listed here was added to allTime (the All tab's completed and new projects
    // without time), and no counting refresh changed them. The next refresh at rest takes them.
    bool allTimeKept = false;
    std::vector<QString> addedToAllTime;
    // Moves those reads of a run that is done with here, as they were read.
    void takeAllTimeReads(Run& from) {
        for (const QString& name : from.addedToAllTime) from.allTime.erase(name);
        from.addedToAllTime.clear();
        from.allTimeKept = false;
        lastEdits = std::move(from.lastEdits);
        clients = std::move(from.clients);
        retainers = std::move(from.retainers);
        rated = std::move(from.rated);
        infos = std::move(from.infos);
        retained = std::move(from.retained);
        allTime = std::move(from.allTime);
        allWindow = std::move(from.allWindow);
        allFilmDays = std::move(from.allFilmDays);
        keptCosts = std::move(from.keptCosts);
        allTimeKept = true;
    }

    // One entry per project of the period's totals, in the same (name) order, with what the rows and
    // the money both need, looked up once.
    struct Entry {
        const QString* name = nullptr;
        const CatSeconds* cats = nullptr;
        const ProjectInfo* info = nullptr;     // none without a projects row
        const CatSeconds* allTime = nullptr;   // none without any time
        std::optional<double> periodFilmDays;
        std::optional<double> allFilmDays;
        std::optional<double> lastEdit;
        bool counted = false;  // not a default project name, not removed from tracking
        bool listed = false;   // its row shows (after the search and the hiding of completed ones)
    };
    std::vector<Entry> entries;
    void indexPeriod(std::map<QString, bool>& defaultNames);
    // The entry's money in the period and whether it has time without a rate (counted entries).
    void entryMoneyAt(std::size_t i, bool session);
    // The live project's entry; entries.size() when it has none.
    std::size_t liveEntry = 0;
    bool liveAdds() const { return liveEntry < entries.size() && entries[liveEntry].counted; }
    // The other entries' money (the listed ones, in name order) and how many of them have time
    // without a rate: what the refreshes while the tracker counts start from.
    void sumOthers() {
        othersMoney = 0;
        othersNoRate = 0;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (i == liveEntry || !entries[i].counted) continue;
            if (entries[i].listed) othersMoney += entryMoney[i];
            othersNoRate += entryNoRate[i];
        }
    }
    // The listed entries' money, the live project's added last, then the addends.
    double periodMoney() const {
        double money = othersMoney;
        if (liveAdds() && entries[liveEntry].listed) money += entryMoney[liveEntry];
        for (double x : periodAddends) money += x;
        return money;
    }
    int withoutRate() const { return othersNoRate + (liveAdds() && entryNoRate[liveEntry] ? 1 : 0); }
    // The retainers whose fee the period's money counts: with a search, those of the clients
    // it finds.
    Retainers shownRetainers() const {
        if (search.isEmpty()) return retainers;
        Retainers shown;
        for (const auto& [id, retainer] : retainers) {
            const auto name = clientNames.find(id);
            if (name != clientNames.end() && name->second.toLower().contains(search)) shown.emplace(id, retainer);
        }
        return shown;
    }
    // The entry's row on the tracker page; none when the row is not listed.
    std::optional<ProjectRow> row(const Entry& e, Period period, bool hideCompleted) const {
        std::optional<ProjectRow> r = listedRow(e, period, window, hideCompleted);
        if (r) r->cost = allTimeCostOf(e);
        return r;
    }
    // The same without its money (the project's price over all time), for the period's window.
    std::optional<ProjectRow> listedRow(const Entry& e, Period period, const TimeWindow& window,
                                        bool hideCompleted) const;
    ProjectCost allTimeCostOf(const Entry& e) const {
        static const CatSeconds noTime;
        return keptAllTimeCost(*e.name, e.allTime ? *e.allTime : noTime);
    }
    // The entry of a project with these seconds in the period; lookups go through the cursors.
    template <class Lookups>
    Entry entryOf(const QString& name, const CatSeconds& cats, Lookups& at, std::map<QString, bool>& defaultNames,
                  std::map<QString, bool>::iterator& knownAt) const;

    // The lists of the projects open on screen and the project page, after the projects open
    // changed from those of `was` to those of `now` while nothing else did: a project opened
    // since is read, one closed is dropped, the others stay as published (the model's fields,
    // published by the next republish).
    void followOpen(AppModel& m, const RefreshInputs& was, const RefreshInputs& now) const;

    // What the refreshes while the tracker counts start from (refreshCounting).
    std::shared_ptr<RefreshInputs> inputs;  // none when the run is not kept
    double at = 0;                          // the clock of the run
    // The grand totals over every published row but the live one, the longest of those rows,
    // and the live row's client group over its other rows: the live row adds to them last.
    GrandTerm grandOthers;
    double longestOthers = 1;
    CatSeconds liveGroupOthers;
    std::vector<double> entryMoney;            // per entry: its money in the period (counted ones)
    std::vector<char> entryNoRate;             // per entry: time without a rate
    double othersMoney = 0;                    // sumOthers()
    int othersNoRate = 0;
    // The earliest completion of a project after the clock of the run (infinity: none).
    double nextCompletion = 0;
    std::vector<double> periodAddends;         // added to the period's money after the entries
    RetainerShares periodShares;  // the period's retainer money (not the session's)
    // Until when the live project's hand-added time in the windows ending now stays as read:
    // the earliest start of its entries that end after the clock of the run (none: for ever).
    // Past it, what they earn up to now grows with the clock.
    double liveEntriesSettle = 0;
    // Until when the other projects' rows and the extras read as at the run's clock, asked
    // once: they stay as they are while the counting refreshes follow the live project.
    std::optional<Store::Settled> othersSettled;
    // What each project earned in a window: its time at its rates (each second priced once,
    // filming by the day in billed days), its entries' own prices and its extras. The one
    // money figure of a project in a window, wherever it shows.
    struct WindowMoney {
        std::map<QString, ByDayFilming> byDay;
        std::map<QString, PricedEntryTime> priced;  // with what it earns at its own rates
        std::map<QString, double> extras;
        std::map<QString, RetainerCover> covers;     // time inside a retainer's term
        TimeWindow window{0, 0};
        void read(Store& st, double from, double to, const std::map<QString, Retainer>& retained) {
            window = {from, to};
            byDay = st.byDayFilming(from, to);
            priced = st.pricedEntryTime(from, to);
            extras = st.extraTotals(from, to);
            covers.clear();
            readCovers(st, retained);
        }
        // Every retained project's time inside its retainer's term. A client's projects share
        // their term's part of the window: its filming by the day and its own-priced time are
        // read once for all of them, not once per project over the whole window.
        void readCovers(Store& st, const std::map<QString, Retainer>& retained) {
            TermEnds termEnds;
            std::map<TimeWindow, std::vector<std::pair<const QString*, RetainerCover*>>> byTerm;
            for (const auto& [name, retainer] : retained) {
                const double termEnd = termEnds.of(retainer);
                if (!(retainer.start < window.second && window.first < termEnd)) continue;
                const TimeWindow term{std::max(window.first, retainer.start), std::min(window.second, termEnd)};
                if (!(term.first < term.second)) continue;
                CategorySeconds seconds = st.projectTotals(name, term.first, term.second);
                if (seconds.empty()) continue;
                RetainerCover& cover = covers.emplace(name, RetainerCover()).first->second;
                cover.seconds = std::move(seconds);
                byTerm[term].emplace_back(&name, &cover);
            }
            for (const auto& [term, inTerm] : byTerm) {
                const auto film = st.byDayFilming(term.first, term.second);
                auto own = st.pricedEntryTime(term.first, term.second);
                for (const auto& [name, cover] : inTerm) {
                    if (const auto it = film.find(*name); it != film.end()) cover->byDay = it->second;
                    if (const auto it = own.find(*name); it != own.end()) cover->own = std::move(it->second);
                }
            }
        }
        // The project's time inside its retainer's term, read again (the live project's).
        void readCover(Store& st, const QString& name, const Retainer& retainer) {
            covers.erase(name);
            if (!(retainer.start < window.second && window.first < retainer.termEnd())) return;
            RetainerCover cover = st.retainerCover(name, retainer, window.first, window.second);
            if (!cover.seconds.empty()) covers.emplace(name, std::move(cover));
        }
        // readCover while the tracker counts, while the project's hand-added time in the window
        // is as read last: only its seconds in the term are read again; its hand-added parts are
        // those read then (none when it had no time in the term). `termEnd`: the retainer's.
        void recountCover(Store& st, const QString& name, const Retainer& retainer, double termEnd) {
            const double lo = std::max(window.first, retainer.start);
            const double hi = std::min(window.second, termEnd);
            const auto it = covers.find(name);
            CategorySeconds seconds;
            if (retainer.start < window.second && window.first < termEnd && lo < hi)
                seconds = st.projectTotals(name, lo, hi);
            if (seconds.empty()) {
                if (it != covers.end()) covers.erase(it);
            } else if (it != covers.end()) {
                it->second.seconds = std::move(seconds);
            } else {
                RetainerCover cover;
                cover.seconds = std::move(seconds);
                covers.emplace(name, std::move(cover));
            }
        }
        // `info`: the project's record with its own rates.
        double of(const QString& name, const std::optional<ProjectInfo>& info, const CatSeconds& cats) const {
            std::optional<ByDayFilming> film;
            if (auto it = byDay.find(name); it != byDay.end()) film = it->second;
            const auto p = priced.find(name);
            const auto c = covers.find(name);
            double money = projectMoney(info, cats, film, p == priced.end() ? nullptr : &p->second,
                                        c == covers.end() ? nullptr : &c->second);
            if (auto it = extras.find(name); it != extras.end()) money += it->second;
            return money;
        }
    };
    // The parts of earned() of one period: one money term per project with time or extras in
    // it, in name order; only the counted ones (the projects the lists show) add up.
    struct Earned : WindowMoney {
        std::vector<QString> names;
        std::vector<double> terms;
        std::vector<char> counted;
        std::vector<CatSeconds> cats;  // the project's seconds in the window
        double retainers = 0;
        RetainerShares shares;  // what `retainers` adds up
        double total() const {
            double a = 0;
            for (std::size_t i = 0; i < terms.size(); ++i)
                if (counted[i]) a += terms[i];
            return a + retainers;
        }
    };
    Earned today, week;
    WindowMoney periodWindow;  // the period's window (not the session)
    WindowMoney allWindow;     // all time up to now: the projects' own prices (cards, the live cost)
    std::vector<std::pair<QString, double>> todaySeconds;  // today's projects, in name order

    const ProjectInfo* info(const QString& project) const {
        auto it = infos.find(project);
        return it == infos.end() ? nullptr : &it->second;
    }
    std::optional<ProjectInfo> infoValue(const QString& project) const {
        const ProjectInfo* i = info(project);
        return i ? std::optional<ProjectInfo>(*i) : std::nullopt;
    }
    std::optional<ProjectInfo> ratedValue(const QString& project) const {
        auto it = rated.find(project);
        return it == rated.end() ? std::nullopt : std::optional<ProjectInfo>(it->second);
    }
    // The project's one price over all its time up to now (its card, the live cost).
    ProjectCost allTimeCost(const QString& project, const CatSeconds& seconds) const {
        std::optional<ByDayFilming> film;
        if (auto it = allWindow.byDay.find(project); it != allWindow.byDay.end()) film = it->second;
        const auto p = allWindow.priced.find(project);
        const auto c = allWindow.covers.find(project);
        const auto r = retained.find(project);
        static const RetainerCover outside;  // a retained project without time in the term
        const RetainerCover* cover =
            c != allWindow.covers.end() ? &c->second : (r != retained.end() ? &outside : nullptr);
        return projectPrice(ratedValue(project), seconds, film, p == allWindow.priced.end() ? nullptr : &p->second,
                            cover, termRuns(r));
    }
    // Whether the retainer of a project (retained's entry, or its end) runs at the run's clock.
    bool termRuns(std::map<QString, Retainer>::const_iterator r) const {
        return r != retained.end() && r->second.start <= at && at < termEnds.of(r->second);
    }
    // The same, of a project's seconds over all time (its entry of allTime, or none): at rest
    // the price is the same on every tab, so it is worked out once and handed on with the
    // all-time reads, along with whether the project's retainer term ran at the time.
    ProjectCost keptAllTimeCost(const QString& project, const CatSeconds& seconds) const {
        if (!allTimeKept) return allTimeCost(project, seconds);
        const bool active = termRuns(retained.find(project));
        const auto kept = keptCosts.constFind(project);
        if (kept != keptCosts.cend() && kept->first == active) return kept->second;
        ProjectCost cost = allTimeCost(project, seconds);
        keptCosts.insert(project, {active, cost});
        return cost;
    }
    mutable QHash<QString, std::pair<bool, ProjectCost>> keptCosts;
    mutable TermEnds termEnds;
    bool ignored(const QString& project) const {
        const ProjectInfo* i = info(project);
        return i && i->ignored;
    }
    CatSeconds allTimeOf(const QString& project) const {
        auto it = allTime.find(project);
        return it == allTime.end() ? CatSeconds{} : it->second;
    }
    static std::optional<double> lookup(const std::map<QString, double>& m, const QString& key) {
        auto it = m.find(key);
        return it == m.end() ? std::nullopt : std::optional<double>(it->second);
    }
};

namespace {

QString trimBlanksAndTabs(const QString& text) {
    qsizetype a = 0, b = text.size();
    while (a < b && (text[a] == u' ' || text[a] == u'\t')) ++a;
    while (b > a && (text[b - 1] == u' ' || text[b - 1] == u'\t')) --b;
    return text.mid(a, b - a);
}

double sumAll(const CatSeconds& cats) {
    double s = 0;
    for (const auto& [c, v] : cats) s += v;
    return s;
}

double sumPost(const CatSeconds& cats) {
    double s = 0;
    for (const auto& [c, v] : cats)
        if (isPost(c)) s += v;
    return s;
}

CatSeconds postOnly(const CatSeconds& cats) {
    CatSeconds out;
    for (const auto& [c, v] : cats)
        if (isPost(c)) out[c] = v;
    return out;
}

double filmingOf(const CatSeconds& cats) {
    const auto it = cats.find(Category::filming);
    return it == cats.end() ? 0.0 : it->second;
}

// Billed shoot days of every project with filming entries billed by the day, from its filming
// seconds over the same span.
std::map<QString, double> billedDays(const std::map<QString, ByDayFilming>& entries,
                                     const ProjectSeconds& totals) {
    std::map<QString, double> out;
    for (const auto& [name, film] : entries) {
        const auto it = totals.find(name);
        out.emplace_hint(out.end(), name,
                         *billedFilmDays(it == totals.end() ? 0.0 : filmingOf(it->second), film));
    }
    return out;
}

// The client's projects whose days worked count towards its retainer: those not ignored.
std::set<QString> retainedProjects(const std::map<QString, ProjectInfo>& infos, qint64 clientID) {
    std::set<QString> names;
    for (const auto& [name, info] : infos)
        if (info.clientID && *info.clientID == clientID && !info.ignored) names.insert(name);
    return names;
}

// Created by hand and never worked on (under a second of time).
bool isNewProject(const ProjectInfo* info, const CatSeconds* allTime) {
    if (!info || !info->createdAt) return false;
    return !allTime || sumAll(*allTime) < 1;
}

// A completed project the window lists, with or without time in it.
bool completedIn(const ProjectInfo& info, const TimeWindow& window) {
    return info.completedAt && !info.ignored && window.first <= *info.completedAt && *info.completedAt < window.second;
}

// A project made by hand and still open: listed as new while it has no time.
bool openByHand(const ProjectInfo& info) { return info.createdAt && !info.ignored && !info.completedAt; }

bool isNewProject(const ProjectInfo* info, const ProjectSeconds& allTime, const QString& name) {
    if (!info || !info->createdAt) return false;
    auto it = allTime.find(name);
    return isNewProject(info, it == allTime.end() ? nullptr : &it->second);
}

std::optional<BudgetSummary> budgetOf(const ProjectInfo* info, const CatSeconds* allTime) {
    if (!info) return std::nullopt;
    if (!(info->budgetHours > 0) && !(info->rate > 0)) return std::nullopt;
    BudgetSummary b;
    b.hours = info->budgetHours;
    b.rate = info->rate;
    b.usedHours = info->billPost * (allTime ? sumPost(*allTime) : 0.0) / 3600.0;
    b.wasOver = info->overAt.has_value();
    return b;
}

std::optional<QString> clientNameOf(const std::map<qint64, QString>& names, const ProjectInfo* info) {
    if (!info || !info->clientID) return std::nullopt;
    auto it = names.find(*info->clientID);
    if (it == names.end()) return std::nullopt;
    return it->second;
}

std::optional<ProjectInfo> copyOf(const ProjectInfo* info) {
    return info ? std::optional<ProjectInfo>(*info) : std::nullopt;
}

// isDefaultProjectName, remembered by name: the list asks it of every project each second.
bool isDefaultName(std::map<QString, bool>& known, std::map<QString, bool>::iterator& at,
                   const QString& name) {
    while (at != known.end() && at->first < name) ++at;
    if (at == known.end() || at->first != name)
        at = known.emplace_hint(at, name, isDefaultProjectName(name));
    return at->second;
}

bool isDefaultName(std::map<QString, bool>& known, const QString& name) {
    auto at = known.lower_bound(name);
    return isDefaultName(known, at, name);
}

// Adds an empty entry for each name, given in ascending order, that the map lacks.
class EmptyFiller {
public:
    // added, when given, lists the names the filler adds.
    explicit EmptyFiller(ProjectSeconds& map, std::vector<QString>* added = nullptr)
        : map_(map), it_(map.begin()), added_(added) {}
    void ensure(const QString& name) {
        while (it_ != map_.end() && it_->first < name) ++it_;
        if (it_ == map_.end() || it_->first != name) {
            it_ = map_.emplace_hint(it_, name, CatSeconds{});
            if (added_) added_->push_back(name);
        }
    }

private:
    ProjectSeconds& map_;
    ProjectSeconds::iterator it_;
    std::vector<QString>* added_;
};

// Finds keys of a map keyed by name, asked for in ascending order. When about as many keys are
// asked for as the map holds, it walks the map once instead of searching it for each key.
template <class Map>
class NameCursor {
public:
    NameCursor(const Map& map, std::size_t lookups)
        : map_(map), it_(map.begin()), walk_(map.size() <= 8 * lookups) {}

    const typename Map::mapped_type* find(const QString& key) {
        if (!walk_) {
            auto f = map_.find(key);
            return f == map_.end() ? nullptr : &f->second;
        }
        while (it_ != map_.end() && it_->first < key) ++it_;
        return it_ != map_.end() && it_->first == key ? &it_->second : nullptr;
    }

    std::optional<typename Map::mapped_type> value(const QString& key) {
        const auto* v = find(key);
        return v ? std::optional<typename Map::mapped_type>(*v) : std::nullopt;
    }

private:
    const Map& map_;
    typename Map::const_iterator it_;
    bool walk_;
};

QCollator caseInsensitiveCollator() {
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

// The longest total of the rows but the live one, never below 1.
double longestOfOthers(const std::vector<ProjectRow>& rows) {
    double longest = 1;
    for (const ProjectRow& r : rows)
        if (!r.isLive) longest = std::max(longest, r.total);
    return longest;
}

void addCats(CatSeconds& into, const CatSeconds& cats) {
    for (const auto& [c, v] : cats) into[c] += v;
}

// A client group's seconds per task: its rows' added up in their order, the live row's last
// (so that while the tracker counts only the live row's are added again). `others`: the sum
// without the live row.
CatSeconds groupCats(const std::vector<ProjectRow>& rows, CatSeconds* others = nullptr) {
    CatSeconds cats;
    const ProjectRow* live = nullptr;
    for (const ProjectRow& r : rows) {
        if (r.isLive) live = &r;
        else addCats(cats, r.cats);
    }
    if (others) *others = cats;
    if (live) addCats(cats, live->cats);
    return cats;
}

GrandTerm grandTermOf(const ProjectRow& row, const CatSeconds& period, bool session) {
    GrandTerm term;
    const auto add = [&term](Category c, double v) {
        term.seconds[std::size_t(c)] = v;
        term.seen |= 1u << std::size_t(c);
    };
    if (session) {
        for (const auto& [c, v] : row.cats) add(c, v);
    } else {
        for (const auto& [c, v] : period)
            if (c != Category::preprod) add(c, v);
    }
    term.phases = row.phases;
    return term;
}

// Adds a row's term to a sum of terms, task by task (the same additions as into a map per task).
void addTerm(GrandTerm& sum, const GrandTerm& term) {
    for (std::size_t i = 0; i < sum.seconds.size(); ++i)
        if (term.seen & (1u << i)) sum.seconds[i] += term.seconds[i];
    sum.seen |= term.seen;
    sum.phases.add(term.phases);
}

// The grand totals: the other rows' sum (in the rows' order) with the live row's term added last.
void grandOf(const GrandTerm& others, const GrandTerm* live, CatSeconds& grand, PhaseTotals& grandPhases) {
    GrandTerm sum = others;
    if (live) addTerm(sum, *live);
    grandPhases = sum.phases;
    grand.clear();
    for (Category c : Categories::allCases)
        if (sum.seen & (1u << std::size_t(c))) grand.emplace_hint(grand.end(), c, sum.seconds[std::size_t(c)]);
}

// A project's last edit is of its time up to now (the end of every window, a second after
// now): a row not begun yet is planned, and one running past now was last edited now. Only
// projects with such rows are read again.
void lastEditsUpTo(Store& st, std::map<QString, double>& lastEdits, double now) {
    const double to = now + 1;
    for (auto it = lastEdits.begin(); it != lastEdits.end();) {
        if (!(it->second > to)) {
            ++it;
            continue;
        }
        if (const std::optional<double> before = st.lastEditBefore(it->first, to)) {
            it->second = *before;
            ++it;
        } else {
            it = lastEdits.erase(it);
        }
    }
}

// The worked days of a project's page from its seconds per day: a day counts from a minute on.
void countWorkedDays(StatsProjectData& d) {
    d.firstDay = d.lastDay = 0;
    d.dayCount = 0;
    for (const auto& [day, secs] : d.days) {
        if (secs < 60) continue;
        if (d.dayCount == 0) d.firstDay = day;
        d.lastDay = day;
        ++d.dayCount;
    }
}

// The open page of the live project once the tracker lengthened its time today: its all-time
// seconds as just read, its cost and shoot days over them, and today's hours counted again from
// today's rows; the days before today stay as they were.
StatsProjectData countedToday(Store& st, StatsProjectData d, const std::optional<ProjectInfo>& info, double now) {
    Store::ProjectPrice price = st.projectPrice(d.name, now + 1);
    d.cats = std::move(price.cats);
    d.cost = std::move(price.cost);
    d.completedAt = info ? info->completedAt : std::nullopt;
    d.rate = info ? info->rate : 0;
    d.phases = PhaseTotals(d.cats, info ? info->phases.filmByDay : true, price.filmDays);
    const double today = LocalCalendar::startOfDay(now);
    const double tomorrow = LocalCalendar::nextDay(today);
    d.days.erase(d.days.lower_bound(today), d.days.end());
    for (const SegmentRow& row : st.projectSegments(d.name, today, now + 1)) {
        const double end = std::min(row.end, now + 1);
        if (!(row.start < end) || end - row.start < 1.0) continue;
        d.days[today] += std::max(0.0, std::min(tomorrow, end) - std::max(row.start, today));
    }
    countWorkedDays(d);
    return d;
}

bool hasTimeWithoutRate(const ProjectCost& cost) {
    for (const PhaseLine& line : cost.lines)
        if (line.used > 0.01 && line.rate == 0) return true;
    return false;
}

// The name-ordered lookups of a run's maps that give each entry its figures.
struct EntryLookups {
    template <class Run>
    EntryLookups(const Run& run, const std::map<QString, double>& periodFilmDays, std::size_t n)
        : info(run.infos, n), allTime(run.allTime, n), periodFilm(periodFilmDays, n), allFilm(run.allFilmDays, n),
          lastEdit(run.lastEdits, n) {}
    NameCursor<AppModel::ProjectInfos> info;
    NameCursor<ProjectSeconds> allTime;
    NameCursor<std::map<QString, double>> periodFilm;
    NameCursor<std::map<QString, double>> allFilm;
    NameCursor<std::map<QString, double>> lastEdit;
};

}  // namespace

template <class Lookups>
AppModel::Run::Entry AppModel::Run::entryOf(const QString& name, const CatSeconds& cats, Lookups& at,
                                            std::map<QString, bool>& defaultNames,
                                            std::map<QString, bool>::iterator& knownAt) const {
    Entry e;
    e.name = &name;
    e.cats = &cats;
    e.info = at.info.find(name);
    e.allTime = at.allTime.find(name);
    e.periodFilmDays = at.periodFilm.value(name);
    e.allFilmDays = at.allFilm.value(name);
    e.lastEdit = at.lastEdit.value(name);
    e.counted = !(e.info && e.info->ignored) && !isDefaultName(defaultNames, knownAt, name);
    return e;
}

void AppModel::Run::indexPeriod(std::map<QString, bool>& defaultNames) {
    const ProjectSeconds& totals = period();
    const std::size_t n = totals.size();
    EntryLookups at(*this, periodFilmDays, n);
    auto knownAt = defaultNames.begin();
    entries.clear();
    entries.reserve(n);
    liveEntry = n;
    for (const auto& [name, cats] : totals) {
        if (live && *live == name) liveEntry = entries.size();
        entries.push_back(entryOf(name, cats, at, defaultNames, knownAt));
    }
}

void AppModel::Run::entryMoneyAt(std::size_t i, bool session) {
    const Entry& e = entries[i];
    if (!e.counted) return;
    const ProjectCost cost(copyOf(e.info), *e.cats, e.periodFilmDays);
    entryMoney[i] = session ? cost.usedMoney() : periodWindow.of(*e.name, ratedValue(*e.name), *e.cats);
    const bool retainerClient = e.info && e.info->clientID && retainers.count(*e.info->clientID);
    entryNoRate[i] = !retainerClient && hasTimeWithoutRate(cost);
}

std::optional<QString> AppModel::clientOf(const Run& run, const QString& project) const {
    return clientNameOf(run.clientNames, run.info(project));
}

std::optional<BudgetSummary> AppModel::budget(const Run& run, const QString& project) const {
    auto it = run.allTime.find(project);
    return budgetOf(run.info(project), it == run.allTime.end() ? nullptr : &it->second);
}

void AppModel::latchOverBudget(ProjectInfos& infos, const std::map<QString, CatSeconds>& allTime) {
    if (demo_) return;
    for (auto& [name, info] : infos) {
        if (!(info.budgetHours > 0) || !info.phases.postOn || info.overAt || info.completedAt ||
            info.ignored)
            continue;
        auto it = allTime.find(name);
        const double used = info.billPost * (it == allTime.end() ? 0 : sumPost(it->second)) / 3600.0;
        if (info.budgetHours + 0.0001 < used) {
            const double at = now();
            store_->setOverAt(name, at);
            info.overAt = at;
        }
    }
}

struct AppModel::RefreshInputs {
    Store* store = nullptr;
    quint64 stamp = 0;
    // Nothing runs at the clock, and every row and extra lies before it or after `until` (a
    // planned shoot, say): windows ending now read the same until the clock reaches `until`.
    bool timeless = false;
    double until = 0;
    double today = 0, week = 0, month = 0;
    Period period = Period::today;
    QString search;
    SortKey sortKey = SortKey::lastEdited;
    bool ascending = false;
    bool hideCompleted = false;
    bool demo = false;
    bool calendar = false;
    std::optional<QString> live;
    std::map<QString, double> session;
    CatSeconds today_;
    std::set<QString> expanded, clientOpen;
    std::optional<QString> statsProjectName;
    // The preferences the billing factors come from, when the store rounds billed time.
    std::pair<qint64, qint64> rounding{-1, -1};
    bool operator==(const RefreshInputs&) const = default;

    // The projects open on screen: the cards, the client page's, the project page.
    std::set<QString> open() const {
        std::set<QString> names = expanded;
        names.insert(clientOpen.begin(), clientOpen.end());
        if (statsProjectName) names.insert(*statsProjectName);
        return names;
    }
    // Equal but for the projects open on screen, which only the lists of those projects and
    // the project page are read for.
    bool sameButOpen(const RefreshInputs& other) const {
        RefreshInputs same = other;
        same.takeOpen(*this);
        return same == *this;
    }
    void takeOpen(const RefreshInputs& other) {
        expanded = other.expanded;
        clientOpen = other.clientOpen;
        statsProjectName = other.statsProjectName;
    }
};

void AppModel::Run::followOpen(AppModel& m, const RefreshInputs& was, const RefreshInputs& now) const {
    const std::set<QString> before = was.open(), after = now.open();
    if (before != after) {
        RevisionStatMap revs;
        ManualEntryMap manual;
        ExtraMap extras;
        for (const QString& p : after) {
            const auto r = m.revisionStats_.find(p);
            const auto e = m.manualEntries_.find(p);
            const auto x = m.extras_.find(p);
            if (before.count(p) && r != m.revisionStats_.end() && e != m.manualEntries_.end() &&
                x != m.extras_.end()) {
                revs.emplace_hint(revs.end(), p, std::move(r->second));
                manual.emplace_hint(manual.end(), p, std::move(e->second));
                extras.emplace_hint(extras.end(), p, std::move(x->second));
            } else {
                revs.emplace_hint(revs.end(), p, m.store_->revisionStats(p));
                manual.emplace_hint(manual.end(), p, m.store_->manualEntries(p));
                extras.emplace_hint(extras.end(), p, m.store_->extras(p));
            }
        }
        m.revisionStats_ = std::move(revs);
        m.manualEntries_ = std::move(manual);
        m.extras_ = std::move(extras);
    }
    // A page closed is published as none by the next republish.
    if (was.statsProjectName != now.statsProjectName && m.statsProjectName_ &&
        !(m.statsProject_ && m.statsProject_->name == *m.statsProjectName_))
        m.statsProject_ = m.buildStatsProject(*m.statsProjectName_, infos, clientNames, live);
}

AppModel::RefreshInputs AppModel::refreshInputs(double t) {
    RefreshInputs in;
    in.store = store_;
    in.stamp = store_->changeStamp();
    const Store::Settled settled = store_->settledAt(t);
    in.timeless = settled.settled;
    in.until = settled.until;
    in.today = LocalCalendar::startOfDay(t);
    in.week = LocalCalendar::startOfWeek(t);
    in.month = LocalCalendar::startOfMonth(t);
    in.period = period_;
    in.search = search_;
    in.sortKey = sortKey_;
    in.ascending = sortAscending_;
    in.hideCompleted = hideCompleted_;
    in.demo = demo_;
    in.calendar = showCalendar();
    in.live = status_.project;
    in.session = status_.session;
    in.today_ = status_.today;
    in.expanded = expanded_;
    in.clientOpen = clientOpen_;
    in.statsProjectName = statsProjectName_;
    if (store_->rounds()) in.rounding = {Settings::shared().roundMinutes(), Settings::shared().roundAfterMinutes()};
    return in;
}

// The assignments of a full run, in its order, with the values it published last.
void AppModel::republish(bool reading) {
    setProjectInfos(std::move(projectInfos_));
    setClients(std::move(clients_));
    setRows(std::move(rows_));
    setLongest(longest_);
    setGroups(std::move(groups_));
    setGrand(std::move(grand_));
    setGrandPhases(std::move(grandPhases_));
    setEarnedToday(earnedToday_);
    setTodayTotal(todayTotal_);
    setTodayProjects(std::move(todayProjects_));
    setEarnedPeriod(earnedPeriod_);
    setWithoutRate(withoutRate_);
    setEarnedWeek(earnedWeek_);
    setNoted(std::move(noted_));
    setIgnoredList(std::move(ignoredList_));
    if (status_.project) {
        setLiveToday(std::move(liveToday_));
        setLiveAllTime(liveAllTime_);
        setLiveRevision(std::move(liveRevision_));
        setLiveBudget(std::move(liveBudget_));
        setLiveCost(std::move(liveCost_));
        setLiveType(liveType_);
        setLiveFilmText(std::move(liveFilmText_));
        setLiveAllTimePost(liveAllTimePost_);
        setLiveAllTimeTotal(liveAllTimeTotal_);
        setLiveEarned(liveEarned_);
        setLiveQuoted(liveQuoted_);
        setLiveExtras(liveExtras_);
        setLiveCompletedText(std::move(liveCompletedText_));
        setLiveSessionSince(liveSessionSince_);
        setLiveSessionSecs(liveSessionSecs_);
    } else {
        resetLive();
    }
    setRevisionStats(std::move(revisionStats_));
    setManualEntries(std::move(manualEntries_));
    setExtras(std::move(extras_));
    if (statsProjectName_) setStatsProject(std::move(statsProject_));
    else if (statsProject_) setStatsProject(std::nullopt);

    if (!reading) return;
    refreshInsights(false);
    if (showCalendar()) {
        ClientNames names;
        for (const Client& c : clients_) names[c.id] = c.name;
        refreshCalendar(projectInfos_, names);
    }
}

struct AppModel::AllTimeBasis {
    // What it was read from (the model's store, which is set once).
    quint64 stamp = 0;
    double until = 0;
    std::pair<qint64, qint64> rounding;
    bool demo = false;
    // What it read lives in the last run (Run::allTimeKept), which hands it to the next.
    // Today's and the week's earnings as read with it, by their window's start and the day.
    struct KeptEarned {
        double from = 0, day = 0;
        Run::Earned parts;
    };
    std::vector<KeptEarned> earned;

    bool holdsFor(const RefreshInputs& in) const {
        // With nothing running at the clock, windows that end now read the same as time goes
        // on, until it reaches a planned row (`until`).
        return in.timeless && in.stamp == stamp && in.until == until && in.rounding == rounding && in.demo == demo;
    }
};

void AppModel::readAllTime(Run& run, const RefreshInputs& inputs, const TimeWindow& allTimeWindow, Run* last) {
    if (run.live) run.liveEntriesSettle = std::numeric_limits<double>::infinity();
    if (allTimeBasis_ && allTimeBasis_->holdsFor(inputs) && last && last->allTimeKept) {
        // Kept only with every row and edit before the clock: no hand-added entry of the live
        // project is still running, so liveEntriesSettle stays at for ever.
        run.takeAllTimeReads(*last);
        run.allWindow.window = allTimeWindow;
        return;
    }
    allTimeBasis_ = nullptr;
    Store& st = *store_;
    run.lastEdits = st.lastEdited();
    // An edit stamped after the clock is read as the one before it until the clock passes it.
    // Such a reading holds only for now when the row runs at the clock (the clock was set
    // back: the inputs are not settled then), or when it is a hand-added entry of the live
    // project, which the counting refreshes look at (liveEntriesSettle); a planned row of
    // another project holds it until the row begins (the inputs' `until`).
    if (run.live) {
        const auto edit = run.lastEdits.find(*run.live);
        if (edit != run.lastEdits.end() && edit->second > run.at + 1)
            for (const ManualEntry& entry : st.manualEntries(*run.live))
                if (entry.end > run.at + 1) run.liveEntriesSettle = std::min(run.liveEntriesSettle, entry.start);
    }
    lastEditsUpTo(st, run.lastEdits, run.at);
    run.clients = st.clients();
    run.retainers = retainers(run.clients);
    // The billing factors come from the all-time totals just below.
    run.rated = st.projectRecords();
    run.allTime = st.totals(allTimeWindow.first, allTimeWindow.second);
    st.rebill(run.rated, run.allTime);
    latchOverBudget(run.rated, run.allTime);
    run.infos = earningInfos(run.rated, run.retainers);
    for (const auto& [name, info] : run.rated)
        if (info.clientID)
            if (const auto r = run.retainers.find(*info.clientID); r != run.retainers.end())
                run.retained.emplace_hint(run.retained.end(), name, r->second);
    run.allWindow.read(st, allTimeWindow.first, allTimeWindow.second, run.retained);
    run.allFilmDays = billedDays(run.allWindow.byDay, run.allTime);
    // Kept only when nothing was written meanwhile (the over-budget latch writes).
    const bool liveAhead = run.liveEntriesSettle != std::numeric_limits<double>::infinity();
    if (!inputs.timeless || liveAhead || st.changeStamp() != inputs.stamp) return;
    auto b = std::make_shared<AllTimeBasis>();
    b->stamp = inputs.stamp;
    b->until = inputs.until;
    b->rounding = inputs.rounding;
    b->demo = inputs.demo;
    allTimeBasis_ = std::move(b);
    run.allTimeKept = true;
}

void AppModel::refresh() {
    if (!store_) return;
    Store& st = *store_;
    // Another program's commit is looked for once, at the refresh's first read.
    const Store::ReadBatch batch(st);
    // Only what changed is read again: with the store as it was, the same windows and the same
    // things on screen, every figure is the one published last.
    auto inputs = std::make_shared<RefreshInputs>(refreshInputs(now()));
    // The projects open on screen may differ: only their lists and the project page are read.
    if (inputs->timeless && lastInputs_ && lastInputs_->sameButOpen(*inputs) &&
        (*lastInputs_ == *inputs || (lastRun_ && lastRun_->inputs))) {
        if (!(*lastInputs_ == *inputs)) {
            lastRun_->followOpen(*this, *lastInputs_, *inputs);
            lastRun_->inputs->takeOpen(*inputs);
        }
        lastInputs_ = inputs;
        republish();
        return;
    }
    takeStartCount();
    if (awaitFullCount()) return;
    if (refreshCounting(*inputs)) {
        lastInputs_ = inputs->timeless ? inputs : nullptr;
        return;
    }
    lastInputs_ = inputs->timeless ? inputs : nullptr;
    std::shared_ptr<Run> last = std::move(lastRun_);
    const auto kept = std::make_shared<Run>();
    Run& run = *kept;
    run.at = now();

    // 1. search text and live project
    run.search = trimBlanksAndTabs(search_).toLower();
    run.live = status_.project;

    // 2.–5. last edits, clients, retainers, infos, all-time totals and money
    const TimeWindow allTimeWindow{0, now() + 1};
    readAllTime(run, *inputs, allTimeWindow, last.get());
    if (last) {
        if (!releaser_) releaser_ = std::make_unique<ReleaseThread>();
        releaser_->release(std::move(last));  // this thread keeps no hold on it
    }
    run.nextCompletion = std::numeric_limits<double>::infinity();
    for (const auto& [name, info] : run.infos)
        if (info.completedAt && run.at + 1 <= *info.completedAt)
            run.nextCompletion = std::min(run.nextCompletion, *info.completedAt);
    setProjectInfos(run.infos);

    // 6.
    setClients(run.clients);
    for (const Client& c : run.clients) run.clientNames[c.id] = c.name;

    // 7. the period's candidates
    if (period_ == Period::session) {
        const double end = now() + 1;
        double earliest = end;
        for (const auto& [project, first] : status_.session) {
            run.periodTotals[project] = st.projectTotals(project, first, now() + 1);
            earliest = std::min(earliest, first);
        }
        run.periodFilmDays = billedDays(st.byDayFilming(earliest, now() + 1), run.periodTotals);
    } else {
        run.window = range(period_, now());
        // All time is the window just read (no segment is written in between).
        const bool allTime = run.window == allTimeWindow;
        run.periodIsAllTime = allTime;
        if (!allTime) run.periodTotals = st.totals(run.window.first, run.window.second);
        run.periodFilmDays = allTime ? run.allFilmDays
                                     : billedDays(st.byDayFilming(run.window.first, run.window.second),
                                                  run.periodTotals);
        EmptyFiller completed(run.period(), run.periodIsAllTime ? &run.addedToAllTime : nullptr);
        for (const auto& [name, info] : run.infos)
            if (completedIn(info, run.window)) completed.ensure(name);  // keeps the time the project has
    }
    // Whether a project is new depends only on its own entry, so adding these as we go (to
    // allTime itself on the All tab) changes no later answer.
    EmptyFiller created(run.period(), run.periodIsAllTime ? &run.addedToAllTime : nullptr);
    for (const auto& [name, info] : run.infos)
        if (openByHand(info) && isNewProject(&info, run.allTime, name)) created.ensure(name);
    run.indexPeriod(defaultNames_);

    // 8. rows, longest, groups, grand, grandPhases
    publishRows(run);

    // 9.–12. money and today's projects
    publishEarnings(run);

    // 13.
    setNoted(st.notedProjects());
    const QStringList ignored = st.ignoredProjects();
    setIgnoredList(std::vector<QString>(ignored.begin(), ignored.end()));

    // 14.–16.
    publishLive(run);
    publishOpenProjects();
    publishStatsProject(run);

    // 17.
    refreshInsights(false);
    if (showCalendar()) refreshCalendar(run.infos, run.clientNames);

    run.inputs = std::move(inputs);
    lastRun_ = kept;
    if (!run.retainers.empty() && !daysAheadWaits_) {
        daysAheadWaits_ = true;
        schedule(1, [this] { readDaysAhead(); });
    }
}

void AppModel::readDaysAhead() {
    daysAheadWaits_ = false;
    if (!store_) return;
    std::set<QString> projects;
    for (const Client& c : clients_)
        if (c.retainer && c.retainer->fee > 0) projects.merge(retainedProjects(projectInfos_, c.id));
    if (projects.empty() || store_->keepWorkedDays(projects, daysAheadRows)) return;
    daysAheadWaits_ = true;
    schedule(0.03, [this] { readDaysAhead(); });
}

// ---- the full count off the main thread ----

void AppModel::setFullCountExecutor(Executor executor) {
    fullCountExecutor_ = std::move(executor);
    if (store_) store_->setFullCountDeferred(bool(fullCountExecutor_));
}

void AppModel::useFullCountThread(std::shared_ptr<StartedCount> started) {
    if (started && started->count && started->thread && !fullCountThread_ && !fullCount_ && !lastRun_ && store_ &&
        !demo_) {
        fullCountThread_ = std::move(started->thread);
        fullCount_ = std::move(started->count);
        fullCountStore_ = store_;
    }
    if (!fullCountThread_) fullCountThread_ = std::make_unique<FullCountThread>();
    setFullCountExecutor([worker = fullCountThread_.get()](std::function<void()> work) { worker->run(std::move(work)); });
    // Before the first refresh every tally is due: the worker counts them while the windows are
    // built, and the first refresh takes them.
    if (!lastRun_ && store_ && !demo_ && !fullCount_) startFullCount();
}

void AppModel::takeStartCount() {
    if (lastRun_ || !fullCount_ || fullCountStore_ != store_ || !fullCountThread_) return;
    if (!fullCountThread_->wait()) return;  // it ran in place, or not yet: its end is posted
    const std::shared_ptr<TallyCount> count = std::move(fullCount_);
    fullCount_ = nullptr;
    fullCountStore_ = nullptr;
    // What the worker posts for it finds another count, or none, and does nothing. A count the
    // tracker's first write made stale leaves the refresh to count in place.
    store_->applyFullCount(*count);
}

bool AppModel::startFullCount() {
    std::shared_ptr<TallyCount> count = store_->fullCount();
    if (!count) return false;
    fullCount_ = count;
    fullCountStore_ = store_;
    // The worker's end is posted to the main thread; the model outlives the work (its own
    // thread is joined when it goes, and an executor of a test runs while it lives).
    fullCountExecutor_([this, count, store = store_] {
        count->run();
        QMetaObject::invokeMethod(this, [this, count, store] { fullCountDone(count, store); }, Qt::QueuedConnection);
    });
    return true;
}

bool AppModel::awaitFullCount() {
    // Only figures of this store already published are worth showing meanwhile.
    if (!fullCountExecutor_ || countInRefresh_ || demo_ || !lastRun_ || !lastRun_->inputs ||
        lastRun_->inputs->store != store_)
        return false;
    if (store_->talliesCounted()) return false;
    if ((!fullCount_ || fullCountStore_ != store_) && !startFullCount()) return false;
    // The stats, clients and calendar pages keep theirs too: rebuilding them would count here.
    republish(false);
    return true;
}

void AppModel::fullCountDone(const std::shared_ptr<TallyCount>& count, Store* store) {
    if (count != fullCount_) return;  // a count of a store swapped out since
    fullCount_ = nullptr;
    fullCountStore_ = nullptr;
    if (!store_ || store != store_) return;
    switch (store_->applyFullCount(*count)) {
    case Store::FullCountResult::applied:
    case Store::FullCountResult::notNeeded: staleCounts_ = 0; break;
    case Store::FullCountResult::stale:
        // The file keeps changing under the counts: after a few, one is made in place.
        if (++staleCounts_ < 3) break;
        [[fallthrough]];
    case Store::FullCountResult::failed:
        staleCounts_ = 0;
        countInRefresh_ = true;
        break;
    }
    refresh();
    countInRefresh_ = false;
}

// While the tracker only changes the live project's own rows today (its open row growing, a
// short row added and removed), every other row, extra and record is as the last full refresh
// read it, and so is every figure that does not depend on the live project's time. The live
// project's figures are read again (from the store's tallies, no pass over its rows) and put
// where the full refresh put them; the sums that include them are added up again in the full
// refresh's order, so every published value is the one a full refresh would publish now.
bool AppModel::refreshCounting(const RefreshInputs& in) {
    if (!lastRun_ || !lastRun_->inputs || !in.live || demo_) return false;
    Run& run = *lastRun_;
    const RefreshInputs& last = *run.inputs;
    RefreshInputs same = in;
    same.stamp = last.stamp;
    same.timeless = last.timeless;
    same.until = last.until;
    same.today_ = last.today_;
    if (!same.sameButOpen(last)) return false;

    Store& st = *store_;
    const QString live = *in.live;
    const double t = now();
    const auto changed = st.rowChangesSince(last.stamp);
    if (!changed || changed->project != live || !changed->post) return false;
    // Everything else lies before the last full refresh's clock, or begins after this second
    // (a planned row), so the windows that end at the clock hold the same of it; and the time
    // that changed lies within today.
    const auto othersAsRead = [&] {
        if (changed->othersLatest < run.at) return true;
        if (!run.othersSettled) run.othersSettled = st.settledAt(run.at, &live);
        return run.othersSettled->settled && t + 1 < run.othersSettled->until;
    };
    if (t < run.at || !othersAsRead() || !(changed->earliest > in.today) ||
        LocalCalendar::startOfDay(t + 1) != in.today || LocalCalendar::startOfDay(changed->latest) != in.today)
        return false;
    if (t + 1 > run.nextCompletion) return false;  // a project completed since lists by it
    // The live project's hand-added time that reaches past the run's clock: once the clock is in
    // it, what it earns up to now is read again.
    if (t + 1 > run.liveEntriesSettle) return false;

    const auto entryAt = std::lower_bound(run.entries.begin(), run.entries.end(), live,
                                          [](const Run::Entry& e, const QString& name) { return *e.name < name; });
    if (entryAt == run.entries.end() || *entryAt->name != live) return false;
    Run::Entry& e = *entryAt;
    const auto allTimeAt = run.allTime.find(live);
    if (allTimeAt == run.allTime.end()) return false;
    const bool hadRow = !rows_.empty() && rows_.front().isLive && rows_.front().name == live;
    if (hadRow != e.counted) return false;  // a row that may appear now
    const auto todayWindow = range(Period::today, t);
    const auto weekWindow = range(Period::week, t);
    const auto termOf = [&live](const Run::Earned& parts) -> std::optional<std::size_t> {
        const auto it = std::lower_bound(parts.names.begin(), parts.names.end(), live);
        if (it == parts.names.end() || *it != live) return std::nullopt;
        return std::size_t(it - parts.names.begin());
    };
    const auto todayTerm = termOf(run.today), weekTerm = termOf(run.week);
    if (!todayTerm || !weekTerm) return false;

    // The live project's all-time seconds, billing factors and the over-budget latch.
    run.allTimeKept = false;  // the reads change here: the next refresh reads them again
    allTimeAt->second = st.projectTotals(live, 0, t + 1);
    if (auto infoAt = run.infos.find(live), ratedAt = run.rated.find(live);
        infoAt != run.infos.end() && ratedAt != run.rated.end()) {
        std::optional<ProjectInfo> one = std::move(ratedAt->second);
        st.rebill(one, allTimeAt->second);
        ProjectInfos single{{live, std::move(*one)}};
        latchOverBudget(single, {{live, allTimeAt->second}});
        ratedAt->second = single.begin()->second;
        infoAt->second = earningInfos(std::move(single), run.retainers).begin()->second;
        projectInfos_[live] = infoAt->second;
    }
    // Its time inside its client's retainer term, up to now and in the period.
    const auto retainedAt = run.retained.find(live);
    const double termEnd = retainedAt != run.retained.end() ? retainedAt->second.termEnd() : 0;
    if (retainedAt != run.retained.end()) {
        run.allWindow.window = {0, t + 1};
        run.allWindow.recountCover(st, live, retainedAt->second, termEnd);
    }
    if (auto edit = run.lastEdits.find(live); edit != run.lastEdits.end()) {
        std::optional<double> lastEdit = st.lastEdit(live);
        if (lastEdit && *lastEdit > t + 1) lastEdit = st.lastEditBefore(live, t + 1);
        if (!lastEdit) return false;
        edit->second = *lastEdit;
        e.lastEdit = edit->second;
    }

    // Its seconds in the period (on the All tab they are the all-time seconds just read).
    if (period_ == Period::session) {
        const auto first = status_.session.find(live);
        if (first == status_.session.end()) return false;
        run.periodTotals[live] = st.projectTotals(live, first->second, t + 1);
    } else {
        run.window = range(period_, t);
        if (!run.periodIsAllTime) run.periodTotals[live] = st.projectTotals(live, run.window.first, run.window.second);
    }

    // Its row, its client group, and the figures over every row.
    if (e.counted) {
        std::optional<ProjectRow> row = run.row(e, period_, hideCompleted_);
        if (!row) return false;
        for (ClientGroup& g : groups_) {
            if (!g.rows.empty() && g.rows.front().name == live) {
                g.rows.front() = *row;
                g.cats = run.liveGroupOthers;
                addCats(g.cats, row->cats);
                break;
            }
        }
        rows_.front() = std::move(*row);
        longest_ = std::max(run.longestOthers, rows_.front().total);
        const GrandTerm liveTerm = grandTermOf(rows_.front(), *e.cats, period_ == Period::session);
        grandOf(run.grandOthers, &liveTerm, grand_, grandPhases_);
    }

    // Money of today and the week, today's projects, and the period's money.
    const CatSeconds today = st.projectTotals(live, todayWindow.first, todayWindow.second);
    if (today.empty()) return false;  // its only time today was removed: it leaves today's lists
    // The live project's client's retainer counts by the days worked: today's may have begun.
    const double liveToday = sumAll(today);
    const auto retermed = [&](Run::Earned& parts, std::size_t i, CatSeconds cats, TimeWindow window) {
        if (retainedAt != run.retained.end()) {
            parts.window = window;
            parts.recountCover(st, live, retainedAt->second, termEnd);
        }
        parts.terms[i] = parts.of(live, run.ratedValue(live), cats);
        parts.cats[i] = std::move(cats);
        parts.retainers = retainerEarnedAgain(run, parts.shares, window, liveToday, parts.retainers);
        return parts.total();
    };
    earnedToday_ = retermed(run.today, *todayTerm, today, todayWindow);
    earnedWeek_ = retermed(run.week, *weekTerm, st.projectTotals(live, weekWindow.first, weekWindow.second),
                           weekWindow);
    for (auto& [name, seconds] : run.todaySeconds) {
        if (name != live) continue;
        seconds = sumPost(today);
        for (ProjectStat& stat : todayProjects_) {
            if (stat.name != live) continue;
            stat.seconds = seconds;
            stat.money = run.today.terms[*todayTerm];
            stat.cats = postOnly(today);
        }
    }
    double todayTotal = 0;
    for (const auto& [name, seconds] : run.todaySeconds) todayTotal += seconds;
    todayTotal_ = todayTotal;
    if (retainedAt != run.retained.end() && period_ != Period::session) {
        run.periodWindow.window = run.window;
        run.periodWindow.recountCover(st, live, retainedAt->second, termEnd);
    }
    run.entryMoneyAt(std::size_t(entryAt - run.entries.begin()), period_ == Period::session);
    // A retainer's share of the period follows the days its client's projects were worked on;
    // only today's can have changed.
    if (period_ != Period::session && !run.periodAddends.empty())
        run.periodAddends.front() =
            retainerEarnedAgain(run, run.periodShares, run.window, liveToday, run.periodAddends.front());
    earnedPeriod_ = run.periodMoney();
    withoutRate_ = run.withoutRate();

    // The live figures, the live project where it is open on screen, then everything published.
    publishLive(run);
    if (revisionStats_.count(live)) revisionStats_[live] = st.revisionStats(live);
    if (statsProjectName_ && *statsProjectName_ == live) {
        if (statsProject_ && statsProject_->name == live)
            setStatsProject(countedToday(st, *statsProject_, run.infoValue(live), t));
        else
            publishStatsProject(run);
    }
    run.followOpen(*this, last, in);
    run.inputs->takeOpen(in);
    republish();
    return true;
}

// ---- rows, sorting and client groups ----

namespace {

// The rows' places in the list: the live project first, then the new ones, the open ones before
// the completed, each part by the sort key.
std::vector<std::size_t> listOrder(const std::vector<ProjectRow>& rows, SortKey key, bool ascending,
                                   const QCollator& collator) {
    auto before = [&](const ProjectRow& a, const ProjectRow& b) {
        if (a.isLive != b.isLive) return a.isLive;
        if (a.isNew != b.isNew) return a.isNew;
        const bool aOpen = !a.completedAt, bOpen = !b.completedAt;
        if (aOpen != bOpen) return aOpen;
        int c = 0;
        switch (key) {
        case SortKey::lastEdited: c = a.lastEdited < b.lastEdited ? -1 : (a.lastEdited > b.lastEdited ? 1 : 0); break;
        case SortKey::duration: c = a.total < b.total ? -1 : (a.total > b.total ? 1 : 0); break;
        case SortKey::name: c = collator.compare(a.name, b.name); break;
        }
        return ascending ? c < 0 : c > 0;
    };
    std::vector<std::size_t> order(rows.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return before(rows[a], rows[b]); });
    return order;
}

// Puts the items in the order given by their positions, moving each once.
template <class T>
void reorder(std::vector<T>& items, const std::vector<std::size_t>& order) {
    std::vector<T> sorted;
    sorted.reserve(order.size());
    for (std::size_t i : order) sorted.push_back(std::move(items[i]));
    items = std::move(sorted);
}

// The grouped list: one bucket per client name (empty: the rows without a client), the clients
// by name and the rows without one last, each bucket's rows (indices into rows) in list order.
struct ClientBucket {
    QString client;
    std::vector<std::size_t> rows;
};
std::vector<ClientBucket> clientBuckets(const std::vector<ProjectRow>& rows, const QCollator& collator) {
    std::vector<ClientBucket> buckets;
    std::map<QString, std::size_t> at;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const QString client = rows[i].client.value_or(QString());
        auto [it, added] = at.try_emplace(client, buckets.size());
        if (added) buckets.push_back({client, {}});
        buckets[it->second].rows.push_back(i);
    }
    std::stable_sort(buckets.begin(), buckets.end(), [&](const ClientBucket& a, const ClientBucket& b) {
        if (a.client.isEmpty() != b.client.isEmpty()) return !a.client.isEmpty();
        return collator.compare(a.client, b.client) < 0;
    });
    return buckets;
}

}  // namespace

std::optional<ProjectRow> AppModel::Run::listedRow(const Entry& e, Period period, const TimeWindow& window,
                                                   bool hideCompleted) const {
    if (!e.counted) return std::nullopt;
    const QString& name = *e.name;
    const CatSeconds& cats = *e.cats;
    const ProjectInfo* info = e.info;
    const bool isLive = live && *live == name;
    if (hideCompleted && info && info->completedAt && !isLive) return std::nullopt;

    ProjectRow row;
    row.name = name;
    row.cats = postOnly(cats);
    row.total = sumAll(row.cats);
    row.phases = PhaseTotals(cats, info ? info->phases.filmByDay : true, e.periodFilmDays);
    row.isNew = isNewProject(info, e.allTime);

    if (period != Period::session) {
        const bool completedInWindow = info && info->completedAt && window.first <= *info->completedAt &&
                                       *info->completedAt < window.second;
        if (!(row.total >= 1) && row.phases.isEmpty() && !row.isNew && !completedInWindow)
            return std::nullopt;
    }

    row.client = clientNameOf(clientNames, info);
    if (!search.isEmpty()) {
        const bool byName = name.toLower().contains(search);
        const bool byClient = row.client && row.client->toLower().contains(search);
        if (!byName && !byClient) return std::nullopt;
    }

    row.isLive = isLive;
    row.lastEdited = e.lastEdit.value_or(0);
    row.budget = budgetOf(info, e.allTime);
    row.completedAt = info ? info->completedAt : std::nullopt;
    return row;
}

void AppModel::publishRows(Run& run) {
    std::vector<ProjectRow> rows;
    std::vector<const CatSeconds*> rowPeriod;  // each row's whole period seconds
    for (Run::Entry& e : run.entries) {
        std::optional<ProjectRow> row = run.row(e, period_, hideCompleted_);
        e.listed = row.has_value();
        if (!row) continue;
        rows.push_back(std::move(*row));
        rowPeriod.push_back(e.cats);
    }

    const QCollator collator = caseInsensitiveCollator();
    // Sorted by position, so the (large) rows move once.
    const std::vector<std::size_t> order = listOrder(rows, sortKey_, sortAscending_, collator);
    reorder(rows, order);
    reorder(rowPeriod, order);
    run.longestOthers = longestOfOthers(rows);
    const double longest = rows.empty() || !rows.front().isLive ? run.longestOthers
                                                                : std::max(run.longestOthers, rows.front().total);

    std::vector<ClientGroup> groups;
    for (const ClientBucket& bucket : clientBuckets(rows, collator)) {
        ClientGroup g;
        g.name = bucket.client.isEmpty() ? QStringLiteral("No client") : bucket.client;
        g.rows.reserve(bucket.rows.size());
        for (std::size_t i : bucket.rows) g.rows.push_back(rows[i]);
        const bool live = !g.rows.empty() && g.rows.front().isLive;
        g.cats = groupCats(g.rows, live ? &run.liveGroupOthers : nullptr);
        groups.push_back(std::move(g));
    }

    CatSeconds grand;
    PhaseTotals grandPhases;
    run.grandOthers = GrandTerm();
    std::optional<GrandTerm> liveTerm;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        GrandTerm term = grandTermOf(rows[i], *rowPeriod[i], period_ == Period::session);
        if (rows[i].isLive) liveTerm = std::move(term);
        else addTerm(run.grandOthers, term);
    }
    grandOf(run.grandOthers, liveTerm ? &*liveTerm : nullptr, grand, grandPhases);
    // Published in the order the page has always seen them.
    setRows(std::move(rows));
    setLongest(longest);
    setGroups(std::move(groups));
    setGrand(grand);
    setGrandPhases(grandPhases);
}

std::vector<ProjectRow> AppModel::allRowsAhead(std::size_t count) {
    std::vector<ProjectRow> ahead;
    if (!lastRun_ || count == 0 || period_ == Period::all) return ahead;
    const Run& run = *lastRun_;
    const TimeWindow window = range(Period::all, now());
    // The tab's projects, in name order: every one with time, and those it lists without any,
    // completed in its window or made by hand.
    static const CatSeconds noTime;
    std::vector<std::pair<const QString*, const CatSeconds*>> projects;
    projects.reserve(run.allTime.size());
    auto timed = run.allTime.begin();
    for (const auto& [name, info] : run.infos) {
        for (; timed != run.allTime.end() && timed->first < name; ++timed) projects.emplace_back(&timed->first, &timed->second);
        if (timed != run.allTime.end() && timed->first == name) continue;
        if (completedIn(info, window) || openByHand(info)) projects.emplace_back(&name, &noTime);
    }
    for (; timed != run.allTime.end(); ++timed) projects.emplace_back(&timed->first, &timed->second);

    EntryLookups at(run, run.allFilmDays, projects.size());
    auto knownAt = defaultNames_.begin();
    std::vector<ProjectRow> rows;
    std::vector<Run::Entry> listed;
    for (const auto& [name, cats] : projects) {
        Run::Entry e = run.entryOf(*name, *cats, at, defaultNames_, knownAt);
        std::optional<ProjectRow> row = run.listedRow(e, Period::all, window, hideCompleted_);
        if (!row) continue;
        rows.push_back(std::move(*row));
        listed.push_back(e);
    }
    const QCollator collator = caseInsensitiveCollator();
    const std::vector<std::size_t> order = listOrder(rows, sortKey_, sortAscending_, collator);
    reorder(rows, order);
    reorder(listed, order);
    std::vector<std::size_t> first;  // the list's first places, as indices into rows
    if (groupByClient_) {
        for (const ClientBucket& bucket : clientBuckets(rows, collator))
            for (std::size_t i : bucket.rows)
                if (first.size() < count) first.push_back(i);
    } else {
        for (std::size_t i = 0; i < std::min(count, rows.size()); ++i) first.push_back(i);
    }
    ahead.reserve(first.size());
    for (std::size_t i : first) {
        ahead.push_back(std::move(rows[i]));
        ahead.back().cost = run.allTimeCostOf(listed[i]);
    }
    return ahead;
}

// ---- earnings and today's projects ----

double AppModel::earned(Run& run, Period period) {
    Store& st = *store_;
    Run::Earned& parts = period == Period::today ? run.today : run.week;
    parts = Run::Earned();
    const auto [from, to] = range(period, now());
    // Present, the all-time basis is this run's: read with the same store, at rest.
    const double day = LocalCalendar::startOfDay(now());
    if (allTimeBasis_)
        for (const AllTimeBasis::KeptEarned& kept : allTimeBasis_->earned)
            if (kept.from == from && kept.day == day) {
                parts = kept.parts;
                parts.window = {from, to};
                return parts.total();
            }
    // The period's window, when it is this one, was read just before.
    if (period == Period::week && period_ != Period::session && run.periodWindow.window == TimeWindow{from, to})
        static_cast<Run::WindowMoney&>(parts) = run.periodWindow;
    else
        parts.read(st, from, to, run.retained);
    // Every project with time or extras in the window, in name order; the projects the lists
    // leave out (default-named, removed from tracking) have a term but do not add up.
    ProjectSeconds totals = st.totals(from, to);
    EmptyFiller withExtras(totals);
    for (const auto& [name, amount] : parts.extras) withExtras.ensure(name);
    for (auto& [name, cats] : totals) {
        parts.names.push_back(name);
        parts.terms.push_back(parts.of(name, run.ratedValue(name), cats));
        parts.counted.push_back(!run.ignored(name) && !isDefaultName(defaultNames_, name));
        parts.cats.push_back(std::move(cats));
    }
    // A retainer's fee counts for the days its client's projects were worked, as in the period.
    parts.retainers = retainerEarnedOnWorkedDays(run.retainers, run.infos, from, to, &parts.shares);
    if (allTimeBasis_) {
        std::vector<AllTimeBasis::KeptEarned>& kept = allTimeBasis_->earned;
        std::erase_if(kept, [day](const AllTimeBasis::KeptEarned& k) { return k.day != day; });
        kept.push_back({from, day, parts});
    }
    return parts.total();
}

double AppModel::retainerEarnedOnWorkedDays(const Retainers& retainers, const ProjectInfos& infos,
                                            double from, double to, RetainerShares* kept) {
    RetainerShares shares;
    const double today = LocalCalendar::startOfDay(now());
    shares.day = today;
    if (retainers.empty() || !(from < to)) {
        if (kept) *kept = std::move(shares);
        return 0;
    }
    // Today is a day of the window when the window reaches into it.
    const bool todayInside = from < LocalCalendar::nextDay(today) && today < to;
    for (const auto& [clientID, retainer] : retainers) {
        if (!(retainer.fee > 0)) continue;
        // The retainer runs from its first day to the end of its last day. Only a day starting
        // less than two days before the retainer needs its end looked up.
        const double termEnd = retainer.termEnd();
        const auto inTerm = [&retainer, termEnd](double day) {
            constexpr double twoDays = 2 * 86400;
            return day < termEnd && (retainer.start <= day || (retainer.start < day + twoDays &&
                                                               retainer.start < LocalCalendar::nextDay(day)));
        };
        const auto add = [&](double day, bool worked) {
            const int days = LocalCalendar::daysInMonth(day);
            if (day == today) shares.today[clientID] = shares.shares.size();
            shares.shares.push_back(retainer.fee / (days > 0 ? days : 30));
            shares.on.push_back(worked);
        };
        bool placed = !(todayInside && inTerm(today));  // today needs no place of its own
        for (double day : store_->workedDays(retainedProjects(infos, clientID), from, to)) {
            if (!placed && today <= day) {
                placed = true;
                if (day != today) add(today, false);
            }
            if (inTerm(day)) add(day, true);
        }
        if (!placed) add(today, false);
    }
    const double total = shares.total();
    if (kept) *kept = std::move(shares);
    return total;
}

double AppModel::retainerEarnedAgain(const Run& run, RetainerShares& shares, TimeWindow window, double liveToday,
                                     double last) {
    const ProjectInfo* live = run.live ? run.info(*run.live) : nullptr;
    // Only the live project's rows changed: the days of every other client stay, and an ignored
    // project's time counts for none.
    if (!live || !live->clientID || live->ignored) return last;
    const auto at = shares.today.find(*live->clientID);
    if (at == shares.today.end()) return last;
    char& on = shares.on[at->second];
    // The live project's time today (inside every window here) keeps the day worked; a day
    // gains its first second, or loses its time, only when that time changes.
    if ((on && liveToday > 0) || liveToday == shares.checkedAt) return last;
    const bool worked =
        store_->workedOn(retainedProjects(run.infos, *live->clientID), window.first, window.second, shares.day);
    shares.checkedAt = liveToday;
    if (bool(on) == worked) return last;
    on = worked;
    return shares.total();
}

void AppModel::publishEarnings(Run& run) {
    Store& st = *store_;

    // 9.
    setEarnedToday(earned(run, Period::today));

    // 10. today's projects: those of earnedToday, each with its term of it
    std::vector<ProjectStat> stats;
    double todayTotal = 0;
    for (std::size_t i = 0; i < run.today.names.size(); ++i) {
        if (!run.today.counted[i]) continue;
        const QString& name = run.today.names[i];
        const CatSeconds& cats = run.today.cats[i];
        const ProjectInfo* info = run.info(name);
        ProjectStat s;
        s.name = name;
        s.client = clientOf(run, name);
        s.seconds = sumPost(cats);
        s.money = run.today.terms[i];
        s.cats = postOnly(cats);
        s.completedAt = info ? info->completedAt : std::nullopt;
        s.isLive = run.live && *run.live == name;
        todayTotal += s.seconds;
        run.todaySeconds.emplace_back(name, s.seconds);
        stats.push_back(std::move(s));
    }
    setTodayTotal(todayTotal);
    std::stable_sort(stats.begin(), stats.end(), [](const ProjectStat& a, const ProjectStat& b) {
        if (a.isLive != b.isLive) return a.isLive;
        return a.seconds > b.seconds;
    });
    setTodayProjects(stats);

    // 11. the period's money (over the listed rows, each with its term of the window) and the
    // projects without a rate
    const bool session = period_ == Period::session;
    run.periodWindow = Run::WindowMoney();
    // A window read already (all time, today) is taken as read: nothing is written in between.
    if (!session) {
        if (run.window == run.allWindow.window)
            run.periodWindow = run.allWindow;
        else if (run.window == run.today.window)
            run.periodWindow = run.today;
        else
            run.periodWindow.read(st, run.window.first, run.window.second, run.retained);
    }
    run.entryMoney.assign(run.entries.size(), 0.0);
    run.entryNoRate.assign(run.entries.size(), 0);
    for (std::size_t i = 0; i < run.entries.size(); ++i) run.entryMoneyAt(i, session);
    run.sumOthers();
    run.periodAddends.clear();
    if (!session) {
        run.periodAddends.push_back(retainerEarnedOnWorkedDays(run.shownRetainers(), run.infos, run.window.first,
                                                               run.window.second, &run.periodShares));
        // Extras of projects without time in the period (those with time are in their rows).
        std::size_t at = 0;
        for (const auto& [name, amount] : run.periodWindow.extras) {
            while (at < run.entries.size() && *run.entries[at].name < name) ++at;
            if (at < run.entries.size() && *run.entries[at].name == name) continue;
            if (run.ignored(name) || isDefaultName(defaultNames_, name)) continue;
            if (!run.search.isEmpty() && !name.toLower().contains(run.search)) continue;
            run.periodAddends.push_back(amount);
        }
    }
    setEarnedPeriod(run.periodMoney());
    setWithoutRate(run.withoutRate());

    // 12.
    setEarnedWeek(earned(run, Period::week));
}

// ---- the live project ----

// Without a live project: ten figures reset, the other five keep the last live project's.
void AppModel::resetLive() {
    setLiveToday({});
    setLiveAllTime(0);
    setLiveAllTimeTotal(0);
    setLiveRevision(std::nullopt);
    setLiveBudget(std::nullopt);
    setLiveCost(std::nullopt);
    setLiveType(ProjectType::edit);
    setLiveFilmText(QString());
    setLiveExtras(0);
    setLiveCompletedText(QString());
}

void AppModel::publishLive(Run& run) {
    Store& st = *store_;
    if (!run.live) {
        resetLive();
        return;
    }
    const QString live = *run.live;
    const ProjectInfo* info = run.info(live);
    const CatSeconds allTime = run.allTimeOf(live);
    const std::optional<double> filmDays = Run::lookup(run.allFilmDays, live);

    setLiveToday(status_.today);
    setLiveAllTime(sumAll(st.projectTotals(live, 0, range(Period::today, now()).second)));
    const std::vector<RevisionStat> revs = st.revisionStats(live);
    setLiveRevision(revs.size() >= 2 ? std::optional<RevisionStat>(revs.back()) : std::nullopt);
    setLiveBudget(budget(run, live));

    const ProjectCost cost = run.keptAllTimeCost(live, allTime);
    setLiveCost(cost.hasPhases() ? std::optional<ProjectCost>(cost) : std::nullopt);
    setLiveType(cost.type);
    const PhaseTotals phases(allTime, info ? info->phases.filmByDay : true, filmDays);
    setLiveFilmText(phases.filmText().value_or(QString()));
    setLiveAllTimePost(sumPost(allTime));
    setLiveAllTimeTotal(sumAll(allTime));
    setLiveEarned(cost.usedMoney());
    setLiveQuoted(cost.quotedMoney());
    setLiveExtras(cost.extras);
    setLiveCompletedText(info && info->completedAt ? completedDate(*info->completedAt, now())
                                                   : QString());

    auto since = status_.session.find(live);
    setLiveSessionSince(since == status_.session.end() ? 0 : since->second);
    if (liveSessionSince_ > 0)
        setLiveSessionSecs(sumPost(
            st.projectTotals(live, liveSessionSince_, range(Period::today, now()).second)));
    else
        setLiveSessionSecs(0);

    // A quote in hours warns by its hours; a quote in money (a fixed price, say) by what the
    // logged time is worth.
    if (info && (info->budgetHours > 0 || liveQuoted_ > 0) && info->phases.postOn && !info->completedAt &&
        liveBudget_)
        warnBudget(run);
}

void AppModel::warnBudget(Run& run) {
    const QString live = *run.live;
    const ProjectInfo* info = run.info(live);
    BudgetSummary budget = *liveBudget_;
    if (!(info->budgetHours > 0)) {
        // The money quote told in hours at the project's rate, as the warning reads.
        budget.hours = budget.rate > 0 ? liveQuoted_ / budget.rate : 0;
        budget.usedHours = budget.rate > 0 ? liveEarned_ / budget.rate : 0;
    }
    const double f = info->budgetHours > 0 ? liveBudget_->fraction() : liveEarned_ / liveQuoted_;
    const int level = f >= 1 ? 100 : (f >= 0.8 ? 80 : 0);
    if (level <= info->warned) return;
    store_->setWarned(live, level);
    if (!Settings::shared().notifyBudget() || demo_) return;
    if (auto hooks = controller(); hooks && hooks->notifyBudget)
        hooks->notifyBudget(live, level, budget, false, {});
}

// ---- projects open on screen and the project page ----

void AppModel::publishOpenProjects() {
    std::set<QString> open = expanded_;
    open.insert(clientOpen_.begin(), clientOpen_.end());
    if (statsProjectName_) open.insert(*statsProjectName_);
    RevisionStatMap revs;
    ManualEntryMap manual;
    ExtraMap extras;
    for (const QString& p : open) {
        revs[p] = store_->revisionStats(p);
        manual[p] = store_->manualEntries(p);
        extras[p] = store_->extras(p);
    }
    setRevisionStats(revs);
    setManualEntries(manual);
    setExtras(extras);
}

void AppModel::publishStatsProject(Run& run) {
    if (statsProjectName_)
        setStatsProject(buildStatsProject(*statsProjectName_, run.infos, run.clientNames, run.live));
    else if (statsProject_)
        setStatsProject(std::nullopt);
}

StatsProjectData AppModel::buildStatsProject(const QString& project, const ProjectInfos& infos,
                                             const ClientNames& clientName,
                                             const std::optional<QString>& live) {
    std::optional<ProjectInfo> info;
    if (auto it = infos.find(project); it != infos.end()) info = it->second;
    StatsProjectData d = projectFigures(*store_, project, info, now());
    d.name = project;
    if (info && info->clientID)
        if (auto it = clientName.find(*info->clientID); it != clientName.end()) d.client = it->second;
    d.isLive = live && *live == project;
    return d;
}

ProjectCost AppModel::projectCost(Store& store, const QString& project, std::optional<ProjectInfo>, double now) {
    return store.projectPrice(project, now + 1).cost;
}

StatsProjectData AppModel::projectFigures(Store& st, const QString& project, std::optional<ProjectInfo> info,
                                          double now) {
    StatsProjectData d;
    Store::ProjectPrice price = st.projectPrice(project, now + 1);
    d.cats = std::move(price.cats);
    d.cost = std::move(price.cost);
    d.completedAt = info ? info->completedAt : std::nullopt;
    d.rate = info ? info->rate : 0;
    d.phases = PhaseTotals(d.cats, info ? info->phases.filmByDay : true, price.filmDays);
    d.days = st.projectDayTotals(project, now + 1);
    countWorkedDays(d);
    return d;
}
