/*
 * Reads project rows into ProjectInfo values and writes their settings back. Reads go through
 * readInfo, for one row or for the whole table kept in projectRows_; with rounding on, billing is
 * then applied from the seconds per task, taken from the tallies when these are available and from
 * a totals read otherwise. Writes go through transactLocked, so the statements of one setter
 * succeed or fail together, and setters that use a plain UPDATE often make the row first with
 * ensureProjectLocked. Methods ending in Locked expect the caller to hold mutex_.
 */
#include <sqlite3.h>

#include <QCollator>

#include <algorithm>
#include <set>
#include <string>

#include "foundation/settings.h"
#include "store/sql_statement.h"
#include "store/store.h"

namespace {

// readInfo takes the columns by position, so the order in kProjectColumns and the offsets there
// must change together. Here they start at column 0.
const std::string kSelectOne = std::string("SELECT ") + kProjectColumns + " FROM projects WHERE project=?";
// The name comes first, which moves the project columns along by one: this goes with readInfo(st,
// 1).
const std::string kSelectAll = std::string("SELECT project, ") + kProjectColumns + " FROM projects";

// The statements of the single setters that the project details save runs together.
constexpr const char* kCreateByHand =
    "INSERT OR IGNORE INTO projects(project, asked, created_at) VALUES (?, 1, ?)";
// Creates the row if need be, so setBudget works without ensureProjectLocked. For an existing row
// the columns not named here, such as the client and the phases, keep their values.
constexpr const char* kSetBudget =
    "INSERT INTO projects(project, budget_hours, rate, asked, warned) VALUES (?,?,?,1,?) "
    "ON CONFLICT(project) DO UPDATE SET budget_hours=excluded.budget_hours, rate=excluded.rate, "
    "asked=1, warned=excluded.warned";
// A plain UPDATE does nothing for a name without a row and reports no error, so
// ensureProjectLocked has to run first. The project is the last value bound, after the ten
// settings.
constexpr const char* kSetPhases =
    "UPDATE projects SET pre_on=?, pre_hours=?, pre_rate=?, film_on=?, film_by_day=?, film_qty=?, "
    "film_rate=?, post_on=?, quote_mode=?, quote_price=? WHERE project=?";
constexpr const char* kSetRoundMode = "UPDATE projects SET round_mode=? WHERE project=?";
constexpr const char* kSetClient = "UPDATE projects SET client_id=? WHERE project=?";
constexpr const char* kSetDayHours = "UPDATE projects SET day_hours=? WHERE project=?";
constexpr const char* kSetOverAt = "UPDATE projects SET over_at=? WHERE project=?";

double dayHoursLimited(double hours) {
    // Keeps the hours of a day between 0 and 24: 30 becomes 24 and -2 becomes 0.
    return std::max(std::min(hours, 24.0), 0.0);
}

}  // namespace

// `first` is the index of the first project column in the row. The statement must already stand on
// a row.
ProjectInfo Store::readInfo(const SqlStatement& st, int first) {
    const int c = first;
    ProjectInfo info;
    info.budgetHours = st.real(c + 0);
    info.rate = st.real(c + 1);
    info.asked = st.flag(c + 2);
    info.warned = int(st.int64(c + 3));
    // Read as an optional, so a project without a client differs from one with client 0; the dates
    // below are read the same way.
    info.clientID = st.optInt64(c + 4);
    info.completedAt = st.optReal(c + 5);
    info.ignored = st.flag(c + 6);
    info.phases.preOn = st.flag(c + 7);
    info.phases.preHours = st.real(c + 8);
    info.phases.preRate = st.real(c + 9);
    info.phases.filmOn = st.flag(c + 10);
    info.phases.filmByDay = st.flag(c + 11);
    info.phases.filmQty = st.real(c + 12);
    info.phases.filmRate = st.real(c + 13);
    info.roundMode = int(st.int64(c + 14));
    info.invoicedAt = st.optReal(c + 15);
    info.paidAt = st.optReal(c + 16);
    info.phases.postOn = st.flag(c + 17);
    info.createdAt = st.optReal(c + 18);
    info.dayHours = st.real(c + 19);
    info.overAt = st.optReal(c + 20);
    info.phases.mode = int(st.int64(c + 21));
    info.phases.price = st.real(c + 22);
    // Neutral factors: without applyBilling the time counts as it was recorded.
    info.billPre = info.billFilm = info.billPost = 1.0;
    // Extras live in their own table, so the caller fills these two in with a second query. They
    // stay 0 for a project that has none.
    info.extras = 0;
    info.extrasCount = 0;
    return info;
}

