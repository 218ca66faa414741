#include "tracker/tracker.h"
#include "foundation/wall_clock.h"

#include "foundation/local_calendar.h"
#include "foundation/settings.h"
#include "platform/idle_source.h"
#include "store/store.h"

#include <QDateTime>
#include <QFileInfo>
#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <thread>

namespace {

constexpr int pollMs = 2000;
constexpr double holdLastGood = 900;  // how long the last good reading stands in
constexpr int reportAfterMissed = 4;  // the tick without a reading that reports
constexpr double minAway = 120;       // shortest absence handed to onAway
constexpr double joinGap = 12;        // longest gap a segment is lengthened across
constexpr double shortest = 0.5;      // shorter segments are deleted instead of closed
constexpr double unlockInput = 2;     // input this recent while locked means unlocked
constexpr double maxLead = 2;         // a new segment starts at most this long before its tick

const QString reasonSwitch = QStringLiteral("switch");
const QString reasonCompleted = QStringLiteral("completed");
const QString reasonPause = QStringLiteral("pause");
const QString reasonLock = QStringLiteral("lock");
const QString reasonIdle = QStringLiteral("idle");
const QString reasonStop = QStringLiteral("stop");

constexpr size_t maxUnsaved = 10000;  // closed spans kept while the store refuses them
constexpr int stopSaveTries = 100;    // at the end, how often a refused write is tried again
constexpr int stopSaveWaitMs = 20;    // and how long between two tries

bool isExecutableFile(const QString& path) {
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

Tracker::Environment withDefaults(Tracker::Environment env) {
    if (!env.clock) env.clock = wallClockNow;
    if (!env.findResolve) {
        auto locator = std::make_shared<LinuxResolveLocator>();
        env.findResolve = [locator] { return locator->find(); };
    }
    if (!env.idleSeconds) {
        auto source = std::make_shared<LinuxIdleSource>();
        env.idleSeconds = [source] { return source->secondsSinceLastInput(); };
    }
    if (!env.idleThreshold) {
        env.idleThreshold = [] { return static_cast<double>(Settings::shared().idleSeconds()); };
    }
    if (!env.isExecutable) env.isExecutable = isExecutableFile;
    return env;
}

}  // namespace

Tracker::Tracker(Store& store) : Tracker(store, Environment{}) {}

Tracker::Tracker(Store& store, Environment environment)
    : store_(store), env_(withDefaults(std::move(environment))), reader_(env_.clock) {
    mainCtx_ = new QObject;
    thread_ = new QThread;
    thread_->setObjectName(QStringLiteral("tarnvelle.tracker"));
    worker_ = new QObject;
    worker_->moveToThread(thread_);
    thread_->start();
}

Tracker::~Tracker() {
    stop();
    thread_->quit();
    thread_->wait();
    delete worker_;  // drops work still queued for it
    delete thread_;
    delete timer_;
    delete mainCtx_;  // drops callbacks not yet delivered
}

// ---- queue ----

void Tracker::post(std::function<void()> work) {
    QMetaObject::invokeMethod(worker_, std::move(work), Qt::QueuedConnection);
}

void Tracker::runBlocking(const std::function<void()>& work) {
    if (QThread::currentThread() == thread_) {
        work();
        return;
    }
    QMetaObject::invokeMethod(worker_, work, Qt::BlockingQueuedConnection);
}

void Tracker::waitForQueue() {
    runBlocking([] {});
}

// ---- public operations ----

void Tracker::start() {
    stopped_ = false;
    if (!timer_) {
        timer_ = new QTimer(mainCtx_);
        timer_->setInterval(pollMs);
        QObject::connect(timer_, &QTimer::timeout, mainCtx_, [this] { schedule(); });
    }
    timer_->start();
    schedule();
}

void Tracker::stop() {
    stopped_ = true;
    if (timer_) timer_->stop();
    runBlocking([this] {
        // Nothing is left behind unwritten, whatever still holds the writes back.
        holding_ = false;
        stopReader();
        closeOpen(reasonStop);
        // Another program holding the database for a moment should not cost the last minutes.
        for (int i = 0; !unsaved_.empty() && i < stopSaveTries; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(stopSaveWaitMs));
            flushUnsaved();
        }
    });
}

