// The tracker page: summary figures per period, the project list's order, grouping and
// empty texts, the cards and their menus, and the live card's states and controls.

#include "main_fixture.h"

#include "held_animations.h"

#include "foundation/durations.h"
#include "foundation/money.h"
#include "foundation/theme.h"
#include "ui/kit/header_button.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/page_scroll.h"
#include "ui/kit/kit_fonts.h"
#include "ui/kit/kit_label.h"
#include "ui/kit/pause_button.h"
#include "ui/kit/pill_button.h"
#include "ui/kit/stat_card.h"
#include "ui/main/admin_list.h"
#include "ui/main/live_card.h"
#include "ui/main/live_texts.h"
#include "ui/main/period_tabs.h"
#include "ui/main/project_card.h"
#include "ui/main/revision_list.h"
#include "ui/main/slide_fade.h"
#include "ui/main/summary_card.h"
#include "ui/main/tracker_page.h"
#include "ui/project/cost_list.h"
#include "ui/project/phase_chips.h"

#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPixmap>
#include <QScrollBar>
#include <QTest>
#include <QVariantAnimation>

#include <array>
#include <map>
#include <memory>

namespace {

QStringList titles(const std::vector<MenuEntry>& menu) {
    QStringList out;
    for (const MenuEntry& e : menu) out << (e.isSeparator() ? QStringLiteral("-") : *e.title);
    return out;
}

QStringList cardNames(const TrackerPage& page) {
    QStringList out;
    for (const ProjectCard* c : page.cards()) out << c->row().name;
    return out;
}

// Runs the entry with the given title (its action is posted to the main queue).
void choose(const std::vector<MenuEntry>& menu, const QString& title) {
    for (const MenuEntry& e : menu)
        if (e.title == title && e.action) e.action();
    QCoreApplication::processEvents();
}

}  // namespace

class TrackerPageTest : public MainViewsTest {
protected:
    // n projects "Project 00" … with 30 s each this morning, the last one edited last.
    void seedProjects(int n) {
        for (int i = 0; i < n; ++i)
            seg(QStringLiteral("Project %1").arg(i, 2, 10, QLatin1Char('0')), Category::editing,
                at(2026, 3, 18, 8) + i * 60.0, 30);
    }
};

TEST(SummaryTasks, OrderColumnsAndBars) {
    const CatSeconds grand{{Category::color, 600}, {Category::editing, 600}, {Category::audio, 0.5},
                           {Category::admin, 3600}};
    const auto tasks = summaryTasks(grand);
    ASSERT_EQ(tasks.size(), 3u);  // half a second of audio is not listed
    EXPECT_EQ(tasks[0].first, Category::admin);
    EXPECT_EQ(tasks[1].first, Category::editing);  // ties keep the task order
    EXPECT_EQ(tasks[2].first, Category::color);
    const std::vector<std::pair<int, int>> split{{1, 1}, {4, 4}, {5, 3}, {6, 3}, {7, 4}, {8, 4}};
    for (const auto& [n, first] : split) EXPECT_EQ(firstColumnCount(n), first) << n;
    EXPECT_EQ(TaskBarRow::fillWidth(0.001, 200), 4);
    EXPECT_EQ(TaskBarRow::fillWidth(1.5, 200), 200);
    EXPECT_EQ(TaskBarRow::fillWidth(0.5, 200), 100);
}

TEST_F(TrackerPageTest, LiveTextsPostNoteBillingLabelAndNote) {
    EXPECT_EQ(postNote(5 * 3600, 5 * 3600), "all sessions");
    EXPECT_EQ(postNote(7 * 3600, 5 * 3600), "5h 00m in post");
    EXPECT_EQ(billingLabel(std::nullopt), "Earned");
    EXPECT_EQ(billingLabel(BillingStep::completed), "Earned");
    EXPECT_EQ(billingLabel(BillingStep::invoiced), "Earned · invoiced");
    EXPECT_EQ(capitalizedWords(QStringLiteral("PAUSED · IDLE")), "Paused · Idle");

    const double now = at(2026, 3, 18, 12);
    ProjectInfo info;
    info.invoicedAt = at(2026, 3, 17, 9);
    EXPECT_EQ(billingNote(info, BillingStep::invoiced, now), "sent 17 Mar · 1 day waiting");
    info.paidAt = at(2026, 3, 27, 9);
    EXPECT_EQ(billingNote(info, BillingStep::paid, now), "paid 27 Mar · took 10 days");
    info.paidAt = at(2026, 3, 10, 9);  // paid before the invoice date
    EXPECT_EQ(billingNote(info, BillingStep::paid, now), "paid 10 Mar · took 0 days");
    EXPECT_EQ(billingNote(ProjectInfo{}, BillingStep::paid, now), "paid –");
    EXPECT_EQ(billingNote(std::nullopt, BillingStep::paid, now), std::nullopt);
    EXPECT_EQ(billingNote(info, BillingStep::completed, now), std::nullopt);
}

