// Removal of a project, merging two projects and the reset, each after a backup (bulk_change.cpp).
#include "store/store.h"

#include "foundation/data_directory.h"
#include "foundation/text_helpers.h"
#include "store/bulk_change.h"

#include <QDateTime>

namespace {

std::optional<QString> runHere(const std::shared_ptr<BulkChange>& change, QString* problem) {
    if (problem) problem->clear();
    if (!change) return std::nullopt;
    change->run();
    if (problem) *problem = change->problem();
    return change->backup();
}

}  // namespace

std::shared_ptr<BulkChange> Store::bulkChangeLocked(int kind, const QString& prefix) {
    if (!db_ || pendingCheck_) return nullptr;  // nothing is written before the page check has passed
    const QString stamp =
        QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(now() * 1000.0), Qt::LocalTime)
            .toString(QStringLiteral("yyyy-MM-dd HHmmss"));
    return std::shared_ptr<BulkChange>(
        new BulkChange(BulkChange::Kind(kind), path_, dataDirectory(), prefix + stamp + QStringLiteral(".db")));
}

std::shared_ptr<BulkChange> Store::removeChange(const QString& project, bool ignore) {
    std::lock_guard lock(mutex_);
    auto change = bulkChangeLocked(int(BulkChange::Kind::remove),
                                   QStringLiteral("Backup before removing ") + safeFileName(project) + QLatin1Char(' '));
    if (!change) return nullptr;
    change->project_ = project;
    change->ignore_ = ignore;
    return change;
}

std::shared_ptr<BulkChange> Store::mergeChange(const QString& project, const QString& target) {
    std::lock_guard lock(mutex_);
    // Merging a project into itself would delete its own row and note.
    if (project == target) return nullptr;
    auto change = bulkChangeLocked(int(BulkChange::Kind::merge),
                                   QStringLiteral("Backup before merging ") + safeFileName(project) + QLatin1Char(' '));
    if (!change) return nullptr;
    change->project_ = project;
    change->target_ = target;
    change->now_ = now();
    return change;
}

std::shared_ptr<BulkChange> Store::resetChange() {
    std::lock_guard lock(mutex_);
    return bulkChangeLocked(int(BulkChange::Kind::reset), QStringLiteral("Backup before reset "));
}

// The change runs on a connection of its own: the store sees its commit as another connection's
// and drops what it keeps on its next read.
std::optional<QString> Store::removeProject(const QString& project, bool ignore, QString* problem) {
    return runHere(removeChange(project, ignore), problem);
}

std::optional<QString> Store::mergeProject(const QString& project, const QString& target, QString* problem) {
    return runHere(mergeChange(project, target), problem);
}

std::optional<QString> Store::resetAll(QString* problem) { return runHere(resetChange(), problem); }
