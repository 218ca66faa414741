// The calendar's data of the model, rebuilt by the refresh while the calendar shows.

#include "model/app_model.h"

#include "foundation/category.h"
#include "foundation/durations.h"
#include "foundation/local_calendar.h"
#include "store/store.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace {

// Whether a project passes the calendar's filter; Resolve's default names never do.
// Answers are kept per name for the length of one run.
class FilterTest {
public:
    FilterTest(const CalFilter& filter, const AppModel::ProjectInfos& infos)
        : filter_(filter), infos_(infos) {}

    bool passes(const QString& project) {
        auto it = cache_.find(project);
        if (it != cache_.end()) return it->second;
        const auto info = infos_.find(project);
        const bool ok = !isDefaultProjectName(project) &&
                        matches(project, info != infos_.end() ? &info->second : nullptr);
        cache_.emplace(project, ok);
        return ok;
    }

    // The filter alone, tested on a given record (the completed marks pass their own).
    bool matches(const QString& project, const ProjectInfo* info) const {
        switch (filter_.kind) {
        case CalFilter::Kind::all: return true;
        case CalFilter::Kind::project: return project == filter_.project;
        case CalFilter::Kind::client: return info && info->clientID && *info->clientID == filter_.clientID;
        }
        return false;
    }

private:
    const CalFilter& filter_;
    const AppModel::ProjectInfos& infos_;
    std::map<QString, bool> cache_;
};

// The rows of `all` (ordered by start) that overlap [from, to), cut to that window.
std::vector<SegmentRow> cutTo(const std::vector<SegmentRow>& all, double from, double to) {
    std::vector<SegmentRow> out;
    for (const SegmentRow& s : all) {
        if (!(s.end > from) || !(s.start < to)) continue;
        SegmentRow c = s;
        c.start = std::max(s.start, from);
        c.end = std::min(s.end, to);
        out.push_back(std::move(c));
    }
    return out;
}

}  // namespace

// What the calendar's figures were last read for, and the grid's rows they came from. A refresh
// with the same inputs and an unchanged store publishes nothing; one after the tracker only
// changed one project's tracked rows re-reads the days those rows touch; anything else (an
// edit, a hand-added entry, a reset, a note, another connection's write) reads it all again.
struct AppModel::CalendarCache {
    struct InfoKey {
        QString name;
        std::optional<qint64> clientID;
        bool ignored = false;
        std::optional<double> completedAt;
    };
    Store* store = nullptr;
    quint64 stamp = 0;
    double month = 0, selected = 0;
    CalFilter filter;
    std::vector<InfoKey> infos;  // the parts of the records the calendar reads, in name order
    ClientNames clientNames;

    std::vector<double> bounds;  // the grid's day starts, then its end
    double gridStart = 0, gridEnd = 0, monthEnd = 0;
    std::vector<SegmentRow> kept;  // the grid's rows that pass the filter, in start order
    std::map<QString, double> lastEnds;

    double dayStart = 0, dayEnd = 0, weekStart = 0, weekEnd = 0;

    bool sameInfos(const ProjectInfos& other) const {
        if (other.size() != infos.size()) return false;
        auto it = infos.begin();
        for (const auto& [name, info] : other) {
            if (it->name != name || it->clientID != info.clientID || it->ignored != info.ignored ||
                it->completedAt != info.completedAt)
                return false;
            ++it;
        }
        return true;
    }
    void keepInfos(const ProjectInfos& other) {
        infos.clear();
        infos.reserve(other.size());
        for (const auto& [name, info] : other) infos.push_back({name, info.clientID, info.ignored, info.completedAt});
    }

    // The grid day holding an instant inside the grid.
    double dayOf(double t) const {
        auto it = std::upper_bound(bounds.begin(), bounds.end(), t);
        return it == bounds.begin() ? bounds.front() : *(it - 1);
    }

