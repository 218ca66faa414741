// The live status display and the user's actions.

#include "model/app_model.h"

#include "foundation/durations.h"
#include "foundation/local_calendar.h"
#include "foundation/login_item.h"
#include "foundation/money.h"
#include "foundation/names.h"
#include "foundation/settings.h"
#include "foundation/theme.h"
#include "store/store.h"

#include <QDateTime>
#include <QLocale>
#include <QPointer>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

// ---- live status display ----

bool AppModel::isCounting() const {
    // An away hold outranks the tracker state. stateLabel, liveColor and liveSecondsNow test it
    // first as well, so the label, the colour and the number stay in step while it is set.
    if (awayHold_) return false;
    return status_.state == TrackState::active || status_.state == TrackState::export_;
}

// The hold is tested before the state, so an active tracker still reads as waiting. For the active
// state the label is the upper-cased category, and it is empty when no category is known.
QString AppModel::stateLabel() const {
    if (awayHold_) return QStringLiteral("PAUSED \u00B7 WAITING");
    switch (status_.state) {
    case TrackState::starting: return QStringLiteral("STARTING");
    case TrackState::off: return QStringLiteral("NOT TRACKING");
    case TrackState::error: return QStringLiteral("NOT CONNECTED");
    case TrackState::idle: return QStringLiteral("PAUSED \u00B7 IDLE");
    case TrackState::active: return status_.category ? rawValue(*status_.category).toUpper() : QString();
    case TrackState::export_: return QStringLiteral("EXPORTING");
    case TrackState::paused: return QStringLiteral("PAUSED");
    case TrackState::completed: return QStringLiteral("COMPLETED");
    case TrackState::ignored: return QStringLiteral("NOT TRACKED");
    }
    // Reached only by a value outside the cases above. The switch has no default, so a compiler
    // that checks enum switches can point out a state added later.
    return {};
}

// Follows the same order as stateLabel. An active state without a category gets the muted colour
// here, where the label is empty.
QColor AppModel::liveColor() const {
    if (awayHold_) return Theme::idle();
    switch (status_.state) {
    case TrackState::error: return Theme::error();
    case TrackState::idle: return Theme::idle();
    case TrackState::active: return status_.category ? color(*status_.category) : Theme::muted();
    case TrackState::export_: return color(Category::export_);
    case TrackState::paused: return Theme::pause();
    case TrackState::completed: return Theme::positive();
    case TrackState::starting:
    case TrackState::off:
    case TrackState::ignored: return Theme::off();
    }
    return Theme::off();
}

// Sums today's per-category seconds and, while counting, adds the time passed since the status was
// stamped, so the figure can move between status updates. With 100 s and 50 s stored and a status
// 3 s old, it returns 153.
double AppModel::liveSecondsNow() const {
    // The hold carries its own number of seconds, which freezes the display at that figure
    // whatever the status says.
    if (awayHold_) return *awayHold_;
    double s = 0;
    for (const auto& [c, v] : status_.today) s += v;
    if (!isCounting()) return s;
    // Without a valid timestamp the elapsed time would be meaningless, and a zero one would add
    // the full 8 seconds allowed below.
    if (!(status_.at > 0)) return s;
    double e = now() - status_.at;
    if (!(e > 0)) e = 0;  // negative or not a number
    // Limits how far the display can run ahead of the last status. If updates stop, 150 stored
    // seconds with a status 20 s old show as 158 and go no further.
    if (e > 8) e = 8;
    return s + e;
}

// Formats displaySeconds_ and does not call liveSecondsNow, so the text changes only when that
// member does.
QString AppModel::timerText() const {
    if (!status_.project) return QStringLiteral("0:00:00");
    return fmtHMS(static_cast<double>(displaySeconds_));
}

// The play symbol is the inverse of isCounting, so it also shows during an away hold, when idle
// and on error. Demo mode always gets the pause symbol.
bool AppModel::showPlay() const { return demo_ ? false : !isCounting(); }

