/*
 * Builds the model's starting state from the saved preferences, gives it a replaceable clock and
 * delayed calls, prices retainers and handles changes of period, search and page. The retainer
 * helpers are pure functions of their arguments. The navigation setters store the new value first,
 * then signal, then refresh, so observers of that first signal may still see figures of the
 * previous choice.
 */
#include "model/app_model.h"
#include "foundation/wall_clock.h"

#include "foundation/local_calendar.h"
#include "foundation/login_item.h"
#include "foundation/settings.h"
#include "model/full_count_thread.h"
#include "model/release_thread.h"
#include "store/store.h"

#include <QDateTime>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

}  // namespace

AppModel::AppModel(Store* store, std::function<double()> clock, QObject* parent)
    : QObject(parent) {
    // Must come before now(), which calls clock_ unchecked; the calendar's month and day below
    // both derive from that one reading.
    setClock(std::move(clock));
    const double t = now();
    Settings& prefs = Settings::shared();
    groupByClient_ = prefs.groupByClient();
    currency_ = prefs.currency();
    askAboutAway_ = prefs.askAboutAway();
    hideCompleted_ = prefs.hideCompleted();
    const auto side = fromRaw<SidebarMode>(prefs.sidebar());
    // An unknown stored value opens the sidebar, and a stored hidden one starts as icons, so the
    // model never starts with it hidden.
    sidebar_ = !side ? SidebarMode::open : (*side == SidebarMode::hidden ? SidebarMode::icons : *side);
    calMonth_ = monthStart(t);
    calSelected_ = LocalCalendar::startOfDay(t);
    idleSeconds_ = prefs.idleSeconds();
    pinned_ = prefs.pinned();
    appearance_ = prefs.appearance();
    launchAtLogin_ = LoginItem::isEnabled();
    showWithResolve_ = prefs.showWithResolve();
    sortKey_ = fromRaw<SortKey>(prefs.sortKey()).value_or(SortKey::lastEdited);
    sortAscending_ = prefs.sortAscending();
    store_ = store;
}

AppModel::~AppModel() {
    // A count still running is waited for while the model is whole; what it posted goes with it.
    fullCountThread_.reset();
}

void AppModel::setClock(std::function<double()> clock) {
    clock_ = clock ? std::move(clock) : std::function<double()>(wallClockNow);
}

double AppModel::now() const { return clock_(); }

void AppModel::setScheduler(Scheduler scheduler) { scheduler_ = std::move(scheduler); }

void AppModel::schedule(double seconds, std::function<void()> work) {
    if (scheduler_) {
        // An injected scheduler may fire after the model is gone, so the work is guarded; the
        // QTimer path gets this from its context object.
        QPointer<AppModel> self(this);
        scheduler_(seconds, [self, work = std::move(work)] {
            if (self) work();
        });
        return;
    }
    QTimer::singleShot(static_cast<int>(std::lround(seconds * 1000)), this, std::move(work));
}

double AppModel::monthStart(double date) { return LocalCalendar::startOfMonth(date); }

// ---- statistics helpers ----

AppModel::Retainers AppModel::retainers(const std::vector<Client>& clients) {
    Retainers out;
    for (const Client& c : clients)
        if (c.retainer) out[c.id] = *c.retainer;
    return out;
}

AppModel::ProjectInfos AppModel::earningInfos(ProjectInfos infos, const Retainers& retainers) {
    if (retainers.empty()) return infos;
    for (auto& [name, info] : infos) {
        if (info.clientID && retainers.count(*info.clientID)) {
            // Zeroed so that work covered by the monthly fee earns no hourly money as well. The
            // map came by value, so the caller's copy keeps its rates.
            info.rate = 0;
            info.phases.preRate = 0;
            info.phases.filmRate = 0;
        }
    }
    return infos;
}

double AppModel::retainerIncome(const Retainer& retainer, double from, double to) {
    if (!(retainer.fee > 0)) return 0;
    const double lo = std::max(from, retainer.start);
    const double hi = std::min(retainer.termEnd(), to);
    if (!(lo < hi)) return 0;
    // Every day whose start lies before hi counts whole, from lo's day on, at most 4,000 days;
    // each month adds its share by the days counted in it.
    const QDate first = LocalCalendar::dateOf(lo);
    QDate last = LocalCalendar::dateOf(hi);
    // The end is exclusive: a window ending at midnight on 11 May has 10 May as its last day.
    if (!(LocalCalendar::startOfDate(last) < hi)) last = last.addDays(-1);
    last = std::min(last, first.addDays(3999));
    double income = 0;
    for (QDate day = first; day.isValid() && day <= last;) {
        const int days = day.daysInMonth();
        const QDate until = std::min(QDate(day.year(), day.month(), days), last);
        // With a fee of 3000, 16 April to 10 May gives 3000 × 15/30 + 3000 × 10/31, about 2467.74.
        income += retainer.fee * double(day.daysTo(until) + 1) / (days > 0 ? days : 30);
        day = until.addDays(1);
    }
    return income;
}

// ---- navigation with side effects ----

void AppModel::setPeriod(Period period) {
    period_ = period;
    emit changed();
    refresh();
}

void AppModel::setSearch(const QString& search) {
    search_ = search;
    emit changed();
    refresh();
}

void AppModel::setSection(AppSection section) {
    const AppSection old = section_;
    section_ = section;
    emit changed();
    // Choosing the page already shown still signals, but reads nothing again.
    if (old == section) return;
    if (section != AppSection::stats && statsProjectName_) setStatsProjectName(std::nullopt);
    refresh();
    refreshInsights(true);
}

// Switching off leads to the tracker from whichever page is showing, not back to the previous one.
void AppModel::setShowCalendar(bool on) { setSection(on ? AppSection::calendar : AppSection::tracker); }