    // Adds the seconds of the rows' pieces that lie in [from, to) to their grid days.
    void tally(const std::vector<SegmentRow>& rows, double from, double to, DaySeconds& days,
               std::set<double>& filmDays, std::set<double>& preDays) const {
        from = std::max(from, gridStart);
        to = std::min(to, gridEnd);
        for (const SegmentRow& s : rows) {
            double lo = std::max(s.start, from);
            const double hi = std::min(s.end, to);
            if (!(lo < hi)) continue;
            auto it = std::upper_bound(bounds.begin(), bounds.end(), lo);
            size_t k = it == bounds.begin() ? 0 : static_cast<size_t>(it - bounds.begin()) - 1;
            while (k + 1 < bounds.size()) {
                const double day = bounds[k];
                const double next = bounds[k + 1];
                const double pieceEnd = std::min(next, hi);
                if (s.category == Category::filming) filmDays.insert(day);
                else if (s.category == Category::preprod) preDays.insert(day);
                else days[day][s.category] += pieceEnd - lo;
                if (!(next < hi)) break;
                lo = next;
                ++k;
            }
        }
    }
};

void AppModel::refreshCalendar(const ProjectInfos& infos, const ClientNames& clientName) {
    if (!store_) return;
    Store& st = *store_;
    // Taken before anything is read: a write that comes while the rows are read shows as a
    // change next time.
    const quint64 stamp = st.changeStamp();
    if (CalendarCache* c = calCache_.get(); c && c->store == store_ && c->month == calMonth_ &&
                                            c->filter == calFilter_ && c->clientNames == clientName &&
                                            c->sameInfos(infos)) {
        if (c->stamp == stamp) {
            if (c->selected != calSelected_) publishCalendarSelection(*c, infos, clientName);
            return;
        }
        if (const auto changes = st.rowChangesSince(c->stamp);
            changes && refreshCalendarRows(*c, changes->project, changes->earliest, changes->latest, infos,
                                           clientName)) {
            c->stamp = stamp;
            return;
        }
    }

    auto fresh = std::make_shared<CalendarCache>();
    CalendarCache& c = *fresh;
    c.store = store_;
    c.stamp = stamp;
    c.month = calMonth_;
    c.filter = calFilter_;
    c.keepInfos(infos);
    c.clientNames = clientName;
    FilterTest filter(calFilter_, infos);

    // 1. The Monday-first weeks that touch the shown month, every entry a local midnight.
    const QDate month = LocalCalendar::dateOf(calMonth_);
    const int daysInMonth = month.isValid() ? LocalCalendar::daysInMonth(month.year(), month.month()) : 30;
    const int offset = month.isValid() ? month.dayOfWeek() - 1 : 0;
    const QDate gridFirst = month.isValid() ? month.addDays(-offset) : QDate();
    c.gridStart = gridFirst.isValid() ? LocalCalendar::startOfDate(gridFirst) : calMonth_;
    const int weeks = static_cast<int>(std::ceil(static_cast<double>(offset + daysInMonth) / 7.0));
    // bounds[k] is the start of grid day k; the last entry is the grid's end.
    c.bounds.reserve(static_cast<size_t>(weeks) * 7 + 1);
    CalGrid grid;
    for (int i = 0; i < weeks; ++i) {
        std::vector<double> week;
        for (int j = 0; j < 7; ++j) {
            const QDate d = gridFirst.isValid() ? gridFirst.addDays(i * 7 + j) : QDate();
            const double day = d.isValid() ? LocalCalendar::startOfDate(d) : c.gridStart;
            week.push_back(day);
            c.bounds.push_back(day);
        }
        grid.push_back(std::move(week));
    }
    const QDate gridLast = gridFirst.isValid() ? gridFirst.addDays(7 * weeks) : QDate();
    c.gridEnd = gridLast.isValid() ? LocalCalendar::startOfDate(gridLast) : calMonth_;
    c.bounds.push_back(c.gridEnd);
    const QDate nextMonth = month.isValid() ? month.addMonths(1) : QDate();
    c.monthEnd = nextMonth.isValid() ? LocalCalendar::startOfDate(nextMonth) : calMonth_;

    // 2. The filtered project's worked days.
    const auto project = calFilter_.projectValue();
    std::vector<double> projectDays;
    if (project) {
        projectDays = st.projectDays(*project);
        std::sort(projectDays.begin(), projectDays.end());
    }

    // 3.–4. The grid's segments, each split at the local midnights it crosses.
    for (SegmentRow& s : st.segments(c.gridStart, c.gridEnd))
        if (filter.passes(s.project)) c.kept.push_back(std::move(s));
    DaySeconds days;
    std::set<double> filmDays, preDays;
    c.tally(c.kept, c.gridStart, c.gridEnd, days, filmDays, preDays);

    // 5. Completed projects by the day of their completion.
    DayProjects completed;
    for (const auto& [name, info] : infos) {
        if (isDefaultProjectName(name) || info.ignored || !filter.matches(name, &info)) continue;
        if (info.completedAt && c.gridStart <= *info.completedAt && *info.completedAt < c.gridEnd)
            completed[c.dayOf(*info.completedAt)].push_back(name);
    }
    for (auto& [day, names] : completed) std::sort(names.begin(), names.end());

    // 10. The filter's project choices, the latest worked on first.
    c.lastEnds = st.lastEdited();

    calCache_ = std::move(fresh);
    if (grid != calGrid_) setCalGrid(std::move(grid));
    if (project && projectDays != calProjectDays_) setCalProjectDays(std::move(projectDays));
    publishCalendarDays(c, std::move(days), std::move(filmDays), std::move(preDays));
    if (completed != calCompleted_) setCalCompleted(std::move(completed));
    publishCalendarSelection(c, infos, clientName);
    publishCalendarProjects(c);
}

