/*
 * Turns the user's choice into one start time and stores it. The constructor reads the project's
 * revisions once to fix the allowed window, the days with work and the last session; the other
 * queries go back to the store when called. chosenAt resolves the mode to a single clamped time,
 * and movedSeconds, fromLabel and save all begin from it, so the preview and the write follow the
 * same rule.
 */
#include "ui/sheets/revision_form.h"

#include "foundation/local_calendar.h"
#include "foundation/names.h"
#include "store/store.h"
#include "ui/kit/app_date_field.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

QString rawValue(RevisionStartMode mode) {
    switch (mode) {
        case RevisionStartMode::now:
            return QStringLiteral("now");
        case RevisionStartMode::lastSession:
            return QStringLiteral("lastSession");
        case RevisionStartMode::custom:
            return QStringLiteral("custom");
    }
    return QString();
}

QString label(RevisionStartMode mode) {
    switch (mode) {
        case RevisionStartMode::now:
            return QStringLiteral("Now");
        case RevisionStartMode::lastSession:
            return QStringLiteral("Last session");
        case RevisionStartMode::custom:
            return QStringLiteral("Custom");
    }
    return QString();
}

RevisionForm::RevisionForm(const QString& project, std::optional<qint64> revisionID, Store& store,
                           QObject* parent)
    : QObject(parent), project(project), revisionID(revisionID), store(store) {
    const double now = AppDateField::now();
    const std::vector<Revision> revs = store.revisions(project);
    std::optional<std::size_t> at;
    if (revisionID)
        for (std::size_t i = 0; i < revs.size(); ++i)
            if (revs[i].id == *revisionID) at = i;
    if (at) {
        const Revision& r = revs[*at];
        number_ = r.number;
        name_ = r.name;
        // One second is kept free on each side, so a move cannot change the order of revisions:
        // with starts at 1000, 2000 and 3000, the middle one may lie from 1001 to 2999.
        lower_ = *at > 0 ? revs[*at - 1].started + 1 : 0;
        upper_ = *at + 1 < revs.size() ? revs[*at + 1].started - 1 : now;
        customAt_ = r.started;
        // A move starts where the revision starts now, so confirming at once moves nothing.
        mode_ = RevisionStartMode::custom;
    } else {
        number_ = int(revs.size()) + 1;
        name_ = QStringLiteral("Client feedback ") +
                QLocale().toString(LocalCalendar::toDateTime(now), QStringLiteral("d MMM"));
        lower_ = revs.empty() ? 0 : revs.back().started + 1;
        upper_ = now;
        customAt_ = now;
    }
    // A lower bound of zero means no bound, so every recorded day up to today qualifies.
    const double lowerDay = lower_ > 0 ? LocalCalendar::startOfDay(lower_) : 0;
    const double today = LocalCalendar::startOfDay(now);
    for (const auto& [d, seconds] : store.projectDayTotals(project))
        if (d >= lowerDay && d <= today) workDays_.push_back(d);
    // stepDay depends on this ascending order.
    std::sort(workDays_.begin(), workDays_.end());
    std::vector<SegmentRow> recent;
    // Looks back 60 days (5184000 seconds). Segments that began before the lower bound are
    // dropped, so a session crossing it counts from its first later segment.
    for (const SegmentRow& s : store.projectSegments(project, now - 5184000, now + 1))
        if (s.start >= lower_) recent.push_back(s);
    lastSession_ = sessionStart(recent);
    day_ = LocalCalendar::startOfDay(customAt_);
}

// Walks back from the last segment while the pause before it is at most `gap` seconds; segments
// must be in time order. With 9:00-10:00 and 10:20-11:00 the pause is 1200 seconds, within the
// default 1800, so the session starts at 9:00.
std::optional<double> RevisionForm::sessionStart(const std::vector<SegmentRow>& segments, double gap) {
    if (segments.empty()) return std::nullopt;
    std::size_t i = segments.size() - 1;
    double start = segments[i].start;
    while (i > 0 && start - segments[i - 1].end <= gap) {
        --i;
        start = segments[i].start;
    }
    return start;
}

double RevisionForm::upperBound() const {
    return isMove() ? upper_ : AppDateField::now();
}

