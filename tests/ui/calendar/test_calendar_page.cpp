// The calendar page's views, driven on a real store: tiles, the month grid's week totals,
// the header, the day details, the filter popover and the worked-days line; screenshots.

#include "calendar_fixture.h"
#include "held_animations.h"

#include "foundation/durations.h"
#include "foundation/theme.h"
#include "ui/kit/cross_fade.h"
#include "ui/calendar/cal_filter_button.h"
#include "ui/calendar/calendar_page.h"
#include "ui/calendar/day_details.h"
#include "ui/calendar/day_tile.h"
#include "ui/calendar/hour_grid.h"
#include "ui/calendar/month_grid.h"
#include "ui/calendar/short_hours.h"
#include "ui/calendar/symbol_button.h"
#include "ui/calendar/worked_line.h"
#include "ui/kit/app_segmented.h"
#include "ui/kit/header_button.h"
#include "ui/kit/kit_label.h"

#include <QAnimationDriver>
#include <QApplication>
#include <QDir>
#include <QGraphicsEffect>
#include <QImage>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QScopeGuard>
#include <QTest>
#include <QVariantAnimation>

namespace {
const QString promo = QStringLiteral("Promo");
const QString docu = QStringLiteral("Docu");

// Counts the paint events each watched widget receives.
class PaintCounter : public QObject {
public:
    void watch(QWidget* w) {
        w->installEventFilter(this);
        counts_[w] = 0;
    }
    int of(QWidget* w) const { return counts_.count(w) ? counts_.at(w) : 0; }
    void reset() {
        for (auto& [w, n] : counts_) n = 0;
    }
    std::map<QObject*, int> counts_;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++counts_[o];
        return false;
    }
};

// Collects what every widget of a page repaints, in the page's coordinates.
class PageRepaints : public QObject {
public:
    explicit PageRepaints(QWidget* page) : page_(page) { qApp->installEventFilter(this); }
    ~PageRepaints() override { qApp->removeEventFilter(this); }
    QRegion take() {
        QRegion r = region_;
        region_ = QRegion();
        layouts_ = 0;
        return r;
    }
    // The widgets that painted since the last take, by class.
    QStringList painters() const { return painters_; }
    // The layouts asked to run again since the last take.
    int layouts() const { return layouts_; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || (w != page_ && !page_->isAncestorOf(w))) return false;
        if (e->type() == QEvent::LayoutRequest) ++layouts_;
        if (e->type() != QEvent::Paint) return false;
        const QRegion r = static_cast<QPaintEvent*>(e)->region();
        region_ += r.translated(w->mapTo(page_, QPoint(0, 0)));
        painters_ << QString::fromLatin1(w->metaObject()->className());
        return false;
    }

private:
    QWidget* page_;
    QRegion region_;
    QStringList painters_;
    int layouts_ = 0;
};

QRegion around(const QRectF& r, int margin) { return r.toAlignedRect().adjusted(-margin, -margin, margin, margin); }

QString artifacts() {
    const QString dir = QStringLiteral(TARNVELLE_ARTIFACTS_DIR) + QStringLiteral("/calendar");
    QDir().mkpath(dir);
    return dir;
}
}  // namespace

class CalendarPageTest : public CalendarTest {
protected:
    void SetUp() override {
        CalendarTest::SetUp();
        store->setClock([this] { return clock; });
    }
    void TearDown() override {
        page.reset();
        CalendarTest::TearDown();
    }

    CalendarPage& show() {
        model->refresh();  // as opening the page does
        if (!page) {
            page = std::make_unique<CalendarPage>(model.get());
            page->resize(760, 900);
            page->show();
        }
        settle();
        return *page;
    }
    // Lets the page's coalesced sync run.
    void settle() {
        QApplication::processEvents();
        if (page) page->sync();
    }

    // The tracker counts: the open row grows by `step` seconds, `rounds` times, each round
    // followed by the refresh and the page's sync and repaint.
    void count(qint64 open, int rounds, double step) {
        for (int i = 0; i < rounds; ++i) {
            clock += step;
            store->updateEnd(open, clock);
            model->refresh();
            settle();
            QApplication::processEvents();
        }
    }

