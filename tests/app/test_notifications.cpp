// The notification rules: texts and identifiers, the once-per-level and once-per-stretch
// bookkeeping, the first-check silence, the weekly timing, and the figures they read.

#include "app/notifications.h"

#include "test_away_fixture.h"

#include "foundation/local_calendar.h"
#include "foundation/settings.h"
#include "store/store.h"
#include "private_bus.h"
#include "test_env.h"
#include "wait_for.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QDateTime>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Gives a local date and time as the seconds value the rules work with. The default of noon keeps
// calls that name only a date well away from midnight.
double at(int y, int mo, int d, int h = 12, int mi = 0) {
    return LocalCalendar::fromDateTime(QDateTime(QDate(y, mo, d), QTime(h, mi)));
}

using NotificationRules::RetainerUse;

class Notifications : public ::testing::Test {
protected:
    // Settings is shared by the whole test program, so it is reset before and after each test. The
    // currency is fixed because the expected texts contain the euro sign.
    void SetUp() override {
        Settings::shared().resetForTesting();
        Settings::shared().setCurrency(QStringLiteral("EUR"));
    }
    void TearDown() override { Settings::shared().resetForTesting(); }
};

// Builds a client whose retainer is an allowance of hours per month, valid from start to end.
// Tests change the amount or switch to days per year where they need another kind.
Client hoursClient(qint64 id, const QString& name, double start, double end, double amount = 20) {
    Client c;
    c.id = id;
    c.name = name;
    Retainer r;
    r.fee = 1000;
    r.daysPerYear = false;
    r.amount = amount;
    r.start = start;
    r.end = end;
    c.retainer = r;
    return c;
}

}  // namespace

TEST_F(Notifications, BudgetTextsAndIdentifiers) {
    struct Case {
        int level;
        double rate;
        QString title;
        QString body;
    };
    // With 8 of 10 hours used at a rate of 50, 2 hours are left, worth 100. A rate of 0 drops the
    // sentence about money from both levels.
    const std::vector<Case> cases{
        {80, 50, QStringLiteral("80% of budget used \u2013 Promo"),
         QStringLiteral("8h 00m of 10h. \u20AC100 left.")},
        {80, 0, QStringLiteral("80% of budget used \u2013 Promo"), QStringLiteral("8h 00m of 10h used.")},
        {100, 50, QStringLiteral("Budget reached \u2013 Promo"),
         QStringLiteral("You've used the 10h in the offer. Every extra hour costs you \u20AC50.")},
        {100, 0, QStringLiteral("Budget reached \u2013 Promo"),
         QStringLiteral("You've used the 10h in the offer.")},
    };
    for (const Case& c : cases) {
        BudgetSummary b;
        b.hours = 10;
        b.rate = c.rate;
        // Stays at 8 even for level 100, so the wording has to follow the level passed in and not
        // the hours.
        b.usedHours = 8;
        const LocalNotification n = NotificationRules::budget(QStringLiteral("Promo"), c.level, b);
        EXPECT_EQ(n.title, c.title) << c.level << " " << c.rate;
        EXPECT_EQ(n.body, c.body) << c.level << " " << c.rate;
        // The level is part of the identifier, so the two warnings for one project stay distinct.
        EXPECT_EQ(n.id, QStringLiteral("budget-Promo-") + QString::number(c.level));
        EXPECT_FALSE(n.category);
        // With nothing in info, a click on a budget warning falls through to the full window, as
        // ResponsesRoute shows.
        EXPECT_TRUE(n.info.isEmpty());
    }
}

TEST_F(Notifications, FirstRetainerCheckOnlyRecords) {
    const double now = at(2026, 3, 10);
    const std::vector<Client> clients{hoursClient(7, QStringLiteral("Acme"), at(2026, 1, 1, 0), at(2026, 12, 31, 0))};
    auto use = [](qint64, const Retainer&) { return RetainerUse{0.85, QStringLiteral("17 of 20 h this month")}; };
    // After the reset nothing is stored under "retainerWarned", which makes this the first check.
    // It notes the level already reached and sends nothing.
    EXPECT_TRUE(NotificationRules::checkRetainers(clients, now, use).empty());
    // A quarter of an hour later the record exists, so this is an ordinary check. It stays silent
    // because level 80 is already noted for March.
    EXPECT_TRUE(NotificationRules::checkRetainers(clients, now + 900, use).empty());
    const QVariantMap warned = Settings::shared().value(QStringLiteral("retainerWarned")).toMap();
    // The key is the client's id and the month, and the value is the level reached: 0.85 counts as
    // level 80.
    EXPECT_EQ(warned.value(QStringLiteral("7|2026-03")).toLongLong(), 80);
}