void Store::applyBillingIfRounding(ProjectInfo& info, const CategorySeconds& allTime) const {
    // Without rounding the factors stay at the 1.0 that readInfo gave them.
    if (rounds_) info.applyBilling(allTime);
}

std::optional<ProjectInfo> Store::projectInfo(const QString& project) {
    std::lock_guard lock(mutex_);
    return projectInfoLocked(project);
}

std::optional<Store::TrackingFlags> Store::trackingFlags(const QString& project) {
    std::lock_guard lock(mutex_);
    // Reads just two columns, without the extras and billing that projectInfo works out.
    SqlStatement st(db_, "SELECT completed_at, ignored FROM projects WHERE project=?", {project});
    // No row gives nullopt, which a caller can tell from a row that is neither completed nor
    // ignored.
    if (!st.next()) return std::nullopt;
    TrackingFlags flags;
    flags.completedAt = st.optReal(0);
    flags.ignored = st.flag(1);
    return flags;
}

// The project's all-time seconds per task straight from the tallies (which must be current);
// a negative sum counts as 0.
CategorySeconds Store::talliedSecondsLocked(const QString& project) const {
    const auto it = tallies_.find(project);
    if (it == tallies_.end()) return {};
    // A copy, so that raising negative sums to 0 leaves the running tallies as they are. A sum of
    // -0.5 must stay -0.5 there, or later additions would start from the wrong value.
    CategorySeconds sums = it->second.sums;
    for (auto& entry : sums) entry.second = std::max(0.0, entry.second);
    return sums;
}

CategorySeconds Store::billingSecondsLocked(const QString& project) {
    // The tallies spare a read of the project's totals. Without them the window from 0 to 1e12
    // seconds stands for all time.
    return oneProjectTalliesLocked() ? talliedSecondsLocked(project) : projectTotalsLocked(project, 0, 1e12);
}

std::optional<ProjectInfo> Store::projectInfoLocked(const QString& project, bool billed) {
    std::optional<ProjectInfo> info;
    {
        // The inner block ends this statement before the billing and extras queries run on the
        // same connection.
        SqlStatement st(db_, kSelectOne, {project});
        if (!st.next()) return std::nullopt;
        info = readInfo(st, 0);
    }
    // A caller that passes `billed` as false skips the work of finding the all-time seconds and
    // gets factors of 1.0.
    if (rounds_ && billed) info->applyBilling(billingSecondsLocked(project));
    // SUM over no rows is NULL, which COALESCE turns into 0. The query therefore gives one row
    // even for a project without extras.
    SqlStatement ex(db_, "SELECT COALESCE(SUM(amount), 0), COUNT(*) FROM extras WHERE project=?", {project});
    if (ex.next()) {
        info->extras = ex.real(0);
        info->extrasCount = int(ex.int64(1));
    }
    return info;
}

std::map<QString, ProjectInfo> Store::allProjectInfo() {
    std::lock_guard lock(mutex_);
    if (!projectRowsLocked()) return {};
    // Billing is applied to a copy. The cached rows keep their neutral factors, which
    // projectRecords hands out and which don't depend on the rounding settings.
    std::map<QString, ProjectInfo> infos = *projectRows_;
    if (infos.empty()) return infos;
    if (rounds_) {
        static const CategorySeconds none;
        // Read once for the whole map rather than once per project, so all projects are billed
        // with the same settings.
        const int step = int(Settings::shared().roundMinutes());
        const int after = int(Settings::shared().roundAfterMinutes());
        if (talliesLocked()) {
            for (auto& [name, info] : infos) info.applyBilling(talliedSecondsLocked(name), step, after);
            return infos;
        }
        // Without tallies, one read fetches the seconds of all projects instead of one read for
        // each. A project without time is billed with an empty set.
        const ProjectSeconds allTime = allTimeSecondsLocked();
        for (auto& [name, info] : infos) {
            const auto it = allTime.find(name);
            info.applyBilling(it != allTime.end() ? it->second : none, step, after);
        }
    }
    return infos;
}

std::map<QString, ProjectInfo> Store::projectRecords() {
    std::lock_guard lock(mutex_);
    if (!projectRowsLocked()) return {};
    return *projectRows_;
}