void Tracker::setPaused(bool paused) {
    post([this, paused] {
        paused_ = paused;
        if (paused) closeOpen(reasonPause);
    });
}

void Tracker::setLocked(bool locked, double at) {
    post([this, locked, at] {
        if (locked == locked_) return;
        locked_ = locked;
        if (!locked) return;
        lockedAt_ = at;
        if (cur_) {
            if (!away_) away_ = Away{cur_->project, cur_->category, awayStart(cur_->project, at)};
            closeOpenAt(at, reasonLock);
        }
    });
}

void Tracker::setSessionLocked(bool locked) {
    post([this, locked] { sessionLocked_ = locked; });
}

void Tracker::resumeNow() {
    post([this] { away_.reset(); });
}

void Tracker::removeFromSession(const QString& project) {
    post([this, project] { session_.erase(project); });
}

void Tracker::splitNow(const QString& reason) {
    post([this, reason] { closeOpen(reason); });
}

void Tracker::holdWrites() {
    runBlocking([this] { holding_ = true; });
}

void Tracker::releaseWrites(const std::optional<StoreChange>& committed) {
    post([this, committed] {
        holding_ = false;
        if (committed) followChange(*committed);
        retrySaving();
    });
}

void Tracker::setOnStatus(StatusCallback callback) {
    std::lock_guard guard(callbacksLock_);
    onStatus_ = std::move(callback);
}

void Tracker::setOnAway(AwayCallback callback) {
    std::lock_guard guard(callbacksLock_);
    onAway_ = std::move(callback);
}

double Tracker::idleSeconds() {
    // Never destroyed: its bus connection must not outlive the application object's end.
    static auto* source = new LinuxIdleSource;
    return source->secondsSinceLastInput().value_or(0);
}

std::optional<Tracker::OpenSegment> Tracker::openSegment() {
    std::optional<OpenSegment> copy;
    runBlocking([this, &copy] { copy = cur_; });
    return copy;
}

// ---- the poll ----

void Tracker::schedule() {
    if (stopped_) return;
    const std::optional<ResolveInstance> resolve = env_.findResolve();
    const bool running = resolve.has_value();
    const std::optional<QString> fuscript = resolve ? resolve->scriptingTool : std::nullopt;
    const std::optional<QString> refused = resolve ? resolve->refusedTool : std::nullopt;
    const qint64 pid = resolve ? resolve->pid : 0;
    const std::optional<double> known = env_.idleSeconds();
    const double idle = known.value_or(0);
    const double threshold = env_.idleThreshold();
    const bool unavailable = !known.has_value();
    post([this, running, fuscript, idle, threshold, unavailable, refused, pid] {
        idleUnavailable_ = unavailable;
        // A tool started for a Resolve that has gone since serves no other: the new one
        // gets a tool of its own, launched at once.
        if (!stopped_ && pid != 0 && resolvePid_ != 0 && pid != resolvePid_) stopReader();
        resolvePid_ = pid;
        tickOnQueue(running, fuscript, idle, threshold, env_.clock(), refused);
    });
}

void Tracker::tick(bool running, const std::optional<QString>& fuscript, double idle,
                   double threshold, double now, const std::optional<QString>& refusedTool) {
    runBlocking([&] { tickOnQueue(running, fuscript, idle, threshold, now, refusedTool); });
}

// ---- the tick ----

