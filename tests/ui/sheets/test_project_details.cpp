// The project details sheet on the real controller and store: creating a project by hand,
// editing one, shoot dates, the name checks and what saving keeps.

#include "sheets_fixture.h"

#include "foundation/money.h"
#include "foundation/project_colors.h"
#include "model/app_controller_hooks.h"
#include "ui/kit/app_segmented.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/kit_label.h"
#include "ui/kit/sheet_card.h"
#include "ui/kit/sheet_header.h"
#include "ui/kit/sheet_row.h"
#include "ui/sheets/budget_form.h"
#include "ui/sheets/project_details_sheet.h"
#include "ui/sheets/sheet_parts.h"

#include "foundation/names.h"
#include "hostile_names.h"

#include <set>

// Drives the sheet with simulated keys, clicks and pastes, then reads the result back from the
// store, the settings and the stats page. open() asks the controller for the budget panel and
// returns the sheet inside it, and panelOpen() tells whether a save or a cancel closed it again.
// Settings, clients and quotes have to be in place before open(), because the form takes its
// opening values from them. Tests that count budget warnings call recordWarnings() before the
// model refresh that should raise them.
class ProjectDetails : public SheetsTest {
  protected:
    // The flags choose between three uses of the sheet: an empty name with both true creates a
    // project, a stored name with isNew alone gives the prompt with Skip, and a stored name with
    // both false edits. The result is null when the panel holds no such sheet, so callers assert
    // on it before going on.
    ProjectDetailsSheet* open(const QString& project, bool isNew, bool creating) {
        c().showBudgetPrompt(project, isNew, creating);
        ProjectDetailsSheet* s = sheetIn<ProjectDetailsSheet>(c().budgetPanel);
        if (s) {
            // Key presses need an active window, so the helper waits for one here. It uses EXPECT
            // because ASSERT returns without a value and can't be used in a function that returns
            // a pointer.
            EXPECT_TRUE(QTest::qWaitForWindowActive(c().budgetPanel));
        }
        return s;
    }
    // A panel that doesn't exist and one that is hidden both count as closed.
    bool panelOpen() const { return controller->budgetPanel && controller->budgetPanel->isVisible(); }
    // The budget warnings the model sends to the controller, as (project, level).
    std::vector<std::pair<QString, int>> warnings;
    // Held by the fixture so that the hooks live through the test, whatever hold the model takes
    // on them.
    std::shared_ptr<AppControllerHooks> hooks;
    // Puts a new set of hooks in the model with just the budget callback filled in. A warning sent
    // before this call is not in the list, so call it ahead of refresh().
    void recordWarnings() {
        hooks = std::make_shared<AppControllerHooks>();
        // The summary, the flag and the callback argument are dropped: the callback is not run, so
        // nothing that hangs on it happens in these tests.
        hooks->notifyBudget = [this](const QString& project, int level, const BudgetSummary&, bool,
                                     std::function<void()>) { warnings.emplace_back(project, level); };
        model().setController(hooks);
    }
};