// Makes sure projectRows_ is filled and returns false when it can't be. The callers then return an
// empty map, so a failed read looks like a store without projects.
bool Store::projectRowsLocked() {
    if (!db_) return false;
    // Has to come before the test of projectRows_, since rows found there are handed out without
    // another look at the database.
    checkDataVersionLocked();
    if (projectRows_) return true;
    // Filled locally and moved over at the end, so a read that fails to start doesn't leave an
    // empty map behind as the cache.
    std::map<QString, ProjectInfo> infos;
    {
        SqlStatement st(db_, kSelectAll);
        if (!st.ok()) return false;
        while (st.next()) infos[st.text(0)] = readInfo(st, 1);
    }
    SqlStatement ex(db_, "SELECT project, SUM(amount), COUNT(*) FROM extras GROUP BY project");
    while (ex.next()) {
        const auto it = infos.find(ex.text(0));
        // Extras whose project has no row are passed over; adding them would invent a project with
        // default settings.
        if (it == infos.end()) continue;
        it->second.extras = ex.real(1);
        it->second.extrasCount = int(ex.int64(2));
    }
    projectRows_ = std::move(infos);
    return true;
}

// Applies billing again to an info that was read earlier, from seconds the caller already has, so
// no query is needed.
void Store::rebill(std::optional<ProjectInfo>& one, const CategorySeconds& from) const {
    if (one) applyBillingIfRounding(*one, from);
}

void Store::rebill(std::map<QString, ProjectInfo>& infos, const ProjectSeconds& from) const {
    if (!rounds_) return;
    static const CategorySeconds none;
    const int step = int(Settings::shared().roundMinutes());
    const int after = int(Settings::shared().roundAfterMinutes());
    for (auto& [name, info] : infos) {
        // A project missing from `from` is billed with no seconds at all, so factors from an
        // earlier billing don't linger.
        const auto it = from.find(name);
        info.applyBilling(it != from.end() ? it->second : none, step, after);
    }
}

QStringList Store::ignoredProjects() {
    std::lock_guard lock(mutex_);
    QStringList names;
    // NOCASE ignores case for the letters A to Z only, unlike the collator that projectNames sorts
    // with.
    SqlStatement st(db_, "SELECT project FROM projects WHERE ignored=1 ORDER BY project COLLATE NOCASE");
    while (st.next()) names << st.text(0);
    return names;
}

