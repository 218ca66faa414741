// The add-time sheet on the real controller and store: admin and pre-production spans,
// filming days billed by the day, the validation that writes nothing, and what saving
// leaves of the project's phases.

#include "sheets_fixture.h"

#include "foundation/money.h"
#include "store/cost_model.h"
#include "ui/kit/app_segmented.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/kit_label.h"
#include "ui/kit/sheet_card.h"
#include "ui/kit/sheet_header.h"
#include "ui/sheets/add_time_sheet.h"
#include "ui/sheets/manual_time_form.h"
#include "ui/sheets/sheet_parts.h"

#include "foundation/names.h"
#include "hostile_names.h"

#include <QComboBox>

// Works the add-time sheet as a user would: it is opened through the controller, filled in mostly
// by typed keys, saved with Return, and the result is read back from the store. The form behind
// the sheet holds the project, days and scope, and some tests set these directly and then process
// events so that the widgets follow. A save closes the panel and a refused one leaves it open, so
// panelOpen tells the two apart. A sheet pointer belongs to one opening, and the tests fetch a new
// one each time.
class AddTime : public SheetsTest {
  protected:
    AddTimeSheet* open(const QString& project, Category category, std::optional<double> date = std::nullopt,
                       std::optional<double> start = std::nullopt) {
        c().showManualTimePrompt(project, category, date, start);
        AddTimeSheet* s = sheetIn<AddTimeSheet>(c().adminPanel);
        if (s) {
            // Typed keys and focus need an active window. This is EXPECT and not ASSERT because a
            // failing ASSERT returns without a value, which a function returning a pointer cannot
            // do.
            EXPECT_TRUE(QTest::qWaitForWindowActive(c().adminPanel));
        }
        return s;
    }
    // A panel that is gone and one that is merely hidden both count as closed.
    bool panelOpen() const { return controller->adminPanel && controller->adminPanel->isVisible(); }
    // Picks "New project…" and answers the shell's question with `typed`.
    void newProject(AddTimeSheet* s, const QString& typed) {
        // The answer has to be queued first, because the question is asked while the activation is
        // handled.
        answer(0, typed);
        const int i = s->projectPicker()->findData(ManualTimeForm::newTag);
        ASSERT_GE(i, 0);
        s->projectPicker()->setCurrentIndex(i);
        // Setting the index from code does not send activated, which Qt keeps for a choice made by
        // the user, so the signal is emitted by hand.
        emit s->projectPicker()->activated(i);
        QCoreApplication::processEvents();
    }
    // The range runs a day past the clock, so that entries later on the same day are found too,
    // such as one from 22:00 to midnight.
    std::vector<SegmentRow> rows(const QString& p) { return store().projectSegments(p, 0, clock + 86400); }
};

TEST_F(AddTime, AdminTimeIsSavedFromItsDefaultStart) {
    store().registerProject(QStringLiteral("Spot"));
    AddTimeSheet* s = open(QStringLiteral("Spot"), Category::admin);
    ASSERT_TRUE(s);
    EXPECT_EQ(c().adminPanel->windowTitle(), QStringLiteral("Add Time"));
    EXPECT_EQ(s->header()->titleLabel()->text(), QStringLiteral("Spot"));
    EXPECT_EQ(s->startField()->time(), QTime(13, 0));  // 14:00 rounded to the quarter, less an hour
    EXPECT_EQ(s->footer()->primaryButton()->title(), QStringLiteral("Add"));
    EXPECT_FALSE(s->footer()->primaryEnabled());
    EXPECT_FALSE(s->adminBilling()->isHidden());
    shoot(s, QStringLiteral("addtime-admin-empty"));
    // A bare 45 is read as minutes, while the other tests type 1 or 2 and get hours.
    type(s->durationField(), QStringLiteral("45"));
    EXPECT_EQ(s->footer()->primaryButton()->title(), QStringLiteral("Add 45m admin"));
    type(s->noteField(), QStringLiteral(" call "));
    shoot(s, QStringLiteral("addtime-admin-filled"));
    key(s, Qt::Key_Return);
    EXPECT_FALSE(panelOpen());
    const auto r = rows(QStringLiteral("Spot"));
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].category, Category::admin);
    // The span runs from the default 13:00 to 13:45, which is 2700 seconds.
    EXPECT_DOUBLE_EQ(r[0].start, localAt(2026, 3, 10, 13));
    EXPECT_DOUBLE_EQ(r[0].seconds(), 45 * 60);
    EXPECT_EQ(r[0].note, QStringLiteral("call"));
    EXPECT_TRUE(model().expanded().count(QStringLiteral("Spot")));
}

