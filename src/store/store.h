#pragma once

// The one owner of the application's SQLite database "tracker.db".
//
// Every public operation holds the store's lock (mutex_) for its whole run, so the main thread's
// reads and the tracker thread's writes never overlap on the one connection. Composite operations
// call the private ...Locked helpers, which assume the lock is already held; a public operation
// must never be called while the lock is held (it would wait for itself).
//
// A read that fails comes back empty. Every write reports its outcome as a WriteProblem (none
// when it was stored); a write of several statements runs in one transaction, so a refused
// write changes nothing. isUsable() is false when the database could not be opened (folder
// missing or read-only, file not a database or of an incompatible layout); such a store keeps
// nothing, answers every read empty and refuses every write, so the shell can tell the user.

#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "foundation/category.h"
#include "store/cost_model.h"
#include "store/records.h"

struct sqlite3;
struct sqlite3_stmt;
class BulkChange;
class SqlStatement;
class TallyCount;

// Seconds per task, and per project and task.
using CategorySeconds = std::map<Category, double>;
using ProjectSeconds = std::map<QString, CategorySeconds>;

class Store {
public:
    // The database "tracker.db" in dataDirectory().
    Store();
    // The database at `path` (created when missing; an empty path means defaultPath()).
    // Billing rounding and the one-time fill of the projects table apply only when the path
    // ends with "/tracker.db".
    explicit Store(const QString& path);
    // With `checkPagesLater`, the same, leaving the page check (a read of every page of the
    // file) to a PageCheck run later on any thread, when the file opens with nothing to change: the store then reads at
    // once and refuses every write as busy, touching nothing in the file, until finishCheck()
    // has the check's answer. A file that needs a change to open (new, older, or one that fails
    // a cheap check) is checked at once, as the plain constructor does.
    Store(const QString& path, bool checkPagesLater);
    ~Store();

    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // A store reading the same file on a read-only connection of its own, for a long read on
    // another thread (an export) that must not hold this store's lock: the same clock and
    // billing, none of the opening checks, and no tallies (its totals come from the rows). Null
    // when this store is not usable or the file does not open. One thread at a time uses it.
    std::unique_ptr<Store> readCopy() const;

    // dataDirectory() + "/tracker.db".
    static QString defaultPath();

    // False when the database could not be opened or is not one this program can use.
    bool isUsable() const;

    // Why the database is not usable. A damaged or foreign file is left exactly as it was; a
    // database another program holds locked, or one on a full disk, can be tried again with
    // reopen().
    enum class OpenProblem { none, cannotOpen, damaged, foreign, busy, full };
    OpenProblem openProblem() const;
    // Opens the database again when it is not usable (after the user closed the program that
    // held it); true when it is usable now.
    bool reopen();
    // The page check a store opened with checkPagesLater still owes (none when it was checked at
    // opening, or could not be used). Made once; run() it on any thread, then finishCheck().
    class PageCheck;
    std::shared_ptr<PageCheck> pendingCheck() const;
    // True while the page check is owed: the file is read but not written.
    bool checkPending() const;
    // Takes the check's answer: with none the opening completes and writes are taken from now
    // on; otherwise the connection closes and the store is not usable, its openProblem() the
    // answer, exactly as when the check ran at opening (reopen() then checks again at once).
    // A check that was cancelled, or another store's, changes nothing.
    OpenProblem finishCheck(const PageCheck& check);
    // The newest "Backup before …" file in the data folder that opens and passes the page check,
    // or none.
    static std::optional<QString> newestBackup();

    // How a write went: done, refused for the moment because another connection holds the
    // database, refused because the disk (or the file's size limit) is full, or refused for
    // another reason (a read-only file, a store that is not usable), or refused because it
    // would store time before 1970, which no total counts. Nothing was written unless it is none.
    enum class WriteProblem { none, busy, full, failed, beforeEpoch };
    // The reason in words for the user ("The disk is full", …); empty for none.
    static QString problemText(WriteProblem problem);
    // How long a statement waits for another connection's lock before it gives up: short, so
    // the main thread never waits longer than about a frame. The tracker retries on its ticks.
    static constexpr int busyWaitMs = 12;
    // How long opening waits for another program's lock before it reports the database busy.
    static constexpr int openWaitMs = 3000;
    const QString& path() const { return path_; }
    // True when the path ends with "/tracker.db": only then are billing factors applied.
    bool rounds() const { return rounds_; }

    // The clock used for instants the store writes itself (a project created by hand, backup
    // stamps). Defaults to the system clock; tests inject their own. Set it before the store is
    // shared between threads; now() takes no lock, so the store's own files may call it.
    void setClock(std::function<double()> clock);
    double now() const;

    // ---- segments and time totals ----
    // Windows are half-open [from, to): a row belongs when end > from and start < to, and counts
    // with its part inside the window.