TEST_F(Notifications, MonthlyRetainerWarnedOncePerLevelAndMonth) {
    // An empty map still counts as a stored value, so the next check is not the first one and may
    // send.
    Settings::shared().setValue(QStringLiteral("retainerWarned"), QVariantMap{});
    const std::vector<Client> clients{hoursClient(7, QStringLiteral("Acme"), at(2026, 1, 1, 0), at(2026, 12, 31, 0))};
    // The callback captures this by reference, so assigning a new value below changes the use that
    // the next check sees.
    double fraction = 0.85;
    auto use = [&](qint64 id, const Retainer&) {
        EXPECT_EQ(id, 7);
        return RetainerUse{fraction, QStringLiteral("17 of 20 h this month")};
    };
    auto march = NotificationRules::checkRetainers(clients, at(2026, 3, 10), use);
    ASSERT_EQ(march.size(), 1u);
    // Made up of the client's id, the month and the level, the same parts the record keeps.
    EXPECT_EQ(march[0].id, QStringLiteral("retainer-7|2026-03-80"));
    EXPECT_EQ(march[0].title, QStringLiteral("80% of retainer used \u2013 Acme"));
    EXPECT_EQ(march[0].body, QStringLiteral("Acme: 17 of 20 h this month used."));
    EXPECT_EQ(march[0].info.value(QStringLiteral("kind")).toString(), QStringLiteral("retainer"));
    EXPECT_EQ(march[0].info.value(QStringLiteral("client")).toLongLong(), 7);
    // Same month and same level, so the record from 10 March keeps this check quiet.
    EXPECT_TRUE(NotificationRules::checkRetainers(clients, at(2026, 3, 20), use).empty());

    // Full use is level 100, above the 80 on record, so March gets a second warning.
    fraction = 1.0;
    auto full = NotificationRules::checkRetainers(clients, at(2026, 3, 25), use);
    ASSERT_EQ(full.size(), 1u);
    EXPECT_EQ(full[0].title, QStringLiteral("Retainer used up \u2013 Acme"));
    EXPECT_EQ(full[0].id, QStringLiteral("retainer-7|2026-03-100"));

    // Less than in March, but April has a key of its own with nothing recorded, so level 80 is
    // announced again.
    fraction = 0.9;
    auto april = NotificationRules::checkRetainers(clients, at(2026, 4, 2), use);
    ASSERT_EQ(april.size(), 1u);
    EXPECT_EQ(april[0].id, QStringLiteral("retainer-7|2026-04-80"));
}

TEST_F(Notifications, RetainerSkipsInactiveZeroAllowanceAndLowUse) {
    Settings::shared().setValue(QStringLiteral("retainerWarned"), QVariantMap{});
    // Three reasons to stay quiet: a term that ended before the check, an allowance of 0, and an
    // active retainer used only by half.
    std::vector<Client> clients{
        hoursClient(1, QStringLiteral("Ended"), at(2025, 1, 1, 0), at(2025, 12, 31, 0)),
        hoursClient(2, QStringLiteral("NoAllowance"), at(2026, 1, 1, 0), at(2026, 12, 31, 0), 0),
        hoursClient(3, QStringLiteral("Low"), at(2026, 1, 1, 0), at(2026, 12, 31, 0)),
    };
    int asked = 0;
    // Reports 200 percent, so a client that should have been skipped would show up both in the
    // counter and as a warning.
    auto use = [&](qint64, const Retainer&) {
        ++asked;
        return RetainerUse{2.0, QStringLiteral("x")};
    };
    // Answers for the client with low use itself and passes the other ids on to the counting
    // callback.
    auto low = [&](qint64 id, const Retainer& r) {
        return id == 3 ? RetainerUse{0.5, QStringLiteral("10 of 20 h this month")} : use(id, r);
    };
    EXPECT_TRUE(NotificationRules::checkRetainers(clients, at(2026, 3, 10), low).empty());
    // The ended retainer and the one without allowance are dropped before their use is measured.
    // For an allowance of 0 this also avoids dividing by it.
    EXPECT_EQ(asked, 0);
    // A level of 0 is never recorded.
    EXPECT_FALSE(Settings::shared().value(QStringLiteral("retainerWarned")).toMap().contains(QStringLiteral("3|2026-03")));
}