    void shoot(QWidget* w, const QString& name) {
        for (const bool dark : {true, false}) {
            Theme::ScopedAppearance scope(dark);
            page->update();
            QApplication::processEvents();
            const QString file = artifacts() + QLatin1Char('/') + name + (dark ? "-dark.png" : "-light.png");
            // On the window's background, with the margin the main window gives its pages.
            const int pad = 16;
            QImage image(w->size() + QSize(2 * pad, 2 * pad), QImage::Format_ARGB32_Premultiplied);
            image.fill(Theme::bg());
            {
                QPainter painter(&image);
                w->render(&painter, QPoint(pad, pad), QRegion(), QWidget::DrawChildren);
            }
            EXPECT_TRUE(image.save(file)) << file.toStdString();
        }
    }

    std::unique_ptr<CalendarPage> page;
};

TEST_F(CalendarPageTest, TilesShowHoursMarksAndTheirShareOfTheBusiestDay) {
    seg(promo, Category::editing, at(2026, 3, 2, 9), at(2026, 3, 2, 9, 0, 59));   // 59 s
    seg(promo, Category::editing, at(2026, 3, 3, 9), at(2026, 3, 3, 9, 1));       // 60 s
    seg(promo, Category::color, at(2026, 3, 4, 9), at(2026, 3, 4, 11));           // the busiest: 2 h
    seg(promo, Category::editing, at(2026, 3, 4, 11), at(2026, 3, 4, 12));
    seg(docu, Category::editing, at(2026, 2, 27, 9), at(2026, 2, 27, 10, 30));    // a February day
    manual(docu, Category::filming, at(2026, 3, 5, 9), at(2026, 3, 5, 17));
    manual(docu, Category::preprod, at(2026, 3, 5, 18), at(2026, 3, 5, 19));
    store->setCompleted(docu, at(2026, 3, 5, 20));
    store->setCompleted(promo, at(2026, 3, 5, 21));
    MonthGrid& grid = *show().monthGrid();
    ASSERT_EQ(grid.tiles().size(), 42u);

    DayTile& few = *grid.tile(at(2026, 3, 2));
    EXPECT_EQ(few.hoursText(), QString());
    EXPECT_EQ(few.tipText(), QStringLiteral("Double-click to open the day"));
    EXPECT_DOUBLE_EQ(few.intensity(), 59.0 / (3 * 3600) * 0.5 + 0.12);
    EXPECT_EQ(grid.tile(at(2026, 3, 3))->hoursText(), QStringLiteral("1m"));

    DayTile& busy = *grid.tile(at(2026, 3, 4));
    EXPECT_EQ(busy.hoursText(), QStringLiteral("3h"));
    EXPECT_DOUBLE_EQ(busy.intensity(), 0.62);
    EXPECT_EQ(busy.tipText(), QStringLiteral("3h 00m \u2013 Editing 1h 00m, Color 2h 00m\nDouble-click to open the day"));

    DayTile& feb = *grid.tile(at(2026, 2, 27));
    EXPECT_FALSE(feb.inMonth());
    EXPECT_EQ(feb.hoursText(), QStringLiteral("1h30"));
    EXPECT_DOUBLE_EQ(feb.intensity(), 1.5 / 3 * 0.5 + 0.12);

    DayTile& marked = *grid.tile(at(2026, 3, 5));
    EXPECT_EQ(marked.marks(), (QStringList{QStringLiteral("checkmark.circle.fill"), QStringLiteral("doc.text.fill"),
                                           QStringLiteral("video.fill")}));
    EXPECT_EQ(marked.markTip(QStringLiteral("checkmark.circle.fill")), QStringLiteral("Completed: Docu, Promo"));
    EXPECT_EQ(marked.hoursText(), QString());

    // Today is marked apart from the selection, which follows the model only.
    EXPECT_TRUE(grid.tile(at(2026, 3, 18))->isToday());
    EXPECT_TRUE(grid.tile(at(2026, 3, 18))->isSelected());

    // The week totals cover the neighbouring month's days; under a minute shows "–".
    EXPECT_EQ(grid.weekTotalText(0), QStringLiteral("1h30"));
    EXPECT_EQ(grid.weekTotalText(1), QStringLiteral("3h01"));
    EXPECT_EQ(grid.weekTotalText(2), QStringLiteral("\u2013"));
    EXPECT_EQ(page->totalLabel()->text(), QStringLiteral("3h 01m"));  // the month's own days only

    shoot(page.get(), QStringLiteral("month"));
}

