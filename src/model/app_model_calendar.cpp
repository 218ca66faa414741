// The calendar's data of the model, rebuilt by the refresh while the calendar shows.

#include "model/app_model.h"

#include "foundation/category.h"
#include "foundation/local_calendar.h"
#include "store/store.h"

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

void AppModel::refreshCalendar(const ProjectInfos& infos, const ClientNames& clientName) {
    if (!store_) return;
    Store& st = *store_;
    FilterTest filter(calFilter_, infos);

    // 1. The Monday-first weeks that touch the shown month, every entry a local midnight.
    const QDate month = LocalCalendar::dateOf(calMonth_);
    const int daysInMonth = month.isValid() ? LocalCalendar::daysInMonth(month.year(), month.month()) : 30;
    const int offset = month.isValid() ? month.dayOfWeek() - 1 : 0;
    const QDate gridFirst = month.isValid() ? month.addDays(-offset) : QDate();
    const double gridStart = gridFirst.isValid() ? LocalCalendar::startOfDate(gridFirst) : calMonth_;
    const int weeks = static_cast<int>(std::ceil(static_cast<double>(offset + daysInMonth) / 7.0));
    // bounds[k] is the start of grid day k; the last entry is the grid's end.
    std::vector<double> bounds;
    bounds.reserve(static_cast<size_t>(weeks) * 7 + 1);
    CalGrid grid;
    for (int i = 0; i < weeks; ++i) {
        std::vector<double> week;
        for (int j = 0; j < 7; ++j) {
            const QDate d = gridFirst.isValid() ? gridFirst.addDays(i * 7 + j) : QDate();
            const double day = d.isValid() ? LocalCalendar::startOfDate(d) : gridStart;
            week.push_back(day);
            bounds.push_back(day);
        }
        grid.push_back(std::move(week));
    }
    const QDate gridLast = gridFirst.isValid() ? gridFirst.addDays(7 * weeks) : QDate();
    const double gridEnd = gridLast.isValid() ? LocalCalendar::startOfDate(gridLast) : calMonth_;
    bounds.push_back(gridEnd);
    // The grid day holding an instant inside the grid.
    const auto dayOf = [&bounds](double t) {
        auto it = std::upper_bound(bounds.begin(), bounds.end(), t);
        return it == bounds.begin() ? bounds.front() : *(it - 1);
    };

    // 2. The filtered project's worked days.
    const auto project = calFilter_.projectValue();
    std::vector<double> projectDays;
    if (project) {
        projectDays = st.projectDays(*project);
        std::sort(projectDays.begin(), projectDays.end());
    }

    // 3.–4. The grid's segments, each split at the local midnights it crosses.
    const std::vector<SegmentRow> gridSegments = st.segments(gridStart, gridEnd);
    std::vector<SegmentRow> kept;
    kept.reserve(gridSegments.size());
    for (const SegmentRow& s : gridSegments)
        if (filter.passes(s.project)) kept.push_back(s);
    DaySeconds days;
    std::set<double> filmDays, preDays;
    for (const SegmentRow& s : kept) {
        double lo = std::max(s.start, gridStart);
        const double hi = std::min(s.end, gridEnd);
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

    // 5. Completed projects by the day of their completion.
    DayProjects completed;
    for (const auto& [name, info] : infos) {
        if (isDefaultProjectName(name) || info.ignored || !filter.matches(name, &info)) continue;
        if (info.completedAt && gridStart <= *info.completedAt && *info.completedAt < gridEnd)
            completed[dayOf(*info.completedAt)].push_back(name);
    }
    for (auto& [day, names] : completed) std::sort(names.begin(), names.end());

    // 6. The month's own total and the grid's busiest day.
    const QDate nextMonth = month.isValid() ? month.addMonths(1) : QDate();
    const double monthEnd = nextMonth.isValid() ? LocalCalendar::startOfDate(nextMonth) : calMonth_;
    double monthTotal = 0, largest = 0;
    for (const auto& [day, cats] : days) {
        double total = 0;
        for (const auto& [c, v] : cats) total += v;
        if (calMonth_ <= day && day < monthEnd) monthTotal += total;
        largest = std::max(largest, total);
    }

    // 7.–8. The selected day and its Monday week (read from the grid's rows when they lie
    // inside it, as they do while the selection is in the shown month).
    const double dayStart = LocalCalendar::startOfDay(calSelected_);
    const double dayEnd = LocalCalendar::nextDay(dayStart);
    const QDate selDate = LocalCalendar::dateOf(calSelected_);
    const QDate weekFirst = selDate.isValid() ? selDate.addDays(1 - selDate.dayOfWeek()) : QDate();
    const double weekStart = weekFirst.isValid() ? LocalCalendar::startOfDate(weekFirst) : calSelected_;
    const QDate weekLast = weekFirst.isValid() ? weekFirst.addDays(7) : QDate();
    const double weekEnd = weekLast.isValid() ? LocalCalendar::startOfDate(weekLast) : weekStart;
    const auto filteredRows = [&](double from, double to) {
        if (gridStart <= from && to <= gridEnd) return cutTo(kept, from, to);
        std::vector<SegmentRow> rows;
        for (SegmentRow& s : st.segments(from, to))
            if (filter.passes(s.project)) rows.push_back(std::move(s));
        return cutTo(rows, from, to);
    };
    std::vector<SegmentRow> daySegments = filteredRows(dayStart, dayEnd);
    std::vector<SegmentRow> weekSegments = filteredRows(weekStart, weekEnd);
    BreakNotes notes = st.breakNotes(weekStart, weekEnd);

    // 9. One row per project of the selected day, the busiest first.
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

    // 10. The filter's project choices, the latest worked on first.
    std::vector<std::pair<QString, double>> latest;
    for (const auto& [name, end] : st.lastEdited())
        if (!isDefaultProjectName(name)) latest.emplace_back(name, end);
    std::stable_sort(latest.begin(), latest.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    std::vector<QString> allProjects;
    allProjects.reserve(latest.size());
    for (auto& [name, end] : latest) allProjects.push_back(std::move(name));

    setCalGrid(std::move(grid));
    if (project) setCalProjectDays(std::move(projectDays));
    setCalDays(std::move(days));
    setCalCompleted(std::move(completed));
    setCalFilmDays(std::move(filmDays));
    setCalPreDays(std::move(preDays));
    setCalMonthTotal(monthTotal);
    setCalMaxDay(largest <= 3600 ? 3600 : largest);
    setCalDaySegments(std::move(daySegments));
    setCalWeekStart(weekStart);
    setCalWeekSegments(std::move(weekSegments));
    setCalBreakNotes(std::move(notes));
    setCalDayRows(std::move(rows));
    setCalAllProjects(std::move(allProjects));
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
    const double realStart = stored.start, realEnd = stored.end;
    // Each shown bound that was cut keeps the stored bound, shifted by the same amount.
    const double newStart = piece.start > realStart ? realStart + (start - piece.start) : start;
    const double newEnd = piece.end < realEnd ? realEnd + (end - piece.end) : end;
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