TEST_F(ProjectDetails, CreatingAProjectByHandStoresEveryField) {
    const qint64 acme = *store().addClient(QStringLiteral("Acme"), 80);
    // The default of 50 differs from the client's 80, so the rate field shows which of the two it
    // took: 50 on opening, 80 once the client is picked.
    Settings::shared().setDefaultRate(50);
    ProjectDetailsSheet* s = open(QString(), true, true);
    ASSERT_TRUE(s);
    EXPECT_EQ(c().budgetPanel->windowTitle(), QStringLiteral("New project"));
    EXPECT_EQ(s->footer()->primaryButton()->title(), QStringLiteral("Create project"));
    EXPECT_EQ(s->footer()->cancelButton()->title(), QStringLiteral("Cancel"));
    EXPECT_FALSE(s->footer()->primaryEnabled());
    EXPECT_EQ(s->rateField()->lineEdit()->text(), QStringLiteral("50"));
    EXPECT_FALSE(s->emptyShootText()->isHidden());
    shoot(s, QStringLiteral("details-new-empty"));
    key(s, Qt::Key_Return);  // disabled: nothing happens
    EXPECT_TRUE(store().projectNames().isEmpty());

    type(s->nameField(), QStringLiteral("  Wedding \u2013 Sofie "));
    EXPECT_EQ(s->header()->titleLabel()->text(), QStringLiteral("Wedding \u2013 Sofie"));
    EXPECT_TRUE(s->footer()->primaryEnabled());
    s->clientPicker()->pick(acme);
    EXPECT_EQ(s->form()->rate(), QStringLiteral("80"));  // a new project takes the client's rate
    // The colour circles sit 6 points apart.
    for (std::size_t i = 1; i < s->colourButtons().size(); ++i)
        EXPECT_EQ(s->colourButtons()[i]->x() - s->colourButtons()[i - 1]->geometry().right() - 1, 6);
    // The circle's position is the colour index, so this click must come back as index 3 after
    // saving.
    click(s->colourButtons()[3]);
    click(s->film().toggle);
    ASSERT_EQ(s->form()->shootDays().size(), 1u);  // seeded on the picked day, today
    // The seeded date is 10 March, the picked day. Two more clicks still give two rows, 10 and 11
    // March, because a click on a day that is already listed doesn't add it twice.
    click(s->addDayButton());
    click(s->addDayButton());
    ASSERT_EQ(s->shootRows().size(), 2u);
    type(s->filmRateField(), QStringLiteral("900"));
    s->rounding()->select(1);
    s->roundSteps()->select(0);
    // Positions in the control are not the stored modes: position 0 is the fixed quote, which is
    // stored as mode 1.
    s->quoteModes()->select(0);
    // Pending events run first, so whatever the choice of mode has queued is done before text goes
    // into the price field.
    QCoreApplication::processEvents();
    type(s->priceField(), QStringLiteral("4500"));
    QCoreApplication::processEvents();
    // The fixed price is the whole total. The two shoot days at 900 are not added to it, which
    // would have shown 6300.
    EXPECT_EQ(s->summaryValue()->text(), money(4500));
    EXPECT_EQ(s->film().hint->text(), QStringLiteral("Each shoot date counts as 1 day"));
    shoot(s, QStringLiteral("details-new-filled"));

    // Return stands for the primary button, now that the name has enabled it.
    key(s, Qt::Key_Return);
    const QString p = QStringLiteral("Wedding \u2013 Sofie");
    const auto info = store().projectInfo(p);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->clientID, std::optional<qint64>(acme));
    EXPECT_DOUBLE_EQ(info->rate, 80);
    // Position 1 of the rounding choice with position 0 of the steps is stored as one number, the
    // 15 minutes.
    EXPECT_EQ(info->roundMode, 15);
    EXPECT_EQ(info->phases.mode, 1);
    EXPECT_DOUBLE_EQ(info->phases.price, 4500);
    EXPECT_TRUE(info->phases.filmOn);
    EXPECT_TRUE(info->phases.filmByDay);
    EXPECT_DOUBLE_EQ(info->phases.filmRate, 900);
    // The colour is looked up by project name in ProjectColors, not read from the project's row,
    // so it needs its own check.
    EXPECT_EQ(ProjectColors::index(p), 3);
    // Saving also remembers the day rate in the settings, apart from the project itself.
    EXPECT_DOUBLE_EQ(Settings::shared().lastFilmDayRate(), 900);
    const auto days = store().manualEntries(p);
    ASSERT_EQ(days.size(), 2u);  // newest first
    // A date that was not edited runs from 09:00 to 17:00. The form held these dates until now, as
    // the project had no row to log them to.
    EXPECT_DOUBLE_EQ(days[1].start, localAt(2026, 3, 10, 9));
    EXPECT_DOUBLE_EQ(days[1].end, localAt(2026, 3, 10, 17));
    EXPECT_DOUBLE_EQ(days[0].start, localAt(2026, 3, 11, 9));
    EXPECT_EQ(days[0].days, std::optional<double>(1.0));
    EXPECT_TRUE(days[0].byDay);
    EXPECT_FALSE(panelOpen());
}