void Tracker::tickOnQueue(bool running, const std::optional<QString>& fuscript, double idle,
                          double threshold, double now, const std::optional<QString>& refusedTool) {
    if (stopped_) return;  // stop() has closed the books; start nothing again
    if (!std::isfinite(idle) || idle < 0) idle = 0;
    if (!firstPollAt_) firstPollAt_ = now;
    retrySaving();
    // A clock set back to before the open project was opened can no longer tell how long
    // the visit has lasted: count the project as settled rather than risk dropping work.
    if (openProject_ && now < openedAt_) {
        openedAt_ = now - graceSeconds;
        openedSegments_.clear();
    }

    if (!running) {
        stopReader();
        lastTool_.reset();
        missed_ = 0;
        lastPage_.clear();
        session_.clear();
        lastGood_.reset();
        closeOpen(reasonStop);
        leaveOpenProject(now);
        away_.reset();
        publish(TrackState::off, std::nullopt, std::nullopt, TrackerMessages::resolveNotRunning, now);
        return;
    }
    if (!fuscript || !env_.isExecutable(*fuscript)) {
        // The tool that runs is always the running Resolve's own: none runs without one.
        stopReader();
        lastTool_.reset();
        away_.reset();
        closeOpen(std::nullopt);
        publish(TrackState::error, std::nullopt, std::nullopt,
                refusedTool ? TrackerMessages::unsafeTool(*refusedTool) : TrackerMessages::noScriptingTool, now);
        return;
    }
    if (lastTool_ && *lastTool_ != *fuscript) stopReader();
    lastTool_ = fuscript;

    const std::optional<ResolveReader::Reading> reading = readCurrent(*fuscript, now);
    QString project;
    QString page;
    bool rendering = false;
    bool fresh = false;
    if (!reading) {
        ++missed_;
        if (lastGood_ && now - lastGood_->at < holdLastGood) {
            project = lastGood_->project;
            page = lastGood_->page;
        } else if (missed_ < reportAfterMissed) {
            return;
        } else {
            away_.reset();
            closeOpen(std::nullopt);
            publish(TrackState::error, std::nullopt, std::nullopt, TrackerMessages::waiting, now);
            return;
        }
    } else {
        missed_ = 0;
        if (reading->unusable) {
            // Whatever Resolve has open now is unknown: the last good reading stands for nothing.
            lastGood_.reset();
            away_.reset();
            closeOpen(std::nullopt);
            publish(TrackState::error, std::nullopt, std::nullopt, TrackerMessages::unreadable, now);
            return;
        }
        if (reading->noResolve) {
            away_.reset();
            closeOpen(std::nullopt);
            publish(TrackState::error, std::nullopt, std::nullopt, TrackerMessages::cantReach, now);
            return;
        }
        project = reading->project;
        page = reading->page;
        rendering = reading->rendering;
        fresh = true;
    }

    if (project.isEmpty() || isDefaultProjectName(project)) {
        lastGood_.reset();
        leaveOpenProject(now);
        closeOpen(reasonSwitch);  // only when a segment was open without an open project
        away_.reset();
        publish(TrackState::off, std::nullopt, std::nullopt, TrackerMessages::noProject, now);
        return;
    }

    if (const std::optional<Store::TrackingFlags> info = store_.trackingFlags(project)) {
        if (info->ignored) {
            closeOpen(reasonSwitch);
            away_.reset();
            leaveOpenProject(now);
            publish(TrackState::ignored, project, std::nullopt, TrackerMessages::ignored, now);
            return;
        }
        if (info->completedAt) {
            closeOpen(reasonCompleted);
            away_.reset();
            leaveOpenProject(now);
            publish(TrackState::completed, project, std::nullopt,
                    TrackerMessages::completedOn(*info->completedAt, now), now);
            return;
        }
    }

    if (page.isEmpty() && !rendering) {
        const auto known = lastPage_.find(project);
        if (known == lastPage_.end()) {
            away_.reset();
            closeOpen(std::nullopt);
            publish(TrackState::off, std::nullopt, std::nullopt, TrackerMessages::noProject, now);
            return;
        }
        page = known->second;
    } else if (!page.isEmpty()) {
        lastPage_[project] = page;
        if (fresh) lastGood_ = LastGood{project, page, now};
    }

    session_.try_emplace(project, now);

    if (openProject_ != project) {
        leaveOpenProject(now);
        openProject_ = project;
        openedAt_ = now;
        openedSegments_.clear();
    }

    if (paused_) {
        closeOpen(reasonPause);
        publish(TrackState::paused, project, std::nullopt, TrackerMessages::paused, now);
        return;
    }
    if (rendering) {
        // Back while the render runs: the absence ends here, not when the render does.
        if (!locked_ && idle < threshold) comeBack(project, now - idle);
        extend(project, Category::export_, now, now);
        publish(TrackState::export_, project, Category::export_,
                locked_ ? TrackerMessages::renderingLocked : TrackerMessages::rendering, now);
        return;
    }
    if (locked_) {
        if (idle < unlockInput && !sessionLocked_) {
            locked_ = false;
        } else {
            closeOpenAt(lockedAt_, reasonLock);
            publish(TrackState::idle, project, std::nullopt, TrackerMessages::screenLocked, now);
            return;
        }
    }

    const double lastInput = now - idle;
    if (idle < threshold) {
        comeBack(project, lastInput);
        const Category task = forPage(page, false);
        extend(project, task, now, now - std::min(idle, maxLead));
        publish(TrackState::active, project, task, rawValue(task), now);
        return;
    }

    if (!away_) away_ = Away{project, cur_ ? cur_->category : forPage(page, false), awayStart(project, lastInput)};
    closeOpenAt(lastInput, reasonIdle);
    publish(TrackState::idle, project, std::nullopt, TrackerMessages::idleFor(idle), now);
}

