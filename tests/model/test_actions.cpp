// The user's actions against a real store and a fake controller.

#include "model_fixture.h"

#include "foundation/durations.h"
#include "foundation/login_item.h"
#include "foundation/money.h"
#include "hostile_names.h"

// Every banner schedules its own check, and showing another doesn't cancel the earlier one. The
// check therefore has to compare ids before it takes a banner down.
TEST_F(ModelTest, BannerIsTakenDownOnlyByItsOwnCheck) {
    model->showBanner("First", "Body", false);
    ASSERT_TRUE(model->banner());
    ASSERT_EQ(scheduled.size(), 1u);
    // The delay is in seconds and is only recorded; the test doesn't wait for it.
    EXPECT_EQ(scheduled[0].first, 15);
    model->showBanner("Second", "Body", true);
    const QUuid second = model->banner()->id;
    // Taking the queue out lets the test call the two checks one at a time, in the order they were
    // scheduled.
    auto pending = std::move(scheduled);
    scheduled.clear();
    pending[0].second();  // the first banner's check leaves the second one up
    ASSERT_TRUE(model->banner());
    EXPECT_EQ(model->banner()->id, second);
    EXPECT_TRUE(model->banner()->over);
    pending[1].second();
    EXPECT_EQ(model->banner(), std::nullopt);

    // A check after the model is gone does nothing.
    model->showBanner("Third", "", false);
    // The third check is still queued when the model is destroyed, so it must notice that instead
    // of reaching through a dangling pointer.
    model.reset();
    runScheduled();
}

TEST_F(ModelTest, CompletingTheLiveProjectSplitsItsSegment) {
    goLive("Live");
    // Another project is live, so there is no running segment to cut; only the completion itself
    // is stored.
    model->setCompleted("Other", true);
    EXPECT_EQ(fake.count("trackerSplitNow"), 0);
    EXPECT_TRUE(model->isCompleted("Other"));
    // The completion time comes from the injected clock, which is why it can be compared exactly.
    EXPECT_EQ(store->projectInfo("Other")->completedAt, std::optional<double>(clock));

    model->setCompleted("Live", true);
    EXPECT_EQ(fake.calls.filter("trackerSplitNow"), QStringList({"trackerSplitNow(completed)"}));
    // Reopening doesn't split again, so the count stays at one from the completion above.
    model->setCompleted("Live", false);
    EXPECT_EQ(fake.count("trackerSplitNow"), 1);
    EXPECT_FALSE(model->isCompleted("Live"));
    EXPECT_FALSE(model->isCompleted("Never Seen"));

    // Written past the model, straight into the store, so the list needs a refresh before it
    // shows. trackAgain below updates the list by itself.
    store->setIgnored("Gone", true);
    model->refresh();
    EXPECT_EQ(model->ignoredList(), std::vector<QString>({"Gone"}));
    model->trackAgain("Gone");
    EXPECT_TRUE(model->ignoredList().empty());
}

TEST_F(ModelTest, PausingAndResuming) {
    goLive("Cut");
    model->setPaused(true);
    model->setPaused(true);  // no change: nothing at all
    // Comparing the whole list shows two things: the second call sent nothing, and the tracker is
    // told before the status change is announced.
    EXPECT_EQ(fake.calls, QStringList({"trackerSetPaused(true)", "statusChanged()"}));
    EXPECT_EQ(model->status().state, TrackState::paused);
    EXPECT_EQ(model->status().message, "Paused \u2013 click DaVinci Resolve to continue");

    // Only the message changes at once. The model doesn't guess which state the tracker will come
    // back with, so it stays paused until a new status arrives.
    model->setPaused(false);
    EXPECT_EQ(model->status().state, TrackState::paused);  // until the tracker reports
    EXPECT_EQ(model->status().message, "Resuming\u2026");
    EXPECT_EQ(fake.count("statusChanged"), 2);

    // Resuming from another state leaves the message alone.
    goLive("Cut", std::nullopt, TrackState::idle);
    // Sets the flag alone, leaving the status idle with its "Editing" message, so the resume below
    // starts from a state other than paused.
    model->setPausedValue(true);
    model->setPaused(false);
    EXPECT_EQ(model->status().message, "Editing");

    // Pausing without a project: the status keeps the tracker's text.
    model->setStatus(TrackerStatus{});
    model->setPaused(true);
    // The default status names no project, so only the paused flag changes; state and text stay as
    // they were.
    EXPECT_EQ(model->status().state, TrackState::starting);
    EXPECT_EQ(model->status().message, "Starting\u2026");
    EXPECT_TRUE(model->paused());
}

