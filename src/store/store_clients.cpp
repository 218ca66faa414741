/*
 * Reads the clients table and writes it, with the retainer and shoot rules kept in the same row.
 * Public methods take mutex_ and the writers pass transactLocked a callback that turns false at
 * the first failed statement. The helpers ending in Locked take no lock themselves, so they run
 * with mutex_ already held, and saveClient can chain them into one transaction. Names are tidied
 * before the lock is taken, and one that tidies to nothing is refused without touching the
 * database.
 */
#include <sqlite3.h>

#include <algorithm>

#include "foundation/names.h"
#include "store/retainer_columns.h"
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
        if (st.flag(3)) c.retainer = retainerAt(st, 4);
        const double dayHours = st.real(11);
        // NaN fails every < comparison, so it needs the self-inequality test; a stored 0.5 or NaN
        // is read as 1.0.
        c.shoot.dayHours = dayHours < 1.0 || dayHours != dayHours ? 1.0 : dayHours;
        c.shoot.longDaysCount = st.flag(12);
        list.push_back(std::move(c));
    }
    return list;
}

// If the insert is ignored over a conflict, the existing row keeps its rate and the lookup by name
// still finds its id.
bool Store::addClientLocked(const QString& tidy, double rate, std::optional<qint64>& id) {
    if (!sqlExec(db_, "INSERT OR IGNORE INTO clients(name, rate) VALUES (?,?)", {tidy, rate})) return false;
    SqlStatement st(db_, "SELECT id FROM clients WHERE name=?", {tidy});
    if (st.next()) id = st.int64(0);
    return id.has_value();
}

bool Store::setRetainerLocked(qint64 clientID, const std::optional<Retainer>& retainer) {
    // Only the flag is cleared: the other ret_ columns keep their old values, which clients()
    // skips while ret_on is 0.
    if (!retainer) return sqlExec(db_, "UPDATE clients SET ret_on=0 WHERE id=?", {clientID});
    const Retainer& r = *retainer;
    return sqlExec(db_,
                   "UPDATE clients SET ret_on=1, ret_fee=?, ret_days=?, ret_amount=?, ret_start=?, ret_end=?, "
                   "ret_used=?, ret_used_asof=? WHERE id=?",
                   {r.fee, r.daysPerYear, r.amount, r.start, r.end, r.usedBefore, r.usedAsOf, clientID});
}

bool Store::updateClientLocked(qint64 clientID, const QString& tidy, double rate,
                               const std::optional<ShootRules>& shoot) {
    if (!sqlExec(db_, "UPDATE clients SET name=?, rate=? WHERE id=?", {tidy, rate, clientID})) return false;
    // Without shoot rules, day_hours and long_days stay as stored.
    if (!shoot) return true;
    // Held to 1 … 24: 30 is written as 24, 0.5 as 1.
    const double hours = std::max(std::min(shoot->dayHours, 24.0), 1.0);
    return sqlExec(db_, "UPDATE clients SET day_hours=?, long_days=? WHERE id=?", {hours, shoot->longDaysCount, clientID});
}

std::optional<qint64> Store::addClient(const QString& name, double rate, WriteProblem* problem) {
    // Set up front so that the early return for an empty name reports a failure too.
    if (problem) *problem = WriteProblem::failed;
    const QString tidy = Names::tidy(name);
    if (tidy.isEmpty()) return std::nullopt;
    std::lock_guard lock(mutex_);
    std::optional<qint64> id;
    const WriteProblem outcome = transactLocked([&] { return addClientLocked(tidy, rate, id); });
    if (problem) *problem = outcome;
    // id may already be filled when the transaction fails, so it is not handed out then.
    if (outcome != WriteProblem::none) return std::nullopt;
    return id;
}

Store::WriteProblem Store::setRetainer(qint64 clientID, const std::optional<Retainer>& retainer) {
    std::lock_guard lock(mutex_);
    return transactLocked([&] { return setRetainerLocked(clientID, retainer); });
}

Store::WriteProblem Store::updateClient(qint64 clientID, const QString& name, double rate,
                                        const std::optional<ShootRules>& shoot) {
    const QString tidy = Names::tidy(name);
    if (tidy.isEmpty()) return WriteProblem::failed;
    std::lock_guard lock(mutex_);
    return transactLocked([&] { return updateClientLocked(clientID, tidy, rate, shoot); });
}

std::optional<qint64> Store::saveClient(std::optional<qint64> clientID, const QString& name, double rate,
                                        const std::optional<ShootRules>& shoot,
                                        const std::optional<Retainer>& retainer, WriteProblem* problem) {
    if (problem) *problem = WriteProblem::failed;
    const QString tidy = Names::tidy(name);
    if (tidy.isEmpty()) return std::nullopt;
    std::lock_guard lock(mutex_);
    std::optional<qint64> id = clientID;
    const WriteProblem outcome = transactLocked([&] {
        // A given id skips the insert. The update follows an insert too, since that writes no
        // shoot rules and may have met an existing row. An absent retainer switches the stored one
        // off, whereas absent shoot rules change nothing.
        return (id || addClientLocked(tidy, rate, id)) && updateClientLocked(*id, tidy, rate, shoot) &&
               setRetainerLocked(*id, retainer);
    });
    if (problem) *problem = outcome;
    if (outcome != WriteProblem::none) return std::nullopt;
    return id;
}

Store::WriteProblem Store::deleteClient(qint64 clientID) {
    std::lock_guard lock(mutex_);
    return transactLocked([&] {
        // Projects are detached first, so none is left pointing at the deleted row; if that fails,
        // the delete is not attempted.
        return sqlExec(db_, "UPDATE projects SET client_id=NULL WHERE client_id=?", {clientID}) &&
               sqlExec(db_, "DELETE FROM clients WHERE id=?", {clientID});
    });
}
