// Project notes, break notes and extras.
#include "store/store.h"

#include "foundation/text_helpers.h"
#include "store/sql_statement.h"

#include <cmath>

namespace {

// A break's start in whole minutes since 1970, truncated toward zero.
qint64 minuteKey(double instant) { return static_cast<qint64>(std::trunc(instant / 60.0)); }
}  // namespace

// ---- notes ----

QString Store::noteLocked(const QString& project) {
    // A project without a row and one with an empty note both come back as an empty string. The
    // caller holds mutex_, so code that already has the lock can read a note through here.
    SqlStatement st(db_, "SELECT text FROM notes WHERE project=?", {Val(project)});
    return st.next() ? st.text(0) : QString();
}

QString Store::note(const QString& project) {
    std::lock_guard lock(mutex_);
    return noteLocked(project);
}

Store::WriteProblem Store::setNote(const QString& project, const QString& text) {
    // Tidied before the lock is taken, as this touches no shared state.
    const QString tidy = tidyNote(text);
    std::lock_guard lock(mutex_);
    return transactLocked([&] {
        // Blank text removes the row instead of storing it. notedProjects lists each project with
        // a row and doesn't look at the text, so a stored blank would count as a note.
        if (tidy.trimmed().isEmpty()) return sqlExec(db_, "DELETE FROM notes WHERE project=?", {Val(project)});
        return sqlExec(db_,
                       "INSERT INTO notes(project, text, updated) VALUES (?, ?, ?) "
                       "ON CONFLICT(project) DO UPDATE SET text=excluded.text, updated=excluded.updated",
                       {Val(project), Val(tidy), Val(now())});
    });
}

std::set<QString> Store::notedProjects() {
    std::lock_guard lock(mutex_);
    std::set<QString> out;
    // A row is enough to count as noted, which holds because setNote deletes the row of a blank
    // note.
    SqlStatement st(db_, "SELECT project FROM notes");
    while (st.next()) out.insert(st.text(0));
    return out;
}

// ---- break notes ----

std::map<qint64, QString> Store::breakNotes(double from, double to) {
    std::lock_guard lock(mutex_);
    std::map<qint64, QString> out;
    // Both ends are turned into whole minutes and the minute of `to` is included. From 90 to 150
    // gives keys 1 and 2: the query asks for start >= 1 and start < 3.
    SqlStatement st(db_, "SELECT start, note FROM break_notes WHERE start >= ? AND start < ?",
                    {Val(minuteKey(from)), Val(minuteKey(to) + 1)});
    while (st.next()) out[st.int64(0)] = st.text(1);
    return out;
}

Store::WriteProblem Store::setBreakNote(double start, const QString& note) {
    std::lock_guard lock(mutex_);
    // The same key as breakNotes looks up. Starts of 125 and 179 seconds both give 2, so breaks
    // that begin within one minute share a note.
    const qint64 key = minuteKey(start);
    return transactLocked([&] {
        // As with project notes, blank text deletes the row, so breakNotes doesn't return empty
        // entries for it.
        if (note.trimmed().isEmpty()) return sqlExec(db_, "DELETE FROM break_notes WHERE start=?", {Val(key)});
        return sqlExec(db_, "INSERT OR REPLACE INTO break_notes(start, note) VALUES (?, ?)", {Val(key), Val(note)});
    });
}

// ---- extras ----

std::vector<Extra> Store::extras(const QString& project) {
    std::lock_guard lock(mutex_);
    std::vector<Extra> out;
    // Latest date first; of extras with the same date the higher id leads, which keeps the order
    // fixed between reads.
    SqlStatement st(db_,
                    "SELECT id, kind, date, note, amount, distance, distance_rate, return_trip "
                    "FROM extras WHERE project=? ORDER BY date DESC, id DESC",
                    {Val(project)});
    while (st.next()) {
        Extra e;
        e.id = st.int64(0);
        e.project = project;
        // A kind that isn't recognised is shown as `other`, so the extra and its amount still
        // appear in the list.
        e.kind = fromRaw<ExtraKind>(st.text(1)).value_or(ExtraKind::other);
        e.date = st.real(2);
        e.note = st.text(3);
        e.amount = st.real(4);
        e.distance = st.real(5);
        e.distanceRate = st.real(6);
        e.returnTrip = st.flag(7);
        out.push_back(e);
    }
    return out;
}

Store::WriteProblem Store::saveExtra(const Extra& extra) {
    std::lock_guard lock(mutex_);
    return transactLocked([&] {
        // An id of 0 or below marks an extra that isn't stored yet. The project's row is made in
        // the same transaction, so a failed insert takes that row back too.
        if (extra.id <= 0) {
            return ensureProjectLocked(extra.project) &&
                   sqlExec(db_,
                           "INSERT INTO extras(project, kind, date, note, amount, distance, distance_rate, "
                           "return_trip) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                           {Val(extra.project), Val(rawValue(extra.kind)), Val(extra.date), Val(extra.note),
                            Val(extra.amount), Val(extra.distance), Val(extra.distanceRate), Val(extra.returnTrip)});
        }
        // The project isn't among the columns written: an existing extra stays with the project it
        // was entered for, whatever extra.project says.
        return sqlExec(db_,
                       "UPDATE extras SET kind=?, date=?, note=?, amount=?, distance=?, distance_rate=?, "
                       "return_trip=? WHERE id=?",
                       {Val(rawValue(extra.kind)), Val(extra.date), Val(extra.note), Val(extra.amount),
                        Val(extra.distance), Val(extra.distanceRate), Val(extra.returnTrip), Val(extra.id)});
    });
}

Store::WriteProblem Store::deleteExtra(qint64 id) {
    std::lock_guard lock(mutex_);
    return transactLocked([&] { return sqlExec(db_, "DELETE FROM extras WHERE id=?", {Val(id)}); });
}

// Sums the amounts dated from `from` up to but not including `to`. A project with no extra in that
// window has no entry, rather than a 0.
std::map<QString, double> Store::extraTotals(double from, double to) {
    std::lock_guard lock(mutex_);
    std::map<QString, double> out;
    if (!db_) return out;
    // Asked for several windows a second: the amounts are kept and summed here, per project in
    // the order the grouped SUM adds them, which gives the same totals.
    checkDataVersionLocked();
    if (!extraAmounts_) {
        std::vector<ExtraAmount> rows;
        SqlStatement st(db_, "SELECT project, date, amount FROM extras ORDER BY project, id");
        // The cache is set only after the statement was prepared. Otherwise it stays empty, the
        // query at the end answers this call, and the next call tries to fill it again.
        if (st.ok()) {
            while (st.next()) rows.push_back({st.text(0), st.real(1), st.real(2)});
            extraAmounts_ = std::move(rows);
        }
    }
    if (extraAmounts_) {
        // With a window of 100 to 200, an amount dated 100 counts and one dated 200 belongs to the
        // next window, so adjoining windows don't count it twice.
        for (const ExtraAmount& x : *extraAmounts_)
            if (from <= x.date && x.date < to) out[x.project] += x.amount;
        return out;
    }
    SqlStatement st(db_, "SELECT project, SUM(amount) FROM extras WHERE date >= ? AND date < ? GROUP BY project",
                    {Val(from), Val(to)});
    while (st.next()) out[st.text(0)] = st.real(1);
    return out;
}
