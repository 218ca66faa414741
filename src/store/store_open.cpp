// Opening checks that change nothing, how writes went, and waiting for other connections' locks.

#include "store/store.h"

#include <sqlite3.h>

#include <QDir>
#include <QFileInfo>

#include "foundation/data_directory.h"
#include "store/sql_statement.h"

#include <algorithm>
#include <thread>

namespace {

// The columns every version of each table has had since it was first created: a table of
// ours that lacks one of them was laid out by another program.
struct FirstLayout {
    // Compared with the names in sqlite_master; a table that isn't there is skipped, not held
    // against the database.
    const char* table;
    // Prepared but not stepped. SQLite resolves the column names while preparing, so a missing
    // column already shows as a failed statement and no row is read.
    const char* probe;
};
// A column added to a table later must stay out of its probe: a database from before that column
// would fail it and be reported as foreign.
const FirstLayout kFirstLayouts[] = {
    {"segments", "SELECT id, project, category, start, end FROM segments LIMIT 0"},
    {"notes", "SELECT project, text, updated FROM notes LIMIT 0"},
    {"projects", "SELECT project, budget_hours, rate, asked, warned FROM projects LIMIT 0"},
    {"revisions", "SELECT id, project, number, name, started FROM revisions LIMIT 0"},
    {"clients", "SELECT id, name, rate FROM clients LIMIT 0"},
    {"break_notes", "SELECT start, note FROM break_notes LIMIT 0"},
    {"extras", "SELECT id, project, kind, date, note, amount, distance, distance_rate, return_trip FROM extras "
               "LIMIT 0"},
};

bool isBusyCode(int rc) {
    // Extended result codes keep the primary code in their low byte: SQLITE_BUSY_SNAPSHOT is 517,
    // and 517 & 0xff is 5, SQLITE_BUSY.
    rc &= 0xff;
    return rc == SQLITE_BUSY || rc == SQLITE_LOCKED;
}

// The file's pages, read through without a change: none when they are sound.
Store::OpenProblem pageCheck(sqlite3* db) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st, nullptr);
    QString first;
    if (rc == SQLITE_OK && st) {
        // One step is enough: quick_check gives the single row "ok" for sound pages, and otherwise
        // its first row already describes a problem.
        rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            first = text ? QString::fromUtf8(text) : QString();
            // A row is a success here, so SQLITE_ROW is turned into SQLITE_OK and doesn't reach
            // the error branch below. Its text decides then.
            rc = SQLITE_OK;
        }
    }
    if (st) sqlite3_finalize(st);
    if (isBusyCode(rc)) return Store::OpenProblem::busy;
    if (rc != SQLITE_OK && rc != SQLITE_DONE) {
        // The mask lets the many extended I/O codes match SQLITE_IOERR. What isn't a matter of
        // locks, space or access, such as SQLITE_CORRUPT or SQLITE_NOTADB, counts as damage.
        const int code = sqlite3_errcode(db) & 0xff;
        if (isBusyCode(code)) return Store::OpenProblem::busy;
        if (code == SQLITE_FULL) return Store::OpenProblem::full;
        return code == SQLITE_CANTOPEN || code == SQLITE_PERM || code == SQLITE_IOERR ? Store::OpenProblem::cannotOpen
                                                                                       : Store::OpenProblem::damaged;
    }
    return first == QLatin1String("ok") ? Store::OpenProblem::none : Store::OpenProblem::damaged;
}

}  // namespace