TEST_F(TrackerPageTest, SummaryFollowsEachPeriodTab) {
    store->addClient(QStringLiteral("Acme"), 0);
    seg(QStringLiteral("Promo"), Category::editing, at(2026, 3, 18, 9), 2 * 3600);
    seg(QStringLiteral("Promo"), Category::color, at(2026, 3, 16, 9), 3600);    // Monday
    seg(QStringLiteral("Teaser"), Category::editing, at(2026, 3, 2, 9), 1800);  // this month
    seg(QStringLiteral("Old"), Category::audio, at(2025, 12, 1, 9), 600);
    store->setBudget(QStringLiteral("Promo"), 10, 50, 0);
    TrackerPage page(model.get());
    page.resize(400, 700);
    page.show();
    refresh();
    SummaryCard& s = *page.summary();

    struct Case {
        Period period;
        QString heading, total;
    };
    const std::vector<Case> cases{
        {Period::today, "TODAY · 1 PROJECT", "2h 00m"},
        {Period::week, "THIS WEEK · 1 PROJECT", "3h 00m"},
        {Period::month, "THIS MONTH · 2 PROJECTS", "3h 30m"},
        {Period::all, "ALL TIME · 3 PROJECTS", "3h 40m"},
        {Period::session, "THIS SESSION", "Nothing yet"},
    };
    for (const Case& c : cases) {
        page.tabs()->tab(c.period)->click();
        settle();
        EXPECT_TRUE(page.tabs()->tab(c.period)->on());
        EXPECT_EQ(s.headingText(), c.heading) << rawValue(c.period).toStdString();
        EXPECT_EQ(s.totalText(), c.total) << rawValue(c.period).toStdString();
        // Shrunk if need be, never cut, at the page's narrowest width.
        EXPECT_EQ(s.totalLabel()->shownText(), c.total) << rawValue(c.period).toStdString();
        EXPECT_EQ(s.sortButton()->isHidden(), c.period == Period::session);
    }
    // Nothing in the session: no money line and the task area's text.
    EXPECT_EQ(s.moneyText(), QString());
    EXPECT_EQ(s.emptyTaskText(), "Open a project in Resolve to start.");
    EXPECT_EQ(page.emptyText(), "No projects opened since DaVinci Resolve started.\nOpen one to start a session.");

    page.tabs()->tab(Period::week)->click();
    settle();
    EXPECT_EQ(s.moneyText(), money(model->earnedPeriod()));
    EXPECT_GT(model->earnedPeriod(), 0);
    const auto cols = s.columns();
    ASSERT_EQ(cols.size(), 1u);
    ASSERT_EQ(cols[0].size(), 2u);
    EXPECT_EQ(cols[0][0]->category(), Category::editing);
    EXPECT_EQ(cols[0][0]->fraction(), 1);
    EXPECT_DOUBLE_EQ(cols[0][1]->fraction(), 0.5);
    // The summary's total and the task rows show the same figure.
    double rowsTotal = 0;
    for (const TaskBarRow* r : cols[0]) rowsTotal += r->seconds();
    EXPECT_EQ(fmtHM(rowsTotal), s.totalText());

    page.tabs()->tab(Period::month)->click();
    settle();
    EXPECT_EQ(s.moneyHint(), "1 project without a rate");
}

TEST_F(TrackerPageTest, TimesOfThousandsOfHoursKeepClearOfTheBars) {
    seg(QStringLiteral("Archive"), Category::editing, at(2024, 1, 1), 10000 * 3600.0 + 41 * 60);
    seg(QStringLiteral("Archive"), Category::color, at(2025, 6, 1), 3600);
    TrackerPage page(model.get());
    model->setPeriod(Period::all);
    refresh();
    settle();
    const QFont timeFont = KitFont::font(11, QFont::DemiBold, KitFont::Design::monospaced);
    const auto cols = page.summary()->columns();
    ASSERT_FALSE(cols.empty());
    ASSERT_EQ(cols[0].size(), 2u);
    EXPECT_EQ(fmtHM(cols[0][0]->seconds()), "10000h 41m");
    for (const auto& col : cols)
        for (const TaskBarRow* r : col) {
            EXPECT_GE(r->timeWidth(), KitFont::tabularWidth(timeFont, fmtHM(r->seconds())));
            EXPECT_EQ(r->timeWidth(), cols[0][0]->timeWidth());  // the bars end in one line
        }
}

TEST_F(TrackerPageTest, TimeWithoutRatesAsksForOne) {
    seg(QStringLiteral("Promo"), Category::editing, at(2026, 3, 18, 9), 3600);
    TrackerPage page(model.get());
    refresh();
    EXPECT_EQ(page.summary()->moneyText(), QString());
    EXPECT_EQ(page.summary()->moneyHint(), "Add a rate to see earnings");
}

TEST_F(TrackerPageTest, ListOrderGroupingSearchAndEmptyTexts) {
    const qint64 acme = *store->addClient(QStringLiteral("Acme"), 0);
    seg(QStringLiteral("Alpha"), Category::editing, at(2026, 3, 18, 8), 600);
    seg(QStringLiteral("Beta"), Category::editing, at(2026, 3, 18, 10), 1200);
    seg(QStringLiteral("Gamma"), Category::editing, at(2026, 3, 18, 9), 1800);
    store->setProjectClient(QStringLiteral("Beta"), acme);
    TrackerPage page(model.get());
    refresh();
    EXPECT_EQ(cardNames(page), QStringList({"Beta", "Gamma", "Alpha"}));  // last edited first
    EXPECT_TRUE(page.projectsHeaderShown());
    EXPECT_EQ(page.emptyText(), QString());

    // Cards are kept across refreshes: the same widget for the same project.
    ProjectCard* beta = page.card(QStringLiteral("Beta"));
    beta->setHovering(true);
    refresh();
    EXPECT_EQ(page.card(QStringLiteral("Beta")), beta);
    EXPECT_TRUE(beta->hovering());
    EXPECT_EQ(beta->clientText(), "Acme");

    model->toggleGroupByClient();
    settle();
    EXPECT_FALSE(page.projectsHeaderShown());
    ASSERT_EQ(page.headers().size(), 2u);
    EXPECT_EQ(page.headers()[0]->nameText(), "ACME");
    EXPECT_EQ(page.headers()[1]->nameText(), "NO CLIENT");
    EXPECT_EQ(page.headers()[1]->symbolName(), "tray");
    EXPECT_EQ(page.headers()[1]->countText(), "2");
    EXPECT_EQ(page.headers()[1]->totalText(), "40m");
    EXPECT_EQ(page.card(QStringLiteral("Beta")), beta);
    EXPECT_EQ(beta->clientText(), QString());  // the header names the client
    model->setPeriod(Period::session);
    settle();
    EXPECT_TRUE(page.headers().empty());  // the session is never grouped

    model->setPeriod(Period::today);
    page.summary()->searchButton()->click();
    settle();
    EXPECT_TRUE(page.searchShown());
    QTest::keyClicks(page.searchField(), QStringLiteral("zzz"));
    settle();
    EXPECT_EQ(page.emptyText(), "No projects match your search.");
    page.summary()->searchButton()->click();  // closing clears the text
    settle();
    EXPECT_FALSE(page.searchShown());
    EXPECT_EQ(model->search(), QString());
    EXPECT_EQ(page.cards().size(), 3u);

    model->setPeriod(Period::week);
    model->setSearch(QStringLiteral(" "));
    settle();
    EXPECT_TRUE(page.searchShown());  // a leftover search keeps the field
    model->setSearch(QString());
    store->setClock([this] { return clock; });
    clock = at(2026, 4, 2, 12);
    model->setPeriod(Period::today);
    settle();
    EXPECT_EQ(page.emptyText(), "Nothing tracked yet for this period.\nOpen a project in Resolve and get to work.");
}

