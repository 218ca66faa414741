// The statistics arithmetic on a real store: periods, measuring, retainer income and
// use, the snapshot of a week and a month, the waiting lists and the client figures.

#include "stats_fixture.h"

#include "foundation/theme.h"

#include <QColor>

namespace {

// One stretch of work. The same rows are written to the store and added up by the test, so the
// expected figures don't come from the code under test.
struct Row {
    QString project;
    Category cat;
    double start;
    double secs;
};

}  // namespace

// Checks what a usage derives from its plain values, without a store or a model.
TEST(RetainerUsageTest, DerivedValues) {
    struct Case {
        double used, amount;
        bool days;
        bool over, close;
        QColor color;
        std::optional<QString> warning;
    };
    const QColor amber(0xD9, 0x8A, 0x1E);
    // The use counts as close from 80% on, so 8 of 10 is close and 7.9 is not. Being over depends
    // on the excess as it would be shown: 10.04 − 10 rounds to 0.0 and stays "100% used", while
    // 10.06 − 10 rounds to 0.1 and is over. What is over is also close, but takes the negative
    // colour. An amount of 0 gives neither state and no warning.
    const Case cases[] = {
        {3, 0, true, false, false, Theme::pause(), std::nullopt},
        {10.0005, 10, true, false, true, amber, QStringLiteral("100% used")},
        // An excess that would read "0.0" is no excess.
        {10.002, 10, true, false, true, amber, QStringLiteral("100% used")},
        {10.04, 10, false, false, true, amber, QStringLiteral("100% used")},
        {10.06, 10, false, true, true, Theme::negative(), QStringLiteral("Over by 0.1 h")},
        {8, 10, false, false, true, amber, QStringLiteral("80% used")},
        {7.9, 10, false, false, false, Theme::pause(), std::nullopt},
        {2, 1.5, true, true, true, Theme::negative(), QStringLiteral("Over by 0.5 days")},
        {13, 10, true, true, true, Theme::negative(), QStringLiteral("Over by 3 days")},
    };
    for (const Case& c : cases) {
        const RetainerUsage u{c.used, c.amount, c.days, QStringLiteral("this month"), true};
        SCOPED_TRACE(c.used);
        EXPECT_EQ(u.isOver(), c.over);
        EXPECT_EQ(u.isClose(), c.close);
        EXPECT_EQ(u.color(), c.color);
        EXPECT_EQ(u.warning(), c.warning);
        // Guards the rounding rule for any case added later: a warning must not announce an excess
        // of 0.0.
        if (u.warning()) EXPECT_FALSE(u.warning()->contains(QStringLiteral(" 0.0 ")));
    }
    // An amount of 0 gives the fraction 0 instead of a division by zero.
    EXPECT_EQ((RetainerUsage{3, 0, true, {}, true}).fraction(), 0);
    // With an empty period label the text ends after the unit, without a trailing space.
    EXPECT_EQ((RetainerUsage{3, 0, true, {}, true}).text(), "3 of 0 days");
    EXPECT_EQ((RetainerUsage{12.5, 20, false, "this month", true}).text(), "12.5 of 20 h this month");
    // The fraction is not cut at 1, so 15 of 10 stays 1.5 and whoever draws it must expect values
    // above 1.
    EXPECT_DOUBLE_EQ((RetainerUsage{15, 10, true, {}, true}).fraction(), 1.5);
}

TEST(ChangeTextTest, AgainstThePreviousFigure) {
    // Nothing before and nothing now gives no text at all. A tiny previous figure such as 0.5
    // gives "new" instead of a rise of 900%. No change counts as up, and a fall is shown by the
    // arrow and the flag while the percentage keeps no sign.
    EXPECT_EQ(changeText(0, 0), std::nullopt);
    EXPECT_EQ(changeText(5, 0.5), (ChangeText{"new", true}));
    EXPECT_EQ(changeText(100, 100), (ChangeText{"\u25B2 0%", true}));
    EXPECT_EQ(changeText(150, 100), (ChangeText{"\u25B2 50%", true}));
    EXPECT_EQ(changeText(0, 100), (ChangeText{"\u25BC 100%", false}));
}

