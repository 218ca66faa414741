// The head card's states and figures and the numbers section, on small store projects.

#include "project_fixture.h"

#include "foundation/durations.h"
#include "foundation/money.h"
#include "foundation/theme.h"
#include "ui/kit/stat_card.h"
#include "ui/project/project_head_card.h"
#include "ui/project/project_numbers.h"
#include "ui/project/project_page.h"
#include "ui/project/project_parts.h"

// The helpers write small projects without a client to the store; the tests then read them through
// the model, as head figures or as a built page.
class HeadAndNumbersTest : public ProjectFixture {
  protected:
    // A post-production project quoted at `hours` × `rate` with `worked` seconds of editing.
    void quoted(const QString& p, double hours, double rate, double worked) {
        // No client is set, so the rate and the quote come only from the arguments.
        store->createProject(p, std::nullopt);
        store->setBudget(p, hours, rate, 0);
        // The fixture sets 15-minute rounding in the settings. Mode 0 keeps this project's seconds
        // exact, which the 4.55 h case relies on.
        store->setRoundMode(p, 0);
        // With zero seconds no segment is stored at all, which is what the "No time tracked yet"
        // state needs.
        if (worked > 0) seg(p, Category::editing, at(2026, 3, 17, 9), worked);
    }

    // Filming is the only phase, with one hand-added entry from 8:00 to 17:00. By the day it
    // carries a count of 1.0 and is worth one day rate; by the hour it has no count and its 9
    // hours are billed.
    void shoot(const QString& p, bool byDay, double rate) {
        store->createProject(p, std::nullopt);
        PhaseQuote q;
        q.filmOn = true;
        q.filmByDay = byDay;
        q.filmRate = rate;
        q.postOn = false;
        store->setPhases(p, q);
        store->addManual(p, Category::filming, at(2026, 3, 16, 8), at(2026, 3, 16, 17), QString(), 0, byDay,
                         byDay ? std::optional<double>(1.0) : std::nullopt);
    }

    // Opening comes first because statsProject is dereferenced unchecked. The figures are returned
    // by value, so earlier results stay usable after another project is opened.
    HeadFigures figures(const QString& p) {
        open(p);
        return headFigures(*model, *model->statsProject());
    }
};

// Three states side by side: nothing tracked and no quote, under the quote, and over it.
TEST_F(HeadAndNumbersTest, IdleFiguresAgainstTheQuote) {
    quoted(QStringLiteral("Never"), 0, 0, 0);
    quoted(QStringLiteral("Half"), 10, 100, 4.55 * 3600);
    quoted(QStringLiteral("Over"), 2, 100, 3 * 3600);

    const HeadFigures never = figures(QStringLiteral("Never"));
    EXPECT_EQ(never.bigFigure, QStringLiteral("0m"));
    EXPECT_EQ(never.statusText, QStringLiteral("No time tracked yet"));
    EXPECT_EQ(never.subLine, QStringLiteral("No revisions yet · no time yet · 0 days worked"));
    EXPECT_EQ(never.totalValue, QStringLiteral("0m"));
    EXPECT_EQ(never.percentText, QStringLiteral("\u2013"));
    EXPECT_EQ(never.ringColor, Theme::dim());
    EXPECT_EQ(never.moneyValue, QStringLiteral("\u2013"));
    EXPECT_EQ(never.moneyNote, QStringLiteral("no quote"));
    EXPECT_EQ(never.moneyColor, Theme::positive());
    EXPECT_TRUE(never.hint.isEmpty());

    // 4.55 h × 100 is 455 of 1000. The text rounds 45.5 up to 46%, while the fraction stays
    // unrounded at 0.455.
    const HeadFigures half = figures(QStringLiteral("Half"));
    EXPECT_EQ(half.percentText, QStringLiteral("46%"));
    EXPECT_EQ(half.ringColor, Theme::positive());
    EXPECT_EQ(half.moneyNote, QStringLiteral("of ") + money(1000) + QStringLiteral(" quoted"));
    EXPECT_EQ(half.moneyFraction, 0.455);
    EXPECT_EQ(half.hint, QStringLiteral("At ") + money(100) + QStringLiteral("/h"));
    // The segment runs from 9:00 to 13:33, yet noon gives the same text, so the time of day must
    // not show in it.
    EXPECT_EQ(half.statusText, QStringLiteral("Last worked ") + lastEditedText(at(2026, 3, 17, 12), clock));

    // 3 h against 2 h quoted is 300 of 200. The percentage and the fraction stop at 100% and 1.0;
    // the excess of 100 shows only in the note and the colours.
    const HeadFigures over = figures(QStringLiteral("Over"));
    EXPECT_EQ(over.percentText, QStringLiteral("100%"));
    EXPECT_EQ(over.ringColor, Theme::negative());
    EXPECT_EQ(over.moneyNote, money(100) + QStringLiteral(" over the quote"));
    EXPECT_EQ(over.moneyColor, Theme::negative());
    EXPECT_EQ(over.moneyFraction, 1.0);
    EXPECT_EQ(over.moneyValue, money(300));
}