TEST_F(AddTime, BadDurationsWriteNothingNotEvenTheTypedProject) {
    AddTimeSheet* s = open(QString(), Category::preprod);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->projectPicker()->currentText(), QStringLiteral("Choose\u2026"));
    answer(0, QStringLiteral("  Typed  "));
    s->projectPicker()->setCurrentIndex(s->projectPicker()->count() - 1);
    emit s->projectPicker()->activated(s->projectPicker()->count() - 1);
    QCoreApplication::processEvents();
    ASSERT_EQ(s->form()->project(), QStringLiteral("Typed"));
    // The typed project lives only in the form until a save succeeds, so it carries the mark of a
    // new one.
    EXPECT_FALSE(s->newMark()->isHidden());
    // The rate is typed while nothing can be saved yet. It has to survive the refused attempts and
    // reach the project with the valid save at the end.
    type(s->rateField(), QStringLiteral("60"));
    s->startField()->setTime(QTime(23, 0));
    // Empty, unreadable and zero durations are refused without a message. Only the last case
    // explains itself: 23:00 plus 2 hours would end at 01:00 the next day.
    const struct {
        QString typed;
        QString shown;
    } cases[] = {{QString(), QString()},
                 {QStringLiteral("abc"), QString()},
                 {QStringLiteral("0"), QString()},
                 {QStringLiteral("2"), QStringLiteral("Must end before midnight")}};
    for (const auto& k : cases) {
        type(s->durationField(), k.typed);
        EXPECT_EQ(s->durationText()->text(), k.shown) << k.typed.toStdString();
        EXPECT_FALSE(s->footer()->primaryEnabled());
        // Return is tried as well as the button state, because it is a second way to save and must
        // be blocked by the same validation.
        key(s, Qt::Key_Return);
        EXPECT_TRUE(panelOpen());
    }
    shoot(s, QStringLiteral("addtime-preprod-error"));
    EXPECT_FALSE(store().projectInfo(QStringLiteral("Typed")));
    EXPECT_TRUE(rows(QStringLiteral("Typed")).empty());

    // An end of 00:00 is the midnight at the end of the day, as in the calendar.
    s->startField()->setTime(QTime(22, 0));
    // Setting the end works the duration out backwards: 22:00 to 00:00 gives 2:00, where reading
    // the end as the start of the day would put it before the start.
    s->endField()->setTime(QTime(0, 0));
    QCoreApplication::processEvents();
    EXPECT_EQ(s->form()->duration(), QStringLiteral("2:00"));
    EXPECT_TRUE(s->footer()->primaryEnabled());
    key(s, Qt::Key_Return);
    const auto r = rows(QStringLiteral("Typed"));
    ASSERT_EQ(r.size(), 1u);
    EXPECT_DOUBLE_EQ(r[0].start, localAt(2026, 3, 10, 22));
    EXPECT_DOUBLE_EQ(r[0].end, localAt(2026, 3, 11, 0));
    // One save creates the project, adds the segment and switches pre-production on with the typed
    // rate.
    const auto info = store().projectInfo(QStringLiteral("Typed"));
    ASSERT_TRUE(info);
    EXPECT_TRUE(info->phases.preOn);
    EXPECT_DOUBLE_EQ(info->phases.preRate, 60);
}

