// Removal, merge and reset on a connection of their own, with the backup written before them.
#include "store/bulk_change.h"

#include "store/sql_statement.h"

#include <QDir>
#include <QLocale>

#include <mutex>
#include <set>

#include <sqlite3.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// Pages copied per step of the backup: about 4 MB at the default page size.
constexpr int kPagesPerStep = 1024;
// How long the change waits for the tracker's short writes to end before it reports busy.
constexpr int kWaitForLockMs = 5000;
// Room kept free beyond the copy itself, for the tracker's next writes and the change's journal.
constexpr qint64 kHeadroom = 1024 * 1024;

// Temporary backups are hidden, carry the writing process's id, and never match "Backup before *.db".
const QString kPartialMark = QStringLiteral(".partial-");

QString inWords(int code) {
    switch (code & 0xff) {
    case SQLITE_FULL: return QStringLiteral("The disk is full");
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return QStringLiteral("The database is busy \u2013 try again");
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_CANTOPEN: return QStringLiteral("The database can't be written");
    default: return QString();
    }
}

QString errnoInWords(int error) {
    switch (error) {
    case ENOSPC:
    case EDQUOT: return QStringLiteral("The disk is full");
    case EACCES:
    case EPERM:
    case EROFS: return QStringLiteral("The data folder can't be written");
    default: return QString();
    }
}