// Names are compared without regard to case or outer spaces, so " spot " meets "Spot". An ignored
// project still holds its name, but gets its own hint because the user can't simply open it.
TEST_F(ProjectDetails, NamesOfExistingAndIgnoredProjectsAreRefusedWithAReason) {
    store().registerProject(QStringLiteral("Spot"));
    store().registerProject(QStringLiteral("Old reel"));
    store().setIgnored(QStringLiteral("Old reel"), true);
    ProjectDetailsSheet* s = open(QString(), true, true);
    ASSERT_TRUE(s);
    const struct {
        QString typed;
        QString hint;
    } cases[] = {
        {QStringLiteral(" spot "),
         QStringLiteral("You already have a project called that. Open it instead, or pick "
                        "another name.")},
        {QStringLiteral("OLD REEL"),
         QStringLiteral("A project called that was removed from tracking. Pick another "
                        "name.")},
    };
    for (const auto& k : cases) {
        type(s->nameField(), k.typed);
        EXPECT_EQ(s->nameHint()->text(), k.hint) << k.typed.toStdString();
        EXPECT_FALSE(s->footer()->primaryEnabled());
        // Return must respect the disabled button, or the keyboard would get round the name check.
        key(s, Qt::Key_Return);
        EXPECT_TRUE(panelOpen());
    }
    shoot(s, QStringLiteral("details-new-error"));
    // The refused attempts must not touch the ignored project's row: it would read as asked if the
    // sheet had saved over it.
    EXPECT_FALSE(store().projectInfo(QStringLiteral("Old reel"))->asked);
    // The list leaves out ignored projects, so "Old reel" is missing here although projectInfo()
    // still finds it.
    EXPECT_EQ(store().projectNames(), QStringList{QStringLiteral("Spot")});

    // A name taken behind the sheet's back is reported, and the panel stays open.
    type(s->nameField(), QStringLiteral("Fresh"));
    // The name was free when it was typed, so the button is enabled and the clash can come to
    // light only on saving.
    store().registerProject(QStringLiteral("Fresh"));
    key(s, Qt::Key_Return);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, QStringLiteral("Couldn't create \u201CFresh\u201D"));
    EXPECT_TRUE(panelOpen());
    // A failed creation leaves the other project's row alone: it is not marked as asked, as a save
    // through the sheet would do.
    EXPECT_FALSE(store().projectInfo(QStringLiteral("Fresh"))->asked);

    key(s, Qt::Key_Escape);
    EXPECT_FALSE(panelOpen());
}

TEST_F(ProjectDetails, HostileNamesAreTidiedOrLeaveCreateDisabled) {
    // The tidied names saved so far. It serves both to foresee a clash inside the loop and as the
    // expected content of the store at the end.
    std::set<QString> created;
    for (const HostileNames::Case& k : HostileNames::cases()) {
        ProjectDetailsSheet* s = open(QString(), true, true);
        ASSERT_TRUE(s) << k.label;
        paste(s->nameField(), k.typed);
        // Two hostile names can tidy to one: the second is then taken.
        const bool taken = created.count(k.tidied) > 0;
        // Create is enabled only if something is left after tidying and no earlier case has
        // claimed the result.
        EXPECT_EQ(s->footer()->primaryEnabled(), !k.tidied.isEmpty() && !taken) << k.label;
        if (!k.tidied.isEmpty()) EXPECT_EQ(s->header()->titleLabel()->text(), k.tidied) << k.label;
        key(s, Qt::Key_Return);
        if (k.tidied.isEmpty() || taken) {
            EXPECT_TRUE(panelOpen()) << k.label;
            // The refused sheet is closed by hand, so that the next round starts with a new sheet
            // and an empty name.
            key(s, Qt::Key_Escape);
            continue;
        }
        EXPECT_FALSE(panelOpen()) << k.label;
        EXPECT_TRUE(store().projectInfo(k.tidied)) << k.label;
        created.insert(k.tidied);
    }
    const QStringList names = store().projectNames();
    // Compared as sets because the order of the project list plays no part here. An extra project
    // that slipped in under an untidied name would show up as a difference.
    EXPECT_EQ(std::set<QString>(names.begin(), names.end()), created);
    // Refused names are stopped at the button, so none of them gets as far as a failed save and
    // its alert.
    EXPECT_TRUE(alerts.empty());
}

// The typed name and the stored one are different strings that must count as the same name.
// Registered names pile up from round to round, so the list is captured after each registration
// and compared with itself.
TEST_F(ProjectDetails, NamesThatOnlyLookLikeAProjectsAreTaken) {
    for (const HostileNames::Twin& t : HostileNames::twins()) {
        store().registerProject(t.existing);
        const QStringList before = store().projectNames();
        ProjectDetailsSheet* s = open(QString(), true, true);
        ASSERT_TRUE(s) << t.label;
        paste(s->nameField(), t.typed);
        // The expected hint comes from Names itself, so the test pins the reason for the refusal
        // and not its wording.
        EXPECT_EQ(s->nameHint()->text(), Names::problemText(Names::Problem::taken)) << t.label;
        EXPECT_FALSE(s->footer()->primaryEnabled()) << t.label;
        key(s, Qt::Key_Return);
        EXPECT_TRUE(panelOpen()) << t.label;
        EXPECT_EQ(store().projectNames(), before) << t.label;
        key(s, Qt::Key_Escape);
    }
}