// The same 9-hour entry is worth 1 × 500 when billed by the day and 9 × 60 = 540 when billed by
// the hour.
TEST_F(HeadAndNumbersTest, ShootOnlyProjectsShowFilmingAndTheirRate) {
    shoot(QStringLiteral("Day Shoot"), true, 500);
    shoot(QStringLiteral("Hour Shoot"), false, 60);
    const HeadFigures day = figures(QStringLiteral("Day Shoot"));
    EXPECT_EQ(day.hint, QStringLiteral("At ") + money(500) + QStringLiteral("/day"));
    EXPECT_EQ(day.bigFigure, QStringLiteral("1 day"));
    EXPECT_EQ(day.totalNote, QStringLiteral("1 day filmed"));
    EXPECT_EQ(day.moneyValue, money(500));
    const HeadFigures hour = figures(QStringLiteral("Hour Shoot"));
    EXPECT_EQ(hour.hint, QStringLiteral("At ") + money(60) + QStringLiteral("/h"));
    EXPECT_EQ(hour.bigFigure, QStringLiteral("9h 00m"));
    EXPECT_EQ(hour.moneyValue, money(540));

    // The numbers of a shoot: cost on the left, hand-added time on the right, in days
    // when filming is billed by the day and in hours otherwise.
    open(QStringLiteral("Day Shoot"));
    // The page shows the project open in the model, so open must run before it is built. Rows come
    // back as fields joined by a bar, with the last one left empty when there is no note.
    ProjectPage dayPage(model.get());
    EXPECT_EQ(dayPage.numbers()->handRows(), QStringList{QStringLiteral("Filming|1 day|Filming · 16 Mar")});
    open(QStringLiteral("Hour Shoot"));
    ProjectPage hourPage(model.get());
    EXPECT_EQ(hourPage.numbers()->handRows(), QStringList{QStringLiteral("Filming|9h 00m|Filming · 16 Mar")});
    EXPECT_EQ(hourPage.numbers()->costRows(),
              QStringList{QStringLiteral("Filming|") + money(540) + QLatin1Char('|')});
}

// Once invoiced, the money tile tells the payment step instead of comparing with the quote, so
// there is no fraction although 500 of 1000 is earned. The status line gives the completion date
// even though the segment is later.
TEST_F(HeadAndNumbersTest, InvoicedProjectShowsItsStepOnTheMoneyTile) {
    quoted(QStringLiteral("Sent"), 10, 100, 5 * 3600);
    store->setCompleted(QStringLiteral("Sent"), at(2026, 3, 10, 9));
    store->setInvoiced(QStringLiteral("Sent"), at(2026, 3, 13, 9));
    const HeadFigures f = figures(QStringLiteral("Sent"));
    EXPECT_EQ(f.moneyLabel, QStringLiteral("Earned · invoiced"));
    EXPECT_EQ(f.moneyNote, QStringLiteral("sent 13 Mar · 5 days waiting"));
    EXPECT_EQ(f.moneyColor, QColor(0xE3, 0xB3, 0x41));
    EXPECT_FALSE(f.moneyFraction.has_value());
    EXPECT_EQ(f.statusText, QStringLiteral("Completed on 10 Mar"));

    // From 13 to 16 March is 3 days. Calling figures again reopens the project, which refreshes
    // the model after the write to the store.
    store->setPaid(QStringLiteral("Sent"), at(2026, 3, 16, 9));
    EXPECT_EQ(figures(QStringLiteral("Sent")).moneyNote, QStringLiteral("paid 16 Mar · took 3 days"));
    // Equal values mean that all the time is in post; otherwise the note gives hours.
    EXPECT_EQ(HeadTexts::postNote(3600, 3600), QStringLiteral("all sessions"));
    EXPECT_EQ(HeadTexts::postNote(7200, 3600), QStringLiteral("1h 00m in post"));
}

