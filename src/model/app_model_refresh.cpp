// The one-second refresh: re-reads the store and republishes every figure of the tracker
// page, the live project, the projects open on screen and the project page.

#include "model/app_model.h"

#include "foundation/local_calendar.h"
#include "foundation/settings.h"
#include "store/store.h"

#include <QCollator>

#include <algorithm>

struct AppModel::Run {
    QString search;  // trimmed of blanks and tabs, lower-cased; empty = no search
    std::optional<QString> live;
    std::map<QString, double> lastEdits;
    std::vector<Client> clients;
    Retainers retainers;
    ProjectInfos infos;
    ProjectSeconds allTime;
    std::map<QString, double> allFilmDays;
    ClientNames clientNames;
    TimeWindow window{0, 0};  // the period's window (not used for the session)
    ProjectSeconds periodTotals;
    std::map<QString, double> periodFilmDays;

    const ProjectInfo* info(const QString& project) const {
        auto it = infos.find(project);
        return it == infos.end() ? nullptr : &it->second;
    }
    std::optional<ProjectInfo> infoValue(const QString& project) const {
        const ProjectInfo* i = info(project);
        return i ? std::optional<ProjectInfo>(*i) : std::nullopt;
    }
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

// Created by hand and never worked on (under a second of time).
bool isNewProject(const ProjectInfo* info, const ProjectSeconds& allTime, const QString& name) {
    if (!info || !info->createdAt) return false;
    auto it = allTime.find(name);
    return it == allTime.end() || sumAll(it->second) < 1;
}

QCollator caseInsensitiveCollator() {
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

}  // namespace

std::optional<QString> AppModel::clientOf(const Run& run, const QString& project) const {
    const ProjectInfo* info = run.info(project);
    if (!info || !info->clientID) return std::nullopt;
    auto it = run.clientNames.find(*info->clientID);
    if (it == run.clientNames.end()) return std::nullopt;
    return it->second;
}

std::optional<BudgetSummary> AppModel::budget(const Run& run, const QString& project) const {
    const ProjectInfo* info = run.info(project);
    if (!info) return std::nullopt;
    if (!(info->budgetHours > 0) && !(info->rate > 0)) return std::nullopt;
    BudgetSummary b;
    b.hours = info->budgetHours;
    b.rate = info->rate;
    b.usedHours = info->billPost * sumPost(run.allTimeOf(project)) / 3600.0;
    b.wasOver = info->overAt.has_value();
    return b;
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

void AppModel::refresh() {
    if (!store_) return;
    Store& st = *store_;
    Run run;

    // 1. search text and live project
    run.search = trimBlanksAndTabs(search_).toLower();
    run.live = status_.project;

    // 2. last edits, clients, retainers, infos
    run.lastEdits = st.lastEdited();
    run.clients = st.clients();
    run.retainers = retainers(run.clients);
    run.infos = earningInfos(st.allProjectInfo(), run.retainers);

    // 3. all-time totals, billing factors, the over-budget latch
    const TimeWindow allTimeWindow{0, now() + 1};
    run.allTime = st.totals(allTimeWindow.first, allTimeWindow.second);
    st.rebill(run.infos, run.allTime);
    latchOverBudget(run.infos, run.allTime);

    // 4.
    setProjectInfos(run.infos);

    // 5.
    run.allFilmDays = st.filmDays(allTimeWindow.first, allTimeWindow.second);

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
        run.periodFilmDays = st.filmDays(earliest, now() + 1);
    } else {
        run.window = range(period_, now());
        // All time is the window just read (no segment is written in between).
        const bool allTime = run.window == allTimeWindow;
        run.periodTotals = allTime ? run.allTime : st.totals(run.window.first, run.window.second);
        run.periodFilmDays = allTime ? run.allFilmDays : st.filmDays(run.window.first, run.window.second);
        for (const auto& [name, info] : run.infos) {
            if (!info.completedAt || info.ignored || run.periodTotals.count(name)) continue;
            if (run.window.first <= *info.completedAt && *info.completedAt < run.window.second)
                run.periodTotals[name] = {};
        }
    }
    for (const auto& [name, info] : run.infos) {
        if (!info.createdAt || info.ignored || info.completedAt || run.periodTotals.count(name))
            continue;
        if (isNewProject(&info, run.allTime, name)) run.periodTotals[name] = {};
    }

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
}

// ---- rows, sorting and client groups ----

void AppModel::publishRows(Run& run) {
    std::vector<ProjectRow> rows;
    for (const auto& [name, cats] : run.periodTotals) {
        if (isDefaultProjectName(name)) continue;
        const ProjectInfo* info = run.info(name);
        if (info && info->ignored) continue;
        const bool isLive = run.live && *run.live == name;
        if (hideCompleted_ && info && info->completedAt && !isLive) continue;

        ProjectRow row;
        row.name = name;
        row.cats = postOnly(cats);
        row.total = sumAll(row.cats);
        row.phases = PhaseTotals(cats, info ? info->phases.filmByDay : true,
                                 Run::lookup(run.periodFilmDays, name));
        row.isNew = isNewProject(info, run.allTime, name);

        if (period_ != Period::session) {
            const bool completedInWindow = info && info->completedAt &&
                                           run.window.first <= *info->completedAt &&
                                           *info->completedAt < run.window.second;
            if (!(row.total >= 1) && row.phases.isEmpty() && !row.isNew && !completedInWindow)
                continue;
        }

        row.client = clientOf(run, name);
        if (!run.search.isEmpty()) {
            const bool byName = name.toLower().contains(run.search);
            const bool byClient = row.client && row.client->toLower().contains(run.search);
            if (!byName && !byClient) continue;
        }

        row.isLive = isLive;
        row.lastEdited = Run::lookup(run.lastEdits, name).value_or(0);
        row.budget = budget(run, name);
        row.completedAt = info ? info->completedAt : std::nullopt;
        row.cost = ProjectCost(run.infoValue(name), run.allTimeOf(name),
                               Run::lookup(run.allFilmDays, name));
        rows.push_back(std::move(row));
    }

    const QCollator collator = caseInsensitiveCollator();
    const SortKey key = sortKey_;
    const bool ascending = sortAscending_;
    std::stable_sort(rows.begin(), rows.end(), [&](const ProjectRow& a, const ProjectRow& b) {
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
    });
    double longest = 1;
    for (const ProjectRow& r : rows) longest = std::max(longest, r.total);

    // Groups: one bucket per client name, the rows without a client last as "No client".
    std::vector<QString> order;
    std::map<QString, std::vector<ProjectRow>> buckets;
    for (const ProjectRow& r : rows) {
        const QString bucket = r.client.value_or(QString());
        if (!buckets.count(bucket)) order.push_back(bucket);
        buckets[bucket].push_back(r);
    }
    std::stable_sort(order.begin(), order.end(), [&](const QString& a, const QString& b) {
        if (a.isEmpty() != b.isEmpty()) return !a.isEmpty();
        return collator.compare(a, b) < 0;
    });
    std::vector<ClientGroup> groups;
    for (const QString& bucket : order) {
        ClientGroup g;
        g.name = bucket.isEmpty() ? QStringLiteral("No client") : bucket;
        g.rows = std::move(buckets[bucket]);
        for (const ProjectRow& r : g.rows)
            for (const auto& [c, v] : r.cats) g.cats[c] += v;
        groups.push_back(std::move(g));
    }

    CatSeconds grand;
    PhaseTotals grandPhases;
    for (const ProjectRow& r : rows) {
        if (period_ == Period::session) {
            for (const auto& [c, v] : r.cats) grand[c] += v;
        } else {
            for (const auto& [c, v] : run.periodTotals[r.name])
                if (c != Category::preprod) grand[c] += v;
        }
        grandPhases.add(r.phases);
    }
    // Published in the order the page has always seen them.
    setRows(std::move(rows));
    setLongest(longest);
    setGroups(std::move(groups));
    setGrand(grand);
    setGrandPhases(grandPhases);
}

// ---- earnings and today's projects ----

double AppModel::earned(const Run& run, Period period) {
    Store& st = *store_;
    const auto [from, to] = range(period, now());
    const auto filmDays = st.filmDays(from, to);
    const auto totals = st.totals(from, to);
    double a = 0;
    for (const auto& [name, cats] : totals)
        a += ProjectCost(run.infoValue(name), cats, Run::lookup(filmDays, name)).usedMoney();
    double b = 0;
    for (const auto& [name, money] : st.entryEarnings(from, to)) b += money;
    double c = 0;
    for (const auto& [name, money] : st.extraTotals(from, to)) c += money;
    double d = 0;
    for (const auto& [id, retainer] : run.retainers) d += retainerIncome(retainer, from, to);
    return a + b + c + d;
}

double AppModel::retainerEarnedOnWorkedDays(const Retainers& retainers, const ProjectInfos& infos,
                                            double from, double to) {
    if (retainers.empty() || !(from < to)) return 0;
    double total = 0;
    for (const auto& [clientID, retainer] : retainers) {
        if (!(retainer.fee > 0)) continue;
        std::set<QString> names;
        for (const auto& [name, info] : infos)
            if (info.clientID && *info.clientID == clientID && !info.ignored) names.insert(name);
        for (double day : store_->workedDays(names, from, to)) {
            // The retainer runs from its first day to the end of its last day.
            if (retainer.start < day + 86400.0 && day < retainer.end + 86400.0) {
                const int days = LocalCalendar::daysInMonth(day);
                total += retainer.fee / (days > 0 ? days : 30);
            }
        }
    }
    return total;
}

void AppModel::publishEarnings(Run& run) {
    Store& st = *store_;

    // 9.
    setEarnedToday(earned(run, Period::today));

    // 10. today's projects
    const auto [todayFrom, todayTo] = range(Period::today, now());
    std::vector<ProjectStat> stats;
    double todayTotal = 0;
    for (const auto& [name, cats] : st.totals(todayFrom, todayTo)) {
        if (isDefaultProjectName(name) || run.ignored(name)) continue;
        const ProjectInfo* info = run.info(name);
        ProjectStat s;
        s.name = name;
        s.client = clientOf(run, name);
        s.seconds = sumPost(cats);
        s.money = ProjectCost(run.infoValue(name), cats, std::nullopt).usedMoney();
        s.cats = postOnly(cats);
        s.completedAt = info ? info->completedAt : std::nullopt;
        s.isLive = run.live && *run.live == name;
        todayTotal += s.seconds;
        stats.push_back(std::move(s));
    }
    setTodayTotal(todayTotal);
    std::stable_sort(stats.begin(), stats.end(), [](const ProjectStat& a, const ProjectStat& b) {
        if (a.isLive != b.isLive) return a.isLive;
        return a.seconds > b.seconds;
    });
    setTodayProjects(stats);

    // 11. the period's money and the projects without a rate
    double money = 0;
    int withoutRate = 0;
    for (const auto& [name, cats] : run.periodTotals) {
        if (isDefaultProjectName(name) || run.ignored(name)) continue;
        const ProjectInfo* info = run.info(name);
        const ProjectCost cost(run.infoValue(name), cats, Run::lookup(run.periodFilmDays, name));
        money += cost.usedMoney();
        const bool retainerClient = info && info->clientID && run.retainers.count(*info->clientID);
        if (retainerClient) continue;
        for (const PhaseLine& line : cost.lines) {
            if (line.used > 0.01 && line.rate == 0) {
                ++withoutRate;
                break;
            }
        }
    }
    if (period_ != Period::session) {
        money += retainerEarnedOnWorkedDays(run.retainers, run.infos, run.window.first,
                                            run.window.second);
        for (const auto& [name, amount] : st.extraTotals(run.window.first, run.window.second))
            if (!isDefaultProjectName(name) && !run.ignored(name)) money += amount;
    }
    setEarnedPeriod(money);
    setWithoutRate(withoutRate);

    // 12.
    setEarnedWeek(earned(run, Period::week));
}

// ---- the live project ----

void AppModel::publishLive(Run& run) {
    Store& st = *store_;
    if (!run.live) {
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

    const ProjectCost cost(run.infoValue(live), allTime, filmDays);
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

    if (info && info->budgetHours > 0 && info->phases.postOn && !info->completedAt && liveBudget_)
        warnBudget(run);
}

void AppModel::warnBudget(Run& run) {
    const QString live = *run.live;
    const ProjectInfo* info = run.info(live);
    const double f = liveBudget_->fraction();
    const int level = f >= 1 ? 100 : (f >= 0.8 ? 80 : 0);
    if (level <= info->warned) return;
    store_->setWarned(live, level);
    if (!Settings::shared().notifyBudget() || demo_) return;
    if (auto hooks = controller(); hooks && hooks->notifyBudget)
        hooks->notifyBudget(live, level, *liveBudget_, false, {});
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
    Store& st = *store_;
    const CatSeconds totals = st.projectTotals(project, 0, now() + 1);
    std::optional<ProjectInfo> info;
    if (auto it = infos.find(project); it != infos.end()) info = it->second;
    st.rebill(info, totals);
    const std::map<double, double> dayTotals = st.projectDayTotals(project);
    const double filmDays = st.projectFilmDays(project);

    StatsProjectData d;
    d.name = project;
    if (info && info->clientID)
        if (auto it = clientName.find(*info->clientID); it != clientName.end()) d.client = it->second;
    d.completedAt = info ? info->completedAt : std::nullopt;
    d.isLive = live && *live == project;
    d.rate = info ? info->rate : 0;
    d.cats = totals;
    d.cost = ProjectCost(info, totals, filmDays);
    d.phases = PhaseTotals(totals, info ? info->phases.filmByDay : true, filmDays);
    d.days = dayTotals;
    for (const auto& [day, secs] : dayTotals) {
        if (secs < 60) continue;
        if (d.dayCount == 0) d.firstDay = day;
        d.lastDay = day;
        ++d.dayCount;
    }
    return d;
}
