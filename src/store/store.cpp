#include "store/store.h"
#include "foundation/wall_clock.h"

#include <sqlite3.h>

#include <cerrno>
#include <set>

#include <QDateTime>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

#include "foundation/data_directory.h"
#include "foundation/settings.h"
#include "store/bulk_change.h"
#include "store/sql_statement.h"

namespace {

// The opening sequence, run on every creation: tables and indexes that may be missing are
// created, and every column added in a later version is added (SQLite rejects the ALTER on a
// database that has the column already; that rejection is expected and ignored). Columns are
// only ever appended, never renamed, retyped or dropped.
const char* const kBeforeFill[] = {
    "PRAGMA journal_mode=WAL",
    // Commits reach the write-ahead log without waiting for the disk: an application crash loses
    // nothing, a power cut at most the last commits. The tracker commits every 2 s.
    "PRAGMA synchronous=NORMAL",
    "CREATE TABLE IF NOT EXISTS segments (id INTEGER PRIMARY KEY, project TEXT NOT NULL, "
    "category TEXT NOT NULL, start REAL NOT NULL, end REAL NOT NULL)",
    "CREATE INDEX IF NOT EXISTS seg_time ON segments(start, end)",
    "CREATE TABLE IF NOT EXISTS notes (project TEXT PRIMARY KEY, text TEXT NOT NULL, updated REAL NOT NULL)",
    "CREATE TABLE IF NOT EXISTS projects (project TEXT PRIMARY KEY, budget_hours REAL NOT NULL DEFAULT 0, "
    "rate REAL NOT NULL DEFAULT 0, asked INTEGER NOT NULL DEFAULT 0, warned INTEGER NOT NULL DEFAULT 0)",
};

const char* const kAfterFill[] = {
    "CREATE TABLE IF NOT EXISTS revisions (id INTEGER PRIMARY KEY, project TEXT NOT NULL, "
    "number INTEGER NOT NULL, name TEXT NOT NULL, started REAL NOT NULL)",
    "CREATE TABLE IF NOT EXISTS clients (id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE, rate REAL NOT NULL DEFAULT 0)",
    "ALTER TABLE segments ADD COLUMN manual INTEGER NOT NULL DEFAULT 0",
    "ALTER TABLE segments ADD COLUMN note TEXT",
    "ALTER TABLE projects ADD COLUMN client_id INTEGER",
    "ALTER TABLE projects ADD COLUMN completed_at REAL",
    "ALTER TABLE projects ADD COLUMN ignored INTEGER NOT NULL DEFAULT 0",
    "ALTER TABLE segments ADD COLUMN end_reason TEXT",
    "ALTER TABLE segments ADD COLUMN entry_rate REAL NOT NULL DEFAULT 0",
    "ALTER TABLE segments ADD COLUMN entry_by_day INTEGER NOT NULL DEFAULT 0",
    "CREATE TABLE IF NOT EXISTS break_notes (start INTEGER PRIMARY KEY, note TEXT NOT NULL)",
    "ALTER TABLE clients ADD COLUMN ret_on INTEGER NOT NULL DEFAULT 0",
    "ALTER TABLE clients ADD COLUMN ret_fee REAL NOT NULL DEFAULT 0",
    "ALTER TABLE clients ADD COLUMN ret_days INTEGER NOT NULL DEFAULT 1",
    "ALTER TABLE clients ADD COLUMN ret_amount REAL NOT NULL DEFAULT 0",
    "ALTER TABLE clients ADD COLUMN ret_start REAL NOT NULL DEFAULT 0",
    "ALTER TABLE clients ADD COLUMN ret_end REAL NOT NULL DEFAULT 0",
    "ALTER TABLE clients ADD COLUMN ret_used REAL NOT NULL DEFAULT 0",
    "ALTER TABLE clients ADD COLUMN ret_used_asof REAL NOT NULL DEFAULT 0",
    "ALTER TABLE projects ADD COLUMN pre_on INTEGER NOT NULL DEFAULT 0",
    "ALTER TABLE projects ADD COLUMN pre_hours REAL NOT NULL DEFAULT 0",
    "ALTER TABLE projects ADD COLUMN pre_rate REAL NOT NULL DEFAULT 0",
    "ALTER TABLE projects ADD COLUMN film_on INTEGER NOT NULL DEFAULT 0",
    "ALTER TABLE projects ADD COLUMN film_by_day INTEGER NOT NULL DEFAULT 1",
    "ALTER TABLE projects ADD COLUMN film_qty REAL NOT NULL DEFAULT 0",
    "ALTER TABLE projects ADD COLUMN film_rate REAL NOT NULL DEFAULT 0",
    "ALTER TABLE projects ADD COLUMN round_mode INTEGER NOT NULL DEFAULT -1",
    "CREATE TABLE IF NOT EXISTS extras (id INTEGER PRIMARY KEY, project TEXT NOT NULL, kind TEXT NOT NULL, "
    "date REAL NOT NULL, note TEXT NOT NULL DEFAULT '', amount REAL NOT NULL DEFAULT 0, "
    "distance REAL NOT NULL DEFAULT 0, distance_rate REAL NOT NULL DEFAULT 0, "
    "return_trip INTEGER NOT NULL DEFAULT 0)",
    "CREATE INDEX IF NOT EXISTS extras_project ON extras(project)",
    "ALTER TABLE projects ADD COLUMN invoiced_at REAL",
    "ALTER TABLE projects ADD COLUMN paid_at REAL",
    "ALTER TABLE projects ADD COLUMN post_on INTEGER NOT NULL DEFAULT 1",
    "ALTER TABLE projects ADD COLUMN created_at REAL",
    "ALTER TABLE clients ADD COLUMN day_hours REAL NOT NULL DEFAULT 8",
    "ALTER TABLE clients ADD COLUMN long_days INTEGER NOT NULL DEFAULT 0",
    "ALTER TABLE projects ADD COLUMN day_hours REAL NOT NULL DEFAULT 0",
    "ALTER TABLE segments ADD COLUMN billed_days REAL",
    "ALTER TABLE projects ADD COLUMN over_at REAL",
    "ALTER TABLE projects ADD COLUMN quote_mode INTEGER NOT NULL DEFAULT 0",
    "ALTER TABLE projects ADD COLUMN quote_price REAL NOT NULL DEFAULT 0",
    // Serves the per-project reads over segments (all-time totals of every project, last edit,
    // first appearance, one project's rows) without a pass over the table.
    "CREATE INDEX IF NOT EXISTS seg_project ON segments(project, category, start, end)",
    // Windows near now (today, this week, this month) read only their own rows: grouped reads
    // over a window walk this index from the window's start (see windowed reads in
    // store_segments.cpp), and the hand-added rows billed by the day or at a rate of their own
    // have small indexes of their own.
    "CREATE INDEX IF NOT EXISTS seg_end ON segments(end, start, project, category)",
    "CREATE INDEX IF NOT EXISTS seg_film ON segments(end, start, billed_days, project) "
    "WHERE category='Filming' AND entry_by_day=1",
    "CREATE INDEX IF NOT EXISTS seg_rate ON segments(end, start, entry_rate, entry_by_day, billed_days, project) "
    "WHERE entry_rate > 0",
    // Rows longer than a day, so that a window anywhere in the history reads only its own
    // rows (see Store::segments).
    "CREATE INDEX IF NOT EXISTS seg_len ON segments(end - start)",
    // One project's revisions in start order, read every second for the live project.
    "CREATE INDEX IF NOT EXISTS rev_project ON revisions(project, started)",
};

// Every column the store's statements name, per table: a database that cannot answer these
// (damaged, or laid out by something else) is not one this program can use.
const char* const kLayoutChecks[] = {
    "SELECT id, project, category, start, end, manual, note, end_reason, entry_rate, entry_by_day, "
    "billed_days FROM segments LIMIT 0",
    "SELECT project, text, updated FROM notes LIMIT 0",
    "SELECT project, budget_hours, rate, asked, warned, client_id, completed_at, ignored, pre_on, pre_hours, "
    "pre_rate, film_on, film_by_day, film_qty, film_rate, round_mode, invoiced_at, paid_at, post_on, "
    "created_at, day_hours, over_at, quote_mode, quote_price FROM projects LIMIT 0",
    "SELECT id, project, number, name, started FROM revisions LIMIT 0",
    "SELECT id, name, rate, ret_on, ret_fee, ret_days, ret_amount, ret_start, ret_end, ret_used, "
    "ret_used_asof, day_hours, long_days FROM clients LIMIT 0",
    "SELECT start, note FROM break_notes LIMIT 0",
    "SELECT id, project, kind, date, note, amount, distance, distance_rate, return_trip FROM extras LIMIT 0",
};

}  // namespace

