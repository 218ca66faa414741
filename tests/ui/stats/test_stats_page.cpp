// The stats page: the bar chart, the ranked rows, the time split, the frame and its lists,
// on a real store; screenshots dark and light.

#include "stats_fixture.h"
#include "held_animations.h"

#include "foundation/durations.h"
#include "foundation/money.h"
#include "foundation/theme.h"
#include "ui/kit/header_button.h"
#include "ui/kit/kit_label.h"
#include "ui/project/project_page.h"
#include "ui/project/project_parts.h"
#include "ui/stats/bar_chart.h"
#include "ui/stats/project_stat_row.h"
#include "ui/stats/stats_page.h"
#include "ui/stats/stats_parts.h"
#include "ui/stats/stats_texts.h"

#include "ui/kit/soft_reveal.h"

#include <QAnimationDriver>
#include <QApplication>
#include <QDir>
#include <QPalette>
#include <QTest>
#include <QVariantAnimation>

namespace {

// Builds one chart column with fixed labels, so each tooltip made from it starts with "Mon 16".
// The money argument matters only to charts built with showMoney set or to the tooltip's second
// half.
ChartBar bar(int id, double seconds, double money = 0, bool current = false) {
    return ChartBar{id, QStringLiteral("Mon"), QStringLiteral("16"), seconds, money, current, false};
}

// Creates the folder on each call, which is harmless when it exists. Saving a picture does not
// create missing folders, so a path has to come from here before save().
QString artifacts() {
    const QString dir = QStringLiteral(TARNVELLE_ARTIFACTS_DIR) + QStringLiteral("/stats");
    QDir().mkpath(dir);
    return dir;
}

// Lets queued work and deleteLater() calls finish. processEvents() leaves DeferredDelete events
// alone, so they are sent explicitly; without that, removed rows would still be found by
// findChildren(). Several rounds are run because handling one event can post another.
void settle() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The durations of the animations running under root.
std::vector<int> running(QObject* root) {
    // The search is recursive but leaves out root itself, and durations are in milliseconds.
    // Comparing the result with a one-element vector therefore also proves that nothing else is
    // moving under root.
    std::vector<int> out;
    for (QVariantAnimation* a : root->findChildren<QVariantAnimation*>())
        if (a->state() == QAbstractAnimation::Running) out.push_back(a->duration());
    return out;
}

// Collects from the whole subtree, so comparing with a one-element list also checks that the part
// holds no second label.
QStringList labelTexts(QWidget* w) {
    QStringList out;
    for (KitLabel* l : w->findChildren<KitLabel*>()) out << l->text();
    return out;
}

}  // namespace

TEST(BarChartTest, ScaleValuesAndTooltips) {
    BarChart empty;
    // With no bars the top is still above zero, 1 for money and 60 for seconds, so a height can be
    // divided by it.
    EXPECT_EQ(StatsTexts::barTop({}, true), 1);
    EXPECT_EQ(StatsTexts::barTop({}, false), 60);
    EXPECT_EQ(empty.valueText(0), QString());

    // Hours: scaled against at least 60 s; 1 s still shows a 3 pt bar.
    BarChart hours({bar(0, 30), bar(1, 1), bar(2, 0)}, false, 90);
    // 30 s of the 60 s minimum top is half of the 90 pt height. The next bar would be 1 / 60 * 90
    // = 1.5 pt and is raised to 3, while a bar of zero seconds gets neither height nor text.
    EXPECT_DOUBLE_EQ(hours.barHeight(0), 45);
    EXPECT_DOUBLE_EQ(hours.barHeight(1), 3);
    EXPECT_EQ(hours.valueText(1), "0m");
    EXPECT_DOUBLE_EQ(hours.barHeight(2), 0);
    EXPECT_EQ(hours.valueText(2), QString());
    EXPECT_EQ(hours.valueFontSize(), 10);

    // Here the longest bar sets the top: 3900 s of 7200 s gives 48.75 pt. The value above a bar
    // drops the minutes of a full hour, while the tooltip keeps them as "2h 00m".
    BarChart hours2({bar(0, 7200), bar(1, 3600 + 5 * 60)}, false, 90);
    EXPECT_EQ(hours2.valueText(0), "2h");
    EXPECT_EQ(hours2.valueText(1), "1h05");
    EXPECT_DOUBLE_EQ(hours2.barHeight(1), 90.0 * 3900 / 7200);
    EXPECT_EQ(hours2.tooltip(0), "Mon 16: 2h 00m");

    // Money.
    const QString sym = currencySymbol();
    // The values sit on either side of the format changes: 999.5 is written in full, 1260 becomes
    // 1.3k, 9999 rounds to 10.0k with its decimal, and from 10000 the decimal goes.
    BarChart money({bar(0, 0, 9999), bar(1, 0, 10000), bar(2, 3600, 1260), bar(3, 0, 999.5)}, true, 90);
    EXPECT_EQ(money.valueText(0), sym + "10.0k");
    EXPECT_EQ(money.valueText(1), sym + "10k");
    EXPECT_EQ(money.valueText(2), sym + "1.3k");
    EXPECT_EQ(money.valueText(3), ::money(999.5));
    EXPECT_DOUBLE_EQ(money.barHeight(1), 90);
    // The tooltip always names the time.
    EXPECT_EQ(money.tooltip(2), "Mon 16: 1h 00m \u00B7 " + ::money(1260));

    // Nine columns leave less room than the three above, so the value text shrinks from 10 to 8.
    std::vector<ChartBar> nine;
    for (int i = 0; i < 9; ++i) nine.push_back(bar(i, 60));
    EXPECT_EQ(BarChart(nine, false).valueFontSize(), 8);
}