// 6. The month's own total and the grid's busiest day, with the days they come from.
void AppModel::publishCalendarDays(const CalendarCache& c, DaySeconds days, std::set<double> filmDays,
                                   std::set<double> preDays) {
    double monthTotal = 0, largest = 0;
    for (const auto& [day, cats] : days) {
        double total = 0;
        for (const auto& [cat, v] : cats) total += v;
        if (c.month <= day && day < c.monthEnd) monthTotal += total;
        largest = std::max(largest, total);
    }
    if (days != calDays_) setCalDays(std::move(days));
    if (filmDays != calFilmDays_) setCalFilmDays(std::move(filmDays));
    if (preDays != calPreDays_) setCalPreDays(std::move(preDays));
    if (monthTotal != calMonthTotal_) setCalMonthTotal(monthTotal);
    const double maxDay = largest <= 3600 ? 3600 : largest;
    if (maxDay != calMaxDay_) setCalMaxDay(maxDay);
}

// 7.–9. The selected day and its Monday week (read from the grid's rows when they lie inside
// it, as they do while the selection is in the shown month), and one row per project of the
// day, the busiest first.
void AppModel::publishCalendarSelection(CalendarCache& c, const ProjectInfos& infos, const ClientNames& clientName) {
    Store& st = *store_;
    c.selected = calSelected_;
    c.dayStart = LocalCalendar::startOfDay(calSelected_);
    c.dayEnd = LocalCalendar::nextDay(c.dayStart);
    const QDate selDate = LocalCalendar::dateOf(calSelected_);
    const QDate weekFirst = selDate.isValid() ? selDate.addDays(1 - selDate.dayOfWeek()) : QDate();
    c.weekStart = weekFirst.isValid() ? LocalCalendar::startOfDate(weekFirst) : calSelected_;
    const QDate weekLast = weekFirst.isValid() ? weekFirst.addDays(7) : QDate();
    c.weekEnd = weekLast.isValid() ? LocalCalendar::startOfDate(weekLast) : c.weekStart;
    publishCalendarDay(c, infos, clientName);
    publishCalendarWeek(c, infos);
    if (c.weekStart != calWeekStart_) setCalWeekStart(c.weekStart);
    BreakNotes notes = st.breakNotes(c.weekStart, c.weekEnd);
    if (notes != calBreakNotes_) setCalBreakNotes(std::move(notes));
}

std::vector<SegmentRow> AppModel::calendarRows(const CalendarCache& c, const ProjectInfos& infos, double from,
                                               double to) {
    if (c.gridStart <= from && to <= c.gridEnd) return cutTo(c.kept, from, to);
    FilterTest filter(c.filter, infos);
    std::vector<SegmentRow> rows;
    for (SegmentRow& s : store_->segments(from, to))
        if (filter.passes(s.project)) rows.push_back(std::move(s));
    return cutTo(rows, from, to);
}