const char* const kProjectColumns =
    "budget_hours, rate, asked, warned, client_id, completed_at, ignored, pre_on, pre_hours, pre_rate, "
    "film_on, film_by_day, film_qty, film_rate, round_mode, invoiced_at, paid_at, post_on, created_at, "
    "day_hours, over_at, quote_mode, quote_price";

QString Store::defaultPath() {
    return dataDirectory() + QStringLiteral("/tracker.db");
}

Store::Store() : Store(defaultPath()) {}

Store::Store(const QString& path) : Store(path, false) {}

Store::Store(const QString& path, bool checkPagesLater)
    : path_(path.isEmpty() ? defaultPath() : path), clock_(wallClockNow) {
    rounds_ = path_.endsWith(QStringLiteral("/tracker.db"));
    // What a backup killed midway left in the data folder is cleared away at the start.
    BulkChange::removeAbandonedBackups(dataDirectory());
    std::lock_guard lock(mutex_);
    open(checkPagesLater);
}

Store::Store(ReadCopyTag, const QString& path, bool rounds, std::function<double()> clock)
    : path_(path), clock_(std::move(clock)) {
    rounds_ = rounds;
    readOnlyCopy_ = true;
    fullCountDeferred_ = true;
    std::lock_guard lock(mutex_);
    sqlite3* db = nullptr;
    // One thread at a time uses a copy (it is handed to a worker and back, never shared), and
    // every use holds mutex_: the connection's own lock around each column read is left out.
    if (sqlite3_open_v2(path_.toUtf8().constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) !=
            SQLITE_OK ||
        !db) {
        if (db) sqlite3_close_v2(db);
        return;
    }
    db_ = db;
    sqlite3_busy_handler(db_, &Store::onBusy, this);
    usable_ = true;
    openProblem_ = OpenProblem::none;
    SqlStatement::keepPrepared(db_);
}