TEST(ProjectStatRowTest, MarksFiguresAndMoney) {
    ProjectStat p;
    p.name = "Reel";
    // The 45 s of post-production are part of the 7200 s total (7155 + 45). Being under a minute
    // they show as a dash, not as "0m" as a chart bar would.
    p.seconds = 45;
    p.total = 7200;
    p.allCats = {{Category::preprod, 7155}, {Category::editing, 45}};
    // Only the presence of a completion time matters for the mark: it replaces the rank "3" passed
    // to the row.
    p.completedAt = 100;
    int opened = 0;
    ProjectStatRow done("3", p, 7200, std::nullopt, [&] { ++opened; });
    EXPECT_EQ(done.mark(), "done");
    EXPECT_EQ(done.totalText(), "2h 00m");
    EXPECT_EQ(done.postText(), "\u2013");
    EXPECT_EQ(done.moneyText(), "\u2013");
    EXPECT_EQ(done.toolTip(), "Open Reel");
    done.click();
    EXPECT_EQ(opened, 1);

    p.isLive = true;  // live wins over completed
    p.isRetainer = true;
    // A step is set, yet the row shows no pill in this live retainer state without money.
    p.step = BillingStep::completed;
    ProjectStatRow live("1", p, 0, QStringLiteral("Acme"), {});
    EXPECT_EQ(live.mark(), "live");
    EXPECT_EQ(live.moneyText(), "Retainer");
    EXPECT_FALSE(live.hasPill());

    // isRetainer stays true from the block above. The row still shows 120 as money, so an amount
    // takes precedence over the word "Retainer", which appears only when there is none.
    p.isLive = false;
    p.completedAt.reset();
    p.money = 120;
    p.step = BillingStep::invoiced;
    ProjectStatRow open("2", p, 7200, std::nullopt, {});
    EXPECT_EQ(open.mark(), "2");
    EXPECT_EQ(open.moneyText(), ::money(120));
    EXPECT_TRUE(open.hasPill());

    // The same row shows each other state in place, and back.
    const ProjectStat invoiced = p;
    p.isLive = true;
    p.money = 0;
    p.step.reset();
    // Two hours of post-production replace the dash; going back to the 45 s of the copy must bring
    // the dash back, so no text may linger from the earlier state.
    p.seconds = 7200;
    open.setValues("4", p, 7200, QStringLiteral("Acme"));
    EXPECT_EQ(open.mark(), "live");
    EXPECT_EQ(open.moneyText(), "Retainer");
    EXPECT_FALSE(open.hasPill());
    EXPECT_EQ(open.postText(), "2h 00m");
    EXPECT_EQ(open.subtitle(), QString("Acme"));
    open.setValues("2", invoiced, 7200, std::nullopt);
    EXPECT_EQ(open.mark(), "2");
    EXPECT_EQ(open.moneyText(), ::money(120));
    EXPECT_EQ(open.postText(), "\u2013");
    EXPECT_TRUE(open.hasPill());
}