// Segments on both sides of a revision check how time is split by revision and, separately, summed
// by task.
TEST_F(HeadAndNumbersTest, RevisionsShareAndTasksMostFirst) {
    const QString p = QStringLiteral("Cut");
    quoted(p, 0, 0, 0);
    seg(p, Category::color, at(2026, 3, 10, 9), 3 * 3600);
    seg(p, Category::editing, at(2026, 3, 10, 13), 3 * 3600);
    // The revision divides the time by date: 6 h on 10 March stay with the original and the 2 h on
    // 13 March go to R1, so the share is 2 / 8 = 25%.
    store->addRevision(p, QString(), at(2026, 3, 12, 9));
    seg(p, Category::editing, at(2026, 3, 13, 9), 2 * 3600);
    open(p);
    ProjectPage page(model.get());
    ProjectNumbers* n = page.numbers();
    EXPECT_EQ(n->revisionShare(), QStringLiteral("25% of the time"));
    EXPECT_EQ(n->revisionRows(),
              (QStringList{QStringLiteral("Original|6h 00m|"), QStringLiteral("R1|2h 00m|current")}));
    // Editing 5h before Color 3h; equal seconds would keep the task order.
    EXPECT_EQ(n->taskRows(),
              (QStringList{QStringLiteral("Editing|5h 00m|"), QStringLiteral("Color|3h 00m|")}));
    EXPECT_TRUE(n->showsExtrasHint());
    // No rate: the post line shows its tracked time instead of money.
    EXPECT_EQ(n->costRows(), QStringList{QStringLiteral("Post-production|8h 00m|")});
}

// A rebuild removes the hovered hand-added row without a leave event; its delete action
// goes with it.
TEST_F(HeadAndNumbersTest, RebuildClearsTheDeleteActionOfTheHoveredRow) {
    // By the day, so the page has one hand-added row to hover.
    shoot(QStringLiteral("Day Shoot"), true, 500);
    open(QStringLiteral("Day Shoot"));
    ProjectPage page(model.get());
    PaintArea* row = nullptr;
    for (PaintArea* a : page.numbers()->findChildren<PaintArea*>())
        if (a->onHover) row = a;
    ASSERT_NE(row, nullptr);
    // The handler is called directly, since no real pointer is involved; it puts the delete action
    // on the model.
    row->onHover(true);
    ASSERT_TRUE(static_cast<bool>(model->hoverDelete));
    // Tracked time changes the cost and the tasks, not the hand-added rows: they stay.
    QPointer<PaintArea> kept(row);
    // Each change takes the same path: write to the store, refresh the model, then sync the page.
    seg(QStringLiteral("Day Shoot"), Category::preprod, at(2026, 3, 17, 13), 1800);
    model->refresh();
    page.sync();
    // Widgets released with deleteLater go only when this event is delivered. Without this line
    // the pointer check below would pass even for a row already due for deletion.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(kept.isNull());
    EXPECT_TRUE(static_cast<bool>(model->hoverDelete));
    // A second filming day changes the hand-added rows themselves, so they are rebuilt. The raw
    // row pointer must not be used after the next sync.
    store->addManual(QStringLiteral("Day Shoot"), Category::filming, at(2026, 3, 17, 8), at(2026, 3, 17, 17),
                     QString(), 0, true, 1.0);
    model->refresh();
    page.sync();
    EXPECT_FALSE(static_cast<bool>(model->hoverDelete));
    EXPECT_EQ(page.numbers()->handRows().size(), 2);
}