// Runs from the costliest question to the write lock and stops at the first problem. With `pages`
// false the page check is left out and the layout and lock checks still run.
Store::OpenProblem Store::checkBeforeChangesLocked(bool pages) {
    if (pages) {
        const OpenProblem problem = pageCheck(db_);
        // A full disk can also show up as an open or I/O error, so a cannotOpen answer is looked
        // at once more before it is passed on.
        if (problem == OpenProblem::full || (problem == OpenProblem::cannotOpen && isDiskFull(db_, sqlite3_errcode(db_))))
            return OpenProblem::full;
        if (problem != OpenProblem::none) return problem;
    }

    // Ours or empty: a database with tables but without ours, or with one of ours laid out
    // differently, belongs to another program.
    std::vector<QString> tables;
    {
        SqlStatement st(db_, "SELECT name FROM sqlite_master WHERE type='table'");
        if (!st.ok()) return isBusyCode(sqlite3_errcode(db_)) ? OpenProblem::busy : OpenProblem::damaged;
        while (st.next()) tables.push_back(st.text(0));
    }
    // A database without tables is new and passes straight to the lock test.
    if (!tables.empty()) {
        const auto has = [&](const char* name) {
            return std::find(tables.begin(), tables.end(), QLatin1String(name)) != tables.end();
        };
        // The segments table is the mark of our own database; the other tables may be absent and
        // are probed only where they exist.
        if (!has("segments")) return OpenProblem::foreign;
        for (const FirstLayout& layout : kFirstLayouts) {
            if (!has(layout.table)) continue;
            SqlStatement st(db_, layout.probe);
            // A probe can also fail because of another connection's lock, which says nothing about
            // the layout, so busy is ruled out before the file is called foreign.
            if (!st.ok()) return isBusyCode(sqlite3_errcode(db_)) ? OpenProblem::busy : OpenProblem::foreign;
        }
    }

    // Another program writing (or holding the file locked) keeps the write lock; taking it for
    // a moment changes nothing.
    const int begin = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (begin == SQLITE_OK) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    } else if (isBusyCode(begin)) {
        return OpenProblem::busy;
    } else if (isDiskFull(db_, begin)) {
        return OpenProblem::full;
    }
    return OpenProblem::none;
}

// The shared pointer keeps the check alive for its holder even after finishCheck has let go of the
// store's own reference.
std::shared_ptr<Store::PageCheck> Store::pendingCheck() const {
    std::lock_guard lock(mutex_);
    return pendingCheck_;
}

bool Store::checkPending() const {
    std::lock_guard lock(mutex_);
    return pendingCheck_ != nullptr;
}

Store::OpenProblem Store::finishCheck(const PageCheck& check) {
    std::lock_guard lock(mutex_);
    // Only the check the store is waiting for may settle the opening. One left over from an
    // earlier opening changes nothing and gets the current state back.
    if (!pendingCheck_ || pendingCheck_.get() != &check) return openProblem_;
    const std::optional<OpenProblem> answer = check.answer();
    if (!answer) return openProblem_;
    // Cleared before the opening is completed, because transactLocked turns every write away as
    // busy while a check is pending.
    pendingCheck_.reset();
    sqlite3_exec(db_, "PRAGMA query_only=0", nullptr, nullptr, nullptr);
    openProblem_ = *answer;
    if (openProblem_ != OpenProblem::none) {
        closeUnusableLocked();
        return openProblem_;
    }
    // onBusy reads this limit on each call, so it has to be in place before completeOpenLocked
    // meets another connection's lock.
    busyLimitMs_ = openWaitMs;
    completeOpenLocked();
    return openProblem_;
}

void Store::PageCheck::run() noexcept {
    sqlite3* db = nullptr;
    // Stands as the answer when the open below fails.
    OpenProblem problem = OpenProblem::cannotOpen;
    {
        std::lock_guard lock(mutex_);
        if (cancelled_ || answer_) return;
    }
    // The check has a read-only connection of its own, so reading all the pages doesn't hold the
    // store's lock. SQLITE_OPEN_NOMUTEX fits, as one thread runs the statements.
    if (sqlite3_open_v2(path_.toUtf8().constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) ==
            SQLITE_OK &&
        db) {
        sqlite3_busy_timeout(db, openWaitMs);
        {
            std::lock_guard lock(mutex_);
            // Published under the lock so that cancel can reach the connection while pageCheck
            // runs without the lock.
            running_ = db;
            if (cancelled_) sqlite3_interrupt(db);
        }
        problem = pageCheck(db);
        if (problem == OpenProblem::cannotOpen && isDiskFull(db, sqlite3_errcode(db))) problem = OpenProblem::full;
    }
    std::lock_guard lock(mutex_);
    // Cleared and closed under one hold of the lock, so cancel can't interrupt a connection that
    // is already closed. A failed open can leave a handle too, hence the close outside the success
    // branch.
    running_ = nullptr;
    if (db) sqlite3_close_v2(db);
    // An interrupted check would look like damage, so a cancelled one leaves no answer and
    // finishCheck keeps waiting.
    if (!cancelled_) answer_ = problem;
}

void Store::PageCheck::cancel() noexcept {
    std::lock_guard lock(mutex_);
    cancelled_ = true;
    if (running_) sqlite3_interrupt(running_);
}

std::optional<Store::OpenProblem> Store::PageCheck::answer() const {
    std::lock_guard lock(mutex_);
    return answer_;
}