TEST_F(Notifications, DaysRetainerKeyedByItsTermAndWrongTypeCountsAsEmpty) {
    // A stored value of the wrong type: treated as empty, but the key exists (not a first check).
    Settings::shared().setValue(QStringLiteral("retainerWarned"), QStringLiteral("garbage"));
    Client c = hoursClient(4, QStringLiteral("Studio"), at(2026, 2, 1, 0), at(2027, 1, 31, 0), 10);
    // A retainer in days runs over its whole term, so its record is kept by the start of the term
    // and not by the month.
    c.retainer->daysPerYear = true;
    auto use = [](qint64, const Retainer&) { return RetainerUse{0.8, QStringLiteral("8 of 10 days")}; };
    auto out = NotificationRules::checkRetainers({c}, at(2026, 6, 1), use);
    // A fraction of exactly 0.8 already reaches level 80. One message also shows that the
    // unreadable stored value neither blocked the check nor made it a silent first one.
    ASSERT_EQ(out.size(), 1u);
    // The start is cut to whole seconds before it goes into the key, so the expected text has to
    // do the same.
    const QString key = QStringLiteral("4|") + QString::number(qint64(at(2026, 2, 1, 0)));
    EXPECT_EQ(out[0].id, QStringLiteral("retainer-") + key + QStringLiteral("-80"));
    EXPECT_EQ(out[0].body, QStringLiteral("Studio: 8 of 10 days used."));
    // Another month of the same term: already warned.
    EXPECT_TRUE(NotificationRules::checkRetainers({c}, at(2026, 9, 1), use).empty());
}

TEST_F(Notifications, ForgottenProjectsAtMostTwoPerCheckAndNeverTheRestAgain) {
    const double now = at(2026, 5, 30);
    std::map<QString, double> last;
    const QStringList names{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                            QStringLiteral("D"), QStringLiteral("E")};
    // A was last worked on 31 days and an hour ago, B 32 days and an hour, and so on up to 35 for
    // E. The extra hour keeps the whole-day count clear of a boundary, so the text for A says 31.
    for (int i = 0; i < names.size(); ++i) last[names[i]] = now - (31 + i) * 86400.0 - 3600;

    // First check ever: records, asks nothing.
    EXPECT_TRUE(NotificationRules::checkForgotten({}, last, std::nullopt, now).empty());
    // The silent first check recorded all five projects, so the next one has nothing new to ask
    // about either.
    EXPECT_TRUE(NotificationRules::checkForgotten({}, last, std::nullopt, now + 900).empty());

    // Empties the record but keeps the key, so all five count as not yet asked and the check is no
    // longer the first.
    Settings::shared().setValue(QStringLiteral("forgottenAsked"), QVariantMap{});
    auto out = NotificationRules::checkForgotten({}, last, std::nullopt, now);
    // All five have been idle for more than 30 days, yet one check sends two questions at most.
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].title, QStringLiteral("Still working on A?"));
    EXPECT_EQ(out[0].body, QStringLiteral("A hasn't been touched in 31 days. Mark it as completed?"));
    // The time of the last work is part of the identifier, so a later idle stretch of the same
    // project gets a different one.
    EXPECT_EQ(out[0].id, QStringLiteral("forgotten-A-") + QString::number(qint64(last[QStringLiteral("A")])));
    EXPECT_EQ(out[0].category, QStringLiteral("FORGOTTEN"));
    EXPECT_EQ(out[0].info.value(QStringLiteral("project")).toString(), QStringLiteral("A"));
    EXPECT_EQ(out[1].title, QStringLiteral("Still working on B?"));
    // C, D and E were noted together with A and B, although nobody was asked about them. Without
    // that, they would follow two at a time at the next checks.
    EXPECT_TRUE(NotificationRules::checkForgotten({}, last, std::nullopt, now + 900).empty());

    // Worked on again and left for another 30 days: asked again.
    last[QStringLiteral("C")] = now + 86400;
    // C was worked on one day after now and is checked 32 days after now, so it has been idle for
    // 31 days. The other four still have their old last-work times, which are already on record,
    // so they stay quiet.
    auto again = NotificationRules::checkForgotten({}, last, std::nullopt, now + 32 * 86400.0);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].title, QStringLiteral("Still working on C?"));
}

TEST_F(Notifications, ForgottenSkipsCompletedIgnoredLiveAndRecent) {
    Settings::shared().setValue(QStringLiteral("forgottenAsked"), QVariantMap{});
    const double now = at(2026, 5, 30);
    // The first three are old enough at 40 days and are held back for other reasons. Only Fresh,
    // at 29 days, is held back by its age.
    std::map<QString, double> last{{QStringLiteral("Done"), now - 40 * 86400.0},
                                   {QStringLiteral("Gone"), now - 40 * 86400.0},
                                   {QStringLiteral("Live"), now - 40 * 86400.0},
                                   {QStringLiteral("Fresh"), now - 29 * 86400.0}};
    std::map<QString, ProjectInfo> infos;
    // Completed ten days before its last work, so a completion keeps a project out even when time
    // was tracked afterwards.
    infos[QStringLiteral("Done")].completedAt = now - 50 * 86400.0;
    infos[QStringLiteral("Gone")].ignored = true;
    // The third argument names the live project. Skipping it must leave no record, or the next
    // check could not ask about it.
    EXPECT_TRUE(NotificationRules::checkForgotten(infos, last, QStringLiteral("Live"), now).empty());
    // The live project was not recorded: asked once it is no longer live.
    auto out = NotificationRules::checkForgotten(infos, last, std::nullopt, now);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].title, QStringLiteral("Still working on Live?"));
}