std::unique_ptr<Store> Store::readCopy() const {
    std::lock_guard lock(mutex_);
    if (!usable_ || !db_) return nullptr;
    std::unique_ptr<Store> copy(new Store(ReadCopyTag{}, path_, rounds_, clock_));
    if (!copy->usable_) return nullptr;
    return copy;
}

Store::~Store() {
    std::lock_guard lock(mutex_);
    if (dataVersionStmt_) sqlite3_finalize(dataVersionStmt_);
    dataVersionStmt_ = nullptr;
    SqlStatement::forgetConnection(db_);
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

bool Store::isUsable() const {
    std::lock_guard lock(mutex_);
    return usable_;
}

void Store::setClock(std::function<double()> clock) {
    clock_ = clock ? std::move(clock) : std::function<double()>(wallClockNow);
}

double Store::now() const {
    return clock_();
}

void Store::open(bool checkLater) {
    usable_ = false;
    openProblem_ = OpenProblem::cannotOpen;
    const QByteArray file = path_.toUtf8();
    // Client names, rates and money are private: a new database is readable by its owner only
    // (SQLite gives its journal files the same permissions).
    if (!QFileInfo::exists(path_) && QFileInfo(QFileInfo(path_).absolutePath()).isDir()) {
        const int fd = ::open(file.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) ::close(fd);
    }
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK || !db) {
        if (isDiskFull(db, rc)) openProblem_ = OpenProblem::full;
        if (db) sqlite3_close_v2(db);
        return;
    }
    db_ = db;
    // Opening may wait a few seconds for another program's lock; afterwards no statement waits
    // longer than about a frame.
    busyLimitMs_ = openWaitMs;
    sqlite3_busy_handler(db_, &Store::onBusy, this);

    // A file that opens with nothing to change is read at once; its pages are checked later,
    // and nothing is written to it before they have passed.
    if (checkLater && checkBeforeChangesLocked(false) == OpenProblem::none && sqlite3_db_readonly(db_, "main") != 1 &&
        openingChangesNothingLocked()) {
        sqlite3_exec(db_, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
        // SQLite itself refuses every change to the file until the check has passed.
        sqlite3_exec(db_, "PRAGMA query_only=1", nullptr, nullptr, nullptr);
        pendingCheck_.reset(new PageCheck(id_, path_));
        openProblem_ = OpenProblem::none;
        busyLimitMs_ = busyWaitMs;
        usable_ = true;
        installChangeHooksLocked();
        SqlStatement::keepPrepared(db_);
        return;
    }

    // A damaged file, one laid out by another program, one we cannot write or one another
    // program holds locked is left exactly as it is: no opening statement runs on it.
    openProblem_ = checkBeforeChangesLocked();
    if (openProblem_ == OpenProblem::none && sqlite3_db_readonly(db_, "main") == 1)
        openProblem_ = OpenProblem::cannotOpen;
    if (openProblem_ != OpenProblem::none) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
        busyLimitMs_ = busyWaitMs;
        return;
    }
    if (!completeOpenLocked()) return;
    usable_ = true;
    installChangeHooksLocked();
    SqlStatement::keepPrepared(db_);
}