TEST_F(CalendarPageTest, TileClicksSelectOpenAndOfferToAddTime) {
    seg(docu, Category::editing, at(2026, 2, 27, 9), at(2026, 2, 27, 10));
    MonthGrid& grid = *show().monthGrid();

    // A click on a greyed February day selects it and shows February.
    DayTile* feb = grid.tile(at(2026, 2, 27));
    QTest::mouseClick(feb, Qt::LeftButton);
    EXPECT_TRUE(feb->clickPending());
    EXPECT_EQ(model->calSelected(), at(2026, 3, 18));  // waits for a second click
    feb->settleClick();
    EXPECT_EQ(model->calSelected(), at(2026, 2, 27));
    EXPECT_EQ(model->calMonth(), at(2026, 2, 1));

    // A double-click opens the day view.
    settle();
    DayTile* day = page->monthGrid()->tile(at(2026, 2, 10));
    QTest::mouseDClick(day, Qt::LeftButton);
    EXPECT_FALSE(day->clickPending());
    EXPECT_EQ(model->calSelected(), at(2026, 2, 10));
    EXPECT_EQ(model->calView(), CalView::day);

    // The right-click menu: a future day's entries are disabled with a closing line.
    const auto future = DayTile::contextEntries(model->calAddMenu(at(2026, 3, 20)));
    ASSERT_EQ(future.size(), 4u);
    EXPECT_EQ(*future[0].title, QStringLiteral("Add Filming\u2026"));
    EXPECT_FALSE(future[0].enabled);
    EXPECT_EQ(*future[3].title, QStringLiteral("Can't add time to a future day"));
    EXPECT_FALSE(future[3].action);
    const auto past = DayTile::contextEntries(model->calAddMenu(at(2026, 3, 18)));
    ASSERT_EQ(past.size(), 3u);
    EXPECT_TRUE(past[2].enabled);
}

TEST_F(CalendarPageTest, HeaderFollowsTheView) {
    seg(promo, Category::editing, at(2026, 3, 16, 9), at(2026, 3, 16, 10));
    manual(promo, Category::filming, at(2026, 3, 17, 9), at(2026, 3, 17, 17));
    CalendarPage& p = show();
    EXPECT_EQ(p.titleLabel()->text(), QStringLiteral("March 2026"));
    EXPECT_FALSE(p.colourControl()->isVisibleTo(&p));
    EXPECT_FALSE(p.clearFilterButton()->isVisibleTo(&p));
    EXPECT_FALSE(p.workedLine()->isVisibleTo(&p));

    p.viewSwitch()->select(1);
    settle();
    EXPECT_EQ(model->calView(), CalView::week);
    EXPECT_EQ(p.titleLabel()->text(), QStringLiteral("16 Mar \u2013 22 Mar 2026"));
    EXPECT_EQ(p.totalLabel()->text(), QStringLiteral("1h 00m"));  // filming is left out
    EXPECT_TRUE(p.colourControl()->isVisibleTo(&p));
    EXPECT_EQ(CalendarPage::weekDaysFor(*model).back(), at(2026, 3, 22));
    shoot(p.header(), QStringLiteral("week-header"));

    // The colour switch writes the preference and makes the views redraw.
    const int tick = model->settingsTick();
    p.colourSwitch()->select(1);
    EXPECT_TRUE(Settings::shared().calColorByProject());
    EXPECT_EQ(model->settingsTick(), tick + 1);

    model->calSelect(at(2026, 3, 17));
    p.viewSwitch()->select(2);
    settle();
    EXPECT_EQ(p.titleLabel()->text(), QStringLiteral("Tue 17 March"));
    EXPECT_EQ(p.totalLabel()->text(), QStringLiteral("\u2013"));

    QTest::mouseClick(p.nextButton(), Qt::LeftButton);
    EXPECT_EQ(model->calSelected(), at(2026, 3, 18));

    // A week across the year's end names the new year once.
    model->calSelect(at(2025, 12, 31));
    model->setCalView(CalView::week);
    EXPECT_EQ(CalendarPage::titleFor(*model), QStringLiteral("29 Dec \u2013 4 Jan 2026"));
}