TEST(StatsTextsTest, WaitingAndSmallCards) {
    StatsSnapshot s;
    // Two finished projects worth 100 and 50 and no open invoice: the card then adds up what is
    // still to be invoiced, 150.
    s.notInvoiced = {{"A", std::nullopt, 100, 0}, {"B", std::nullopt, 50, 0}};
    EXPECT_EQ(StatsTexts::waitingLabel(s), "NOT INVOICED YET");
    EXPECT_EQ(StatsTexts::waitingAmount(s), 150);
    EXPECT_EQ(StatsTexts::waitingDetail(s), "2 projects finished, invoice still to send");
    // Drops B, leaving one project worth 100, to reach the singular wording.
    s.notInvoiced.resize(1);
    EXPECT_EQ(StatsTexts::waitingDetail(s), "1 project finished, invoice still to send");
    // As soon as an invoice is open it takes over the label and the amount, and the 100 not yet
    // invoiced moves to the end of the detail line.
    s.waitingCount = 1;
    s.waiting = 400;
    s.waitingOldestDays = 40;
    EXPECT_EQ(StatsTexts::waitingLabel(s), "WAITING FOR PAYMENT");
    EXPECT_EQ(StatsTexts::waitingAmount(s), 400);
    EXPECT_EQ(StatsTexts::waitingDetail(s), "1 invoice \u00B7 oldest 40 days \u00B7 " + money(100) + " to invoice");
    // The entry is still in the list but is worth nothing, so the detail leaves out the "to
    // invoice" part: the sum decides, not the count.
    s.notInvoiced[0].money = 0;
    EXPECT_EQ(StatsTexts::waitingDetail(s), "1 invoice \u00B7 oldest 40 days");

    // 59 s is just under a minute, the largest whole-second value that still counts as nothing:
    // hours show "0h", and the other cards a dash with their general caption.
    StatsSnapshot quiet;
    quiet.allSeconds = 59;
    quiet.seconds = 59;
    EXPECT_EQ(StatsTexts::hoursValue(quiet), "0h");
    EXPECT_EQ(StatsTexts::inPostValue(quiet), "\u2013");
    EXPECT_EQ(StatsTexts::inPostSub(quiet), "post-production");
    EXPECT_EQ(StatsTexts::filmingValue(quiet), "\u2013");
    EXPECT_EQ(StatsTexts::filmingSub(quiet), "shoot days");
    EXPECT_EQ(StatsTexts::projectsSub(quiet), "worked on");
}

TEST(StatsTextsTest, TimeSplitLegend) {
    StatsSnapshot s;
    // The total is larger than the sum of the categories below, and percentages are taken from it:
    // 3000 of 10000 gives 30. Of the six categories only the four largest reach the legend, so
    // export at 5 % and admin are left out.
    s.allSeconds = 10000;
    s.cats = {{Category::editing, 3000}, {Category::fusion, 1000}, {Category::color, 1000},
              {Category::audio, 2000}, {Category::export_, 500}, {Category::admin, 59}};
    const auto split = StatsTexts::timeSplit(s);
    ASSERT_EQ(split.legend.size(), 4u);
    EXPECT_EQ(split.legend[0], std::make_pair(Category::editing, 30LL));
    EXPECT_EQ(split.legend[1], std::make_pair(Category::audio, 20LL));
    EXPECT_EQ(split.legend[2], std::make_pair(Category::fusion, 10LL));  // ties keep task order
    EXPECT_EQ(split.legend[3], std::make_pair(Category::color, 10LL));
    StatsSnapshot none;
    none.cats = {{Category::editing, 60}};
    // allSeconds was never set, so 60 s is divided by 1 and gives 6000 %. The figure is
    // meaningless in itself but shows that a zero total does not divide by zero.
    EXPECT_EQ(StatsTexts::timeSplit(none).legend[0].second, 6000);  // the divisor is at least 1
}

// A week and a month with pre-production, filming and post-production: the time split's
// total is the snapshot's own total, and both agree with the projects' rows.
TEST_F(StatsTest, TimeSplitTotalAgreesWithTheSnapshot) {
    // Pre-production and filming are both switched on, with filming counted by the hour and not by
    // the day, so that all three phases bring time into the totals.
    PhaseQuote q;
    q.preOn = true;
    q.filmOn = true;
    q.filmByDay = false;
    store->setPhases("Shoot", q);
    seg("Shoot", Category::preprod, at(2026, 3, 16, 9), 3600);
    seg("Shoot", Category::filming, at(2026, 3, 17, 9), 2 * 3600);
    seg("Shoot", Category::editing, at(2026, 3, 17, 13), 3600);
    // This half hour lies outside the week of the other segments but in the same month, so the two
    // periods have different totals: 14400 s and 16200 s.
    seg("Cut", Category::color, at(2026, 3, 5, 13), 1800);
    for (StatsMode mode : StatsModes::allCases) {
        const StatsSnapshot s = statsFor(mode, 0);
        const auto split = StatsTexts::timeSplit(s);
        double rows = 0;
        // Adds the rows up independently, so a phase counted in the snapshot but missing from a
        // project's row would show as a difference.
        for (const ProjectStat& p : s.projects) rows += p.total;
        EXPECT_DOUBLE_EQ(split.total, s.allSeconds);
        EXPECT_DOUBLE_EQ(split.total, rows);
        ASSERT_FALSE(split.legend.empty());
        // Filming took twice as long, yet editing leads the legend. Its share is still measured
        // against all the time: 3600 of 14400 s is 25 % for the week, 3600 of 16200 s rounds to 22
        // % for the month.
        EXPECT_EQ(split.legend[0].first, Category::editing);
        EXPECT_EQ(split.legend[0].second, std::llround(3600 / s.allSeconds * 100));
    }
}