TEST_F(Notifications, WeekRangeStartsOnMonday) {
    // The evening of the last day of the week: counting from Sunday would start a new week on the
    // 15th instead of staying with Monday the 9th.
    const double sunday = at(2026, 3, 15, 18);  // a Sunday
    const auto week = NotificationRules::weekRange(sunday, 0);
    EXPECT_EQ(week.first, at(2026, 3, 9, 0));
    EXPECT_EQ(week.second, at(2026, 3, 16, 0));
    const auto before = NotificationRules::weekRange(sunday, -1);
    // The second argument counts weeks from the current one. The end of one week is the start of
    // the next, so neighbouring ranges meet without a gap.
    EXPECT_EQ(before.first, at(2026, 3, 2, 0));
    EXPECT_EQ(before.second, at(2026, 3, 9, 0));
    // Across the change to summer time (29 March 2026 in Berlin) the week still ends at midnight.
    const auto dst = NotificationRules::weekRange(at(2026, 3, 25), 0);
    // That week is an hour short, 167 hours instead of 168. Adding seven times 86400 seconds to
    // its start would land at 01:00 on the 30th, so the end has to come from the calendar.
    EXPECT_EQ(dst.second, at(2026, 3, 30, 0));
}

TEST_F(Notifications, WeeklySummaryTimingAndTexts) {
    // One minute before the time on Monday from which the summary may go out.
    const double monday7 = at(2026, 3, 16, 7, 59);
    const double monday8 = at(2026, 3, 16, 8, 0);
    int measured = 0;
    NotificationRules::WeekFigures figures;
    // 3 h 15 min is 11700 seconds, the sum of the projects below: 3600 for Alpha and 7200 + 900 =
    // 8100 for Beta.
    figures.seconds = 3 * 3600 + 15 * 60;
    figures.money = 420;
    figures.perProject[QStringLiteral("Alpha")] = {{Category::editing, 3600}};
    figures.perProject[QStringLiteral("Beta")] = {{Category::editing, 7200}, {Category::filming, 900}};
    // Counts how often the week is measured and checks that it is asked for the finished week,
    // Monday to Monday, not the current one.
    auto fn = [&](double from, double to) {
        ++measured;
        EXPECT_EQ(from, at(2026, 3, 9, 0));
        EXPECT_EQ(to, at(2026, 3, 16, 0));
        return figures;
    };
    EXPECT_FALSE(NotificationRules::checkWeekly(monday7, fn));
    // Too early, so the figures are not even measured. Nothing is recorded either, or the check at
    // 8:00 would find the week already handled.
    EXPECT_EQ(measured, 0);
    EXPECT_FALSE(Settings::shared().contains(QStringLiteral("weeklySummarySent")));

    const auto n = NotificationRules::checkWeekly(monday8, fn);
    ASSERT_TRUE(n);
    EXPECT_EQ(n->title, QStringLiteral("Your week in Tarnvelle"));
    // Beta wins only when its categories are added together, 8100 seconds against 3600 for Alpha.
    EXPECT_EQ(n->body, QStringLiteral("Last week: 3h 15m, \u20AC420 earned, most time on Beta."));
    // Named after the start of the week it reports on, not the day it is sent.
    EXPECT_EQ(n->id, QStringLiteral("weekly-") + QString::number(qint64(at(2026, 3, 9, 0))));
    EXPECT_EQ(n->info.value(QStringLiteral("kind")).toString(), QStringLiteral("weekly"));
    // Handled: later checks that week send nothing.
    EXPECT_FALSE(NotificationRules::checkWeekly(monday8 + 900, fn));
    // Still one: the record is looked at before measuring, so repeated checks cost no second pass
    // over the week.
    EXPECT_EQ(measured, 1);

    // A missed Monday: the next week's summary goes out on Wednesday.
    figures.money = 0;
    // Reports on 16 to 23 March, which is why it has its own callback: fn insists on the week
    // before. With no money earned, that part of the sentence is left out.
    const auto late = NotificationRules::checkWeekly(at(2026, 3, 25, 10), [&](double, double) { return figures; });
    ASSERT_TRUE(late);
    EXPECT_EQ(late->body, QStringLiteral("Last week: 3h 15m, most time on Beta."));
}