TEST_F(CalendarPageTest, DayDetailsListProjectsCompletionsAndHandAddedEntries) {
    const qint64 client = store->addClient(QStringLiteral("Short cuts"), 80).value();
    store->setProjectClient(promo, client);
    seg(promo, Category::editing, at(2026, 3, 16, 9), at(2026, 3, 16, 11));
    manual(promo, Category::admin, at(2026, 3, 16, 12), at(2026, 3, 16, 12, 30));
    manual(promo, Category::admin, at(2026, 3, 16, 13), at(2026, 3, 16, 13, 15), QStringLiteral("Call with client"));
    manual(docu, Category::filming, at(2026, 3, 16, 14), at(2026, 3, 16, 18));
    store->setCompleted(QStringLiteral("Wrapped"), at(2026, 3, 16, 19));
    model->calSelect(at(2026, 3, 16));
    CalendarPage& p = show();
    DayDetails& d = *p.dayDetails();

    EXPECT_EQ(DayDetails::titleFor(model->calSelected()), QStringLiteral("Monday 16 March"));
    EXPECT_EQ(d.totalText(), QStringLiteral("2h 45m"));
    EXPECT_TRUE(d.showsAddButton());
    EXPECT_EQ(d.completedNames(), QStringList{QStringLiteral("Wrapped")});
    const auto blocks = d.blocks();
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0]->row().name, promo);
    EXPECT_EQ(blocks[0]->row().client, QStringLiteral("Short cuts"));
    ASSERT_EQ(blocks[0]->manual().size(), 2u);
    EXPECT_EQ(DayProjectBlock::entryLabel(blocks[0]->manual()[0]), QStringLiteral("Admin"));
    EXPECT_EQ(DayProjectBlock::entryLabel(blocks[0]->manual()[1]), QStringLiteral("Call with client"));
    // Filming alone: a row without seconds that lists its entry.
    EXPECT_EQ(blocks[1]->row().name, docu);
    EXPECT_EQ(blocks[1]->row().total(), 0);
    ASSERT_EQ(blocks[1]->manual().size(), 1u);
    EXPECT_EQ(d.emptyText(), QString());

    const auto menu = blocks[0]->menu();
    ASSERT_EQ(menu.size(), 5u);
    EXPECT_EQ(*menu[2].title, QStringLiteral("Log Filming on This Day\u2026"));
    shoot(&d, QStringLiteral("day-details"));

    // Blocks are kept by project across refreshes.
    DayProjectBlock* first = blocks[0];
    model->refresh();
    settle();
    EXPECT_EQ(d.blocks()[0], first);

    // A future day has no add button; an empty day says so, naming the filter.
    model->calSelect(at(2026, 3, 20));
    settle();
    EXPECT_FALSE(d.showsAddButton());
    EXPECT_EQ(d.totalText(), QStringLiteral("Nothing tracked"));
    EXPECT_EQ(d.emptyText(), QStringLiteral("No time tracked on this day."));
    model->setCalFilter(CalFilter::client(client));
    model->calSelect(at(2026, 3, 20));
    settle();
    EXPECT_EQ(d.emptyText(), QStringLiteral("No time for Short cuts on this day."));
    EXPECT_TRUE(p.clearFilterButton()->isVisibleTo(&p));
    EXPECT_FALSE(p.workedLine()->isVisibleTo(&p));
    shoot(&d, QStringLiteral("day-details-empty"));
}

TEST_F(CalendarPageTest, FilterSearchMatchesPicksAndCloses) {
    const qint64 shortCuts = store->addClient(QStringLiteral("Short cuts"), 80).value();
    store->addClient(QStringLiteral("Acme"), 80);
    seg(QStringLiteral("cutdown"), Category::editing, at(2026, 3, 10, 9), at(2026, 3, 10, 10));
    seg(promo, Category::editing, at(2026, 3, 12, 9), at(2026, 3, 12, 10));
    model->refresh();
    CalendarPage& p = show();
    CalFilterButton& button = *p.filterButton();
    EXPECT_EQ(button.labelText(), QStringLiteral("Show: All projects"));

    QTest::mouseClick(&button, Qt::LeftButton);
    ASSERT_TRUE(button.isOpen());
    CalFilterSearch& search = *button.popover();
    search.field()->setText(QStringLiteral("   "));  // blanks behave as nothing typed
    EXPECT_EQ(search.shownRows(),
              (QStringList{QStringLiteral("All projects \u2713"), QStringLiteral("# Clients"), QStringLiteral("Acme"),
                           QStringLiteral("Short cuts"), QStringLiteral("# Projects \u00B7 recent first"), promo,
                           QStringLiteral("cutdown")}));
    search.field()->setText(QStringLiteral("CUT"));
    EXPECT_EQ(search.shownRows(), (QStringList{QStringLiteral("# Clients"), QStringLiteral("Short cuts"),
                                               QStringLiteral("# Projects"), QStringLiteral("cutdown")}));
    search.field()->setText(QStringLiteral("zzz"));
    EXPECT_EQ(search.shownRows(), QStringList{QStringLiteral("Nothing matches \u201Czzz\u201D")});
    QTest::keyClick(search.field(), Qt::Key_Return);  // nothing to pick: stays open
    EXPECT_TRUE(button.isOpen());

    // Return picks the project before the client; the popover closes at once.
    search.field()->setText(QStringLiteral("cut"));
    QTest::keyClick(search.field(), Qt::Key_Return);
    EXPECT_FALSE(button.isOpen());
    QApplication::processEvents();
    EXPECT_EQ(model->calFilter(), CalFilter::forProject(QStringLiteral("cutdown")));
    EXPECT_EQ(model->calSelected(), at(2026, 3, 10));
    settle();
    EXPECT_EQ(button.labelText(), QStringLiteral("Show: cutdown"));
    EXPECT_TRUE(p.workedLine()->isVisibleTo(&p));

    // A client whose record is gone shows as "Client" and is not ticked.
    model->setCalFilter(CalFilter::client(shortCuts + 99));
    settle();
    EXPECT_EQ(button.labelText(), QStringLiteral("Show: Client"));
    button.open();
    EXPECT_FALSE(button.popover()->shownRows().join('|').contains(QStringLiteral("\u2713")));
    button.popover()->hide();
    EXPECT_FALSE(button.isOpen());
    QTest::mouseClick(p.clearFilterButton(), Qt::LeftButton);
    EXPECT_TRUE(model->calFilter().isAll());
}

