// The figures of the stats and clients pages: the periods, the one way a time range is
// added up, retainer use, the stats snapshot and the client figures. Rebuilt only while
// one of the two pages shows, throttled to every 15 s unless forced; everything is read
// from the store's per-range totals, never by walking segments.

#include "model/app_model.h"

#include "foundation/local_calendar.h"
#include "foundation/settings.h"
#include "foundation/shoot_rules.h"
#include "model/billing_step.h"
#include "store/store.h"

#include <QDate>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <set>

namespace {

double postOf(const CatSeconds& cats) {
    double s = 0;
    for (const auto& [c, v] : cats)
        if (isPost(c)) s += v;
    return s;
}

double allOf(const CatSeconds& cats) {
    double s = 0;
    for (const auto& [c, v] : cats) s += v;
    return s;
}

CatSeconds postEntries(const CatSeconds& cats) {
    CatSeconds out;
    for (const auto& [c, v] : cats)
        if (isPost(c)) out[c] = v;
    return out;
}

QString capitalised(const QString& text) {
    QString out = text.toLower();
    bool start = true;
    for (QChar& ch : out) {
        if (start && ch.isLetter()) ch = ch.toUpper();
        start = ch.isSpace();
    }
    return out;
}

QString dayText(double t) { return QString::number(LocalCalendar::dateOf(t).day()); }
QString fmt(double t, const QString& pattern) {
    return QLocale().toString(LocalCalendar::dateOf(t), pattern);
}
QString shortMonth(double t) {
    return QLocale().standaloneMonthName(LocalCalendar::dateOf(t).month(), QLocale::ShortFormat);
}
QString longMonthYear(double t) {
    const QDate d = LocalCalendar::dateOf(t);
    return QLocale().standaloneMonthName(d.month(), QLocale::LongFormat) + QLatin1Char(' ') +
           QString::number(d.year());
}

// The first Monday after the day starting at t.
double nextMonday(double t) {
    const int dow = LocalCalendar::dateOf(t).dayOfWeek();  // 1 Monday … 7 Sunday
    return LocalCalendar::addDays(t, 8 - dow);
}

std::optional<qint64> clientKeyOf(const AppModel::ProjectInfos& infos, const QString& name) {
    const auto it = infos.find(name);
    if (it == infos.end()) return std::nullopt;
    return it->second.clientID;
}

}  // namespace

StatsRange AppModel::statsRange(StatsMode mode, int offset) const {
    const double today = LocalCalendar::startOfDay(now());
    if (mode == StatsMode::month) {
        const double start = LocalCalendar::addMonths(monthStart(today), offset);
        return {start, LocalCalendar::addMonths(start, 1)};
    }
    const int dow = LocalCalendar::dateOf(today).dayOfWeek();
    const double monday = LocalCalendar::addDays(today, -(dow - 1));
    const double start = LocalCalendar::addDays(monday, 7 * offset);
    return {start, LocalCalendar::addDays(start, 7)};
}

Measured AppModel::measure(double from, double to, const ProjectInfos& infos,
                           const Retainers& ret) {
    return measure(store_, from, to, infos, ret);
}