class StatsPageTest : public StatsTest {
protected:
    // Sets up the figures the page tests rely on. Counts such as five of seven rows, "+ 2 more"
    // and three projects last week follow from the names and dates here, so changing them changes
    // those expectations.
    void fill() {
        const qint64 acme = *store->addClient("Acme Studios", 80);
        const qint64 keep = *store->addClient("Keep Media", 0);
        Retainer r;
        r.fee = 1500;
        r.daysPerYear = false;
        r.amount = 20;
        r.start = at(2026, 1, 1);
        r.end = at(2026, 12, 31);
        store->setRetainer(keep, r);
        const QStringList names{"Harbour Film", "Night Ride", "Brand Spot", "Wedding Edit", "Podcast Promo",
                                "Museum Loop", "Trailer Cut"};
        for (int i = 0; i < names.size(); ++i) {
            const QString& n = names[i];
            // The third project goes to the retainer client, the others with an odd index to no
            // client, and the rest to Acme Studios, so all three kinds of row occur.
            store->createProject(n, i == 2 ? std::optional<qint64>(keep) : i % 2 ? std::nullopt
                                                                                : std::optional<qint64>(acme));
            store->setBudget(n, 0, 50 + 10 * i, 0);
            // Editing falls on 16 to 18 March and shrinks by half an hour per project, from 3.5
            // hours to 0.5, so the rows have different totals.
            seg(n, Category::editing, at(2026, 3, 16 + i % 3, 9), (7 - i) * 1800);
            // One hour each on 4 to 10 March. Only the last two projects land on the 9th and 10th,
            // in the week before the editing.
            seg(n, Category::color, at(2026, 3, 4 + i, 14), 3600);
        }
        PhaseQuote q;
        q.preOn = true;
        q.preRate = 40;
        store->setPhases("Harbour Film", q);
        // These two segments put Harbour Film in that earlier week as well, which lets a test
        // follow its row from one period to another.
        seg("Harbour Film", Category::preprod, at(2026, 3, 12, 9), 2 * 3600);
        seg("Harbour Film", Category::filming, at(2026, 3, 13, 9), 8 * 3600);
        // Night Ride is invoiced and awaits payment, while Museum Loop is finished without an
        // invoice. The waiting list has to show both kinds.
        store->setCompleted("Night Ride", at(2026, 3, 10));
        store->setInvoiced("Night Ride", at(2026, 3, 11));
        store->setCompleted("Museum Loop", at(2026, 3, 17));
    }
};