// The button picks one of three actions: an open away question comes first, then resuming from
// idle, and only then does it toggle the pause.
TEST_F(ModelTest, PlayPauseButton) {
    goLive("Cut");
    model->setAwayHold(60);
    model->playPausePressed();
    // The exact list also shows that the press didn't pause anything while the away question was
    // open.
    EXPECT_EQ(fake.calls, QStringList({"bringAwayPromptToFront()"}));
    model->setAwayHold(std::nullopt);

    fake.calls.clear();
    // Idle isn't the same as paused: the press asks the tracker to resume now and leaves the
    // paused flag off.
    goLive("Cut", std::nullopt, TrackState::idle);
    model->playPausePressed();
    EXPECT_EQ(fake.calls, QStringList({"trackerResumeNow()"}));
    EXPECT_FALSE(model->paused());

    fake.calls.clear();
    goLive("Cut");
    model->playPausePressed();
    EXPECT_TRUE(model->paused());
    EXPECT_EQ(fake.count("trackerSetPaused"), 1);
}

TEST_F(ModelTest, WithoutAControllerTheModelsOwnPartStillRuns) {
    // Drops the hooks the model was given. From here each action must do its own part and skip the
    // request.
    fake.hooks.reset();
    goLive("Cut");
    model->setPaused(true);
    EXPECT_TRUE(model->paused());
    EXPECT_EQ(model->status().state, TrackState::paused);
    model->setCompleted("Cut", true);
    EXPECT_TRUE(model->isCompleted("Cut"));
    // This action is purely a request to the controller, so without one it only has to return
    // quietly.
    model->editBudget("Cut");
    model->customIdle();  // no question can be asked: nothing changes
    EXPECT_EQ(model->idleSeconds(), Settings::shared().idleSeconds());
}

TEST_F(ModelTest, RemoveFromSession) {
    // Only A has tracked time. B has none, yet still gets a row in the session period because the
    // status lists it.
    seg("A", Category::editing, at(2026, 3, 18, 9), 600);
    TrackerStatus s;
    s.session = {{"A", at(2026, 3, 18, 8)}, {"B", at(2026, 3, 18, 8)}};
    model->setStatus(s);
    model->setPeriod(Period::session);
    ASSERT_EQ(model->rows().size(), 2u);
    model->removeFromSession("A");
    EXPECT_EQ(fake.calls, QStringList({"trackerRemoveFromSession(A)"}));
    // The model removes the project from its own copy of the status at once, without waiting for
    // the tracker to report.
    EXPECT_EQ(model->status().session.count("A"), 0u);
    EXPECT_EQ(rowNames(), QStringList({"B"}));
}

TEST_F(ModelTest, SidebarStatsAndBack) {
    // The sidebar starts open, so this sets the value it already has and must not tell the
    // controller.
    model->setSidebar(SidebarMode::open);
    EXPECT_TRUE(fake.calls.isEmpty());
    model->setSidebar(SidebarMode::hidden);
    EXPECT_EQ(model->sidebar(), SidebarMode::hidden);
    EXPECT_EQ(Settings::shared().sidebar(), "hidden");
    EXPECT_EQ(fake.calls, QStringList({"sidebarChanged(open,hidden)"}));

    // Offsets count back from the current week, so 3 would lie in the future and is cut to 0,
    // while -2 below is kept.
    model->setStats(StatsMode::week, 3);
    EXPECT_EQ(model->statsOffset(), 0);
    model->setStats(StatsMode::week, -2);
    EXPECT_EQ(model->statsOffset(), -2);
    EXPECT_EQ(model->statsMode(), StatsMode::week);

    // goBack returns true only when it closed something, so a caller can tell whether the step
    // back was used up.
    EXPECT_FALSE(model->goBack());  // tracker page
    model->setSection(AppSection::stats);
    EXPECT_FALSE(model->goBack());  // no project page open
    model->openStatsProject("Doc");
    EXPECT_TRUE(model->goBack());
    EXPECT_EQ(model->statsProjectName(), std::nullopt);
    EXPECT_EQ(model->statsProject(), std::nullopt);
    model->setSection(AppSection::clients);
    EXPECT_FALSE(model->goBack());
    // Selection and loaded detail are two separate values; going back has to clear both, or the
    // old detail would outlive its selection.
    model->setClientSel(4);
    model->setClientDetail(ClientDetailData{});
    EXPECT_TRUE(model->goBack());
    EXPECT_EQ(model->clientSel(), std::nullopt);
    EXPECT_EQ(model->clientDetail(), std::nullopt);
    for (AppSection s : {AppSection::tracker, AppSection::calendar, AppSection::settings}) {
        model->setSection(s);
        // A project name left over from the stats section must not count as an open page in these
        // sections.
        model->setStatsProjectName("Doc");
        EXPECT_FALSE(model->goBack());
    }
}