// The order of the tests matters. The hold comes first because playPausePressed acts on it first,
// and a user pause comes before idle because pressing then ends the pause. The last text covers
// what remains, such as starting, off or error.
QString AppModel::playPauseHelp() const {
    if (awayHold_) return QStringLiteral("Answer the \u201CWelcome back\u201D question first");
    if (paused_) return QStringLiteral("Resume (or just click back into DaVinci Resolve)");
    if (status_.state == TrackState::idle)
        return QStringLiteral("Counting starts again as soon as you work in Resolve");
    if (isCounting()) return QStringLiteral("Pause the timer");
    return QStringLiteral("Nothing is being counted right now");
}

std::optional<QString> AppModel::calFilterProject() const { return calFilter_.projectValue(); }

// ---- banner, completion, tracking ----

void AppModel::showBanner(const QString& title, const QString& body, bool over) {
    const Banner b = Banner::make(title, body, over);
    // The id is kept so the delayed call can tell this banner from a later one.
    const QUuid id = b.id;
    setBanner(b);
    QPointer<AppModel> self(this);
    schedule(15, [self, id] {
        // Removes the banner only if it is still the one shown by this call. With banner A at 0
        // and banner B at 10, the call due at 15 finds B's id and leaves B up until its own call
        // at 25. The QPointer turns null if the model is destroyed in the meantime.
        if (self && self->banner() && self->banner()->id == id) self->setBanner(std::nullopt);
    });
}

// Completion is stored as a time, and an empty optional clears it again, which is what isCompleted
// tests for.
void AppModel::setCompleted(const QString& project, bool done) {
    if (!store_) return;
    if (done) {
        store_->setCompleted(project, now());
        // The tracker is asked to split only when the completed project is the one in the live
        // status. Other projects need just the stored mark.
        if (status_.project && *status_.project == project)
            if (auto hooks = controller(); hooks && hooks->trackerSplitNow)
                hooks->trackerSplitNow(QStringLiteral("completed"));
    } else {
        store_->setCompleted(project, std::nullopt);
    }
    refresh();
}

bool AppModel::isCompleted(const QString& project) {
    // No store and an unknown project both read as not completed.
    if (!store_) return false;
    const auto info = store_->projectInfo(project);
    return info && info->completedAt.has_value();
}

void AppModel::trackAgain(const QString& project) {
    if (!store_) return;
    store_->setIgnored(project, false);
    refresh();
}

void AppModel::rechargeShootDays(const QString&) { refresh(); }

// ---- pausing and the live session ----

void AppModel::setPaused(bool value) {
    // A repeated value stops here, so the tracker and the status listener are called only on a
    // real change.
    if (value == paused_) return;
    // The flag is set before the tracker hook runs, and the listener is called last, so code
    // reached from those hooks reads the new value.
    setPausedValue(value);
    auto hooks = controller();
    if (hooks && hooks->trackerSetPaused) hooks->trackerSetPaused(value);
    if (value) {
        // With no project in the status there is nothing to show as paused, so the status is left
        // alone and only the flag and the tracker change.
        if (status_.project) {
            TrackerStatus s = status_;
            s.state = TrackState::paused;
            s.message = QStringLiteral("Paused \u2013 click DaVinci Resolve to continue");
            setStatus(s);
        }
    } else if (status_.state == TrackState::paused) {
        // Only the message changes here. The state stays paused, so isCounting remains false until
        // a new status replaces this one.
        TrackerStatus s = status_;
        s.message = QStringLiteral("Resuming\u2026");
        setStatus(s);
    }
    if (hooks && hooks->statusChanged) hooks->statusChanged();
}

// Picks one of three actions: bring the open question forward, wake an idle tracker, or toggle the
// pause.
void AppModel::playPausePressed() {
    auto hooks = controller();
    if (awayHold_) {
        if (hooks && hooks->bringAwayPromptToFront) hooks->bringAwayPromptToFront();
        return;
    }
    // The button shows play while idle, yet toggling would pause, so the tracker is told to resume
    // instead. If the user has paused as well, this is skipped and the toggle below lifts the
    // pause.
    if (status_.state == TrackState::idle && !paused_) {
        if (hooks && hooks->trackerResumeNow) hooks->trackerResumeNow();
        return;
    }
    setPaused(!paused_);
}