TEST_F(TrackerPageTest, ALongListMakesTheCardsNearTheScreenFirstAndTheOthersAsItScrolls) {
    // 60 projects, the one edited last first.
    QStringList names;
    for (int i = 0; i < 60; ++i) {
        const QString name = QStringLiteral("Project %1").arg(i, 2, 10, QLatin1Char('0'));
        seg(name, Category::editing, at(2026, 3, 18, 8) + i * 60.0, 30);
        names.prepend(name);
    }
    model->setPeriod(Period::today);
    TrackerPage page(model.get());
    refresh();
    // Out of sight only the first cards are made; the others keep their places.
    EXPECT_EQ(page.cards().size(), TrackerPage::eagerCards);
    EXPECT_EQ(page.card(names[0])->row().name, names[0]);
    EXPECT_FALSE(page.card(names.back()));

    page.resize(900, 700);
    page.show();
    settle();
    const std::vector<ProjectCard*> near = page.cards();
    EXPECT_GE(near.size(), TrackerPage::eagerCards);
    EXPECT_LT(near.size(), 60u);
    for (std::size_t i = 1; i < near.size(); ++i) {
        EXPECT_EQ(near[i]->row().name, names[int(i)]);
        EXPECT_GE(near[i]->y(), near[i - 1]->y() + near[i - 1]->height()) << "cards overlap at " << i;
    }

    // Scrolled down a page at a time to the end, every card is made as it comes near, in the
    // list's order; those left far behind (past the first ones) are let go again.
    QScrollBar* bar = page.scroll()->verticalScrollBar();
    QStringList passed;
    for (int i = 0; i < 100 && bar->value() < bar->maximum(); ++i) {
        bar->setValue(bar->value() + bar->pageStep());
        settle();
        for (const QString& name : cardNames(page))
            if (!passed.contains(name)) passed << name;
    }
    passed.sort();
    QStringList sorted = names;
    sorted.sort();
    EXPECT_EQ(passed, sorted);
    const QStringList made = cardNames(page);
    EXPECT_LT(made.size(), 60);
    EXPECT_EQ(made.mid(0, qsizetype(TrackerPage::eagerCards)), names.mid(0, qsizetype(TrackerPage::eagerCards)));
    EXPECT_EQ(made.back(), names.back());
    ProjectCard* last = page.card(names.back());
    ASSERT_TRUE(last);
    EXPECT_TRUE(last->isVisible());
    EXPECT_FALSE(last->visibleRegion().isEmpty());  // on screen at the end of the scroll
    refresh();
    EXPECT_EQ(page.card(names.back()), last);  // kept like every other card
    // The cards let go are kept hidden for their return, a bounded number of them.
    const auto widgets = page.findChildren<QWidget*>();
    const auto spare = std::count_if(widgets.begin(), widgets.end(), [](QWidget* w) {
        return dynamic_cast<ProjectCard*>(w) && w->isHidden();
    });
    EXPECT_EQ(std::count_if(widgets.begin(), widgets.end(), [](QWidget* w) { return dynamic_cast<ProjectCard*>(w); }),
              made.size() + spare);
    EXPECT_GT(spare, 0);
    EXPECT_LE(spare, qsizetype(TrackerPage::spareCards));

    // A search and its end: the list comes back with its first cards and those near the screen
    // made again, in the list's order.
    model->setSearch(QStringLiteral("Project 5"));
    settle();
    EXPECT_EQ(page.cards().size(), 10u);
    model->setSearch(QString());
    settle();
    const QStringList back = cardNames(page);
    const qsizetype eager = qsizetype(TrackerPage::eagerCards);
    ASSERT_GE(back.size(), eager);
    EXPECT_EQ(back.mid(0, eager), names.mid(0, eager));
    qsizetype at = 0;
    for (const QString& name : back) {
        at = names.indexOf(name, at);
        ASSERT_GE(at, 0) << qPrintable(name) << " out of order";
    }
}

TEST_F(TrackerPageTest, TheAllTabsFirstCardsAreMadeAheadAndTakenByItsFirstSwitch) {
    // 40 projects worked on last week, two of them today as well.
    for (int i = 0; i < 40; ++i)
        seg(QStringLiteral("Project %1").arg(i, 2, 10, QLatin1Char('0')), Category::editing,
            at(2026, 3, 10, 8) + i * 60.0, 30);
    for (const char* name : {"Project 03", "Project 07"}) seg(QString::fromLatin1(name), Category::color, at(2026, 3, 18, 9), 600);
    model->setPeriod(Period::today);
    TrackerPage page(model.get());
    page.resize(900, 1000);
    page.show();
    refresh();
    ASSERT_EQ(page.cards().size(), 2u);
    ASSERT_FALSE(page.scroll()->verticalScrollBar()->isVisible());  // today's list fits, All's will not
    const auto projectCards = [&page] {
        std::vector<ProjectCard*> out;
        for (QWidget* w : page.findChildren<QWidget*>())
            if (auto* c = dynamic_cast<ProjectCard*>(w)) out.push_back(c);
        return out;
    };
    // A while after the page shows, the All tab's first cards are made, hidden, at the list's
    // width, a few a frame.
    const std::size_t ahead = TrackerPage::eagerCards - 2;  // the two of today are made already
    EXPECT_TRUE(QTest::qWaitFor([&] { return projectCards().size() == 2 + ahead; }, TrackerPage::allAheadMs + 3000));
    settle();
    const std::vector<ProjectCard*> before = projectCards();
    ASSERT_EQ(before.size(), 2 + ahead);
    std::map<const ProjectCard*, QSize> aheadSizes;
    for (const ProjectCard* c : before)
        if (c->isHidden()) aheadSizes[c] = c->size();
    ASSERT_EQ(aheadSizes.size(), ahead);

    // The first switch to All shows them with the tab's figures, at the size they were laid
    // out and painted at (the list now beside a scroll bar), and makes no card of its own.
    model->setPeriod(Period::all);
    settle();
    QTest::qWait(50);  // the scroll area takes its new range
    ASSERT_TRUE(page.scroll()->verticalScrollBar()->isVisible());
    const std::vector<ProjectCard*> shown = page.cards();
    ASSERT_EQ(shown.size(), TrackerPage::eagerCards);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        ASSERT_NE(std::find(before.begin(), before.end(), shown[i]), before.end()) << i;
        EXPECT_EQ(shown[i]->row(), model->rows()[i]) << i;
        EXPECT_TRUE(shown[i]->isVisible()) << i;
        if (const auto made = aheadSizes.find(shown[i]); made != aheadSizes.end())
            EXPECT_EQ(shown[i]->size(), made->second) << qPrintable(shown[i]->row().name);
    }
    EXPECT_EQ(projectCards().size(), before.size());
}