namespace {

// measure() over the given per-project totals of [from, to): the store's own, or the ones of a
// rebuild before with one project's read again.
// `records` are the projects' own records (their rates before earningInfos), read from the
// store when not given.
// `earned`, when given, receives each project's price of its time (its extras left out);
// `known` holds such prices of an earlier measure that still hold for every project but
// `changed` (none: for every project), so they are not priced again.
Measured measureOver(Store& store, double from, double to, const AppModel::ProjectInfos& infos,
                     const AppModel::Retainers& ret, ProjectSeconds totals,
                     const std::map<QString, ProjectInfo>* records = nullptr,
                     std::map<QString, double>* earnedOut = nullptr, const std::map<QString, double>* known = nullptr,
                     const QString* changed = nullptr) {
    Measured out;
    auto leftOut = [&](const QString& name) {
        if (isDefaultProjectName(name)) return true;
        const auto it = infos.find(name);
        return it != infos.end() && it->second.ignored;
    };
    // Each project's time is priced by the one rule (projectPrice): time with a rate of its own
    // at that rate, time inside its client's retainer term not at all, the rest at the
    // project's own rates (the earning infos hold 0 for a retainer client's projects: its own
    // are read from its record), filming by the day in billed days.
    // The rows priced one by one: of `changed` alone when the others' prices are known.
    const QString* only = known ? changed : nullptr;
    auto priced = only ? store.pricedEntryTime(from, to, *only) : store.pricedEntryTime(from, to);
    auto byDay = only ? store.byDayFilming(from, to, *only) : store.byDayFilming(from, to);
    std::map<QString, ProjectInfo> read;
    if (!records && !ret.empty()) read = store.projectRecords();
    const std::map<QString, ProjectInfo>& own = records ? *records : read;
    if (earnedOut) earnedOut->clear();
    auto add = [&](const QString& name, CategorySeconds&& cats, double earned) {
        out.seconds += postOf(cats);
        out.all += allOf(cats);
        out.money += earned;
        out.perProject.emplace_hint(out.perProject.end(), name, ProjectMeasure{std::move(cats), earned});
        if (earnedOut) earnedOut->emplace_hint(earnedOut->end(), name, earned);
    };
    for (auto& [name, cats] : totals) {
        // A known price is of a project that was counted (not left out) under the same infos.
        if (known && (!changed || name != *changed)) {
            if (const auto k = known->find(name); k != known->end()) {
                add(name, std::move(cats), k->second);
                continue;
            }
        }
        if (leftOut(name)) continue;
        if (only && name != *only) {
            // A project of no known price: every project's rows after all.
            only = nullptr;
            priced = store.pricedEntryTime(from, to);
            byDay = store.byDayFilming(from, to);
        }
        const auto it = infos.find(name);
        std::optional<ProjectInfo> info =
            it != infos.end() ? std::optional<ProjectInfo>(it->second) : std::nullopt;
        std::optional<RetainerCover> cover;
        if (info && info->clientID) {
            if (const auto r = ret.find(*info->clientID); r != ret.end()) {
                if (const auto rec = own.find(name); rec != own.end()) {
                    info->rate = rec->second.rate;
                    info->phases.preRate = rec->second.phases.preRate;
                    info->phases.filmRate = rec->second.phases.filmRate;
                }
                cover = store.retainerCover(name, r->second, from, to);
            }
        }
        std::optional<ByDayFilming> film;
        if (const auto f = byDay.find(name); f != byDay.end()) film = f->second;
        const auto p = priced.find(name);
        const double earned = projectMoney(info, cats, film, p == priced.end() ? nullptr : &p->second,
                                           cover ? &*cover : nullptr);
        add(name, std::move(cats), earned);
    }
    for (const auto& [name, amount] : store.extraTotals(from, to)) {
        if (leftOut(name)) continue;
        out.perProject[name].money += amount;
        out.money += amount;
    }
    for (const auto& [id, retainer] : ret) {
        const double income = AppModel::retainerIncome(retainer, from, to);
        if (income > 0) {
            out.retainer[id] = income;
            out.money += income;
        }
    }
    return out;
}

}  // namespace

Measured AppModel::measure(Store* store, double from, double to, const ProjectInfos& infos,
                           const Retainers& ret) {
    if (!store) return {};
    return measureOver(*store, from, to, infos, ret, store->totals(from, to));
}

RetainerUsage AppModel::retainerUsage(qint64 id, const Retainer& retainer, const ProjectInfos& infos) {
    return retainerUsage(store_, now(), id, retainer, infos);
}

RetainerUsage AppModel::retainerUsage(Store* store, double t, qint64 id, const Retainer& retainer,
                                      const ProjectInfos& infos) {
    std::set<QString> projects;
    for (const auto& [name, info] : infos)
        if (info.clientID == id) projects.insert(name);
    // The client's own projects, one at a time: far fewer rows than every project's over a
    // year, and each project's share is the same sum the windowed totals give.
    auto worked = [&](double from, double to) {
        if (!(from < to) || !store) return 0.0;
        double s = 0;
        for (const QString& name : projects) s += allOf(store->projectTotals(name, from, to));
        return s;
    };
    RetainerUsage out;
    out.amount = retainer.amount;
    out.days = retainer.daysPerYear;
    out.active = retainer.isActive(t);
    if (retainer.daysPerYear) {
        double from = retainer.start;
        double base = 0;
        if (retainer.usedAsOf > 0) {
            from = std::max(retainer.start, retainer.usedAsOf);
            base = retainer.usedBefore;
        }
        const double to = std::min(retainer.termEnd(), t + 1);
        out.used = base + worked(from, to) / filmDaySeconds;
        const QLocale loc;
        out.periodLabel = loc.toString(LocalCalendar::dateOf(retainer.start), QStringLiteral("MMM yyyy")) +
                          QStringLiteral(" \u2013 ") +
                          loc.toString(LocalCalendar::dateOf(retainer.end), QStringLiteral("MMM yyyy"));
    } else {
        double from = std::max(retainer.start, monthStart(t));
        double base = 0;
        if (retainer.usedAsOf >= from) {
            from = retainer.usedAsOf;
            base = retainer.usedBefore;
        }
        out.used = base + worked(from, t + 1) / 3600.0;
        out.periodLabel = QStringLiteral("this month");
    }
    return out;
}

