/*
 * Builds the project, add, sort and calendar menus from a model, compares them as lines of text,
 * and runs their actions to see what they change. The model works on a real store in a fresh
 * folder with a fixed clock, and its controller is a set of hooks that write down their calls. An
 * action's effect is therefore read from the store, the model, the settings or those records.
 * Titles and checks depend on the state at the moment a menu is built, so tests that change state
 * build the menu again before the next choice.
 */
#include "model/app_model.h"
#include "model/billing_step.h"
#include "model/project_menus.h"

#include "foundation/local_calendar.h"
#include "foundation/settings.h"
#include "store/store.h"
#include "billing_fixture.h"
#include "test_env.h"

#include <QDateTime>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

namespace {

using BillingFixture::at;

// One line per entry: "---" for a separator, the title with "[x]" when checked, "(off)"
// when disabled, "(none)" for a titled entry without action, and "{…}" for a submenu.
QString describe(const MenuEntry& e) {
    // A missing title is what marks a separator, and the early return keeps the next line from
    // dereferencing an empty optional.
    if (!e.title) return QStringLiteral("---");
    QString line = *e.title;
    if (e.checked) line += QStringLiteral(" [x]");
    if (!e.enabled) line += QStringLiteral(" (off)");
    // Children are looked at before the action, so the parent of a submenu is not reported as
    // "(none)" for having no action of its own.
    if (e.children) {
        QStringList inner;
        for (const MenuEntry& c : *e.children) inner << describe(c);
        line += QStringLiteral(" {") + inner.join(QStringLiteral(" | ")) + QLatin1Char('}');
    } else if (!e.action) {
        line += QStringLiteral(" (none)");
    }
    return line;
}

// Gives one line per top-level entry, separators included, so an index into the result is also the
// index into the menu. The tests that check lines[8] or lines[9] rely on this.
QStringList describe(const std::vector<MenuEntry>& entries) {
    QStringList lines;
    for (const MenuEntry& e : entries) lines << describe(e);
    return lines;
}

// Searches the top level, not submenus, and returns the first match. The pointer leads into the
// caller's vector and is valid just as long as that vector is alive and unchanged.
const MenuEntry* find(const std::vector<MenuEntry>& entries, const QString& title) {
    for (const MenuEntry& e : entries)
        if (e.title == title) return &e;
    return nullptr;
}

// Runs an entry as a click would, but without looking at whether it is enabled. A failed ASSERT
// leaves this helper, not the calling test, which goes on with its next line. A menu passed as a
// temporary lives until the call returns, so the pointer from find stays good.
void choose(const std::vector<MenuEntry>& entries, const QString& title) {
    const MenuEntry* e = find(entries, title);
    ASSERT_NE(e, nullptr) << title.toStdString();
    ASSERT_TRUE(e->action) << title.toStdString();
    e->action();
}

// The add submenu in the form describe gives it. The add menu test cuts off the leading "Add {"
// and the closing brace to compare the same entries on their own.
const QString kAdd =
    "Add {Admin Time\u2026 | Pre-production Time\u2026 | Filming Day\u2026 | "
    "Extra Cost (Driving, Parking\u2026)\u2026 | --- | New Revision\u2026}";

// The store is declared before the model, which holds a plain pointer to it, so the model is
// destroyed first.
class Menus : public ::testing::Test {
protected:
    void SetUp() override {
        // The settings are shared by the whole process. Without this reset the sort and filming
        // choices saved by one test would decide the menus of the next.
        Settings::shared().resetForTesting();
        store = std::make_unique<Store>(TestEnv::freshDir("menus") + "/test.db");
        ASSERT_TRUE(store->isUsable());
        model = std::make_unique<AppModel>(store.get());
        model->setClock([this] { return now; });
        // Drops whatever the model asks to run later, so no delayed refresh runs behind a test's
        // back.
        model->setScheduler([](double, std::function<void()>) {});
        hooks = std::make_shared<AppControllerHooks>();
        // The two flags are formatted as numbers, so a log line ends in "0 0" when both are false.
        hooks->showBudgetPrompt = [this](const QString& p, bool isNew, bool creating) {
            log << QString("details %1 %2 %3").arg(p).arg(isNew).arg(creating);
        };
        hooks->openNotes = [this](const QString& p) { log << "notes " + p; };
        hooks->exportCSV = [this](const QString& p) { log << "export " + p; };
        hooks->mergeProjectInteractive = [this](const QString& p) { log << "merge " + p; };
        hooks->removeProjectInteractive = [this](const QString& p) { log << "remove " + p; };
        hooks->showExtraPrompt = [this](const QString& p, const std::optional<Extra>& e) {
            log << QString("extra %1 %2").arg(p).arg(e.has_value());
        };
        hooks->showRevisionSheet = [this](const QString& p, std::optional<qint64> id) {
            log << QString("revision %1 %2").arg(p).arg(id.has_value());
        };
        // Kept as values instead of log text, so that dates and starts are compared exactly and a
        // missing one differs from zero.
        hooks->showManualTimePrompt = [this](const QString& p, Category c, std::optional<double> d,
                                             std::optional<double> s) {
            manual.push_back({p, c, d, s});
        };
        hooks->trackerSplitNow = [this](const QString& r) { log << "split " + r; };
        // The fixture keeps its own shared pointer to the hooks. The test that resets it expects
        // the model not to keep the controller alive.
        model->setController(hooks);
    }