TEST_F(AddTime, FilmingDaysBilledByTheDayArePricedAsTheStorePricesThem) {
    store().registerProject(QStringLiteral("Shoot"));
    c().showDayEntryPrompt(localAt(2026, 3, 8, 15), QStringLiteral("Shoot"));
    AddTimeSheet* s = sheetIn<AddTimeSheet>(c().adminPanel);
    ASSERT_TRUE(s);
    ASSERT_EQ(s->form()->days().size(), 1u);
    const ManualTimeForm::Day first = s->form()->days()[0];
    // The prompt was given 15:00, but the form keeps the day as its midnight.
    EXPECT_DOUBLE_EQ(first.day, localAt(2026, 3, 8, 0));
    EXPECT_EQ(s->form()->dayText(first), QStringLiteral("8h 00m \u00B7 1 day"));
    EXPECT_EQ(s->addDaysButton()->text(), QStringLiteral("+ Add 2 days"));
    EXPECT_FALSE(s->dayRows().begin()->second.remove->isEnabled());  // the only day stays
    // The same-hours hint stands whole inside its card: it wraps in the room the row leaves.
    const WrapText* hint = s->sameHoursHint();
    EXPECT_EQ(hint->text(), QStringLiteral("every day, unless you change one"));
    // A wrapped label needs more height as it gets narrower, so the height is compared with what
    // the text takes at the width it really has.
    EXPECT_GE(hint->height(), hint->heightForWidth(hint->width()));
    // Nothing in the filming layout holds the sheet wider than its 450 points.
    for (SheetCard* card : s->findChildren<SheetCard*>())
        if (card->isVisible()) EXPECT_LE(card->mapTo(s, QPoint(card->width(), 0)).x(), s->width() - 16);
    type(s->rateField(), QStringLiteral("450"));
    click(s->addDaysButton());
    ASSERT_EQ(s->form()->days().size(), 2u);
    // Two days at 450 make 900; the hours play no part in the price.
    EXPECT_EQ(s->totalText()->text(), QStringLiteral("2 days \u00B7 ") + money(900));
    EXPECT_EQ(s->footer()->primaryButton()->title(), QStringLiteral("Add 2 days"));
    shoot(s, QStringLiteral("addtime-filming-filled"));

    // A day that ends before it starts blocks saving.
    const auto row = s->dayRows().at(s->form()->days()[0].id);  // 8 March
    // The day starts at 09:00, so an end of 08:00 is refused, whereas 00:00 below counts as the
    // end of the day and gives 9 to 24, or 15 hours.
    row.to->setTime(QTime(8, 0));
    QCoreApplication::processEvents();
    EXPECT_EQ(row.chip->text(), QStringLiteral("ends before it starts"));
    EXPECT_FALSE(s->footer()->primaryEnabled());
    shoot(s, QStringLiteral("addtime-filming-error"));
    row.to->setTime(QTime(0, 0));  // to midnight: 15 hours
    QCoreApplication::processEvents();
    EXPECT_TRUE(s->footer()->primaryEnabled());

    key(s, Qt::Key_Return);
    const auto days = store().manualEntries(QStringLiteral("Shoot"));
    ASSERT_EQ(days.size(), 2u);
    EXPECT_DOUBLE_EQ(days[1].start, localAt(2026, 3, 8, 9));  // newest first
    EXPECT_DOUBLE_EQ(days[1].seconds(), 15 * 3600);
    for (const ManualEntry& d : days) {
        EXPECT_EQ(d.category, Category::filming);
        // The 15-hour day is still stored as one day, so lengthening it does not raise what is
        // billed.
        EXPECT_EQ(d.days, std::optional<double>(1.0));
    }
    const auto info = store().projectInfo(QStringLiteral("Shoot"));
    EXPECT_TRUE(info->phases.filmOn);
    EXPECT_TRUE(info->phases.filmByDay);
    EXPECT_DOUBLE_EQ(info->phases.filmRate, 450);
    // Prices the saved project from the store's own totals and day count. It must reach the same
    // 900 the sheet showed before saving.
    const ProjectCost cost(info, store().projectTotals(QStringLiteral("Shoot"), 0, clock + 1),
                           store().projectFilmDays(QStringLiteral("Shoot")));
    EXPECT_DOUBLE_EQ(cost.usedMoney(), 900);
}