// The upper bound is applied last, so it wins should the window ever be empty.
double RevisionForm::clamp(double t) const {
    t = std::max(t, lower_);
    return std::min(t, upperBound());
}

double RevisionForm::chosenAt() const {
    const double now = AppDateField::now();
    double t = now;
    if (mode_ == RevisionStartMode::lastSession)
        t = lastSession_.value_or(now);
    else if (mode_ == RevisionStartMode::custom)
        t = customAt_;
    return clamp(t);
}

std::vector<SegmentRow> RevisionForm::dayBlocks() const {
    return store.projectSegments(project, day_, LocalCalendar::addDays(day_, 1));
}

// Hours shown on the strip: 9:00 to 18:00 without work, otherwise the day's blocks, widened to
// whole hours and at least four of them. A past day with work from 9:20 to 11:10 gives 9:00-12:00,
// then 9:00-13:00. The cap at 24 hours comes last and may leave less than four.
std::pair<double, double> RevisionForm::dayRange() const {
    const std::vector<SegmentRow> blocks = dayBlocks();
    double start = day_ + 32400, end = day_ + 64800;
    if (!blocks.empty()) {
        start = std::max(blocks.front().start, day_);
        end = std::min(blocks.back().end, day_ + 86400);
    }
    const double now = AppDateField::now();
    if (LocalCalendar::isSameDay(day_, now) && end <= now) end = now;
    const double lo = std::floor(start / 3600) * 3600;
    double hi = std::ceil(end / 3600) * 3600;
    if (hi - lo < 14400) hi = lo + 14400;
    hi = std::min(hi, day_ + 86400);
    return {lo, hi};
}

double RevisionForm::movedSeconds() const {
    const double from = chosenAt();
    const double to = upperBound();
    if (!(from < to)) return 0;
    double sum = 0;
    // The added second cancels the one taken off in upper_, so the range reaches the next
    // revision's start.
    for (const auto& [c, s] : store.projectTotals(project, from, to + 1)) sum += s;
    return sum;
}

QString RevisionForm::fromLabel() const {
    std::vector<Revision> revs = store.revisions(project);
    const double at = chosenAt();
    // Newest first, skipping the revision being moved: with R1 at 100 and R2 moved from 200 to
    // 150, the answer is R1.
    for (auto it = revs.rbegin(); it != revs.rend(); ++it) {
        if (revisionID && it->id == *revisionID) continue;
        if (it->started <= at) return QStringLiteral("R") + QString::number(it->number);
    }
    return QStringLiteral("Original");
}

bool RevisionForm::canGoBack() const {
    return std::any_of(workDays_.begin(), workDays_.end(), [this](double d) { return d < day_; });
}

bool RevisionForm::canGoForward() const {
    return std::any_of(workDays_.begin(), workDays_.end(), [this](double d) { return d > day_; });
}

void RevisionForm::stepDay(bool back) {
    std::optional<double> target;
    // Going back, later matches overwrite earlier ones, leaving the nearest earlier day; going
    // forward, the first match is kept.
    for (double d : workDays_) {
        if (back && d < day_) target = d;
        if (!back && d > day_ && !target) target = d;
    }
    if (!target) return;
    // The day must change first, because dayBlocks and dayRange read it.
    setDay(*target);
    const std::vector<SegmentRow> blocks = dayBlocks();
    const double start = blocks.empty() ? dayRange().first : blocks.front().start;
    setCustomAt(clamp(start));
    setMode(RevisionStartMode::custom);
}

bool RevisionForm::save(Store::WriteProblem* problem) {
    Store::WriteProblem outcome = Store::WriteProblem::none;
    const auto done = [&](bool stored) {
        if (problem) *problem = outcome;
        return stored && outcome == Store::WriteProblem::none;
    };
    const double at = chosenAt();
    if (revisionID) {
        outcome = store.moveRevision(*revisionID, at);
        // Success is judged by reading the revision back: its start must be within half a second
        // of the requested one. A revision that is gone gives false.
        for (const Revision& r : store.revisions(project))
            if (r.id == *revisionID) return done(std::abs(r.started - at) < 0.5);
        return done(false);
    }
    // An empty name is stored empty: the revision is then called by its number.
    const std::size_t before = store.revisions(project).size();
    outcome = store.addRevision(project, Names::tidy(name_), at);
    return done(store.revisions(project).size() > before);
}