TEST_F(ProjectDetails, DatesKeptWhileFilmingWasSwitchedOffAreNotLogged) {
    ProjectDetailsSheet* s = open(QString(), true, true);
    ASSERT_TRUE(s);
    type(s->nameField(), QStringLiteral("Promo"));
    click(s->film().toggle);
    EXPECT_EQ(s->form()->shootDays().size(), 1u);
    // Switching filming off keeps the date in the form, so a second click on the toggle would not
    // lose it. Saving goes by the toggle, and the kept date gives no logged time.
    click(s->film().toggle);
    EXPECT_EQ(s->form()->shootDays().size(), 1u);  // still shown, greyed out
    EXPECT_FALSE(s->film().fields->isEnabled());
    key(s, Qt::Key_Return);
    ASSERT_TRUE(store().projectInfo(QStringLiteral("Promo")));
    EXPECT_FALSE(store().projectInfo(QStringLiteral("Promo"))->phases.filmOn);
    EXPECT_TRUE(store().manualEntries(QStringLiteral("Promo")).empty());
}

TEST_F(ProjectDetails, SavingUnchangedDetailsKeepsTheBudgetWarning) {
    const QString p = QStringLiteral("Spot");
    store().registerProject(p);
    PhaseQuote q;
    q.mode = 1;
    q.price = 1000;
    store().setPhases(p, q);
    // The arguments are hours, hourly rate and the warning level already sent. With no hours, the
    // quote rests on the price of 1000 alone.
    store().setBudget(p, 0, 50, 80);
    // Ten minutes before the test's clock, a value that a save would not arrive at by itself, so
    // finding it again proves that it was kept.
    store().setOverAt(p, clock - 600);
    Settings::shared().setLastFilmByDay(false);  // a filming default that plays no part

    ProjectDetailsSheet* s = open(p, false, false);
    ASSERT_TRUE(s);
    EXPECT_EQ(c().budgetPanel->windowTitle(), QStringLiteral("Project details"));
    EXPECT_EQ(s->footer()->primaryButton()->title(), QStringLiteral("Save changes"));
    // Return without an edit must not count as a new quote. Were the level reset to 0 here, the
    // user would get the 80 % warning a second time.
    key(s, Qt::Key_Return);
    EXPECT_FALSE(panelOpen());
    auto info = store().projectInfo(p);
    EXPECT_EQ(info->warned, 80);
    EXPECT_EQ(info->overAt, std::optional<double>(clock - 600));

    // A new price re-arms both.
    s = open(p, false, false);
    ASSERT_TRUE(s);
    type(s->priceField(), QStringLiteral("2000"));
    key(s, Qt::Key_Return);
    info = store().projectInfo(p);
    EXPECT_DOUBLE_EQ(info->phases.price, 2000);
    // The level and the time of going over belonged to the old price. Against 2000 they no longer
    // hold, so both are cleared and the warnings can be sent afresh.
    EXPECT_EQ(info->warned, 0);
    EXPECT_FALSE(info->overAt);
}