TEST_F(AddTime, SavingLeavesThePhaseAsTheProjectHasIt) {
    const QString p = QStringLiteral("Spot");
    store().registerProject(p);
    PhaseQuote q;
    q.preOn = true;
    store().setPhases(p, q);
    AddTimeSheet* s = open(p, Category::preprod);
    ASSERT_TRUE(s);
    EXPECT_FALSE(s->rateField()->isHidden());  // no rate to lock
    type(s->durationField(), QStringLiteral("2"));
    // The details sheet sets the phase's rate while this sheet is open.
    q.preRate = 70;
    // The sheet was opened when the phase had no rate. A save that wrote back what the sheet knew
    // then would wipe out this 70.
    store().setPhases(p, q);
    key(s, Qt::Key_Return);
    EXPECT_EQ(rows(p).size(), 1u);
    EXPECT_DOUBLE_EQ(store().projectInfo(p)->phases.preRate, 70);

    // A locked filming rate by the day is kept; per hour picked after "Change" is written.
    q.filmOn = true;
    q.filmByDay = true;
    q.filmRate = 800;
    // The whole quote is written at once, so q still has to carry the pre-production rate of 70
    // that is checked at the end.
    store().setPhases(p, q);
    s = open(p, Category::filming);
    ASSERT_TRUE(s);
    EXPECT_FALSE(s->lockedRate()->isHidden());
    // While the project's rate is locked its unit is locked with it, so an entry cannot switch to
    // hours by accident.
    EXPECT_FALSE(s->units()->isEnabled());
    EXPECT_EQ(s->fromProjectChip()->text(), QStringLiteral("from project"));
    EXPECT_EQ(s->fromProjectChip()->fill(), Theme::chip());  // a chip of the kit, not a tinted one
    EXPECT_GT(s->lockedRate()->findChildren<KitLabel*>().front()->width(), 0);  // the amount shows
    shoot(s, QStringLiteral("addtime-rate-from-project"));
    click(s->changeRate());
    type(s->rateField(), QStringLiteral("90"));
    key(s, Qt::Key_Return);
    // After the change button the typed 90 replaces the project's 800. The by-the-day setting and
    // the pre-production rate come through the save untouched.
    const auto info = store().projectInfo(p);
    EXPECT_DOUBLE_EQ(info->phases.filmRate, 90);
    EXPECT_TRUE(info->phases.filmByDay);
    EXPECT_DOUBLE_EQ(info->phases.preRate, 70);
}

TEST_F(AddTime, EscapeAndCancelWriteNothing) {
    store().registerProject(QStringLiteral("Spot"));
    AddTimeSheet* s = open(QStringLiteral("Spot"), Category::admin);
    ASSERT_TRUE(s);
    // The duration is valid and the button offers to add it, so the empty store at the end is due
    // to leaving the sheet and not to failed validation.
    type(s->durationField(), QStringLiteral("1:30"));
    EXPECT_EQ(s->footer()->primaryButton()->title(), QStringLiteral("Add 1h 30m admin"));
    key(s, Qt::Key_Escape);
    EXPECT_FALSE(panelOpen());
    s = open(QStringLiteral("Spot"), Category::filming);
    click(s->footer()->cancelButton());
    EXPECT_FALSE(panelOpen());
    EXPECT_TRUE(rows(QStringLiteral("Spot")).empty());
}