TEST_F(CalendarPageTest, EmptyStoreOffersOnlyAllProjects) {
    CalendarPage& p = show();
    p.filterButton()->open();
    EXPECT_EQ(p.filterButton()->popover()->shownRows(),
              (QStringList{QStringLiteral("All projects \u2713"), QStringLiteral("Nothing matches \u201C\u201D")}));
    p.filterButton()->popover()->hide();
}

TEST_F(CalendarPageTest, WorkedLineNamesTheLastDayAndJumps) {
    seg(promo, Category::editing, at(2025, 3, 4, 9), at(2025, 3, 4, 10));
    seg(promo, Category::editing, at(2026, 3, 10, 9), at(2026, 3, 10, 10));
    seg(QStringLiteral("Ahead"), Category::editing, at(2026, 4, 2, 9), at(2026, 4, 2, 10));
    model->setCalFilter(CalFilter::forProject(promo));
    CalendarPage& p = show();
    WorkedLine& line = *p.workedLine();
    EXPECT_EQ(line.text(), QStringLiteral("Last worked: Tue 10 Mar 2026 \u00B7 1 day this month"));
    EXPECT_TRUE(line.previousButton()->isEnabled());
    EXPECT_FALSE(line.nextButton()->isEnabled());
    EXPECT_EQ(line.previousButton()->toolTip(), QStringLiteral("Previous day you worked on Promo"));

    QTest::mouseClick(line.previousButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(model->calSelected(), at(2025, 3, 4));
    EXPECT_EQ(line.text(), QStringLiteral("Last worked: Tue 10 Mar 2026 \u00B7 1 day this month"));
    EXPECT_FALSE(line.previousButton()->isEnabled());
    EXPECT_TRUE(line.nextButton()->isEnabled());
    shoot(p.header(), QStringLiteral("worked-line"));

    model->calShiftMonth(1);
    settle();
    EXPECT_TRUE(line.text().endsWith(QStringLiteral("0 days this month")));

    // A project whose only day lies ahead: no time yet, but Next leads there.
    model->setCalFilter(CalFilter::forProject(QStringLiteral("Ahead")));
    model->calGoToday();
    settle();
    EXPECT_EQ(line.text(), QStringLiteral("No time on this project yet"));
    EXPECT_TRUE(line.nextButton()->isEnabled());
}

// While the tracker counts, the month grid repaints today's tile and its week's total only.
TEST_F(CalendarPageTest, CountingRepaintsOnlyWhatChanged) {
    seg(promo, Category::editing, at(2026, 3, 2, 9), at(2026, 3, 2, 12));
    const qint64 open = seg(promo, Category::editing, at(2026, 3, 18, 11), clock);
    MonthGrid& grid = *show().monthGrid();
    QApplication::processEvents();
    PaintCounter paints;
    for (DayTile* t : grid.tiles()) paints.watch(t);
    for (QWidget* w : grid.findChildren<QWidget*>())
        if (w->width() == 46 && w->height() == 46) paints.watch(w);  // the week totals
    count(open, 3, 60);
    DayTile* today = grid.tile(at(2026, 3, 18));
    EXPECT_GE(paints.of(today), 1);
    int others = 0, totals = 0;
    for (auto& [w, n] : paints.counts_) {
        if (w == today) continue;
        if (dynamic_cast<DayTile*>(w)) others += n;
        else totals += n;
    }
    EXPECT_EQ(others, 0);
    EXPECT_EQ(totals, 3);  // the week of today, once per minute shown
    EXPECT_EQ(today->hoursText(), QStringLiteral("1h03"));
}

// While the tracker counts with today the busiest day of the grid, the busiest day's figure
// grows every second: the other tiles repaint only when their fill changes a level, never
// each second.
TEST_F(CalendarPageTest, ABusiestDayCountingLeavesTheOtherTilesAlone) {
    seg(promo, Category::editing, at(2026, 3, 2, 9), at(2026, 3, 2, 12));
    seg(docu, Category::color, at(2026, 3, 10, 9), at(2026, 3, 10, 10));
    clock = at(2026, 3, 18, 14);
    const qint64 open = seg(promo, Category::editing, at(2026, 3, 18, 8), clock);
    MonthGrid& grid = *show().monthGrid();
    QApplication::processEvents();
    DayTile* today = grid.tile(at(2026, 3, 18));
    PaintCounter paints;
    for (DayTile* t : grid.tiles()) paints.watch(t);
    count(open, 10, 2);
    EXPECT_EQ(model->calMaxDay(), 6 * 3600 + 20);
    int others = 0;
    for (auto& [w, n] : paints.counts_)
        if (w != today) others += n;
    EXPECT_EQ(others, 0);
    EXPECT_EQ(paints.of(today), 0);  // 20 s more shows nowhere on a 6-hour day
    EXPECT_EQ(today->hoursText(), QStringLiteral("6h"));
    EXPECT_DOUBLE_EQ(today->intensity(), 0.62);
    EXPECT_DOUBLE_EQ(grid.tile(at(2026, 3, 2))->intensity(), 3.0 / (6 + 20 / 3600.0) * 0.5 + 0.12);
}

// A second's counting round in the week and day views repaints the live block alone, and only
// once it has grown by half a point; a minute later the labels whose text changed repaint too.
// What the page shows is what the store holds.
TEST_F(CalendarPageTest, CountingRepaintsTheLiveBlockAndTheChangedLabelsOnly) {
    seg(docu, Category::color, at(2026, 3, 16, 9), at(2026, 3, 16, 11));
    seg(promo, Category::editing, at(2026, 3, 18, 8), at(2026, 3, 18, 9));
    clock = at(2026, 3, 18, 11, 0, 10);
    const qint64 open = seg(promo, Category::editing, at(2026, 3, 18, 10), clock);
    for (const CalView view : {CalView::week, CalView::day}) {
        SCOPED_TRACE(view == CalView::week ? "week" : "day");
        model->setCalView(view);
        CalendarPage& p = show();
        QApplication::processEvents();
        HourGrid& g = *p.hourGrid();
        const size_t col = view == CalView::week ? 2 : 0;  // Wednesday
        ASSERT_EQ(g.columns()[col].day, at(2026, 3, 18));
        const QRect grid(g.mapTo(&p, QPoint(0, 0)), g.size());
        const auto onPage = [&](QWidget* w) { return QRect(w->mapTo(&p, QPoint(0, 0)), w->size()); };
        PageRepaints paints(&p);
        for (int i = 0; i < 3; ++i) QApplication::processEvents();  // the view's first layout and paint
        paints.take();
        const QRectF column = g.columnRect(col);
        // Where the live block and the now line are drawn, before and after.
        const auto live = [&](const QRectF& from) {
            const QRectF to = g.blockRect(col, g.columns()[col].blocks.shown.back());
            return around(from.united(to).translated(grid.topLeft()), 2) +
                   around(QRectF(column.left(), g.yOf(col, clock) - 4, column.width(), 8).translated(grid.topLeft()), 1);
        };
        const auto outside = [](const QRegion& r) {
            const QRect b = r.boundingRect();
            return std::to_string(b.x()) + "," + std::to_string(b.y()) + " " + std::to_string(b.width()) + "x" +
                   std::to_string(b.height());
        };

        // Within the minute: at most the live block and the now line, where they moved a step.
        QRectF before = g.blockRect(col, g.columns()[col].blocks.shown.back());
        count(open, 10, 2);
        EXPECT_EQ(paints.layouts(), 0);  // nothing is laid out again
        QRegion painted = paints.take();
        EXPECT_TRUE((painted - live(before)).isEmpty()) << paints.painters().join(' ').toStdString() << " "
                                                        << outside(painted - live(before));

        // Past the minute: besides, today's header, the shown totals and the live project's
        // row in the day's card.
        before = g.blockRect(col, g.columns()[col].blocks.shown.back());
        count(open, 40, 2);
        const QRectF after = g.blockRect(col, g.columns()[col].blocks.shown.back());
        ASSERT_GT(after.height(), before.height() + 0.5);
        QRegion allowed = live(before) +
                          around(g.headerRect(col).adjusted(0, 0, 0, column.top() - g.headerRect(col).bottom())
                                     .translated(grid.topLeft()), 1) +
                          onPage(p.totalLabel()) + onPage(p.dayDetails()->totalLabel());
        for (DayProjectBlock* b : p.dayDetails()->blocks())
            if (b->row().name == promo) allowed += onPage(b);
        EXPECT_EQ(paints.layouts(), 0);
        painted = paints.take();
        EXPECT_FALSE(painted.isEmpty());
        EXPECT_TRUE((painted - allowed).isEmpty()) << outside(painted - allowed);

        // The figures shown are the store's.
        const double day = at(2026, 3, 18), next = at(2026, 3, 19);
        double storeDay = 0, storeWeek = 0;
        for (const auto& [name, cats] : store->totals(day, next))
            for (const auto& [c, v] : cats) storeDay += isPost(c) ? v : 0;
        for (const auto& [name, cats] : store->totals(at(2026, 3, 16), at(2026, 3, 23)))
            for (const auto& [c, v] : cats) storeWeek += isPost(c) ? v : 0;
        EXPECT_DOUBLE_EQ(storeDay, 2 * 3600 + 110.0);
        EXPECT_DOUBLE_EQ(g.columns()[col].postTotal, storeDay);
        EXPECT_EQ(g.headerTotalText(col), shortHours(storeDay));
        EXPECT_EQ(p.dayDetails()->totalText(), fmtHM(storeDay));
        EXPECT_EQ(p.totalLabel()->text(), fmtHM(view == CalView::week ? storeWeek : storeDay));

        // The next view starts from the same minute.
        clock = at(2026, 3, 18, 11, 0, 10);
        store->updateEnd(open, clock);
    }

    // The month of the live project alone, with its worked-days line: within the minute
    // nothing shows a change, so at most today's tile repaints.
    model->setCalView(CalView::month);
    model->setCalFilter(CalFilter::forProject(promo));
    CalendarPage& p = show();
    QApplication::processEvents();
    ASSERT_TRUE(p.workedLine()->isVisibleTo(&p));
    PageRepaints paints(&p);
    QApplication::processEvents();
    paints.take();
    count(open, 10, 2);
    DayTile* today = p.monthGrid()->tile(at(2026, 3, 18));
    const QRegion painted = paints.take() - QRect(today->mapTo(&p, QPoint(0, 0)), today->size());
    EXPECT_TRUE(painted.isEmpty()) << paints.painters().join(' ').toStdString();
}

// A counting project's row in the day's card repaints only its rows whose text or bar changed
// (not its hand-added entries), and the repainted rows over the former picture look as the
// whole row painted anew.
TEST_F(CalendarPageTest, ADayRowRepaintsOnlyItsChangedLinesAsAFullPaintWould) {
    manual(promo, Category::admin, at(2026, 3, 18, 8), at(2026, 3, 18, 9), QStringLiteral("Call with client"));
    manual(promo, Category::preprod, at(2026, 3, 18, 9), at(2026, 3, 18, 9, 30));
    const qint64 open = seg(promo, Category::editing, at(2026, 3, 18, 10), clock);
    CalendarPage& p = show();
    ASSERT_EQ(p.dayDetails()->blocks().size(), 1u);
    DayProjectBlock* b = p.dayDetails()->blocks()[0];
    ASSERT_EQ(b->manual().size(), 2u);
    const auto picture = [b](const QRegion& region, const QImage* over) {
        QImage image = over ? *over : QImage(b->size(), QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        if (region.isEmpty()) {
            image.fill(Theme::panel());
            b->render(&painter, QPoint(), QRegion(), QWidget::RenderFlags());
        } else {
            painter.setClipRegion(region);
            painter.fillRect(image.rect(), Theme::panel());
            painter.setClipping(false);
            // What the region holds lands where its bounding rectangle begins.
            b->render(&painter, region.boundingRect().topLeft(), region, QWidget::RenderFlags());
        }
        return image;
    };
    PageRepaints paints(b);
    QApplication::processEvents();
    const QImage before = picture({}, nullptr);
    paints.take();  // the picture's own paint
    count(open, 31, 2);  // into the next minute
    EXPECT_EQ(b->row().total(), 3 * 3600 + 62.0);  // the admin entry counts
    const QRegion painted = paints.take();
    ASSERT_FALSE(painted.isEmpty());
    EXPECT_LT(painted.boundingRect().bottom(), b->height() / 2) << "the hand-added entries repainted";
    EXPECT_TRUE(picture(painted, &before) == picture({}, nullptr));
}

// Navigation, day selection and the view switch cross-fade: the former look fades out over
// the new one, which fades in; at the end no snapshot and no effect is left.
TEST_F(CalendarPageTest, NavigationAndSelectionCrossFade) {
    seg(promo, Category::editing, at(2026, 3, 10, 9), at(2026, 3, 10, 12));
    CalendarPage& p = show();
    Animations::setEnabled(true);
    HeldAnimationClock held;
    const auto ghosts = [&p] { return p.findChildren<CrossFadeGhost*>().size(); };

    // A day: the selection ring moves, the details card cross-fades.
    DayTile* before = p.monthGrid()->tile(at(2026, 3, 18));
    DayTile* picked = p.monthGrid()->tile(at(2026, 3, 10));
    ASSERT_EQ(before->ringOpacity(), 1.0);
    QTest::mouseClick(picked, Qt::LeftButton);
    picked->settleClick();
    settle();
    EXPECT_EQ(ghosts(), 1u);
    EXPECT_TRUE(p.dayDetails()->graphicsEffect());
    EXPECT_EQ(picked->ringOpacity(), 0.0);
    runToEnd(&p);
    EXPECT_EQ(ghosts(), 0u);
    EXPECT_FALSE(p.dayDetails()->graphicsEffect());
    EXPECT_EQ(picked->ringOpacity(), 1.0);
    EXPECT_EQ(before->ringOpacity(), 0.0);

    // The next month: the body and the details both.
    QTest::mouseClick(p.nextButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(ghosts(), 2u);
    runToEnd(&p);
    EXPECT_EQ(ghosts(), 0u);
    EXPECT_EQ(p.titleLabel()->text(), QStringLiteral("April 2026"));
    for (QWidget* w : p.findChildren<QWidget*>()) EXPECT_FALSE(w->graphicsEffect()) << w->metaObject()->className();

    // Month to week: the hour grid fades in.
    p.viewSwitch()->select(1);
    settle();
    EXPECT_EQ(ghosts(), 1u);
    runToEnd(&p);
    EXPECT_EQ(ghosts(), 0u);
    EXPECT_TRUE(p.hourGrid()->isVisible());
    EXPECT_FALSE(p.monthGrid()->isVisible());
    Animations::setEnabled(false);

    // Without animations nothing is laid over the page.
    p.viewSwitch()->select(0);
    settle();
    EXPECT_EQ(ghosts(), 0u);
}

// The month title names the month on its own ("Marzec 2026"), not in the form a date uses
// ("1 marca 2026"); the week and day titles keep the date forms.
TEST_F(CalendarPageTest, MonthTitleUsesTheMonthsOwnName) {
    const QLocale saved;
    const auto restore = qScopeGuard([saved] { QLocale::setDefault(saved); });
    struct Case {
        const char* locale;
        QString title;
    };
    const Case cases[] = {
        {"pl_PL", QStringLiteral("Marzec 2026")},
        {"ru_RU", QStringLiteral("Март 2026")},
        {"cs_CZ", QStringLiteral("Březen 2026")},
        {"de_DE", QStringLiteral("März 2026")},
        {"en_GB", QStringLiteral("March 2026")},
    };
    for (const Case& c : cases) {
        QLocale::setDefault(QLocale(QString::fromLatin1(c.locale)));
        EXPECT_EQ(CalendarPage::titleFor(*model), c.title) << c.locale;
    }
    QLocale::setDefault(QLocale(QStringLiteral("pl_PL")));
    model->setCalView(CalView::day);
    EXPECT_EQ(CalendarPage::titleFor(*model), QStringLiteral("Śr. 18 Marca"));
}
