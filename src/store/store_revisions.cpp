// Revisions and the time statistics per round.
#include "store/store.h"

#include "store/sql_statement.h"

namespace {
// Keeps a project's revisions in start-time order and divides its post time among the rounds they
// mark off. Public methods take mutex_ and leave the shared reads to the Locked helpers; writes
// run inside transactLocked, whose callback reports success as a bool. Moving or deleting a
// revision also renumbers the project's list in the same transaction. The statistics turn the
// start times into adjoining windows and total each one through projectTotalsLocked.
constexpr double kEndOfTime = 1e12;
}

std::vector<Revision> Store::revisionsLocked(const QString& project) {
    std::vector<Revision> out;
    SqlStatement st(db_, "SELECT id, number, name, started FROM revisions WHERE project=? ORDER BY started",
                    {Val(project)});
    while (st.next()) {
        Revision r;
        r.id = st.int64(0);
        r.project = project;
        r.number = static_cast<int>(st.int64(1));
        r.name = st.text(2);
        r.started = st.real(3);
        out.push_back(r);
    }
    return out;
}

std::vector<Revision> Store::revisions(const QString& project) {
    std::lock_guard lock(mutex_);
    return revisionsLocked(project);
}

Store::WriteProblem Store::addRevision(const QString& project, const QString& name, double at) {
    std::lock_guard lock(mutex_);
    return transactLocked([&] {
        const auto count = static_cast<qint64>(revisionsLocked(project).size());
        return sqlExec(db_, "INSERT INTO revisions(project, number, name, started) VALUES (?,?,?,?)",
                       {Val(project), Val(count + 1), Val(name), Val(at)});
    });
}

// Gives a null QString when no revision has this id.
QString Store::revisionProjectLocked(qint64 id) {
    SqlStatement st(db_, "SELECT project FROM revisions WHERE id=?", {Val(id)});
    return st.next() ? st.text(0) : QString();
}

// Numbers follow start order from 1: once 2 is deleted from 1, 2, 3, the old 3 becomes 2. The
// first failed update stops the loop and returns false, which fails the caller's transaction
// callback.
bool Store::renumberRevisionsLocked(const QString& project) {
    const auto list = revisionsLocked(project);
    qint64 number = 1;
    for (const auto& r : list) {
        if (!sqlExec(db_, "UPDATE revisions SET number=? WHERE id=?", {Val(number), Val(r.id)})) return false;
        ++number;
    }
    return true;
}

Store::WriteProblem Store::moveRevision(qint64 id, double to) {
    std::lock_guard lock(mutex_);
    return transactLocked([&] {
        const QString project = revisionProjectLocked(id);
        // A new start time can change the order, so the numbers are rebuilt after the update, not
        // before.
        return sqlExec(db_, "UPDATE revisions SET started=? WHERE id=?", {Val(to), Val(id)}) &&
               renumberRevisionsLocked(project);
    });
}

Store::WriteProblem Store::renameRevision(qint64 id, const QString& name) {
    std::lock_guard lock(mutex_);
    return transactLocked([&] { return sqlExec(db_, "UPDATE revisions SET name=? WHERE id=?", {Val(name), Val(id)}); });
}

Store::WriteProblem Store::deleteRevision(qint64 id) {
    std::lock_guard lock(mutex_);
    return transactLocked([&] {
        // The project must be looked up before the delete, because the row that names it is then
        // gone.
        const QString project = revisionProjectLocked(id);
        return sqlExec(db_, "DELETE FROM revisions WHERE id=?", {Val(id)}) && renumberRevisionsLocked(project);
    });
}

std::vector<RevisionStat> Store::revisionStats(const QString& project) {
    std::lock_guard lock(mutex_);
    const auto list = revisionsLocked(project);

    auto postOnly = [](const CategorySeconds& all) {
        CategorySeconds cats;
        for (const auto& [c, s] : all)
            if (isPost(c) && s > 0) cats[c] = s;
        return cats;
    };

    // The original cut, then each revision up to the next one.
    std::vector<std::pair<double, double>> windows;
    // Revisions starting at 100 and 250 give the windows 0–100, 100–250 and 250–kEndOfTime.
    windows.emplace_back(0, list.empty() ? kEndOfTime : list.front().started);
    for (size_t i = 0; i < list.size(); ++i)
        windows.emplace_back(list[i].started, i + 1 == list.size() ? kEndOfTime : list[i + 1].started);
    // Prepares the window sums that are due from one set of kept rows, so the projectTotalsLocked
    // calls below can reuse them.
    readWindowPartsLocked(project, windows);

    std::vector<RevisionStat> out;
    RevisionStat original;
    original.id = QStringLiteral("orig");
    original.title = QStringLiteral("Original");
    original.cats = postOnly(projectTotalsLocked(project, windows[0].first, windows[0].second));
    // Exactly one entry is current: the original without revisions, otherwise the last revision.
    original.isCurrent = list.empty();
    out.push_back(original);

    for (size_t i = 0; i < list.size(); ++i) {
        const Revision& r = list[i];
        const bool last = i + 1 == list.size();
        RevisionStat stat;
        stat.id = QStringLiteral("r") + QString::number(r.id);
        stat.revisionID = r.id;
        stat.title = r.title();
        stat.name = r.name;
        // Window 0 belongs to the original, so revision i uses window i + 1.
        stat.cats = postOnly(projectTotalsLocked(project, windows[i + 1].first, windows[i + 1].second));
        stat.isCurrent = last;
        out.push_back(stat);
    }
    return out;
}