// What every rebuild of the two pages starts from: the clients, the project infos (the store's
// own records billed over all their time, and the earning infos made of them) and the totals to
// charge of the projects that wait for payment or an invoice. They read every project, so they
// are kept until the store changes. While the tracker counts, only one project's rows change:
// its info is read again and its total to charge dropped; any other change reads all again.
struct AppModel::InsightsBasis {
    const Store* store = nullptr;
    quint64 stamp = 0;
    // The billing rounding the infos were billed with: a preference, not in the store.
    std::pair<qint64, qint64> rounding{-1, -1};
    std::vector<Client> clients;
    Retainers ret;
    ProjectInfos rated;  // allProjectInfo()
    ProjectInfos infos;  // earningInfos(rated, ret)
    ClientNames names;
    // Totals to charge by project, each read up to `to`; the same for a later end while the
    // project has nothing at or after `to` (and none of its rows or extras changed: see follow).
    struct Charge {
        double total = 0;
        double to = 0;
        double latest = 0;
    };
    std::map<QString, Charge> charges;
    double chargesDay = 0;

    void readAll(Store& st) {
        clients = st.clients();
        ret = retainers(clients);
        rated = st.allProjectInfo();
        infos = earningInfos(rated, ret);
        names.clear();
        for (const Client& c : clients) names[c.id] = c.name;
        charges.clear();
    }

    void follow(Store& st) {
        const quint64 now = st.changeStamp();
        const std::pair<qint64, qint64> round{Settings::shared().roundMinutes(), Settings::shared().roundAfterMinutes()};
        const bool same = store == &st && round == rounding;
        if (same && now == stamp) return;
        std::optional<Store::RowChanges> changes;
        if (same) changes = st.rowChangesSince(stamp);
        if (!changes) {
            readAll(st);
        } else {
            // One project's rows: its billing factors follow its time; the clients, the other
            // projects' records and their totals stay.
            const QString& project = changes->project;
            charges.erase(project);
            if (std::optional<ProjectInfo> info = st.projectInfo(project)) {
                rated[project] = *info;
                ProjectInfos one{{project, *info}};
                infos[project] = earningInfos(one, ret).begin()->second;
            } else {
                rated.erase(project);
                infos.erase(project);
            }
        }
        store = &st;
        stamp = now;
        rounding = round;
    }

    // The totals to charge of `projects` up to t + 1 s, each read once while it stays the same.
    const std::map<QString, Charge>& chargesOf(Store& st, const std::vector<QString>& projects, double t) {
        if (LocalCalendar::startOfDay(t) != chargesDay) charges.clear();
        chargesDay = LocalCalendar::startOfDay(t);
        std::vector<QString> missing;
        for (const QString& name : projects) {
            const auto it = charges.find(name);
            if (it == charges.end() || t + 1 < it->second.to || !(it->second.latest < it->second.to))
                missing.push_back(name);
        }
        for (auto& [name, c] : st.projectCharges(missing, t + 1))
            charges[name] = Charge{c.cost.totalToCharge(), t + 1, c.latest};
        return charges;
    }
};

void AppModel::refreshInsights(bool force) {
    if (section_ != AppSection::stats && section_ != AppSection::clients) return;
    const double t = now();
    if (!force && (t - insightsAt < 15 || (insightsViews > 0 && insightsViewsShown == 0))) return;
    // A project's page in front of the statistics shows only their title, which changes
    // with the period alone; closing the page rebuilds them.
    if (!force && section_ == AppSection::stats && statsProjectName_ && statsProject_) return;
    insightsAt = t;
    if (!store_) return;
    if (!insightsBasis_) insightsBasis_ = std::make_shared<InsightsBasis>();
    insightsBasis_->follow(*store_);
    const std::vector<Client>& clients = insightsBasis_->clients;
    const Retainers& ret = insightsBasis_->ret;
    const ProjectInfos& infos = insightsBasis_->infos;
    const ClientNames& names = insightsBasis_->names;
    if (section_ == AppSection::stats) {
        auto client = [&](const QString& project) -> std::optional<QString> {
            const std::optional<qint64> id = clientKeyOf(infos, project);
            if (!id) return std::nullopt;
            const auto it = names.find(*id);
            if (it == names.end()) return std::nullopt;
            return it->second;
        };
        setStatsSnapshot(buildStats(infos, ret, names, client));
    } else {
        buildClients(infos, clients, ret);
    }
}

