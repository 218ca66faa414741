#pragma once

#include "foundation/category.h"
#include "platform/resolve_locator.h"
#include "store/store.h"
#include "tracker/resolve_reader.h"
#include "tracker/tracker_status.h"

#include <QString>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class QObject;
class QThread;
class QTimer;
class Store;

// Counts time. Every 2 s the poll (main thread) looks for Resolve, its scripting tool and
// the seconds since the last input, and queues one tick on the tracker's own thread
// "tarnvelle.tracker", where all tracking state lives: the tick decides what the user is
// doing and writes segments through the store. Results leave only through onStatus and
// onAway, posted to the main thread. Create, start and stop the tracker on the main thread.
class Tracker {
public:
    using StatusCallback = std::function<void(const TrackerStatus&)>;
    using AwayCallback =
        std::function<void(const QString& project, Category task, double start, double end)>;

    // A project left again this soon after it was opened keeps none of its segments.
    static constexpr double graceSeconds = 120;

    // What the tracker reads from the desktop and the clock. An empty hook takes the
    // default: the wall clock, a /proc scan for Resolve, the desktop's idle time, the
    // preferences' idle threshold, the file system's executable test and its own reader.
    struct Environment {
        std::function<double()> clock;
        std::function<std::optional<ResolveInstance>()> findResolve;
        std::function<std::optional<double>()> idleSeconds;
        std::function<double()> idleThreshold;
        std::function<bool(const QString& path)> isExecutable;
        // Replace the Resolve bridge (both or neither); called on the tracker's thread.
        std::function<std::optional<ResolveReader::Reading>(const QString& fuscript, double now)>
            reading;
        std::function<void()> stopReading;
    };

    // A change of the whole store's data that has been committed.
    struct StoreChange {
        enum class Kind { reset, remove, merge };
        Kind kind = Kind::reset;
        QString project;     // the project removed or merged away
        QString target;      // the project it was merged into
        double committedAt = 0;
    };

    // The open segment as last written to the store.
    struct OpenSegment {
        qint64 id = 0;
        QString project;
        Category category = Category::editing;
        double start = 0;
        double end = 0;
        bool operator==(const OpenSegment&) const = default;
    };

    explicit Tracker(Store& store);
    Tracker(Store& store, Environment environment);
    ~Tracker();
    Tracker(const Tracker&) = delete;
    Tracker& operator=(const Tracker&) = delete;

    // Starts the 2 s poll and polls once at once.
    void start();
    // Ends the poll, stops the scripting tool and closes the open segment with "stop";
    // returns when that is done. A tick queued before stop() does nothing.
    void stop();

    // Queued on the tracker's thread; they return at once.
    void setPaused(bool paused);
    void setLocked(bool locked, double at);
    // Whether the session itself is locked (its screensaver or lock screen is up). While it
    // is, input never ends a lock: the lock screen's own input resets the idle time.
    void setSessionLocked(bool locked);
    void resumeNow();
    void removeFromSession(const QString& project);
    void splitNow(const QString& reason = QStringLiteral("revision"));

    // Set on the main thread; called on the main thread.
    void setOnStatus(StatusCallback callback);
    void setOnAway(AwayCallback callback);

    // Seconds since the last keyboard or mouse input on this desktop (0 when unknown).
    static double idleSeconds();

    // One poll: reads the environment and queues a tick.
    void schedule();
    // Runs one tick on the tracker's thread with the given inputs and waits for it.
    // `refusedTool` names a scripting tool that was found but is not safe to run.
    void tick(bool running, const std::optional<QString>& fuscript, double idle, double threshold,
              double now, const std::optional<QString>& refusedTool = std::nullopt);
    // The open segment, read on the tracker's thread.
    std::optional<OpenSegment> openSegment();
    // Waits until the work queued so far has run.
    void waitForQueue();
    // The bridge's last parsed answer, whatever its age.
    std::optional<ResolveReader::Reading> latestReading() const { return reader_.latest(); }
    // Runs `work` on the tracker's thread, after the work queued before it.
    void post(std::function<void()> work);
    // True from the start of stop() until the next start().
    bool stopping() const { return stopped_.load(); }
    // A reset, a removal or a merge is about to run on a connection of its own (or the store's
    // page check has not passed yet at start-up): until
    // releaseWrites() the tracker writes nothing and keeps what it counts. Returns once no
    // write of the tracker is under way.
    void holdWrites();
    // Writes again. With the change that was committed, the time counted before its commit
    // follows it (gone with a reset or a removal, the target's after a merge; the open segment
    // ends there) and the time counted after it is kept in rows of its own. Without one
    // (nothing was changed) everything held is written as it is. Queued; returns at once.
    void releaseWrites(const std::optional<StoreChange>& committed);

private:
    struct Away {
        QString project;
        Category category = Category::editing;
        double start = 0;
    };
    struct LastGood {
        QString project;
        QString page;
        double at = 0;
    };