bool Store::completeOpenLocked() {
    busyLimitMs_ = 250;
    runOpeningStatementsLocked();
    if (!checkUsableLocked()) {
        if (openProblem_ == OpenProblem::none) openProblem_ = OpenProblem::cannotOpen;
        closeUnusableLocked();
        return false;
    }
    busyLimitMs_ = busyWaitMs;
    return true;
}

void Store::closeUnusableLocked() {
    usable_ = false;
    if (dataVersionStmt_) sqlite3_finalize(dataVersionStmt_);
    dataVersionStmt_ = nullptr;
    SqlStatement::forgetConnection(db_);
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
    dropTalliesLocked();
    projectRows_.reset();
    extraAmounts_.reset();
    latest_.reset();
    settled_.reset();
    rowRun_.reset();
    busyLimitMs_ = busyWaitMs;
}

void Store::runOpeningStatementsLocked() {
    // A full disk is told apart from a file that is not ours: the statements fail either way.
    const auto run = [this](const char* sql) {
        const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
        if (isDiskFull(db_, rc)) openProblem_ = OpenProblem::full;
    };
    for (const char* sql : kBeforeFill) run(sql);
    fillProjectsOnceLocked();
    for (const char* sql : kAfterFill) run(sql);
}

bool Store::openingChangesNothingLocked() {
    {
        SqlStatement mode(db_, "PRAGMA journal_mode");
        if (!mode.next() || mode.text(0) != QLatin1String("wal")) return false;
    }
    if (rounds_ && !Settings::shared().value(QStringLiteral("projectsMigrated")).toBool()) return false;
    std::set<std::pair<QString, QString>> objects;  // (type, name) of every table and index
    {
        SqlStatement st(db_, "SELECT type, name FROM sqlite_master WHERE type IN ('table', 'index')");
        if (!st.ok()) return false;
        while (st.next()) objects.emplace(st.text(0), st.text(1));
    }
    // Each opening statement that could change the file finds its table, index or column there.
    const auto changesNothing = [&](const char* sql) {
        const QStringList words = QString::fromLatin1(sql).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.value(0) == QLatin1String("PRAGMA")) return true;  // journal mode: read above
        if (words.value(0) == QLatin1String("CREATE") && words.value(2) == QLatin1String("IF"))
            return objects.count({words.value(1).toLower(), words.value(5)}) > 0;
        if (words.value(0) == QLatin1String("ALTER") && words.value(3) == QLatin1String("ADD")) {
            const QByteArray probe = "SELECT " + words.value(5).toLatin1() + " FROM " + words.value(2).toLatin1() +
                                     " LIMIT 0";
            return SqlStatement(db_, probe.constData()).ok();
        }
        return false;
    };
    for (const char* sql : kBeforeFill)
        if (!changesNothing(sql)) return false;
    for (const char* sql : kAfterFill)
        if (!changesNothing(sql)) return false;
    for (const char* sql : kLayoutChecks)
        if (!SqlStatement(db_, sql).ok()) return false;
    return true;
}

bool Store::isDiskFull(sqlite3* db, int rc) {
    const int code = rc & 0xff;
    if (code == SQLITE_FULL) return true;
    return (code == SQLITE_IOERR || code == SQLITE_CANTOPEN) && db && sqlite3_system_errno(db) == ENOSPC;
}

void Store::fillProjectsOnceLocked() {
    static const QString key = QStringLiteral("projectsMigrated");
    Settings& settings = Settings::shared();
    if (settings.value(key).toBool()) return;
    if (!rounds_) return;
    sqlite3_exec(db_, "INSERT OR IGNORE INTO projects(project, asked) SELECT DISTINCT project, 1 FROM segments",
                 nullptr, nullptr, nullptr);
    settings.setValue(key, true);
}

bool Store::checkUsableLocked() {
    for (const char* sql : kLayoutChecks) {
        SqlStatement st(db_, sql);
        if (!st.ok()) return false;
    }
    // A write that changes nothing: fails when the file or its folder cannot be written.
    int version = 0;
    {
        SqlStatement st(db_, "PRAGMA user_version");
        if (st.next()) version = int(st.int64(0));
    }
    const std::string probe = "PRAGMA user_version=" + std::to_string(version);
    const int rc = sqlite3_exec(db_, probe.c_str(), nullptr, nullptr, nullptr);
    if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) openProblem_ = OpenProblem::busy;
    if (isDiskFull(db_, rc)) openProblem_ = OpenProblem::full;
    return rc == SQLITE_OK;
}