TEST_F(TrackerPageTest, AJumpMakesTheCardsOnScreenAtOnceAndThoseAheadAFewAFrame) {
    seedProjects(80);
    model->setPeriod(Period::today);
    TrackerPage page(model.get());
    page.resize(900, 700);
    page.show();
    refresh();
    settle();
    QWidget* viewport = page.scroll()->viewport();
    const auto placed = [&] {
        int inSight = 0, ahead = 0, top = viewport->height(), bottom = 0;
        for (ProjectCard* card : page.cards()) {
            const QRect r(card->mapTo(viewport, QPoint(0, 0)), card->size());
            if (r.intersects(viewport->rect())) {
                ++inSight;
                top = std::min(top, r.top());
                bottom = std::max(bottom, r.bottom());
            } else if (r.top() >= viewport->height() && r.top() < 2 * viewport->height()) {
                ++ahead;
            }
        }
        return std::array<int, 4>{inSight, ahead, top, bottom};
    };
    QScrollBar* bar = page.scroll()->verticalScrollBar();
    bar->setValue(bar->value() + 3 * viewport->height());  // past every card made so far
    const auto now = placed();
    EXPECT_GT(now[0], 0);
    EXPECT_LE(now[2], 0);  // the screen is covered from its top edge
    EXPECT_GE(now[3], viewport->height() - 1);  // to its bottom edge
    EXPECT_LE(now[1], int(TrackerPage::aheadPerTurn));
    EXPECT_TRUE(page.listFollowing());
    settle();
    EXPECT_GT(placed()[1], int(TrackerPage::aheadPerTurn));  // the screen ahead, a frame or two later
    EXPECT_FALSE(page.listFollowing());
}

// Far down a long list, flat and grouped, the cards not made yet take no widget each, yet
// every card and header made lands where it stands on a page tall enough to make them all, as
// the page jumps, scrolls, lets cards go and takes a scroll request for a far project.
TEST_F(TrackerPageTest, FarCardsKeepTheirPlacesAndAScrollRequestMakesItsCard) {
    const qint64 acme = *store->addClient(QStringLiteral("Acme"), 0);
    const qint64 brio = *store->addClient(QStringLiteral("Brio"), 0);
    for (int i = 0; i < 60; ++i) {
        const QString name = QStringLiteral("Project %1").arg(i, 2, 10, QLatin1Char('0'));
        seg(name, Category::editing, at(2026, 3, 18, 8) + i * 60.0, 30);
        if (i % 3 == 1) store->setProjectClient(name, acme);
        if (i % 3 == 2) store->setProjectClient(name, brio);
    }
    model->setPeriod(Period::today);
    const auto places = [](const TrackerPage& page) {
        std::map<QString, int> out;
        for (const ProjectCard* c : page.cards()) out[c->row().name] = c->y();
        for (const ClientHeader* h : page.headers()) out[h->nameText()] = h->y();
        return out;
    };
    for (const bool grouped : {false, true}) {
        SCOPED_TRACE(grouped ? "grouped" : "flat");
        if (model->groupByClient() != grouped) model->toggleGroupByClient();
        refresh();
        std::map<QString, int> all;
        {
            TrackerPage tall(model.get());
            tall.resize(900, 20000);
            tall.show();
            settle();
            ASSERT_EQ(tall.cards().size(), 60u);
            all = places(tall);
        }
        settle();
        TrackerPage page(model.get());
        page.resize(900, 700);
        page.show();
        settle();
        QScrollBar* bar = page.scroll()->verticalScrollBar();
        QWidget* box = page.cards().front()->parentWidget();
        // The box's children shown: the cards and headers in the list (spares are hidden).
        const auto widgetsInList = [box] {
            const auto children = box->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
            return std::count_if(children.begin(), children.end(), [](const QWidget* w) { return !w->isHidden(); });
        };
        EXPECT_LT(page.cards().size(), 60u);
        EXPECT_EQ(widgetsInList(), qsizetype(page.cards().size() + page.headers().size()));
        const int height = bar->maximum();
        const auto expectInPlace = [&](const char* when) {
            for (const auto& [name, y] : places(page)) EXPECT_EQ(y, all[name]) << qPrintable(name) << " " << when;
            EXPECT_EQ(bar->maximum(), height) << when;
        };
        expectInPlace("at first");

        // A scroll request for a project far down: its card is made and centred.
        QStringList far;  // in list order
        const auto noteFar = [&](const std::vector<ProjectRow>& rows) {
            for (const ProjectRow& row : rows)
                if (!page.card(row.name)) far << row.name;
        };
        if (grouped) {
            for (const ClientGroup& g : model->groups()) noteFar(g.rows);
        } else {
            noteFar(model->rows());
        }
        ASSERT_GT(far.size(), 20);
        const QString target = far[far.size() / 3];
        model->setTourScroll(target);
        settle();
        ProjectCard* card = page.card(target);
        ASSERT_TRUE(card);
        const QWidget* viewport = page.scroll()->viewport();
        EXPECT_NEAR(card->mapTo(viewport, QPoint(0, card->height() / 2)).y(), viewport->height() / 2, 1);
        expectInPlace("after the request");

        // Jumps to the end, to the top and back down a page at a time.
        bar->setValue(bar->maximum());
        settle();
        EXPECT_TRUE(page.card(far.back()));
        expectInPlace("at the end");
        bar->setValue(0);
        settle();
        EXPECT_FALSE(page.card(far.back()));  // let go, far from the screen
        expectInPlace("back at the top");
        for (int i = 0; i < 100 && bar->value() < bar->maximum(); ++i) {
            bar->setValue(bar->value() + bar->pageStep());
            settle();
            expectInPlace("scrolling");
        }
        EXPECT_LT(page.cards().size(), 60u);
        EXPECT_EQ(widgetsInList(), qsizetype(page.cards().size() + page.headers().size()));
        model->setTourScroll(std::nullopt);
    }
}

// The motion of one card, and the animation that plays it.
MotionEffect* motionOf(const QWidget* w) { return dynamic_cast<MotionEffect*>(w->graphicsEffect()); }
QVariantAnimation* animationOf(const QWidget* w) {
    for (QVariantAnimation* a : w->findChildren<QVariantAnimation*>(Qt::FindDirectChildrenOnly))
        if (a->state() == QAbstractAnimation::Running) return a;
    return nullptr;
}

