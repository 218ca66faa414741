// Backups before bulk changes, removal of a project, merging two projects and the reset.
#include "store/store.h"

#include "foundation/data_directory.h"
#include "foundation/text_helpers.h"
#include "store/sql_statement.h"

#include <QDateTime>

#include <sqlite3.h>

std::optional<QString> Store::backupLocked(const QString& prefix) {
    if (!db_) return std::nullopt;
    const QString stamp =
        QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(now() * 1000.0), Qt::LocalTime)
            .toString(QStringLiteral("yyyy-MM-dd HHmmss"));
    const QString name = prefix + stamp + QStringLiteral(".db");
    // The name is one path component inside the data folder, whatever the project is called.
    if (name.contains(QLatin1Char('/')) || name.contains(QChar(0))) return std::nullopt;
    const QString path = dataDirectory() + QLatin1Char('/') + name;
    // The path is bound, never written into the statement. SQLite refuses to write into a file
    // that exists and is not empty, so an existing backup is never overwritten.
    if (!sqlExec(db_, "VACUUM INTO ?", {Val(path)})) return std::nullopt;
    return path;
}

std::optional<QString> Store::removeProject(const QString& project, bool ignore) {
    std::lock_guard lock(mutex_);
    const auto backup =
        backupLocked(QStringLiteral("Backup before removing ") + safeFileName(project) + QLatin1Char(' '));
    if (!backup) return std::nullopt;

    sqlExec(db_, "DELETE FROM segments WHERE project=?", {Val(project)});
    sqlExec(db_, "DELETE FROM revisions WHERE project=?", {Val(project)});
    sqlExec(db_, "DELETE FROM notes WHERE project=?", {Val(project)});
    sqlExec(db_, "DELETE FROM extras WHERE project=?", {Val(project)});
    if (ignore) {
        ensureProjectLocked(project);
        sqlExec(db_,
                "UPDATE projects SET ignored=1, asked=1, budget_hours=0, rate=0, client_id=NULL, "
                "completed_at=NULL, pre_on=0, film_on=0 WHERE project=?",
                {Val(project)});
    } else {
        sqlExec(db_, "DELETE FROM projects WHERE project=?", {Val(project)});
    }
    return backup;
}

bool Store::mergeStatementsLocked(const QString& project, const QString& target) {
    for (const char* sql : {"UPDATE segments SET project=? WHERE project=?",
                            "UPDATE revisions SET project=? WHERE project=?",
                            "UPDATE extras SET project=? WHERE project=?"}) {
        if (!sqlExec(db_, sql, {Val(target), Val(project)})) return false;
    }

    // Notes: the merged project's note is appended to the target's.
    QString merged;
    QString kept;
    {
        SqlStatement st(db_, "SELECT text FROM notes WHERE project=?", {Val(project)});
        if (!st.ok()) return false;
        if (st.next()) merged = st.text(0);
    }
    {
        SqlStatement st(db_, "SELECT text FROM notes WHERE project=?", {Val(target)});
        if (!st.ok()) return false;
        if (st.next()) kept = st.text(0);
    }
    if (!merged.trimmed().isEmpty()) {
        const QString text = kept.isEmpty() ? merged
                                            : kept + QStringLiteral("\n\n\u2014 From ") + project +
                                                  QStringLiteral(" \u2014\n") + merged;
        if (!sqlExec(db_, "INSERT OR REPLACE INTO notes(project, text, updated) VALUES (?, ?, ?)",
                     {Val(target), Val(text), Val(now())}))
            return false;
    }
    if (!sqlExec(db_, "DELETE FROM notes WHERE project=?", {Val(project)})) return false;

    if (!sqlExec(db_, "INSERT OR IGNORE INTO projects(project, asked) VALUES (?, 1)", {Val(target)}))
        return false;

    bool hasRow = false;
    {
        SqlStatement st(db_, "SELECT 1 FROM projects WHERE project=?", {Val(project)});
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
        if (!sqlExec(db_, fold, {Val(target), Val(project)})) return false;
        if (!sqlExec(db_, "DELETE FROM projects WHERE project=?", {Val(project)})) return false;
    }
    return true;
}

std::optional<QString> Store::mergeProject(const QString& project, const QString& target) {
    std::lock_guard lock(mutex_);
    // Merging a project into itself would delete its own row and note.
    if (project == target) return std::nullopt;
    const auto backup =
        backupLocked(QStringLiteral("Backup before merging ") + safeFileName(project) + QLatin1Char(' '));
    if (!backup) return std::nullopt;

    if (sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) return std::nullopt;
    // Rows change their project here, which the tallies cannot follow row by row.
    dropTalliesLocked();
    if (!mergeStatementsLocked(project, target) ||
        sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        // All or nothing: both projects stay exactly as they were, and no transaction is left open.
        if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        return std::nullopt;
    }
    return backup;
}

std::optional<QString> Store::resetAll() {
    std::lock_guard lock(mutex_);
    const auto backup = backupLocked(QStringLiteral("Backup before reset "));
    if (!backup) return std::nullopt;
    for (const char* sql : {"DELETE FROM segments", "DELETE FROM revisions", "DELETE FROM notes",
                            "DELETE FROM projects", "DELETE FROM extras"}) {
        sqlExec(db_, sql);
    }
    // Emptying a whole table bypasses SQLite's update hook.
    dropTalliesLocked();
    projectRows_.reset();
    extraAmounts_.reset();
    return backup;
}