    // Inserts a tracked row; its id, or no value when no row was inserted.
    std::optional<qint64> insertSegment(const QString& project, Category category, double start, double end,
                                        WriteProblem* problem = nullptr);
    WriteProblem updateEnd(qint64 id, double end);
    // Sets the end and the end reason (NULL when absent).
    WriteProblem closeSegment(qint64 id, double end, const std::optional<QString>& reason);
    WriteProblem deleteSegment(qint64 id);
    // Deletes a tracked row only (manual = 0) and only while it is still the one written for
    // that project at that start: its id may since name another row.
    WriteProblem deleteTrackedSegment(qint64 id, const QString& project, double start);

    // Tests: runs one statement on the store's own connection (a page limit to make the disk
    // "full"); true when it succeeded.
    bool execForTesting(const char* sql);

    ProjectSeconds totals(double from, double to);
    // totals(from, to) of each window, the same sums, from one read of the rows that any of them
    // takes (store_windows.cpp): for a few windows close together, such as a period, the one it
    // is compared with and its chart's columns.
    std::vector<ProjectSeconds> windowTotals(const std::vector<std::pair<double, double>>& windows);
    // Per project, the latest end of its rows.
    std::map<QString, double> lastEdited();
    // One project's entry of lastEdited(); none when it has no rows.
    std::optional<double> lastEdit(const QString& project);
    // The project's last edit as of `to`: the latest end of its rows begun before `to`, an end
    // after it counting as `to` (a row not begun yet is planned, not edited); none without such a row.
    std::optional<double> lastEditBefore(const QString& project, double to);
    CategorySeconds projectTotals(const QString& project, double from, double to);
    // projectTotals for each window, the same sums, read in one pass over the project's rows
    // when the windows are in order and do not overlap (each window read on its own otherwise).
    std::vector<CategorySeconds> projectWindowTotals(const QString& project,
                                                     const std::vector<std::pair<double, double>>& windows);
    // Starts of the local days on which any of `projects` has time inside the window.
    std::set<double> workedDays(const std::set<QString>& projects, double from, double to);
    // Reads ahead what workedDays needs of a long window (one holding every row of a project):
    // the days of each project's whole history, kept until its rows change. Stops once about
    // `rows` rows were read; true when every project's days are kept (or cannot be).
    bool keepWorkedDays(const std::set<QString>& projects, std::size_t rows);
    // Whether workedDays(projects, from, to) holds the local day starting at `day`, reading only
    // the rows that reach into that day.
    bool workedOn(const std::set<QString>& projects, double from, double to, double day);
    // Per local day start, the project's seconds on that day before `to` (rows split at local
    // midnight).
    std::map<double, double> projectDayTotals(const QString& project, double to = 1e12);
    // The project's rows overlapping the window, start ascending; reason is never read here.
    std::vector<SegmentRow> projectSegments(const QString& project, double from, double to);
    // Starts of the local days the project has time on, ascending, without repeats.
    std::vector<double> projectDays(const QString& project);
    // Per project, the earliest start of its rows.
    std::map<QString, double> firstSeen();
    // Every row overlapping the window, start ascending, with its end reason.
    std::vector<SegmentRow> segments(double from, double to);
    // The stretches of the window that no row of any project covers, in order.
    std::vector<std::pair<double, double>> uncountedSpans(double from, double to);

    // ---- projects ----
    std::optional<ProjectInfo> projectInfo(const QString& project);
    // Just the two columns that decide whether the tracker may count on a project, read from its
    // row alone (no billing, no extras); no value when the project has no row. The same values
    // as projectInfo's completedAt and ignored, at a fraction of its cost, for the tracker's tick.
    struct TrackingFlags {
        std::optional<double> completedAt;
        bool ignored = false;
        bool operator==(const TrackingFlags&) const = default;
    };
    std::optional<TrackingFlags> trackingFlags(const QString& project);
    // One entry per projects row; three statements whatever the number of projects.
    std::map<QString, ProjectInfo> allProjectInfo();
    // The same rows with their billing factors left at 1, for a caller that rebills them
    // from seconds of its own anyway.
    std::map<QString, ProjectInfo> projectRecords();
    // Apply the billing factors to infos the caller already holds (nothing unless rounds()).
    // They take no lock and touch no table.
    void rebill(std::optional<ProjectInfo>& one, const CategorySeconds& from) const;
    void rebill(std::map<QString, ProjectInfo>& infos, const ProjectSeconds& from) const;
    // Projects removed from tracking, ordered with ASCII case folded.
    QStringList ignoredProjects();
    // Every project the user can pick, ordered case-insensitively.
    QStringList projectNames();