TEST_F(Notifications, QuietWeekIsMarkedHandledWithoutNotification) {
    NotificationRules::WeekFigures quiet;
    // Under a minute of work is too little for a summary.
    quiet.seconds = 59;
    const double monday = at(2026, 3, 16, 9);
    EXPECT_FALSE(NotificationRules::checkWeekly(monday, [&](double, double) { return quiet; }));
    // The record holds the start of the week that was looked at, so a quiet week is settled just
    // like one that was announced.
    EXPECT_EQ(Settings::shared().intValue(QStringLiteral("weeklySummarySent")), qint64(at(2026, 3, 9, 0)));
    // Two hours would be worth a summary, but the week is already marked, so work entered later
    // does not bring one.
    quiet.seconds = 7200;
    EXPECT_FALSE(NotificationRules::checkWeekly(monday + 60, [&](double, double) { return quiet; }));
}

TEST_F(Notifications, ResponsesRoute) {
    using Kind = NotificationRules::Route::Kind;
    const QString def = QStringLiteral("default");
    const QVariantMap forgotten{{QStringLiteral("kind"), QStringLiteral("forgotten")},
                                {QStringLiteral("project"), QStringLiteral("Promo")}};
    struct Case {
        QVariantMap info;
        QString action;
        Kind kind;
    };
    // The kind in info picks the target, and the action matters for a forgotten project. "notyet"
    // or a missing project name leads to nothing. An empty info, or a kind that is not text, falls
    // back to the full window.
    const std::vector<Case> cases{
        {forgotten, QStringLiteral("complete"), Kind::completeProject},
        {forgotten, def, Kind::openProject},
        {forgotten, QStringLiteral("notyet"), Kind::nothing},
        {{{QStringLiteral("kind"), QStringLiteral("forgotten")}}, def, Kind::nothing},
        {{{QStringLiteral("kind"), QStringLiteral("weekly")}}, def, Kind::weekly},
        {{{QStringLiteral("kind"), QStringLiteral("retainer")}, {QStringLiteral("client"), qint64(9)}}, def, Kind::retainer},
        {{}, def, Kind::fullWindow},
        {{{QStringLiteral("kind"), 5}}, def, Kind::fullWindow},
    };
    for (const Case& c : cases) {
        const auto r = NotificationRules::route(c.info, c.action, def);
        EXPECT_EQ(r.kind, c.kind) << c.action.toStdString();
    }
    EXPECT_EQ(NotificationRules::route(forgotten, def, def).project, QStringLiteral("Promo"));
    const QVariantMap retainer{{QStringLiteral("kind"), QStringLiteral("retainer")}, {QStringLiteral("client"), qint64(9)}};
    EXPECT_EQ(NotificationRules::route(retainer, def, def).client, 9);
    // QVariant could turn the text "9" into a number, so an absent client shows that the stored
    // type is checked before the value is used.
    const QVariantMap noClient{{QStringLiteral("kind"), QStringLiteral("retainer")}, {QStringLiteral("client"), QStringLiteral("9")}};
    EXPECT_FALSE(NotificationRules::route(noClient, def, def).client);
}

TEST_F(Notifications, RetainerUseAndWeekFiguresFromTheStore) {
    Store store(TestEnv::freshDir(QStringLiteral("figures")) + QStringLiteral("/test.db"));
    const auto client = store.addClient(QStringLiteral("Acme"), 0);
    ASSERT_TRUE(client);
    // Only Spot belongs to the client, so the hours on the other two projects must not count
    // towards the retainer.
    store.setProjectClient(QStringLiteral("Spot"), *client);
    // Half past nine in the evening makes this 12.5 hours, a fraction that shows how the texts
    // round.
    store.insertSegment(QStringLiteral("Spot"), Category::editing, at(2026, 3, 10, 9), at(2026, 3, 10, 21, 30));
    store.insertSegment(QStringLiteral("Other"), Category::color, at(2026, 3, 10, 9), at(2026, 3, 10, 10));
    store.insertSegment(QStringLiteral("Untitled Project"), Category::color, at(2026, 3, 10, 9), at(2026, 3, 10, 10));
    const auto infos = store.allProjectInfo();

    Retainer hours;
    hours.daysPerYear = false;
    hours.amount = 20;
    hours.start = at(2026, 1, 1, 0);
    hours.end = at(2026, 12, 31, 0);
    const auto h = NotificationRules::retainerUse(store, *client, hours, infos, at(2026, 3, 20));
    EXPECT_EQ(h.text, QStringLiteral("12.5 of 20 h this month"));
    // Only the 12.5 tracked hours count against the 20, giving 0.625.
    EXPECT_DOUBLE_EQ(h.fraction, 12.5 / 20);

    Retainer days = hours;
    days.daysPerYear = true;
    days.amount = 10;
    // Two days were already used up to 1 March, and tracked work is added from there on. 12.5
    // hours at 8 hours a day are 1.5625 days, so the total of 3.5625 is shown as 3.6.
    days.usedBefore = 2;
    days.usedAsOf = at(2026, 3, 1, 0);
    const auto d = NotificationRules::retainerUse(store, *client, days, infos, at(2026, 3, 20));
    EXPECT_EQ(d.text, QStringLiteral("3.6 of 10 days"));  // 2 + 12.5 h / 8 h

    store.setBudget(QStringLiteral("Other"), 0, 100, 0);
    // The project data is read again because infos was taken before the budget was set and would
    // not contain it.
    const auto week = NotificationRules::measure(store, at(2026, 3, 9, 0), at(2026, 3, 16, 0),
                                                 store.allProjectInfo(), {});
    // 12.5 hours for Spot and 1 for Other. The hour on the default project name would make it
    // 14.5.
    EXPECT_DOUBLE_EQ(week.seconds, 13.5 * 3600);
    EXPECT_EQ(week.perProject.size(), 2u);  // the default name is left out
    EXPECT_NEAR(week.money, 100, 1e-6);

    // An hour with a price of its own counts once, at that price.
    store.addManual(QStringLiteral("Other"), Category::admin, at(2026, 3, 11, 9), at(2026, 3, 11, 10), QString(), 50,
                    false, std::nullopt);
    const auto priced = NotificationRules::measure(store, at(2026, 3, 9, 0), at(2026, 3, 16, 0),
                                                   store.allProjectInfo(), {});
    // The earlier 100 stays as it was and the new hour adds its own 50.
    EXPECT_NEAR(priced.money, 150, 1e-6);
}

