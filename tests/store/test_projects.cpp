/*
 * Checks the projects table through the store: which calls create a row, which only change one,
 * and what projectInfo, allProjectInfo and the name lists then report. Each test starts from reset
 * settings and a new file, writes through the setters and reads the result back, with a raw
 * connection for rows the store should not have made itself or for counting them. The last part
 * covers billing factors, which a main store derives from all-time totals while the fixture's own
 * store leaves them at 1.
 */
#include <gtest/gtest.h>

#include "store/store.h"
#include "store_fixture.h"

#include "hostile_names.h"

using namespace StoreFixture;

namespace {

class Projects : public ::testing::Test {
protected:
    void SetUp() override {
        Settings::shared().resetForTesting();
        path = freshDb("projects");
        // Opened here and not in the constructor's initialisers, because the settings must be
        // reset and the path made first.
        store = std::make_unique<Store>(path);
        ASSERT_TRUE(store->isUsable());
    }
    std::string rawOne(const std::string& sql) {
        RawDb raw(path);
        return raw.one(sql);
    }
    QString path;
    std::unique_ptr<Store> store;
};

}  // namespace

TEST_F(Projects, InfoExistsOnlyForProjectsRows) {
    // Tracked time alone creates no projects row. The name is still offered, since names also come
    // from the segments, but there is no info for it, not even with an extra.
    store->insertSegment("Loose", Category::editing, 0, 100);
    {
        RawDb raw(path);
        raw.exec("INSERT INTO extras(project, kind, date, amount) VALUES ('Loose', 'gear', 0, 5)");
    }
    EXPECT_FALSE(store->projectInfo("Loose").has_value());
    EXPECT_TRUE(store->allProjectInfo().empty());
    EXPECT_EQ(store->projectNames(), QStringList{"Loose"});
}

TEST_F(Projects, ExtrasAreSummedAndCountedPerProject) {
    store->registerProject("Three");
    store->registerProject("None");
    {
        RawDb raw(path);
        ASSERT_TRUE(raw.exec("INSERT INTO extras(project, kind, date, amount) VALUES "
                             "('Three', 'gear', 0, 10), ('Three', 'parking', 0, 20), ('Three', 'other', 0, 30), "
                             "('Orphan', 'gear', 0, 99)"));
    }
    const auto three = store->projectInfo("Three");
    const auto none = store->projectInfo("None");
    ASSERT_TRUE(three && none);
    EXPECT_EQ(three->extras, 60);
    EXPECT_EQ(three->extrasCount, 3);
    EXPECT_EQ(none->extras, 0);
    EXPECT_EQ(none->extrasCount, 0);
    const auto all = store->allProjectInfo();
    EXPECT_EQ(all.size(), 2u);  // extras without a projects row are not reported
    // One project read alone and the same one out of the full list must agree in every compared
    // field.
    EXPECT_EQ(all.at("Three"), *three);
    EXPECT_EQ(all.at("None"), *none);
}