// One connection, closed at the end of the scope.
struct Connection {
    sqlite3* db = nullptr;
    Connection() = default;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() {
        if (db) sqlite3_close_v2(db);
    }
    bool open(const QString& path, int flags) {
        return sqlite3_open_v2(path.toUtf8().constData(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK;
    }
};

bool plain(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

qint64 pragmaNumber(sqlite3* db, const char* sql) {
    SqlStatement st(db, sql);
    return st.next() ? st.int64(0) : -1;
}

// Removes a file and the companions SQLite may have left beside it.
void removeWithCompanions(const QString& path) {
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) ::unlink((path + QLatin1String(suffix)).toUtf8().constData());
}

// The temporary backups this process is writing now.
std::mutex& writingMutex() {
    static std::mutex m;
    return m;
}
std::set<QString>& writing() {
    static std::set<QString> paths;
    return paths;
}

// Marks a temporary backup as being written by this process while it lives.
struct Writing {
    QString path;
    explicit Writing(QString p) : path(std::move(p)) {
        std::lock_guard lock(writingMutex());
        writing().insert(path);
    }
    ~Writing() {
        std::lock_guard lock(writingMutex());
        writing().erase(path);
    }
    Writing(const Writing&) = delete;
    Writing& operator=(const Writing&) = delete;
};

}  // namespace

// Temporary backups whose writer is gone (killed midway) only take up room: they are removed,
// with the journal beside them. One that names a running process is left alone, whatever that
// process is; one that names this process is abandoned unless this process is writing it (its
// writer of an earlier run had the same id).
void BulkChange::removeAbandonedBackups(const QString& folder) {
    const QDir dir(folder);
    const QStringList names =
        dir.entryList({QStringLiteral(".Backup before *") + kPartialMark + QLatin1Char('*')}, QDir::Files | QDir::Hidden);
    const qint64 self = qint64(::getpid());
    for (const QString& name : names) {
        const qsizetype at = name.lastIndexOf(kPartialMark);
        const QString tail = name.mid(at + kPartialMark.size());
        const qsizetype dash = tail.indexOf(QLatin1Char('-'));
        // "<pid>", or "<pid>-journal" and the other companions SQLite may leave.
        const QString digits = dash < 0 ? tail : tail.left(dash);
        const QString companion = dash < 0 ? QString() : tail.mid(dash);
        if (!companion.isEmpty() && companion != QLatin1String("-journal") && companion != QLatin1String("-wal") &&
            companion != QLatin1String("-shm"))
            continue;
        bool number = false;
        const qint64 pid = digits.toLongLong(&number);
        if (!number || pid <= 0 || digits != QString::number(pid)) continue;
        const QString path = folder + QLatin1Char('/') + name;
        if (pid == self) {
            std::lock_guard lock(writingMutex());
            if (writing().count(path.chopped(companion.size()))) continue;
        } else if (::kill(pid_t(pid), 0) == 0 || errno != ESRCH) {
            continue;  // its writer may still be at work
        }
        ::unlink(path.toUtf8().constData());
    }
}

namespace {

bool syncPath(const QString& path, int flags) {
    const int fd = ::open(path.toUtf8().constData(), flags | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// Gives `from` the name `to`, never replacing a file of that name.
bool renameNoReplace(const QString& from, const QString& to) {
    const QByteArray a = from.toUtf8();
    const QByteArray b = to.toUtf8();
    if (::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without the flag: a second link, then the first one goes.
    if (::link(a.constData(), b.constData()) != 0) return false;
    ::unlink(a.constData());
    return true;
}

// The merge's statements on `db`; false as soon as one of them fails.
bool mergeStatements(sqlite3* db, const QString& project, const QString& target, double now) {
    for (const char* sql : {"UPDATE segments SET project=? WHERE project=?",
                            "UPDATE revisions SET project=? WHERE project=?",
                            "UPDATE extras SET project=? WHERE project=?"}) {
        if (!sqlExec(db, sql, {Val(target), Val(project)})) return false;
    }

    // Notes: the merged project's note is appended to the target's.
    QString merged;
    QString kept;
    {
        SqlStatement st(db, "SELECT text FROM notes WHERE project=?", {Val(project)});
        if (!st.ok()) return false;
        if (st.next()) merged = st.text(0);
    }
    {
        SqlStatement st(db, "SELECT text FROM notes WHERE project=?", {Val(target)});
        if (!st.ok()) return false;
        if (st.next()) kept = st.text(0);
    }
    if (!merged.trimmed().isEmpty()) {
        const QString text = kept.isEmpty() ? merged
                                            : kept + QStringLiteral("\n\n\u2014 From ") + project +
                                                  QStringLiteral(" \u2014\n") + merged;
        if (!sqlExec(db, "INSERT OR REPLACE INTO notes(project, text, updated) VALUES (?, ?, ?)",
                     {Val(target), Val(text), Val(now)}))
            return false;
    }
    if (!sqlExec(db, "DELETE FROM notes WHERE project=?", {Val(project)})) return false;

    if (!sqlExec(db, "INSERT OR IGNORE INTO projects(project, asked) VALUES (?, 1)", {Val(target)})) return false;

    bool hasRow = false;
    {
        SqlStatement st(db, "SELECT 1 FROM projects WHERE project=?", {Val(project)});
        if (!st.ok()) return false;
        hasRow = st.next();
    }
    if (hasRow) {
        // Every right-hand side sees the target's values from before the update.
        const char* fold =
            "UPDATE projects SET "
            "client_id = COALESCE(client_id, (SELECT client_id FROM projects WHERE project=?2)), "
            "pre_on = MAX(pre_on, (SELECT pre_on FROM projects WHERE project=?2)), "
            "pre_hours = CASE WHEN pre_hours > 0 THEN pre_hours "
            "ELSE (SELECT pre_hours FROM projects WHERE project=?2) END, "
            "pre_rate = CASE WHEN pre_rate > 0 THEN pre_rate "
            "ELSE (SELECT pre_rate FROM projects WHERE project=?2) END, "
            "film_by_day = CASE WHEN film_on = 1 THEN film_by_day "
            "ELSE (SELECT film_by_day FROM projects WHERE project=?2) END, "
            "film_on = MAX(film_on, (SELECT film_on FROM projects WHERE project=?2)), "
            "film_qty = film_qty + (SELECT film_qty FROM projects WHERE project=?2), "
            "film_rate = CASE WHEN film_rate > 0 THEN film_rate "
            "ELSE (SELECT film_rate FROM projects WHERE project=?2) END, "
            "post_on = MAX(post_on, (SELECT post_on FROM projects WHERE project=?2)) "
            "WHERE project=?1";
        if (!sqlExec(db, fold, {Val(target), Val(project)})) return false;
        if (!sqlExec(db, "DELETE FROM projects WHERE project=?", {Val(project)})) return false;
    }
    return true;
}

}  // namespace

qint64 BulkChange::neededFor(qint64 databaseBytes) { return databaseBytes + kHeadroom; }

void BulkChange::report(Step step, double fraction) {
    step_ = step;
    fraction_ = fraction;
    if (onProgress_) onProgress_(step, fraction);
}

bool BulkChange::run() noexcept {
    std::call_once(ran_, [this] {
        try {
            Connection conn;
            const auto fail = [&](const QString& why) {
                problem_ = why;
                if (conn.db && !sqlite3_get_autocommit(conn.db)) plain(conn.db, "ROLLBACK");
                return false;
            };
            ok_ = [&] {
                if (!conn.open(databasePath_, SQLITE_OPEN_READWRITE)) return fail(inWords(sqlite3_errcode(conn.db)));
                sqlite3_busy_timeout(conn.db, kWaitForLockMs);
                sqlite3_extended_result_codes(conn.db, 1);
                // From here to the commit no other connection writes: the backup is the data the
                // change starts from, and nothing is added between the two.
                if (!plain(conn.db, "BEGIN IMMEDIATE")) {
                    // Another connection held the write lock all along: nothing was tried.
                    busy_ = (sqlite3_errcode(conn.db) & 0xff) == SQLITE_BUSY;
                    return fail(inWords(sqlite3_errcode(conn.db)));
                }
                report(Step::backup, 0);

                const QString finalPath = folder_ + QLatin1Char('/') + fileName_;
                // The name is one path component inside the data folder, whatever the project is called.
                if (fileName_.contains(QLatin1Char('/')) || fileName_.contains(QChar(0))) return fail(QString());
                // An existing backup is never overwritten (a second one within the same second).
                struct stat existing {};
                if (::lstat(finalPath.toUtf8().constData(), &existing) == 0) return fail(QString());

                const qint64 pages = pragmaNumber(conn.db, "PRAGMA page_count");
                const qint64 pageSize = pragmaNumber(conn.db, "PRAGMA page_size");
                if (pages < 0 || pageSize <= 0) return fail(inWords(sqlite3_errcode(conn.db)));
                const qint64 needed = neededFor(pages * pageSize);
                struct statvfs space {};
                if (::statvfs(folder_.toUtf8().constData(), &space) == 0 &&
                    qint64(space.f_bavail) * qint64(space.f_frsize) < needed) {
                    return fail(QStringLiteral("Not enough free space for a backup (%1 needed)")
                                    .arg(QLocale::c().formattedDataSize(needed, 1, QLocale::DataSizeSIFormat)));
                }

                removeAbandonedBackups(folder_);
                const QString partial = folder_ + QStringLiteral("/.") + fileName_ + kPartialMark +
                                        QString::number(qint64(::getpid()));
                const Writing mark(partial);
                // The copy is as private as the database: the file is made with its mode, whatever the umask.
                struct stat source {};
                const mode_t mode =
                    ::stat(databasePath_.toUtf8().constData(), &source) == 0 ? (source.st_mode & 0777) : 0600;
                {
                    const int fd = ::open(partial.toUtf8().constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
                    if (fd < 0) return fail(errnoInWords(errno));
                    const bool chmodOk = ::fchmod(fd, mode) == 0;
                    ::close(fd);
                    if (!chmodOk) {
                        removeWithCompanions(partial);
                        return fail(errnoInWords(errno));
                    }
                }
                const auto failWithPartial = [&](const QString& why) {
                    removeWithCompanions(partial);
                    return fail(why);
                };

                // The copy, page by page, read on a second connection: a connection that holds the
                // write lock cannot be the source of a backup. Its snapshot is the one the change
                // starts from, as nothing can be committed while the lock is held.
                {
                    Connection reader;
                    Connection copy;
                    if (!reader.open(databasePath_, SQLITE_OPEN_READONLY))
                        return failWithPartial(inWords(sqlite3_errcode(reader.db)));
                    sqlite3_busy_timeout(reader.db, kWaitForLockMs);
                    if (!copy.open(partial, SQLITE_OPEN_READWRITE)) return failWithPartial(inWords(sqlite3_errcode(copy.db)));
                    sqlite3_backup* backup = sqlite3_backup_init(copy.db, "main", reader.db, "main");
                    if (!backup) return failWithPartial(inWords(sqlite3_errcode(copy.db)));
                    int rc = SQLITE_OK;
                    while ((rc = sqlite3_backup_step(backup, kPagesPerStep)) == SQLITE_OK) {
                        const int total = sqlite3_backup_pagecount(backup);
                        report(Step::backup, total > 0 ? 1.0 - double(sqlite3_backup_remaining(backup)) / total : 1.0);
                    }
                    sqlite3_backup_finish(backup);
                    if (rc != SQLITE_DONE) return failWithPartial(inWords(rc));
                }
                // Checked as it lies in the file, on a connection of its own. The database writes
                // ahead into a log; the copy is made to stand alone in its one file.
                {
                    Connection check;
                    if (!check.open(partial, SQLITE_OPEN_READWRITE)) return failWithPartial(inWords(sqlite3_errcode(check.db)));
                    {
                        SqlStatement mode(check.db, "PRAGMA journal_mode=DELETE");
                        if (!mode.next() || mode.text(0) != QLatin1String("delete"))
                            return failWithPartial(inWords(sqlite3_errcode(check.db)));
                    }
                    SqlStatement st(check.db, "PRAGMA quick_check");
                    if (!st.next() || st.text(0) != QLatin1String("ok")) return failWithPartial(inWords(sqlite3_errcode(check.db)));
                }
                // Durable before it has its name: a power cut never leaves a backup that is not whole.
                if (!syncPath(partial, O_RDONLY)) return failWithPartial(errnoInWords(errno));
                if (!renameNoReplace(partial, finalPath)) return failWithPartial(errnoInWords(errno));
                syncPath(folder_, O_RDONLY | O_DIRECTORY);
                backupWritten_ = true;
                report(Step::backup, 1);

                // The change, all of it or none.
                report(Step::change, 0);
                const auto failAfterBackup = [&](const QString& why) {
                    // Nothing was changed: the backup would only take up room.
                    fail(why);
                    ::unlink(finalPath.toUtf8().constData());
                    syncPath(folder_, O_RDONLY | O_DIRECTORY);
                    return false;
                };
                bool changed = true;
                switch (kind_) {
                case Kind::reset: {
                    const char* const statements[] = {"DELETE FROM segments", "DELETE FROM revisions",
                                                      "DELETE FROM notes", "DELETE FROM projects",
                                                      "DELETE FROM extras"};
                    int done = 0;
                    for (const char* sql : statements) {
                        if (!(changed = sqlExec(conn.db, sql))) break;
                        report(Step::change, double(++done) / std::size(statements));
                    }
                    break;
                }
                case Kind::remove: {
                    const char* const statements[] = {"DELETE FROM segments WHERE project=?",
                                                      "DELETE FROM revisions WHERE project=?",
                                                      "DELETE FROM notes WHERE project=?",
                                                      "DELETE FROM extras WHERE project=?"};
                    int done = 0;
                    for (const char* sql : statements) {
                        if (!(changed = sqlExec(conn.db, sql, {Val(project_)}))) break;
                        report(Step::change, double(++done) / (std::size(statements) + 1));
                    }
                    if (changed && ignore_) {
                        changed = sqlExec(conn.db, "INSERT OR IGNORE INTO projects(project, asked) VALUES (?, 1)",
                                          {Val(project_)}) &&
                                  sqlExec(conn.db,
                                          "UPDATE projects SET ignored=1, asked=1, budget_hours=0, rate=0, "
                                          "client_id=NULL, completed_at=NULL, pre_on=0, film_on=0 WHERE project=?",
                                          {Val(project_)});
                    } else if (changed) {
                        changed = sqlExec(conn.db, "DELETE FROM projects WHERE project=?", {Val(project_)});
                    }
                    break;
                }
                case Kind::merge: changed = mergeStatements(conn.db, project_, target_, now_); break;
                }
                if (!changed) return failAfterBackup(inWords(sqlite3_errcode(conn.db)));
                if (!plain(conn.db, "COMMIT")) return failAfterBackup(inWords(sqlite3_errcode(conn.db)));
                backup_ = finalPath;
                return true;
            }();
        } catch (...) {
            ok_ = false;
            backup_.reset();
        }
        report(Step::done, 1);
    });
    return ok_;
}