// ---- the controller's side: posting, the switches, the tour and the answers ----

class ControllerNotifications : public PromptsControllerTest {};

TEST_F(ControllerNotifications, BudgetWarningShowsBannerPlaysSoundAndPosts) {
    BudgetSummary b;
    b.hours = 10;
    b.rate = 0;
    b.usedHours = 10.5;
    // One call has to do three things: show the banner in the window, play the sound and post to
    // the desktop. The level is passed in, not worked out from the hours.
    c().notifyBudget(QStringLiteral("Promo"), 100, b, false, {});
    ASSERT_TRUE(model().banner());
    EXPECT_EQ(model().banner()->title, QStringLiteral("Budget reached \u2013 Promo"));
    EXPECT_TRUE(model().banner()->over);
    EXPECT_EQ(sound->played, (std::vector<QString>{QStringLiteral("Glass")}));
    ASSERT_EQ(notifications->posted.size(), 1u);
    EXPECT_EQ(notifications->posted[0].identifier, QStringLiteral("budget-Promo-100"));
    EXPECT_EQ(notifications->posted[0].body, QStringLiteral("You've used the 10h in the offer."));
    EXPECT_TRUE(notifications->posted[0].sound);
}

TEST_F(ControllerNotifications, ChecksFollowTheSwitchesAndStayQuietDuringTheTour) {
    c().startNotificationChecks();
    ASSERT_EQ(notifications->categories.count(QStringLiteral("FORGOTTEN")), 1u);
    // The category has to be registered for its buttons to appear. ResponsesRoute covers the two
    // answers besides a plain click, "complete" and "notyet".
    EXPECT_EQ(notifications->categories[QStringLiteral("FORGOTTEN")].size(), 2u);

    // Without this the first real check would only record the project, and the test could not tell
    // silence caused by a switch from silence caused by a first check.
    Settings::shared().setValue(QStringLiteral("forgottenAsked"), QVariantMap{});
    // Ten minutes of work 40 days before the fixed clock, well past the 30 days after which a
    // project counts as forgotten.
    store().insertSegment(QStringLiteral("Old"), Category::editing, clock - 40 * 86400.0, clock - 40 * 86400.0 + 600);

    model().setDemo(true);
    c().checkNotifications();
    EXPECT_TRUE(notifications->posted.empty());
    model().setDemo(false);

    // The tour is over, so only the switch holds the question back now.
    Settings::shared().setNotifyForgotten(false);
    c().checkNotifications();
    EXPECT_TRUE(notifications->posted.empty());

    Settings::shared().setNotifyForgotten(true);
    c().checkNotifications();
    // The question still arrives, which shows that neither the tour nor the switched-off check put
    // the project on record. Noting it there would have lost the question for this idle stretch.
    ASSERT_EQ(notifications->posted.size(), 1u);
    EXPECT_EQ(notifications->posted[0].title, QStringLiteral("Still working on Old?"));
    EXPECT_EQ(notifications->posted[0].category, QStringLiteral("FORGOTTEN"));
}