    struct ManualCall {
        QString project;
        Category category;
        std::optional<double> date, start;
    };

    // Noon, so the calendar test has both earlier and later hours on the same day to try. The
    // clock given to the model reads this member at each call.
    double now = at(2026, 3, 10, 12);  // a Tuesday
    std::unique_ptr<Store> store;
    std::unique_ptr<AppModel> model;
    std::shared_ptr<AppControllerHooks> hooks;
    QStringList log;
    std::vector<ManualCall> manual;
};

}  // namespace

TEST_F(Menus, TheLiveCardAndTheProjectPageMenusInOrder) {
    // Both menus end the same way: export, the billing pair, merge and remove.
    const QStringList tail{
        "---",
        "Export\u2026",
        "---",
        "Mark as Completed",
        "Mark as Invoiced",
        "Merge Into Another Project\u2026",
        "Remove Project\u2026",
    };
    // The last two arguments choose the optional parts: the fourth puts in the Add submenu, the
    // fifth "Open in Stats" with its separator. The live card has the second without the first,
    // the project page the reverse.
    const QStringList liveCard = QStringList{
        "Open in Stats",
        "---",
        "Project Details (Client, Phases, Rates)\u2026",
        "Notes\u2026",
    } + tail;
    EXPECT_EQ(describe(projectMenu(*model, "Live", false, false, true)), liveCard);

    const QStringList page = QStringList{
        "Project Details (Client, Phases, Rates)\u2026",
        "Notes\u2026",
        kAdd,
    } + tail;
    EXPECT_EQ(describe(projectMenu(*model, "Live", false, true, false)), page);
    // The defaults include both.
    EXPECT_EQ(describe(projectMenu(*model, "Live", false)).size(), 12);
}