void AppModel::removeFromSession(const QString& project) {
    if (auto hooks = controller(); hooks && hooks->trackerRemoveFromSession)
        hooks->trackerRemoveFromSession(project);
    // The tracker is told first, then the project is erased from the model's own copy of the
    // status, so the list need not wait for the next update.
    TrackerStatus s = status_;
    s.session.erase(project);
    setStatus(s);
    refresh();
}

// ---- pages and navigation ----

void AppModel::setSidebar(SidebarMode mode) {
    if (mode == sidebar_) return;
    // The old mode is read before the setter overwrites it, because the hook receives both.
    const SidebarMode old = sidebar_;
    setSidebarValue(mode);
    Settings::shared().setSidebar(rawValue(mode));
    if (auto hooks = controller(); hooks && hooks->sidebarChanged) hooks->sidebarChanged(old, mode);
}

void AppModel::setStats(StatsMode mode, int offset) {
    setStatsMode(mode);
    // Positive offsets become 0, so 2 turns into 0 while -3 stays -3.
    setStatsOffset(std::min(offset, 0));
    refreshInsights(true);
}

// Loads one project's lists into the per-project maps. Each map is copied, given a fresh entry and
// handed back through its setter, so entries of other projects are kept. Extras are loaded only on
// request: openStatsProject asks for them, toggleExpanded does not.
void AppModel::loadProjectLists(const QString& project, bool withExtras) {
    if (!store_) return;
    RevisionStatMap revs = revisionStats_;
    revs[project] = store_->revisionStats(project);
    setRevisionStats(revs);
    ManualEntryMap manual = manualEntries_;
    manual[project] = store_->manualEntries(project);
    setManualEntries(manual);
    if (!withExtras) return;
    ExtraMap extras = extras_;
    extras[project] = store_->extras(project);
    setExtras(extras);
}

void AppModel::openStatsProject(const QString& project) {
    // The lists are loaded before the name and section are set, so they are in place when the page
    // switches.
    loadProjectLists(project, true);
    setStatsProjectName(project);
    setSection(AppSection::stats);
    refresh();
}

void AppModel::closeStatsProject() {
    // Both the name and the loaded detail are cleared. goBack decides by the name whether a
    // project page is open.
    setStatsProjectName(std::nullopt);
    setStatsProject(std::nullopt);
    refreshInsights(true);
}

// Undoes one level per call and returns true if it did. False means neither page had a selection
// to close, so the caller can treat the request differently.
bool AppModel::goBack() {
    if (section_ == AppSection::stats && statsProjectName_) {
        closeStatsProject();
        return true;
    }
    if (section_ == AppSection::clients && clientSel_) {
        setClientSel(std::nullopt);
        setClientDetail(std::nullopt);
        return true;
    }
    return false;
}

void AppModel::toggleExpanded(const QString& project) {
    std::set<QString> open = expanded_;
    if (open.count(project)) {
        open.erase(project);
        setExpanded(open);
        return;
    }
    // Only opening needs data. It is loaded before the expanded set is published, so the card does
    // not open on missing lists.
    loadProjectLists(project, false);
    open.insert(project);
    setExpanded(open);
}

void AppModel::openProjectCard(const QString& project) {
    std::set<QString> open = expanded_;
    open.insert(project);
    setExpanded(open);
    // The period is widened to all so that the search for the name is not limited to a shorter
    // span.
    setPeriod(Period::all);
    setSearch(project);
    setShowSearch(true);
    setShowCalendar(false);
}

// ---- sorting and filtering ----

void AppModel::setSort(SortKey key) {
    setSortKeyValue(key);
    // Choosing a key always resets the direction to that key's default, even when the key was
    // already selected.
    setSortAscendingValue(defaultAscending(key));
    Settings::shared().setSortKey(rawValue(key));
    // Saves the member, not a local value, so the setter has to run first. The toggles below
    // depend on the same order.
    Settings::shared().setSortAscending(sortAscending_);
    refresh();
}