    void runBlocking(const std::function<void()>& work);
    void tickOnQueue(bool running, const std::optional<QString>& fuscript, double idle,
                     double threshold, double now, const std::optional<QString>& refusedTool);
    // Counted time the store has not taken yet (it was busy or full): written in order as soon
    // as it accepts writes again.
    struct Unsaved {
        qint64 id = 0;  // 0: the row was never inserted
        QString project;
        Category category = Category::editing;
        double start = 0;
        double end = 0;
        double savedEnd = 0;  // the end the row has in the store (start when there is no row)
        std::optional<QString> reason;
        bool remove = false;  // the row is to be deleted (only while it is still this project's at this start)
        bool grace = false;   // among the open project's first segments
    };
    bool noteWrite(int problem);
    void saveCurrent();
    void flushUnsaved();
    void retrySaving();
    // Takes the segment by value: it is usually `*cur_`, which it resets.
    void finish(OpenSegment open, double end, const std::optional<QString>& reason);
    std::optional<qint64> writeInsert(const QString& project, Category task, double start, double end,
                                      Store::WriteProblem& problem);
    Store::WriteProblem writeClose(qint64 id, double end, const std::optional<QString>& reason);
    Store::WriteProblem writeDelete(qint64 id, const QString& project, double start);
    void followChange(const StoreChange& change);
    // Where an absence that began with the last input at `lastInput` begins for the tracker:
    // never before its first poll of this run, nor before it saw the project open.
    double awayStart(const QString& project, double lastInput) const;
    void publish(TrackState state, const std::optional<QString>& project,
                 std::optional<Category> category, const QString& message, double now);
    void postAway(const Away& away, double end);
    // The user is back on `project` after input at `lastInput`: hands a long enough absence to
    // onAway, ending there.
    void comeBack(const QString& project, double lastInput);
    void leaveOpenProject(double now);
    void extend(const QString& project, Category task, double now, double startHint);
    void closeOpen(const std::optional<QString>& reason);
    void closeOpenAt(double at, const std::optional<QString>& reason);
    void dropSegment(OpenSegment segment);
    std::optional<ResolveReader::Reading> readCurrent(const QString& fuscript, double now);
    void stopReader();

    Store& store_;
    Environment env_;
    ResolveReader reader_;
    QThread* thread_ = nullptr;
    QObject* worker_ = nullptr;    // lives on thread_: the queue
    QObject* mainCtx_ = nullptr;   // lives on the creating thread: callbacks are posted here
    QTimer* timer_ = nullptr;
    std::atomic<bool> stopped_{false};

    std::mutex callbacksLock_;
    StatusCallback onStatus_;
    AwayCallback onAway_;

    // Tracking state, used only on the tracker's thread.
    std::optional<OpenSegment> cur_;
    int missed_ = 0;
    bool paused_ = false;
    bool locked_ = false;
    bool sessionLocked_ = false;
    bool idleUnavailable_ = false;  // the last poll had no idle time
    double lockedAt_ = 0;
    std::map<QString, double> session_;
    std::optional<Away> away_;
    std::map<QString, QString> lastPage_;
    std::optional<LastGood> lastGood_;
    std::optional<QString> openProject_;
    double openedAt_ = 0;
    std::vector<OpenSegment> openedSegments_;

    // Saving under faults, on the tracker's thread.
    std::vector<Unsaved> unsaved_;
    bool curDirty_ = false;      // cur_ holds more than the store (or has no row yet: id 0)
    bool curGrace_ = false;      // cur_ counts among the open project's first segments
    double curSavedEnd_ = 0;     // cur_'s end as the store has it
    int writeProblem_ = 0;       // Store::WriteProblem of the last refused write
    bool holding_ = false;       // a change of the store's data runs: nothing is written
    std::optional<double> firstPollAt_;  // the first tick of this run
    qint64 resolvePid_ = 0;      // the Resolve process the last poll found
    std::optional<QString> lastTool_;
};