TEST_F(ModelTest, ExpandLoadsTheCardsListsAndJumpToACard) {
    // Put straight into the store, so the model can only know the entry by loading it when the
    // card opens.
    store->addManual("Card", Category::admin, at(2026, 3, 2, 9), at(2026, 3, 2, 10), "", 0, false,
                     std::nullopt);
    model->toggleExpanded("Card");
    EXPECT_EQ(model->expanded(), std::set<QString>({"Card"}));
    EXPECT_EQ(model->manualEntries().at("Card").size(), 1u);
    EXPECT_EQ(model->revisionStats().count("Card"), 1u);
    model->toggleExpanded("Card");
    EXPECT_TRUE(model->expanded().empty());

    model->setSection(AppSection::calendar);
    // Starts from another section with the card closed. The entry is from 2 March and the clock
    // stands at 18 March, so the jump widens the period to everything and searches for the name to
    // bring the card into view.
    model->openProjectCard("Card");
    EXPECT_EQ(model->expanded(), std::set<QString>({"Card"}));
    EXPECT_EQ(model->period(), Period::all);
    EXPECT_EQ(model->search(), "Card");
    EXPECT_TRUE(model->showSearch());
    EXPECT_EQ(model->section(), AppSection::tracker);
    EXPECT_EQ(rowNames(), QStringList({"Card"}));
}

TEST_F(ModelTest, SortAndFilterPreferences) {
    // Choosing a key also sets its natural direction: names go up, durations go down. Flipping the
    // direction holds only until a key is chosen again.
    model->setSort(SortKey::name);
    EXPECT_TRUE(model->sortAscending());
    model->toggleSortDirection();
    EXPECT_FALSE(model->sortAscending());
    model->setSort(SortKey::name);  // the same key again resets the direction
    EXPECT_TRUE(model->sortAscending());
    EXPECT_EQ(Settings::shared().sortKey(), "name");
    EXPECT_TRUE(Settings::shared().sortAscending());
    model->setSort(SortKey::duration);
    EXPECT_FALSE(model->sortAscending());
    EXPECT_FALSE(Settings::shared().sortAscending());

    // Read first rather than assumed, so the test holds whatever the default is.
    const bool group = model->groupByClient();
    model->toggleGroupByClient();
    EXPECT_EQ(Settings::shared().groupByClient(), !group);
    EXPECT_EQ(model->groupByClient(), !group);
}