// A project quoted in hours, saved through the sheet without an edit, keeps its stored row as
// it was (it used to come back as a fixed price with no hours, never to warn again); the 80 %
// warning fires afterwards.
TEST_F(ProjectDetails, SavingWithoutAnEditWritesNothingAndTheBudgetStillWarns) {
    const QString p = QStringLiteral("Documentary Weissraum");
    store().registerProject(p);
    store().markAsked(p);
    store().setBudget(p, 15, 105, 0);
    // Six hours, from seven hours ago to one hour ago: 6 of 15 is 40 %, below the first warning.
    store().insertSegment(p, Category::editing, clock - 7 * 3600, clock - 3600);
    // A copy of the whole row, so that the later comparison also catches a change in a field the
    // test doesn't name.
    const std::optional<ProjectInfo> before = store().projectInfo(p);
    ASSERT_TRUE(before);
    ASSERT_EQ(before->phases.mode, 0);

    ProjectDetailsSheet* s = open(p, false, false);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->form()->quoteMode(), 1);  // shown as the fixed price the hours are worth
    // 15 hours at 105 an hour make 1575. This is a way of showing the quote; the row keeps mode 0
    // and its hours.
    EXPECT_EQ(s->form()->price(), QStringLiteral("1575"));
    key(s, Qt::Key_Return);
    EXPECT_FALSE(panelOpen());
    EXPECT_EQ(store().projectInfo(p), before);

    // 12 of the 15 hours: the live project reaches 80 %.
    store().insertSegment(p, Category::editing, clock - 3600, clock);
    // Editing now stands at 7 hours. One hour of color, one of audio and three of fusion bring it
    // to 12, and 12 / 15 is exactly 80 %. The spans don't overlap, so no hour is in doubt.
    store().insertSegment(p, Category::color, clock - 9 * 3600, clock - 8 * 3600);
    store().insertSegment(p, Category::audio, clock - 10 * 3600, clock - 9 * 3600);
    store().insertSegment(p, Category::fusion, clock - 13 * 3600, clock - 10 * 3600);
    // The recorder goes in after the sheet has closed and before the refresh, so the list holds
    // just what this refresh sends.
    recordWarnings();
    live(p);
    model().refresh();
    EXPECT_EQ(store().projectInfo(p)->warned, 80);
    EXPECT_EQ(warnings, (std::vector<std::pair<QString, int>>{{p, 80}}));

    // Only the colour changed: the colour is kept, the row is not written.
    const std::optional<ProjectInfo> warned = store().projectInfo(p);
    s = open(p, false, false);
    ASSERT_TRUE(s);
    // The step of 3 gives a different colour, and the remainder keeps it among the twelve: index
    // 10 becomes 13 % 12 = 1.
    s->form()->setColorIndex((ProjectColors::index(p) + 3) % 12);
    const int colour = s->form()->colorIndex();
    key(s, Qt::Key_Return);
    EXPECT_FALSE(panelOpen());
    EXPECT_EQ(ProjectColors::index(p), colour);
    // The row still carries the level of 80, so a change of colour doesn't make the budget warn
    // again.
    EXPECT_EQ(store().projectInfo(p), warned);
}

// A quote set in money through the sheet warns at 80 % and at 100 % of its price, as an hour
// budget does.
TEST_F(ProjectDetails, AFixedPriceSetInTheSheetWarnsAtEightyAndAHundredPercent) {
    const QString p = QStringLiteral("Brand film Kessler");
    store().registerProject(p);
    store().markAsked(p);
    // No hours and a rate of 100 an hour, so the price of 1000 set below is used up after 10 hours
    // of editing.
    store().setBudget(p, 0, 100, 0);
    ProjectDetailsSheet* s = open(p, false, false);
    ASSERT_TRUE(s);
    s->quoteModes()->select(0);  // "Fixed quote"
    QCoreApplication::processEvents();
    // The rest of the test types a price, which makes sense only in the fixed mode, so it stops
    // here if the choice didn't take.
    ASSERT_EQ(s->form()->quoteMode(), 1);
    type(s->priceField(), QStringLiteral("1000"));
    key(s, Qt::Key_Return);
    EXPECT_FALSE(panelOpen());
    std::optional<ProjectInfo> info = store().projectInfo(p);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->phases.mode, 1);
    EXPECT_DOUBLE_EQ(info->phases.price, 1000);

    recordWarnings();
    live(p);
    struct Step {
        double hours;  // editing in all, billed by the hour as tracked
        int warned;
        // The number of warnings since recording began, not those of this step.
        size_t sent;
    };
    double worked = 0;
    // At 100 an hour, 7 hours are 700 of 1000 and send nothing, 8 hours are 80 % and send the
    // first warning, and 10 hours are 100 % and send the second. The repeated 8 shows that a level
    // already sent stays quiet.
    for (const Step& step : {Step{7, 0, 0}, Step{8, 80, 1}, Step{8, 80, 1}, Step{10, 100, 2}}) {
        // Each new piece begins where the last one ended, counted from 20 hours before the clock:
        // 7 hours, then 1, then 2. The total grows without overlap, and the repeated step would
        // have had a length of zero.
        if (step.hours > worked)  // the same time again: a refresh a moment later sends nothing
            store().insertSegment(p, Category::editing, clock - 20 * 3600 + worked * 3600,
                                  clock - 20 * 3600 + step.hours * 3600);
        worked = step.hours;
        model().refresh();
        EXPECT_EQ(store().projectInfo(p)->warned, step.warned) << step.hours;
        // The count has to be right before back() is read, as back() on an empty vector is
        // undefined.
        ASSERT_EQ(warnings.size(), step.sent) << step.hours;
        if (step.sent > 0) EXPECT_EQ(warnings.back(), std::make_pair(p, step.warned));
    }
}

