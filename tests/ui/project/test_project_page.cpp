// The project page on a real store: every figure against the store's cost model and its
// CSV export, the invoice card's copied texts, the work calendar and the head card.

#include "project_fixture.h"
#include "held_animations.h"

#include "foundation/durations.h"
#include "foundation/money.h"
#include "foundation/theme.h"
#include "store/extras.h"
#include "ui/kit/animations.h"
#include "ui/kit/cross_fade.h"
#include "ui/kit/billing_trail.h"
#include "ui/kit/kit_label.h"
#include "ui/kit/pause_button.h"
#include "ui/kit/stat_card.h"
#include "ui/project/invoice_card.h"
#include "ui/project/phase_chips.h"
#include "ui/project/project_head_card.h"
#include "ui/project/project_numbers.h"
#include "ui/project/project_page.h"
#include "ui/project/total_to_charge_card.h"
#include "ui/project/week_grid.h"
#include "ui/project/work_calendar_card.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

namespace {

QString csvDecimal(double x) {
    return QString::asprintf("%.2f", x).replace(QLatin1Char('.'), QLatin1Char(','));
}

// A row of the CSV's cost table ("Pre-production", "Extras", "Total to charge", …): its
// quoted and its billed amount.
std::pair<QString, QString> csvCost(const QString& csv, const QString& name) {
    bool inTable = false;
    for (const QString& line : csv.split(QLatin1Char('\n'))) {
        if (line.startsWith(QStringLiteral("Phase;Quoted;"))) inTable = true;
        if (!inTable || !line.startsWith(name + QLatin1Char(';'))) continue;
        const QStringList f = line.trimmed().split(QLatin1Char(';'));
        return {f.value(6), f.value(7)};
    }
    return {};
}

}  // namespace

class ProjectPageTest : public ProjectFixture {};

TEST_F(ProjectPageTest, EveryMoneyFigureIsTheStoreCostModelAndTheCsv) {
    buildHarbour();
    open(harbour);
    ProjectPage page(model.get());
    ASSERT_EQ(page.project(), harbour);

    const ProjectCost cost = storeCost(harbour);
    const StatsProjectData& d = *model->statsProject();
    EXPECT_EQ(d.cost.lines, cost.lines);
    EXPECT_DOUBLE_EQ(d.cost.totalToCharge(), cost.totalToCharge());
    EXPECT_DOUBLE_EQ(cost.extras, 194.5);

    // The CSV of the same project: every phase, the extras and the total.
    const QString csv = store->csv(harbour);
    const auto [csvQuoted, csvTotal] = csvCost(csv, QStringLiteral("Total to charge"));
    EXPECT_EQ(csvTotal, csvDecimal(cost.totalToCharge()));
    EXPECT_EQ(csvQuoted, csvDecimal(cost.quotedMoney()));
    EXPECT_EQ(csvCost(csv, QStringLiteral("Extras")).second, csvDecimal(cost.extras));

    // Head card: the money tile is the total to charge.
    ProjectHeadCard* head = page.headCard();
    EXPECT_EQ(head->moneyTile()->valueLabel()->text(), money(cost.totalToCharge()));
    EXPECT_EQ(head->moneyTile()->chip(), QStringLiteral("+ ") + money(194.5) + QStringLiteral(" extras"));
    EXPECT_EQ(head->moneyTile()->noteLabel()->text(),
              QStringLiteral("of ") + money(cost.quotedMoney()) + QStringLiteral(" quoted"));

    // Total to charge card.
    TotalToChargeCard* total = page.totalCard();
    EXPECT_EQ(total->totalText(), money(cost.totalToCharge()));
    EXPECT_EQ(total->timeText(), money(cost.usedMoney()));
    EXPECT_EQ(total->extrasLabel(), QStringLiteral("Extras · 4 items"));
    EXPECT_EQ(total->extrasText(), money(194.5));
    EXPECT_EQ(total->quoteRight(), money(cost.balance()) + QStringLiteral(" left"));

    // Invoice card: its lines add up to the total it shows, which is the cost model's.
    InvoiceCard* invoice = page.invoiceCard();
    ASSERT_NE(invoice, nullptr);
    EXPECT_DOUBLE_EQ(invoice->total(), cost.totalToCharge());
    double sum = 0;
    for (const InvoiceLine& l : invoice->lines()) sum += l.amount;
    EXPECT_NEAR(sum, cost.totalToCharge(), 1e-9);
    for (const PhaseLine& l : cost.lines) {
        const auto line = std::find_if(invoice->lines().begin(), invoice->lines().end(),
                                       [&](const InvoiceLine& i) { return i.name == l.name; });
        ASSERT_NE(line, invoice->lines().end()) << l.name.toStdString();
        EXPECT_EQ(plainNumber(line->amount, 2), csvCost(csv, l.name).second) << l.name.toStdString();
        EXPECT_EQ(csvCost(csv, l.name).second, csvDecimal(l.usedMoney()));
    }

    // Numbers: one cost row per phase with its money, one per extra.
    QStringList expected;
    for (const PhaseLine& l : cost.lines)
        expected << l.name + QLatin1Char('|') + money(l.usedMoney()) + QLatin1Char('|') +
                        (l.isRounded() ? l.billedText() : QString());
    // The extras newest first, as the model lists them.
    expected << QStringLiteral("Gear rental|") + money(150) + QLatin1Char('|')
             << QStringLiteral("Driving|") + money(12) + QLatin1Char('|')
             << QStringLiteral("Parking|") + money(8.5) + QLatin1Char('|')
             << QStringLiteral("Driving|") + money(24) + QLatin1Char('|');
    EXPECT_EQ(page.numbers()->costRows(), expected);
    EXPECT_FALSE(page.numbers()->showsExtrasHint());

    // Phase chips: two billed shoot days and three hours of pre-production.
    EXPECT_EQ(head->chips()->texts(),
              (QStringList{QStringLiteral("Filming 2 days"), QStringLiteral("Pre-production 3h 00m")}));
}