TEST_F(StatsPageTest, FrameNavigationAndLists) {
    // Before the first snapshot only the heading row shows.
    StatsPage page(model.get());
    EXPECT_EQ(page.periodRow(), nullptr);

    fill();
    model->setSection(AppSection::stats);
    // sync() brings the page up to the model at once, without waiting for the event loop.
    page.sync();
    ASSERT_NE(page.periodRow(), nullptr);
    // Index 1 is the month and index 0 the week. At the current period there is nothing to step
    // forward to, so "Now" is absent and "Next" disabled.
    EXPECT_EQ(page.modeSwitch()->selected(), 1);
    EXPECT_EQ(page.findPart("nowButton"), nullptr);
    EXPECT_FALSE(page.nextEnabled());
    EXPECT_NE(page.findPart("topClients"), nullptr);
    EXPECT_NE(page.findPart("timeSplit"), nullptr);
    ASSERT_NE(page.findPart("waitingBlock"), nullptr);
    EXPECT_EQ(page.chart()->bars(), model->stats()->chart);

    // Five of seven projects, then all of them.
    EXPECT_EQ(page.projectRows().size(), 5u);
    EXPECT_EQ(labelTexts(page.findPart("showMore")), QStringList{"+ 2 more"});
    page.toggleAllProjects();
    EXPECT_EQ(page.projectRows().size(), 7u);
    EXPECT_EQ(labelTexts(page.findPart("showMore")), QStringList{"Show less"});
    EXPECT_EQ(page.projectRows()[0]->project().name, model->stats()->projects[0].name);

    // The waiting list opens under the card.
    EXPECT_EQ(page.findPart("waitingList"), nullptr);
    page.toggleWaiting();
    ASSERT_NE(page.findPart("waitingList"), nullptr);
    EXPECT_NE(page.findPart("waiting-Night Ride"), nullptr);
    EXPECT_NE(page.findPart("waiting-Museum Loop"), nullptr);

    // One step back: "Now" shows, "Next" is enabled, the clients and time row is gone.
    page.stepBack();
    page.sync();
    EXPECT_EQ(model->statsOffset(), -1);
    EXPECT_NE(page.findPart("nowButton"), nullptr);
    EXPECT_TRUE(page.nextEnabled());
    EXPECT_EQ(page.findPart("topClients"), nullptr);
    EXPECT_NE(page.findPart("projectList"), nullptr);
    page.stepForward();
    EXPECT_EQ(model->statsOffset(), 0);
    // Picking Week returns to the current week.
    page.stepBack();
    page.modeSwitch()->pick(0);
    EXPECT_EQ(model->statsMode(), StatsMode::week);
    EXPECT_EQ(model->statsOffset(), 0);
    // The chart's switch is drawn at 0.85 of its size and takes clicks where it is drawn.
    SegmentedWell* kind = page.chartSwitch();
    // The same labels at full size, as the reference for the two size checks.
    const SegmentedWell full(kind->labels(), 0, {});
    EXPECT_DOUBLE_EQ(kind->scale(), 0.85);
    EXPECT_NEAR(kind->sizeHint().height(), full.sizeHint().height() * 0.85, 1);
    EXPECT_NEAR(kind->sizeHint().width(), full.sizeHint().width() * 0.85, 1);
    // The page is never shown here, so the switch is given its size by hand before a click
    // position can be worked out from it.
    kind->resize(kind->sizeHint());
    // Just right of the middle as drawn. With click areas left at full size this point would be at
    // about 0.52 * 0.85 = 0.44 of the width, in the left half, so the click would miss the money
    // side.
    QTest::mouseClick(kind, Qt::LeftButton, {}, QPoint(int(kind->width() * 0.52), kind->height() / 2));
    EXPECT_TRUE(model->statsChartMoney());
    page.sync();
    EXPECT_TRUE(page.chart()->showMoney());
    EXPECT_EQ(page.chart()->bars().size(), 7u);

    // A client row opens the Clients page on that client.
    auto* client = qobject_cast<PaintArea*>(page.findPart("client-" + QString::number(model->stats()->clients[0].id)));
    ASSERT_NE(client, nullptr);
    // Read before the click, which moves the model to another section.
    const qint64 id = model->stats()->clients[0].id;
    client->click();
    EXPECT_EQ(model->section(), AppSection::clients);
    EXPECT_EQ(model->clientSel(), id);
}

TEST_F(StatsPageTest, ProjectPageTakesTheWholeArea) {
    fill();
    model->setSection(AppSection::stats);
    // The section is set first, so the constructor already finds a snapshot and builds the rows;
    // the click below needs no sync() before it.
    StatsPage page(model.get());
    page.projectRows()[0]->click();
    QApplication::processEvents();
    page.sync();
    ASSERT_TRUE(model->statsProject().has_value());
    // isHidden() is used because the parent page is never shown: isVisible() would be false in
    // either case and tell nothing.
    EXPECT_FALSE(page.projectPage()->isHidden());
    model->closeStatsProject();
    page.sync();
    EXPECT_TRUE(page.projectPage()->isHidden());
}

TEST_F(StatsPageTest, Screenshots) {
    fill();
    model->setSection(AppSection::stats);
    for (bool dark : {true, false}) {
        Theme::ScopedAppearance appearance(dark);
        const QString name = dark ? QStringLiteral("dark") : QStringLiteral("light");
        // The previous pass leaves the model on the week, so each appearance has to start from the
        // month again.
        model->setStats(StatsMode::month, 0);
        // The page on the window's background, as the main window shows it.
        QWidget host;
        QPalette pal = host.palette();
        // The colour is read while the scoped appearance is in force, so it belongs to the theme
        // being drawn.
        pal.setColor(QPalette::Window, Theme::bg());
        host.setPalette(pal);
        host.setAutoFillBackground(true);
        auto* page = new StatsPage(model.get(), &host);
        // A 16 pt margin on each side of the 900 by 1700 host. The host owns the page and deletes
        // it at the end of the pass.
        page->setGeometry(16, 16, 868, 1668);
        host.resize(900, 1700);
        page->toggleWaiting();
        host.show();
        QApplication::processEvents();
        // save() returns false when the file can't be written, so the test fails when no picture
        // is produced.
        EXPECT_TRUE(host.grab().save(artifacts() + "/stats-month-" + name + ".png"));
        model->setStats(StatsMode::week, 0);
        model->setStatsChartMoney(true);
        QApplication::processEvents();
        page->sync();
        // The second round handles what the first one posts, such as layout requests, so that the
        // picture shows the final arrangement.
        QApplication::processEvents();
        QApplication::processEvents();
        EXPECT_TRUE(host.grab().save(artifacts() + "/stats-week-" + name + ".png"));
        model->setStatsChartMoney(false);
    }
}