TEST_F(ModelTest, MirroredPreferences) {
    model->setCurrency("GBP");
    EXPECT_EQ(model->currency(), "GBP");
    EXPECT_EQ(Settings::shared().currency(), "GBP");

    // The mirror shows what the preference reads, also for values it raises to 5 s.
    for (const qint64 seconds : {qint64(90), qint64(3), qint64(0), qint64(-4), qint64(5)}) {
        // Covers both sides of the five-second floor: 90 and 5 are kept, while 3, 0 and -4 all
        // become 5.
        model->setIdle(seconds);
        EXPECT_EQ(model->idleSeconds(), Settings::shared().idleSeconds()) << seconds;
        EXPECT_EQ(model->idleSeconds(), std::max<qint64>(seconds, 5)) << seconds;
    }

    const bool away = model->askAboutAway();
    model->toggleAskAboutAway();
    EXPECT_EQ(Settings::shared().askAboutAway(), !away);

    const bool pinned = model->pinned();
    // Unlike the other toggles here, this one must also reach the controller, which applies it to
    // the window.
    model->togglePin();
    EXPECT_EQ(model->pinned(), !pinned);
    EXPECT_EQ(Settings::shared().pinned(), !pinned);
    EXPECT_EQ(fake.count("applyPin"), 1);

    const bool show = model->showWithResolve();
    model->toggleShowWithResolve();
    EXPECT_EQ(Settings::shared().showWithResolve(), !show);

    // The login item belongs to the user's system and resetting Settings doesn't touch it, so its
    // first state is remembered and put back below.
    const bool login = LoginItem::isEnabled();
    model->toggleLaunchAtLogin();
    // Compared with what the system reports, not with the flipped value, so the check also holds
    // where the item can't be changed.
    EXPECT_EQ(model->launchAtLogin(), LoginItem::isEnabled());
    if (LoginItem::isEnabled() != login) LoginItem::set(login);

    model->setMode(Mode::mini);
    EXPECT_EQ(fake.calls.last(), "setMode(" + rawValue(Mode::mini) + ")");
}

TEST_F(ModelTest, CustomIdle) {
    model->setIdle(90);
    struct Case {
        std::optional<QString> answer;
        qint64 want;
    };
    // The cases run in order and build on each other: "3s" is raised to 5, "2m" gives 120, then
    // unreadable text and a cancel both leave 120 standing. A bare "6" counts as seconds.
    const Case cases[] = {{"3s", 5}, {"2m", 120}, {"abc", 120}, {std::nullopt, 120}, {"6", 6}};
    for (const Case& c : cases) {
        fake.promptAnswer = c.answer;
        model->customIdle();
        EXPECT_EQ(model->idleSeconds(), c.want) << c.answer.value_or("cancel").toStdString();
        EXPECT_EQ(Settings::shared().idleSeconds(), c.want);
    }
    ASSERT_FALSE(fake.questions.empty());
    // The first question was asked while the idle time was still 90 seconds, which is why the
    // suggested text is "1m30s".
    const auto& q = fake.questions.front();
    EXPECT_EQ(q.title, "Idle time");
    EXPECT_EQ(q.message, "Pause tracking after how long without keyboard or mouse input?\n"
                         "Examples: 45s, 2m, 15m, 1m30s");
    EXPECT_EQ(q.defaultValue, "1m30s");
    EXPECT_EQ(q.ok, "OK");
}

TEST_F(ModelTest, MoveManual) {
    const double ten = at(2026, 3, 18, 10);
    const qint64 id = *store->addManual("P", Category::admin, ten, ten + 600, "n", 0, false,
                                        std::nullopt);
    // One second short of the 60-second minimum, so the whole move is refused and the old end
    // stays. The move to exactly 60 seconds further down is accepted.
    model->moveManual(id, ten, ten + 59, std::nullopt);
    EXPECT_EQ(store->manualEntries("P")[0].end, ten + 600);
    // NaN makes every ordering comparison false, so a plain test for "too short" would let it
    // through; it has to be refused explicitly.
    model->moveManual(id, ten, std::nan(""), std::nullopt);
    EXPECT_EQ(store->manualEntries("P")[0].end, ten + 600);
    // Reset here so that only the accepted move is counted, not the setup or the refused ones.
    changes = 0;
    model->moveManual(id, ten, ten + 60, std::nullopt);
    EXPECT_EQ(store->manualEntries("P")[0].end, ten + 60);
    EXPECT_EQ(store->manualEntries("P")[0].note, "n");
    EXPECT_GT(changes, 0);  // refreshed
}