// ---- segments ----

void Tracker::closeOpen(const std::optional<QString>& reason) {
    if (!cur_) return;
    finish(*cur_, cur_->end, reason);
}

void Tracker::closeOpenAt(double at, const std::optional<QString>& reason) {
    if (!cur_) return;
    // With the clock set back behind what was already written, `at` cannot be placed on
    // the segment; closing at its last written end keeps what was counted.
    if (env_.clock() < cur_->end) {
        closeOpen(reason);
        return;
    }
    finish(*cur_, std::max(std::min(at, cur_->end), cur_->start), reason);
}

// Ends the open segment at `end`: a row too short to keep is deleted, any other is closed; a
// write the store refuses is kept and tried again.
void Tracker::finish(OpenSegment open, double end, const std::optional<QString>& reason) {
    const bool grace = curGrace_;
    const double savedEnd = open.id ? curSavedEnd_ : open.start;
    cur_.reset();
    curDirty_ = false;
    curGrace_ = false;
    if (end - open.start < shortest) {
        if (open.id) dropSegment(open);
        return;
    }
    Unsaved span{open.id, open.project, open.category, open.start, end, savedEnd, reason, false, grace};
    if (open.id && unsaved_.empty() && noteWrite(int(writeClose(open.id, end, reason)))) return;
    if (unsaved_.size() >= maxUnsaved) unsaved_.erase(unsaved_.begin());
    unsaved_.push_back(std::move(span));
    flushUnsaved();
}

void Tracker::dropSegment(OpenSegment segment) {
    // The store may hand this id to the next row it adds, which could be another one's
    // (a hand-added entry); leaving the project must not delete that one.
    std::erase_if(openedSegments_, [&](const OpenSegment& s) { return s.id == segment.id; });
    if (unsaved_.empty() && noteWrite(int(writeDelete(segment.id, segment.project, segment.start)))) return;
    Unsaved removal;
    removal.id = segment.id;
    removal.project = segment.project;
    removal.category = segment.category;
    removal.start = segment.start;
    removal.remove = true;
    unsaved_.push_back(std::move(removal));
    flushUnsaved();
}

// True when the write is done with: it went through, or the store refused it for good (a
// constraint, an unusable store), which no retry would change. Busy and full are kept.
bool Tracker::noteWrite(int problem) {
    if (problem != int(Store::WriteProblem::busy) && problem != int(Store::WriteProblem::full)) return true;
    writeProblem_ = problem;
    return false;
}