StatsSnapshot AppModel::buildStats(const ProjectInfos& infos, const Retainers& ret,
                                   const ClientNames& clientName,
                                   const std::function<std::optional<QString>(const QString&)>& client) {
    const double t = now();
    const int offset = statsOffset_;
    const StatsMode mode = statsMode_;
    StatsSnapshot s;

    // The period, the one it is compared with and the chart's columns up to now: their rows read
    // once, each window priced with the projects' records kept in the basis.
    const auto [start, end] = statsRange(mode, offset);
    const double upTo = std::min(t + 1, end);
    const auto [prevStart, prevEnd] = statsRange(mode, offset - 1);
    const double prevUpTo = offset != 0 ? prevEnd : std::min(prevStart + (t - start), prevEnd);
    struct Column {
        double at, next;
    };
    std::vector<Column> columns;  // days of the week, or weeks of the month
    for (double at = start; columns.size() < 7 && at < end;) {
        double next = mode == StatsMode::month ? std::min(nextMonday(at), end) : LocalCalendar::nextDay(at);
        if (!(next > at)) next = at + 86400.0;
        columns.push_back({at, next});
        at = next;
    }
    std::vector<std::pair<double, double>> windows{{start, upTo}, {prevStart, prevUpTo}};
    for (const Column& c : columns)
        if (!(c.at > t)) windows.emplace_back(c.at, std::min(t + 1, c.next));
    const std::vector<ProjectSeconds> totals = store_->windowTotals(windows);
    const ProjectInfos* records = &insightsBasis_->rated;
    auto measure = [&](std::size_t window) {
        return measureOver(*store_, windows[window].first, windows[window].second, infos, ret, totals[window],
                           records);
    };
    const Measured cur = measure(0);
    const Measured prev = measure(1);

    // Titles.
    const double lastDay = LocalCalendar::addDays(end, -1);
    if (mode == StatsMode::month) {
        s.title = capitalised(longMonthYear(start));
        if (offset == 0) {
            s.subtitle = QStringLiteral("1 \u2013 ") + dayText(t) + QLatin1Char(' ') + shortMonth(t) +
                         QStringLiteral(" \u00B7 in progress");
            s.prevLabel = QStringLiteral("1\u2013") + dayText(prevUpTo - 1) + QLatin1Char(' ') +
                          shortMonth(prevStart);
        } else {
            s.subtitle = QStringLiteral("past month");
            s.prevLabel = shortMonth(prevStart);
        }
    } else {
        s.title = fmt(start, QStringLiteral("d MMM")) + QStringLiteral(" \u2013 ") +
                  fmt(lastDay, QStringLiteral("d MMM"));
        if (offset == 0) {
            s.subtitle = QStringLiteral("this week \u00B7 in progress");
            s.prevLabel = QStringLiteral("same days last week");
        } else {
            s.subtitle = offset == -1 ? QStringLiteral("last week")
                                      : QStringLiteral("week ") +
                                            QString::number(LocalCalendar::dateOf(start).weekNumber());
            s.prevLabel = QStringLiteral("week before");
        }
    }

    // Projects, tasks, phases and clients.
    struct Share {
        QString name;
        double money = 0;
        double seconds = 0;
    };
    std::map<qint64, Share> shares;
    const std::optional<QString> live = status_.project;
    for (const auto& [name, pm] : cur.perProject) {
        const auto it = infos.find(name);
        const ProjectInfo* info = it != infos.end() ? &it->second : nullptr;
        ProjectStat p;
        p.name = name;
        p.client = client(name);
        p.cats = postEntries(pm.cats);
        p.seconds = postOf(pm.cats);
        p.money = pm.money;
        p.completedAt = info ? info->completedAt : std::nullopt;
        p.isLive = live && *live == name;
        p.total = allOf(pm.cats);
        p.allCats = pm.cats;
        p.isRetainer = info && info->clientID && ret.count(*info->clientID);
        p.step = info ? billingStep(*info) : std::nullopt;
        const qint64 key = info && info->clientID ? *info->clientID : -1;
        Share& share = shares[key];
        share.name = key == -1 ? QStringLiteral("No client") : p.client.value_or(QStringLiteral("No client"));
        share.money += p.money;
        share.seconds += p.seconds;
        for (const auto& [c, v] : p.cats) s.cats[c] += v;
        s.phases.add(PhaseTotals(pm.cats, info ? info->phases.filmByDay : true, std::nullopt));
        s.projects.push_back(std::move(p));
    }
    for (const auto& [name, info] : infos)
        if (info.completedAt && *info.completedAt >= start && *info.completedAt < upTo) ++s.completed;
    for (const auto& [id, income] : cur.retainer) {
        auto it = shares.find(id);
        if (it == shares.end()) {
            const auto n = clientName.find(id);
            it = shares.emplace(id, Share{n != clientName.end() ? n->second : QStringLiteral("Client")}).first;
        }
        it->second.money += income;
    }
    auto ranked = [](const auto& a, const auto& b) {
        if (a.money != b.money) return a.money > b.money;
        return a.seconds > b.seconds;
    };
    std::stable_sort(s.projects.begin(), s.projects.end(), ranked);
    for (const auto& [id, share] : shares) s.clients.push_back({id, share.name, share.money, share.seconds});
    std::stable_sort(s.clients.begin(), s.clients.end(), ranked);

    // Chart columns.
    std::size_t window = 2;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const auto [at, next] = columns[i];
        ChartBar bar;
        bar.id = int(i);
        if (mode == StatsMode::month) {
            const double last = LocalCalendar::addDays(next, -1);
            bar.label = QStringLiteral("Week ") + QString::number(i + 1);
            bar.sub = dayText(at) == dayText(last) ? dayText(at) : dayText(at) + QStringLiteral("\u2013") + dayText(last);
        } else {
            bar.label = fmt(at, QStringLiteral("ddd"));
            bar.sub = dayText(at);
        }
        bar.future = at > t;
        if (!bar.future) {
            const Measured m = measure(window++);
            bar.seconds = m.all;
            bar.money = m.money;
        }
        bar.current = offset == 0 && !(at > t) && t < next;
        s.chart.push_back(std::move(bar));
    }

    // Money that waits for payment, and finished work not yet invoiced.
    std::vector<QString> owed;
    for (const auto& [name, info] : infos) {
        if (info.ignored || (info.clientID && ret.count(*info.clientID))) continue;
        if ((info.invoicedAt && !info.paidAt) || (info.completedAt && !info.invoicedAt && !info.paidAt))
            owed.push_back(name);
    }
    const auto& charges = insightsBasis_->chargesOf(*store_, owed, t);
    auto totalToCharge = [&](const QString& name, const ProjectInfo&) {
        const auto it = charges.find(name);
        return it != charges.end() ? it->second.total : 0.0;
    };
    auto clientOfInfo = [&](const ProjectInfo& info) -> std::optional<QString> {
        if (!info.clientID) return std::nullopt;
        const auto n = clientName.find(*info.clientID);
        if (n == clientName.end()) return std::nullopt;
        return n->second;
    };
    double oldest = 0;
    for (const auto& [name, info] : infos) {
        if (info.ignored || (info.clientID && ret.count(*info.clientID))) continue;
        if (info.invoicedAt && !info.paidAt) {
            const double total = totalToCharge(name, info);
            s.waiting += total;
            ++s.waitingCount;
            oldest = std::max(oldest, t - *info.invoicedAt);
            s.waitingList.push_back({name, clientOfInfo(info), total, *info.invoicedAt});
        } else if (info.completedAt && !info.invoicedAt && !info.paidAt) {
            s.notInvoiced.push_back({name, clientOfInfo(info), totalToCharge(name, info), *info.completedAt});
        }
    }
    auto bySince = [](const WaitingProject& a, const WaitingProject& b) { return a.since < b.since; };
    std::stable_sort(s.waitingList.begin(), s.waitingList.end(), bySince);
    std::stable_sort(s.notInvoiced.begin(), s.notInvoiced.end(), bySince);

    s.isCurrent = offset == 0;
    s.seconds = cur.seconds;
    s.allSeconds = cur.all;
    s.money = cur.money;
    s.prevSeconds = prev.seconds;
    s.prevAllSeconds = prev.all;
    s.prevMoney = prev.money;
    s.perHour = s.allSeconds >= 60 ? s.money / (s.allSeconds / 3600) : 0;
    s.waitingOldestDays = static_cast<int>(oldest / 86400);
    return s;
}