void AppModel::toggleSortDirection() {
    setSortAscendingValue(!sortAscending_);
    Settings::shared().setSortAscending(sortAscending_);
    refresh();
}

void AppModel::toggleGroupByClient() {
    setGroupByClient(!groupByClient_);
    Settings::shared().setGroupByClient(groupByClient_);
    refresh();
}

void AppModel::toggleHideCompleted() {
    setHideCompleted(!hideCompleted_);
    Settings::shared().setHideCompleted(hideCompleted_);
    refresh();
}

// ---- preferences mirrored by the model ----

void AppModel::setCurrency(const QString& code) {
    setCurrencyValue(code);
    Settings::shared().setCurrency(code);
    refresh();
}

void AppModel::setIdle(qint64 seconds) {
    Settings::shared().setIdleSeconds(seconds);
    // The mirror shows what the preference reads back (at least 5 s).
    setIdleSecondsValue(Settings::shared().idleSeconds());
}

void AppModel::customIdle() {
    auto hooks = controller();
    if (!hooks || !hooks->promptText) return;
    // Drops whitespace so the prefilled text matches the style of the examples: "1m 30s" is
    // offered as "1m30s".
    QString current = fmtShort(idleSeconds_);
    current.remove(QRegularExpression(QStringLiteral("\\s")));
    const auto answer = hooks->promptText(
        QStringLiteral("Idle time"),
        QStringLiteral("Pause tracking after how long without keyboard or mouse input?\n"
                       "Examples: 45s, 2m, 15m, 1m30s"),
        current, QStringLiteral("OK"));
    // A cancelled prompt and, below, text that cannot be parsed both leave the current idle time
    // unchanged.
    if (!answer) return;
    const auto parsed = parseDuration(*answer);
    if (!parsed) return;
    // Raises short answers to the minimum: 3 s becomes 5, while 120 s stays 120.
    setIdle(*parsed <= 5 ? 5 : *parsed);
}

void AppModel::toggleAskAboutAway() {
    setAskAboutAwayValue(!askAboutAway_);
    Settings::shared().setAskAboutAway(askAboutAway_);
}

void AppModel::togglePin() {
    setPinnedValue(!pinned_);
    Settings::shared().setPinned(pinned_);
    // The hook takes no argument, so the new value is in the model and the settings before it is
    // called.
    if (auto hooks = controller(); hooks && hooks->applyPin) hooks->applyPin();
}

void AppModel::toggleLaunchAtLogin() {
    LoginItem::set(!LoginItem::isEnabled());
    // The state is read back instead of assumed, so if the change did not take effect the switch
    // shows what is really set.
    setLaunchAtLogin(LoginItem::isEnabled());
}

void AppModel::toggleShowWithResolve() {
    setShowWithResolve(!showWithResolve_);
    Settings::shared().setShowWithResolve(showWithResolve_);
}

void AppModel::setMode(Mode mode) {
    // The model changes nothing itself here; without the hook the request has no effect.
    if (auto hooks = controller(); hooks && hooks->setMode) hooks->setMode(mode);
}

// ---- hand-added entries, extras and revisions ----

void AppModel::moveManual(qint64 id, double start, double end, const std::optional<QString>& note) {
    // Entries shorter than a minute, or ending before they start, are ignored without a message: a
    // span of 59 s returns here and one of 60 s goes on.
    if (!(end - start >= 60)) return;  // also when not a number
    if (!store_) return;
    // A refused move (time before 1970, a full disk, a busy database) leaves the entry where
    // it was and says why.
    const Store::WriteProblem problem = store_->updateManual(id, start, end, note);
    if (problem != Store::WriteProblem::none)
        showBanner(QStringLiteral("Couldn't move the entry"), Store::problemText(problem) + QLatin1Char('.'),
                   true);
    // Runs after a refused move too, so the display is brought back in line with the stored times.
    refresh();
}