// Writes the open segment's row (or its end) when the store has less than the tracker.
void Tracker::saveCurrent() {
    if (!cur_ || !curDirty_) return;
    if (cur_->id == 0) {
        Store::WriteProblem problem = Store::WriteProblem::failed;
        const std::optional<qint64> id = writeInsert(cur_->project, cur_->category, cur_->start, cur_->end, problem);
        if (!id) {
            // Refused for good: keep no open segment rather than another row's id.
            if (noteWrite(int(problem))) {
                cur_.reset();
                curDirty_ = false;
            }
            return;
        }
        cur_->id = *id;
        if (curGrace_ && openProject_ == cur_->project) openedSegments_.push_back(*cur_);
    } else if (!noteWrite(int(holding_ ? Store::WriteProblem::busy : store_.updateEnd(cur_->id, cur_->end)))) {
        return;
    }
    curDirty_ = false;
    curSavedEnd_ = cur_->end;
}

// Writes the kept spans in the order they were closed, up to the first the store refuses.
void Tracker::flushUnsaved() {
    size_t done = 0;
    for (; done < unsaved_.size(); ++done) {
        Unsaved& span = unsaved_[done];
        if (span.remove) {
            if (!noteWrite(int(writeDelete(span.id, span.project, span.start)))) break;
            continue;
        }
        if (span.id == 0) {
            Store::WriteProblem problem = Store::WriteProblem::failed;
            const std::optional<qint64> id = writeInsert(span.project, span.category, span.start, span.end, problem);
            if (!id) {
                if (noteWrite(int(problem))) continue;  // refused for good: dropped
                break;
            }
            span.id = *id;
            span.savedEnd = span.end;
            if (span.grace && openProject_ == span.project)
                openedSegments_.push_back(OpenSegment{span.id, span.project, span.category, span.start, span.end});
        }
        if (!noteWrite(int(writeClose(span.id, span.end, span.reason)))) break;
    }
    unsaved_.erase(unsaved_.begin(), unsaved_.begin() + qsizetype(done));
}

// While a change of the whole store's data runs, every write waits as a busy database's would.
std::optional<qint64> Tracker::writeInsert(const QString& project, Category task, double start, double end,
                                           Store::WriteProblem& problem) {
    if (holding_) {
        problem = Store::WriteProblem::busy;
        return std::nullopt;
    }
    return store_.insertSegment(project, task, start, end, &problem);
}

Store::WriteProblem Tracker::writeClose(qint64 id, double end, const std::optional<QString>& reason) {
    return holding_ ? Store::WriteProblem::busy : store_.closeSegment(id, end, reason);
}

Store::WriteProblem Tracker::writeDelete(qint64 id, const QString& project, double start) {
    return holding_ ? Store::WriteProblem::busy : store_.deleteTrackedSegment(id, project, start);
}