TEST_F(ProjectPageTest, InvoiceLinesCopyByteForByte) {
    buildHarbour();
    open(harbour);
    ProjectPage page(model.get());
    InvoiceCard* invoice = page.invoiceCard();
    ASSERT_NE(invoice, nullptr);

    // Post-production: 4h 10m tracked, billed in 15-minute steps as 4.25 h at 80.
    const QString all = QStringLiteral(
        "Pre-production\t3\t50,00\t150,00\n"
        "Filming\t2\t600,00\t1200,00\n"
        "Post-production\t4,25\t80,00\t340,00\n"
        "Driving\t120\t0,30\t36,00\n"
        "Parking\t1\t\t8,50\n"
        "Gear rental\t1\t\t150,00\n"
        "Total\t\t\t1884,50");
    EXPECT_EQ(invoice->copyText(QStringLiteral("all")), all);
    invoice->copy(QStringLiteral("all"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), all);

    invoice->copy(QStringLiteral("phase-Post-production-qty"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("4,25"));
    invoice->copy(QStringLiteral("extra-parking"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Parking\t1\t\t8,50"));
    invoice->copy(QStringLiteral("total"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("1884,50"));
    // A line without a rate has no rate cell to click.
    EXPECT_EQ(invoice->target(QStringLiteral("extra-parking-rate")), nullptr);
    EXPECT_NE(invoice->target(QStringLiteral("phase-Filming-rate")), nullptr);

    const InvoiceLine& post = invoice->lines()[2];
    EXPECT_EQ(post.detail, QStringLiteral("tracked 4h 10m · rounded up"));
    EXPECT_EQ(post.rateText, exactMoney(80));
}

TEST_F(ProjectPageTest, CopyConfirmationMovesAndEachDelayClearsOnlyItsOwn) {
    buildHarbour();
    open(harbour);
    ProjectPage page(model.get());
    InvoiceCard* invoice = page.invoiceCard();
    std::vector<std::function<void()>> later;
    invoice->setScheduler([&](double secs, std::function<void()> work) {
        EXPECT_DOUBLE_EQ(secs, 1.4);
        later.push_back(std::move(work));
    });
    invoice->copy(QStringLiteral("phase-Filming-qty"));
    invoice->copy(QStringLiteral("phase-Filming-rate"));
    EXPECT_EQ(invoice->copied(), QStringLiteral("phase-Filming-rate"));
    later[0]();  // the quantity's reset finds another target confirming
    EXPECT_EQ(invoice->copied(), QStringLiteral("phase-Filming-rate"));
    later[1]();
    EXPECT_FALSE(invoice->copied().has_value());

    // The whole-line button shows while hovered or confirming, and stays after the
    // pointer left while its check shows.
    const QString line = QStringLiteral("phase-Filming");
    EXPECT_FALSE(invoice->lineButtonShown(line));
    invoice->setHovered(line, true);
    invoice->setHovered(QStringLiteral("phase-Post-production"), true);
    invoice->setHovered(line, false);  // the row left after the next was entered
    EXPECT_EQ(invoice->hovered(), QStringLiteral("phase-Post-production"));
    invoice->copy(line);
    invoice->setHovered(QStringLiteral("phase-Post-production"), false);
    EXPECT_TRUE(invoice->lineButtonShown(line));
    EXPECT_EQ(InvoiceCard::allText({}, 12), QStringLiteral("\nTotal\t\t\t12,00"));
}

// The confirmation eases in over 0.12 s; when another target takes it over, the first eases
// back from where it stood, and the last one eases out over 0.2 s when its time is up.
TEST_F(ProjectPageTest, CopyConfirmationEasesInAndOut) {
    buildHarbour();
    open(harbour);
    ProjectPage page(model.get());
    InvoiceCard* invoice = page.invoiceCard();
    std::vector<std::function<void()>> later;
    invoice->setScheduler([&](double, std::function<void()> work) { later.push_back(std::move(work)); });
    Animations::setEnabled(true);
    HeldAnimationClock clock;
    const QString qty = QStringLiteral("phase-Filming-qty"), rate = QStringLiteral("phase-Filming-rate");
    auto running = [&] {
        std::vector<int> durations;
        for (QVariantAnimation* a : invoice->findChildren<QVariantAnimation*>())
            if (a->state() == QAbstractAnimation::Running) durations.push_back(a->duration());
        return durations;
    };
    invoice->copy(qty);
    EXPECT_EQ(invoice->confirmation(qty), 0);
    EXPECT_EQ(running(), std::vector<int>{120});
    runToEnd(invoice);
    EXPECT_EQ(invoice->confirmation(qty), 1);
    invoice->copy(rate);
    EXPECT_EQ(invoice->confirmation(qty), 1);  // eases back from fully confirmed
    EXPECT_EQ(invoice->confirmation(rate), 0);
    runToEnd(invoice);
    EXPECT_EQ(invoice->confirmation(qty), 0);
    EXPECT_EQ(invoice->confirmation(rate), 1);
    later[1]();
    EXPECT_FALSE(invoice->copied().has_value());
    EXPECT_EQ(invoice->confirmation(rate), 1);
    EXPECT_EQ(running(), std::vector<int>{200});
    runToEnd(invoice);
    EXPECT_EQ(invoice->confirmation(rate), 0);
    Animations::setEnabled(false);
}

TEST_F(ProjectPageTest, InvoiceCardOnlyWithMoneyOrExtras) {
    seg(QStringLiteral("Plain"), Category::editing, at(2026, 3, 17, 9), 3600);
    open(QStringLiteral("Plain"));
    ProjectPage page(model.get());
    EXPECT_EQ(page.invoiceCard(), nullptr);

    extraProject = QStringLiteral("Plain");
    extra(ExtraKind::parking, at(2026, 3, 17, 12), QString(), 6, 0, 0, false);
    model->refresh();
    page.sync();
    ASSERT_NE(page.invoiceCard(), nullptr);
    // The untariffed hour of post-production is a line too, worth nothing.
    ASSERT_EQ(page.invoiceCard()->lines().size(), 2u);
    EXPECT_DOUBLE_EQ(page.invoiceCard()->lines()[0].amount, 0);
    EXPECT_DOUBLE_EQ(page.invoiceCard()->total(), 6);
}

// A retainer client's projects earn nothing per hour: the page prices them as the
// model's records say, with the cost model, and offers no invoice.
TEST_F(ProjectPageTest, RetainerProjectFollowsTheModelsRecords) {
    buildRetainer();
    open(retainerProject);
    ProjectPage page(model.get());
    const StatsProjectData& d = *model->statsProject();
    const ProjectCost cost(model->projectInfos().at(retainerProject),
                           store->projectTotals(retainerProject, 0, clock + 1),
                           store->projectFilmDays(retainerProject));
    EXPECT_EQ(d.cost, cost);
    EXPECT_FALSE(d.cost.hasMoney());
    EXPECT_EQ(page.invoiceCard(), nullptr);
    EXPECT_EQ(page.headCard()->moneyTile()->valueLabel()->text(), QStringLiteral("\u2013"));
    EXPECT_EQ(page.totalCard()->totalText(), money(0));
    EXPECT_EQ(page.headCard()->subLine()->text(), QStringLiteral("No revisions yet · 17 Mar · 1 day worked"));
}

TEST_F(ProjectPageTest, HeadCardStates) {
    buildHarbour();
    open(harbour);
    ProjectPage page(model.get());
    ProjectHeadCard* head = page.headCard();

    // Idle with a quote.
    const ProjectCost cost = storeCost(harbour);
    const double fraction = cost.usedMoney() / cost.quotedMoney();
    EXPECT_EQ(head->figures().pillText, QStringLiteral("Not open in Resolve"));
    EXPECT_EQ(head->figures().percentText, QString::number(qRound(fraction * 100)) + QLatin1Char('%'));
    EXPECT_EQ(head->bigFigure()->text(), QStringLiteral("4h 10m"));
    EXPECT_EQ(head->statusLine()->text(),
              QStringLiteral("Last worked Yesterday 12:00")
                  .replace("Yesterday 12:00", lastEditedText(at(2026, 3, 16, 12), clock)));
    EXPECT_EQ(head->hintLine()->text(), QStringLiteral("At ") + money(80) + QStringLiteral("/h"));
    EXPECT_EQ(head->subLine()->text(), QStringLiteral("R1 · Client notes · 2 Mar – 16 Mar · 7 days worked"));
    EXPECT_EQ(head->totalTile()->valueLabel()->text(), QStringLiteral("25h 10m"));
    EXPECT_EQ(head->totalTile()->noteLabel()->text(), QStringLiteral("4h 10m in post"));
    EXPECT_EQ(head->trail(), nullptr);

    // Live: the timer and the pause button.
    goLive(harbour);
    model->refresh();
    page.sync();
    EXPECT_EQ(head->figures().state, HeadFigures::State::live);
    EXPECT_NE(qobject_cast<PauseButton*>(head->ringContent()), nullptr);
    EXPECT_EQ(head->bigFigure()->text(), model->timerText());

    // Completed and still live: the completed look, the check reopens.
    model->setCompleted(harbour, true);
    model->refresh();
    page.sync();
    EXPECT_EQ(head->figures().pillText, QStringLiteral("COMPLETED"));
    EXPECT_EQ(head->figures().ringFraction, 1.0);
    EXPECT_NE(qobject_cast<DoneButton*>(head->ringContent()), nullptr);
    EXPECT_EQ(head->bigFigure()->text(), QStringLiteral("4h 10m"));
    EXPECT_EQ(head->hintLine()->text(),
              QStringLiteral("Not counted while completed · click the check to reopen"));
    ASSERT_NE(head->trail(), nullptr);
    head->reopen();
    EXPECT_FALSE(store->allProjectInfo().at(harbour).completedAt.has_value());

    // The More menu is the project's menu with its add submenu and without "Open in Stats".
    QStringList titles;
    for (const MenuEntry& e : head->moreMenu())
        if (e.title) titles << *e.title;
    EXPECT_FALSE(titles.contains(QStringLiteral("Open in Stats")));
    EXPECT_TRUE(titles.contains(QStringLiteral("Add")));
}

TEST_F(ProjectPageTest, WorkCalendarWeekDrawsEachDaysPartOfAMondayMidnightSegment) {
    buildHarbour();
    open(harbour);
    ProjectPage page(model.get());
    WorkCalendarCard* cal = page.workCalendar();
    cal->setWeek(true);
    EXPECT_EQ(Settings::shared().workCalendarMode(), QStringLiteral("week"));
    EXPECT_DOUBLE_EQ(cal->shownWeekStart(), at(2026, 3, 16));
    // Sunday 23:30 to Monday 00:30: half an hour in each week.
    EXPECT_EQ(cal->weekTotalText(), QStringLiteral("30m"));
    WeekGrid* grid = cal->weekGrid();
    ASSERT_NE(grid, nullptr);
    // Monday's column draws the half hour after midnight that its header counts, from the top
    // of a grid that now starts at 00:00.
    ASSERT_EQ(grid->columnSegments(0).size(), 1u);
    EXPECT_DOUBLE_EQ(grid->columnSegments(0)[0].start, at(2026, 3, 16));
    EXPECT_DOUBLE_EQ(grid->columnSegments(0)[0].end, at(2026, 3, 16, 0, 30));
    EXPECT_EQ(grid->hourRange(), std::make_pair(0, 18));
    EXPECT_EQ(grid->headTotal(0), QStringLiteral("30m"));
    grid->resize(grid->sizeHint());
    const QRectF monday = grid->blockRect(0, grid->columnSegments(0)[0]);
    EXPECT_DOUBLE_EQ(monday.height(), 11);  // half a 22-point hour row
    EXPECT_LE(monday.bottom(), grid->sizeHint().height());
    cal->stepBack();
    // Sunday's column draws its own half hour up to midnight, and the rows reach 23:00.
    WeekGrid* before = cal->weekGrid();
    EXPECT_EQ(cal->weekTotalText(), QStringLiteral("3h 40m"));
    ASSERT_EQ(before->columnSegments(6).size(), 1u);
    EXPECT_DOUBLE_EQ(before->columnSegments(6)[0].start, at(2026, 3, 15, 23, 30));
    EXPECT_DOUBLE_EQ(before->columnSegments(6)[0].end, at(2026, 3, 16));
    EXPECT_EQ(before->hourRange().second, 23);
    EXPECT_EQ(before->headTotal(6), QStringLiteral("30m"));
    before->resize(before->sizeHint());
    const QRectF sunday = before->blockRect(6, before->columnSegments(6)[0]);
    EXPECT_DOUBLE_EQ(sunday.height(), 11);
    EXPECT_LE(sunday.bottom(), before->sizeHint().height() + 0.001);

    // More time in the shown week: the same grid takes the new figures.
    WeekGrid* shown = cal->weekGrid();
    seg(harbour, Category::editing, at(2026, 3, 11, 16), 3600);
    model->refresh();
    page.sync();
    EXPECT_EQ(cal->weekGrid(), shown);
    EXPECT_EQ(cal->weekTotalText(), QStringLiteral("4h 40m"));
    EXPECT_EQ(shown->headTotal(2), QStringLiteral("1h 00m"));
}

// A segment across the night of the change to summer time: Saturday's column draws its hour
// up to midnight, Sunday's the 2 h 30 min of elapsed time from midnight to 03:30.
TEST_F(ProjectPageTest, WeekGridSplitsASegmentAcrossTheSpringForwardNight) {
    const QString p = QStringLiteral("Night Render");
    seg(p, Category::export_, at(2026, 3, 28, 23), 3.5 * 3600);  // Sat 23:00 to Sun 03:30
    clock = at(2026, 3, 29, 12);
    open(p);
    ProjectPage page(model.get());
    WorkCalendarCard* cal = page.workCalendar();
    cal->setWeek(true);
    WeekGrid* grid = cal->weekGrid();
    ASSERT_DOUBLE_EQ(grid->dayKey(5), at(2026, 3, 28));
    ASSERT_EQ(grid->columnSegments(5).size(), 1u);
    ASSERT_EQ(grid->columnSegments(6).size(), 1u);
    EXPECT_DOUBLE_EQ(grid->columnSegments(5)[0].seconds(), 3600);
    EXPECT_DOUBLE_EQ(grid->columnSegments(6)[0].start, at(2026, 3, 29));
    EXPECT_DOUBLE_EQ(grid->columnSegments(6)[0].end, at(2026, 3, 29, 3, 30));
    EXPECT_DOUBLE_EQ(grid->columnSegments(6)[0].seconds(), 2.5 * 3600);
    EXPECT_EQ(grid->hourRange(), std::make_pair(0, 23));
    EXPECT_EQ(grid->headTotal(5), QStringLiteral("1h 00m"));
    grid->resize(grid->sizeHint());
    const QRectF sunday = grid->blockRect(6, grid->columnSegments(6)[0]);
    const QRectF saturday = grid->blockRect(5, grid->columnSegments(5)[0]);
    EXPECT_DOUBLE_EQ(saturday.top() - sunday.top(), 23 * 22);  // Sunday's part starts at the top
    EXPECT_DOUBLE_EQ(saturday.height(), 22);
    EXPECT_DOUBLE_EQ(sunday.height(), 2.5 * 22);
    grid->resize(700, grid->sizeHint().height());
    for (bool dark : {true, false}) {
        Theme::ScopedAppearance appearance(dark);
        QImage image(grid->size() + QSize(24, 24), QImage::Format_ARGB32_Premultiplied);
        image.fill(Theme::panel());
        {
            QPainter painter(&image);
            grid->render(&painter, QPoint(12, 12), QRegion(), QWidget::DrawChildren);
        }
        EXPECT_TRUE(image.save(artifacts() + (dark ? QStringLiteral("/week-grid-spring-night-dark.png")
                                                   : QStringLiteral("/week-grid-spring-night-light.png"))));
    }
}

// The day of the change to summer time has 23 hours: the picked day's line ends at the
// next local midnight and takes nothing of the Monday after.
TEST_F(ProjectPageTest, PickedDayAcrossDaylightSavingEndsAtLocalMidnight) {
    const QString p = QStringLiteral("Spring Cut");
    seg(p, Category::editing, at(2026, 3, 29, 20), 3600);
    seg(p, Category::color, at(2026, 3, 30, 0, 30), 3600);
    clock = at(2026, 3, 31, 12);
    open(p);
    ProjectPage page(model.get());
    WorkCalendarCard* cal = page.workCalendar();
    cal->setWeek(true);
    EXPECT_DOUBLE_EQ(cal->shownWeekStart(), at(2026, 3, 30));
    cal->stepBack();
    WeekGrid* grid = cal->weekGrid();
    EXPECT_DOUBLE_EQ(grid->dayKey(6), at(2026, 3, 29));
    EXPECT_EQ(grid->headDay(6), QStringLiteral("Sun 29"));
    EXPECT_EQ(grid->headTotal(6), QStringLiteral("1h 00m"));
    grid->clickColumn(6);
    EXPECT_DOUBLE_EQ(cal->picked(), at(2026, 3, 29));
    EXPECT_EQ(cal->dayTasks(), QStringLiteral("Editing 1h 00m"));
    EXPECT_EQ(cal->dayTitle(), QStringLiteral("Sunday 29 March"));
    cal->weekGrid()->clickColumn(5);  // no work on the Saturday: the pick stays
    EXPECT_DOUBLE_EQ(cal->picked(), at(2026, 3, 29));

    // Switching views keeps the pick, stepping clears it; opening the day goes to the calendar.
    cal->setWeek(false);
    EXPECT_DOUBLE_EQ(cal->picked(), at(2026, 3, 29));
    cal->openInCalendar();
    EXPECT_EQ(model->section(), AppSection::calendar);
    EXPECT_DOUBLE_EQ(model->calSelected(), at(2026, 3, 29));
    EXPECT_EQ(model->calView(), CalView::day);
}

TEST_F(ProjectPageTest, WorkCalendarMonthsFoldingAndStepping) {
    buildHarbour();
    seg(harbour, Category::editing, at(2026, 1, 20, 10), 7200);
    open(harbour);
    ProjectPage page(model.get());
    WorkCalendarCard* cal = page.workCalendar();
    EXPECT_TRUE(cal->isOpen());
    EXPECT_EQ(cal->countText(), QStringLiteral("· 8 days"));
    EXPECT_EQ(cal->titleText(), QStringLiteral("February 2026   ·   March 2026"));
    EXPECT_TRUE(cal->canStepBack());
    EXPECT_FALSE(cal->canStepForward());
    WorkMonthGrid* march = cal->monthGrids().back();
    EXPECT_DOUBLE_EQ(march->cellSeconds(at(2026, 3, 9)), 2 * 3600 + 600);
    EXPECT_DOUBLE_EQ(march->cellSeconds(at(2026, 2, 23)), 0);  // a blank day of February
    march->clickCell(2, 0);                                    // Monday 9 March
    EXPECT_DOUBLE_EQ(cal->picked(), at(2026, 3, 9));
    cal->stepBack();
    EXPECT_DOUBLE_EQ(cal->picked(), 0);
    EXPECT_EQ(cal->titleText(), QStringLiteral("January 2026   ·   February 2026"));
    EXPECT_FALSE(cal->canStepBack());

    cal->toggleOpen();
    EXPECT_FALSE(Settings::shared().workCalendarOpen());
    EXPECT_FALSE(cal->showsCalendar());
    // A later page starts folded too.
    ProjectPage second(model.get());
    EXPECT_FALSE(second.workCalendar()->isOpen());
}

// Folding and unfolding fade the card's former look out over its new one in 0.2 s.
TEST_F(ProjectPageTest, WorkCalendarFoldsWithAFade) {
    buildHarbour();
    open(harbour);
    ProjectPage page(model.get());
    page.resize(900, 1400);
    page.show();
    QCoreApplication::processEvents();
    WorkCalendarCard* cal = page.workCalendar();
    Animations::setEnabled(true);
    HeldAnimationClock clock;
    for (const bool open : {false, true}) {
        SCOPED_TRACE(open);
        cal->toggleOpen();
        EXPECT_EQ(cal->isOpen(), open);
        const QList<CrossFadeGhost*> ghosts = page.findChildren<CrossFadeGhost*>();
        ASSERT_EQ(ghosts.size(), 1);
        EXPECT_EQ(ghosts[0]->opacity(), 1);
        std::vector<int> durations;
        for (QVariantAnimation* a : page.findChildren<QVariantAnimation*>())
            if (a->state() == QAbstractAnimation::Running) durations.push_back(a->duration());
        EXPECT_EQ(durations, (std::vector<int>{200, 200}));  // the old look out, the new one in
        runToEnd(&page);
        EXPECT_TRUE(page.findChildren<CrossFadeGhost*>().isEmpty());
        EXPECT_EQ(cal->graphicsEffect(), nullptr);
    }
    Animations::setEnabled(false);
}

TEST_F(ProjectPageTest, BackLinkNamesTheStatsPeriodAndCloses) {
    buildHarbour();
    open(harbour);
    ProjectPage page(model.get());
    // Opening the project shows the stats page, which builds its snapshot; without one the
    // link reads only "Stats".
    model->setStatsSnapshot(std::nullopt);
    page.sync();
    EXPECT_EQ(page.backText(), QStringLiteral("Stats"));
    StatsSnapshot snap;
    snap.title = QStringLiteral("March 2026");
    model->setStatsSnapshot(snap);
    page.sync();
    EXPECT_EQ(page.backText(), QStringLiteral("Stats · March 2026"));
    page.goBack();
    QApplication::processEvents();
    EXPECT_FALSE(model->statsProjectName().has_value());
    EXPECT_FALSE(page.project().has_value());
}

// Driving whose stored amounts the rate does not account for (two 40 km trips at 0.30 stored
// as 10 and 12, one km at 0.125 stored as 0.13): the card and its copied text carry the
// stored rates and amounts, every line multiplies out, and the lines bill every stored amount.
TEST_F(ProjectPageTest, DrivingLinesCopyStoredRatesThatMultiplyOut) {
    const QString p = QStringLiteral("Coast Run");
    store->registerProject(p);
    extraProject = p;
    extra(ExtraKind::driving, at(2026, 3, 4, 12), QString(), 10, 40, 0.30, false);
    extra(ExtraKind::driving, at(2026, 3, 5, 12), QString(), 12, 40, 0.30, false);
    extra(ExtraKind::driving, at(2026, 3, 6, 12), QString(), 0.13, 1, 0.125, false);
    open(p);
    ProjectPage page(model.get());
    InvoiceCard* invoice = page.invoiceCard();
    ASSERT_NE(invoice, nullptr);
    // The extras newest first, as the model lists them.
    EXPECT_EQ(invoice->copyText(QStringLiteral("all")), QStringLiteral("Driving\t1\t0,125\t0,13\n"
                                                                       "Driving\t40\t0,30\t12,00\n"
                                                                       "Driving\t40\t\t10,00\n"
                                                                       "Total\t\t\t22,13"));
    double billed = 0;
    for (const InvoiceLine& l : invoice->lines()) {
        billed += l.amount;
        EXPECT_EQ(invoice->copyText(l.id + QStringLiteral("-rate")), l.rateCopy);
    }
    EXPECT_NEAR(billed, 22.13, 1e-9);
    EXPECT_DOUBLE_EQ(invoice->total(), model->statsProject()->cost.totalToCharge());
    EXPECT_EQ(invoice->lines()[0].rateText, exactMoney(0.125, 3));
    for (bool dark : {true, false}) {
        Theme::ScopedAppearance appearance(dark);
        invoice->resize(invoice->sizeHint().expandedTo(QSize(640, 0)));
        QApplication::processEvents();
        EXPECT_TRUE(invoice->grab().save(artifacts() + QStringLiteral("/invoice-driving-") +
                                         (dark ? QStringLiteral("dark") : QStringLiteral("light")) +
                                         QStringLiteral(".png")));
    }
}

TEST_F(ProjectPageTest, Screenshots) {
    buildHarbour();
    open(harbour);
    model->setCompleted(harbour, true);
    store->setInvoiced(harbour, at(2026, 3, 17, 10));
    model->refresh();
    for (bool dark : {true, false}) {
        Theme::ScopedAppearance appearance(dark);
        ProjectPage page(model.get());
        page.resize(900, 1800);
        page.show();
        QApplication::processEvents();
        page.workCalendar()->pick(at(2026, 3, 9));
        QApplication::processEvents();
        const QString name = dark ? QStringLiteral("dark") : QStringLiteral("light");
        EXPECT_TRUE(
            page.grab().save(artifacts() + QStringLiteral("/project-page-") + name + QStringLiteral(".png")));
        page.workCalendar()->setWeek(true);
        page.workCalendar()->stepBack();
        QApplication::processEvents();
        EXPECT_TRUE(page.workCalendar()->grab().save(artifacts() + QStringLiteral("/work-week-") + name +
                                                     QStringLiteral(".png")));
        // The week after: Monday's half hour after midnight at the top.
        page.workCalendar()->stepForward();
        QApplication::processEvents();
        EXPECT_TRUE(page.workCalendar()->grab().save(artifacts() + QStringLiteral("/work-week-after-") + name +
                                                     QStringLiteral(".png")));
        page.workCalendar()->setWeek(false);
    }
}
