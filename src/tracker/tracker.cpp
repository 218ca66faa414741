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
        stopReader();
        closeOpen(reasonStop);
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
            if (!away_) away_ = Away{cur_->project, cur_->category, at};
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

void Tracker::segmentsGone() {
    post([this] {
        cur_.reset();
        openedSegments_.clear();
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
    const std::optional<double> known = env_.idleSeconds();
    const double idle = known.value_or(0);
    const double threshold = env_.idleThreshold();
    const bool unavailable = !known.has_value();
    post([this, running, fuscript, idle, threshold, unavailable] {
        idleUnavailable_ = unavailable;
        tickOnQueue(running, fuscript, idle, threshold, env_.clock());
    });
}

void Tracker::tick(bool running, const std::optional<QString>& fuscript, double idle,
                   double threshold, double now) {
    runBlocking([&] { tickOnQueue(running, fuscript, idle, threshold, now); });
}

// ---- the tick ----

void Tracker::tickOnQueue(bool running, const std::optional<QString>& fuscript, double idle,
                          double threshold, double now) {
    if (stopped_) return;  // stop() has closed the books; start nothing again
    if (!std::isfinite(idle) || idle < 0) idle = 0;
    // A clock set back to before the open project was opened can no longer tell how long
    // the visit has lasted: count the project as settled rather than risk dropping work.
    if (openProject_ && now < openedAt_) {
        openedAt_ = now - graceSeconds;
        openedSegments_.clear();
    }

    if (!running) {
        stopReader();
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
        away_.reset();
        closeOpen(std::nullopt);
        publish(TrackState::error, std::nullopt, std::nullopt, TrackerMessages::noScriptingTool, now);
        return;
    }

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

    if (!away_) away_ = Away{project, cur_ ? cur_->category : forPage(page, false), lastInput};
    closeOpenAt(lastInput, reasonIdle);
    publish(TrackState::idle, project, std::nullopt, TrackerMessages::idleFor(idle), now);
}

// ---- segments ----

void Tracker::closeOpen(const std::optional<QString>& reason) {
    if (!cur_) return;
    const OpenSegment open = *cur_;
    cur_.reset();
    if (open.end - open.start < shortest) {
        dropSegment(open);
    } else {
        store_.closeSegment(open.id, open.end, reason);
    }
}

void Tracker::closeOpenAt(double at, const std::optional<QString>& reason) {
    if (!cur_) return;
    // With the clock set back behind what was already written, `at` cannot be placed on
    // the segment; closing at its last written end keeps what was counted.
    if (env_.clock() < cur_->end) {
        closeOpen(reason);
        return;
    }
    const OpenSegment open = *cur_;
    cur_.reset();
    const double end = std::max(std::min(at, open.end), open.start);
    if (end - open.start < shortest) {
        dropSegment(open);
    } else {
        store_.closeSegment(open.id, end, reason);
    }
}

void Tracker::dropSegment(const OpenSegment& segment) {
    store_.deleteTrackedSegment(segment.id, segment.project, segment.start);
    // The store may hand this id to the next row it adds, which could be another one's
    // (a hand-added entry); leaving the project must not delete that one.
    std::erase_if(openedSegments_, [&](const OpenSegment& s) { return s.id == segment.id; });
}

void Tracker::extend(const QString& project, Category task, double now, double startHint) {
    // A wall clock that stepped back (now before the last end) never joins: lengthening
    // would move the end before what was already written, possibly before the start.
    const auto joins = [now](const OpenSegment& open) {
        return now >= open.end && now - open.end <= joinGap;
    };
    if (cur_ && cur_->project == project && cur_->category == task && joins(*cur_)) {
        cur_->end = now;
        store_.updateEnd(cur_->id, now);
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
    const std::optional<qint64> id = store_.insertSegment(project, task, start, now);
    if (!id) return;  // nothing written: keep no open segment rather than another row's id
    cur_ = OpenSegment{*id, project, task, start, now};
    if (openProject_ == project && task != Category::export_ && now - openedAt_ < graceSeconds)
        openedSegments_.push_back(*cur_);
}

void Tracker::leaveOpenProject(double now) {
    if (!openProject_) return;
    closeOpen(reasonSwitch);
    const double visit = now - openedAt_;
    // A visit that seems to have lasted less than nothing comes from a clock that stepped
    // back; it says nothing about how long the project was open, so nothing is dropped.
    if (visit >= 0 && visit < graceSeconds) {
        for (const OpenSegment& s : openedSegments_) store_.deleteTrackedSegment(s.id, s.project, s.start);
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
    if (project) {
        const double present = env_.clock();
        const double from = LocalCalendar::startOfDay(present);
        const double to = std::max(present + 1, now + 1);
        for (const auto& [task, seconds] : store_.projectTotals(*project, from, to)) {
            if (isPost(task)) status.today[task] = seconds;
        }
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