// What the client figures were read from at the last rebuild. While the tracker counts, only
// one project's rows change, and only today: the months before stay as they were, and the
// windows up to now change only by that project's share, so a rebuild reads that project again
// and nothing else. Any other change of the store, of the prices or of the day reads all again.
struct AppModel::ClientFigures {
    const Store* store = nullptr;
    quint64 stamp = 0;
    double at = 0;   // the clock of the rebuild
    double day = 0;  // the start of its day
    ProjectInfos infos;
    Retainers ret;
    // Windows that ended before `at`, by their bounds; windows up to `at` + 1 s, by their start.
    std::map<std::pair<double, double>, Measured> closed;
    // Each closed window's prices of each project's time, extras left out.
    std::map<std::pair<double, double>, std::map<QString, double>> closedEarned;
    std::map<double, Measured> open;
    // The open windows' prices of each project's time, extras left out (measureOver's earned).
    std::map<double, std::map<QString, double>> openEarned;
    std::map<qint64, RetainerUsage> usage;  // by client
    std::optional<std::map<QString, double>> firstSeen, lastEdited;
    // The projects' own records (their rates before earningInfos), as the basis holds them.
    const ProjectInfos* records = nullptr;

    void forgetMoving() {
        open.clear();
        openEarned.clear();
        usage.clear();
    }

