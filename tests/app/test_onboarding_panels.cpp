// The welcome panel at launch, the set-up panel it leads to, and the readiness check the
// controller computes from the running Resolve and the model's status.

#include "test_controller_fixture.h"

#include "onboarding/intro_view.h"
#include "onboarding/onboarding_buttons.h"
#include "onboarding/welcome_card.h"
#include "ui/kit/sheet_footer.h"

#include <QFile>
#include <QPointer>

namespace {

using OnboardingPanels = ControllerTest;

TEST_F(OnboardingPanels, TheCheckReadsTheRunningResolveAndTheModelsStatus) {
    make();
    EXPECT_EQ(controller->resolveCheck(), ResolveCheck());  // no Resolve
    resolveShows = QStringLiteral("Film");
    // Running, the tracker not heard from yet: nothing decided.
    EXPECT_EQ(controller->resolveCheck(), (ResolveCheck{true, std::nullopt, std::nullopt}));
    model().setStatus(statusFor(QStringLiteral("Film"), TrackState::idle));
    EXPECT_TRUE(controller->resolveCheck().allGood());
    TrackerStatus refused;
    refused.state = TrackState::error;
    refused.message = TrackerMessages::cantReach;
    model().setStatus(refused);
    EXPECT_EQ(controller->resolveCheck(), (ResolveCheck{true, std::nullopt, false}));
}

TEST_F(OnboardingPanels, FirstLaunchShowsTheCardAndTheSetUpLeavesTheIntroductionPending) {
    Settings::shared().setOnboarded(false);
    launch();
    QPointer<PromptPanel> welcome = controller->onboardingWindow;
    ASSERT_TRUE(welcome);
    auto* card = welcome->findChild<WelcomeCard*>();
    ASSERT_TRUE(card);
    // At launch the tracker has not answered, so the set-up line shows.
    ASSERT_TRUE(card->setUpButton());
    card->setUpButton()->click();
    EXPECT_FALSE(controller->onboardingWindow);
    QPointer<PromptPanel> setup = controller->setupWindow;
    ASSERT_TRUE(setup);
    EXPECT_EQ(setup->windowTitle(), QStringLiteral("Set up DaVinci Resolve"));
    auto* intro = setup->findChild<IntroView*>();
    ASSERT_TRUE(intro);

    // Asking again brings the same panel forward at its step.
    intro->go(1);
    controller->showResolveSetup();
    EXPECT_EQ(controller->setupWindow.data(), setup.data());
    EXPECT_EQ(intro->step(), 1);

    intro->go(2);
    intro->footer()->triggerPrimary();  // "Start tracking" only closes
    EXPECT_FALSE(controller->setupWindow);
    EXPECT_FALSE(Settings::shared().onboarded());
}

TEST_F(OnboardingPanels, ReadyResolveShowsNoSetUpLineAndSkipEndsTheIntroduction) {
    resolveShows = QStringLiteral("Film");
    make();
    model().setStatus(statusFor(QStringLiteral("Film"), TrackState::idle));
    Settings::shared().setOnboarded(false);
    controller->showOnboarding();
    auto* card = controller->onboardingWindow->findChild<WelcomeCard*>();
    ASSERT_TRUE(card);
    EXPECT_FALSE(card->setUpButton());
    card->skipButton()->click();
    EXPECT_TRUE(Settings::shared().onboarded());
    EXPECT_FALSE(controller->onboardingWindow);
}

TEST_F(OnboardingPanels, LaunchRemovesADemoDatabaseLeftBehind) {
    const QString tmp = TestEnv::freshDir(QStringLiteral("tmp"));
    const QByteArray oldTmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", tmp.toUtf8());
    const QString leftover = tmp + QStringLiteral("/Tarnvelle-tour-0b7c2a4e-1f3d-4c5b-9a8e-7d6c5b4a3f21.db");
    QFile f(leftover);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    launch();
    EXPECT_FALSE(QFile::exists(leftover));
    if (oldTmp.isEmpty()) qunsetenv("TMPDIR");
    else qputenv("TMPDIR", oldTmp);
}

}  // namespace