// The page keeps its widgets while the model's refreshes bring new figures: rows keep their
// hover, rows that went are deleted and new ones made, and a click whose press and release
// straddle a refresh lands.
class StatsPageLive : public StatsPageTest {
protected:
    // The store is filled and the section chosen before the page is built, so it starts with its
    // rows. It must also be shown, because a hidden page holds back the refreshes these tests are
    // about.
    void SetUp() override {
        StatsPageTest::SetUp();
        fill();
        model->setSection(AppSection::stats);
        page = std::make_unique<StatsPage>(model.get());
        page->resize(900, 1700);
        page->show();
        settle();
    }
    // The page works on the model through a plain pointer, so it has to go before the base fixture
    // is torn down.
    void TearDown() override {
        page.reset();
        StatsPageTest::TearDown();
    }
    // The model's unforced refresh 15 s later, after the tracker counted on.
    void refreshLater(const QString& project, double secs) {
        // The new segment ends a minute before the present time: 1200 s start 1260 s back. It is
        // thus wholly in the past and counts in full.
        seg(project, Category::editing, clock - secs - 60, secs);
        clock += 15;
        model->refreshInsights(false);
        settle();
    }
    // Returns null when the project has no row. The tests compare the pointers before and after a
    // refresh to tell a kept row from a new one with the same name.
    ProjectStatRow* row(const QString& name) const {
        for (ProjectStatRow* r : page->projectRows())
            if (r->project().name == name) return r;
        return nullptr;
    }
    std::unique_ptr<StatsPage> page;
};

TEST_F(StatsPageLive, RowsAndCardsKeepTheirWidgetsAcrossRefreshes) {
    // Both lists are opened, so the waiting entries exist and a project is found even if its rank
    // is past the fifth.
    page->toggleWaiting();
    page->toggleAllProjects();
    ProjectStatRow* harbour = row("Harbour Film");
    ASSERT_TRUE(harbour);
    // The hover is sent straight to the row, independent of where the real pointer is. A row made
    // anew would not have received it, so hovering() also tells whether the widget was kept.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(harbour, &enter);
    ASSERT_TRUE(harbour->hovering());
    const QString before = harbour->totalText();
    QWidget* client = page->findPart("client-" + QString::number(model->stats()->clients[0].id));
    QWidget* waiting = page->findPart("waiting-Night Ride");
    QWidget* chart = page->chart();
    ASSERT_TRUE(client && waiting && chart);
    // The total count catches widgets added or left behind anywhere on the page, not only among
    // the parts compared by pointer.
    const auto widgets = page->findChildren<QWidget*>().size();

    refreshLater("Harbour Film", 1200);
    EXPECT_EQ(row("Harbour Film"), harbour);
    EXPECT_TRUE(harbour->hovering());
    EXPECT_NE(harbour->totalText(), before);
    for (const ProjectStat& p : model->stats()->projects)
        if (p.name == "Harbour Film") EXPECT_EQ(harbour->totalText(), fmtHM(p.total));
    EXPECT_EQ(page->findPart("client-" + QString::number(model->stats()->clients[0].id)), client);
    EXPECT_EQ(page->findPart("waiting-Night Ride"), waiting);
    EXPECT_EQ(page->chart(), chart);
    EXPECT_EQ(page->chart()->bars(), model->stats()->chart);
    EXPECT_EQ(page->findChildren<QWidget*>().size(), widgets);

    // A new project earning the most gets a row at the top; the others move down a rank.
    const int rank = harbour->mark().toInt();
    // A mark of "done" or "live" converts to 0, so this makes sure the row has a numeric rank
    // before the later comparison with rank + 1.
    ASSERT_GT(rank, 0);
    store->createProject("Late Addition", std::nullopt);
    store->setBudget("Late Addition", 0, 500, 0);
    // Thirty hours at a budget figure of 500, against 50 to 110 for the projects in fill(), put
    // this project first.
    refreshLater("Late Addition", 30 * 3600);
    const std::vector<ProjectStat>& projects = model->stats()->projects;
    ASSERT_EQ(page->projectRows().size(), projects.size());
    EXPECT_EQ(projects[0].name, "Late Addition");
    for (size_t i = 0; i < projects.size(); ++i) {
        const ProjectStat& p = projects[i];
        EXPECT_EQ(page->projectRows()[i]->project().name, p.name) << i;
        // A finished project keeps its place in the numbering although "done" hides the number: if
        // the second row is done, the third still shows 3.
        EXPECT_EQ(page->projectRows()[i]->mark(), p.completedAt ? "done" : QString::number(i + 1)) << i;
    }
    EXPECT_EQ(row("Harbour Film"), harbour);
    EXPECT_EQ(harbour->mark().toInt(), rank + 1);

    // Last week had three of them: the other rows go, Harbour Film's stays.
    page->modeSwitch()->pick(0);
    page->stepBack();
    settle();
    const std::vector<ProjectStat>& week = model->stats()->projects;
    ASSERT_EQ(week.size(), 3u);
    // Counts the row widgets that still exist, not those the page lists, so a row dropped from the
    // list but never deleted would be noticed.
    EXPECT_EQ(page->findChildren<ProjectStatRow*>().size(), 3u);
    EXPECT_EQ(page->projectRows().size(), 3u);
    EXPECT_EQ(row("Harbour Film"), harbour);
}