TEST_F(ControllerNotifications, AnswersNavigateOrComplete) {
    c().startNotificationChecks();
    store().insertSegment(QStringLiteral("Old"), Category::editing, clock - 40 * 86400.0, clock - 40 * 86400.0 + 600);
    const QVariantMap info{{QStringLiteral("kind"), QStringLiteral("forgotten")},
                           {QStringLiteral("project"), QStringLiteral("Old")}};

    // "Mark as completed".
    emit notifications->responded(QStringLiteral("forgotten-Old-1"), QStringLiteral("complete"), info);
    // The answer may be handled through the event loop, so events run before the result is read.
    QCoreApplication::processEvents();
    ASSERT_TRUE(store().projectInfo(QStringLiteral("Old")));
    EXPECT_TRUE(store().projectInfo(QStringLiteral("Old"))->completedAt);

    // A click on the notification shows the project in the tracker list.
    emit notifications->responded(QStringLiteral("forgotten-Old-1"), DesktopNotifications::defaultAction(), info);
    QCoreApplication::processEvents();
    EXPECT_EQ(model().search(), QStringLiteral("Old"));
    // The work is 40 days old, so a shorter period could hide the very project the click is about.
    // The search narrows the list to it and its row is opened.
    EXPECT_EQ(model().period(), Period::all);
    EXPECT_TRUE(model().expanded().count(QStringLiteral("Old")));

    // Calls the handler directly instead of going through the signal, which the first part has
    // already covered.
    c().notificationResponse(QStringLiteral("weekly-1"), DesktopNotifications::defaultAction(),
                             {{QStringLiteral("kind"), QStringLiteral("weekly")}});
    QCoreApplication::processEvents();
    EXPECT_EQ(model().section(), AppSection::stats);
    EXPECT_EQ(model().statsMode(), StatsMode::week);
    // -1 is the week before the current one, the same week the summary reports on.
    EXPECT_EQ(model().statsOffset(), -1);

    c().notificationResponse(QStringLiteral("retainer-1"), DesktopNotifications::defaultAction(),
                             {{QStringLiteral("kind"), QStringLiteral("retainer")}, {QStringLiteral("client"), qint64(4)}});
    QCoreApplication::processEvents();
    EXPECT_EQ(model().section(), AppSection::clients);
    EXPECT_EQ(model().clientSel(), std::optional<qint64>(4));
}

// ---- what the desktop's notification server receives ----

namespace {

// A notification server on a private bus that keeps every Notify it gets.
class NotifyServer : public QDBusVirtualObject {
  public:
    // Holds the full argument list of each call in the order of arrival, so the test can compare
    // by index.
    QList<QVariantList> notifies;
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& m, const QDBusConnection& c) override {
        // The app may ask for this before it posts, and it would wait for an answer. The reply
        // offers buttons and body text.
        if (m.member() == QLatin1String("GetCapabilities")) {
            c.send(m.createReply(QStringList{QStringLiteral("actions"), QStringLiteral("body")}));
            return true;
        }
        if (m.member() == QLatin1String("Notify")) {
            notifies << m.arguments();
            // The reply carries the notification's id. It is taken after the call was stored, so
            // the first id is 1; the notification protocol does not allow 0.
            c.send(m.createReply(QVariant::fromValue(uint(notifies.size()))));
            return true;
        }
        // Tells Qt that the call was not handled here, and Qt then answers the caller with an
        // error.
        return false;
    }
};

}  // namespace

