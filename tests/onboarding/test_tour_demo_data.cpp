// The tour's demo database: what the seeding writes, where the days fall for each weekday, the
// tour's live status, and the files a demo store leaves and removes.

#include "foundation/local_calendar.h"
#include "onboarding/demo_data.h"
#include "onboarding/demo_files.h"
#include "store/store.h"
#include "test_env.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

// Checks the tour's demo data through real store files: a local ISO time becomes seconds, a store
// is filled or made for that moment, and the result is read back. Seeding shows up in two places,
// the rows of the store and the shared DemoData::featuredDay and DemoData::addDay. Those two days
// belong to the latest seeding, so they must be read before the next one. The last test goes
// through makeStore and discard instead and follows the files on disk.
double at(const char* local) {
    return LocalCalendar::fromDateTime(QDateTime::fromString(QString::fromLatin1(local), Qt::ISODate));
}

std::unique_ptr<Store> seeded(double now) {
    auto store = std::make_unique<Store>(TestEnv::freshDir(QStringLiteral("demo")) +
                                         QStringLiteral("/Tarnvelle-tour-test.db"));
    DemoData::seed(*store, now);
    return store;
}

}  // namespace

TEST(DemoData, WritesTheDemoRecords) {
    const double now = at("2026-06-03T10:00:00");  // a Wednesday
    auto store = seeded(now);

    const std::vector<Client> clients = store->clients();
    ASSERT_EQ(clients.size(), 4u);
    int retainers = 0;
    for (const Client& c : clients) {
        if (!c.retainer) continue;
        ++retainers;
        EXPECT_EQ(c.name, QStringLiteral("Veltmark Agency"));
        EXPECT_EQ(c.retainer->fee, 1500);
        EXPECT_FALSE(c.retainer->daysPerYear);
        EXPECT_EQ(c.retainer->start, at("2026-01-01T00:00:00"));
        EXPECT_EQ(c.retainer->end, at("2026-12-31T00:00:00"));
    }
    // The count guards the loop above: with no retainer at all, its expectations would never run
    // and the test would pass.
    EXPECT_EQ(retainers, 1);

    const auto infos = store->allProjectInfo();
    ASSERT_EQ(infos.size(), 5u);
    const ProjectInfo& brand = infos.at(DemoData::live);
    EXPECT_EQ(brand.budgetHours, 40);
    EXPECT_EQ(brand.rate, 85);
    EXPECT_TRUE(brand.phases.preOn);
    EXPECT_EQ(brand.phases.filmQty, 2);
    EXPECT_EQ(brand.phases.filmRate, 450);
    EXPECT_EQ(infos.at(DemoData::cardProject).phases.filmRate, 600);
    EXPECT_TRUE(infos.at(DemoData::doneProject).completedAt.has_value());
    EXPECT_TRUE(infos.at(DemoData::rally).completedAt.has_value());
    EXPECT_TRUE(infos.at(DemoData::rally).invoicedAt.has_value());
    EXPECT_FALSE(infos.at(DemoData::live).completedAt.has_value());
    EXPECT_FALSE(infos.at(DemoData::social).completedAt.has_value());

    size_t revisions = 0, manual = 0;
    for (const auto& [name, info] : infos) {
        revisions += store->revisions(name).size();
        manual += store->manualEntries(name).size();
    }
    EXPECT_EQ(revisions, 4u);
    EXPECT_EQ(manual, 6u);
    const auto notes = store->breakNotes(0, now);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes.begin()->second, QStringLiteral("Lunch"));
    // The note's key counts minutes, so it is multiplied by 60 before the comparison. 45000
    // seconds after midnight is 12:30, the moment the audio block below ends and the gap until
    // 13:30 begins.
    EXPECT_EQ(double(notes.begin()->first) * 60, *DemoData::featuredDay + 45000);

    // The podcast was finished on its last working day (day 4 of the plan) at 17:30.
    EXPECT_EQ(*infos.at(DemoData::doneProject).completedAt, at("2026-05-27T17:30:00"));

    // The featured day's blocks, as the worked example gives them.
    std::vector<std::tuple<Category, double, double>> day0;
    // The range ends 64000 seconds after midnight, about 17:46, which is past the last block's end
    // at 62100 (17:15). Manual rows are left out because only the timed blocks are compared.
    for (const SegmentRow& r : store->segments(*DemoData::featuredDay, *DemoData::featuredDay + 64000))
        if (!r.manual) day0.emplace_back(r.category, r.start, r.end);
    const double d = *DemoData::featuredDay;
    // Offsets are seconds from the day's midnight: 34200 is 09:30 and 41220 is 11:27. Each block
    // starts where the one before it ends, except after 45000, where the hour of the lunch note
    // lies.
    const std::vector<std::tuple<Category, double, double>> expected{
        {Category::editing, d + 34200, d + 41220}, {Category::color, d + 41220, d + 43380},
        {Category::audio, d + 43380, d + 45000},   {Category::editing, d + 48600, d + 55350},
        {Category::fusion, d + 55350, d + 57375},  {Category::color, d + 57375, d + 60750},
        {Category::export_, d + 60750, d + 62100},
    };
    EXPECT_EQ(day0, expected);
}