// The entry is taken by value on purpose. The call can come from the hoverDelete closure, which
// owns the entry it passes, and the first statement clears hoverDelete. A reference could then
// point into a destroyed closure.
void AppModel::removeManual(ManualEntry entry) {
    hoverDelete = nullptr;
    const QString title = QStringLiteral("Remove this ") + rawValue(entry.category) +
                          QStringLiteral(" entry?");
    QString message = fmtHM(entry.seconds()) + QStringLiteral(" on ") +
                      lastEditedText(entry.start, now());
    // An entry across midnight names both ends with their days: all of it goes.
    const double firstDay = LocalCalendar::startOfDay(entry.start);
    // One second is taken off the end so that an entry from 22:00 to 00:00 counts as a single day.
    // The max keeps an entry shorter than a second from landing before its own start, which at
    // midnight would be the previous day.
    if (LocalCalendar::startOfDay(std::max(entry.start, entry.end - 1)) != firstDay) {
        const int year = LocalCalendar::dateOf(now()).year();
        auto when = [year](double t) {
            const QDateTime dt = LocalCalendar::toDateTime(t);
            // The year is added only when it differs from the current one, and each end is checked
            // separately, as an entry over New Year needs.
            return QLocale().toString(dt, dt.date().year() == year ? QStringLiteral("d MMM HH:mm")
                                                                   : QStringLiteral("d MMM yyyy HH:mm"));
        };
        message = fmtHM(entry.seconds()) + QStringLiteral(" from ") + when(entry.start) +
                  QStringLiteral(" to ") + when(entry.end);
    }
    if (!entry.note.isEmpty()) message += QStringLiteral(" \u2013 ") + entry.note;
    auto hooks = controller();
    // A missing confirm hook counts as a refusal, so nothing is deleted without a question having
    // been answered.
    if (!hooks || !hooks->confirm || !hooks->confirm(title, message, QStringLiteral("Remove")))
        return;
    if (!store_) return;
    store_->deleteManual(entry.id);
    refresh();
}

void AppModel::hoverManual(const std::optional<ManualEntry>& entry) {
    if (!entry) {
        hoverDelete = nullptr;
        return;
    }
    QPointer<AppModel> self(this);
    // The closure holds its own copy of the entry, so it does not depend on the hovered row
    // staying alive. The QPointer makes it do nothing once the model is gone.
    hoverDelete = [self, e = *entry] {
        if (self) self->removeManual(e);
    };
}

void AppModel::removeManualSegment(const SegmentRow& row) {
    // The row may be the part of the entry shown on one day: the question names all of it.
    removeManual(calManualEntry(row));
}

void AppModel::removeExtra(const Extra& extra) {
    QString message = label(extra.kind) + QStringLiteral(" \u2013 ") + money(extra.amount);
    if (!extra.note.isEmpty()) message += QStringLiteral(" \u2013 ") + extra.note;
    auto hooks = controller();
    // As in removeManual, no confirm hook means no deletion.
    if (!hooks || !hooks->confirm ||
        !hooks->confirm(QStringLiteral("Remove this extra?"), message, QStringLiteral("Remove")))
        return;
    if (!store_) return;
    store_->deleteExtra(extra.id);
    refresh();
    refreshInsights(true);
}

void AppModel::renameRevision(qint64 id, const QString& current) {
    auto hooks = controller();
    if (!hooks || !hooks->promptText) return;
    const auto answer = hooks->promptText(QStringLiteral("Rename revision"), QString(), current,
                                          QStringLiteral("Rename"));
    if (!answer) return;
    if (!store_) return;
    // The typed name is tidied before it is stored; the prompt itself was filled with the current
    // name unchanged.
    store_->renameRevision(id, Names::tidy(*answer));
    refresh();
}

// The title is used only in the question. The revision to delete is found by its id.
void AppModel::deleteRevision(qint64 id, const QString& title) {
    auto hooks = controller();
    if (!hooks || !hooks->confirm ||
        !hooks->confirm(QStringLiteral("Delete ") + title + QStringLiteral("?"),
                        QStringLiteral("The logged time stays in the project. It's added back to "
                                       "the previous revision."),
                        QStringLiteral("Delete")))
        return;
    if (!store_) return;
    store_->deleteRevision(id);
    refresh();
}

