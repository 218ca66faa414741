/*
 * Checks how tracked seconds turn into billed time and how small store records derive their
 * values. billedSeconds rounds a single duration; applyBilling applies the same rule to the summed
 * time of a phase and keeps billed over worked as that phase's factor. Those factors depend on the
 * shared Settings, so the fixture sets step and grace before each test. The retainer cases depend
 * on local midnights instead.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "foundation/settings.h"
#include "store/billing.h"
#include "store/records.h"
#include "foundation/local_calendar.h"

#include <QDateTime>

TEST(Billing, BilledSecondsRoundingTable) {
    // step and after are in minutes. Time under a second, and any time with a step of zero or
    // less, comes back unchanged; from one second on at least one full step is billed. Beyond
    // that, what is left over whole steps rounds up once it exceeds after or reaches half a step.
    // With 60 and 15, 4500 s leaves 900 s and stays at 3600, while 4501 gives 7200. With 15 and
    // 10, the half step of 450 s is reached first, so 1350 s gives 1800.
    struct Case {
        double seconds;
        int step, after;
        double billed;
    } cases[] = {
        {0.6, 60, 15, 0.6},     {1, 60, 15, 3600},       {2400, 60, 15, 3600},   {3600, 60, 15, 3600},
        {3600.5, 60, 15, 3600}, {4499, 60, 15, 3600},    {4500, 60, 15, 3600},   {4501, 60, 15, 7200},
        {5399, 60, 30, 3600},   {5400, 60, 30, 7200},    {5399, 60, 45, 3600},   {5400, 60, 90, 7200},
        {3601, 60, 0, 7200},    {3601, 60, -5, 7200},    {1200, 15, 5, 900},     {1499, 15, 5, 1800},
        {1349, 15, 10, 900},    {1350, 15, 10, 1800},    {1234, 0, 15, 1234},    {1234, -10, 15, 1234},
        {0, 60, 15, 0},         {-50, 60, 15, -50},      {600, 60, 90, 3600},    {7200.9, 60, 15, 7200},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(billedSeconds(c.seconds, c.step, c.after), c.billed)
            << c.seconds << " s, step " << c.step << ", after " << c.after;
    EXPECT_TRUE(std::isnan(billedSeconds(std::numeric_limits<double>::quiet_NaN(), 60, 15)));
}

TEST(Billing, FmtBilledTable) {
    // Seconds round to the nearest minute, halves up, before the split into hours: 3570 s is 59.5
    // minutes and so reads 1h, not 60m.
    const std::pair<double, const char*> cases[] = {
        {0, "0h"},       {29, "0h"},        {30, "1m"},        {90, "2m"},         {3600, "1h"},
        {3630, "1h 01m"}, {5400, "1h 30m"}, {7500, "2h 05m"}, {7200, "2h"},      {3570, "1h"},
        {2700, "45m"},   {36000 * 3, "30h"},
    };
    for (const auto& [s, text] : cases) EXPECT_EQ(fmtBilled(s), QString::fromUtf8(text)) << s;
}

class BillingFactors : public ::testing::Test {
protected:
    void SetUp() override {
        Settings::shared().resetForTesting();
        Settings::shared().setRoundMinutes(60);
        Settings::shared().setRoundAfterMinutes(15);
    }
};

TEST_F(BillingFactors, RoundStepFollowsThePreferenceOnlyForNegativeModes) {
    // roundMode starts out negative, so the step is read from the settings at each call and a
    // later change of preference shows at once. Zero turns rounding off; a positive mode is itself
    // the step.
    ProjectInfo info;
    EXPECT_EQ(info.roundStep(), 60);
    Settings::shared().setRoundMinutes(30);
    EXPECT_EQ(info.roundStep(), 30);
    info.roundMode = 0;
    EXPECT_EQ(info.roundStep(), 0);
    info.roundMode = 15;
    EXPECT_EQ(info.roundStep(), 15);
    info.roundMode = -7;
    EXPECT_EQ(info.roundStep(), 30);
}

TEST_F(BillingFactors, PostProductionIsRoundedAsOneWhole) {
    ProjectInfo info;
    // The two tasks add up to 2400 s, billed as 3600, hence 1.5. Rounded one by one they would
    // bill 7200, a factor of 3.
    info.applyBilling({{Category::editing, 1200}, {Category::color, 1200}});
    EXPECT_DOUBLE_EQ(info.billPost, 1.5);
    EXPECT_EQ(info.billPre, 1.0);
    EXPECT_EQ(info.billFilm, 1.0);

    // Admin belongs to post-production: 600 s bill 3600, a factor of 6. The 5400 s of preprod
    // leave exactly half a step over and bill 7200.
    info.applyBilling({{Category::admin, 600}, {Category::preprod, 5400}, {Category::filming, 1800}});
    EXPECT_DOUBLE_EQ(info.billPost, 6.0);
    EXPECT_DOUBLE_EQ(info.billPre, 7200.0 / 5400.0);
    EXPECT_EQ(info.billFilm, 1.0);  // billed by the day
    info.phases.filmByDay = false;
    info.applyBilling({{Category::filming, 1800}});
    EXPECT_DOUBLE_EQ(info.billFilm, 2.0);
    EXPECT_EQ(info.billPre, 1.0);
    EXPECT_EQ(info.billPost, 1.0);
}

TEST_F(BillingFactors, NoTimeOrNoRoundingGivesFactorsOfOne) {
    ProjectInfo info;
    info.phases.filmByDay = false;
    // Stale values that applyBilling must overwrite even when no time was worked and billed over
    // worked has no meaning.
    info.billPost = info.billPre = info.billFilm = 9;
    info.applyBilling({});
    EXPECT_EQ(info.billPre, 1.0);
    EXPECT_EQ(info.billFilm, 1.0);
    EXPECT_EQ(info.billPost, 1.0);

    info.roundMode = 0;
    info.applyBilling({{Category::editing, 100}, {Category::preprod, 100}, {Category::filming, 100}});
    EXPECT_EQ(info.billPre, 1.0);
    EXPECT_EQ(info.billFilm, 1.0);
    EXPECT_EQ(info.billPost, 1.0);

    info.roundMode = -1;
    info.applyBilling({{Category::editing, 0.5}});  // under a second: not rounded
    EXPECT_EQ(info.billPost, 1.0);
}

TEST(Records, DerivedValues) {
    EXPECT_EQ((Revision{1, "P", 3, "", 0}.title()), "R3");
    EXPECT_EQ((Revision{1, "P", 2, "Grade", 0}.title()), QString::fromUtf8("R2 · Grade"));
    EXPECT_EQ((Revision{1, "P", 4, "  ", 0}.title()), QString::fromUtf8("R4 ·   "));

    const double day = LocalCalendar::fromDateTime(QDateTime(QDate(2026, 1, 20), QTime(0, 0)));
    const Retainer r{0, true, 0, day - 86400 * 5, day, 0, 0};
    EXPECT_TRUE(r.isActive(r.start));
    EXPECT_TRUE(r.isActive(day + 86399));
    EXPECT_FALSE(r.isActive(day + 86400));
    EXPECT_FALSE(r.isActive(r.start - 1));

    ManualEntry m;
    m.start = 9 * 3600;
    m.end = 17 * 3600;
    EXPECT_DOUBLE_EQ(m.billedDays(), 1.0);
    // Once days is set it decides, whatever the entry's length, and 0 is a real value rather than
    // a missing one.
    m.days = 0.5;
    EXPECT_DOUBLE_EQ(m.billedDays(), 0.5);
    m.days = 0;
    EXPECT_DOUBLE_EQ(m.billedDays(), 0.0);
    EXPECT_EQ(m.seconds(), 8 * 3600);

    EXPECT_EQ(RevisionStat{}.total(), 0);
    RevisionStat stat;
    stat.cats = {{Category::editing, 10}, {Category::audio, 5}};
    EXPECT_EQ(stat.total(), 15);

    const PhaseQuote q;
    EXPECT_TRUE(q.filmByDay && q.postOn && !q.preOn && !q.filmOn);
    EXPECT_EQ(q.mode, 0);

    Client a{1, "A", 0, std::nullopt, {}}, b{1, "B", 0, std::nullopt, {}};
    EXPECT_NE(a, b);
    EXPECT_EQ(a.id, b.id);
    EXPECT_EQ(a.shoot, ShootRules{});

    for (ExtraKind k : ExtraKinds::allCases) EXPECT_EQ(fromRaw<ExtraKind>(rawValue(k)), k);
    EXPECT_FALSE(fromRaw<ExtraKind>("Driving").has_value());
    Extra e;
    e.kind = ExtraKind::travel;
    EXPECT_EQ(e.title(), "Travel & stay");
    e.note = " ";
    EXPECT_EQ(e.title(), " ");
}

// The last day of a term ends at the next local midnight, also on the 23- and 25-hour days of
// the clock changes (Europe/Berlin: 29 March and 25 October 2026).
TEST(Records, RetainerLastDayFollowsTheLocalCalendar) {
    auto local = [](int m, int d, int h = 0) {
        return LocalCalendar::fromDateTime(QDateTime(QDate(2026, m, d), QTime(h, 0)));
    };
    // These rows tell a local midnight from a fixed 86400 s, provided the tests run in a zone with
    // these clock changes. On the 23-hour day a fixed length would end at 01:00 on 30 March and
    // still count 00:30; on the 25-hour day it would end at 23:00 and lose the last hour. lastDay
    // + 1 must be a real date, so no row may use the last day of a month.
    struct Case {
        int month, lastDay;
        double t;
        bool active;
    } cases[] = {
        {3, 29, local(3, 29, 23), true},   {3, 29, local(3, 30, 0), false},
        {3, 29, local(3, 30, 0) + 1800, false}, {10, 25, local(10, 25, 23) + 3599, true},
        {10, 25, local(10, 26, 0), false},
    };
    for (const Case& c : cases) {
        const Retainer r{100, true, 1, local(3, 1), local(c.month, c.lastDay), 0, 0};
        EXPECT_EQ(r.isActive(c.t), c.active) << c.month << "/" << c.lastDay << " at " << c.t;
        EXPECT_EQ(r.termEnd(), local(c.month, c.lastDay + 1));
    }
}