    // Whether the infos are the ones read last but for `project`'s (whose billing factors
    // follow its time).
    bool sameInfosBut(const ProjectInfos& newInfos, const QString* project) const {
        if (infos.size() != newInfos.size()) return false;
        for (auto a = infos.begin(), b = newInfos.begin(); a != infos.end(); ++a, ++b) {
            if (a->first != b->first) return false;
            if (!(a->second == b->second) && (!project || a->first != *project)) return false;
        }
        return true;
    }

    // The time of a measure about to be replaced, taken out of it.
    static ProjectSeconds takeTotals(Measured& m, const QString* except = nullptr) {
        ProjectSeconds totals;
        for (auto& [name, pm] : m.perProject)
            if (!pm.cats.empty() && (!except || name != *except))
                totals.emplace_hint(totals.end(), name, std::move(pm.cats));
        return totals;
    }

    // Keeps what the store's changes since the last rebuild left as it was.
    void follow(Store& st, double t, const ProjectInfos& newInfos, const Retainers& newRet) {
        const quint64 now = st.changeStamp();
        const bool same = store == &st && day == LocalCalendar::startOfDay(t) && t >= at && ret == newRet;
        std::optional<Store::RowChanges> changes;
        if (same && now != stamp) changes = st.rowChangesSince(stamp);
        if (!same || (now != stamp && !changes) ||
            !sameInfosBut(newInfos, changes ? &changes->project : nullptr)) {
            *this = ClientFigures{};
        } else if (now == stamp) {
            // Nothing written: the windows up to now read the same unless something lies ahead.
            if (!(st.latestInstant() < at + 1)) {
                const Store::Settled settled = st.settledAt(at);  // only planned rows ahead
                if (!settled.settled || !(t + 1 < settled.until)) forgetMoving();
            }
        } else {
            const QString& project = changes->project;
            for (auto it = closed.begin(); it != closed.end();) {
                if (it->first.second > changes->earliest) {
                    closedEarned.erase(it->first);
                    it = closed.erase(it);
                } else {
                    ++it;
                }
            }
            // The project's billing factors follow its time: its money in the windows kept is
            // priced again over the same seconds.
            const auto was = infos.find(project);
            const auto is = newInfos.find(project);
            if ((was == infos.end()) != (is == newInfos.end()) ||
                (was != infos.end() && !(was->second == is->second)))
                for (auto& [range, m] : closed) {
                    std::map<QString, double>& earned = closedEarned[range];
                    const std::map<QString, double> known = std::move(earned);
                    m = measureOver(st, range.first, range.second, newInfos, newRet, takeTotals(m), records, &earned,
                                    &known, &project);
                }
            // The other projects' rows lie before the last rebuild's clock, or begin after this
            // second (planned ahead): the windows up to now hold the same of them.
            const auto othersAsRead = [&] {
                if (changes->othersLatest < at + 1) return true;
                const Store::Settled settled = st.settledAt(at, &project);
                return settled.settled && t + 1 < settled.until;
            };
            if (!othersAsRead()) {
                forgetMoving();
            } else {
                // The other projects' time up to now is what it was, and so is its price; this
                // one's is read and priced again.
                for (auto& [from, m] : open) {
                    ProjectSeconds totals = takeTotals(m, &project);
                    CatSeconds mine = st.projectTotals(project, from, t + 1);
                    if (!mine.empty()) totals[project] = std::move(mine);
                    std::map<QString, double>& earned = openEarned[from];
                    const std::map<QString, double> known = std::move(earned);
                    m = measureOver(st, from, t + 1, newInfos, newRet, std::move(totals), records, &earned, &known, &project);
                }
                if (is != newInfos.end() && is->second.clientID) usage.erase(*is->second.clientID);
            }
            if (lastEdited) {
                if (const std::optional<double> last = st.lastEdit(project))
                    (*lastEdited)[project] = *last;
                else
                    lastEdited.reset();
            }
            if (firstSeen) {
                const auto it = firstSeen->find(project);
                if (it == firstSeen->end() || !(it->second < changes->earliest)) firstSeen.reset();
            }
        }
        store = &st;
        stamp = now;
        at = t;
        day = LocalCalendar::startOfDay(t);
        infos = newInfos;
        ret = newRet;
    }