TEST_F(AddTime, RetainerCoversTheEntryUntilItIsPutOutOfScope) {
    const qint64 acme = *store().addClient(QStringLiteral("Acme"), 80);
    const qint64 other = *store().addClient(QStringLiteral("Other"), 0);
    // The retainer spans all of 2026, which takes in the date the sheet opens on. Only Acme gets
    // one, so Promo under the other client shows the sheet without cover.
    Retainer r;
    r.fee = 1000;
    r.amount = 10;
    r.start = localAt(2026, 1, 1, 0);
    r.end = localAt(2026, 12, 31, 0);
    store().setRetainer(acme, r);
    for (const auto& [name, client] : std::vector<std::pair<QString, qint64>>{
             {QStringLiteral("Spot"), acme}, {QStringLiteral("Promo"), other}}) {
        store().registerProject(name);
        store().setProjectClient(name, client);
    }
    AddTimeSheet* s = open(QStringLiteral("Spot"), Category::preprod);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->clientPicker()->currentText(), QStringLiteral("Acme"));  // follows the project
    // The covered card takes the place of the billing card, as there is nothing to price while the
    // retainer pays for the entry.
    EXPECT_FALSE(s->coveredCard()->isHidden());
    EXPECT_TRUE(s->billingCard()->isHidden());
    shoot(s, QStringLiteral("addtime-retainer"));

    // A filter the project is not in picks that client's first project, and back.
    s->clientPicker()->pick(other);
    QCoreApplication::processEvents();
    EXPECT_EQ(s->form()->project(), QStringLiteral("Promo"));
    EXPECT_TRUE(s->coveredCard()->isHidden());
    s->clientPicker()->pick(acme);
    QCoreApplication::processEvents();
    EXPECT_EQ(s->form()->project(), QStringLiteral("Spot"));

    // Set on the form itself, so the events must be processed before the cards and the rate field
    // reflect it.
    s->form()->setOutOfScope(true);
    QCoreApplication::processEvents();
    EXPECT_FALSE(s->scopeCard()->isHidden());
    EXPECT_EQ(s->rateField()->lineEdit()->placeholderText(), QStringLiteral("rate for this entry"));
    type(s->rateField(), QStringLiteral("100"));
    type(s->durationField(), QStringLiteral("1"));
    key(s, Qt::Key_Return);
    EXPECT_FALSE(panelOpen());
    // One hour at the typed 100 earns 100, not the client's rate of 80 and not nothing, as cover
    // by the retainer would give.
    EXPECT_NEAR(store().entryEarnings(0, clock + 1)[QStringLiteral("Spot")], 100, 1e-6);
    EXPECT_FALSE(store().projectInfo(QStringLiteral("Spot"))->phases.preOn);  // the phase is left alone
}

TEST_F(AddTime, NewProjectNamesAreTidiedAndFollowTheDetailsSheetsRule) {
    store().registerProject(QStringLiteral("Spot"));
    store().registerProject(QStringLiteral("Old reel"));
    // An ignored project still holds its name, so typing it is refused even when spelled exactly,
    // unlike the exact name of the visible Spot below.
    store().setIgnored(QStringLiteral("Old reel"), true);
    AddTimeSheet* s = open(QString(), Category::admin);
    ASSERT_TRUE(s);

    // The names the project details sheet refuses are refused here too, with its reason.
    const struct {
        QString typed;
        Names::Problem problem;
    } refused[] = {
        {QStringLiteral("spot"), Names::Problem::taken},
        {QStringLiteral(" SPOT\u200B"), Names::Problem::taken},
        {QStringLiteral("Old Reel"), Names::Problem::ignored},
        {QStringLiteral("Old reel"), Names::Problem::ignored},
    };
    for (const auto& k : refused) {
        const std::size_t before = alerts.size();
        newProject(s, k.typed);
        ASSERT_EQ(alerts.size(), before + 2) << k.typed.toStdString();  // the question, then the reason
        EXPECT_EQ(alerts.back().message, Names::problemText(k.problem)) << k.typed.toStdString();
        EXPECT_EQ(s->form()->project(), QString()) << k.typed.toStdString();
        EXPECT_TRUE(s->form()->newProjects.empty());
    }
    // The exact name of a project selects it; it is not new.
    newProject(s, QStringLiteral("Spot"));
    EXPECT_EQ(s->form()->project(), QStringLiteral("Spot"));
    EXPECT_TRUE(s->form()->newProjects.empty());

    // Hostile names: tidied, or nothing happens when nothing visible is left.
    for (const HostileNames::Case& k : HostileNames::cases()) {
        // The selection carries over from one case to the next, so it is read anew each time. A
        // name that tidies to nothing must leave it as it was.
        const QString before = s->form()->project();
        newProject(s, k.typed);
        EXPECT_EQ(s->form()->project(), k.tidied.isEmpty() ? before : k.tidied) << k.label;
        // A stored project's exact name only selects it.
        if (!k.tidied.isEmpty())
            EXPECT_EQ(s->form()->newProjects.count(k.tidied) > 0, !store().projectInfo(k.tidied)) << k.label;
    }
    // What is saved is the tidied name.
    newProject(s, QStringLiteral("\u202Egnp.exe"));
    type(s->durationField(), QStringLiteral("45"));
    key(s, Qt::Key_Return);
    EXPECT_FALSE(panelOpen());
    EXPECT_EQ(rows(QStringLiteral("gnp.exe")).size(), 1u);
    EXPECT_FALSE(store().projectNames().contains(QStringLiteral("\u202Egnp.exe")));
}