TEST_F(ModelTest, RemoveManualAsksFirst) {
    const double ten = at(2026, 3, 18, 10);
    const qint64 id = *store->addManual("P", Category::admin, ten, ten + 5400, "call", 0, false,
                                        std::nullopt);
    const ManualEntry entry = store->manualEntries("P")[0];
    bool ran = false;
    // Asking to remove an entry must drop this pending action without running it; the flag checked
    // at the end shows that it never ran.
    model->hoverDelete = [&] { ran = true; };
    fake.confirmAnswer = false;
    model->removeManual(entry);
    EXPECT_FALSE(model->hoverDelete);  // cleared even when cancelled
    EXPECT_EQ(store->manualEntries("P").size(), 1u);
    ASSERT_EQ(fake.questions.size(), 1u);
    EXPECT_EQ(fake.questions[0].title, "Remove this Admin entry?");
    // Built with the same helpers the app uses, so the expected text follows their formatting;
    // 5400 seconds is an hour and a half.
    EXPECT_EQ(fake.questions[0].message,
              fmtHM(5400) + " on " + lastEditedText(ten, clock) + " \u2013 call");
    EXPECT_EQ(fake.questions[0].ok, "Remove");

    fake.confirmAnswer = true;
    // A calendar row for the same entry, built without its note. The id is what leads back to the
    // stored entry and its full text.
    SegmentRow r;
    r.id = id;
    r.project = "P";
    r.category = Category::admin;
    r.start = ten;
    r.end = ten + 5400;
    r.manual = true;
    model->removeManualSegment(r);
    EXPECT_TRUE(store->manualEntries("P").empty());
    // The question names the stored entry, its note included, whatever the row carried.
    EXPECT_EQ(fake.questions[1].message, fmtHM(5400) + " on " + lastEditedText(ten, clock) + " \u2013 call");
    EXPECT_FALSE(ran);
}

TEST_F(ModelTest, RemoveExtraAsksFirst) {
    Extra e;
    e.project = "P";
    e.kind = ExtraKind::parking;
    e.amount = 12.5;
    e.date = clock;
    store->saveExtra(e);
    // Read back because saving assigns the id, and the removal needs the stored extra rather than
    // the local draft.
    e = store->extras("P")[0];
    fake.confirmAnswer = false;
    model->removeExtra(e);
    EXPECT_EQ(store->extras("P").size(), 1u);
    EXPECT_EQ(fake.questions[0].title, "Remove this extra?");
    EXPECT_EQ(fake.questions[0].message, label(ExtraKind::parking) + " \u2013 " + money(12.5));
    fake.confirmAnswer = true;
    model->setSection(AppSection::stats);
    // Moves time past any earlier build, so a matching insightsAt can only come from a rebuild
    // caused by this removal.
    clock += 5;
    model->removeExtra(e);
    EXPECT_TRUE(store->extras("P").empty());
    EXPECT_EQ(model->insightsAt, clock);  // rebuilt at once
}

TEST_F(ModelTest, RenameAndDeleteRevisions) {
    store->addRevision("P", "First", at(2026, 3, 10));
    store->addRevision("P", "Second", at(2026, 3, 12));
    const auto revs = store->revisions("P");
    ASSERT_EQ(revs.size(), 2u);

    // A cancelled prompt must leave the name alone, while the blank answer further down is a real
    // answer and clears it.
    fake.promptAnswer = std::nullopt;
    model->renameRevision(revs[0].id, "First");
    EXPECT_EQ(store->revisions("P")[0].name, "First");
    EXPECT_EQ(fake.questions[0].title, "Rename revision");
    EXPECT_EQ(fake.questions[0].message, "");
    EXPECT_EQ(fake.questions[0].defaultValue, "First");
    EXPECT_EQ(fake.questions[0].ok, "Rename");

    // Spaces and tabs at both ends are stripped before the name is stored.
    fake.promptAnswer = QStringLiteral(" \tGrade\t ");
    model->renameRevision(revs[0].id, "First");
    EXPECT_EQ(store->revisions("P")[0].name, "Grade");
    fake.promptAnswer = QStringLiteral("   ");
    model->renameRevision(revs[0].id, "Grade");
    EXPECT_EQ(store->revisions("P")[0].name, "");
    // Each case pairs typed text with the form expected in the store. The second revision is used,
    // so the first keeps the state the deletion below starts from.
    for (const HostileNames::Case& k : HostileNames::cases()) {
        fake.promptAnswer = k.typed;
        model->renameRevision(revs[1].id, "Second");
        EXPECT_EQ(store->revisions("P")[1].name, k.tidied) << k.label;
    }

    fake.confirmAnswer = false;
    // The id decides what is deleted; the label only fills in the question's title.
    model->deleteRevision(revs[0].id, "R1");
    EXPECT_EQ(store->revisions("P").size(), 2u);
    EXPECT_EQ(fake.questions.back().title, "Delete R1?");
    EXPECT_EQ(fake.questions.back().message,
              "The logged time stays in the project. It's added back to the previous revision.");
    EXPECT_EQ(fake.questions.back().ok, "Delete");
    fake.confirmAnswer = true;
    model->deleteRevision(revs[0].id, "R1");
    ASSERT_EQ(store->revisions("P").size(), 1u);
    // The remaining revision, once the second, now has number 1: numbers close up after a
    // deletion.
    EXPECT_EQ(store->revisions("P")[0].number, 1);

    // Saving a revision opens the project's card and loads its figures, so the result is visible
    // without another click.
    model->revisionSaved("P");
    EXPECT_EQ(model->expanded(), std::set<QString>({"P"}));
    EXPECT_EQ(model->revisionStats().count("P"), 1u);
}