TEST_F(TrackerPageTest, CardsMoveAndFadeInDrawnFromOneSnapshotOfTheirOwnSize) {
    // 24 projects, the one edited last first: a list three screens and more long.
    QStringList names;
    for (int i = 0; i < 24; ++i) {
        const QString name = QStringLiteral("Project %1").arg(i, 2, 10, QLatin1Char('0'));
        seg(name, Category::editing, at(2026, 3, 18, 8) + i * 60.0, 30);
        names.prepend(name);
    }
    model->setPeriod(Period::today);
    TrackerPage page(model.get());
    refresh();
    page.resize(900, 700);
    page.show();
    settle();
    Animations::setEnabled(true);
    HeldAnimationClock clock;
    const int screen = page.scroll()->viewport()->height();

    // The oldest project, far out of sight at the bottom, is edited: it fades in at the top
    // without travelling; the card it pushes down moves by one place.
    ProjectCard* oldest = page.card(QStringLiteral("Project 00"));
    ProjectCard* second = page.card(names[0]);
    ASSERT_TRUE(oldest && second);
    ASSERT_GT(oldest->y(), 3 * screen);
    seg(QStringLiteral("Project 00"), Category::editing, at(2026, 3, 18, 10), 30);
    refresh();
    ASSERT_EQ(cardNames(page).front(), QStringLiteral("Project 00"));
    MotionEffect* arrival = motionOf(oldest);
    ASSERT_TRUE(arrival);
    EXPECT_EQ(arrival->kind(), MotionEffect::Kind::fade);
    EXPECT_EQ(arrival->boundingRectFor(QRectF(oldest->rect())), QRectF(oldest->rect()));
    EXPECT_LT(SlideFade::progress(oldest), 1.0);
    MotionEffect* push = motionOf(second);
    ASSERT_TRUE(push);
    EXPECT_EQ(push->kind(), MotionEffect::Kind::shift);
    EXPECT_LT(push->offset(), 0);  // drawn from its old place above
    EXPECT_EQ(push->boundingRectFor(QRectF(second->rect())).size(), QSizeF(second->size()));
    runToEnd(&page);
    EXPECT_FALSE(oldest->graphicsEffect());
    EXPECT_FALSE(second->graphicsEffect());

    // The order turned round: the top card travels far down from its place on screen, drawn
    // from one snapshot of its own size however far it is on its way; the bottom card comes
    // from out of sight and fades in at the top.
    const int top = oldest->y();
    model->toggleSortDirection();
    settle();
    ASSERT_EQ(cardNames(page).back(), QStringLiteral("Project 00"));
    ASSERT_EQ(cardNames(page).front(), QStringLiteral("Project 01"));
    MotionEffect* away = motionOf(oldest);
    ASSERT_TRUE(away);
    EXPECT_EQ(away->kind(), MotionEffect::Kind::shift);
    EXPECT_EQ(oldest->y() + away->offset(), top);
    QVariantAnimation* run = animationOf(oldest);
    ASSERT_TRUE(run);
    QWidget* box = oldest->parentWidget();
    for (const int ms : {0, 60, 150}) {
        run->setCurrentTime(ms);
        const QRectF drawn = away->boundingRectFor(QRectF(oldest->rect()));
        EXPECT_EQ(drawn.size(), QSizeF(oldest->size())) << ms << " ms";
        EXPECT_EQ(drawn.top(), away->displacement());
        box->grab(drawn.translated(oldest->pos()).toAlignedRect());  // paints the card where it is drawn now
    }
    EXPECT_EQ(away->snapshots(), 1);
    EXPECT_EQ(away->snapshot().deviceIndependentSize(), QSizeF(oldest->size()));
    ProjectCard* newest = page.card(QStringLiteral("Project 01"));
    ASSERT_TRUE(newest && motionOf(newest));
    EXPECT_EQ(motionOf(newest)->kind(), MotionEffect::Kind::fade);
    runToEnd(&page);
    EXPECT_FALSE(oldest->graphicsEffect());
    EXPECT_FALSE(newest->graphicsEffect());
    EXPECT_EQ(newest->y(), top);
    Animations::setEnabled(false);
}

TEST_F(TrackerPageTest, CardsLeftWhenALongListGetsShortKeepTheirHeight) {
    seedProjects(60);
    model->setPeriod(Period::today);
    TrackerPage page(model.get());
    refresh();
    page.resize(900, 700);
    page.show();
    settle();
    ProjectCard* kept = page.card(QStringLiteral("Project 59"));
    ASSERT_TRUE(kept);
    const int height = kept->height();
    // The list's box is still as tall as the long list while the page syncs: the one card
    // left is never stretched over that room (each frame would paint a card that tall).
    model->setSearch(QStringLiteral("Project 59"));
    page.sync();
    EXPECT_EQ(kept->height(), height);
    settle();
    EXPECT_EQ(kept->height(), height);
    EXPECT_EQ(cardNames(page), QStringList({"Project 59"}));
}

TEST_F(TrackerPageTest, CardsShowTotalsBudgetAndCompletedLook) {
    seg(QStringLiteral("Promo"), Category::editing, at(2026, 3, 18, 9), 2 * 3600);
    seg(QStringLiteral("Done"), Category::editing, at(2026, 3, 18, 7), 3600);
    store->setBudget(QStringLiteral("Promo"), 1, 100, 0);  // 2 h of 1 h: over
    store->setBudget(QStringLiteral("Done"), 0, 80, 0);
    store->setCompleted(QStringLiteral("Done"), at(2026, 3, 18, 8));
    TrackerPage page(model.get());
    refresh();
    ProjectCard* promo = page.card(QStringLiteral("Promo"));
    ProjectCard* done = page.card(QStringLiteral("Done"));
    ASSERT_TRUE(promo && done);
    EXPECT_EQ(promo->totalText(), "2h 00m");
    EXPECT_FALSE(promo->detailsShown());  // hover reveals them
    promo->setHovering(true);
    EXPECT_TRUE(promo->detailsShown());
    EXPECT_EQ(promo->badgeText(), promo->row().budget->pill());
    EXPECT_TRUE(promo->editedText().startsWith("· edited "));
    EXPECT_TRUE(promo->removeButton()->isHidden());  // only in the session period
    EXPECT_TRUE(done->isDoneLook());
    EXPECT_EQ(done->earnedText(), money(80));
}

