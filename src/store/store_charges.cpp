// The totals to charge of many projects at once, for the statistics' lists of money waiting.
#include "store/store.h"

#include "store/cost_model.h"
#include "store/retainer_columns.h"
#include "store/sql_statement.h"

#include <algorithm>

std::map<QString, Store::ProjectCharge> Store::projectCharges(const std::vector<QString>& projects, double to) {
    std::lock_guard lock(mutex_);
    std::map<QString, ProjectCharge> out;
    if (projects.empty() || !projectRowsLocked()) return out;
    // The hand-added time with rates of its own and the by-day filming of every project, read
    // once for all of them: each read covers every project's rows before `to` anyway.
    const std::map<QString, ByDayFilming> film = byDayFilmingLocked(0, to, nullptr);
    const std::map<QString, PricedEntryTime> priced = pricedEntryTimeLocked(0, to, nullptr);
    std::map<qint64, Retainer> retainers;
    {
        SqlStatement st(db_,
                        "SELECT id, ret_fee, ret_days, ret_amount, ret_start, ret_end, ret_used, ret_used_asof "
                        "FROM clients WHERE ret_on != 0");
        while (st.next()) retainers[st.int64(0)] = retainerAt(st, 1);
    }
    std::map<QString, double> lastExtra;
    {
        SqlStatement st(db_, "SELECT project, MAX(date) FROM extras GROUP BY project");
        while (st.next()) lastExtra[st.text(0)] = st.real(1);
    }
    const bool tallied = oneProjectTalliesLocked();
    // Then each project as projectPrice prices it.
    for (const QString& project : projects) {
        ProjectCharge& charge = out[project];
        charge.latest = 0;
        if (const auto e = lastExtra.find(project); e != lastExtra.end()) charge.latest = e->second;
        if (tallied) {
            if (const auto it = tallies_.find(project); it != tallies_.end())
                charge.latest = std::max(charge.latest, it->second.lastEnd);
        } else {
            SqlStatement st(db_, "SELECT MAX(end) FROM segments WHERE project=?", {project});
            if (st.next() && !st.isNull(0)) charge.latest = std::max(charge.latest, st.real(0));
        }
        const CategorySeconds cats = projectTotalsLocked(project, 0, to);
        std::optional<ProjectInfo> info;
        if (const auto it = projectRows_->find(project); it != projectRows_->end()) info = it->second;
        if (info && rounds_) info->applyBilling(cats);
        std::optional<ByDayFilming> byDay;
        if (const auto f = film.find(project); f != film.end()) byDay = f->second;
        const auto own = priced.find(project);
        std::optional<Retainer> retainer;
        if (info && info->clientID)
            if (const auto r = retainers.find(*info->clientID); r != retainers.end()) retainer = r->second;
        charge.cost =
            priceLocked(project, to, info, cats, byDay, own != priced.end() ? &own->second : nullptr, retainer);
    }
    return out;
}