void AppModel::revisionSaved(const QString& project) {
    std::set<QString> open = expanded_;
    // Inserting a name that is already in the set changes nothing, so the card ends up open either
    // way, unlike with toggleExpanded.
    open.insert(project);
    setExpanded(open);
    refresh();
    refreshInsights(true);
}

// ---- requests passed to the controller ----

void AppModel::addAdminTime(const QString& project, std::optional<double> on) {
    // Same prompt as addManualTime with the category fixed to admin. As with the other requests
    // here, an unset hook means nothing happens.
    if (auto hooks = controller(); hooks && hooks->showManualTimePrompt)
        hooks->showManualTimePrompt(project, Category::admin, on, std::nullopt);
}

void AppModel::addManualTime(const QString& project, Category category, std::optional<double> on) {
    if (auto hooks = controller(); hooks && hooks->showManualTimePrompt)
        hooks->showManualTimePrompt(project, category, on, std::nullopt);
}

void AppModel::addDayEntry(double date) {
    // Passes the project the calendar is filtered to, or an empty string when the filter names
    // none.
    if (auto hooks = controller(); hooks && hooks->showDayEntryPrompt)
        hooks->showDayEntryPrompt(date, calFilterProject().value_or(QString()));
}

void AppModel::addExtra(const QString& project) {
    // An empty optional asks for a new extra. editExtra opens the same prompt with the existing
    // one.
    if (auto hooks = controller(); hooks && hooks->showExtraPrompt)
        hooks->showExtraPrompt(project, std::nullopt);
}

void AppModel::editExtra(const Extra& extra) {
    if (auto hooks = controller(); hooks && hooks->showExtraPrompt)
        hooks->showExtraPrompt(extra.project, extra);
}

void AppModel::editBudget(const QString& project) {
    if (auto hooks = controller(); hooks && hooks->showBudgetPrompt)
        hooks->showBudgetPrompt(project, false, false);
}

void AppModel::openNotes(const QString& project) {
    if (auto hooks = controller(); hooks && hooks->openNotes) hooks->openNotes(project);
}

void AppModel::exportCSV(const QString& project) {
    if (auto hooks = controller(); hooks && hooks->exportCSV) hooks->exportCSV(project);
}

void AppModel::removeProject(const QString& project) {
    if (auto hooks = controller(); hooks && hooks->removeProjectInteractive)
        hooks->removeProjectInteractive(project);
}

void AppModel::mergeProject(const QString& project) {
    if (auto hooks = controller(); hooks && hooks->mergeProjectInteractive)
        hooks->mergeProjectInteractive(project);
}

void AppModel::newRevision(const QString& project) {
    // No revision id means a new revision. moveRevisionStart passes an id to the same sheet to
    // work on an existing one.
    if (auto hooks = controller(); hooks && hooks->showRevisionSheet)
        hooks->showRevisionSheet(project, std::nullopt);
}

void AppModel::moveRevisionStart(qint64 revisionID, const QString& project) {
    if (auto hooks = controller(); hooks && hooks->showRevisionSheet)
        hooks->showRevisionSheet(project, revisionID);
}

// ---- queries ----

std::optional<QString> AppModel::clientName(const QString& project) {
    if (!store_) return std::nullopt;
    const auto info = store_->projectInfo(project);
    if (!info || !info->clientID) return std::nullopt;
    // The name comes from the model's client list, not from the store, so an id that is not in
    // that list gives no name.
    for (const Client& c : clients_)
        if (c.id == *info->clientID) return c.name;
    return std::nullopt;
}

bool AppModel::filmsByDay(const QString& project) {
    // Without a store or a record for the project, the answer falls back to the last choice kept
    // in the settings. Otherwise the project's own phases decide.
    const auto info = store_ ? store_->projectInfo(project) : std::nullopt;
    if (!info) return Settings::shared().lastFilmByDay();
    return info->phases.filmByDay;
}