    // True when a new row (asked = 0) was added; false also when the row was there already,
    // which `problem` (none then) tells apart from a refused write.
    bool registerProject(const QString& name, WriteProblem* problem = nullptr);
    // True when a new row (asked = 1, created now) was added; as registerProject.
    bool createProjectByHand(const QString& name, WriteProblem* problem = nullptr);
    // Ensures the row, tracks it again and sets the client only where none is set.
    WriteProblem createProject(const QString& name, std::optional<qint64> clientID);
    WriteProblem setBudget(const QString& name, double hours, double rate, int warned);
    // The setters below insert the row first when it is missing (asked = 1).
    WriteProblem setPhases(const QString& name, const PhaseQuote& quote);
    WriteProblem setRoundMode(const QString& name, int mode);
    WriteProblem setProjectClient(const QString& name, std::optional<qint64> clientID);
    WriteProblem setCompleted(const QString& name, std::optional<double> at);
    WriteProblem setInvoiced(const QString& name, std::optional<double> at);
    WriteProblem setPaid(const QString& name, std::optional<double> at);
    WriteProblem setIgnored(const QString& name, bool ignored);
    // Hours limited to 0...24.
    WriteProblem setProjectDayHours(const QString& name, double hours);
    // These three change an existing row only; a missing row stays missing.
    WriteProblem markAsked(const QString& name);
    WriteProblem setOverAt(const QString& name, std::optional<double> at);
    WriteProblem setWarned(const QString& name, int level);

    // What the project details sheet saves, in one write (all of it or none).
    struct ProjectDetails {
        std::optional<qint64> clientID;
        PhaseQuote phases;
        int roundMode = -1;
        double dayHours = 0;  // limited to 0...24 as setProjectDayHours does
        double rate = 0;
        // The warned level to keep; none re-arms the budget warning (warned 0) and clears the
        // over-budget mark.
        std::optional<int> keepWarned;
        // Filming days logged with a project created by this save (ignored otherwise).
        struct ShootDay {
            double start = 0;
            double end = 0;
            std::optional<double> days;
        };
        std::vector<ShootDay> shootDays;
        double filmRate = 0;
    };
    // Stores the details; with `create`, the project's row is added first (asked, created now),
    // and a name that has a row already saves nothing (`created` false, problem none).
    WriteProblem saveProjectDetails(const QString& name, bool create, const ProjectDetails& details,
                                    bool* created = nullptr);

    // ---- clients and retainers ----
    // Every client, ordered by name with ASCII case folded.
    std::vector<Client> clients();
    // The id of the client of that (tidied) name, adding it when new; no value for an empty name.
    // `problem` tells why no id came back (failed for an empty name).
    std::optional<qint64> addClient(const QString& name, double rate, WriteProblem* problem = nullptr);
    // Writes the retainer and switches it on; no value only switches it off.
    WriteProblem setRetainer(qint64 clientID, const std::optional<Retainer>& retainer);
    // Name and rate, then the shoot-day rules when given (day hours limited to 1...24); an
    // empty name is refused (failed).
    WriteProblem updateClient(qint64 clientID, const QString& name, double rate,
                              const std::optional<ShootRules>& shoot);
    // The client editor's save in one write: a new client (none) or the client's name and
    // rate, its shoot-day rules when given and its retainer; the client's id, or none with the
    // reason in `problem`.
    std::optional<qint64> saveClient(std::optional<qint64> clientID, const QString& name, double rate,
                                     const std::optional<ShootRules>& shoot, const std::optional<Retainer>& retainer,
                                     WriteProblem* problem = nullptr);
    // Clears the client from its projects, then deletes it.
    WriteProblem deleteClient(qint64 clientID);

    // ---- hand-added entries, revisions, notes, extras, backups, CSV (store_*.cpp) ----
    // Hand-added entries and film days (store_manual.cpp). The writes touch hand-added rows
    // only: the id of tracked time changes nothing. A row that would start before 1970 is
    // refused (beforeEpoch): no total counts time before it.

    // Inserts one hand-added row; its id, or no value when no row was added (`problem` says why).
    std::optional<qint64> addManual(const QString& project, Category category, double start, double end,
                                    const QString& note, double rate, bool byDay,
                                    std::optional<double> days, WriteProblem* problem = nullptr);
    // Billed days of a hand-added row (NULL for none: derived from its length).
    WriteProblem setBilledDays(qint64 id, std::optional<double> days);
    // A hand-added filming row billed by the day (one day) or by the hour (no days).
    WriteProblem setFilmBilling(qint64 id, bool byDay);
    // The project's hand-added rows, newest start first.
    std::vector<ManualEntry> manualEntries(const QString& project);
    // Moves a hand-added row; the note is kept when none is given.
    WriteProblem updateManual(qint64 id, double start, double end, const std::optional<QString>& note);
    WriteProblem deleteManual(qint64 id);
    // Per project, the filming days billed by the day inside the window (prorated at its edges).
    std::map<QString, double> filmDays(double from, double to);
    // All filming days billed by the day of one project.
    double projectFilmDays(const QString& project);
    // Per project, the money of entries with a rate of their own inside the window.
    std::map<QString, double> entryEarnings(double from, double to);
    // Per project, its filming entries billed by the day inside the window, for billedFilmDays.
    std::map<QString, ByDayFilming> byDayFilming(double from, double to);
    // The same of one project (its entry, when it has one).
    std::map<QString, ByDayFilming> byDayFilming(double from, double to, const QString& project);
    // The same over all time before `to`, of one project (none when it has no such entry there).
    std::optional<ByDayFilming> projectByDayFilming(const QString& project, double to = 1e12);
    // Per project, the hand-added time inside the window that has a rate of its own (what
    // entryEarnings prices).
    std::map<QString, PricedEntryTime> pricedEntryTime(double from, double to);
    // The same of one project, summed in the same order.
    std::map<QString, PricedEntryTime> pricedEntryTime(double from, double to, const QString& project);
    // The project's time inside the retainer's term and the window [from, to).
    RetainerCover retainerCover(const QString& project, const Retainer& retainer, double from, double to);