TEST_F(ModelTest, RequestsPassedToTheController) {
    const double day = at(2026, 3, 18);
    Extra e;
    // The extra was never saved. The model passes it on as it is, so the id 7 shows up unchanged
    // in the log.
    e.id = 7;
    e.project = "X";
    model->addAdminTime("P", day);
    model->addManualTime("P", Category::filming, std::nullopt);
    model->addDayEntry(day);
    // A client filter names no project, so the day entry still opens with an empty one; only the
    // project filter further down fills in Q.
    model->setCalFilterValue(CalFilter::client(3));
    model->addDayEntry(day);
    model->setCalFilterValue(CalFilter::forProject("Q"));
    model->addDayEntry(day);
    model->addExtra("P");
    model->editExtra(e);
    model->editBudget("P");
    model->openNotes("P");
    model->exportCSV("P");
    model->removeProject("P");
    model->mergeProject("P");
    model->newRevision("P");
    model->moveRevisionStart(9, "P");
    // Must be formatted exactly as the fake does it, or the strings below wouldn't match.
    const QString d = QString::number(day, 'f', 0);
    // One comparison checks arguments, order and the absence of extra calls. Starting a revision
    // and moving its start share one sheet, told apart by whether an id is given.
    EXPECT_EQ(fake.calls, QStringList({
                              "showManualTimePrompt(P,Admin," + d + ",none)",
                              "showManualTimePrompt(P,Filming,none,none)",
                              "showDayEntryPrompt(" + d + ",)",
                              "showDayEntryPrompt(" + d + ",)",
                              "showDayEntryPrompt(" + d + ",Q)",
                              "showExtraPrompt(P,none)",
                              "showExtraPrompt(X,7)",
                              "showBudgetPrompt(P,old,-)",
                              "openNotes(P)",
                              "exportCSV(P)",
                              "removeProjectInteractive(P)",
                              "mergeProjectInteractive(P)",
                              "showRevisionSheet(P,none)",
                              "showRevisionSheet(P,9)",
                          }));
    EXPECT_EQ(model->calFilterProject(), std::optional<QString>("Q"));
}

TEST_F(ModelTest, Queries) {
    const qint64 c = *store->addClient("Northwind", 0);
    // Both writes go past the model, so the name stays unknown until the refresh.
    store->setProjectClient("P", c);
    EXPECT_EQ(model->clientName("P"), std::nullopt);  // the client list is the last refresh's
    model->refresh();
    EXPECT_EQ(model->clientName("P"), std::optional<QString>("Northwind"));
    EXPECT_EQ(model->clientName("Q"), std::nullopt);

    // Q has no quote of its own, so the answer follows the last choice made, checked here in both
    // positions.
    Settings::shared().setLastFilmByDay(false);
    EXPECT_FALSE(model->filmsByDay("Q"));
    Settings::shared().setLastFilmByDay(true);
    EXPECT_TRUE(model->filmsByDay("Q"));
    PhaseQuote q;
    // The preference is still true at this point, so a false answer for P shows that the project's
    // own quote wins.
    q.filmByDay = false;
    store->setPhases("P", q);
    EXPECT_FALSE(model->filmsByDay("P"));
}