TEST_F(ProjectDetails, ShootDatesOfAStoredProjectAreWrittenAtOnce) {
    const QString p = QStringLiteral("Spot");
    store().registerProject(p);
    // The project has a row already, so its shoot dates go to the store as they are added or
    // changed, without waiting for the primary button.
    ProjectDetailsSheet* s = open(p, true, false);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->footer()->cancelButton()->title(), QStringLiteral("Skip"));
    EXPECT_EQ(s->footer()->primaryButton()->title(), QStringLiteral("Save project"));
    click(s->film().toggle);
    EXPECT_TRUE(s->form()->shootDays().empty());  // no seed for a stored project
    // The day before the clock's, set on the form directly because the picker itself is not under
    // test.
    s->form()->setPickDay(localAt(2026, 3, 9, 0));
    click(s->addDayButton());
    auto rows = store().manualEntries(p);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].category, Category::filming);
    EXPECT_DOUBLE_EQ(rows[0].start, localAt(2026, 3, 9, 9));
    EXPECT_EQ(rows[0].days, std::optional<double>(1.0));

    // An end of 00:00 is the midnight that ends the day.
    const auto& row = s->shootRows().begin()->second;
    // Read as a time on 9 March, 00:00 would lie before the 09:00 start. Taken as the start of 10
    // March it gives 15 hours.
    row.to->setTime(QTime(0, 0));
    QCoreApplication::processEvents();
    rows = store().manualEntries(p);
    EXPECT_DOUBLE_EQ(rows[0].end, localAt(2026, 3, 10, 0));
    EXPECT_DOUBLE_EQ(rows[0].seconds(), 15 * 3600);
    EXPECT_EQ(row.remove->toolTip(), QStringLiteral("Remove this day \u2013 it deletes the logged time"));

    // Removing a stored date asks first; declining keeps it.
    answer(1);
    // The answer has to be queued before the click, because the click itself brings up the
    // question. Answer 1 declines and answer 0, used below, confirms.
    click(row.remove);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, QStringLiteral("Remove this shoot day?"));
    EXPECT_EQ(alerts[0].message,
              QStringLiteral("9 Mar is logged filming time on Spot. Removing it deletes that time."));
    EXPECT_EQ(store().manualEntries(p).size(), 1u);
    answer(0);
    // The row is looked up again here instead of going through the earlier reference.
    click(s->shootRows().begin()->second.remove);
    EXPECT_TRUE(store().manualEntries(p).empty());
    EXPECT_TRUE(s->shootRows().empty());

    // Skip marks the project as asked and writes nothing else.
    key(s, Qt::Key_Escape);
    EXPECT_FALSE(panelOpen());
    const auto info = store().projectInfo(p);
    EXPECT_TRUE(info->asked);
    // Filming was switched on in the sheet, but Skip drops that choice. The shoot dates differ
    // from it in that their changes were stored as they were made.
    EXPECT_FALSE(info->phases.filmOn);
}