// Hidden, the page leaves the 15-s rebuild alone; it shows the figures of now as it shows.
TEST_F(StatsPageLive, TheRebuildRestsWhileThePageIsHidden) {
    // The time of the last rebuild. If it is unchanged, no rebuild took place, which equal totals
    // alone would not prove.
    const double shownAt = model->insightsAt;
    const double before = model->stats()->allSeconds;
    page->hide();
    refreshLater("Harbour Film", 1200);
    // Well past the 15 s after which a visible page's figures are rebuilt, so only being hidden
    // can hold the rebuild back.
    clock += 60;
    model->refreshInsights(false);
    EXPECT_EQ(model->insightsAt, shownAt);
    EXPECT_EQ(model->stats()->allSeconds, before);

    page->show();
    settle();
    // Showing the page is enough to bring in the 1200 s tracked meanwhile; no further refresh is
    // asked for.
    EXPECT_EQ(model->stats()->allSeconds, before + 1200);
    for (const ProjectStat& p : model->stats()->projects)
        if (p.name == "Harbour Film") {
            ASSERT_TRUE(row("Harbour Film"));
            EXPECT_EQ(row("Harbour Film")->totalText(), fmtHM(p.total));
        }

    // On screen again, the rebuild follows the clock as before.
    seg("Harbour Film", Category::editing, clock - 600, 300);
    clock += 15;
    model->refreshInsights(false);
    EXPECT_EQ(model->stats()->allSeconds, before + 1500);
}

// Behind an open project's page the statistics wait; closing the page shows them as of now.
TEST_F(StatsPageLive, AnOpenProjectPageHoldsTheRebuildUntilItCloses) {
    model->openStatsProject("Harbour Film");
    settle();
    ASSERT_TRUE(model->statsProject().has_value());
    // Taken once the project is open, so that a rebuild during the opening is not mistaken for one
    // while the page is covered.
    const double before = model->stats()->allSeconds;
    const double at = model->insightsAt;
    refreshLater("Night Ride", 900);
    EXPECT_EQ(model->insightsAt, at);
    EXPECT_EQ(model->stats()->allSeconds, before);

    // Leaving through the project page's own way back must both hide it and add the 900 s tracked
    // behind it.
    page->projectPage()->goBack();
    settle();
    EXPECT_TRUE(page->projectPage()->isHidden());
    EXPECT_EQ(model->stats()->allSeconds, before + 900);
    ASSERT_TRUE(row("Night Ride"));
    for (const ProjectStat& p : model->stats()->projects)
        if (p.name == "Night Ride") EXPECT_EQ(row("Night Ride")->totalText(), fmtHM(p.total));
}

TEST_F(StatsPageLive, AClickAcrossARefreshLands) {
    ProjectStatRow* target = row("Night Ride");
    ASSERT_TRUE(target);
    // The mouse events go to the window, so Qt itself picks the receiver. The release goes to the
    // widget that took the press, and if the refresh had replaced that row the click would be
    // lost.
    QWindow* window = page->windowHandle();
    ASSERT_TRUE(window);
    const QPoint at = target->mapTo(page.get(), target->rect().center());
    QTest::mousePress(window, Qt::LeftButton, {}, at);
    refreshLater("Night Ride", 900);
    EXPECT_EQ(row("Night Ride"), target);
    // The position is worked out again, since the refresh may have changed the ranking and moved
    // the row.
    QTest::mouseRelease(window, Qt::LeftButton, {}, target->mapTo(page.get(), target->rect().center()));
    EXPECT_EQ(model->statsProjectName(), QString("Night Ride"));

    // A client row, the same way.
    model->closeStatsProject();
    settle();
    const qint64 id = model->stats()->clients[0].id;
    QWidget* client = page->findPart("client-" + QString::number(id));
    ASSERT_TRUE(client);
    QTest::mousePress(window, Qt::LeftButton, {}, client->mapTo(page.get(), client->rect().center()));
    refreshLater("Harbour Film", 600);
    QTest::mouseRelease(window, Qt::LeftButton, {}, client->mapTo(page.get(), client->rect().center()));
    EXPECT_EQ(model->section(), AppSection::clients);
    EXPECT_EQ(model->clientSel(), id);
}