TEST_F(StatsTest, PeriodsStartOnMondayAndFirstOfMonth) {
    // The fixture's clock function reads this member, so assigning it moves the model's time. A
    // Sunday is the telling day: the week must reach back to Monday the 16th and not begin on the
    // 22nd. The end is the midnight after the last day.
    clock = at(2026, 3, 22, 15);  // a Sunday
    auto w = model->statsRange(StatsMode::week, 0);
    EXPECT_EQ(w.start, at(2026, 3, 16));
    EXPECT_EQ(w.end, at(2026, 3, 23));
    EXPECT_EQ(model->statsRange(StatsMode::week, -1).start, at(2026, 3, 9));
    // The week holding the change to summer time keeps its midnights.
    clock = at(2026, 3, 29, 12);
    // 29 March has 23 hours. Seven times 86,400 seconds from Monday's midnight would end at 01:00
    // on the 30th, so the range has to be counted in calendar days.
    EXPECT_EQ(model->statsRange(StatsMode::week, 0).end, at(2026, 3, 30));
    // From the 31st, a step back by a month must not run into a day that February lacks.
    clock = at(2026, 3, 31, 23);
    auto m = model->statsRange(StatsMode::month, -1);
    EXPECT_EQ(m.start, at(2026, 2, 1));
    EXPECT_EQ(m.end, at(2026, 3, 1));
    // In January the previous month lies in the previous year.
    clock = at(2026, 1, 10);
    EXPECT_EQ(model->statsRange(StatsMode::month, -1).start, at(2025, 12, 1));
}

TEST_F(StatsTest, RetainerIncomeAcrossAMonthBoundary) {
    Retainer r;
    r.fee = 3100;
    r.start = at(2026, 1, 1);
    r.end = at(2026, 12, 31);
    // The week of Monday 30 March: two March days, five April days.
    const double week = AppModel::retainerIncome(r, at(2026, 3, 30), at(2026, 4, 6));
    // The monthly fee is spread over the days of the month each day belongs to: 100 for a March
    // day, about 103.33 for an April day, so 200 + 516.67 = 716.67 for this week.
    EXPECT_NEAR(week, 2 * 3100.0 / 31 + 5 * 3100.0 / 30, 1e-9);
    // A whole March gives the whole fee, although one of its days is an hour short.
    EXPECT_NEAR(AppModel::retainerIncome(r, at(2026, 3, 1), at(2026, 4, 1)), 3100, 1e-9);

    const qint64 id = *store->addClient("Keep", 0);
    store->setRetainer(id, r);
    store->createProject("Gamma", id);
    const AppModel::Retainers ret{{id, r}};
    // Nothing was worked and no project infos are passed, so all the money measured is the fee. It
    // must appear both in the total and under the client's id.
    const Measured m = model->measure(at(2026, 3, 30), at(2026, 4, 6), {}, ret);
    EXPECT_NEAR(m.money, week, 1e-9);
    ASSERT_EQ(m.retainer.count(id), 1u);
    EXPECT_NEAR(m.retainer.at(id), week, 1e-9);
}