    // The measure of [from, to): to is now + 1 s or lies before now.
    const Measured& measure(Store& st, double from, double to) {
        if (to == at + 1) {
            auto it = open.find(from);
            if (it == open.end())
                it = open.emplace(from, measureOver(st, from, to, infos, ret, st.totals(from, to), records,
                                                    &openEarned[from]))
                         .first;
            return it->second;
        }
        auto it = closed.find({from, to});
        if (it == closed.end())
            it = closed.emplace(std::pair(from, to), measureOver(st, from, to, infos, ret, st.totals(from, to), records,
                                                                 &closedEarned[{from, to}]))
                     .first;
        return it->second;
    }
};

void AppModel::buildClients(const ProjectInfos& infos, const std::vector<Client>& clients,
                            const Retainers& ret) {
    const double t = now();
    if (!clientFigures_) clientFigures_ = std::make_shared<ClientFigures>();
    ClientFigures& cache = *clientFigures_;
    cache.records = insightsBasis_ ? &insightsBasis_->rated : nullptr;
    cache.follow(*store_, t, infos, ret);
    const double month = monthStart(t);
    double from = 0;
    if (clientScope_ == ClientScope::month) from = month;
    if (clientScope_ == ClientScope::year) from = LocalCalendar::startOfYear(t);
    const Measured& scope = cache.measure(*store_, from, t + 1);
    const Measured& thisMonth = cache.measure(*store_, month, t + 1);
    auto usageOf = [&](qint64 id, const Retainer& r) {
        auto it = cache.usage.find(id);
        if (it == cache.usage.end()) it = cache.usage.emplace(id, retainerUsage(id, r, infos)).first;
        return it->second;
    };

    auto keyOf = [&](const QString& name) -> qint64 { return clientKeyOf(infos, name).value_or(-1); };
    ClientNames names{{-1, QStringLiteral("No client")}};
    for (const Client& c : clients) names[c.id] = c.name;
    auto nameOf = [&](qint64 key) {
        const auto it = names.find(key);
        return it != names.end() ? it->second : QStringLiteral("Client");
    };

    struct Totals {
        double money = 0;
        double secs = 0;
        std::set<QString> projects;
        double month = 0;
    };
    std::map<qint64, Totals> totals;
    for (const auto& [name, pm] : scope.perProject) {
        Totals& tot = totals[keyOf(name)];
        tot.money += pm.money;
        tot.secs += postOf(pm.cats);
        tot.projects.insert(name);
    }
    for (const auto& [name, pm] : thisMonth.perProject) {
        const auto it = totals.find(keyOf(name));
        if (it != totals.end()) it->second.month += pm.money;
    }
    for (const Client& c : clients) totals.try_emplace(c.id);
    for (const auto& [id, income] : scope.retainer) totals[id].money += income;
    for (const auto& [id, income] : thisMonth.retainer) totals[id].month += income;

    std::vector<ClientStat> rows;
    for (const auto& [key, tot] : totals) {
        ClientStat row{key, nameOf(key), tot.money, tot.secs, static_cast<int>(tot.projects.size()), tot.month};
        if (const auto r = ret.find(key); r != ret.end()) {
            row.retainer = r->second;
            row.usage = usageOf(key, r->second);
        }
        rows.push_back(std::move(row));
    }
    std::stable_sort(rows.begin(), rows.end(), [](const ClientStat& a, const ClientStat& b) {
        if (a.money != b.money) return a.money > b.money;
        return QString::localeAwareCompare(a.name.toLower(), b.name.toLower()) < 0;
    });
    setClientRows(std::move(rows));

    if (!clientSel_) {
        setClientDetail(std::nullopt);
        return;
    }
    const qint64 sel = *clientSel_;
    ClientDetailData d;
    d.id = sel;
    d.name = nameOf(sel);
    for (const Client& c : clients)
        if (c.id == sel) d.rate = c.rate;

    const Measured& allTime = cache.measure(*store_, 0, t + 1);
    const double prevMonth = LocalCalendar::addMonths(month, -1);
    // The same part of last month as has passed of this one: its end moves with the clock.
    const double prevTo = std::min(prevMonth + (t + 1 - month), month);
    const Measured prevPart =
        measureOver(*store_, prevMonth, prevTo, infos, ret, store_->totals(prevMonth, prevTo), cache.records);
    if (!cache.firstSeen) cache.firstSeen = store_->firstSeen();
    if (!cache.lastEdited) cache.lastEdited = store_->lastEdited();
    const std::map<QString, double>& firstSeen = *cache.firstSeen;
    const std::map<QString, double>& lastEdited = *cache.lastEdited;
    const std::optional<QString> live = status_.project;
    for (const auto& [name, pm] : allTime.perProject) {
        if (keyOf(name) != sel) continue;
        ProjectStat p;
        p.name = name;
        p.cats = postEntries(pm.cats);
        p.seconds = postOf(pm.cats);
        // Every task's time as well, as the client editor lists it.
        p.total = allOf(pm.cats);
        p.allCats = pm.cats;
        std::optional<ProjectInfo> info;
        if (const auto it = infos.find(name); it != infos.end()) info = it->second;
        // All time: the money the Clients list counts for it, the one price of its time up to
        // now with its extras, the figure its panel and its page show as its total to charge.
        p.money = pm.money;
        if (info) {
            p.completedAt = info->completedAt;
            p.step = billingStep(*info);
            if (p.step) p.stepAt = billingDate(*info, *p.step);
        }
        p.isLive = live && *live == name;
        d.allMoney += p.money;
        d.allSeconds += p.seconds;
        if (const auto f = firstSeen.find(name); f != firstSeen.end())
            d.since = d.since ? std::min(*d.since, f->second) : f->second;
        d.projects.push_back(std::move(p));
    }
    auto edited = [&](const QString& name) {
        const auto it = lastEdited.find(name);
        return it != lastEdited.end() ? it->second : 0.0;
    };
    std::sort(d.projects.begin(), d.projects.end(), [&](const ProjectStat& a, const ProjectStat& b) {
        if (a.isLive != b.isLive) return a.isLive;
        if (a.completedAt.has_value() != b.completedAt.has_value()) return !a.completedAt.has_value();
        if (!a.completedAt.has_value()) return edited(a.name) > edited(b.name);
        return *a.completedAt > *b.completedAt;
    });
    auto selMoney = [&](const Measured& m, double* seconds) {
        double money = 0;
        for (const auto& [name, pm] : m.perProject) {
            if (keyOf(name) != sel) continue;
            money += pm.money;
            if (seconds) *seconds += postOf(pm.cats);
        }
        if (const auto r = m.retainer.find(sel); r != m.retainer.end()) money += r->second;
        return money;
    };
    d.monthMoney = selMoney(thisMonth, &d.monthSeconds);
    d.prevMonthMoney = selMoney(prevPart, nullptr);
    if (const auto r = allTime.retainer.find(sel); r != allTime.retainer.end()) d.allMoney += r->second;
    for (int i = 0; i < 12; ++i) {
        const double colStart = LocalCalendar::addMonths(month, i - 11);
        const double colEnd = i == 11 ? t + 1 : LocalCalendar::addMonths(colStart, 1);
        const Measured& m = cache.measure(*store_, colStart, colEnd);
        ChartBar bar;
        bar.id = i;
        bar.label = shortMonth(colStart);
        bar.money = selMoney(m, &bar.seconds);
        bar.current = i == 11;
        d.chart.push_back(std::move(bar));
    }
    if (const auto r = ret.find(sel); r != ret.end()) {
        d.retainer = r->second;
        d.usage = usageOf(sel, r->second);
    }
    setClientDetail(std::move(d));
}