void AppModel::publishCalendarDay(const CalendarCache& c, const ProjectInfos& infos, const ClientNames& clientName) {
    std::vector<SegmentRow> daySegments = calendarRows(c, infos, c.dayStart, c.dayEnd);
    std::vector<CalDayRow> rows;
    for (const SegmentRow& s : daySegments) {
        auto row = std::find_if(rows.begin(), rows.end(), [&](const CalDayRow& r) { return r.name == s.project; });
        if (row == rows.end()) {
            CalDayRow r;
            r.name = s.project;
            const auto info = infos.find(s.project);
            if (info != infos.end() && info->second.clientID) {
                const auto client = clientName.find(*info->second.clientID);
                if (client != clientName.end()) r.client = client->second;
            }
            rows.push_back(std::move(r));
            row = rows.end() - 1;
        }
        if (isPost(s.category)) row->cats[s.category] += s.seconds();
    }
    std::stable_sort(rows.begin(), rows.end(),
                     [](const CalDayRow& a, const CalDayRow& b) { return a.total() > b.total(); });
    if (daySegments != calDaySegments_) setCalDaySegments(std::move(daySegments));
    if (rows != calDayRows_) setCalDayRows(std::move(rows));
}

void AppModel::publishCalendarWeek(const CalendarCache& c, const ProjectInfos& infos) {
    std::vector<SegmentRow> weekSegments = calendarRows(c, infos, c.weekStart, c.weekEnd);
    if (weekSegments != calWeekSegments_) setCalWeekSegments(std::move(weekSegments));
}