TEST(ControllerNotificationsBus, TheServerGetsTheUrgencyAndAnIconThatResolvesFromTheBuildFolder) {
    // A bus of its own keeps the test's notifications away from the desktop of whoever runs it.
    PrivateBus bus(PrivateBus::Activation::none);
    // A machine without the daemon skips the test instead of failing it.
    if (!bus.ok()) GTEST_SKIP() << "no dbus-daemon";
    QDBusConnection serverSide = bus.connect(QStringLiteral("server-side"));
    NotifyServer server;
    // The object is registered before the name is claimed, so a caller that sees the name also
    // finds the object. Both come before the app side connects.
    ASSERT_TRUE(serverSide.registerVirtualObject(QStringLiteral("/org/freedesktop/Notifications"), &server));
    ASSERT_TRUE(serverSide.registerService(QStringLiteral("org.freedesktop.Notifications")));

    // This test has no fixture, so it resets the shared settings itself, here and at its end.
    Settings::shared().resetForTesting();
    Settings::shared().setCurrency(QStringLiteral("EUR"));
    const double clock = localAt(2026, 3, 10, 14);
    // The app gets its own connection, so the calls really cross the bus and arrive as the server
    // would receive them.
    auto centre = std::make_shared<LinuxDesktopNotifications>(bus.connect(QStringLiteral("app-side")),
                                                              QStringLiteral("Tarnvelle"));
    AppControllerOptions o;
    o.storePath = TestEnv::freshDir(QStringLiteral("controller")) + QStringLiteral("/test.db");
    o.clock = [clock] { return clock; };
    o.terminate = [] {};
    o.settleIn = [] { return false; };
    o.resolveRunning = [] { return false; };
    o.statusItemEnabled = false;
    o.notifications = centre;
    o.sound = std::make_shared<FakeSystemSound>();
    auto controller = std::make_unique<AppController>(o);
    AppController& c = *controller;

    BudgetSummary b;
    b.hours = 10;
    b.usedHours = 8.5;
    c.notifyBudget(QStringLiteral("Promo"), 80, b, false, {});
    b.usedHours = 10.5;
    c.notifyBudget(QStringLiteral("Promo"), 100, b, false, {});
    // As in the tests above, an empty record lets the first check send its question.
    Settings::shared().setValue(QStringLiteral("forgottenAsked"), QVariantMap{});
    c.store.insertSegment(QStringLiteral("Old"), Category::editing, clock - 40 * 86400.0, clock - 40 * 86400.0 + 600);
    // Called directly and not through checkNotifications(), so the switches and the tour play no
    // part.
    c.checkForgotten(c.store.allProjectInfo());
    // Waits for the server to have all three calls and for the app side to have finished with the
    // replies. The assertion also makes the three reads by index below valid.
    ASSERT_TRUE(waitFor([&] { return server.notifies.size() == 3 && !centre->busy(); }));

    struct Expected {
        QString title;
        uchar urgency;
    };
    // In the order they were sent. 1 is normal urgency and 2 is critical, which only the budget
    // that has been reached gets.
    const Expected expected[] = {{QStringLiteral("80% of budget used \u2013 Promo"), 1},
                                 {QStringLiteral("Budget reached \u2013 Promo"), 2},
                                 {QStringLiteral("Still working on Old?"), 1}};
    for (int i = 0; i < 3; ++i) {
        // Notify passes its arguments by position: 2 is the icon, 3 the title and 6 the map of
        // hints.
        const QVariantList& args = server.notifies[i];
        // Adds the title to any failure message, so it is clear which of the three went wrong.
        SCOPED_TRACE(args.value(3).toString().toStdString());
        EXPECT_EQ(args.value(3).toString(), expected[i].title);
        QVariantMap hints;
        // Qt delivers a nested map as a raw QDBusArgument, which has to be streamed into a
        // QVariantMap before it can be read.
        qvariant_cast<QDBusArgument>(args.value(6)) >> hints;
        // The protocol wants a byte here. An int of the same value would still pass the next
        // check, so the type is tested on its own.
        EXPECT_EQ(hints.value(QStringLiteral("urgency")).typeId(), QMetaType::UChar);
        EXPECT_EQ(hints.value(QStringLiteral("urgency")).value<uchar>(), expected[i].urgency);
        // The test program runs from the build folder, where no theme has the icon: it is
        // named by a file that exists.
        const QString icon = args.value(2).toString();
        EXPECT_TRUE(QFileInfo(icon).isAbsolute() && QFileInfo(icon).isFile()) << icon.toStdString();
        // The hint is a file URL while the icon argument is a plain path, so it is converted back
        // before the two are compared.
        EXPECT_EQ(QUrl(hints.value(QStringLiteral("image-path")).toString()).toLocalFile(), icon);
    }
    // The controller goes first because it uses the notification centre. The options still share
    // ownership of the centre, so they are cleared before the last pointer is dropped; otherwise
    // it would outlive this step. The server object is then taken off the bus before it goes out
    // of scope.
    controller.reset();
    o = {};
    centre.reset();
    QCoreApplication::processEvents();
    serverSide.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
    Settings::shared().resetForTesting();
}

TEST(NotificationIcon, AFileBesideTheProgramElseTheBuilds) {
    const QString root = TestEnv::freshDir(QStringLiteral("icon"));
    // No such program is created. The path only tells the function where to look for the icon.
    const QString program = root + QStringLiteral("/bin/tarnvelle");
    const QString installed = root + QStringLiteral("/share/icons/hicolor/128x128/apps/tarnvelle.png");
    // Run from the build folder: the build's icon.
    const QString built = NotificationRules::notificationIcon(program);
    // Nothing is installed under the root yet, so the lookup beside the program fails and the
    // build's own icon is used.
    EXPECT_EQ(built, QStringLiteral(TARNVELLE_BINARY_DIR "/resources/icons/hicolor/128x128/apps/tarnvelle.png"));
    EXPECT_TRUE(QFileInfo(built).isFile());
    // An installed copy: the file installed beside it.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(installed).absolutePath()));
    // QFile::copy creates no folders, which is why the path is made first. The build's icon serves
    // as the installed file, so only its place differs.
    ASSERT_TRUE(QFile::copy(built, installed));
    // The same program path now gives another answer, so the files are looked for at each call and
    // the earlier result is not kept.
    EXPECT_EQ(NotificationRules::notificationIcon(program), installed);
}
