// The welcome card and the "Set up DaVinci Resolve" sheet: what they show for each answer of
// the readiness check, their choices, and screenshots in both appearances.

#include "foundation/theme.h"
#include "model/app_model.h"
#include "onboarding/intro_view.h"
#include "onboarding/onboarding_buttons.h"
#include "onboarding/welcome_card.h"
#include "store/store.h"
#include "ui/kit/animations.h"
#include "test_env.h"
#include "ui/kit/header_button.h"
#include "ui/kit/kit_label.h"
#include "ui/kit/sheet_footer.h"
#include "ui/kit/sheet_header.h"
#include "ui/sheets/sheet_parts.h"

#include <QApplication>
#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The three values are running, studio and scripting, in that order. notRunning leaves the last
// two empty, meaning undetermined, while refused has scripting known to be false with the edition
// still unknown. The tests need both kinds to tell "no" from "not known".
const ResolveCheck notRunning{};
const ResolveCheck ready{true, true, true};
const ResolveCheck refused{true, std::nullopt, false};

// Saves one picture per appearance, such as welcome-card-dark.png and welcome-card-light.png. The
// size is adjusted inside the loop, after the appearance is set, so each grab uses the size the
// widget wants at that moment. Nothing compares the pictures.
void shoot(QWidget* w, const QString& name) {
    const QString dir = QStringLiteral(TARNVELLE_ARTIFACTS_DIR "/onboarding");
    QDir().mkpath(dir);
    for (bool dark : {true, false}) {
        Theme::ScopedAppearance appearance(dark);
        w->adjustSize();
        w->grab().save(dir + QLatin1Char('/') + name +
                       (dark ? QStringLiteral("-dark.png") : QStringLiteral("-light.png")));
    }
}

struct Counts {
    int tour = 0, skip = 0, setUp = 0, close = 0;
};

// The answer is copied into the first callback, but the counters are held by reference, so the
// Counts passed in must outlive the card built from these actions.
WelcomeActions actionsFor(ResolveCheck answer, Counts& n) {
    return {[answer] { return answer; }, [&n] { ++n.tour; }, [&n] { ++n.skip; }, [&n] { ++n.setUp; }};
}

class IntroTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Animations::setEnabled(false);  // the screenshots show each step as it settles
        store = std::make_unique<Store>(TestEnv::freshDir(QStringLiteral("intro")) +
                                        QStringLiteral("/tracker.db"));
        model = std::make_unique<AppModel>(store.get());
    }
    // The check callback reads the fixture's answer when it is called, not when the view is built.
    // A test can therefore assign answer later and have the same view pick it up at its next
    // check. Without a tour the view gets an empty function, which it must recognise as "no tour
    // offered".
    std::unique_ptr<IntroView> view(bool withTour = true) {
        return std::make_unique<IntroView>(
            model.get(), [this] { return answer; }, [this] { ++n.close; },
            withTour ? std::function<void()>([this] { ++n.tour; }) : std::function<void()>());
    }
    // Declared before the model, which keeps a raw pointer to it: members are destroyed in reverse
    // order, so the model goes first.
    std::unique_ptr<Store> store;
    std::unique_ptr<AppModel> model;
    ResolveCheck answer;
    Counts n;
};

}  // namespace

TEST(WelcomeCard, OffersTheSetUpOnlyWhileResolveIsNotReady) {
    Counts n;
    WelcomeCard waiting(actionsFor(notRunning, n));
    WelcomeCard good(actionsFor(ready, n));
    ASSERT_TRUE(waiting.setUpButton());
    EXPECT_EQ(waiting.setUpButton()->title(),
              QStringLiteral("DaVinci Resolve isn't connected yet. Set it up"));
    EXPECT_FALSE(good.setUpButton());
    EXPECT_EQ(waiting.width(), WelcomeCard::cardWidth);
    // Both cards need their final size before the heights are compared; the waiting card is taller
    // because of its extra set-up button.
    waiting.adjustSize();
    good.adjustSize();
    EXPECT_GT(waiting.height(), good.height());
    shoot(&waiting, QStringLiteral("welcome-card"));
    shoot(&good, QStringLiteral("welcome-card-ready"));
}

TEST(WelcomeCard, EachChoiceRunsItsActionAndReturnTakesTheTour) {
    Counts n;
    // The refused answer is not fully good, so the card has a set-up button to click.
    WelcomeCard card(actionsFor(refused, n));
    card.show();
    QApplication::setActiveWindow(&card);
    QTest::mouseClick(card.skipButton(), Qt::LeftButton);
    QTest::mouseClick(card.setUpButton(), Qt::LeftButton);
    EXPECT_EQ(n.skip, 1);
    EXPECT_EQ(n.setUp, 1);
    // Checked before Return is pressed, so the later count of 1 can come from the key alone.
    EXPECT_EQ(n.tour, 0);
    QTest::keyClick(&card, Qt::Key_Return);
    EXPECT_EQ(n.tour, 1);
}