// Filming at 50 an hour with one shoot date, then switched to 50 a day: every date shows
// "1 day", and the project bills exactly those days, each stored row billed by the day.
TEST_F(ProjectDetails, SwitchingFilmingToTheDayBillsEveryShootDateAsOneDay) {
    const QString p = QStringLiteral("Spot");
    store().registerProject(p);
    PhaseQuote q;
    q.filmOn = true;
    q.filmByDay = false;
    q.filmRate = 50;
    store().setPhases(p, q);
    ProjectDetailsSheet* s = open(p, false, false);
    ASSERT_TRUE(s);
    // Days before the clock's: both are worked in full.
    s->form()->setPickDay(localAt(2026, 3, 2, 0));
    click(s->addDayButton());
    ASSERT_EQ(store().manualEntries(p).size(), 1u);
    // Logged while filming was billed by the hour, so this row has to be converted when the unit
    // changes.
    EXPECT_FALSE(store().manualEntries(p)[0].byDay);

    AppSegmented* units = s->filmUnits();
    // A real click in the middle of the segment, so the control's own mouse handling is tested
    // too. Segment 0 is the day and segment 1 the hour.
    QTest::mouseClick(units, Qt::LeftButton, {}, units->segmentRect(0).center().toPoint());
    QCoreApplication::processEvents();
    ASSERT_TRUE(s->form()->filmByDay());
    click(s->addDayButton());  // 3 Mar
    ASSERT_EQ(s->shootRows().size(), 2u);
    // The front of the list is 2 March, the earlier date. The id leads to its row, since the rows
    // are keyed by id and not by date.
    const QUuid first = s->form()->shootDays().front().id;
    // Ten hours instead of eight: a longer day must still be billed as one day.
    s->shootRows().at(first).to->setTime(QTime(19, 0));  // 2 Mar 09:00-19:00
    QCoreApplication::processEvents();
    double shownDays = 0;
    for (const auto& [id, row] : s->shootRows()) {
        EXPECT_EQ(row.chip->text(), QStringLiteral("1 day"));
        // Adds up what the form would bill for each row shown. Two dates at one day each give 2,
        // the figure the stats page is held to below.
        shownDays += s->form()->billedDays(*std::find_if(s->form()->shootDays().begin(), s->form()->shootDays().end(),
                                                        [&](const auto& d) { return d.id == id; }));
    }
    shoot(s, QStringLiteral("details-shoot-dates-by-day"));
    key(s, Qt::Key_Return);
    EXPECT_FALSE(panelOpen());

    for (const ManualEntry& e : store().manualEntries(p)) {
        EXPECT_TRUE(e.byDay);
        EXPECT_EQ(e.days, std::optional<double>(1));
    }
    model().openStatsProject(p);
    ASSERT_TRUE(model().statsProject());
    const ProjectCost& cost = model().statsProject()->cost;
    const auto film = std::find_if(cost.lines.begin(), cost.lines.end(),
                                   [](const PhaseLine& l) { return l.category == Category::filming; });
    // The line is read through the iterator from here on, so the test stops if the project has no
    // filming line.
    ASSERT_NE(film, cost.lines.end());
    EXPECT_TRUE(film->byDay);
    EXPECT_DOUBLE_EQ(film->billed(), shownDays);
    EXPECT_DOUBLE_EQ(film->usedMoney(), shownDays * 50);
    // Two days at 50 make 100, and filming is the only work on the project. Eighteen hours at 50
    // would have made 900.
    EXPECT_DOUBLE_EQ(cost.usedMoney(), 100);

    // Back to the hour: no date bills days any more, the line counts the 18 hours.
    s = open(p, false, false);
    ASSERT_TRUE(s);
    // The way back must clear the day count on the stored rows as well, or they would go on
    // billing days under an hourly rate.
    QTest::mouseClick(s->filmUnits(), Qt::LeftButton, {}, s->filmUnits()->segmentRect(1).center().toPoint());
    QCoreApplication::processEvents();
    key(s, Qt::Key_Return);
    for (const ManualEntry& e : store().manualEntries(p)) {
        EXPECT_FALSE(e.byDay);
        EXPECT_FALSE(e.days);
    }
    EXPECT_FALSE(store().projectByDayFilming(p));
}

TEST_F(ProjectDetails, RetainerCoversTheRatesUntilBilledSeparately) {
    const qint64 id = *store().addClient(QStringLiteral("Acme"), 80);
    Retainer r;
    r.fee = 2000;
    r.amount = 10;
    r.start = localAt(2026, 1, 1, 0);
    r.end = localAt(2026, 3, 10, 0);  // its last day is today
    // The retainer belongs to the client and the project reaches it through the link set below, so
    // both must be stored before the sheet opens.
    store().setRetainer(id, r);
    store().registerProject(QStringLiteral("Spot"));
    store().setProjectClient(QStringLiteral("Spot"), id);
    ProjectDetailsSheet* s = open(QStringLiteral("Spot"), false, false);
    ASSERT_TRUE(s);
    EXPECT_FALSE(s->retainerCard()->isHidden());
    EXPECT_TRUE(s->rateRow()->isHidden());
    // While the retainer covers the work, neither the hourly rate nor the filming rate applies, so
    // both inputs are hidden.
    EXPECT_TRUE(s->filmRateField()->isHidden());
    EXPECT_EQ(s->summaryValue()->text(), QStringLiteral("Retainer"));
    shoot(s, QStringLiteral("details-retainer"));
    // Set on the form and not by a click: this checks that the sheet follows the form and swaps
    // the retainer card for the separate one.
    s->form()->setBillSeparately(true);
    QCoreApplication::processEvents();
    EXPECT_TRUE(s->retainerCard()->isHidden());
    EXPECT_FALSE(s->separateCard()->isHidden());
    EXPECT_FALSE(s->rateRow()->isHidden());
}