TEST_F(TrackerPageTest, ClickExpandsAndDoubleClickOpensStats) {
    seg(QStringLiteral("Promo"), Category::editing, at(2026, 3, 18, 9), 3600);
    TrackerPage page(model.get());
    refresh();
    ProjectCard* card = page.card(QStringLiteral("Promo"));
    card->clicked();
    settle();
    EXPECT_TRUE(card->expanded());
    ASSERT_TRUE(card->revisionList());
    EXPECT_TRUE(card->revisionList()->showsEmptyText());
    ASSERT_TRUE(card->adminList());
    EXPECT_TRUE(card->adminList()->showsEmptyText());
    EXPECT_FALSE(card->adminList()->showsHint());

    card->clicked();  // at the same instant: a double click
    settle();
    EXPECT_FALSE(card->expanded());  // the second toggle undoes the first's, then opens Stats
    EXPECT_EQ(model->statsProjectName(), QStringLiteral("Promo"));
    EXPECT_EQ(model->section(), AppSection::stats);
    clock += 10;
    card->clicked();  // a third click starts a new pair
    settle();
    EXPECT_TRUE(card->expanded());
}

TEST_F(TrackerPageTest, CardMenuEntriesAndTheirEffects) {
    seg(QStringLiteral("Promo"), Category::editing, at(2026, 3, 18, 9), 3600);
    const QStringList open{"Open in Stats", "-", "Project Details (Client, Phases, Rates)…", "Notes…", "-",
                           "Add Admin Time…", "Add Pre-production Time…", "Log Filming…", "New Revision…", "-",
                           "Export…", "-", "Mark as Completed", "Merge Into Another Project…", "Remove Project…"};
    EXPECT_EQ(titles(projectCardMenu(*model, "Promo", false)), open);
    QStringList done = open;
    done[12] = "Reopen Project";
    EXPECT_EQ(titles(projectCardMenu(*model, "Promo", true)), done);

    const auto menu = projectCardMenu(*model, "Promo", false);
    choose(menu, "Mark as Completed");
    ASSERT_TRUE(store->projectInfo("Promo"));
    EXPECT_TRUE(store->projectInfo("Promo")->completedAt.has_value());
    choose(projectCardMenu(*model, "Promo", true), "Reopen Project");
    EXPECT_FALSE(store->projectInfo("Promo")->completedAt.has_value());
    choose(menu, "Log Filming…");
    choose(menu, "Notes…");
    choose(menu, "Export…");
    choose(menu, "Project Details (Client, Phases, Rates)…");
    EXPECT_TRUE(fake.calls.contains("showManualTimePrompt(Promo,Filming,none,none)"));
    EXPECT_TRUE(fake.calls.contains("openNotes(Promo)"));
    EXPECT_TRUE(fake.calls.contains("exportCSV(Promo)"));
    EXPECT_TRUE(fake.calls.contains("showBudgetPrompt(Promo,old,-)"));
}

TEST_F(TrackerPageTest, HandAddedRowsDeleteAfterConfirmation) {
    seg(QStringLiteral("Promo"), Category::editing, at(2026, 3, 18, 9), 3600);
    store->addManual("Promo", Category::admin, at(2026, 3, 17, 9), at(2026, 3, 17, 10), QString(), 0, false, std::nullopt);
    store->addManual("Promo", Category::filming, at(2026, 3, 16, 9), at(2026, 3, 16, 13), "Shoot", 0, false, std::nullopt);
    TrackerPage page(model.get());
    model->toggleExpanded("Promo");
    refresh();
    AdminList* list = page.card("Promo")->adminList();
    ASSERT_TRUE(list);
    auto rows = list->rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]->noteText(), "Admin");  // no note: the task's name
    EXPECT_EQ(rows[0]->toolTip(), "Admin");
    EXPECT_EQ(rows[1]->noteText(), "Shoot");
    EXPECT_EQ(rows[1]->toolTip(), "Filming – Shoot");
    EXPECT_TRUE(list->showsHint());
    // By the day once the project bills filming by the day.
    const bool byDay = model->filmsByDay("Promo");
    EXPECT_EQ(rows[1]->amountText(), byDay ? fmtBilledDays(rows[1]->entry().billedDays()) : QStringLiteral("4h 00m"));

    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QCoreApplication::sendEvent(rows[0], &enter);
    ASSERT_TRUE(model->hoverDelete);
    fake.confirmAnswer = false;
    model->hoverDelete();
    EXPECT_FALSE(model->hoverDelete);  // cleared by the question
    EXPECT_EQ(store->manualEntries("Promo").size(), 2u);
    fake.confirmAnswer = true;
    choose(adminEntryMenu(*model, rows[0]->entry()), "Delete…");
    settle();
    EXPECT_EQ(store->manualEntries("Promo").size(), 1u);
    EXPECT_EQ(list->rows().size(), 1u);
}

TEST_F(TrackerPageTest, RevisionRowsShareAndMenus) {
    seg("Promo", Category::editing, at(2026, 3, 16, 9), 3600);
    store->addRevision("Promo", "Client notes", at(2026, 3, 17, 0));
    seg("Promo", Category::editing, at(2026, 3, 17, 9), 1200);
    model->toggleExpanded("Promo");
    model->setPeriod(Period::all);
    TrackerPage page(model.get());
    refresh();
    ASSERT_TRUE(page.card("Promo"));
    RevisionList* list = page.card("Promo")->revisionList();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->rowCount(), 2);
    EXPECT_EQ(list->summaryText(), "Revisions took 25% of this project.");
    const std::vector<QWidget*> views = list->rowViews();
    seg("Promo", Category::color, at(2026, 3, 18, 9), 2400);  // more time in the current revision
    refresh();
    EXPECT_EQ(list->rowViews(), views);  // rows kept by identity, updated in place
    EXPECT_EQ(list->summaryText(), "Revisions took 50% of this project.");
    const auto stats = model->revisionStats().at("Promo");
    EXPECT_TRUE(revisionMenu(*model, "Promo", stats[0]).empty());
    const auto menu = revisionMenu(*model, "Promo", stats[1]);
    EXPECT_EQ(titles(menu), QStringList({"Rename…", "Move start earlier…", "Delete revision…"}));
    fake.confirmAnswer = true;
    choose(menu, "Delete revision…");
    settle();
    EXPECT_TRUE(store->revisions("Promo").empty());
    ASSERT_TRUE(page.card("Promo"));
    ASSERT_TRUE(page.card("Promo")->revisionList());
    EXPECT_EQ(page.card("Promo")->revisionList(), list);
    EXPECT_TRUE(list->showsEmptyText());

    std::vector<RevisionStat> tiny(2);
    tiny[0].cats[Category::editing] = 59;
    tiny[1].revisionID = 1;
    tiny[1].cats[Category::editing] = 0.5;
    EXPECT_EQ(revisionShare(tiny), std::nullopt);
    tiny[0].cats[Category::editing] = 1000;
    tiny[1].cats[Category::editing] = 1;
    EXPECT_EQ(revisionShare(tiny), 0);
}