void AppModel::publishCalendarProjects(const CalendarCache& c) {
    std::vector<std::pair<QString, double>> latest;
    for (const auto& [name, end] : c.lastEnds)
        if (!isDefaultProjectName(name)) latest.emplace_back(name, end);
    std::stable_sort(latest.begin(), latest.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    std::vector<QString> allProjects;
    allProjects.reserve(latest.size());
    for (auto& [name, end] : latest) allProjects.push_back(std::move(name));
    if (allProjects != calAllProjects_) setCalAllProjects(std::move(allProjects));
}

// The tracker changed one project's tracked rows within [earliest, latest]:
// only the days that span touches are read again. False when the span is too long to be
// worth it (a whole project's rows removed at once); the caller then reads everything.
bool AppModel::refreshCalendarRows(CalendarCache& c, const QString& project, double earliest, double latest,
                                   const ProjectInfos& infos, const ClientNames& clientName) {
    if (!std::isfinite(earliest) || !std::isfinite(latest) || latest - earliest > 3 * 86400.0) return false;
    Store& st = *store_;
    // The project's latest end orders the filter's choices; the project that stays the
    // latest, as the counting one does, leaves the order as it was.
    const auto end = st.lastEdit(project);
    const auto known = c.lastEnds.find(project);
    const bool stillFirst = end && known != c.lastEnds.end() && *end >= known->second && !calAllProjects_.empty() &&
                            calAllProjects_.front() == project;
    if (end) c.lastEnds[project] = *end;
    else c.lastEnds.erase(project);
    if (!stillFirst) publishCalendarProjects(c);

    FilterTest filter(c.filter, infos);
    if (!filter.passes(project)) {
        if (c.selected != calSelected_) publishCalendarSelection(c, infos, clientName);
        return true;
    }
    const double from = LocalCalendar::startOfDay(earliest);
    const double to = LocalCalendar::nextDay(LocalCalendar::startOfDay(latest));
    if (!(from < to)) return false;
    std::vector<SegmentRow> rows;
    for (SegmentRow& s : st.segments(from, to))
        if (filter.passes(s.project)) rows.push_back(std::move(s));

    // The grid's rows and days within the span.
    const double lo = std::max(from, c.gridStart), hi = std::min(to, c.gridEnd);
    if (lo < hi) {
        std::erase_if(c.kept, [lo, hi](const SegmentRow& s) { return s.end > lo && s.start < hi; });
        std::vector<SegmentRow> inGrid;
        for (const SegmentRow& s : rows)
            if (s.end > lo && s.start < hi) inGrid.push_back(s);
        std::vector<SegmentRow> merged;
        merged.reserve(c.kept.size() + inGrid.size());
        std::merge(std::make_move_iterator(c.kept.begin()), std::make_move_iterator(c.kept.end()),
                   std::make_move_iterator(inGrid.begin()), std::make_move_iterator(inGrid.end()),
                   std::back_inserter(merged), [](const SegmentRow& a, const SegmentRow& b) { return a.start < b.start; });
        c.kept = std::move(merged);

        DaySeconds days = calDays_;
        std::set<double> filmDays = calFilmDays_, preDays = calPreDays_;
        for (auto it = days.lower_bound(lo); it != days.end() && it->first < hi;) it = days.erase(it);
        filmDays.erase(filmDays.lower_bound(lo), filmDays.lower_bound(hi));
        preDays.erase(preDays.lower_bound(lo), preDays.lower_bound(hi));
        c.tally(c.kept, lo, hi, days, filmDays, preDays);
        publishCalendarDays(c, std::move(days), std::move(filmDays), std::move(preDays));
    }

    // The filtered project's worked days within the span: a day counts when a row of at least
    // a second starts before its end and ends more than a second after its start.
    if (c.filter.projectValue()) {
        std::vector<double> projectDays = calProjectDays_;
        for (double d = from; d < to;) {
            const double next = LocalCalendar::nextDay(d);
            if (!(next > d)) break;
            const bool worked = std::any_of(rows.begin(), rows.end(), [d, next](const SegmentRow& s) {
                return s.end - s.start >= 1.0 && s.start < next && s.end - 1.0 >= d;
            });
            const auto at = std::lower_bound(projectDays.begin(), projectDays.end(), d);
            const bool listed = at != projectDays.end() && *at == d;
            if (worked && !listed) projectDays.insert(at, d);
            else if (!worked && listed) projectDays.erase(at);
            d = next;
        }
        if (projectDays != calProjectDays_) setCalProjectDays(std::move(projectDays));
    }

    // The selection, where the span reaches it (the break notes are as they were).
    if (c.selected != calSelected_) {
        publishCalendarSelection(c, infos, clientName);
    } else {
        if (c.dayEnd > from && c.dayStart < to) publishCalendarDay(c, infos, clientName);
        if (c.weekEnd > from && c.weekStart < to) publishCalendarWeek(c, infos);
    }
    return true;
}

// ---- navigation ----

void AppModel::calSelect(double day) {
    setCalSelected(day);
    const QDate shown = LocalCalendar::dateOf(calMonth_);
    const QDate picked = LocalCalendar::dateOf(day);
    if (shown.year() != picked.year() || shown.month() != picked.month())
        setCalMonth(monthStart(day));
    refresh();
}

void AppModel::calShiftMonth(int n) {
    const QDate month = LocalCalendar::dateOf(calMonth_).addMonths(n);
    if (!month.isValid()) return;
    const double first = LocalCalendar::startOfDate(QDate(month.year(), month.month(), 1));
    setCalMonth(first);
    const double t = now();
    const QDate today = LocalCalendar::dateOf(t);
    const bool todayShown = today.year() == month.year() && today.month() == month.month();
    setCalSelected(todayShown ? LocalCalendar::startOfDay(t) : first);
    refresh();
}

void AppModel::calShift(int n) {
    if (calView_ == CalView::month) {
        calShiftMonth(n);
        return;
    }
    const QDate selected = LocalCalendar::dateOf(calSelected_);
    const QDate target = selected.addDays(calView_ == CalView::week ? 7 * n : n);
    if (!target.isValid()) return;
    calSelect(LocalCalendar::startOfDate(target));
}

void AppModel::calJumpWorked(int n) {
    const double from = LocalCalendar::startOfDay(calSelected_);
    const std::vector<double>& days = calProjectDays_;
    if (n < 0) {
        auto it = std::lower_bound(days.begin(), days.end(), from);
        if (it == days.begin()) return;
        calSelect(*(it - 1));
    } else {
        auto it = std::upper_bound(days.begin(), days.end(), from);
        if (it == days.end()) return;
        calSelect(*it);
    }
}

std::optional<double> AppModel::calLastWorked() const {
    const double today = LocalCalendar::startOfDay(now());
    auto it = std::upper_bound(calProjectDays_.begin(), calProjectDays_.end(), today);
    if (it == calProjectDays_.begin()) return std::nullopt;
    return *(it - 1);
}

int AppModel::calWorkedThisMonth() const {
    const QDate month = LocalCalendar::dateOf(calMonth_);
    int n = 0;
    for (double day : calProjectDays_) {
        const QDate d = LocalCalendar::dateOf(day);
        if (d.year() == month.year() && d.month() == month.month()) ++n;
    }
    return n;
}

QString AppModel::calFilterLabel() const {
    switch (calFilter_.kind) {
    case CalFilter::Kind::project: return calFilter_.project;
    case CalFilter::Kind::all: return QStringLiteral("All projects");
    case CalFilter::Kind::client:
        for (const Client& c : clients_)
            if (c.id == calFilter_.clientID) return c.name;
        return QStringLiteral("Client");
    }
    return {};
}

void AppModel::calMoveManualPiece(const SegmentRow& piece, double start, double end,
                                  const std::optional<QString>& note) {
    if (!store_ || !piece.manual || (start == piece.start && end == piece.end && (!note || *note == piece.note)))
        return;
    // The shown piece may be cut at midnight: write the stored row, never the cut copy.
    const ManualEntry stored = calManualEntry(piece);
    // The drag works on the part shown in its column. A cut bound that the dragged part still
    // has at its column's edge keeps the stored bound on the other day, carried as many days
    // as the part moved; any other bound is stored where the drag left it.
    const double day = LocalCalendar::startOfDay(piece.start);
    const double target = LocalCalendar::startOfDay(start);
    const int days = static_cast<int>(LocalCalendar::dateOf(day).daysTo(LocalCalendar::dateOf(target)));
    const bool startCut = piece.start > stored.start, endCut = piece.end < stored.end;
    const bool keepsStart = startCut && start == target;
    const bool keepsEnd = endCut && end == LocalCalendar::nextDay(target);
    // A stored bound carried to another day keeps its clock time, as the dragged part does.
    const auto carried = [days](double t) {
        if (days == 0) return t;
        const QTime clock = LocalCalendar::toDateTime(t).time();
        return LocalCalendar::atClock(LocalCalendar::dateOf(t).addDays(days), clock.hour(), clock.minute()) +
               (t - std::floor(t / 60) * 60);
    };
    const double newStart = keepsStart ? carried(stored.start) : start;
    const double newEnd = keepsEnd ? carried(stored.end) : end;
    // Time of the entry on another day that this leaves out goes only when the user agrees.
    const double dropped = (startCut && !keepsStart ? piece.start - stored.start : 0) +
                           (endCut && !keepsEnd ? stored.end - piece.end : 0);
    if (dropped > 0) {
        const double otherDay = startCut && !keepsStart ? LocalCalendar::startOfDay(stored.start)
                                                        : LocalCalendar::startOfDay(piece.end);
        const QString message =
            QStringLiteral("Its part on ") +
            QLocale().toString(LocalCalendar::toDateTime(otherDay), QStringLiteral("ddd d MMM")) +
            QStringLiteral(" (") + fmtHM(dropped) + QStringLiteral(") is removed.");
        auto hooks = controller();
        if (!hooks || !hooks->confirm ||
            !hooks->confirm(QStringLiteral("Shorten this ") + rawValue(stored.category) + QStringLiteral(" entry?"),
                            message, QStringLiteral("Shorten")))
            return;
    }
    moveManual(piece.id, newStart, newEnd, note);
}

ManualEntry AppModel::calManualEntry(const SegmentRow& piece) const {
    if (store_)
        for (const ManualEntry& e : store_->manualEntries(piece.project))
            if (e.id == piece.id) return e;
    ManualEntry entry;
    entry.id = piece.id;
    entry.category = piece.category;
    entry.start = piece.start;
    entry.end = piece.end;
    entry.note = piece.note;
    return entry;
}

void AppModel::calGoToday() {
    const double t = now();
    setCalMonth(monthStart(t));
    setCalSelected(LocalCalendar::startOfDay(t));
    refresh();
}

void AppModel::setCalView(CalView view) {
    setCalViewValue(view);
    refresh();
}

void AppModel::setCalFilter(const CalFilter& filter) {
    setCalFilterValue(filter);
    const auto project = filter.projectValue();
    if (!project) {
        setCalProjectDays({});
        refresh();
        return;
    }
    std::vector<double> days = store_ ? store_->projectDays(*project) : std::vector<double>{};
    std::sort(days.begin(), days.end());
    setCalProjectDays(days);
    if (days.empty()) {
        refresh();
        return;
    }
    const double today = LocalCalendar::startOfDay(now());
    // The latest worked day not after today; the latest of all when every one is later.
    auto notAfter = std::upper_bound(days.begin(), days.end(), today);
    calSelect(notAfter == days.begin() ? days.back() : *(notAfter - 1));
}