// What was counted before the change's commit follows the change: a reset or a removal took
// it, a merge gave it to the target. What was counted after it stays the project's, in rows
// of its own: the rows the tracker wrote before the change are gone or another project's.
void Tracker::followChange(const StoreChange& change) {
    const double cut = change.committedAt;
    const bool merge = change.kind == StoreChange::Kind::merge;
    const auto concerned = [&](const QString& project) {
        return change.kind == StoreChange::Kind::reset || project == change.project;
    };
    // A project removed and kept from tracking gets nothing, not even what came after.
    bool dropAll = false;
    if (change.kind == StoreChange::Kind::remove) {
        const std::optional<Store::TrackingFlags> flags = store_.trackingFlags(change.project);
        dropAll = flags && flags->ignored;
    }
    // The part of a span from the commit on, as a row still to be written; none when too short.
    const auto after = [&](Unsaved span) -> std::optional<Unsaved> {
        span.start = std::max(span.start, cut);
        if (span.end - span.start < shortest) return std::nullopt;
        span.id = 0;
        span.savedEnd = span.start;
        return span;
    };
    // The part before the commit, the target's now; its row (when it has one) moved with the merge.
    const auto before = [&](Unsaved span) -> std::optional<Unsaved> {
        if (span.start >= cut) return std::nullopt;
        if (span.end > cut) {
            span.end = cut;
            span.reason = reasonSwitch;  // the project's own part follows at once
        }
        span.project = change.target;
        span.savedEnd = std::min(span.savedEnd, span.end);
        span.grace = false;
        if (span.end - span.start < shortest) {
            if (!span.id) return std::nullopt;
            span.remove = true;
        }
        return span;
    };

    std::vector<Unsaved> kept;
    for (const Unsaved& span : unsaved_) {
        if (!concerned(span.project)) {
            kept.push_back(span);
            continue;
        }
        if (span.remove) {
            // A row of the project to delete: gone with a reset or removal, the target's after a merge.
            if (merge) {
                Unsaved moved = span;
                moved.project = change.target;
                kept.push_back(moved);
            }
            continue;
        }
        if (merge) {
            if (std::optional<Unsaved> part = before(span)) kept.push_back(*part);
        }
        if (dropAll) continue;
        if (std::optional<Unsaved> part = after(span)) kept.push_back(*part);
    }
    unsaved_ = std::move(kept);

    if (cur_ && concerned(cur_->project)) {
        const OpenSegment open = *cur_;
        if (merge) {
            // The open row is the target's now: it ends at the commit, and counting goes on
            // under the name Resolve reports.
            Unsaved span{open.id, open.project, open.category, open.start, open.end,
                         open.id ? curSavedEnd_ : open.start, reasonSwitch, false, false};
            if (std::optional<Unsaved> part = before(span)) unsaved_.push_back(*part);
        }
        if (dropAll) {
            cur_.reset();
            curDirty_ = false;
            curGrace_ = false;
        } else {
            const double start = std::max(open.start, cut);
            cur_ = OpenSegment{0, open.project, open.category, start, std::max(open.end, start)};
            curDirty_ = true;
            curSavedEnd_ = start;
        }
    }
    // Their rows are gone or the target's: leaving the project soon must not delete them.
    std::erase_if(openedSegments_, [&](const OpenSegment& s) { return concerned(s.project); });
    // Nothing before a reset or removal is offered again as time away.
    if (!merge && away_ && concerned(away_->project)) away_->start = std::max(away_->start, cut);
}

double Tracker::awayStart(const QString& project, double lastInput) const {
    double start = lastInput;
    if (firstPollAt_) start = std::max(start, *firstPollAt_);
    if (const auto seen = session_.find(project); seen != session_.end()) start = std::max(start, seen->second);
    return start;
}

void Tracker::retrySaving() {
    if (!unsaved_.empty()) flushUnsaved();
    saveCurrent();
    if (unsaved_.empty() && !curDirty_) writeProblem_ = int(Store::WriteProblem::none);
}

void Tracker::extend(const QString& project, Category task, double now, double startHint) {
    // A wall clock that stepped back (now before the last end) never joins: lengthening
    // would move the end before what was already written, possibly before the start. Nor does
    // a longer gap, whatever caused it: time the tracker did not see is not counted.
    const auto joins = [now](const OpenSegment& open) { return now >= open.end && now - open.end <= joinGap; };
    if (cur_ && cur_->project == project && cur_->category == task && joins(*cur_)) {
        cur_->end = now;
        curDirty_ = true;
        saveCurrent();
        return;
    }
    if (cur_) {
        std::optional<QString> reason;
        if (joins(*cur_)) {
            reason = reasonSwitch;
            startHint = cur_->end;
        }
        closeOpen(reason);
    }
    const double start = std::min(now, startHint);
    const bool grace = openProject_ == project && task != Category::export_ && now - openedAt_ < graceSeconds;
    Store::WriteProblem problem = Store::WriteProblem::failed;
    const std::optional<qint64> id = writeInsert(project, task, start, now, problem);
    // Refused for good: no open segment rather than another row's id.
    if (!id && problem != Store::WriteProblem::busy && problem != Store::WriteProblem::full) return;
    // A refused insert keeps the segment in memory without a row (id 0) until the store takes it.
    cur_ = OpenSegment{id.value_or(0), project, task, start, now};
    curDirty_ = !id;
    curGrace_ = grace;
    curSavedEnd_ = id ? now : start;
    if (!id) {
        writeProblem_ = int(problem);
        return;
    }
    if (grace) openedSegments_.push_back(*cur_);
}

