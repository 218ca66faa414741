#pragma once

// The one observable model behind every page, card and panel, the menu-bar item and the
// guided tour. It keeps the main window's navigation state, the tracker's last live
// status, the figures the refresh derives from the store, the state of the stats,
// clients and calendar pages, and mirrors of the preferences the pages show.
//
// Observation: every assignment of an observed property (getter + setXxx) stores the
// value and then emits changed(), also when the value is unchanged; observers re-read
// the whole model. Plain fields (public data members) signal nothing.
//
// Main thread only. The model reaches the application controller and its tracker only
// through the AppControllerHooks it holds weakly (setController).

#include "foundation/appearance.h"
#include "foundation/category.h"
#include "foundation/mode.h"
#include "model/app_controller_hooks.h"
#include "model/app_section.h"
#include "model/billing_step.h"
#include "model/client_project_extras.h"
#include "model/menu_entry.h"
#include "model/model_types.h"
#include "model/stats_types.h"
#include "model/tour_stop.h"
#include "store/budget_summary.h"
#include "store/cost_model.h"
#include "store/records.h"
#include "tracker/tracker_status.h"

#include <QColor>
#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class FullCountThread;
class ReleaseThread;
struct StartedCount;
class Store;
class TallyCount;

// An observed property: `name()` reads it, `setter(v)` stores v and emits changed().
#define TV_OBSERVED(Type, name, setter, init)      \
public:                                            \
    const Type& name() const { return name##_; }   \
    void setter(Type value) {                      \
        name##_ = std::move(value);                \
        emit changed();                            \
    }                                              \
                                                   \
private:                                           \
    Type name##_ = init;

class AppModel : public QObject {
    Q_OBJECT

public:
    using ProjectInfos = std::map<QString, ProjectInfo>;
    using ClientNames = std::map<qint64, QString>;
    using Retainers = std::map<qint64, Retainer>;
    using ManualEntryMap = std::map<QString, std::vector<ManualEntry>>;
    using ExtraMap = std::map<QString, std::vector<Extra>>;
    using DayProjects = std::map<double, std::vector<QString>>;
    using BreakNotes = std::map<qint64, QString>;
    using CalGrid = std::vector<std::vector<double>>;
    using DaySeconds = std::map<double, CatSeconds>;
    using RevisionStatMap = std::map<QString, std::vector<RevisionStat>>;

    // Creates the model on a store (kept, not owned). Reads the preference mirrors once
    // from the preferences and the login item; reads nothing from the store and does
    // not refresh. `clock` gives "now" (the system clock when empty).
    explicit AppModel(Store* store, std::function<double()> clock = {}, QObject* parent = nullptr);
    ~AppModel() override;

    // ---- infrastructure (plain) ----
    Store* store() const { return store_; }
    // The guided tour swaps in its demo store and puts the real one back.
    void setStore(Store* store) {
        store_ = store;
        calCache_.reset();
    }

    // The weak back-reference to the controller; empty until the shell sets it.
    void setController(std::weak_ptr<AppControllerHooks> hooks) { controller_ = std::move(hooks); }
    std::shared_ptr<AppControllerHooks> controller() const { return controller_.lock(); }

    // "Now" for everything the model computes (tests inject their own clock).
    void setClock(std::function<double()> clock);
    double now() const;
    // Runs `work` on the main queue after `seconds` (tests inject their own).
    using Scheduler = std::function<void(double seconds, std::function<void()> work)>;
    void setScheduler(Scheduler scheduler);

    // The delete action of the hand-added item under the pointer (not observed).
    std::function<void()> hoverDelete;
    // Bookkeeping of the tour's scrolling (not observed).
    bool tourScrolled = false;
    // The tour's steps as the model follows them, one per step (not observed).
    std::vector<TourStop> tourStops;
    // Time of the last rebuild of the stats or clients figures (not observed).
    double insightsAt = 0;
    // The pages that show those figures, and how many of them are on screen (not observed):
    // while there are such pages and none shows, the 15-s rebuild rests (a page forces one
    // as it shows).
    int insightsViews = 0;
    int insightsViewsShown = 0;

    // The first day of the instant's month at local midnight.
    static double monthStart(double date);

    // ---- statistics helpers the refresh shares with the pages ----
    // Client id → retainer of every client that has one (a later duplicate wins).
    static Retainers retainers(const std::vector<Client>& clients);
    // The infos with rate, pre-production and filming rates at 0 for every project of a
    // client with a retainer; unchanged when there are no retainers.
    static ProjectInfos earningInfos(ProjectInfos infos, const Retainers& retainers);
    // The retainer's monthly fee spread over the days of [from, to).
    static double retainerIncome(const Retainer& retainer, double from, double to);
    // The half-open week (Monday to Monday) or month `offset` periods from the current one.
    StatsRange statsRange(StatsMode mode, int offset) const;
    // Time and money of [from, to) over the counted projects (no default names, nothing
    // ignored): hourly money, own-priced entries, extras and retainer fees.
    Measured measure(double from, double to, const ProjectInfos& infos, const Retainers& ret = {});
    static Measured measure(Store* store, double from, double to, const ProjectInfos& infos,
                            const Retainers& ret = {});
    // How much of the client's retainer allowance is used at now.
    RetainerUsage retainerUsage(qint64 id, const Retainer& retainer, const ProjectInfos& infos);
    static RetainerUsage retainerUsage(Store* store, double now, qint64 id, const Retainer& retainer,
                                       const ProjectInfos& infos);

    // ---- live status display (derived) ----
    bool isCounting() const;
    QString stateLabel() const;
    QColor liveColor() const;
    double liveSecondsNow() const;
    QString timerText() const;
    bool showPlay() const;
    QString playPauseHelp() const;
    std::optional<QString> calFilterProject() const;

    // ---- derived navigation ----
    bool showCalendar() const { return section_ == AppSection::calendar; }
    void setShowCalendar(bool on);

    // ---- observed properties with side effects ----
    Period period() const { return period_; }
    // Stores, signals, then refreshes (every assignment).
    void setPeriod(Period period);
    const QString& search() const { return search_; }
    // Stores, signals, then refreshes (every assignment).
    void setSearch(const QString& search);
    AppSection section() const { return section_; }
    // Stores, signals; when the page changed: closes a stats project page unless the new
    // page is stats, refreshes and rebuilds the insights at once.
    void setSection(AppSection section);

    // ---- the refresh ----
    void refresh();
    // After another connection's write the store counts every project's tallies again. With an
    // executor, that count runs through it, away from the main thread, and the refresh publishes
    // its last figures again until the count is taken; then it refreshes in full. Without one
    // (the default), the refresh counts in place. The executor runs `work` once, on any thread,
    // while the model lives. Also defers the store's full count for one project's reads.
    using Executor = std::function<void(std::function<void()> work)>;
    void setFullCountExecutor(Executor executor);
    // The executor of the application: one worker thread of the model's own, joined when the
    // model goes. A count `started` at launch on the file of the model's store becomes that
    // worker's, and the first refresh takes it.
    void useFullCountThread(std::shared_ptr<StartedCount> started = nullptr);

    // ---- the guided tour ----
    // Shows step `step`; a number outside the table ends the tour.
    void tourGo(int step);
    // The demo filming entry of the calendar step, on the demo store only.
    void tourAddFilming();
    void tourRemoveFilming(bool refreshing);
    // The demo filming entry the last tourAddFilming wrote, for the calendar to grow it in.
    std::optional<qint64> tourAddedFilming() const { return tourAddedFilming_; }
    // Rebuilds the stats or clients figures while one of those pages shows; without
    // force at most every 15 s.
    void refreshInsights(bool force);
    // Rebuilds the calendar's data (while the calendar shows); only what changed is read again.
    void refreshCalendar(const ProjectInfos& infos, const ClientNames& clientName);

    // ---- calendar navigation (each ends in a refresh) ----
    // Selects the day starting at `day`; shows its month when it lies in another one.
    void calSelect(double day);
    // Moves the month grid by n months and selects today when it lies in the new month,
    // else the new month's first day. Nothing happens when the month cannot be formed.
    void calShiftMonth(int n);
    // Shows this month and selects today; view and filter stay.
    void calGoToday();
    void setCalView(CalView view);
    // Sets the filter. A project filter loads the project's worked days and selects the
    // latest of them not after today (the latest of all when every one is later).
    void setCalFilter(const CalFilter& filter);
    // The header's previous (-1) and next (+1): a month, a week or a day by the view.
    void calShift(int n);
    // Selects the filtered project's worked day before (n < 0) or after (n >= 0) the
    // selected day; nothing happens when there is none.
    void calJumpWorked(int n);
    // The latest worked day of the filtered project not after today.
    std::optional<double> calLastWorked() const;
    // How many worked days of the filtered project lie in the shown month.
    int calWorkedThisMonth() const;
    // The filter's title: the project, "All projects", the client's name or "Client".
    QString calFilterLabel() const;
    // Moves or resizes the hand-added entry of which `piece` is the part shown on one day:
    // the shown start and end become `start` and `end`. A part of the entry on another day
    // stays while the moved part still reaches that day's midnight, and goes only after the
    // user agrees. Unchanged bounds write nothing.
    // A note, when given, replaces the stored one.
    void calMoveManualPiece(const SegmentRow& piece, double start, double end,
                            const std::optional<QString>& note = std::nullopt);
    // The stored hand-added entry of which `piece` is the part shown on one day; the piece
    // itself as an entry when the store no longer holds it.
    ManualEntry calManualEntry(const SegmentRow& piece) const;
    // One project's money, time and days over all its time up to `now`, the one figure of it
    // that the project page, the client page, the report and the stats lists show. Time after
    // `now` (a filming day not begun yet) is planned, not worked: it counts nowhere here. `info`
    // is the project's record as the model prices it (rebilled here over that time); the name,
    // client and live flag are left for the caller.
    static StatsProjectData projectFigures(Store& store, const QString& project,
                                           std::optional<ProjectInfo> info, double now);
    // Only its cost, without the days.
    static ProjectCost projectCost(Store& store, const QString& project, std::optional<ProjectInfo> info,
                                   double now);
    // The record of one project's page.
    StatsProjectData buildStatsProject(const QString& project, const ProjectInfos& infos,
                                       const ClientNames& clientName,
                                       const std::optional<QString>& live);

    // ---- actions ----
    void showBanner(const QString& title, const QString& body, bool over);
    void setCompleted(const QString& project, bool done);
    bool isCompleted(const QString& project);
    void trackAgain(const QString& project);
    void rechargeShootDays(const QString& project);

    void setPaused(bool value);
    void playPausePressed();
    void removeFromSession(const QString& project);

    void setSidebar(SidebarMode mode);
    void setStats(StatsMode mode, int offset);
    void openStatsProject(const QString& project);
    void closeStatsProject();
    bool goBack();
    void toggleExpanded(const QString& project);
    // Jumps to the project in the tracker list (all time, searched, expanded).
    void openProjectCard(const QString& project);

    void setSort(SortKey key);
    void toggleSortDirection();
    void toggleGroupByClient();
    void toggleHideCompleted();

    void setCurrency(const QString& code);
    void setIdle(qint64 seconds);
    void customIdle();
    void toggleAskAboutAway();
    void togglePin();
    void toggleLaunchAtLogin();
    void toggleShowWithResolve();
    void setMode(Mode mode);

    void moveManual(qint64 id, double start, double end, const std::optional<QString>& note);
    // Takes the entry by value: it may live in `hoverDelete`, which this clears.
    void removeManual(ManualEntry entry);
    // Points the Delete key at the hand-added entry under the pointer; none clears it.
    void hoverManual(const std::optional<ManualEntry>& entry);
    // Asks about and removes the whole stored entry of which `row` may be a part cut to one day.
    void removeManualSegment(const SegmentRow& row);
    void removeExtra(const Extra& extra);
    void renameRevision(qint64 id, const QString& current);
    void deleteRevision(qint64 id, const QString& title);
    void revisionSaved(const QString& project);

    void addAdminTime(const QString& project, std::optional<double> on);
    void addManualTime(const QString& project, Category category, std::optional<double> on);
    void addDayEntry(double date);
    void addExtra(const QString& project);
    void editExtra(const Extra& extra);
    void editBudget(const QString& project);
    void openNotes(const QString& project);
    void exportCSV(const QString& project);
    void removeProject(const QString& project);
    void mergeProject(const QString& project);
    void newRevision(const QString& project);
    void moveRevisionStart(qint64 revisionID, const QString& project);

    // ---- queries ----
    std::optional<QString> clientName(const QString& project);
    bool filmsByDay(const QString& project);

    // ---- billing steps and menus (model/billing_step.h, model/project_menus.h) ----
    // Moves the project to the step and refreshes.
    void setBilling(const QString& project, BillingStep step);
    // The step of the project's record as the store has it now; none without a record.
    std::optional<BillingStep> billingStepOf(const QString& project);
    std::vector<MenuEntry> projectMenu(const QString& project, bool completed,
                                       bool includeAdd = true, bool includeStats = true);
    std::vector<MenuEntry> addMenu(const QString& project, std::optional<double> day = std::nullopt);
    std::vector<MenuEntry> sortMenu();
    std::vector<MenuEntry> calAddMenu(double day, std::optional<double> start = std::nullopt);

    // The first `count` rows the All tab would list, in its order (by client when the list is
    // grouped), from what the last refresh read of all time: what the tracker page makes the
    // tab's first cards from before it is first shown. The tab's own refresh gives the figures
    // it shows. Empty before the first refresh and on the All tab itself.
    std::vector<ProjectRow> allRowsAhead(std::size_t count);

    // ---- clients page ----
    // One project's all-time figures for the client page's project details, read from the
    // store now: time per task, its cost and its phase totals.
    ClientProjectExtras clientProjectExtras(const QString& project);

    // ---- observed properties ----
    TV_OBSERVED(bool, demo, setDemo, false)
    TV_OBSERVED(std::optional<int>, tourStep, setTourStep, std::nullopt)
    TV_OBSERVED(std::optional<QString>, tourScroll, setTourScroll, std::nullopt)
    TV_OBSERVED(bool, tourOutside, setTourOutside, false)
    TV_OBSERVED(std::optional<double>, tourArrowX, setTourArrowX, std::nullopt)
    TV_OBSERVED(bool, tourPlacing, setTourPlacing, false)
    TV_OBSERVED(TrackerStatus, status, setStatus, {})
    TV_OBSERVED(std::vector<ProjectRow>, rows, setRows, {})
    TV_OBSERVED(std::vector<ClientGroup>, groups, setGroups, {})
    TV_OBSERVED(bool, groupByClient, setGroupByClient, false)
    TV_OBSERVED(std::vector<Client>, clients, setClients, {})
    TV_OBSERVED(ManualEntryMap, manualEntries, setManualEntries, {})
    TV_OBSERVED(ExtraMap, extras, setExtras, {})
    TV_OBSERVED(double, liveExtras, setLiveExtras, 0)
    TV_OBSERVED(QString, liveCompletedText, setLiveCompletedText, {})
    TV_OBSERVED(QString, currency, setCurrencyValue, {})
    TV_OBSERVED(bool, askAboutAway, setAskAboutAwayValue, true)
    TV_OBSERVED(bool, hideCompleted, setHideCompleted, false)
    TV_OBSERVED(std::vector<QString>, ignoredList, setIgnoredList, {})
    TV_OBSERVED(std::optional<ProjectCost>, liveCost, setLiveCost, std::nullopt)
    TV_OBSERVED(PhaseTotals, grandPhases, setGrandPhases, {})
    TV_OBSERVED(double, earnedToday, setEarnedToday, 0)
    TV_OBSERVED(DayProjects, calCompleted, setCalCompleted, {})
    TV_OBSERVED(double, earnedPeriod, setEarnedPeriod, 0)
    TV_OBSERVED(int, withoutRate, setWithoutRate, 0)
    TV_OBSERVED(double, earnedWeek, setEarnedWeek, 0)
    TV_OBSERVED(std::set<double>, calFilmDays, setCalFilmDays, {})
    TV_OBSERVED(std::set<double>, calPreDays, setCalPreDays, {})
    TV_OBSERVED(bool, showSearch, setShowSearch, false)
    TV_OBSERVED(SidebarMode, sidebar, setSidebarValue, SidebarMode::open)
    TV_OBSERVED(StatsMode, statsMode, setStatsMode, StatsMode::month)
    TV_OBSERVED(int, statsOffset, setStatsOffset, 0)
    TV_OBSERVED(bool, statsChartMoney, setStatsChartMoney, false)
    TV_OBSERVED(std::optional<StatsSnapshot>, stats, setStatsSnapshot, std::nullopt)
    TV_OBSERVED(ClientScope, clientScope, setClientScope, ClientScope::all)
    TV_OBSERVED(std::optional<qint64>, clientSel, setClientSel, std::nullopt)
    TV_OBSERVED(std::vector<ClientStat>, clientRows, setClientRows, {})
    TV_OBSERVED(std::optional<ClientDetailData>, clientDetail, setClientDetail, std::nullopt)
    TV_OBSERVED(int, settingsTick, setSettingsTick, 0)
    TV_OBSERVED(double, calMonth, setCalMonth, 0)
    TV_OBSERVED(CalView, calView, setCalViewValue, CalView::month)
    TV_OBSERVED(double, calWeekStart, setCalWeekStart, 0)
    TV_OBSERVED(std::vector<SegmentRow>, calWeekSegments, setCalWeekSegments, {})
    TV_OBSERVED(BreakNotes, calBreakNotes, setCalBreakNotes, {})
    TV_OBSERVED(ProjectInfos, projectInfos, setProjectInfos, {})
    TV_OBSERVED(double, liveAllTimePost, setLiveAllTimePost, 0)
    TV_OBSERVED(double, liveAllTimeTotal, setLiveAllTimeTotal, 0)
    TV_OBSERVED(double, liveSessionSecs, setLiveSessionSecs, 0)
    TV_OBSERVED(double, liveSessionSince, setLiveSessionSince, 0)
    TV_OBSERVED(double, liveEarned, setLiveEarned, 0)
    TV_OBSERVED(double, liveQuoted, setLiveQuoted, 0)
    TV_OBSERVED(double, todayTotal, setTodayTotal, 0)
    TV_OBSERVED(std::vector<ProjectStat>, todayProjects, setTodayProjects, {})
    TV_OBSERVED(double, calSelected, setCalSelected, 0)
    TV_OBSERVED(CalFilter, calFilter, setCalFilterValue, {})
    TV_OBSERVED(CalGrid, calGrid, setCalGrid, {})
    TV_OBSERVED(DaySeconds, calDays, setCalDays, {})
    TV_OBSERVED(double, calMonthTotal, setCalMonthTotal, 0)
    TV_OBSERVED(double, calMaxDay, setCalMaxDay, 1)
    TV_OBSERVED(std::vector<CalDayRow>, calDayRows, setCalDayRows, {})
    TV_OBSERVED(std::vector<SegmentRow>, calDaySegments, setCalDaySegments, {})
    TV_OBSERVED(std::vector<QString>, calAllProjects, setCalAllProjects, {})
    TV_OBSERVED(std::vector<double>, calProjectDays, setCalProjectDays, {})
    TV_OBSERVED(CatSeconds, grand, setGrand, {})
    TV_OBSERVED(double, longest, setLongest, 1)
    TV_OBSERVED(CatSeconds, liveToday, setLiveToday, {})
    TV_OBSERVED(double, liveAllTime, setLiveAllTime, 0)
    TV_OBSERVED(std::optional<RevisionStat>, liveRevision, setLiveRevision, std::nullopt)
    TV_OBSERVED(std::set<QString>, noted, setNoted, {})
    TV_OBSERVED(std::set<QString>, expanded, setExpanded, {})
    TV_OBSERVED(std::set<QString>, clientOpen, setClientOpen, {})
    TV_OBSERVED(std::optional<QString>, statsProjectName, setStatsProjectName, std::nullopt)
    TV_OBSERVED(std::optional<StatsProjectData>, statsProject, setStatsProject, std::nullopt)
    TV_OBSERVED(RevisionStatMap, revisionStats, setRevisionStats, {})
    TV_OBSERVED(qint64, displaySeconds, setDisplaySeconds, 0)
    TV_OBSERVED(std::optional<double>, awayHold, setAwayHold, std::nullopt)
    TV_OBSERVED(qint64, idleSeconds, setIdleSecondsValue, 30)
    TV_OBSERVED(bool, pinned, setPinnedValue, false)
    TV_OBSERVED(bool, paused, setPausedValue, false)
    TV_OBSERVED(Appearance, appearance, setAppearance, Appearance::system)
    TV_OBSERVED(std::optional<BudgetSummary>, liveBudget, setLiveBudget, std::nullopt)
    TV_OBSERVED(ProjectType, liveType, setLiveType, ProjectType::edit)
    TV_OBSERVED(QString, liveFilmText, setLiveFilmText, {})
    TV_OBSERVED(std::optional<Banner>, banner, setBanner, std::nullopt)
    TV_OBSERVED(bool, launchAtLogin, setLaunchAtLogin, false)
    TV_OBSERVED(bool, showWithResolve, setShowWithResolve, true)
    TV_OBSERVED(SortKey, sortKey, setSortKeyValue, SortKey::lastEdited)
    TV_OBSERVED(bool, sortAscending, setSortAscendingValue, false)

signals:
    void changed();

private:
    // One refresh run's shared values.
    struct Run;

    void publishRows(Run& run);
    void publishEarnings(Run& run);
    void publishLive(Run& run);
    void resetLive();
    void publishOpenProjects();
    void publishStatsProject(Run& run);
    // The stats page's snapshot of the chosen period.
    StatsSnapshot buildStats(const ProjectInfos& infos, const Retainers& ret, const ClientNames& clientName,
                             const std::function<std::optional<QString>(const QString&)>& client);
    // The clients page's rows and, with a client picked, its detail.
    void buildClients(const ProjectInfos& infos, const std::vector<Client>& clients, const Retainers& ret);
    // What the client figures were last read from, so that a rebuild reads again only what
    // changed since (app_model_insights.cpp).
    struct ClientFigures;
    std::shared_ptr<ClientFigures> clientFigures_;
    // The clients and project infos both pages' figures are read with, and the statistics'
    // totals to charge, kept until the store changes (app_model_insights.cpp).
    struct InsightsBasis;
    std::shared_ptr<InsightsBasis> insightsBasis_;

    std::optional<BudgetSummary> budget(const Run& run, const QString& project) const;
    void latchOverBudget(ProjectInfos& infos, const std::map<QString, CatSeconds>& allTime);
    void warnBudget(Run& run);
    double earned(Run& run, Period period);
    // The retainers' money of a window, day by day as it adds up (app_model_refresh.cpp).
    struct RetainerShares;
    // `shares`, when given, keeps the days' shares for the refreshes while the tracker counts.
    double retainerEarnedOnWorkedDays(const Retainers& retainers, const ProjectInfos& infos,
                                      double from, double to, RetainerShares* shares = nullptr);
    // While the tracker counts on the live project: whether today was worked for its client's
    // retainer, looked at again only when its time today may have made or unmade the day.
    // `last`: the money the shares gave last, returned when today's place stays as it was.
    double retainerEarnedAgain(const Run& run, RetainerShares& shares, TimeWindow window, double liveToday,
                               double last);
    std::optional<QString> clientOf(const Run& run, const QString& project) const;
    // The days worked of the retainer clients' projects over their whole history, which the All
    // tab and the long windows of the pages need, are read ahead a few projects a turn after a
    // full refresh: read when first asked for, they cost a click tens of milliseconds.
    static constexpr std::size_t daysAheadRows = 4000;  // rows read in one turn
    void readDaysAhead();
    bool daysAheadWaits_ = false;

    // What a full refresh read its figures from. A refresh whose inputs equal the last one's
    // (the store unchanged, no period boundary passed, nothing on screen changed) publishes the
    // values again without reading the store.
    struct RefreshInputs;
    RefreshInputs refreshInputs(double now);
    std::shared_ptr<RefreshInputs> lastInputs_;
    // Without `reading`, the stats, clients and calendar figures are left as they are (they
    // would read the store).
    void republish(bool reading = true);
    // The last full refresh's run, kept for the refreshes while the tracker only changes the
    // live project's rows today: they work out the live project's figures again and publish the
    // rest as they were (refreshCounting; false when a full refresh is needed).
    std::shared_ptr<Run> lastRun_;
    // Where a run that is done with goes: its figures of every row over the whole history take
    // a millisecond or more to free, which a tab's click would otherwise wait for.
    std::unique_ptr<ReleaseThread> releaser_;
    bool refreshCounting(const RefreshInputs& inputs);
    // What a full refresh read of all time (the records, clients, all-time totals and money),
    // kept while the store stays the same and the clock is past every row: a switch of tab or
    // a search then reads only its own window, and today's and the week's earnings not at all
    // (app_model_refresh.cpp).
    struct AllTimeBasis;
    std::shared_ptr<AllTimeBasis> allTimeBasis_;
    // Reads what the refresh needs of all time, or takes it from the last run when it holds.
    void readAllTime(Run& run, const RefreshInputs& inputs, const TimeWindow& allTimeWindow, Run* last);

    void schedule(double seconds, std::function<void()> work);

    // True when the refresh published its last values again because the store's tallies wait
    // for a full count, which now runs through the executor.
    bool awaitFullCount();
    // Starts the full count through the executor; false when none is due.
    bool startFullCount();
    // The first refresh waits for the count the worker thread began at start-up and takes it.
    void takeStartCount();
    void fullCountDone(const std::shared_ptr<TallyCount>& count, Store* store);
    Executor fullCountExecutor_;
    std::unique_ptr<FullCountThread> fullCountThread_;
    std::shared_ptr<TallyCount> fullCount_;  // the count that runs, none when none does
    Store* fullCountStore_ = nullptr;        // the store it counts for
    int staleCounts_ = 0;                    // counts in a row that came too late
    bool countInRefresh_ = false;            // the next refresh counts in place
    // Reads one project's revision stats and hand-added entries (and extras) into the open lists.
    void loadProjectLists(const QString& project, bool withExtras);

    // The calendar's last read (app_model_calendar.cpp).
    struct CalendarCache;
    std::shared_ptr<CalendarCache> calCache_;
    void publishCalendarDays(const CalendarCache& c, DaySeconds days, std::set<double> filmDays,
                             std::set<double> preDays);
    void publishCalendarSelection(CalendarCache& c, const ProjectInfos& infos, const ClientNames& clientName);
    void publishCalendarDay(const CalendarCache& c, const ProjectInfos& infos, const ClientNames& clientName);
    void publishCalendarWeek(const CalendarCache& c, const ProjectInfos& infos);
    void publishCalendarProjects(const CalendarCache& c);
    std::vector<SegmentRow> calendarRows(const CalendarCache& c, const ProjectInfos& infos, double from, double to);
    bool refreshCalendarRows(CalendarCache& c, const QString& project, double earliest, double latest,
                             const ProjectInfos& infos, const ClientNames& clientName);

    Store* store_ = nullptr;
    std::map<QString, bool> defaultNames_;  // isDefaultProjectName of the names listed so far
    std::weak_ptr<AppControllerHooks> controller_;
    std::function<double()> clock_;
    Scheduler scheduler_;

    Period period_ = Period::today;
    QString search_;
    AppSection section_ = AppSection::tracker;
    std::optional<qint64> tourAddedFilming_;
};

#undef TV_OBSERVED