    // The one price of a project over its time before `to` (now + 1 s: a day not begun yet is
    // planned, not worked): its own record billed over that time, its client's retainer term,
    // its entries' own rates and its shoot days (projectPrice, cost_model.h). The project page,
    // the client page, the statistics, the PDF and the CSV all show this.
    struct ProjectPrice {
        CategorySeconds cats;              // seconds per task before `to`
        std::optional<ProjectInfo> info;   // its own record, billed over cats
        double filmDays = 0;               // billedFilmDays before `to`
        ProjectCost cost;
    };
    ProjectPrice projectPrice(const QString& project, double to);
    // projectPrice(project, to).cost of each of `projects`, the entries' rates, the by-day
    // filming and the retainers read once for all (store_charges.cpp), with the latest instant
    // of the project's rows and extras: while it lies before `to`, the cost is the same for any
    // later `to`.
    struct ProjectCharge {
        ProjectCost cost;
        double latest = 0;
    };
    std::map<QString, ProjectCharge> projectCharges(const std::vector<QString>& projects, double to);

    // Revisions (store_revisions.cpp). Numbers follow the start order after every move and
    // delete; adding appends the next number without renumbering.
    std::vector<Revision> revisions(const QString& project);
    WriteProblem addRevision(const QString& project, const QString& name, double at);
    WriteProblem moveRevision(qint64 id, double to);
    WriteProblem renameRevision(qint64 id, const QString& name);
    WriteProblem deleteRevision(qint64 id);
    // The original cut first, then one per revision: post-production seconds per task.
    std::vector<RevisionStat> revisionStats(const QString& project);

    // Notes, break notes and extras (store_notes.cpp).
    // The project's note, "" when it has none.
    QString note(const QString& project);
    // Tidied by tidyNote (2,000 characters, line feeds and tabs kept); a blank text removes the
    // note.
    WriteProblem setNote(const QString& project, const QString& text);
    std::set<QString> notedProjects();
    // Break notes keyed by the break's start in whole minutes since 1970, from the minute of
    // `from` to the minute of `to`, both included.
    std::map<qint64, QString> breakNotes(double from, double to);
    // A blank note removes the minute's note.
    WriteProblem setBreakNote(double start, const QString& note);
    // Newest date first; on the same date the highest id first.
    std::vector<Extra> extras(const QString& project);
    // id 0 or less: a new extra (its project's row is ensured first); otherwise an update of
    // that row, whose project never changes.
    WriteProblem saveExtra(const Extra& extra);
    WriteProblem deleteExtra(qint64 id);
    // Per project, the sum of the extras dated in [from, to).
    std::map<QString, double> extraTotals(double from, double to);

    // Backups, removal, merging and reset (store_backup.cpp, bulk_change.h). Each first writes a
    // full copy of the database into dataDirectory() and returns its path; no value means the
    // copy could not be written or the change could not be completed, and nothing was changed
    // (`problem` then says why in words, or is empty when there is nothing more to say).
    // Each change is one transaction. These run the change on the calling thread; the
    // ...Change() forms make it for another thread (none when the store is not usable).
    std::optional<QString> removeProject(const QString& project, bool ignore, QString* problem = nullptr);
    // `project` disappears into `target`. Merging a project into itself is refused.
    std::optional<QString> mergeProject(const QString& project, const QString& target, QString* problem = nullptr);
    // Every segment, revision, note, projects row and extra; clients and break notes stay.
    std::optional<QString> resetAll(QString* problem = nullptr);
    std::shared_ptr<BulkChange> removeChange(const QString& project, bool ignore);
    std::shared_ptr<BulkChange> mergeChange(const QString& project, const QString& target);
    std::shared_ptr<BulkChange> resetChange();

    // The CSV time log of one project (store_csv.cpp): UTF-8 with a byte-order mark, ";"
    // between fields, CR LF after every line; csv() is its text.
    QByteArray csvBytes(const QString& project);
    QString csv(const QString& project);

    // Raised by every change through this store and by every commit of another connection it
    // has seen since: while it stays the same, every read with the same window gives the same.
    quint64 changeStamp();
    // The latest segment end and extra date; windows that end at the clock's present read the
    // same as it moves on only once it has passed this instant.
    double latestInstant();
    // Whether what the rows and extras give windows that end at the clock reads the same from
    // clock t until `until`: no row runs at t (each one begun by t + 1 ended before t) and no
    // extra falls within that second, and `until` is the first instant after t + 1 at which a
    // planned row begins or an extra falls (infinity when none lies ahead). With `except`, that
    // project's rows are left out.
    struct Settled {
        bool settled = false;
        double until = 0;
    };
    Settled settledAt(double t, const QString* except = nullptr);