void Tracker::leaveOpenProject(double now) {
    if (!openProject_) return;
    closeOpen(reasonSwitch);
    const double visit = now - openedAt_;
    // A visit that seems to have lasted less than nothing comes from a clock that stepped
    // back; it says nothing about how long the project was open, so nothing is dropped.
    if (visit >= 0 && visit < graceSeconds) {
        const QString left = *openProject_;
        std::erase_if(unsaved_, [&](const Unsaved& span) {
            return span.grace && span.id == 0 && !span.remove && span.project == left;
        });
        const std::vector<OpenSegment> opened = openedSegments_;
        for (const OpenSegment& segment : opened) dropSegment(segment);
    }
    openProject_.reset();
    openedSegments_.clear();
}

// ---- the bridge ----

std::optional<ResolveReader::Reading> Tracker::readCurrent(const QString& fuscript, double now) {
    if (env_.reading) return env_.reading(fuscript, now);
    return reader_.current(fuscript, now);
}

void Tracker::stopReader() {
    if (env_.reading) {
        if (env_.stopReading) env_.stopReading();
        return;
    }
    reader_.stop();
}

// ---- results ----

void Tracker::publish(TrackState state, const std::optional<QString>& project,
                      std::optional<Category> category, const QString& message, double now) {
    TrackerStatus status;
    status.state = state;
    status.project = project;
    status.category = category;
    status.message = message;
    status.at = now;
    status.session = session_;
    status.idleUnavailable = idleUnavailable_;
    // Writes held on purpose (a change of the whole store, the page check at start-up) are
    // not a failure to save.
    if ((!unsaved_.empty() || curDirty_) && !holding_) {
        switch (Store::WriteProblem(writeProblem_)) {
        case Store::WriteProblem::busy: status.notSaved = TrackerMessages::notSavedBusy; break;
        case Store::WriteProblem::full: status.notSaved = TrackerMessages::notSavedFull; break;
        default: status.notSaved = TrackerMessages::notSavedFailed; break;
        }
    }
    if (project) {
        const double present = env_.clock();
        const double from = LocalCalendar::startOfDay(present);
        const double to = std::max(present + 1, now + 1);
        for (const auto& [task, seconds] : store_.projectTotals(*project, from, to)) {
            if (isPost(task)) status.today[task] = seconds;
        }
        // Counted time the store has not taken yet still counts today.
        const auto addUnsaved = [&](Category task, const QString& of, double savedEnd, double end) {
            const double seconds = end - std::max(savedEnd, from);
            if (of == *project && isPost(task) && seconds > 0) status.today[task] += seconds;
        };
        for (const Unsaved& span : unsaved_) {
            if (!span.remove) addUnsaved(span.category, span.project, span.savedEnd, span.end);
        }
        if (cur_ && curDirty_) addUnsaved(cur_->category, cur_->project, curSavedEnd_, cur_->end);
    }
    QMetaObject::invokeMethod(
        mainCtx_,
        [this, status] {
            StatusCallback callback;
            {
                std::lock_guard guard(callbacksLock_);
                callback = onStatus_;
            }
            if (callback) callback(status);
        },
        Qt::QueuedConnection);
}

void Tracker::comeBack(const QString& project, double lastInput) {
    if (!away_) return;
    const Away away = *away_;
    away_.reset();
    if (lastInput - away.start >= minAway && away.project == project) postAway(away, lastInput);
}

void Tracker::postAway(const Away& away, double end) {
    AwayCallback callback;
    {
        std::lock_guard guard(callbacksLock_);
        callback = onAway_;
    }
    if (!callback) return;
    QMetaObject::invokeMethod(
        mainCtx_, [callback, away, end] { callback(away.project, away.category, away.start, end); },
        Qt::QueuedConnection);
}
