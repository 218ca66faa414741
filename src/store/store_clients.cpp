#include <sqlite3.h>

#include <algorithm>

#include "foundation/names.h"
#include "store/sql_statement.h"
#include "store/store.h"

std::vector<Client> Store::clients() {
    std::lock_guard lock(mutex_);
    std::vector<Client> list;
    SqlStatement st(db_,
                    "SELECT id, name, rate, ret_on, ret_fee, ret_days, ret_amount, ret_start, ret_end, ret_used, "
                    "ret_used_asof, day_hours, long_days FROM clients ORDER BY name COLLATE NOCASE");
    while (st.next()) {
        Client c;
        c.id = st.int64(0);
        c.name = st.text(1);
        c.rate = st.real(2);
        if (st.flag(3)) {
            Retainer r;
            r.fee = st.real(4);
            r.daysPerYear = st.flag(5);
            r.amount = st.real(6);
            r.start = st.real(7);
            r.end = st.real(8);
            r.usedBefore = st.real(9);
            r.usedAsOf = st.real(10);
            c.retainer = r;
        }
        const double dayHours = st.real(11);
        c.shoot.dayHours = dayHours < 1.0 || dayHours != dayHours ? 1.0 : dayHours;
        c.shoot.longDaysCount = st.flag(12);
        list.push_back(std::move(c));
    }
    return list;
}

std::optional<qint64> Store::addClient(const QString& name, double rate) {
    const QString tidy = Names::tidy(name);
    if (tidy.isEmpty()) return std::nullopt;
    std::lock_guard lock(mutex_);
    sqlExec(db_, "INSERT OR IGNORE INTO clients(name, rate) VALUES (?,?)", {tidy, rate});
    SqlStatement st(db_, "SELECT id FROM clients WHERE name=?", {tidy});
    if (!st.next()) return std::nullopt;
    return st.int64(0);
}

void Store::setRetainer(qint64 clientID, const std::optional<Retainer>& retainer) {
    std::lock_guard lock(mutex_);
    if (!retainer) {
        sqlExec(db_, "UPDATE clients SET ret_on=0 WHERE id=?", {clientID});
        return;
    }
    const Retainer& r = *retainer;
    sqlExec(db_,
            "UPDATE clients SET ret_on=1, ret_fee=?, ret_days=?, ret_amount=?, ret_start=?, ret_end=?, ret_used=?, "
            "ret_used_asof=? WHERE id=?",
            {r.fee, r.daysPerYear, r.amount, r.start, r.end, r.usedBefore, r.usedAsOf, clientID});
}

void Store::updateClient(qint64 clientID, const QString& name, double rate, const std::optional<ShootRules>& shoot) {
    const QString tidy = Names::tidy(name);
    if (tidy.isEmpty()) return;
    std::lock_guard lock(mutex_);
    sqlExec(db_, "UPDATE clients SET name=?, rate=? WHERE id=?", {tidy, rate, clientID});
    if (shoot) {
        const double hours = std::max(std::min(shoot->dayHours, 24.0), 1.0);
        sqlExec(db_, "UPDATE clients SET day_hours=?, long_days=? WHERE id=?", {hours, shoot->longDaysCount, clientID});
    }
}

void Store::deleteClient(qint64 clientID) {
    std::lock_guard lock(mutex_);
    sqlExec(db_, "UPDATE projects SET client_id=NULL WHERE client_id=?", {clientID});
    sqlExec(db_, "DELETE FROM clients WHERE id=?", {clientID});
}