TEST_F(Menus, TheBillingPairFollowsTheKnownStepElseTheCompletedArgument) {
    const double t = at(2026, 3, 1);
    const auto withStep = BillingFixture::record;
    // The infos go straight into the model, past the store, so the step comes from these dates
    // alone. "None" is known to the model but has no dates, unlike "Unknown", which has no entry
    // at all.
    model->setProjectInfos({{"None", ProjectInfo{}},
                            {"Done", withStep(t, {}, {})},
                            {"Sent", withStep(t, t, {})},
                            {"Paid", withStep(t, t, t)}});
    struct Case {
        const char* project;
        bool completed;
        const char *first, *second;
    };
    // Without a step, known or not, the completed argument decides the pair. Once there is a step
    // the argument is ignored: "Sent" offers "Mark as Paid" even when the caller says it is not
    // completed.
    const Case cases[] = {
        {"Unknown", false, "Mark as Completed", "Mark as Invoiced"},
        {"None", false, "Mark as Completed", "Mark as Invoiced"},
        {"Unknown", true, "Mark as Invoiced", "Reopen Project"},
        {"None", true, "Mark as Invoiced", "Reopen Project"},
        {"Done", false, "Mark as Invoiced", "Reopen Project"},
        {"Done", true, "Mark as Invoiced", "Reopen Project"},
        {"Sent", false, "Mark as Paid", "Back to Completed"},
        {"Sent", true, "Mark as Paid", "Back to Completed"},
        {"Paid", false, "Back to Invoiced", "Back to Completed"},
        {"Paid", true, "Back to Invoiced", "Back to Completed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.project) + (c.completed ? " completed" : " open"));
        const QStringList lines = describe(projectMenu(*model, c.project, c.completed));
        // Five entries at the top (stats, separator, details, notes, Add), then separator, export
        // and separator, put the billing pair at 8 and 9, with merge and remove making up 12.
        ASSERT_EQ(lines.size(), 12);
        EXPECT_EQ(lines[8].toStdString(), c.first);
        EXPECT_EQ(lines[9].toStdString(), c.second);
    }
}

TEST_F(Menus, TheBillingEntriesMoveTheProjectInTheStore) {
    // Not yet known to the model: completing it marks it completed now.
    choose(projectMenu(*model, "Reel", false), "Mark as Completed");
    EXPECT_EQ(store->projectInfo("Reel")->completedAt, now);
    // The model's infos must hold the new step right after the action, since the next menu is
    // built from them and the scheduler runs nothing later.
    EXPECT_EQ(billingStep(model->projectInfos().at("Reel")), BillingStep::completed);

    choose(projectMenu(*model, "Reel", true), "Mark as Invoiced");
    EXPECT_EQ(store->projectInfo("Reel")->invoicedAt, now);
    choose(projectMenu(*model, "Reel", true), "Mark as Paid");
    EXPECT_EQ(store->projectInfo("Reel")->paidAt, now);
    // A step back clears just the date of the step it leaves: the paid date goes here, and the
    // invoice date must keep its value.
    choose(projectMenu(*model, "Reel", true), "Back to Invoiced");
    EXPECT_EQ(store->projectInfo("Reel")->paidAt, std::nullopt);
    EXPECT_EQ(store->projectInfo("Reel")->invoicedAt, now);
    choose(projectMenu(*model, "Reel", true), "Back to Completed");
    EXPECT_EQ(store->projectInfo("Reel")->invoicedAt, std::nullopt);
    EXPECT_EQ(store->projectInfo("Reel")->completedAt, now);
    choose(projectMenu(*model, "Reel", true), "Reopen Project");
    EXPECT_EQ(store->projectInfo("Reel")->completedAt, std::nullopt);
    // The project keeps its entry in the infos, or at() would throw; what is gone is the step.
    EXPECT_FALSE(billingStep(model->projectInfos().at("Reel")).has_value());
    // No live status was set in this test, so completing "Reel" must not ask the tracker to split
    // anything.
    EXPECT_TRUE(log.filter("split").isEmpty());
}

TEST_F(Menus, ReopenLeavesTheInvoiceSoTheStepStays) {
    // Written to the store directly, so the model's infos do not have the project yet and the menu
    // falls back to the completed argument, which is what offers "Reopen Project".
    store->setCompleted("Promo", at(2026, 3, 1));
    store->setInvoiced("Promo", at(2026, 3, 2));
    // The refresh has not run: the model knows no step, the caller shows it completed.
    choose(projectMenu(*model, "Promo", true), "Reopen Project");
    EXPECT_EQ(store->projectInfo("Promo")->completedAt, std::nullopt);
    EXPECT_EQ(store->projectInfo("Promo")->invoicedAt, at(2026, 3, 2));
    // The action has brought the infos up to date, and the invoice date by itself is enough for
    // the invoiced step, even with the completion date removed.
    EXPECT_EQ(billingStep(model->projectInfos().at("Promo")), BillingStep::invoiced);
}

TEST_F(Menus, CompletingTheLiveProjectFromItsMenuSplitsItsSegment) {
    // Makes "Live" the project being tracked, which is what sets this case apart from completing
    // any other project.
    TrackerStatus status;
    status.state = TrackState::active;
    status.project = QStringLiteral("Live");
    model->setStatus(status);
    choose(projectMenu(*model, "Live", false, false, true), "Mark as Completed");
    // Exactly one split is expected, with "completed" as its reason.
    EXPECT_EQ(log.filter("split"), QStringList{"split completed"});
}

TEST_F(Menus, TheWindowEntriesReachTheControllerAndNothingWithoutIt) {
    // Built once and used both with and without the controller, so the second half shows that an
    // entry finds the controller when it runs, not when the menu is made.
    const auto menu = projectMenu(*model, "Doc", false);
    for (const char* title : {"Project Details (Client, Phases, Rates)\u2026", "Notes\u2026",
                              "Export\u2026", "Merge Into Another Project\u2026",
                              "Remove Project\u2026"})
        choose(menu, title);
    EXPECT_EQ(log, (QStringList{"details Doc 0 0", "notes Doc", "export Doc", "merge Doc",
                                "remove Doc"}));

    // Without a controller the same entries do nothing (and nothing crashes).
    log.clear();
    // Two owners exist after this copy, so the hooks go away with the second reset, not the first.
    auto kept = hooks;
    hooks.reset();
    kept.reset();
    for (const char* title : {"Project Details (Client, Phases, Rates)\u2026", "Notes\u2026",
                              "Export\u2026", "Merge Into Another Project\u2026",
                              "Remove Project\u2026"})
        choose(menu, title);
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(Menus, OpenInStatsOpensTheProjectPage) {
    choose(projectMenu(*model, "Doc", false), "Open in Stats");
    // The action has to set both: the project whose page is shown and the section that shows it.
    EXPECT_EQ(model->statsProjectName(), "Doc");
    EXPECT_EQ(model->section(), AppSection::stats);
}

TEST_F(Menus, AnActionOfAModelThatIsGoneDoesNothing) {
    const auto menu = projectMenu(*model, "Doc", false);
    // The store stays open, so a billing entry that still got through would leave a row for "Doc",
    // which the last check looks for. The entries have to notice by themselves that their model is
    // gone, as the menu outlives it.
    model.reset();
    for (const MenuEntry& e : menu)
        if (e.action) e.action();
    EXPECT_TRUE(log.isEmpty());
    EXPECT_FALSE(store->projectInfo("Doc").has_value());
}

TEST_F(Menus, TheAddMenuNamesFilmingByTheProjectsBilling) {
    // No projects row: the last choice decides, by the day on a fresh installation.
    EXPECT_EQ(describe(addMenu(*model, "New")).join(" | "),
              kAdd.mid(5, kAdd.size() - 6));
    Settings::shared().setLastFilmByDay(false);
    EXPECT_EQ(describe(addMenu(*model, "New"))[2], "Filming Hours\u2026");

    // The last choice is by the hour at this point, so "Filming Day" can come only from the
    // project's own quote.
    PhaseQuote byDay;
    byDay.filmByDay = true;
    store->setPhases("Shoot", byDay);
    EXPECT_EQ(describe(addMenu(*model, "Shoot"))[2], "Filming Day\u2026");
    PhaseQuote byHour;
    byHour.filmByDay = false;
    // Turned to by the day so that it disagrees with the quote below; otherwise the expected title
    // would not show which of the two was used.
    Settings::shared().setLastFilmByDay(true);
    store->setPhases("Shoot", byHour);
    EXPECT_EQ(describe(addMenu(*model, "Shoot"))[2], "Filming Hours\u2026");
}

TEST_F(Menus, TheAddMenuOpensThePanels) {
    const double day = at(2026, 3, 9);
    const auto menu = addMenu(*model, "Doc", day);
    // Runs the whole menu from top to bottom. The separator has no action and is skipped; the
    // other five give three hand-time calls and two log lines.
    for (const MenuEntry& e : menu)
        if (e.action) e.action();
    ASSERT_EQ(manual.size(), 3u);
    const Category tasks[] = {Category::admin, Category::preprod, Category::filming};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(manual[i].project, "Doc");
        EXPECT_EQ(manual[i].category, tasks[i]);
        // The day given to the menu arrives as the date, and the start stays empty: the panel gets
        // a day but no hour.
        EXPECT_EQ(manual[i].date, day);
        EXPECT_EQ(manual[i].start, std::nullopt);
    }
    // The zeros mean that no existing extra or revision was passed along, so both panels open for
    // a new one.
    EXPECT_EQ(log, (QStringList{"extra Doc 0", "revision Doc 0"}));
    // The project menu's submenu passes no day.
    manual.clear();
    const auto project = projectMenu(*model, "Doc", false);
    // find does not go into submenus, so the entry for admin time is reached through the children
    // of "Add".
    const MenuEntry* add = find(project, "Add");
    ASSERT_NE(add, nullptr);
    ASSERT_TRUE(add->children.has_value());
    (*add->children)[0].action();
    ASSERT_EQ(manual.size(), 1u);
    EXPECT_EQ(manual[0].date, std::nullopt);
}

TEST_F(Menus, TheSortMenuForEveryKeyAndDirection) {
    struct Case {
        SortKey key;
        bool ascending;
        QStringList lines;
    };
    const Case cases[] = {
        {SortKey::lastEdited, false,
         {"Last edited [x]", "Duration", "Name", "Newest First [x]", "Oldest First"}},
        {SortKey::lastEdited, true,
         {"Last edited [x]", "Duration", "Name", "Newest First", "Oldest First [x]"}},
        {SortKey::duration, false,
         {"Last edited", "Duration [x]", "Name", "Longest First [x]", "Shortest First"}},
        {SortKey::duration, true,
         {"Last edited", "Duration [x]", "Name", "Longest First", "Shortest First [x]"}},
        {SortKey::name, true,
         {"Last edited", "Duration", "Name [x]", "A \u2192 Z [x]", "Z \u2192 A"}},
        {SortKey::name, false,
         {"Last edited", "Duration", "Name [x]", "A \u2192 Z", "Z \u2192 A [x]"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(rawValue(c.key).toStdString() + (c.ascending ? " up" : " down"));
        model->setSortKeyValue(c.key);
        model->setSortAscendingValue(c.ascending);
        const QStringList lines = describe(sortMenu(*model));
        ASSERT_EQ(lines.size(), 10);
        EXPECT_EQ(lines[0], "Sort by (off) (none)");
        // The case lists the three keys and the two directions, so the separator at 4 is left out
        // here and checked below.
        EXPECT_EQ((QStringList{lines[1], lines[2], lines[3], lines[5], lines[6]}), c.lines);
        EXPECT_EQ(lines[4], "---");
        EXPECT_EQ(lines[7], "---");
        EXPECT_EQ(lines[8], "Group by Client");
        EXPECT_EQ(lines[9], "Hide Completed Projects");
    }
    // Both switches start off after the settings reset; turning them on must change the check
    // marks and leave the titles as they are.
    model->setGroupByClient(true);
    model->setHideCompleted(true);
    const QStringList lines = describe(sortMenu(*model));
    EXPECT_EQ(lines[8], "Group by Client [x]");
    EXPECT_EQ(lines[9], "Hide Completed Projects [x]");
}

TEST_F(Menus, TheSortMenuActions) {
    model->setSortKeyValue(SortKey::name);
    model->setSortAscendingValue(true);
    // The checked direction changes nothing; the other one flips the list.
    choose(sortMenu(*model), "A \u2192 Z");
    EXPECT_TRUE(model->sortAscending());
    choose(sortMenu(*model), "Z \u2192 A");
    EXPECT_FALSE(model->sortAscending());
    // The direction is saved as well as changed in the model, so both places are checked.
    EXPECT_FALSE(Settings::shared().sortAscending());

    // Picking a key takes its own direction, so the next menu checks its natural one.
    model->setSortKeyValue(SortKey::lastEdited);
    // Descending is set first on purpose: if picking "Name" kept the old direction, the list would
    // come out Z to A and the check on ascending would fail.
    model->setSortAscendingValue(false);
    choose(sortMenu(*model), "Name");
    EXPECT_EQ(model->sortKey(), SortKey::name);
    EXPECT_TRUE(model->sortAscending());
    EXPECT_EQ(Settings::shared().sortKey(), "name");
    EXPECT_EQ(describe(sortMenu(*model))[5], "A \u2192 Z [x]");

    choose(sortMenu(*model), "Group by Client");
    EXPECT_TRUE(model->groupByClient());
    EXPECT_TRUE(Settings::shared().groupByClient());
    choose(sortMenu(*model), "Hide Completed Projects");
    EXPECT_TRUE(model->hideCompleted());
    EXPECT_TRUE(Settings::shared().hideCompleted());
}

TEST_F(Menus, TheCalendarMenuOnPastTodayAndFutureDays) {
    const double tomorrow = at(2026, 3, 11, 15);
    // The entries for a future day are off but keep their actions, since describe adds no "(none)"
    // to them. The notice at the end has neither.
    EXPECT_EQ(describe(calAddMenu(*model, tomorrow)),
              (QStringList{"Add Filming\u2026 (off)", "Add Pre-production\u2026 (off)",
                           "Add Admin\u2026 (off)", "Can't add time to a future day (off) (none)"}));
    // A start time adds a heading with day and hour and the word "here" to each title; the notice
    // for a future day stays last.
    EXPECT_EQ(describe(calAddMenu(*model, tomorrow, at(2026, 3, 11, 9))),
              (QStringList{"Wed 11 Mar \u00B7 09:00 (off) (none)", "Add Filming here\u2026 (off)",
                           "Add Pre-production here\u2026 (off)", "Add Admin here\u2026 (off)",
                           "Can't add time to a future day (off) (none)"}));
    EXPECT_EQ(describe(calAddMenu(*model, at(2026, 3, 10), at(2026, 3, 10, 9))),
              (QStringList{"Tue 10 Mar \u00B7 09:00 (off) (none)", "Add Filming here\u2026",
                           "Add Pre-production here\u2026", "Add Admin here\u2026"}));
    // Today counts as not in the future even at a later hour; so does any past day.
    EXPECT_EQ(describe(calAddMenu(*model, at(2026, 3, 10, 23, 30))),
              (QStringList{"Add Filming\u2026", "Add Pre-production\u2026", "Add Admin\u2026"}));
    EXPECT_EQ(describe(calAddMenu(*model, at(2025, 1, 1))).size(), 3);
}

TEST_F(Menus, TheCalendarMenuOpensTheHandTimePanel) {
    const double day = at(2026, 3, 9, 14);
    model->setCalFilterValue(CalFilter::forProject("Doc"));
    const auto onDay = calAddMenu(*model, day);
    // The filter is read when the menu is built.
    model->setCalFilterValue(CalFilter::client(7));
    // No check for an action is needed, because a menu built without a start time for a past day
    // has neither heading nor notice.
    for (const MenuEntry& e : onDay) e.action();
    ASSERT_EQ(manual.size(), 3u);
    // The calendar lists filming first and admin last, the reverse of the add menu.
    const Category tasks[] = {Category::filming, Category::preprod, Category::admin};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(manual[i].project, "Doc");
        EXPECT_EQ(manual[i].category, tasks[i]);
        EXPECT_EQ(manual[i].date, day);
        EXPECT_EQ(manual[i].start, std::nullopt);
    }

    manual.clear();
    const double start = at(2026, 3, 9, 10, 30);
    // Built under the client filter set above, so the project is empty this time.
    const auto atTime = calAddMenu(*model, day, start);
    choose(atTime, "Add Admin here\u2026");
    ASSERT_EQ(manual.size(), 1u);
    EXPECT_EQ(manual[0].project, "");  // a client filter chooses no project
    EXPECT_EQ(manual[0].category, Category::admin);
    // With a start time the day is not passed separately, even though the menu was given both; the
    // start already says which day it is.
    EXPECT_EQ(manual[0].date, std::nullopt);
    EXPECT_EQ(manual[0].start, start);
}