TEST_F(StatsTest, RetainerUseAcrossAMonthBoundary) {
    const qint64 id = *store->addClient("Keep", 0);
    store->createProject("Gamma", id);
    store->createProject("Other", std::nullopt);
    seg("Gamma", Category::editing, at(2026, 2, 27, 9), 4 * 3600);  // last month
    seg("Gamma", Category::preprod, at(2026, 3, 2, 9), 2 * 3600);   // this month, every task counts
    seg("Gamma", Category::editing, at(2026, 3, 10, 9), 3 * 3600);
    seg("Other", Category::editing, at(2026, 3, 10, 9), 5 * 3600);  // not the client's
    const AppModel::ProjectInfos infos = store->allProjectInfo();

    Retainer hours;
    hours.daysPerYear = false;
    hours.amount = 20;
    hours.start = at(2026, 1, 1);
    hours.end = at(2026, 12, 31);
    // Hours per month: February's work and a figure entered in February no longer count.
    hours.usedBefore = 5;
    hours.usedAsOf = at(2026, 2, 20);
    RetainerUsage u = model->retainerUsage(id, hours, infos);
    // This 5 is the work of March, 2 + 3 hours, and not the figure entered above; if that counted
    // as well, the result would be 10.
    EXPECT_DOUBLE_EQ(u.used, 5);
    EXPECT_EQ(u.text(), "5 of 20 h this month");
    EXPECT_TRUE(u.active);
    // Entered this month: added, and only later work counts.
    hours.usedAsOf = at(2026, 3, 5);
    EXPECT_DOUBLE_EQ(model->retainerUsage(id, hours, infos).used, 5 + 3);

    // Days over the whole term: the work of both months.
    Retainer days = hours;
    // The copy brings the entered figure and its date along, so both are set back to 0 to let the
    // whole term count.
    days.daysPerYear = true;
    days.amount = 10;
    days.usedBefore = 0;
    days.usedAsOf = 0;
    u = model->retainerUsage(id, days, infos);
    // A day is 8 hours, or 28,800 seconds: 4 + 2 + 3 = 9 hours make 1.125 days.
    EXPECT_DOUBLE_EQ(u.used, 9.0 * 3600 / 28800);
    EXPECT_EQ(u.periodLabel, "Jan 2026 \u2013 Dec 2026");
    days.usedBefore = 1;
    days.usedAsOf = at(2026, 3, 1);
    // From 1 March on there are 5 hours of work, so 1 + 0.625 = 1.625 days; the 4 hours of
    // February fall before the date.
    EXPECT_DOUBLE_EQ(model->retainerUsage(id, days, infos).used, 1 + 5.0 * 3600 / 28800);
    // A term that starts next month: nothing worked, not active.
    days.start = at(2026, 4, 1);
    days.usedAsOf = 0;
    u = model->retainerUsage(id, days, infos);
    EXPECT_DOUBLE_EQ(u.used, 0);
    EXPECT_FALSE(u.active);
}

// A fixture of several projects, a retainer client, a default name and an ignored project.
// Each figure of the snapshot is checked against sums the test computes from its rows.
class StatsFiguresTest : public StatsTest {
protected:
    // The base class goes first, since it makes the store that everything here is written to.
    void SetUp() override {
        StatsTest::SetUp();
        acme = *store->addClient("Acme", 60);
        keep = *store->addClient("Keep", 0);
        store->createProject("Alpha", acme);
        store->setBudget("Alpha", 0, 60, 0);
        // Pre-production on Alpha has a rate of its own, 30 instead of 60; `sums` has to price it
        // the same way.
        PhaseQuote q;
        q.preOn = true;
        q.preRate = 30;
        store->setPhases("Alpha", q);
        store->setBudget("Beta", 0, 40, 0);
        store->createProject("Gamma", keep);
        store->setBudget("Gamma", 0, 100, 0);  // earns nothing by the hour: a retainer client
        retainer.fee = 3100;
        retainer.amount = 10;
        retainer.start = at(2026, 1, 1);
        retainer.end = at(2026, 12, 31);
        store->setRetainer(keep, retainer);
        store->setBudget("Hidden", 0, 100, 0);
        store->setIgnored("Hidden", true);
        // The hourly rates the test expects. Gamma is 0 in spite of its budget rate, and Loose has
        // no rate. Hidden and the default name are missing on purpose: `sums` skips them before
        // `rates.at`, which would throw for an unknown name.
        rates = {{"Alpha", 60}, {"Beta", 40}, {"Gamma", 0}, {"Loose", 0}};

        // The clock stands at Wednesday 18 March, noon. The rows cover this week, earlier days of
        // the month, the month before, work that must be left out and an hour that is still to
        // come.
        rows = {
            {"Alpha", Category::editing, at(2026, 3, 16, 9), 2 * 3600},
            {"Alpha", Category::preprod, at(2026, 3, 17, 9), 3600},
            {"Alpha", Category::color, at(2026, 3, 4, 9), 3600},
            {"Beta", Category::editing, at(2026, 3, 18, 8), 3 * 3600},
            {"Beta", Category::audio, at(2026, 3, 2, 10), 3600},
            {"Beta", Category::editing, at(2026, 2, 10, 9), 4 * 3600},  // last month
            {"Gamma", Category::editing, at(2026, 3, 17, 13), 2 * 3600},
            {"Loose", Category::export_, at(2026, 3, 9, 9), 3600},  // no projects row
            {"Hidden", Category::editing, at(2026, 3, 16, 9), 3600},
            {"Untitled Project", Category::editing, at(2026, 3, 16, 9), 3600},
            {"Alpha", Category::editing, at(2026, 3, 19, 9), 3600},  // after now
        };
        for (const Row& r : rows) seg(r.project, r.cat, r.start, r.secs);
        // The date lies in both the current week and the current month, so both cases below expect
        // the same 25. An extra is no row, and `sums` leaves it out.
        Extra e;
        e.project = "Beta";
        e.amount = 25;
        e.date = at(2026, 3, 17, 12);
        store->saveExtra(e);
    }