// Resolve not running, or running with no project open: the pill says so, in full.
TEST_F(TrackerPageTest, LiveCardPillSaysNotTrackingWithoutAProject) {
    TrackerPage page(model.get());
    page.resize(900, 700);
    page.show();
    refresh();
    LiveCard& card = *page.liveCard();
    for (const QString& message :
         {QStringLiteral("DaVinci Resolve is not running"), QStringLiteral("No project open")}) {
        TrackerStatus s;
        s.state = TrackState::off;
        s.message = message;
        s.at = clock;
        model->setStatus(s);
        refresh();
        QCoreApplication::processEvents();
        EXPECT_EQ(card.stateText(), QStringLiteral("Not Tracking"));
        KitLabel* label = card.stateLabel();
        EXPECT_TRUE(label->isVisibleTo(&card));
        EXPECT_GE(label->width(), label->sizeHint().width());
        EXPECT_TRUE(
            card.statePill()->geometry().contains(label->geometry().translated(card.statePill()->pos())));
        // The label stands out from its capsule: its colour is drawn, the fill is much fainter.
        const QImage shot = card.statePill()->grab().toImage();
        const QColor text = label->color();
        const QColor fill = shot.pixelColor(shot.width() - 6, shot.height() / 2);
        const auto distance = [](const QColor& a, const QColor& b) {
            return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
        };
        EXPECT_GT(distance(text, fill), 60);
        int inked = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = label->x(); x < label->x() + label->width() && x < shot.width(); ++x)
                inked += distance(shot.pixelColor(x, y), text) < 40;
        EXPECT_GT(inked, 20);
    }
    QDir().mkpath(QStringLiteral(TARNVELLE_ARTIFACTS_DIR "/main"));
    for (const bool dark : {true, false}) {
        Theme::ScopedAppearance scope(dark);
        QPixmap shot(card.size());
        shot.fill(Theme::bg());
        card.render(&shot, QPoint(), QRegion(), QWidget::DrawChildren);
        EXPECT_TRUE(shot.save(QStringLiteral(TARNVELLE_ARTIFACTS_DIR "/main/live-card-not-tracking-") +
                              (dark ? "dark.png" : "light.png")));
    }
}

TEST_F(TrackerPageTest, LiveCardWithoutProjectAndWhileEditing) {
    TrackerPage page(model.get());
    refresh();
    LiveCard& card = *page.liveCard();
    EXPECT_EQ(card.titleText(), "No project open");
    EXPECT_FALSE(card.hasTimerRow());
    EXPECT_FALSE(card.hasAddButtons());
    EXPECT_EQ(card.messageText(), model->status().message);

    seg("Promo", Category::editing, at(2026, 3, 18, 9), 90);
    goLive("Promo");
    refresh();
    EXPECT_EQ(card.stateText(), "Editing");
    EXPECT_EQ(card.titleText(), "Promo");
    EXPECT_EQ(card.subtitleText(), "No revisions yet");
    EXPECT_EQ(card.clockText(), model->timerText());
    EXPECT_EQ(card.messageText(), QString());
    EXPECT_TRUE(card.hasAddButtons());
    EXPECT_EQ(card.timeTile()->valueLabel()->text(), "1m");
    EXPECT_EQ(card.timeTile()->noteLabel()->text(), "all sessions");
    EXPECT_EQ(card.moneyTile()->valueLabel()->text(), "–");
    EXPECT_EQ(card.moneyTile()->noteLabel()->text(), "no quote");

    // Pause and resume from the ring button.
    card.pauseButton()->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(model->paused());
    EXPECT_TRUE(fake.calls.contains("trackerSetPaused(true)"));
    card.pauseButton()->click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(model->paused());

    card.pinButton()->click();
    settle();
    EXPECT_TRUE(model->pinned());
    EXPECT_TRUE(card.pinButton()->isActive());
    EXPECT_EQ(card.pinButton()->toolTip(), "Pinned on top – click to unpin");
    card.miniButton()->click();
    EXPECT_TRUE(fake.calls.contains("setMode(mini)"));
}

TEST_F(TrackerPageTest, LiveCardCompletedIgnoredAndOverQuote) {
    seg("Promo", Category::editing, at(2026, 3, 17, 8), 11 * 3600);
    store->setBudget("Promo", 10, 100, 0);  // quote 1,000, earned 1,100
    goLive("Promo");
    TrackerPage page(model.get());
    refresh();
    LiveCard& card = *page.liveCard();
    EXPECT_EQ(card.moneyTile()->noteLabel()->text(), money(100) + " over the quote");
    EXPECT_EQ(card.moneyTile()->barFill(), 1);

    store->setCompleted("Promo", at(2026, 3, 18, 11));
    store->setInvoiced("Promo", at(2026, 3, 18, 11));
    goLive("Promo", std::nullopt, TrackState::completed);
    refresh();
    EXPECT_TRUE(card.ringShowsDone());
    EXPECT_EQ(card.clockText(), "11h 00m");
    EXPECT_EQ(card.secondLine(), "Completed on " + model->liveCompletedText());
    EXPECT_EQ(card.bottomText(), "Not counted while completed. Click the check to reopen it.");
    EXPECT_EQ(card.messageText(), QString());
    EXPECT_EQ(card.moneyTile()->captionLabel()->text(), "EARNED · INVOICED");
    EXPECT_EQ(card.moneyTile()->noteLabel()->text(), "sent 18 Mar · 0 days waiting");
    EXPECT_FALSE(card.moneyTile()->barShown());
    card.doneButton()->click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(store->projectInfo("Promo")->completedAt.has_value());

    TrackerStatus ignored = model->status();
    ignored.state = TrackState::ignored;
    ignored.message = QStringLiteral("Not tracked – you removed this project from the tracker");
    model->setStatus(ignored);
    settle();
    EXPECT_TRUE(card.hasTrackAgain());
    EXPECT_FALSE(card.hasAddButtons());
    EXPECT_EQ(card.messageText(), ignored.message);
}