    // The tracker's changes to one project's rows: tracked rows of that project added, removed,
    // lengthened or shortened through this connection, with no other change in between.
    struct RowChanges {
        QString project;
        // The span of time whose figures changed: for a row whose end moved, from its earlier
        // to its later end; for a row added or removed, the row itself.
        double earliest = 0;
        double latest = 0;
        bool post = true;         // every row changed is of a post-production task
        double othersLatest = 0;  // the latest end of the other projects' rows, and extra date
    };
    // When every change since the change stamp `stamp` was such a change of one project's rows:
    // what the run of them changed (a run that began before `stamp` is told whole).
    std::optional<RowChanges> rowChangesSince(quint64 stamp);

    // ---- the full count of the tallies on another thread ----
    // After another connection's write every project's tallies are counted again, a pass over
    // every segment. A caller that must not wait for it makes a TallyCount, runs it on a thread
    // of its own and hands it back; the store takes its result only when nothing changed since.
    // With the count deferred, a read of one project's figures that comes while the tallies wait
    // reads that project's rows instead of counting every project (the tracker's tick does not
    // take the pass upon itself); the whole-history reads still count at once.
    void setFullCountDeferred(bool deferred);
    // True when no full count is due before the next read.
    bool talliesCounted();
    // A count of the tallies as the file is now; none when none is due (or no connection).
    std::shared_ptr<TallyCount> fullCount();
    enum class FullCountResult {
        applied,    // the tallies are the count's
        notNeeded,  // they were counted meanwhile (or the count is another store's)
        stale,      // something changed since the count began: make another
        failed,     // the count could not read the file
    };
    FullCountResult applyFullCount(TallyCount& count);

    // Reads made on one thread while a batch is open there (the model's refresh, every second)
    // ask whether another connection has committed once, at the first of them, rather than at
    // each: the batch reads the file as other programs had left it when it began. Nestable.
    class ReadBatch {
    public:
        explicit ReadBatch(Store& store);
        ~ReadBatch();
        ReadBatch(const ReadBatch&) = delete;
        ReadBatch& operator=(const ReadBatch&) = delete;

    private:
        Store& store_;
    };
    // How many times the store has asked whether another connection committed (tests).
    quint64 commitChecks() const { return commitChecks_; }
    // ---- end ----

private:
    // Helpers below assume mutex_ is held (setProjectDate excepted). The connection is db_ (null when the store is not
    // usable); run statements through SqlStatement / sqlExec (store/sql_statement.h), binding
    // every value.

    // Opens the connection; with `checkLater`, without the page check when the file needs no
    // change to open (store_open.cpp).
    void open(bool checkLater = false);
    // The end of opening once the file is known sound: the opening statements, the layout and
    // write checks; false (connection closed, openProblem_ set) when the file cannot be used.
    bool completeOpenLocked();
    void closeUnusableLocked();
    // Opening checks that change nothing (store_open.cpp): the problem, or none; `pages`: with
    // the page check.
    OpenProblem checkBeforeChangesLocked(bool pages = true);
    // Whether the opening statements and the one-time fill would change nothing in the file.
    bool openingChangesNothingLocked();
    std::shared_ptr<PageCheck> pendingCheck_;
    // The outcome of the write that just ran on the connection.
    WriteProblem writeProblemLocked(bool ok) const;
    // Runs `body`, the statements of one write, in one transaction (BEGIN IMMEDIATE … COMMIT):
    // all of them or, when one fails (body gives false), none. `changed` gets the rows changed.
    WriteProblem transactLocked(const std::function<bool()>& body, int* changed = nullptr);
    static int onBusy(void* store, int count);
    void runOpeningStatementsLocked();
    // Whether `rc` (of a statement on `db`, which may be null) failed for want of disk space.
    static bool isDiskFull(sqlite3* db, int rc);
    void fillProjectsOnceLocked();
    bool checkUsableLocked();

    CategorySeconds projectTotalsLocked(const QString& project, double from, double to);
    // The same read straight from the rows.
    CategorySeconds projectWindowLocked(const QString& project, double from, double to);
    // Adds up, in one pass over the project's kept rows, the window sums that the next
    // projectTotalsLocked calls for these windows would each read on their own.
    void readWindowPartsLocked(const QString& project, const std::vector<std::pair<double, double>>& windows);
    // billed: with the billing factors of its all-time seconds (when the store rounds).
    std::optional<ProjectInfo> projectInfoLocked(const QString& project, bool billed = true);
    // Fills a ProjectInfo from the 23 project columns of the current row, starting at `first`
    // (0 when only they are selected, 1 when the name comes first). Billing factors read 1.0,
    // extras 0. The column list is kProjectColumns in store.cpp.
    static ProjectInfo readInfo(const SqlStatement& st, int first);
    // "INSERT OR IGNORE INTO projects(project, asked) VALUES (?, 1)"; false when it failed.
    bool ensureProjectLocked(const QString& name);
    enum class ProjectDate { invoiced, paid };
    // The shared body of setInvoiced and setPaid; takes the lock itself.
    WriteProblem setProjectDate(const QString& name, ProjectDate column, std::optional<double> at);
    // Rows (start, end) of one project, read under the lock; the day walks run after it.
    std::vector<std::pair<double, double>> projectSpansLocked(const QString& project, bool ordered);
    // Applies billing factors to one info with that project's all-time seconds (when rounds_).
    void applyBillingIfRounding(ProjectInfo& info, const CategorySeconds& allTime) const;