TEST_F(IntroTest, StepsForwardAndBackWithTheirTitles) {
    auto v = view();
    v->show();
    EXPECT_EQ(v->header()->kindLabel()->text(), QStringLiteral("Introduction \u00B7 1 of 3"));
    EXPECT_EQ(v->footer()->cancelButton()->title(), QString());
    // The wide dot, 16 against 6, marks the current step.
    EXPECT_EQ((v->dotWidths()), (std::array<double, 3>{16, 6, 6}));
    shoot(v.get(), QStringLiteral("intro-welcome"));
    v->footer()->triggerCancel();  // nothing on the first step
    EXPECT_EQ(v->step(), 0);
    v->footer()->triggerPrimary();
    EXPECT_EQ(v->step(), 1);
    EXPECT_EQ(v->header()->titleLabel()->text(), QStringLiteral("Connect to DaVinci Resolve"));
    EXPECT_EQ(v->footer()->cancelButton()->title(), QStringLiteral("Back"));
    v->footer()->triggerCancel();
    EXPECT_EQ(v->step(), 0);

    // Steps count from 0, so 2 is the last of the three.
    v->go(2);
    EXPECT_EQ(v->footer()->primaryButton()->title(), QStringLiteral("Start tracking"));
    EXPECT_FALSE(v->skipButton()->isEnabled());
    EXPECT_TRUE(v->tourButton()->isEnabled());
    shoot(v.get(), QStringLiteral("intro-how"));
    QTest::mouseClick(v->tourButton(), Qt::LeftButton);
    EXPECT_EQ(n.tour, 1);
    v->footer()->triggerPrimary();
    // The view reports through its close callback and stays on step 2; closing whatever hosts it
    // is left to the owner.
    EXPECT_EQ(n.close, 1);
    EXPECT_EQ(v->step(), 2);

    // Built without a tour action: neither button shows on the last step.
    auto plain = view(false);
    plain->go(2);
    EXPECT_FALSE(plain->tourButton()->isEnabled());
    EXPECT_FALSE(plain->skipButton()->isEnabled());
}

TEST_F(IntroTest, CheckRowsFollowTheAnswerAtTheNextModelChange) {
    auto v = view();
    v->go(1);
    v->show();
    const auto& rows = v->rows();
    // An empty optional does not equal false, so this tells a definite "no" from the undetermined
    // rows below it.
    EXPECT_EQ(rows[0]->value(), false);
    EXPECT_EQ(rows[1]->value(), std::nullopt);
    EXPECT_EQ(rows[2]->value(), std::nullopt);
    for (CheckRow* row : rows) EXPECT_TRUE(row->fixShown());
    EXPECT_EQ(v->footer()->primaryButton()->title(), QStringLiteral("Continue anyway"));
    EXPECT_TRUE(v->statusLine()->text().startsWith(QStringLiteral("You can continue now")));
    shoot(v.get(), QStringLiteral("intro-connect-not-running"));

    // Resolve refuses: studio stays undetermined, scripting shows the red cross.
    answer = refused;
    emit model->changed();
    // The rows are read after the pending events have run, since the new answer need not be
    // applied inside the signal itself.
    QCoreApplication::processEvents();
    EXPECT_EQ(rows[0]->value(), true);
    EXPECT_FALSE(rows[0]->fixShown());
    EXPECT_EQ(rows[1]->value(), std::nullopt);
    EXPECT_EQ(rows[2]->value(), false);
    shoot(v.get(), QStringLiteral("intro-connect-refused"));

    // Resolve answers: every row ticked, the fix texts keep their room.
    const int heightBefore = v->sizeHint().height();
    answer = ready;
    v->checkAgain();
    // The busy state is visible as soon as checkAgain returns; the answer arrives with the events
    // processed below.
    EXPECT_TRUE(v->checking());
    EXPECT_EQ(v->checkButton()->title(), QStringLiteral("Checking\u2026"));
    QCoreApplication::processEvents();
    for (CheckRow* row : rows) {
        EXPECT_EQ(row->value(), true);
        EXPECT_FALSE(row->fixShown());
    }
    // Hiding the fix texts must not shrink the sheet, so the height hint is compared with the one
    // taken while scripting was still refused.
    EXPECT_EQ(v->sizeHint().height(), heightBefore);
    EXPECT_EQ(v->footer()->primaryButton()->title(), QStringLiteral("Next"));
    EXPECT_EQ(v->statusLine()->text(),
              QStringLiteral("All set. Open a project in Resolve and time starts counting."));
    shoot(v.get(), QStringLiteral("intro-connect-ready"));
}