TEST(DemoData, DaysFallOnWorkingDaysBeforeToday) {
    struct Case {
        const char* now;
        const char* featured;
        const char* saturday;
        int reach;  // calendar days back to the oldest working day
    };
    // The add day is the Saturday of the week that holds the featured day. On Monday 1 June the
    // featured day is Friday 29 May, so the Saturday is 30 May, already past; on Wednesday it is
    // still three days ahead. Each reach spans 14 working days: from Tuesday 2 June back to
    // Thursday 14 May is 20 calendar days before the 3rd.
    const std::vector<Case> cases{
        {"2026-06-01T10:00:00", "2026-05-29T00:00:00", "2026-05-30T00:00:00", 20},  // Monday
        {"2026-06-06T10:00:00", "2026-06-05T00:00:00", "2026-06-06T00:00:00", 18},  // Saturday
        {"2026-06-07T10:00:00", "2026-06-05T00:00:00", "2026-06-06T00:00:00", 19},  // Sunday
        {"2026-06-03T10:00:00", "2026-06-02T00:00:00", "2026-06-06T00:00:00", 20},  // Wednesday
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.now);
        const double now = at(c.now);
        auto store = seeded(now);
        EXPECT_EQ(DemoData::featuredDay, at(c.featured));
        EXPECT_EQ(DemoData::addDay, at(c.saturday));
        const double today = LocalCalendar::startOfDay(now);
        // Starting from today means that a store without earlier rows gives a reach of 0 and fails
        // the last check.
        double oldest = today;
        // The range runs a full day past now, so a row wrongly placed later today is seen as well.
        for (const SegmentRow& r : store->segments(0, now + 86400)) {
            oldest = std::min(oldest, LocalCalendar::startOfDay(r.start));
            // Today holds only the live session; no work day falls on a weekend.
            if (r.start >= today) {
                EXPECT_EQ(r.project, DemoData::live);
                EXPECT_FALSE(r.manual);
                continue;
            }
            // Qt numbers the weekdays from 1 for Monday to 7 for Sunday, so below 6 means Monday
            // to Friday.
            EXPECT_LT(LocalCalendar::dateOf(r.start).dayOfWeek(), 6)
                << r.project.toStdString() << " " << r.start;
        }
        EXPECT_EQ(LocalCalendar::dateOf(oldest).daysTo(LocalCalendar::dateOf(today)), c.reach);
    }
}

TEST(DemoData, TheLiveStatusHoldsTheWholeSessionAlsoJustAfterMidnight) {
    // At 01:00 the session's start, 2 h 24 min earlier, is 22:36 on the day before. The sum must
    // still be the full 8460 seconds and not only the part since midnight.
    for (const char* local : {"2026-06-03T10:00:00", "2026-06-03T01:00:00"}) {
        SCOPED_TRACE(local);
        const double now = at(local);
        auto store = seeded(now);
        const TrackerStatus s = DemoData::status(*store, now);
        EXPECT_EQ(s.state, TrackState::active);
        EXPECT_EQ(s.project, DemoData::live);
        EXPECT_EQ(s.category, Category::editing);
        EXPECT_TRUE(s.message.isEmpty());
        double today = 0;
        for (const auto& [category, seconds] : s.today) today += seconds;
        // 2 h 24 min ago until 3 minutes ago.
        EXPECT_EQ(today, 8640 - 180);
        EXPECT_EQ(s.session.at(DemoData::live), now - 8640);
    }
}

TEST(DemoData, EachStoreIsANewFileAndDiscardingItLeavesNothing) {
    const QString folder = TestEnv::freshDir(QStringLiteral("demo-files"));
    const double now = at("2026-06-03T10:00:00");
    // Both stores get the same time and folder, so the two file names have to differ by something
    // other than these.
    auto first = DemoData::makeStore(now, {}, folder);
    auto second = DemoData::makeStore(now, {}, folder);
    EXPECT_NE(first->path(), second->path());
    for (const Store* s : {first.get(), second.get()}) {
        EXPECT_TRUE(DemoFiles::isDemoFile(QFileInfo(s->path()).fileName()));
        EXPECT_EQ(QFileInfo(s->path()).absolutePath(), QFileInfo(folder).absoluteFilePath());
        EXPECT_FALSE(s->rounds());
    }
    EXPECT_EQ(first->clients().size(), 4u);
    // Discarding takes ownership and must come before the folder is listed, because an open
    // database may still have companion files beside it.
    DemoData::discard(std::move(first));
    DemoData::discard(std::move(second));
    // Hidden and system entries are listed too, so a leftover of either kind would also fail the
    // check.
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System).isEmpty());

    // A store that is not a demo database is closed but its file is kept.
    const QString other = folder + QStringLiteral("/tracker.db");
    DemoData::discard(std::make_unique<Store>(other));
    EXPECT_TRUE(QFile::exists(other));
}