QStringList Store::projectNames() {
    std::set<QString> names;
    {
        std::lock_guard lock(mutex_);
        // The projects with rows are those of the tallies, while they are counted: no walk over
        // every row (at a million rows a tenth of a second and more, longer still while a backup
        // is read from the same disk). Before the first count the rows are walked, rather than
        // counting every tally here on the caller's thread.
        if (db_) checkDataVersionLocked();
        // talliesValid_ is tested first on purpose: the && then skips talliesLocked, and the count
        // it might start, when nothing has been counted yet.
        if (talliesValid_ && talliesLocked()) {
            for (const auto& entry : tallies_) names.insert(entry.first);
        } else {
            SqlStatement st(db_, "SELECT DISTINCT project FROM segments");
            while (st.next()) names.insert(st.text(0));
        }
        {
            // Adds projects that have a row but no time yet.
            SqlStatement st(db_, "SELECT project, ignored FROM projects");
            std::vector<QString> ignored;
            while (st.next()) {
                if (st.flag(1))
                    ignored.push_back(st.text(0));
                else
                    names.insert(st.text(0));
            }
            // An ignored project with recorded time is already in the set from the step above, so
            // leaving it out of the second read wouldn't be enough; it has to be removed.
            for (const QString& name : ignored) names.erase(name);
        }
    }
    // From here on only local copies are used, so the sorting doesn't keep other threads waiting
    // for the lock.
    QStringList list;
    for (const QString& name : names) {
        // Time without a project and the default names aren't projects to choose from.
        if (name.isEmpty() || isDefaultProjectName(name)) continue;
        list << name;
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Names equal but for case keep a fixed order (their byte order).
    std::stable_sort(list.begin(), list.end(),
                     [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
    return list;
}

// Returns true only if this call added the row. A name that exists already gives false with
// `problem` set to none, and a failed write gives false with its reason.
bool Store::registerProject(const QString& name, WriteProblem* problem) {
    std::lock_guard lock(mutex_);
    int changed = 0;
    // Leaves `asked` at the table's default, while createProjectByHand and ensureProjectLocked set
    // it to 1.
    const WriteProblem outcome = transactLocked(
        [&] { return sqlExec(db_, "INSERT OR IGNORE INTO projects(project) VALUES (?)", {name}); }, &changed);
    if (problem) *problem = outcome;
    // INSERT OR IGNORE succeeds for an existing name too, so the count of changed rows is what
    // tells the two cases apart.
    return outcome == WriteProblem::none && changed == 1;
}

bool Store::createProjectByHand(const QString& name, WriteProblem* problem) {
    std::lock_guard lock(mutex_);
    int changed = 0;
    const WriteProblem outcome = transactLocked(
        [&] {
            // Unlike registerProject, this records the time of creation and marks the project as
            // asked.
            return sqlExec(db_, kCreateByHand, {name, now()});
        },
        &changed);
    if (problem) *problem = outcome;
    return outcome == WriteProblem::none && changed == 1;
}

bool Store::ensureProjectLocked(const QString& name) {
    // Leaves an existing row untouched and succeeds either way. Called inside a caller's
    // transaction, so the new row goes again if a later statement fails.
    return sqlExec(db_, "INSERT OR IGNORE INTO projects(project, asked) VALUES (?, 1)", {name});
}

Store::WriteProblem Store::createProject(const QString& name, std::optional<qint64> clientID) {
    std::lock_guard lock(mutex_);
    return transactLocked([&] {
        // The name may exist already. It is then taken off the ignored list, and the given client
        // is filled in only where none is set, so a client chosen before isn't overwritten.
        return ensureProjectLocked(name) && sqlExec(db_, "UPDATE projects SET ignored=0 WHERE project=?", {name}) &&
               (!clientID || sqlExec(db_, "UPDATE projects SET client_id=? WHERE project=? AND client_id IS NULL",
                                     {*clientID, name}));
    });
}

Store::WriteProblem Store::setBudget(const QString& name, double hours, double rate, int warned) {
    std::lock_guard lock(mutex_);
    // No ensureProjectLocked here, as the statement inserts the row itself when it is missing.
    return transactLocked([&] { return sqlExec(db_, kSetBudget, {name, hours, rate, warned}); });
}

Store::WriteProblem Store::setPhases(const QString& name, const PhaseQuote& q) {
    std::lock_guard lock(mutex_);
    return transactLocked([&] {
        // The project's filming days are billed as its filming is: by the day every date is one
        // day, by the hour none is.
        return ensureProjectLocked(name) &&
               sqlExec(db_, kSetPhases,
                       {q.preOn, q.preHours, q.preRate, q.filmOn, q.filmByDay, q.filmQty, q.filmRate,
                        q.postOn, q.mode, q.price, name}) &&
               (!q.filmOn || setFilmBillingLocked(name, std::nullopt, q.filmByDay));
    });
}

Store::WriteProblem Store::setRoundMode(const QString& name, int mode) {
    std::lock_guard lock(mutex_);
    return transactLocked([&] {
        // The row comes first: for a project known only from its recorded time the UPDATE would
        // otherwise change nothing and still succeed.
        return ensureProjectLocked(name) && sqlExec(db_, kSetRoundMode, {mode, name});
    });
}

Store::WriteProblem Store::setProjectClient(const QString& name, std::optional<qint64> clientID) {
    std::lock_guard lock(mutex_);
    return transactLocked([&] {
        return ensureProjectLocked(name) && sqlExec(db_, kSetClient, {clientID, name});
    });
}

Store::WriteProblem Store::setCompleted(const QString& name, std::optional<double> at) {
    std::lock_guard lock(mutex_);
    return transactLocked([&] {
        return ensureProjectLocked(name) && sqlExec(db_, "UPDATE projects SET completed_at=? WHERE project=?", {at, name});
    });
}

Store::WriteProblem Store::setProjectDate(const QString& name, ProjectDate column, std::optional<double> at) {
    std::lock_guard lock(mutex_);
    // The column is one of two fixed names, never text from outside.
    const bool invoiced = column == ProjectDate::invoiced;
    // SQL can't take a column name as a bound value, so there is one complete statement for each
    // column.
    return transactLocked([&] {
        return ensureProjectLocked(name) &&
               sqlExec(db_,
                       invoiced ? "UPDATE projects SET invoiced_at=? WHERE project=?"
                                : "UPDATE projects SET paid_at=? WHERE project=?",
                       {at, name});
    });
}

Store::WriteProblem Store::setInvoiced(const QString& name, std::optional<double> at) {
    // Takes no lock here, as setProjectDate takes it.
    return setProjectDate(name, ProjectDate::invoiced, at);
}

Store::WriteProblem Store::setPaid(const QString& name, std::optional<double> at) {
    return setProjectDate(name, ProjectDate::paid, at);
}

Store::WriteProblem Store::setIgnored(const QString& name, bool ignored) {
    std::lock_guard lock(mutex_);
    return transactLocked([&] {
        // Making the row matters here: projectNames leaves a project out by its row, so one that
        // has only recorded time needs a row before it can be ignored.
        return ensureProjectLocked(name) && sqlExec(db_, "UPDATE projects SET ignored=? WHERE project=?", {ignored, name});
    });
}

Store::WriteProblem Store::setProjectDayHours(const QString& name, double hours) {
    std::lock_guard lock(mutex_);
    // Limited before it is stored, by the same function as in saveProjectDetails, so both ways of
    // saving keep 0 to 24.
    const double h = dayHoursLimited(hours);
    return transactLocked([&] { return ensureProjectLocked(name) && sqlExec(db_, kSetDayHours, {h, name}); });
}

Store::WriteProblem Store::markAsked(const QString& name) {
    std::lock_guard lock(mutex_);
    // Makes no row: for an unknown name nothing is written and the outcome is still none.
    // setOverAt and setWarned work the same way.
    return transactLocked([&] { return sqlExec(db_, "UPDATE projects SET asked=1 WHERE project=?", {name}); });
}

Store::WriteProblem Store::setOverAt(const QString& name, std::optional<double> at) {
    std::lock_guard lock(mutex_);
    return transactLocked([&] { return sqlExec(db_, kSetOverAt, {at, name}); });
}

Store::WriteProblem Store::setWarned(const QString& name, int level) {
    std::lock_guard lock(mutex_);
    return transactLocked([&] { return sqlExec(db_, "UPDATE projects SET warned=? WHERE project=?", {level, name}); });
}

// Saves all settings of the details in one transaction. With `create` the name must be new and its
// shoot days are entered as well; without it the shoot days are ignored.
Store::WriteProblem Store::saveProjectDetails(const QString& name, bool create, const ProjectDetails& d,
                                              bool* created) {
    // Set before the early return below, so the caller gets a definite value on every path.
    if (created) *created = false;
    // Written as !(start >= 0) so that a NaN is turned away as well as a negative start. It runs
    // before the transaction, so a refused save leaves nothing behind.
    if (create && std::any_of(d.shootDays.begin(), d.shootDays.end(),
                              [](const ProjectDetails::ShootDay& day) { return !(day.start >= 0); }))
        return WriteProblem::beforeEpoch;
    std::lock_guard lock(mutex_);
    // Set inside the transaction, before it is known whether the commit succeeds; `created` is
    // therefore worked out at the end from both.
    bool added = false;
    const PhaseQuote& q = d.phases;
    const WriteProblem outcome = transactLocked([&] {
        if (create) {
            if (!sqlExec(db_, kCreateByHand, {name, now()})) return false;
            // A name that has a row already: nothing of this save is written (the empty
            // transaction commits).
            if (sqlite3_changes(db_) != 1) return true;
            added = true;
        }
        // Without a level to keep, the warnings start again from 0, and over_at is cleared along
        // with them further down.
        const int warned = d.keepWarned.value_or(0);
        // The && chain stops at the first statement that fails, and returning false then undoes
        // the ones before it. The row has to come first, since most of these are plain UPDATEs.
        const bool written = ensureProjectLocked(name) && sqlExec(db_, kSetClient, {d.clientID, name}) &&
                             sqlExec(db_, kSetPhases,
                                     {q.preOn, q.preHours, q.preRate, q.filmOn, q.filmByDay, q.filmQty,
                                      q.filmRate, q.postOn, q.mode, q.price, name}) &&
                             (!q.filmOn || setFilmBillingLocked(name, std::nullopt, q.filmByDay)) &&
                             sqlExec(db_, kSetRoundMode, {d.roundMode, name}) &&
                             sqlExec(db_, kSetDayHours, {dayHoursLimited(d.dayHours), name}) &&
                             sqlExec(db_, kSetBudget, {name, 0.0, d.rate, warned}) &&
                             (d.keepWarned || sqlExec(db_, kSetOverAt, {std::optional<double>(), name}));
        if (!written) return false;
        // An edit of an existing project ends here; entering the shoot days again would count them
        // twice.
        if (!create) return true;
        for (const ProjectDetails::ShootDay& day : d.shootDays) {
            // One day that can't be entered undoes the whole save, including the new project row.
            if (!insertManualLocked(name, Category::filming, day.start, day.end, QString(), d.filmRate,
                                    q.filmByDay, day.days))
                return false;
        }
        return true;
    });
    // For a name that was taken the outcome is none and `created` is false, so a caller that
    // creates has to look at both. A failed commit gives false even though the row had been added.
    if (created) *created = outcome == WriteProblem::none && added;
    return outcome;
}