    // ---- hand-added entries, revisions, notes, extras, backups, CSV (store_*.cpp) ----
    double projectFilmDaysLocked(const QString& project);
    // The INSERT of one hand-added row; its id, or none when it failed or added no row.
    std::optional<qint64> insertManualLocked(const QString& project, Category category, double start, double end,
                                             const QString& note, double rate, bool byDay,
                                             std::optional<double> days);
    // Bills the hand-added filming rows of a project (or the one row `id`) by the day or not.
    bool setFilmBillingLocked(const QString& project, std::optional<qint64> id, bool byDay);
    // byDayFilming, of one project only when `project` is given.
    std::map<QString, ByDayFilming> byDayFilmingLocked(double from, double to, const QString* project);
    // pricedEntryTime, of one project only when `project` is given.
    std::map<QString, PricedEntryTime> pricedEntryTimeLocked(double from, double to, const QString* project);
    RetainerCover retainerCoverLocked(const QString& project, const Retainer& retainer, double from, double to);
    // The price of `project`'s time before `to` from what was read of it; the part the client's
    // retainer (when it has one) covers is read here.
    ProjectCost priceLocked(const QString& project, double to, const std::optional<ProjectInfo>& info,
                            const CategorySeconds& cats, const std::optional<ByDayFilming>& byDay,
                            const PricedEntryTime* own, const std::optional<Retainer>& retainer);
    // projectPrice; `upTo` (when given) are the project's seconds before `to`, already read.
    ProjectPrice projectPriceLocked(const QString& project, double to, const CategorySeconds* upTo);
    // The all-time seconds per task the project's billing factors are taken from.
    CategorySeconds billingSecondsLocked(const QString& project);
    // The bodies of addClient, setRetainer and updateClient (name already tidied).
    bool addClientLocked(const QString& tidy, double rate, std::optional<qint64>& id);
    bool setRetainerLocked(qint64 clientID, const std::optional<Retainer>& retainer);
    bool updateClientLocked(qint64 clientID, const QString& tidy, double rate, const std::optional<ShootRules>& shoot);
    std::vector<Revision> revisionsLocked(const QString& project);
    // Numbers 1…n in start order.
    bool renumberRevisionsLocked(const QString& project);
    // The project of a revision, "" when the id has no row.
    QString revisionProjectLocked(qint64 id);
    QString noteLocked(const QString& project);
    // A change whose backup is "<dataDirectory>/<prefix><stamp>.db"; none when not usable.
    std::shared_ptr<BulkChange> bulkChangeLocked(int kind, const QString& prefix);
    // ---- end ----

    // ---- all-time tallies (store_tallies.cpp) ----
    // Per project, the all-time figures of its rows, kept so the per-second reads need no pass
    // over every segment. Every change to segments through this connection reaches
    // beforeSegmentChange (SQLite's pre-update hook): a row inserted, updated or deleted marks
    // its project for a recount; a change by another connection, seen in data_version, drops
    // the tallies for a full recount. The sums are taken by the same index walk as the plain
    // grouped reads, so they are the same numbers to the last bit.
    // The row whose end is being moved (the tracker's open row), kept apart from the project's
    // other rows while it is the last of its task in the grouped read's order: each move of its
    // end then updates the tally in place, adding its new length to the other rows' sum exactly
    // as the grouped read would.
    struct TallyTail {
        qint64 id = 0;
        Category category = Category::editing;
        double start = 0;
        double end = 0;
        std::map<Category, double> otherSums;  // the other rows, per task
        bool othersEmpty = true;
        double otherFirstStart = 0, otherLastStart = 0, otherFirstEnd = 0, otherLastEnd = 0;
    };
    struct Tally {
        std::map<Category, double> sums;  // SUM(end - start) per known task, not clamped
        double firstStart = 0;            // MIN(start), MAX(start), MIN(end), MAX(end)
        double lastStart = 0;             // over every row of the project
        double firstEnd = 0;
        double lastEnd = 0;
        // The local days the project's rows touch, filled when first asked for.
        std::optional<std::set<double>> days;
        std::optional<TallyTail> tail;
        quint64 generation = 0;  // new with every count of the project's rows
    };
    // Fills t.days from the project's rows unless kept; how many rows it read.
    std::size_t keepDaysLocked(Tally& t, const QString& project);
    // One project's windowed sums without its tail row, kept while the tally is the same count;
    // the tail's part inside the window is added on each read (projectTotalsLocked).
    struct WindowPart {
        quint64 generation = 0;
        double to = 0;
        std::map<QByteArray, double> otherSums;  // per task text, as the grouped read gives it
    };
    std::map<std::pair<QString, double>, WindowPart> windowParts_;
    // Whether any of the project's rows lies in the window; whether all of them do.
    static bool reachesInto(const Tally& t, double from, double to);
    static bool holdsEveryRow(const Tally& t, double from, double to);
    // Whether the kept sums `part` must be read again for a window ending at `to`.
    static bool windowPartDue(const Tally& t, const WindowPart& part, double to);
    quint64 tallyGenerations_ = 0;
    static void addTallyGroup(Tally& tally, bool fresh, const SqlStatement& st, int first);
    // Sets the tally's first and last start and end (`fresh`), or widens them to these.
    static void widenSpan(Tally& tally, bool fresh, double firstStart, double lastStart, double firstEnd,
                          double lastEnd);
    // The tally's figures from its tail and the other rows.
    static void applyTail(Tally& tally);
    static void onSegmentChanged(void* store, int op, const char* database, const char* table,
                                 long long rowid);
    static void beforeSegmentChange(void* store, sqlite3* db, int op, const char* database,
                                    const char* table, long long oldRowid, long long newRowid);
    static void onRollback(void* store);
    // Follows every change through this connection (update, pre-update and rollback hooks).
    void installChangeHooksLocked();
    // Counts one project again; false when it cannot be read.
    bool recountProjectLocked(const QString& project);
    // Brings tallies_ up to date; false when they cannot be read (no connection, a failed read).
    bool talliesLocked();
    CategorySeconds talliedSecondsLocked(const QString& project) const;
    // Forgets every tally; the next read counts them all again.
    void dropTalliesLocked();
    // Drops everything kept when another connection has changed the database since last seen.
    void checkDataVersionLocked();
    // Fills projectRows_ when it is empty; false when the projects cannot be read.
    bool projectRowsLocked();
    // The all-time sums of every project with rows, as allProjectInfo needs them.
    ProjectSeconds allTimeSecondsLocked();