TEST_F(AddTime, DatesBeforeTheTotalsCountAreRefusedWithAReason) {
    store().registerProject(QStringLiteral("Spot"));
    // The cases close in on the boundary from both sides: 31 December 1969 is refused and 1
    // January 1970 is saved.
    const struct {
        const char* label;
        Category category;
        double day;
        bool saves;
    } cases[] = {
        {"admin in 1900", Category::admin, localAt(1900, 6, 1, 0), false},
        {"admin in 1969", Category::admin, localAt(1969, 7, 20, 0), false},
        {"filming on the last day of 1969", Category::filming, localAt(1969, 12, 31, 0), false},
        {"admin on the first day of 1970", Category::admin, localAt(1970, 1, 1, 0), true},
        {"filming in 1971", Category::filming, localAt(1971, 5, 3, 0), true},
    };
    for (const auto& k : cases) {
        AddTimeSheet* s = open(QStringLiteral("Spot"), k.category);
        ASSERT_TRUE(s) << k.label;
        s->form()->setDate(k.day);
        if (k.category == Category::filming) {
            // Filming takes its dates from the list of days and not from the single date set
            // above, so the offered day is moved and added if the list is empty.
            s->form()->setPickDay(k.day);  // moves the day the sheet offers
            if (s->form()->days().empty()) s->form()->addDays();
            ASSERT_EQ(s->form()->days().size(), 1u) << k.label;
        } else {
            type(s->durationField(), QStringLiteral("45"));
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(s->footer()->primaryEnabled(), k.saves) << k.label;
        // Comparing the match with the expected refusal checks both directions: the reason must
        // show when the date is refused and must be absent when it is accepted.
        EXPECT_EQ(s->explanationText()->text() == QStringLiteral("Time before 1970 can't be counted. Pick a later date."),
                  !k.saves)
            << k.label;
        if (!k.saves && k.category == Category::filming) {
            EXPECT_EQ(s->form()->dayText(s->form()->days().front()), QStringLiteral("before 1970")) << k.label;
            EXPECT_EQ(s->footer()->primaryButton()->title(), QStringLiteral("Add")) << k.label;
            shoot(s, QStringLiteral("addtime-filming-before-1970"));
        } else if (!k.saves) {
            shoot(s, QStringLiteral("addtime-before-1970"));
        }
        // All cases use the same project and saved entries pile up, so the count is taken just
        // before Return and compared with that.
        const std::size_t before = store().manualEntries(QStringLiteral("Spot")).size();
        key(s, Qt::Key_Return);
        EXPECT_EQ(panelOpen(), !k.saves) << k.label;
        const auto entries = store().manualEntries(QStringLiteral("Spot"));
        ASSERT_EQ(entries.size(), before + (k.saves ? 1 : 0)) << k.label;
        // A refused entry leaves its panel open, and it is closed here so that the next case
        // starts with a fresh sheet.
        if (panelOpen()) key(s, Qt::Key_Escape);
    }
    // What was saved is counted in the project's all-time totals.
    double stored = 0;
    for (const auto& e : store().manualEntries(QStringLiteral("Spot"))) stored += e.end - e.start;
    double counted = 0;
    // The totals are asked from 0, which is the start of 1970 in UTC. Time stored before that
    // would fall outside the range and never be counted, which is why such dates are refused.
    for (const auto& [category, seconds] : store().projectTotals(QStringLiteral("Spot"), 0, clock + 1)) counted += seconds;
    // Without this check, two sums of zero would pass the comparison below.
    EXPECT_GT(stored, 0);
    EXPECT_DOUBLE_EQ(counted, stored);
}