// The page's motion, each run to its end: the period changes cross-fade for 0.2 s, the
// waiting list comes and goes with the soft reveal, the projects past the fifth in 0.25 s.
class StatsMotion : public StatsPageLive {
protected:
    void SetUp() override {
        StatsPageLive::SetUp();
        // Motion is switched on only after the page has been built and settled, so no opening
        // animation mixes with those under test. TearDown() switches it off first, because the
        // setting is shared beyond this fixture.
        Animations::setEnabled(true);
    }
    void TearDown() override {
        Animations::setEnabled(false);
        StatsPageLive::TearDown();
    }
    // As a member it is in place before SetUp() runs and lasts until after TearDown(). It concerns
    // animations only; the inherited clock is the time the statistics go by.
    HeldAnimationClock clock_;
};

TEST_F(StatsMotion, PeriodChangesCrossFade) {
    // Each step starts where the one before it ended, so the order matters: the offsets go -1, -2,
    // -1, 0, and the last two steps change the mode.
    struct Step {
        const char* what;
        std::function<void(StatsPage&)> act;
        StatsMode mode;
        int offset;
    };
    const std::vector<Step> steps{
        {"previous", [](StatsPage& p) { p.stepBack(); }, StatsMode::month, -1},
        {"previous again", [](StatsPage& p) { p.stepBack(); }, StatsMode::month, -2},
        {"next", [](StatsPage& p) { p.stepForward(); }, StatsMode::month, -1},
        {"now", [](StatsPage& p) { p.goToNow(); }, StatsMode::month, 0},
        {"week", [](StatsPage& p) { p.modeSwitch()->pick(0); }, StatsMode::week, 0},
        {"month", [](StatsPage& p) { p.modeSwitch()->pick(1); }, StatsMode::month, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act(*page);
        settle();
        EXPECT_EQ(model->statsMode(), step.mode);
        EXPECT_EQ(model->statsOffset(), step.offset);
        auto* fade = page->findChild<QWidget*>("periodFade");
        ASSERT_TRUE(fade);
        EXPECT_TRUE(fade->testAttribute(Qt::WA_TransparentForMouseEvents));  // clicks reach the new period
        EXPECT_EQ(running(fade), std::vector<int>{200});
        // Under the fading picture the new period already shows.
        EXPECT_EQ(qobject_cast<KitLabel*>(page->periodRow()->findChildren<KitLabel*>()[0])->text(),
                  model->stats()->title);
        runToEnd(page.get());
        EXPECT_FALSE(page->findChild<QWidget*>("periodFade"));
        // "Now" and "Next" make sense only in a past period, so both follow from a negative
        // offset.
        EXPECT_EQ(page->findPart("nowButton") != nullptr, step.offset < 0);
        EXPECT_EQ(page->nextEnabled(), step.offset < 0);
    }
}

TEST_F(StatsMotion, WaitingListAndMoreProjectsReveal) {
    page->toggleWaiting();
    SoftReveal* list = page->waitingReveal();
    // shown() gives the state being moved to, so it is true at once while progress() is still on
    // its way to 1.
    EXPECT_TRUE(list->shown());
    EXPECT_LT(list->progress(), 1.0);
    EXPECT_EQ(running(list), std::vector<int>{200});
    runToEnd(page.get());
    EXPECT_EQ(list->progress(), 1.0);
    EXPECT_TRUE(page->findPart("waitingList"));
    EXPECT_TRUE(page->findPart("waiting-Night Ride"));
    page->toggleWaiting();
    runToEnd(page.get());
    // The reveal itself stays and can be asked again after closing; only its contents are gone
    // from the page.
    EXPECT_FALSE(list->isVisible());
    EXPECT_FALSE(page->findPart("waitingList"));

    page->toggleAllProjects();
    SoftReveal* more = page->moreReveal();
    EXPECT_EQ(running(more), std::vector<int>{250});
    // The button's text changes as the reveal starts, not when it ends.
    EXPECT_EQ(labelTexts(page->findPart("showMore")), QStringList{"Show less"});
    runToEnd(page.get());
    EXPECT_EQ(more->progress(), 1.0);
    EXPECT_EQ(page->projectRows().size(), 7u);
    page->toggleAllProjects();
    // Folding back takes the same 250 ms, and the row count is checked only after it has run to
    // its end.
    EXPECT_EQ(running(more), std::vector<int>{250});
    runToEnd(page.get());
    EXPECT_FALSE(more->isVisible());
    EXPECT_EQ(page->projectRows().size(), 5u);
    EXPECT_EQ(labelTexts(page->findPart("showMore")), QStringList{"+ 2 more"});
}