TEST_F(TrackerPageTest, LiveCardRetainerAndShootOnly) {
    const qint64 acme = *store->addClient("Acme", 0);
    Retainer r;
    r.fee = 2000;
    r.start = at(2026, 1, 1);
    r.end = at(2026, 12, 31);
    r.amount = 10;
    store->setRetainer(acme, r);
    seg("Promo", Category::editing, at(2026, 3, 18, 9), 3600);
    store->setProjectClient("Promo", acme);
    goLive("Promo");
    TrackerPage page(model.get());
    refresh();
    LiveCard& card = *page.liveCard();
    EXPECT_EQ(card.clientText(), "Acme");
    EXPECT_EQ(card.moneyTile()->valueLabel()->text(), "Retainer");
    EXPECT_EQ(card.moneyTile()->noteLabel()->text(), money(2000) + " / month");

    // A shoot-only project: no revision subtitle, no today bar, the filming texts.
    PhaseQuote shoot;
    shoot.filmOn = true;
    shoot.postOn = false;
    store->setPhases("Shoot", shoot);
    store->createProject("Shoot", std::nullopt);
    store->setPhases("Shoot", shoot);
    goLive("Shoot");
    refresh();
    ASSERT_FALSE(hasPost(model->liveType()));
    EXPECT_EQ(card.subtitleText(), QString());
    EXPECT_EQ(card.todayLegendText(), QString());
    EXPECT_TRUE(card.hasAddButtons());
    EXPECT_EQ(card.secondLine(), "Nothing filmed yet");
    EXPECT_EQ(card.timeTile()->noteLabel()->text(), "all sessions");

    store->addManual("Shoot", Category::filming, at(2026, 3, 17, 9), at(2026, 3, 17, 17), QString(), 0, false,
                     std::nullopt);
    refresh();
    ASSERT_FALSE(model->liveFilmText().isEmpty());
    EXPECT_EQ(card.secondLine(), model->liveFilmText() + " filmed");
    EXPECT_EQ(card.timeTile()->noteLabel()->text(), card.secondLine());
}

TEST_F(TrackerPageTest, ExpandedCardShowsTheProjectCostAndPhaseChips) {
    seg(QStringLiteral("Promo"), Category::editing, at(2026, 3, 18, 9), 3600);
    store->setBudget(QStringLiteral("Promo"), 0, 100, 0);
    store->addManual(QStringLiteral("Promo"), Category::preprod, at(2026, 3, 18, 6), at(2026, 3, 18, 8), {}, 0, false,
                     std::nullopt);
    Extra parking;
    parking.project = QStringLiteral("Promo");
    parking.kind = ExtraKind::parking;
    parking.date = at(2026, 3, 17, 12);
    parking.amount = 12;
    store->saveExtra(parking);
    TrackerPage page(model.get());
    refresh();
    ProjectCard* card = page.card(QStringLiteral("Promo"));
    ASSERT_TRUE(card);
    EXPECT_FALSE(card->phaseChips()->isHidden());
    EXPECT_EQ(card->phaseChips()->texts(), QStringList{QStringLiteral("Pre-production 2h 00m")});
    EXPECT_FALSE(card->costList());

    card->clicked();
    refresh();  // the extras arrive with the refresh after the expansion
    CostList* cost = card->costList();
    ASSERT_TRUE(cost);
    EXPECT_FALSE(cost->isHidden());
    EXPECT_TRUE(cost->showsTotal());
    EXPECT_EQ(cost, card->costList());  // kept across refreshes
    auto buttons = cost->findChildren<HeaderButton*>();
    ASSERT_EQ(buttons.size(), 1);
    EXPECT_EQ(buttons[0]->title(), QStringLiteral("+ Add extra…"));
    QTest::mouseClick(buttons[0], Qt::LeftButton);
    EXPECT_TRUE(fake.calls.contains("showExtraPrompt(Promo,none)"));

    // The guided tour's demo cards offer no extras' actions.
    model->setDemo(true);
    settle();
    ASSERT_TRUE(card->costList());
    EXPECT_TRUE(card->costList()->findChildren<HeaderButton*>().isEmpty());
}

TEST_F(TrackerPageTest, TheLiveCardsAmountsFollowTheCurrency) {
    TrackerPage page(model.get());
    seg("Promo", Category::editing, at(2026, 3, 18, 9), 3600);
    store->setBudget("Promo", 10, 80, 0);
    goLive("Promo");
    refresh();
    LiveCard& card = *page.liveCard();
    ASSERT_GT(model->liveEarned(), 0);
    EXPECT_EQ(card.moneyTile()->valueLabel()->text(), money(model->liveEarned()));
    const QString before = card.moneyTile()->valueLabel()->text();

    // The same amount in another currency is written anew.
    Settings::shared().setCurrency(QStringLiteral("USD"));
    refresh();
    EXPECT_EQ(card.moneyTile()->valueLabel()->text(), money(model->liveEarned()));
    EXPECT_NE(card.moneyTile()->valueLabel()->text(), before);
}

// A new currency or locale rewrites the cards' money at once, within the same minute: the
// badge and the done card's earnings read as the same figures written in the new style.
TEST_F(TrackerPageTest, TheCardsMoneyFollowsTheCurrencyAndLocaleAtOnce) {
    seg(QStringLiteral("Promo"), Category::editing, at(2026, 3, 18, 9), 2 * 3600);
    seg(QStringLiteral("Done"), Category::editing, at(2026, 3, 18, 7), 3600);
    store->setBudget(QStringLiteral("Promo"), 11, 80, 0);  // 2 h of 11 h at 80: +720 left
    store->setBudget(QStringLiteral("Done"), 0, 80, 0);
    store->setCompleted(QStringLiteral("Done"), at(2026, 3, 18, 8));
    TrackerPage page(model.get());
    refresh();
    ProjectCard* promo = page.card(QStringLiteral("Promo"));
    ProjectCard* done = page.card(QStringLiteral("Done"));
    ASSERT_TRUE(promo && done);
    promo->setHovering(true);
    EXPECT_EQ(promo->badgeText(), QStringLiteral("+\u20AC720"));

    const QLocale before;
    struct Case {
        const char* currency;
        const char* locale;
        QString badge;
    };
    for (const Case& k : {Case{"USD", "en_US", QStringLiteral("+$720")}, Case{"USD", "de_DE", QStringLiteral("+720\u00A0$")},
                          Case{"EUR", "en_US", QStringLiteral("+\u20AC720")}}) {
        SCOPED_TRACE(k.currency + std::string(" ") + k.locale);
        QLocale::setDefault(QLocale(QString::fromLatin1(k.locale)));
        model->setCurrency(QString::fromLatin1(k.currency));  // no clock step: the same minute
        settle();
        EXPECT_EQ(promo->badgeText(), promo->row().budget->pill());
        EXPECT_EQ(promo->badgeText(), k.badge);
        EXPECT_EQ(done->earnedText(), money(80));
    }
    QLocale::setDefault(before);
}
