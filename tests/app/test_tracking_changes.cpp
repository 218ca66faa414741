// The tracker counting through the controller's whole-store changes (reset, merge) and through
// the guided tour: the time it counted before a change's commit follows the change, the time
// after it is kept, and an absence that ends during the tour is asked about when it is over.

#include "test_controller_fixture.h"

#include "app/away_form.h"
#include "app/away_view.h"
#include "app/prompt_presenter.h"
#include "store/bulk_change.h"
#include "ui/kit/sheet_footer.h"
#include "segment_rows.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>

class TrackingThroughChanges : public ControllerTest {
protected:
    void SetUp() override {
        ControllerTest::SetUp();
        // Backups of earlier tests carry the same stamp and would block this test's ones.
        QDir data(QFileInfo(Store::defaultPath()).absolutePath());
        for (const QString& name : data.entryList({QStringLiteral("Backup before *")}, QDir::Files))
            data.remove(name);
        resolveShows = film;
        AppControllerOptions o = options();
        o.trackerEnvironment.clock = [this] { return trackerNow.load(); };
        o.trackerEnvironment.reading = [this](const QString&, double at) -> std::optional<ResolveReader::Reading> {
            std::lock_guard guard(pageLock);
            return ResolveReader::Reading{film, page, false, false, at};
        };
        controller = std::make_unique<AppController>(o);
        controller->store.registerProject(film);
        controller->store.registerProject(other);
    }

    // One tick of the tracker at `at`, from whatever thread calls it.
    void tickAt(double at) {
        trackerNow = at;
        controller->tracker().tick(true, QStringLiteral("/opt/resolve/libs/Fusion/fuscript"), 0, 30, at);
    }
    void showPage(const QString& shown) {
        std::lock_guard guard(pageLock);
        page = shown;
    }

    // During the change (its write lock held) Resolve shows `during` and the tracker ticks at
    // T + 10; right after its commit, before the controller has taken it in, once more at T + 12.
    void tickDuringTheChange(const QString& during) {
        controller->bulkChangeStarting = [this, during](BulkChange& change) {
            auto ticked = std::make_shared<bool>(false);
            change.setOnProgress([this, during, ticked](BulkChange::Step step, double) {
                if (step == BulkChange::Step::change && !*ticked) {
                    *ticked = true;
                    showPage(during);
                    tickAt(T + 10);
                } else if (step == BulkChange::Step::done) {
                    tickAt(T + 12);
                }
            });
        };
        nowValue = T + 12;  // the controller learns of the commit at T + 12
    }

    std::vector<SegmentRow> rows() { return withoutIds(controller->store.segments(0, 4e9)); }

    const double T = 1'780'000'000;
    const QString film = QStringLiteral("Film");
    const QString other = QStringLiteral("Other");
    std::atomic<double> trackerNow{T};
    std::mutex pageLock;
    QString page = QStringLiteral("edit");
};

// Reset while counting, with a page change during it: nothing counted before the commit
// survives (not the row the tick after the commit would write, left without an end reason
// before), and what is counted after it is one row, closed at the end.
TEST_F(TrackingThroughChanges, AResetTakesEverythingCountedBeforeItsCommitAndKeepsTheRest) {
    for (double t = T; t <= T + 8; t += 2) tickAt(t);
    ASSERT_EQ(rows().size(), 1u);
    tickDuringTheChange(QStringLiteral("color"));
    answer = AlertAnswer{0, false, QStringLiteral("RESET")};
    controller->resetAllStats();
    ASSERT_EQ(alerts.back().title, QStringLiteral("All stats were reset"));
    for (double t = T + 14; t <= T + 20; t += 2) tickAt(t);
    controller->tracker().stop();
    EXPECT_EQ(rows(), (std::vector{row(film, Category::color, T + 12, T + 20, QStringLiteral("stop"))}));
}

// Merging the project Resolve has open: its open row, moved to the target, ends at the
// commit, and counting goes on under the name Resolve reports.
TEST_F(TrackingThroughChanges, MergingTheOpenProjectEndsItsRowAndCountsOnUnderResolvesName) {
    for (double t = T; t <= T + 8; t += 2) tickAt(t);
    tickDuringTheChange(QStringLiteral("edit"));
    controller->mergeQuestion = [this](const QString&, const QString&, const QStringList&, int) {
        return std::optional(other);
    };
    controller->mergeProjectInteractive(film);
    for (double t = T + 14; t <= T + 20; t += 2) tickAt(t);
    controller->tracker().stop();
    EXPECT_EQ(rows(), (std::vector{row(other, Category::editing, T, T + 12, QStringLiteral("switch")),
                                   row(film, Category::editing, T + 12, T + 20, QStringLiteral("stop"))}));
}

// The tour holds prompts back: an absence that ends while it runs opens no question over it;
// the question opens when the tour ends, and keeping the time writes to the user's store.
TEST_F(ControllerTest, AnAbsenceDuringTheTourIsAskedAboutWhenItEnds) {
    launch();
    controller->startTour();
    ASSERT_TRUE(model().demo());
    const double start = nowValue - 600;
    const double end = nowValue - 300;
    controller->handleAway(QStringLiteral("Film"), Category::color, start, end);
    EXPECT_FALSE(controller->awayPanel && controller->awayPanel->isVisible());

    controller->endTour();
    ASSERT_TRUE(controller->awayPanel);
    EXPECT_TRUE(controller->awayPanel->isVisible());
    auto* view = controller->awayPanel->findChild<AwayPromptView*>();
    ASSERT_TRUE(view);
    view->footer()->triggerPrimary();
    const std::vector<ManualEntry> kept = controller->store.manualEntries(QStringLiteral("Film"));
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].category, Category::color);
    EXPECT_EQ(kept[0].start, start);
    EXPECT_EQ(kept[0].end, end);
}