TEST_F(Projects, RegisterAndCreateByHandReportWhetherTheyAddedARow) {
    EXPECT_TRUE(store->registerProject("New"));
    EXPECT_FALSE(store->projectInfo("New")->asked);
    store->markAsked("New");
    // The row exists, so nothing is added and false comes back; the asked flag set in between
    // survives.
    EXPECT_FALSE(store->registerProject("New"));
    EXPECT_TRUE(store->projectInfo("New")->asked);
    EXPECT_FALSE(store->projectInfo("New")->createdAt.has_value());

    // A fixed clock makes the creation time predictable, and the half second shows that fractions
    // are kept.
    store->setClock([] { return 1'760'000'000.5; });
    EXPECT_TRUE(store->createProjectByHand("Hand"));
    const auto hand = store->projectInfo("Hand");
    EXPECT_TRUE(hand->asked);
    EXPECT_EQ(hand->createdAt, 1'760'000'000.5);
    EXPECT_FALSE(store->createProjectByHand("Hand"));
    // A project that was only registered counts as existing too: the call is refused and gives it
    // no creation time.
    EXPECT_FALSE(store->createProjectByHand("New"));
    EXPECT_FALSE(store->projectInfo("New")->createdAt.has_value());
    // Names compare exactly.
    EXPECT_TRUE(store->registerProject("new"));
}

TEST_F(Projects, CreateProjectKeepsAnExistingClientAndTracksAgain) {
    // This creates the row with client 2, so createProject finds a client and leaves it. It fills
    // in its own client only where there is none, as for Bare below.
    store->setProjectClient("HasClient", 2);
    store->createProject("HasClient", 5);
    EXPECT_EQ(store->projectInfo("HasClient")->clientID, 2);

    store->registerProject("Bare");
    store->createProject("Bare", 5);
    EXPECT_EQ(store->projectInfo("Bare")->clientID, 5);
    EXPECT_FALSE(store->projectInfo("Bare")->asked);  // an existing row keeps its asked flag

    // Ignoring an unknown name creates its row. createProject then clears the flag but sets no
    // creation time, which only creating by hand does in these tests.
    store->setIgnored("Gone", true);
    EXPECT_TRUE(store->projectInfo("Gone")->ignored);
    store->createProject("Gone", std::nullopt);
    const auto gone = store->projectInfo("Gone");
    EXPECT_FALSE(gone->ignored);
    EXPECT_FALSE(gone->clientID.has_value());
    EXPECT_FALSE(gone->createdAt.has_value());

    store->createProject("Fresh", std::nullopt);
    EXPECT_TRUE(store->projectInfo("Fresh")->asked);
}

TEST_F(Projects, SetBudgetUpsertsAndOverwritesTheWarningLevel) {
    store->setBudget("B", 10, 60, 80);
    auto b = store->projectInfo("B");
    EXPECT_EQ(b->budgetHours, 10);
    EXPECT_EQ(b->rate, 60);
    EXPECT_EQ(b->warned, 80);
    EXPECT_TRUE(b->asked);

    store->registerProject("R");
    store->setRoundMode("R", 15);
    store->setBudget("R", 4, 0, 0);
    const auto r = store->projectInfo("R");
    EXPECT_TRUE(r->asked);
    EXPECT_EQ(r->budgetHours, 4);
    EXPECT_EQ(r->roundMode, 15);  // other columns stay

    // The last argument is written as it is, zero included, so the warning level falls from 80
    // back to 0 along with the new budget.
    store->setBudget("B", 12, 65, 0);
    b = store->projectInfo("B");
    EXPECT_EQ(b->warned, 0);
    EXPECT_EQ(b->budgetHours, 12);
}

TEST_F(Projects, SettersEnsureTheRowAndWriteTheirColumns) {
    // The numbers all differ, so two columns swapped in writing or in reading would fail the
    // comparison of the whole quote.
    const PhaseQuote quote{true, 5, 40, true, false, 12, 90, false, 2, 1234.5};
    store->setPhases("A", quote);
    store->setRoundMode("A", 0);
    store->setProjectClient("A", 7);
    store->setCompleted("A", 100.0);
    store->setInvoiced("A", 200.0);
    store->setPaid("A", 300.0);
    store->setProjectDayHours("A", 10);
    store->setOverAt("A", 400.0);
    store->setWarned("A", 100);
    auto a = store->projectInfo("A");
    ASSERT_TRUE(a.has_value());
    EXPECT_TRUE(a->asked);
    EXPECT_EQ(a->phases, quote);
    EXPECT_EQ(a->roundMode, 0);
    EXPECT_EQ(a->clientID, 7);
    EXPECT_EQ(a->completedAt, 100.0);
    EXPECT_EQ(a->invoicedAt, 200.0);
    EXPECT_EQ(a->paidAt, 300.0);
    EXPECT_EQ(a->dayHours, 10);
    EXPECT_EQ(a->overAt, 400.0);
    EXPECT_EQ(a->warned, 100);

    // An empty optional clears the stored value instead of leaving it alone. The phases are
    // compared again to show that clearing touches no other column.
    store->setProjectClient("A", std::nullopt);
    store->setCompleted("A", std::nullopt);
    store->setInvoiced("A", std::nullopt);
    store->setPaid("A", std::nullopt);
    store->setOverAt("A", std::nullopt);
    a = store->projectInfo("A");
    EXPECT_FALSE(a->clientID || a->completedAt || a->invoicedAt || a->paidAt || a->overAt);
    EXPECT_EQ(a->phases, quote);

    int i = 0;
    // Every setter gets a name of its own, so each has to create the row by itself. That holds
    // even where there is nothing to change, as in clearing a payment or tracking a project that
    // was never ignored.
    for (auto set : std::initializer_list<std::function<void(const QString&)>>{
             [&](const QString& n) { store->setInvoiced(n, 1.0); },
             [&](const QString& n) { store->setPaid(n, std::nullopt); },
             [&](const QString& n) { store->setCompleted(n, 1.0); },
             [&](const QString& n) { store->setRoundMode(n, 30); },
             [&](const QString& n) { store->setIgnored(n, false); },
         }) {
        const QString name = QStringLiteral("ensure-%1").arg(i++);
        set(name);
        const auto info = store->projectInfo(name);
        ASSERT_TRUE(info.has_value()) << name.toStdString();
        EXPECT_TRUE(info->asked);
    }
}

TEST_F(Projects, DayHoursAreLimitedToADay) {
    // Values outside 0 to 24 are brought to the nearer limit, 30 to 24 and -2 to 0; the limits
    // themselves and fractions stay as given.
    const std::pair<double, double> cases[] = {{30, 24}, {-2, 0}, {24, 24}, {0, 0}, {7.5, 7.5}};
    for (const auto& [in, out] : cases) {
        store->setProjectDayHours("D", in);
        EXPECT_EQ(store->projectInfo("D")->dayHours, out) << in;
    }
}

TEST_F(Projects, UpdateOnlyWritesNeverCreateARow) {
    // Unlike the setters above, these three change an existing row only. On an unknown name they
    // do nothing, so a late warning or mark cannot bring a project into being.
    store->markAsked("Ghost");
    store->setOverAt("Ghost", 5.0);
    store->setWarned("Ghost", 80);
    EXPECT_FALSE(store->projectInfo("Ghost").has_value());
    EXPECT_EQ(rawOne("SELECT count(*) FROM projects"), "0");
}

TEST_F(Projects, ProjectNamesAndIgnoredProjectsAreFilteredAndSorted) {
    // The empty name, "Untitled Project" and "new project 4" are dropped from the list as they
    // stand, Hidden because it is ignored. The order disregards case: by character, Beta would
    // come before alpha.
    for (const char* name : {"Beta", "alpha", "", "Untitled Project", "new project 4", "Hidden", "Zulu"})
        store->insertSegment(QString::fromUtf8(name), Category::editing, 0, 10);
    store->registerProject("Delta");  // a row without segments counts too
    store->setIgnored("Hidden", true);
    store->setIgnored("gamma", true);
    EXPECT_EQ(store->projectNames(), (QStringList{"alpha", "Beta", "Delta", "Zulu"}));

    store->setIgnored("cherry", true);
    store->setIgnored("apple", true);
    store->setIgnored("Banana", true);
    EXPECT_EQ(store->ignoredProjects(), (QStringList{"apple", "Banana", "cherry", "gamma", "Hidden"}));
}

TEST_F(Projects, StoreWithoutRoundingKeepsFactorsAtOne) {
    // A step of 60 minutes is set, yet the factors stay at 1, because this store does not round.
    // Both forms of rebill, for one project and for a map, have to respect that as well.
    Settings::shared().setRoundMinutes(60);
    store->setBudget("P", 1, 50, 0);
    store->insertSegment("P", Category::editing, 0, 1200);
    const auto info = store->projectInfo("P");
    EXPECT_EQ(info->billPost, 1.0);
    EXPECT_EQ(store->allProjectInfo().at("P").billPost, 1.0);
    std::optional<ProjectInfo> copy = info;
    store->rebill(copy, {{Category::editing, 1200}});
    EXPECT_EQ(copy->billPost, 1.0);
    auto all = store->allProjectInfo();
    store->rebill(all, {{"P", {{Category::editing, 1200}}}});
    EXPECT_EQ(all.at("P").billPost, 1.0);
}

TEST_F(Projects, MainStoreAppliesBillingFactorsFromAllTimeTotals) {
    Settings::shared().setRoundMinutes(60);
    Settings::shared().setRoundAfterMinutes(15);
    Store main(freshDb("projects-main", "tracker.db"));
    ASSERT_TRUE(main.rounds());
    main.setBudget("P", 1, 50, 0);
    main.setBudget("Empty", 1, 50, 0);
    // Editing and colour are added up before rounding: 1200 + 1200 = 2400 seconds bill 3600, a
    // factor of 1.5. Rounded one by one they would bill 7200 and give 3. Pre-production is a group
    // of its own, with 3600 / 600 = 6.
    main.insertSegment("P", Category::editing, 0, 1200);
    main.insertSegment("P", Category::color, 5000, 6200);
    main.insertSegment("P", Category::preprod, 10000, 10600);

    const auto p = main.projectInfo("P");
    EXPECT_DOUBLE_EQ(p->billPost, 1.5);  // 40 min of post-production bill one hour
    EXPECT_DOUBLE_EQ(p->billPre, 6.0);   // 10 min bill an hour
    EXPECT_DOUBLE_EQ(p->billFilm, 1.0);  // filming by the day
    const auto all = main.allProjectInfo();
    EXPECT_EQ(all.at("P"), *p);
    EXPECT_EQ(all.at("Empty").billPost, 1.0);
    EXPECT_EQ(all.at("Empty").billPre, 1.0);

    std::optional<ProjectInfo> one = main.projectInfo("Empty");
    // The factor follows the totals passed in, not the file, where this project has no time: 3600
    // / 1800 = 2.
    main.rebill(one, {{Category::editing, 1800}});
    EXPECT_DOUBLE_EQ(one->billPost, 2.0);
    std::optional<ProjectInfo> absent;
    // Without a project there is nothing to bill, and rebill must not create one.
    main.rebill(absent, {{Category::editing, 1800}});
    EXPECT_FALSE(absent.has_value());
    auto map = main.allProjectInfo();
    // Audio belongs to post-production too, so 2400 seconds give 3600 / 2400 = 1.5.
    main.rebill(map, {{"Empty", {{Category::audio, 2400}}}});
    EXPECT_DOUBLE_EQ(map.at("Empty").billPost, 1.5);
    EXPECT_DOUBLE_EQ(map.at("P").billPost, 1.0);  // no totals given for it: empty totals

    // Mode 0 switches rounding off for this project, although the general step is still 60
    // minutes.
    main.setRoundMode("P", 0);
    EXPECT_EQ(main.projectInfo("P")->billPost, 1.0);
}

TEST_F(Projects, NamesFromResolveAreStoredAsTheyCome) {
    // The tracker registers Resolve's names untouched: the tidying is for names typed in the app.
    QStringList expected;
    for (const HostileNames::Case& k : HostileNames::cases()) {
        // Blank names are skipped, and so are repeated ones, since registering a name again adds
        // no row.
        if (k.typed.trimmed().isEmpty() || expected.contains(k.typed)) continue;
        store->registerProject(k.typed);
        expected << k.typed;
    }
    // Only membership is checked, because the store sorts its list while expected keeps the order
    // of registering.
    const QStringList names = store->projectNames();
    for (const QString& name : expected) EXPECT_TRUE(names.contains(name)) << name.size();
}