// The opening values of the form, from what is stored.
TEST_F(ProjectDetails, FormOpensFromTheStoredQuoteAndRounding) {
    Settings::shared().setRoundMinutes(0);
    // Builds a new form on each call, so every check sees the opening values and not what an
    // earlier one left behind.
    auto form = [](const ProjectInfo& info, bool isNew) {
        return std::make_unique<BudgetForm>(QStringLiteral("P"), isNew, info, 0, std::vector<Client>{},
                                            nullptr, false, QStringList{}, nullptr);
    };
    ProjectInfo perPhase;
    perPhase.budgetHours = 10;
    perPhase.rate = 50;
    EXPECT_EQ(form(perPhase, false)->quoteMode(), 1);
    EXPECT_EQ(form(perPhase, false)->price(), QStringLiteral("500"));
    // The same stored hours open differently in a new project: mode 2 with an empty price, where
    // editing turns 10 hours at 50 into a price of 500.
    EXPECT_EQ(form(perPhase, true)->quoteMode(), 2);
    EXPECT_EQ(form(perPhase, true)->price(), QString());
    perPhase.budgetHours = 0.2025;
    EXPECT_EQ(form(perPhase, false)->price(), QStringLiteral("10.13"));  // 10.125 to cents

    const struct {
        int stored;
        int choice;
        // The step is 60 where no step is stored, so the step control has a value to show if
        // rounding is switched on.
        int step;
    } rounding[] = {{15, 1, 15}, {0, 0, 60}, {-1, -1, 60}};
    for (const auto& k : rounding) {
        ProjectInfo info;
        info.roundMode = k.stored;
        const auto f = form(info, false);
        EXPECT_EQ(f->roundChoice(), k.choice) << k.stored;
        EXPECT_EQ(f->roundStep(), k.step) << k.stored;
        // Choice and step together must give back the stored number, or opening and saving would
        // change the rounding.
        EXPECT_EQ(f->roundMode(), k.stored);
    }
    EXPECT_EQ(form({}, false)->defaultRoundText(), QStringLiteral("Default: not rounded"));
    Settings::shared().setRoundMinutes(15);
    EXPECT_EQ(form({}, false)->defaultRoundText(), QStringLiteral("Default: to 15 min"));
    EXPECT_EQ(BudgetForm::text(8.0), QStringLiteral("8"));
    EXPECT_EQ(BudgetForm::text(0.44), QStringLiteral("0.44"));

    // A client's rate replaces a typed rate only where it was the default or empty.
    Settings::shared().setDefaultRate(50);
    const std::vector<Client> clients{{1, QStringLiteral("A"), 80, std::nullopt, {}},
                                      {2, QStringLiteral("B"), 0, std::nullopt, {}}};
    // The default is 50 here. A stored 65 was typed on purpose and stays, while 50 and 0 give way
    // to the client's 80.
    for (const auto& [stored, after] : std::vector<std::pair<double, QString>>{
             {65, QStringLiteral("65")}, {50, QStringLiteral("80")}, {0, QStringLiteral("80")}}) {
        ProjectInfo info;
        info.rate = stored;
        BudgetForm f(QStringLiteral("P"), false, info, 0, clients, nullptr, false, {}, nullptr);
        f.setClientID(1);
        EXPECT_EQ(f.rate(), after) << stored;
        f.setRate(QString());
        // Client B has no rate of its own, so an emptied field stays empty and the default of 50
        // doesn't step in.
        f.setClientID(2);
        EXPECT_EQ(f.rate(), QString());
    }
}

TEST_F(ProjectDetails, NewClientJoinsTheListAndBecomesTheChoice) {
    store().addClient(QStringLiteral("Zulu"), 0);
    ProjectDetailsSheet* s = open(QString(), true, true);
    ASSERT_TRUE(s);
    // The button asks two questions in a row, first the name and then the rate, and the queued
    // answers are used in that order.
    answer(0, QStringLiteral("Acme"));
    answer(0, QStringLiteral("95"));
    click(s->newClientButton());
    ASSERT_EQ(s->form()->clients().size(), 2u);
    EXPECT_EQ(s->form()->clients()[0].name, QStringLiteral("Acme"));  // sorted by name
    EXPECT_EQ(s->clientPicker()->currentText(), QStringLiteral("Acme"));
    EXPECT_EQ(s->form()->rate(), QStringLiteral("95"));
    // One answer is enough, because cancelling the name ends the exchange before the rate is asked
    // for.
    answer(1);  // cancelled: nothing changes
    click(s->newClientButton());
    EXPECT_EQ(s->form()->clients().size(), 2u);
    EXPECT_EQ(s->clientPicker()->currentText(), QStringLiteral("Acme"));
}
