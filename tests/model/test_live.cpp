// The live status display: counting, label, colour, live seconds and timer text.

#include "model_fixture.h"

#include "foundation/theme.h"

namespace {

// Fills in a status for the live display tests. The project defaults to "P", so a case without a
// project has to pass std::nullopt itself, as TimerText does.
TrackerStatus statusOf(TrackState state, std::optional<Category> category, double at,
                       CatSeconds today, std::optional<QString> project = QStringLiteral("P")) {
    TrackerStatus s;
    s.state = state;
    s.project = project;
    s.category = category;
    s.at = at;
    s.today = std::move(today);
    return s;
}

}  // namespace

TEST_F(ModelTest, LabelsAndColoursPerState) {
    struct Case {
        TrackState state;
        std::optional<Category> category;
        QString label;
        QColor color;
        bool counting;
    };
    // An active state with no category still counts, but has an empty label and the muted colour.
    // The category supplies both in the other two active cases, while exporting has a label of its
    // own and takes just the colour from its category.
    const Case cases[] = {
        {TrackState::starting, std::nullopt, "STARTING", Theme::off(), false},
        {TrackState::off, std::nullopt, "NOT TRACKING", Theme::off(), false},
        {TrackState::error, std::nullopt, "NOT CONNECTED", Theme::error(), false},
        {TrackState::idle, std::nullopt, "PAUSED \u00B7 IDLE", Theme::idle(), false},
        {TrackState::active, Category::editing, "EDITING", color(Category::editing), true},
        {TrackState::active, Category::color, "COLOR", color(Category::color), true},
        {TrackState::active, std::nullopt, "", Theme::muted(), true},
        {TrackState::export_, Category::export_, "EXPORTING", color(Category::export_), true},
        {TrackState::paused, std::nullopt, "PAUSED", Theme::pause(), false},
        {TrackState::completed, std::nullopt, "COMPLETED", Theme::positive(), false},
        {TrackState::ignored, std::nullopt, "NOT TRACKED", Theme::off(), false},
    };
    for (const Case& c : cases) {
        model->setStatus(statusOf(c.state, c.category, clock, {}));
        EXPECT_EQ(model->stateLabel(), c.label) << c.label.toStdString();
        EXPECT_EQ(model->liveColor(), c.color) << c.label.toStdString();
        EXPECT_EQ(model->isCounting(), c.counting) << c.label.toStdString();
        EXPECT_EQ(model->showPlay(), !c.counting);
    }
    // The last status set by the loop is the ignored one, which is not counting, so the play
    // button would show here. Demo mode alone has to hide it.
    model->setDemo(true);
    EXPECT_FALSE(model->showPlay());
}

TEST_F(ModelTest, AwayHoldOverridesTheLiveDisplay) {
    model->setStatus(statusOf(TrackState::active, Category::editing, clock, {{Category::editing, 100}}));
    // The hold replaces the live count instead of adding to it: 3600 is expected, not the 100
    // seconds of today nor 3700. The status stays active underneath, so the checks below show that
    // the hold wins over it.
    model->setAwayHold(3600);
    EXPECT_EQ(model->liveSecondsNow(), 3600);
    EXPECT_FALSE(model->isCounting());
    EXPECT_EQ(model->stateLabel(), "PAUSED \u00B7 WAITING");
    EXPECT_EQ(model->liveColor(), Theme::idle());
    EXPECT_EQ(model->playPauseHelp(), "Answer the \u201CWelcome back\u201D question first");
}

TEST_F(ModelTest, LiveSecondsRunOnForAtMostEightSeconds) {
    const CatSeconds today{{Category::editing, 30}, {Category::color, 20}};
    struct Case {
        TrackState state;
        double at;
        double want;
    };
    // Today's categories add up to 50. A status 3 seconds old gives 53, and one 20 seconds old
    // stops at 50 + 8 = 58. A status dated ahead of the clock takes nothing off, and a time of 0
    // adds nothing, where a plain age would have reached the cap. Exporting runs on like active;
    // paused does not.
    const Case cases[] = {
        {TrackState::active, clock - 3, 53},
        {TrackState::active, clock - 20, 58},
        {TrackState::active, clock + 5, 50},
        {TrackState::active, 0, 50},
        {TrackState::export_, clock - 2, 52},
        {TrackState::paused, clock - 3, 50},
    };
    for (const Case& c : cases) {
        model->setStatus(statusOf(c.state, Category::editing, c.at, today));
        EXPECT_EQ(model->liveSecondsNow(), c.want) << c.at - clock;
    }
    model->setStatus(statusOf(TrackState::active, Category::editing, clock, {}));
    EXPECT_EQ(model->liveSecondsNow(), 0);
}

TEST_F(ModelTest, TimerText) {
    model->setDisplaySeconds(120);
    // With the tracker off and no project the timer reads zero, although 120 seconds were set just
    // before.
    model->setStatus(statusOf(TrackState::off, std::nullopt, clock, {}, std::nullopt));
    EXPECT_EQ(model->timerText(), "0:00:00");
    model->setStatus(statusOf(TrackState::active, Category::editing, clock, {}));
    model->setDisplaySeconds(4 * 3600 + 5 * 60 + 9);
    EXPECT_EQ(model->timerText(), "4:05:09");
    // Hours are not wrapped into days and may take more than two digits.
    model->setDisplaySeconds(100 * 3600);
    EXPECT_EQ(model->timerText(), "100:00:00");
}

TEST_F(ModelTest, PlayPauseHelp) {
    model->setStatus(statusOf(TrackState::active, Category::editing, clock, {}));
    EXPECT_EQ(model->playPauseHelp(), "Pause the timer");
    model->setStatus(statusOf(TrackState::idle, std::nullopt, clock, {}));
    EXPECT_EQ(model->playPauseHelp(), "Counting starts again as soon as you work in Resolve");
    model->setStatus(statusOf(TrackState::off, std::nullopt, clock, {}));
    EXPECT_EQ(model->playPauseHelp(), "Nothing is being counted right now");
    // The state is still off here, so the changed text shows that the paused flag is looked at
    // before the state.
    model->setPausedValue(true);
    EXPECT_EQ(model->playPauseHelp(), "Resume (or just click back into DaVinci Resolve)");
}