    std::map<QString, Tally> tallies_;

    // ---- the tracked project's rows in memory (store_kept_rows.cpp) ----
    // The rows of the project whose row the tracker lengthens, in the order of seg_project
    // (task text, start, end, id), kept as the pre-update hook sees them change. Its tally and
    // its windowed sums are then added up from memory in the grouped reads' order, each from 0,
    // as SQLite's SUM adds (to the last bit), with no read of its rows after a row is added,
    // removed or moved. Dropped with the tallies.
    struct KeptRow {
        std::string category;  // the stored text
        double start = 0;
        double end = 0;
        qint64 id = 0;
    };
    struct KeptRows {
        QString project;
        std::vector<KeptRow> rows;
        std::size_t hint = 0;  // where the row changed last was
        bool usable = true;    // false: they could not be kept (not tried again until dropped)
    };
    std::optional<KeptRows> kept_;
    // The kept rows of `project`, read from the file when another project's (or none) are kept;
    // null when they cannot be read or summed here as SQLite sums them.
    const KeptRows* keptRowsLocked(const QString& project);
    // Reads the project's rows in the order of seg_project; `unplain` when a row's task is not
    // text or an instant is not a number, or when SQLite's sums cannot be matched here.
    enum class IndexRows { read, unplain, failed };
    IndexRows readIndexRowsLocked(const QString& project, std::vector<KeptRow>& rows);
    // Follows one change of a segments row in the kept rows (from the pre-update hook); the
    // values are the row's before and after, absent for an insert or a delete.
    struct KeptChange {
        qint64 id = 0;
        QString project;
        std::string_view category;
        double start = 0, end = 0;
        bool plain = false;  // a text task and numeric instants, as the index orders them
    };
    void keepChangeLocked(const std::optional<KeptChange>& before, const std::optional<KeptChange>& after);
    // The tally of the kept rows, the row `moving` kept apart as its tail when it is the last of
    // its task; false when the project has no rows.
    bool tallyFromKept(const KeptRows& kept, std::optional<qint64> moving, Tally& tally);
    // Per window, the sums per task text of the kept rows inside it (the row `without` left out),
    // as the grouped windowed read gives them.
    static std::vector<std::map<QByteArray, double>> keptWindowSums(
        const KeptRows& kept, std::optional<qint64> without, const std::vector<std::pair<double, double>>& windows);
    // A read-only copy (the export's) has no tallies and reads one project many ways: it keeps
    // that project's rows, read once while the file stays as it was. Null on any other store, or
    // when the rows cannot be kept.
    const KeptRows* copyRowsLocked(const QString& project);
    // ---- end ----
    friend class TallyCount;
    // Every project's tallies by the grouped walk of seg_project; false when the read failed.
    static bool countAllTallies(sqlite3* db, std::map<QString, Tally>& tallies);
    // Whether a read of one project may take the tallies (counting every project when due).
    bool oneProjectTalliesLocked();
    bool fullCountDeferred_ = false;
    bool readOnlyCopy_ = false;  // made by readCopy(): never counts every project's tallies
    struct ReadCopyTag {};
    Store(ReadCopyTag, const QString& path, bool rounds, std::function<double()> clock);
    const quint64 id_ = nextStoreId();
    static quint64 nextStoreId();
    // Every projects row as readInfo gives it, with its extras; dropped on any change to the
    // projects or extras table.
    std::optional<std::map<QString, ProjectInfo>> projectRows_;
    // Every extras row's project, date and amount in the order the grouped sum walks them
    // (project, then id); dropped with projectRows_.
    struct ExtraAmount {
        QString project;
        double date = 0;
        double amount = 0;
    };
    std::optional<std::vector<ExtraAmount>> extraAmounts_;
    // Every filming row billed by the day, in the order of the seg_film index (end, start,
    // billed days, project, id): the order the windowed read adds them in. Dropped with the
    // tallies and when a changed row is one of them.
    struct FilmRow {
        QString project;
        std::optional<double> billed;
        double start = 0;
        double end = 0;
    };
    std::optional<std::vector<FilmRow>> filmRows_;
    bool talliesValid_ = false;
    // Projects whose rows changed since their tally was counted, and per project the row whose
    // end moved last (the candidate for its tally's tail).
    std::set<QString> changedProjects_;
    std::map<QString, qint64> movingRow_;
    qint64 dataVersion_ = -1;
    // The open read batch: its depth, its thread, and whether it has asked already.
    int batchDepth_ = 0;
    std::thread::id batchThread_;
    bool batchAsked_ = false;
    std::atomic<quint64> commitChecks_{0};
    quint64 changes_ = 0;
    std::optional<std::pair<quint64, double>> latest_;  // latestInstant() at a change stamp
    struct SettledRead {
        quint64 stamp = 0;
        double from = 0, until = 0;
    };
    std::optional<SettledRead> settled_;  // settledAt(from) at a change stamp, without `except`
    // The changes of one project's tracked rows in a row of changes, from change stamp `from`
    // to `to`.
    struct RowChangeRun {
        quint64 from = 0, to = 0;
        RowChanges changes;
        bool othersKnown = false;
    };
    std::optional<RowChangeRun> rowRun_;
    bool rowRunPending_ = false;  // the pre-update hook saw a change; the update hook ends it
    sqlite3_stmt* dataVersionStmt_ = nullptr;  // finalized before the connection closes

