/*
 * Builds and removes the throwaway database behind the guided tour. makeStore() creates a uniquely
 * named file, holds it and has seed() fill it with clients, projects and about three weeks of work
 * placed relative to `now`. status() then describes a running tracker that matches the seeded
 * session, so it needs the same store and the same `now`. discard() ends the cycle by closing the
 * store, deleting its files and giving up the hold. seed() also sets the shared featuredDay and
 * addDay, which describe the latest seeding.
 */
#include "onboarding/demo_data.h"

#include <QScopeGuard>

#include "foundation/local_calendar.h"
#include "onboarding/demo_files.h"
#include "store/store.h"

#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <array>
#include <cmath>
#include <map>
#include <tuple>
#include <utility>
#include <vector>

namespace DemoData {

namespace {

const QString quillmoor = QStringLiteral("Quillmoor Coffee");
const QString miraJonas = QStringLiteral("Mira & Jonas");
const QString rallyTeam = QStringLiteral("Rally Team Vennhof");
const QString veltmark = QStringLiteral("Veltmark Agency");

// Clock times as offsets from the start of a day.
constexpr double h0700 = 25200, h0930 = 34200, h1230 = 45000, h1330 = 48600, h1730 = 63000;
// Three hours and three and three quarter hours: the blocks run 09:30 to 12:30 and 13:30 to 17:15,
// leaving an hour free for lunch.
constexpr double morningLength = 10800, afternoonLength = 13500;

using Mix = std::vector<std::pair<Category, double>>;
// Shares of a block in the order they are worked; each mix adds up to 1. The last share is not
// used in the calculation, as writeBlock() lets the final piece run to the block's end.
const std::array<Mix, 4>& mixes() {
    static const std::array<Mix, 4> m{
        Mix{{Category::editing, 0.65}, {Category::color, 0.2}, {Category::audio, 0.15}},
        Mix{{Category::editing, 0.5},
            {Category::fusion, 0.15},
            {Category::color, 0.25},
            {Category::export_, 0.1}},
        Mix{{Category::editing, 0.8}, {Category::audio, 0.2}},
        Mix{{Category::color, 0.55}, {Category::editing, 0.3}, {Category::export_, 0.15}}};
    return m;
}

// The morning and afternoon project of each working day, 0 the most recent.
const std::array<std::pair<QString, QString>, 14>& plan() {
    // The number of rows must match the 14 working days seed() walks through, as it uses its day
    // counter as the index. Revisions and hand-added entries refer to the same indices.
    static const std::array<std::pair<QString, QString>, 14> p{{
        {live, live},
        {cardProject, cardProject},
        {live, rally},
        {cardProject, social},
        {doneProject, doneProject},
        {rally, live},
        {cardProject, cardProject},
        {social, rally},
        {live, doneProject},
        {cardProject, live},
        {rally, rally},
        {doneProject, social},
        {cardProject, live},
        {live, cardProject},
    }};
    return p;
}

// Rounded to the nearest whole second, halves away from zero.
double whole(double x) {
    return std::round(x);
}

// Lays the pieces end to end, each starting where the one before stopped. A morning of 10800 s
// with the first mix is cut at 7020 and 9180 s, and the last piece ends at exactly 10800, so
// rounding leaves no gap and never changes the block's length.
void writeBlock(Store& store, const QString& project, const Mix& mix, double start, double length) {
    double from = start;
    for (size_t k = 0; k < mix.size(); ++k) {
        const bool last = k + 1 == mix.size();
        const double to = last ? start + length : whole(from + mix[k].second * length);
        store.insertSegment(project, mix[k].first, from, to);
        from = to;
    }
}

bool isWeekend(const QDate& date) {
    // Qt numbers the days from Monday as 1, so 6 and 7 are Saturday and Sunday.
    return date.dayOfWeek() >= 6;
}

}  // namespace

void seed(Store& store, double now) {
    // 1-2. Clients and the agency's retainer.
    const std::optional<qint64> quillmoorID = store.addClient(quillmoor, 85);
    const std::optional<qint64> miraID = store.addClient(miraJonas, 70);
    const std::optional<qint64> rallyID = store.addClient(rallyTeam, 75);
    const std::optional<qint64> veltmarkID = store.addClient(veltmark, 0);
    // The retainer can only be attached to an existing client. The projects below take the
    // optional ids as they are, so a failed addClient does not stop the seeding.
    if (veltmarkID) {
        const QDate today = LocalCalendar::dateOf(now);
        const QDate first(today.year(), 1, 1);
        Retainer r;
        r.fee = 1500;
        r.daysPerYear = false;
        r.amount = 20;
        r.start = first.isValid() ? LocalCalendar::startOfDate(first) : now;
        // One year on and one day back gives 31 December of the current year, in leap years too.
        const QDate last = first.addYears(1).addDays(-1);
        r.end = last.isValid() ? LocalCalendar::startOfDate(last) : now;
        store.setRetainer(*veltmarkID, r);
    }

    // 3. Projects.
    store.createProject(live, quillmoorID);
    store.setBudget(live, 40, 85, 0);
    store.setPhases(live, PhaseQuote{.preOn = true,
                                     .preHours = 6,
                                     .preRate = 75,
                                     .filmOn = true,
                                     .filmByDay = true,
                                     .filmQty = 2,
                                     .filmRate = 450,
                                     .postOn = true});
    store.createProject(cardProject, miraID);
    store.setBudget(cardProject, 20, 70, 0);
    store.setPhases(cardProject, PhaseQuote{.preOn = false,
                                            .filmOn = true,
                                            .filmByDay = true,
                                            .filmQty = 1,
                                            .filmRate = 600,
                                            .postOn = true});
    store.createProject(rally, rallyID);
    store.setBudget(rally, 0, 75, 0);
    store.createProject(social, veltmarkID);
    store.createProject(doneProject, quillmoorID);
    store.setBudget(doneProject, 12, 80, 0);

    // 4. Fourteen working days before today, each with a morning and an afternoon block.
    std::map<int, double> days;
    const QDate today = LocalCalendar::dateOf(now);
    double podcastLast = 0;
    // d walks back over calendar days while i counts only working days, so the loop covers 18 to
    // 20 days depending on today's weekday. Today itself is left out, as it gets its own session
    // below.
    for (int d = 1, i = 0; i < 14; ++d) {
        const QDate date = today.addDays(-d);
        if (isWeekend(date)) continue;
        const double day = LocalCalendar::startOfDate(date);
        const auto& [morning, afternoon] = plan()[static_cast<size_t>(i)];
        // The afternoon uses the next mix, so the two halves of a day never share one: day 3 takes
        // mix 3 in the morning and mix 0 after lunch.
        writeBlock(store, morning, mixes()[static_cast<size_t>(i % 4)], day + h0930, morningLength);
        writeBlock(store, afternoon, mixes()[static_cast<size_t>((i + 1) % 4)], day + h1330, afternoonLength);
        // Keeps the latest day with this project. 17:30 lies after the last block's end at 17:15,
        // so completion follows the tracked work.
        if (morning == doneProject || afternoon == doneProject)
            podcastLast = std::max(podcastLast, day + h1730);
        days[i] = day;
        ++i;
    }

    // 5-6. The featured day, its lunch break and the empty Saturday of its week.
    featuredDay = days.count(0) ? std::optional<double>(days[0]) : std::nullopt;
    addDay = std::nullopt;
    if (featuredDay) {
        // 12:30 is where the morning block ends, so the note belongs to the gap before 13:30.
        store.setBreakNote(*featuredDay + h1230, QStringLiteral("Lunch"));
        const QDate monday = LocalCalendar::dateOf(LocalCalendar::startOfWeek(*featuredDay));
        const QDate saturday = monday.addDays(5);
        if (saturday.isValid()) addDay = LocalCalendar::startOfDate(saturday);
    }

    // 7. Today's session on the live project, stopped three minutes ago.
    const double a = whole(now - 8640 + 5076);
    const double b = whole(a + 2115);
    store.insertSegment(live, Category::editing, now - 8640, a);
    store.insertSegment(live, Category::color, a, b);
    store.insertSegment(live, Category::editing, b, now - 180);

    // 8. The finished podcast.
    store.setCompleted(doneProject, podcastLast > 0 ? podcastLast : now - 432000);

    if (days.empty()) return;
    // Turns a working-day index and a clock offset into a time, or none for an index that was not
    // seeded, so the callers below skip that record.
    auto on = [&days](int i, double offset) -> std::optional<double> {
        const auto it = days.find(i);
        if (it == days.end()) return std::nullopt;
        return it->second + offset;
    };

    // 9. Revisions.
    const std::array<std::tuple<QString, QString, int, double>, 4> revisions{{
        {live, QString(), 8, h0930},
        {live, QStringLiteral("Client notes"), 0, h0930},
        {cardProject, QString(), 6, h0930},
        {cardProject, QStringLiteral("Music change"), 1, h1330},
    }};
    for (const auto& [project, name, i, offset] : revisions)
        if (const auto at = on(i, offset)) store.addRevision(project, name, *at);

    // 10. Hand-added entries.
    struct Manual {
        int day;
        QString project;
        Category category;
        double from, to;
        QString note;
    };
    // The first number is the working-day index, the times are seconds from that day's start. The
    // call on day 0 runs 17:30 to 18:15, after the tracked work, while the shoot on day 11, 08:00
    // to 16:00, overlaps it.
    const std::array<Manual, 6> manual{{
        {13, live, Category::preprod, h0700, 32400, QStringLiteral("Script & shot list")},
        {11, live, Category::filming, 28800, 57600, QStringLiteral("Shoot day – roastery")},
        {0, live, Category::admin, h1730, 65700, QStringLiteral("Client call – feedback round")},
        {12, cardProject, Category::filming, h0700, 54000, QStringLiteral("Ceremony & party")},
        {10, rally, Category::filming, h0700, 33300, QStringLiteral("Stage 3, onboard shots")},
        {3, social, Category::admin, 62100, 63900, QStringLiteral("Content planning")},
    }};
    for (const Manual& m : manual) {
        const auto from = on(m.day, m.from);
        const auto to = on(m.day, m.to);
        if (from && to) store.addManual(m.project, m.category, *from, *to, m.note, 0, false, std::nullopt);
    }

    // 11. The rally film, completed and invoiced.
    if (const auto done = on(2, h1730)) store.setCompleted(rally, *done);
    if (const auto invoiced = on(2, 64800)) store.setInvoiced(rally, *invoiced);
}

std::unique_ptr<Store> makeStore(double now, std::function<double()> clock, const QString& folder) {
    // The random part keeps two tours from sharing a file. discard() deletes only names that
    // DemoFiles::isDemoFile accepts, so a change to this pattern must still pass that check.
    const QString name = QStringLiteral("Tarnvelle-tour-") +
                         QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".db");
    const QString path = QDir(folder).filePath(name);
    // Held from before the file exists until discard: no other copy's launch removes it.
    DemoFiles::hold(path);
    auto store = std::make_unique<Store>(path);
    // Set before seeding, so the store already has this clock while the records are written.
    if (clock) store->setClock(std::move(clock));
    seed(*store, now);
    return store;
}