    // The test's own version of the rule that ignored projects and the default project name stay
    // out of the statistics.
    static bool counted(const QString& p) { return p != "Hidden" && p != "Untitled Project"; }

    // Post seconds, all seconds and hourly money of the fixture's rows inside [from, to).
    struct Sums {
        double post = 0, all = 0, money = 0;
    };
    Sums sums(double from, double to) const {
        Sums s;
        for (const Row& r : rows) {
            if (!counted(r.project)) continue;
            // Cuts the row to the window and turns a negative overlap into 0. For the row of 19
            // March at 9:00 and a window ending one second after noon on the 18th, the difference
            // is about −21 hours, so nothing is added.
            const double secs = std::max(0.0, std::min(r.start + r.secs, to) - std::max(r.start, from));
            s.all += secs;
            if (isPost(r.cat)) s.post += secs;
            // The flat 30 is right because Alpha is the one project with pre-production rows; a
            // row for another project would need its own rate here.
            const double rate = r.cat == Category::preprod ? 30 : rates.at(r.project);
            s.money += secs / 3600 * rate;
        }
        return s;
    }

    qint64 acme = 0, keep = 0;
    Retainer retainer;
    std::map<QString, double> rates;
    std::vector<Row> rows;
};

TEST_F(StatsFiguresTest, WeekAndMonthFiguresAgreeWithTheRows) {
    struct Case {
        StatsMode mode;
        double start, end;
        QString title, subtitle, prevLabel;
        double prevStart, prevEnd;
    };
    // The running period is expected to reach one second past now. No row crosses that noon, so
    // the extra second adds no work.
    const double now1 = clock + 1;
    // The period before is cut to the part that has passed in the current one. Monday to Wednesday
    // noon is compared with 9 to 11 March, noon, and 1 to 18 March with 1 to 18 February, noon.
    const Case cases[] = {
        {StatsMode::week, at(2026, 3, 16), now1, "16 Mar \u2013 22 Mar", "this week \u00B7 in progress",
         "same days last week", at(2026, 3, 9), at(2026, 3, 11, 12)},
        {StatsMode::month, at(2026, 3, 1), now1, "March 2026", "1 \u2013 18 Mar \u00B7 in progress",
         "1\u201318 Feb", at(2026, 2, 1), at(2026, 2, 18, 12)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(rawValue(c.mode).toStdString());
        // This is a copy, because `statsFor` returns a reference into the model and the next call
        // can replace what it refers to.
        const StatsSnapshot s = statsFor(c.mode, 0);
        // For the week the rows give 8 hours, 7 of them post, and 270 of hourly money: 120 + 30
        // for Alpha, 120 for Beta and 0 for Gamma. The month adds an hour each for Alpha, Beta and
        // Loose: 11 hours, 10 of them post, and 370.
        const Sums want = sums(c.start, c.end);
        const double fee = AppModel::retainerIncome(retainer, c.start, c.end);
        const double extra = 25;
        EXPECT_EQ(s.title, c.title);
        EXPECT_EQ(s.subtitle, c.subtitle);
        EXPECT_EQ(s.prevLabel, c.prevLabel);
        EXPECT_TRUE(s.isCurrent);
        EXPECT_DOUBLE_EQ(s.seconds, want.post);
        EXPECT_DOUBLE_EQ(s.allSeconds, want.all);
        EXPECT_NEAR(s.money, want.money + extra + fee, 1e-6);
        const Sums prev = sums(c.prevStart, c.prevEnd);
        EXPECT_DOUBLE_EQ(s.prevSeconds, prev.post);
        EXPECT_DOUBLE_EQ(s.prevAllSeconds, prev.all);
        // No extra is added here, since the single one is dated in the current period.
        EXPECT_NEAR(s.prevMoney, prev.money + AppModel::retainerIncome(retainer, c.prevStart, c.prevEnd), 1e-6);
        // All the money, with extras and fee, is divided by all the hours, not by the post hours
        // alone.
        EXPECT_NEAR(s.perHour, s.money / (s.allSeconds / 3600), 1e-9);

        // Projects and clients add up to the period's figures.
        double projPost = 0, projAll = 0, projMoney = 0, clientMoney = 0, clientSecs = 0;
        for (const ProjectStat& p : s.projects) {
            EXPECT_TRUE(counted(p.name)) << p.name.toStdString();
            projPost += p.seconds;
            projAll += p.total;
            projMoney += p.money;
        }
        // Projects come with the highest money first; equal amounts may stand in either order.
        for (size_t i = 1; i < s.projects.size(); ++i) EXPECT_GE(s.projects[i - 1].money, s.projects[i].money);
        for (const ClientShare& cs : s.clients) {
            clientMoney += cs.money;
            clientSecs += cs.seconds;
        }
        EXPECT_DOUBLE_EQ(projPost, s.seconds);
        EXPECT_DOUBLE_EQ(projAll, s.allSeconds);
        // A retainer fee belongs to the client and not to a project, so it is missing from the
        // projects' sum and has to be added. The clients' sum below already contains it.
        EXPECT_NEAR(projMoney + fee, s.money, 1e-6);
        EXPECT_NEAR(clientMoney, s.money, 1e-6);
        // The client shares count post seconds, unlike the chart's columns further down, which
        // count all of them.
        EXPECT_DOUBLE_EQ(clientSecs, s.seconds);
        double catSum = 0;
        for (const auto& [cat, v] : s.cats) {
            EXPECT_TRUE(isPost(cat));
            catSum += v;
        }
        EXPECT_DOUBLE_EQ(catSum, s.seconds);
        // What is not post in these rows is Alpha's one hour of pre-production.
        EXPECT_DOUBLE_EQ(s.phases.pre, want.all - want.post);

        // The chart's columns add up to the period.
        double chartAll = 0, chartMoney = 0;
        for (const ChartBar& b : s.chart) {
            chartAll += b.seconds;
            chartMoney += b.money;
        }
        EXPECT_DOUBLE_EQ(chartAll, s.allSeconds);
        EXPECT_NEAR(chartMoney, s.money, 1e-6);
    }

    // Who is who in the month.
    const StatsSnapshot s = statsFor(StatsMode::month, 0);
    // Returns a pointer into the local copy `s`, so it stays valid to the end of the test, or null
    // if the name is not listed.
    auto project = [&](const QString& n) -> const ProjectStat* {
        for (const ProjectStat& p : s.projects)
            if (p.name == n) return &p;
        return nullptr;
    };
    // Stops here if a project is missing, because the checks below dereference the pointers.
    ASSERT_TRUE(project("Gamma") && project("Loose") && project("Alpha"));
    EXPECT_TRUE(project("Gamma")->isRetainer);
    // Two hours at the budget rate of 100 would be 200, but work for a retainer client earns
    // nothing by the hour.
    EXPECT_EQ(project("Gamma")->money, 0);
    EXPECT_EQ(project("Gamma")->client, "Keep");
    EXPECT_EQ(project("Loose")->client, std::nullopt);
    EXPECT_EQ(project("Loose")->step, std::nullopt);
    // Two hours of editing, one of pre-production and one of colour make 4; the post figure leaves
    // out the pre-production. The hour on 19 March has not happened yet and is in neither.
    EXPECT_DOUBLE_EQ(project("Alpha")->total, 4 * 3600);
    EXPECT_DOUBLE_EQ(project("Alpha")->seconds, 3 * 3600);
    EXPECT_EQ(project("Alpha")->cats.count(Category::preprod), 0u);
    std::map<qint64, QString> clientNames;
    for (const ClientShare& cs : s.clients) clientNames[cs.id] = cs.name;
    // Work without a client is gathered under the id −1, here for Beta and Loose. Comparing maps
    // leaves the order of the shares open.
    EXPECT_EQ(clientNames, (std::map<qint64, QString>{{-1, "No client"}, {acme, "Acme"}, {keep, "Keep"}}));
}

TEST_F(StatsFiguresTest, ChartColumnsOfAWeekAndAMonth) {
    const StatsSnapshot w = statsFor(StatsMode::week, 0);
    ASSERT_EQ(w.chart.size(), 7u);
    const QStringList days{"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    for (int i = 0; i < 7; ++i) {
        const ChartBar& b = w.chart[i];
        EXPECT_EQ(b.id, i);
        EXPECT_EQ(b.label, days[i]);
        EXPECT_EQ(b.sub, QString::number(16 + i));
        // Index 2 is Wednesday the 18th, the day the clock stands at.
        EXPECT_EQ(b.current, i == 2);
        EXPECT_EQ(b.future, i > 2);
        // The store does hold an hour for Alpha on Thursday, yet a column for a day to come must
        // stay empty.
        if (b.future) EXPECT_EQ(b.seconds, 0);
        else EXPECT_DOUBLE_EQ(b.seconds, sums(at(2026, 3, 16 + i), at(2026, 3, 17 + i)).all);
    }
    // A past week's day holds its share of the retainer fee.
    const StatsSnapshot last = statsFor(StatsMode::week, -1);
    EXPECT_EQ(last.subtitle, "last week");
    EXPECT_EQ(last.prevLabel, "week before");
    for (const ChartBar& b : last.chart) EXPECT_FALSE(b.current || b.future);
    EXPECT_NEAR(last.chart[6].money, 3100.0 / 31, 1e-9);  // Sunday 15 March, no work
    // From two weeks back the subtitle is the calendar week's number: 2 to 8 March 2026 is week
    // 10.
    EXPECT_EQ(statsFor(StatsMode::week, -2).subtitle, "week 10");

    // March 2026 starts on a Sunday: six weekly columns.
    const StatsSnapshot m = statsFor(StatsMode::month, 0);
    QStringList subs, labels;
    for (const ChartBar& b : m.chart) {
        subs << b.sub;
        labels << b.label;
    }
    // Columns follow the Monday weeks and are cut at the month's edges. That leaves the 1st alone
    // in the first column and two days in the last.
    EXPECT_EQ(subs, (QStringList{"1", "2\u20138", "9\u201315", "16\u201322", "23\u201329", "30\u201331"}));
    EXPECT_EQ(labels.first(), "Week 1");
    EXPECT_EQ(labels.last(), "Week 6");
    // The 18th falls in the column 16–22, at index 3.
    EXPECT_TRUE(m.chart[3].current);
    EXPECT_TRUE(m.chart[4].future && m.chart[5].future);

    const StatsSnapshot past = statsFor(StatsMode::month, -1);
    EXPECT_EQ(past.title, "February 2026");
    EXPECT_EQ(past.subtitle, "past month");
    EXPECT_EQ(past.prevLabel, "Jan");
    EXPECT_FALSE(past.isCurrent);
    // A past month is taken whole, and Beta's 4 hours are all that was worked in February.
    EXPECT_DOUBLE_EQ(past.allSeconds, 4 * 3600);
}

TEST_F(StatsTest, WaitingForPaymentAndForAnInvoice) {
    const qint64 acme = *store->addClient("Acme", 0);
    const qint64 keep = *store->addClient("Keep", 0);
    Retainer r;
    r.fee = 100;
    r.start = at(2026, 1, 1);
    r.end = at(2026, 12, 31);
    store->setRetainer(keep, r);
    // Makes a project at 50 an hour with its work in January, before any completion or invoice
    // below, so the expected money is simply hours × 50.
    auto project = [&](const QString& name, std::optional<qint64> client, double hours) {
        store->createProject(name, client);
        store->setBudget(name, 0, 50, 0);
        seg(name, Category::editing, at(2026, 1, 5, 9), hours * 3600);
    };
    project("Ten", acme, 2);
    project("Three", std::nullopt, 1);
    project("Kept", keep, 1);
    project("Paid", acme, 1);
    project("Done", acme, 3);
    project("Open", acme, 1);
    // Open is left out and stays unfinished, so it must appear in neither list.
    for (const QString& n : {"Ten", "Three", "Kept", "Paid", "Done"}) store->setCompleted(n, at(2026, 2, 1));
    // The additional 100 seconds keep the age clear of the edge: 10 days and 100 seconds must be
    // reported as 10 whole days.
    store->setInvoiced("Ten", clock - 10 * 86400 - 100);
    store->setInvoiced("Three", clock - 3 * 86400);
    store->setInvoiced("Kept", clock - 20 * 86400);
    store->setInvoiced("Paid", clock - 20 * 86400);
    store->setPaid("Paid", clock - 86400);

    // The snapshot is for March although the work was done in January: both lists hold what is
    // open now, whatever period is shown.
    const StatsSnapshot s = statsFor(StatsMode::month, 0);
    // Ten and Three remain. Paid has been paid, and Kept belongs to a retainer client, whose fee
    // covers the work.
    EXPECT_EQ(s.waitingCount, 2);
    EXPECT_EQ(s.waitingOldestDays, 10);
    ASSERT_EQ(s.waitingList.size(), 2u);
    EXPECT_EQ(s.waitingList[0].name, "Ten");
    EXPECT_EQ(s.waitingList[0].client, "Acme");
    EXPECT_EQ(s.waitingList[1].client, std::nullopt);
    EXPECT_NEAR(s.waiting, s.waitingList[0].money + s.waitingList[1].money, 1e-9);
    EXPECT_NEAR(s.waitingList[0].money, 100, 1e-9);
    // Of the five completed projects, Done is the one without an invoice. It is listed since the
    // day of its completion.
    ASSERT_EQ(s.notInvoiced.size(), 1u);
    EXPECT_EQ(s.notInvoiced[0].name, "Done");
    EXPECT_NEAR(s.notInvoiced[0].money, 150, 1e-9);
    EXPECT_EQ(s.notInvoiced[0].since, at(2026, 2, 1));
    EXPECT_EQ(s.completed, 0);  // completed in February
    // All five completed projects count for February, whether invoiced, paid or under a retainer.
    EXPECT_EQ(statsFor(StatsMode::month, -1).completed, 5);
}

TEST_F(StatsTest, RebuildsOnlyOnTheStatsPageAndAtMostEvery15s) {
    seg("Alpha", Category::editing, at(2026, 3, 18, 9), 3600);
    model->refreshInsights(true);  // on the tracker page: nothing
    EXPECT_FALSE(model->stats().has_value());
    model->setSection(AppSection::stats);
    ASSERT_TRUE(model->stats().has_value());
    EXPECT_DOUBLE_EQ(model->stats()->seconds, 3600);
    // The store changes at once, but the model keeps its snapshot until a refresh is let through.
    seg("Alpha", Category::editing, at(2026, 3, 18, 10), 600);
    clock += 10;
    model->refreshInsights(false);
    EXPECT_DOUBLE_EQ(model->stats()->seconds, 3600);
    // Together with the 10 seconds above this makes exactly 15 since the last build, which is
    // already enough: 3600 + 600 = 4200.
    clock += 5;
    model->refreshInsights(false);
    EXPECT_DOUBLE_EQ(model->stats()->seconds, 4200);
    seg("Alpha", Category::editing, at(2026, 3, 18, 11), 600);
    // The clock has not moved since the last build, so it is the `true` that forces this one.
    model->refreshInsights(true);
    EXPECT_DOUBLE_EQ(model->stats()->seconds, 4800);
}

TEST_F(StatsTest, OwnPricedTimeIsPricedOnce) {
    store->setBudget("Rated", 0, 60, 0);
    // An hour with a price of its own, 50, in a project that otherwise charges 60 an hour.
    store->addManual("Rated", Category::admin, at(2026, 3, 17, 9), at(2026, 3, 17, 10), "", 50, false,
                     std::nullopt);
    seg("Rated", Category::editing, at(2026, 3, 17, 11), 3600);
    const Measured m = model->measure(at(2026, 3, 17), at(2026, 3, 18), store->allProjectInfo());
    EXPECT_DOUBLE_EQ(m.seconds, 2 * 3600);
    // The manual hour brings its own 50 and not the project's 60 on top: 110 in all, where pricing
    // it twice would give 170.
    EXPECT_NEAR(m.money, 60 + 50, 1e-9);
    EXPECT_NEAR(m.perProject.at("Rated").money, 110, 1e-9);
}

TEST_F(StatsTest, ClientRowsAndDetail) {
    const qint64 bee = *store->addClient("Bee", 80);
    const qint64 ant = *store->addClient("ant", 0);
    const qint64 keep = *store->addClient("Keep", 0);
    Retainer r;
    r.fee = 3100;
    r.daysPerYear = false;
    r.amount = 20;
    r.start = at(2025, 6, 1);
    r.end = at(2026, 12, 31);
    store->setRetainer(keep, r);
    store->createProject("Ad", bee);
    store->setBudget("Ad", 0, 80, 0);
    PhaseQuote q;
    q.preOn = true;
    q.preRate = 20;
    store->setPhases("Ad", q);
    seg("Ad", Category::editing, at(2026, 3, 10, 9), 3600);
    seg("Ad", Category::preprod, at(2026, 3, 11, 9), 3600);
    seg("Ad", Category::editing, at(2026, 2, 10, 9), 3600);
    // This project name was not created and has no client or work, so the extra has to turn up in
    // the row without a client.
    Extra e;
    e.project = "Stray";
    e.amount = 30;
    e.date = at(2026, 3, 12);
    store->saveExtra(e);

    model->setClientScope(ClientScope::month);
    model->setSection(AppSection::clients);
    // A reference into the model, so the checks on the rows come before the refresh further down.
    const auto& rows = model->clientRows();
    QStringList names;
    for (const ClientStat& c : rows) {
        names << c.name;
        // With the scope set to the month, the scope's money and the month's money must be the
        // same figure.
        EXPECT_NEAR(c.money, c.monthMoney, 1e-9);
    }
    // Keep's fee up to today, then Bee, the loose extra, and the zero rows by name.
    EXPECT_EQ(names, (QStringList{"Keep", "Bee", "No client", "ant"}));
    // The 18th counts as a full day although it is noon: 18 of 31 days give 1800.
    EXPECT_NEAR(rows[0].money, 3100.0 * 18 / 31, 1e-9);
    ASSERT_TRUE(rows[0].usage.has_value());
    // The retainer's use is reported even for a client without a project.
    EXPECT_EQ(rows[0].projects, 0);
    // One hour at 80 and one of pre-production at 20; the hour of February is outside the scope.
    EXPECT_NEAR(rows[1].money, 80 + 20, 1e-9);
    EXPECT_DOUBLE_EQ(rows[1].seconds, 2 * 3600);  // every task, as the client's project rows count
    EXPECT_EQ(rows[2].id, -1);
    // Stray counts as a project through its extra alone, with no time worked.
    EXPECT_EQ(rows[2].projects, 1);
    EXPECT_EQ(rows[2].seconds, 0);
    (void)ant;

    model->setClientSel(bee);
    model->setClientScope(ClientScope::all);
    model->refreshInsights(true);
    ASSERT_TRUE(model->clientDetail().has_value());
    const ClientDetailData& d = *model->clientDetail();
    EXPECT_EQ(d.name, "Bee");
    EXPECT_EQ(d.rate, 80);
    // The whole history holds 3 hours, the month 2 of them, and `since` is the start of the
    // earliest one, in February.
    EXPECT_DOUBLE_EQ(d.allSeconds, 3 * 3600);
    EXPECT_DOUBLE_EQ(d.monthSeconds, 2 * 3600);
    EXPECT_EQ(d.since, at(2026, 2, 10, 9));
    // Twelve months ending with the current one: index 0 is April of the year before, 10 is
    // February and 11 is March.
    ASSERT_EQ(d.chart.size(), 12u);
    EXPECT_EQ(d.chart[0].label, "Apr");
    EXPECT_TRUE(d.chart[11].current);
    EXPECT_DOUBLE_EQ(d.chart[10].seconds, 3600);
    EXPECT_NEAR(d.prevMonthMoney, 80, 1e-9);  // 1 Feb to 18 Feb noon holds the February hour
}