    mutable std::mutex mutex_;
    sqlite3* db_ = nullptr;
    QString path_;
    bool rounds_ = false;
    bool usable_ = false;
    OpenProblem openProblem_ = OpenProblem::none;
    std::atomic<int> busyLimitMs_{busyWaitMs};
    std::chrono::steady_clock::time_point busySince_;
    std::function<double()> clock_;
};

// A count of every project's tallies on a read-only connection of its own, made by
// Store::fullCount(). run() may be called on any thread, once; it never touches the store (which
// may close meanwhile) and throws nothing. Store::applyFullCount() takes the result.
class TallyCount {
public:
    // A count of the file at `path` made before any store is open on it (at launch, while the
    // application starts): a store on that file takes it only when no connection at all has
    // written to the file since the count began. It keeps its connection open until then.
    static std::shared_ptr<TallyCount> ahead(QString path);
    ~TallyCount();
    TallyCount(const TallyCount&) = delete;
    TallyCount& operator=(const TallyCount&) = delete;

    // Counts; false when the file could not be read.
    bool run() noexcept;
    // The store it was made by (Store ids are never reused); 0 for a count made ahead.
    quint64 storeId() const { return storeId_; }

private:
    friend class Store;
    TallyCount(quint64 storeId, quint64 stamp, QString path)
        : storeId_(storeId), stamp_(stamp), path_(std::move(path)) {}
    // Made by ahead(), before any store: no store id.
    bool ahead() const { return storeId_ == 0; }
    // A count made ahead: whether the file is as it was when the count began.
    bool unchangedSinceCounted() noexcept;
    quint64 storeId_ = 0;
    quint64 stamp_ = 0;  // the store's change stamp when it was made
    QString path_;
    std::map<QString, Store::Tally> tallies_;
    std::atomic<bool> ok_{false};
    sqlite3* kept_ = nullptr;      // a count made ahead: its connection, which tells later commits
    long long versionBefore_ = 0;  // and that connection's data version before it counted
};

// The page check (PRAGMA quick_check) of a store opened with checkPagesLater, on a read-only
// connection of its own. run() may be called on any thread, once; it never touches the store
// (which may close meanwhile) and throws nothing. cancel() (any thread) ends a run under way.
class Store::PageCheck {
public:
    void run() noexcept;
    void cancel() noexcept;
    // The answer once run() has returned: none when the pages are sound.
    std::optional<OpenProblem> answer() const;
    quint64 storeId() const { return storeId_; }

private:
    friend class Store;
    PageCheck(quint64 storeId, QString path) : storeId_(storeId), path_(std::move(path)) {}
    quint64 storeId_ = 0;
    QString path_;
    mutable std::mutex mutex_;
    sqlite3* running_ = nullptr;  // the connection of a run under way
    bool cancelled_ = false;
    std::optional<OpenProblem> answer_;
};

// SQL text of the 23 project columns in readInfo order, for SELECTs built by the store's own files.
extern const char* const kProjectColumns;