TrackerStatus status(Store& store, double now) {
    const double startOfToday = LocalCalendar::startOfDay(now);
    TrackerStatus s;
    s.state = TrackState::active;
    s.project = live;
    s.category = Category::editing;
    s.message = QString();
    s.at = now;
    // Starts at midnight or three hours ago, whichever is earlier. At 01:00 the session began at
    // 22:36 the evening before, and counting from 22:00 still takes it in. Only post-production
    // tasks are counted.
    for (const auto& [category, seconds] :
         store.projectTotals(live, std::min(now - 10800, startOfToday), now + 1))
        if (isPost(category)) s.today[category] = seconds;
    // The same 8640 s as in seed(); if they differ, the session's start no longer matches its
    // first segment.
    s.session[live] = now - 8640;
    return s;
}

// Takes over the store, so the caller can't use it afterwards. The path is read before the store
// is closed, because it can't be asked for later.
void discard(std::unique_ptr<Store> store) {
    if (!store) return;
    const QFileInfo file(store->path());
    store.reset();  // closes the connection first, so SQLite lets go of its companions
    // A store under another name is closed, but its files stay.
    if (!DemoFiles::isDemoFile(file.fileName())) return;
    // Runs when the function is left, so the hold lasts until the files have been dealt with.
    const auto released = qScopeGuard([&] { DemoFiles::release(file.absoluteFilePath()); });
    for (const QString& suffix :
         {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")}) {
        // SQLite may leave its write-ahead log, shared memory or rollback journal beside the
        // database. Whichever is absent is skipped, and a symbolic link is left alone.
        const QFileInfo part(file.absoluteFilePath() + suffix);
        if (part.exists() && !part.isSymLink()) QFile::remove(part.absoluteFilePath());
    }
}

}  // namespace DemoData