Store::WriteProblem Store::writeProblemLocked(bool ok) const {
    if (ok) return WriteProblem::none;
    // Refused until the page check has passed: held, as another program's lock would hold it.
    if (pendingCheck_) return WriteProblem::busy;
    if (!db_) return WriteProblem::failed;
    // SQLite keeps just the latest call's error, so this has to be asked before anything else runs
    // on the connection.
    const int code = sqlite3_errcode(db_) & 0xff;
    if (code == SQLITE_BUSY || code == SQLITE_LOCKED) return WriteProblem::busy;
    if (code == SQLITE_FULL) return WriteProblem::full;
    return WriteProblem::failed;
}

// SQLite calls this while another connection holds the lock it needs; `count` is 0 on the
// first call of each wait. Runs with the store's lock held.
int Store::onBusy(void* context, int count) {
    auto* store = static_cast<Store*>(context);
    const auto now = std::chrono::steady_clock::now();
    // The start of the wait is kept in the store because SQLite calls in afresh for each try.
    if (count == 0) store->busySince_ = now;
    // Returning 0 makes SQLite give up with SQLITE_BUSY, returning 1 makes it try again. With a
    // limit of 0 ms the first call already gives up, since 0 >= 0.
    if (now - store->busySince_ >= std::chrono::milliseconds(store->busyLimitMs_.load())) return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return 1;
}

Store::OpenProblem Store::openProblem() const {
    std::lock_guard lock(mutex_);
    return openProblem_;
}

bool Store::reopen() {
    std::lock_guard lock(mutex_);
    if (usable_) return true;
    // The old connection goes before open() makes a new one, and the tallies counted through it
    // are dropped with it.
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
    dropTalliesLocked();
    open();
    return usable_;
}

std::optional<QString> Store::newestBackup() {
    const QDir folder(dataDirectory());
    // QDir::Time sorts the newest first, so the first file to pass is the newest sound one and
    // older ones aren't opened.
    const QFileInfoList files = folder.entryInfoList({QStringLiteral("Backup before *.db")}, QDir::Files,
                                                     QDir::Time);
    // Only a copy that opens read-only (one with a journal to roll back does not), passes the
    // page check and holds our segments table is offered to put in place.
    for (const QFileInfo& file : files) {
        sqlite3* db = nullptr;
        bool sound = sqlite3_open_v2(file.absoluteFilePath().toUtf8().constData(), &db,
                                     SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK;
        if (sound) {
            SqlStatement check(db, "PRAGMA quick_check");
            sound = check.next() && check.text(0) == QLatin1String("ok");
        }
        if (sound) sound = SqlStatement(db, "SELECT 1 FROM segments LIMIT 0").ok();
        // Closed whether or not the open succeeded, since SQLite can hand back a handle with an
        // error. The statements above have ended by then.
        if (db) sqlite3_close_v2(db);
        if (sound) return file.absoluteFilePath();
    }
    return std::nullopt;
}

bool Store::execForTesting(const char* sql) {
    std::lock_guard lock(mutex_);
    return db_ && sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Runs `body` between BEGIN and COMMIT and keeps all of its statements or none. `body` returns
// false to have them undone; `changed` stays 0 unless the commit succeeds.
Store::WriteProblem Store::transactLocked(const std::function<bool()>& body, int* changed) {
    if (changed) *changed = 0;
    if (!db_ || !usable_) return WriteProblem::failed;
    if (pendingCheck_) return WriteProblem::busy;
    // IMMEDIATE takes the write lock at the start, so waiting for another writer happens here and
    // not halfway through the body.
    if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return writeProblemLocked(false);
    const int before = sqlite3_total_changes(db_);
    if (body()) {
        // The difference of a running total covers all statements of the body: 40 before and 43
        // after gives 3.
        const int rows = sqlite3_total_changes(db_) - before;
        if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) {
            if (changed) *changed = rows;
            return WriteProblem::none;
        }
    }
    // The reason is read before the rollback resets the connection's error.
    const WriteProblem problem = writeProblemLocked(false);
    // SQLite rolls back by itself on some errors, such as a full disk. Autocommit is then on again
    // and there is no transaction left to end.
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return problem == WriteProblem::none ? WriteProblem::failed : problem;
}

QString Store::problemText(WriteProblem problem) {
    switch (problem) {
    case WriteProblem::none: return QString();
    case WriteProblem::busy: return QStringLiteral("The database is busy \u2013 try again");
    case WriteProblem::full: return QStringLiteral("The disk is full");
    case WriteProblem::beforeEpoch: return QStringLiteral("Time before 1970 can't be counted");
    // Leaves the switch for the general text below, which also serves a value outside the enum.
    case WriteProblem::failed: break;
    }
    return QStringLiteral("The database can't be written");
}
