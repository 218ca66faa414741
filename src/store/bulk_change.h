#pragma once

// A removal, merge or reset of the whole store's data, with the backup copy written before it.
//
// Made by the Store (removeChange, mergeChange, resetChange), it runs on a connection of its own
// and never touches the store that made it, so it may run on any thread while the store goes on
// answering reads. It holds the database's write lock from before the backup to the commit: the
// backup is exactly the data the change starts from, and every other write meanwhile is refused
// as busy. The change is one transaction: all of it is stored, or none of it.
//
// The backup is written under a temporary name in the data folder, checked, made durable and
// only then given its final name; a failed or refused backup leaves no file behind.

#include <QString>

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>

class BulkChange {
public:
    enum class Step { waiting, backup, change, done };

    // Runs once, on any thread; throws nothing. True when the backup was written and the change
    // committed; false when nothing was changed (then no backup is left either).
    bool run() noexcept;

    // What run() is doing now, from any thread; during the backup, the share of it written (0...1).
    Step step() const { return step_.load(); }
    double fraction() const { return fraction_.load(); }
    // Called on run()'s thread as it moves on: after every piece of the backup and after each
    // statement of the change. Set it before run().
    void setOnProgress(std::function<void(Step, double)> onProgress) { onProgress_ = std::move(onProgress); }

    // After run(): the backup's path (none when nothing was changed), and why nothing was, in
    // words ("" when there is nothing more to say than that it failed).
    const std::optional<QString>& backup() const { return backup_; }
    const QString& problem() const { return problem_; }
    // After run(): whether the backup was written whole, also when the change then failed
    // (and the backup, of data left unchanged, was removed again).
    bool backupWritten() const { return backupWritten_; }

    // After run(): another program held the database's write lock for as long as the change
    // waited for it, so neither the backup nor the change was begun.
    bool busy() const { return busy_; }

    // Removes the temporary backups in `folder` left by a process that is gone (killed while it
    // wrote one), with their journals; never one whose process still runs.
    static void removeAbandonedBackups(const QString& folder);

    // The backup's final file name and the change it comes before.
    const QString& fileName() const { return fileName_; }
    enum class Kind { remove, merge, reset };
    Kind kind() const { return kind_; }
    const QString& project() const { return project_; }
    const QString& target() const { return target_; }

    // Bytes a backup of a database of `databaseBytes` needs free before it is started: the copy,
    // and room for the tracker's writes and the change's journal afterwards.
    static qint64 neededFor(qint64 databaseBytes);

private:
    friend class Store;
    BulkChange(Kind kind, QString databasePath, QString folder, QString fileName)
        : kind_(kind), databasePath_(std::move(databasePath)), folder_(std::move(folder)),
          fileName_(std::move(fileName)) {}

    void report(Step step, double fraction);

    Kind kind_;
    QString databasePath_;
    QString folder_;
    QString fileName_;
    QString project_;
    QString target_;
    bool ignore_ = false;
    double now_ = 0;  // the instant a merged note is stamped with

    std::function<void(Step, double)> onProgress_;
    std::atomic<Step> step_{Step::waiting};
    std::atomic<double> fraction_{0};
    std::once_flag ran_;
    bool ok_ = false;
    std::optional<QString> backup_;
    QString problem_;
    bool backupWritten_ = false;
    bool busy_ = false;
};
