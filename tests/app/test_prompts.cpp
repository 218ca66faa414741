// Prompt panels: placement and sizing arithmetic, the slot rule, and the two modal
// questions answered through the controller's alert seam.

#include "app/app_controller.h"
#include "app/modal_questions.h"
#include "app/prompt_presenter.h"
#include "foundation/settings.h"
#include "test_env.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

// Checks origin() as pure arithmetic: the frame is centred in the visible rectangle, then moved up
// by 0.08 of that rectangle's height. No window is created, so the expected points do not depend
// on the machine's screens.
TEST(PromptPlacement, CentredAndRaisedByEightPercentOfTheVisibleHeight) {
    struct Case {
        QRect visible;
        QSize frame;
        QPoint expected;
    };
    // The second case adds the screen's own offset: x is 1920 + 1280 - 220 = 2980, and y is 25 +
    // 707.5 - 260 - 113.2 = 359.3, which rounds to 359. In the third, y is 500 - 150.5 - 80 =
    // 269.5 and becomes 270.
    const Case cases[] = {
        // 1000 high: centre 500, minus half of 300, minus 80.
        {QRect(0, 0, 1600, 1000), QSize(400, 300), QPoint(600, 270)},
        // A second screen to the right with a top bar: its own visible area counts.
        {QRect(1920, 25, 2560, 1415), QSize(440, 520), QPoint(2980, 359)},
        // Halves round away from zero: 0.5 + 500 - 0.5*401 = 299.5 -> 300.
        {QRect(0, 0, 1000, 1000), QSize(401, 301), QPoint(300, 270)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PromptPresenter::origin(c.visible, c.frame), c.expected)
            << c.visible.x() << "," << c.visible.width();
    }
}

// A missing widget and a too small one give the same default. One bad side discards both: 300 wide
// is acceptable alone, but the height of 40 replaces the whole size with 440 by 520.
TEST(PromptPlacement, DegenerateContentFallsBackTo440By520) {
    EXPECT_EQ(PromptPresenter::contentSize(nullptr), QSize(440, 520));
    QWidget tiny;
    tiny.setFixedSize(300, 40);  // one side under 50
    EXPECT_EQ(PromptPresenter::contentSize(&tiny), QSize(440, 520));
    QWidget fine;
    fine.setMinimumSize(320, 200);
    fine.resize(320, 200);
    const QSize size = PromptPresenter::contentSize(&fine);
    EXPECT_GE(size.width(), 50);
    EXPECT_GE(size.height(), 50);
}

// A project-details panel holding a 360 × 240 view, presented.
PromptPanel* presentFixed(AppController& controller) {
    // makePanel() also stores the new panel in the slot it is given, here budgetPanel. The content
    // has to be set before present(), which fixes the panel's size from it.
    PromptPanel* panel = controller.makePanel(controller.budgetPanel, "Project details");
    auto* content = new QWidget;
    content->setFixedSize(360, 240);
    panel->setContentView(controller.fixedHosting(content));
    controller.present(panel);
    return panel;
}

// Runs each test against a controller whose alerts never open a dialog: the seam stores the spec
// in asked and returns answer. A test sets answer first, calls the controller, then reads asked.
class Prompts : public ::testing::Test {
protected:
    void SetUp() override {
        Settings::shared().resetForTesting();
        AppControllerOptions options;
        options.storePath = TestEnv::freshDir(QStringLiteral("prompts")) + QStringLiteral("/tracker.db");
        // The lambda reads answer at the time of the call, so a test can change it between two
        // questions without building a new controller.
        options.questions.alert = [this](const AlertSpec& spec) {
            asked.push_back(spec);
            return answer;
        };
        options.statusItemEnabled = false;
        controller = std::make_unique<AppController>(std::move(options));
    }
    void TearDown() override {
        // The controller goes first, while the settings and the members its alert lambda refers to
        // still exist. Members are destroyed in reverse order of declaration, so without this
        // reset asked and answer would be gone before it.
        controller.reset();
        Settings::shared().resetForTesting();
    }

    std::unique_ptr<AppController> controller;
    std::vector<AlertSpec> asked;
    AlertAnswer answer;
};

// The answer's button is an index into the spec's button list: 0 is the action and 1 is Cancel.
// Any result other than 0 tried here counts as a refusal, including -1.
TEST_F(Prompts, ConfirmIsTrueOnlyForTheActionButton) {
    answer.button = 0;
    EXPECT_TRUE(controller->confirm("Remove?", "It goes.", "Remove"));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, "Remove?");
    EXPECT_EQ(asked[0].message, "It goes.");
    EXPECT_EQ(asked[0].buttons, (std::vector<QString>{"Remove", "Cancel"}));
    EXPECT_FALSE(asked[0].destructiveButton.has_value());
    answer.button = 1;  // "Cancel", which Escape also answers
    EXPECT_FALSE(controller->confirm("Remove?", "It goes.", "Remove"));
    answer.button = -1;  // dismissed without a button
    EXPECT_FALSE(controller->confirm("Remove?", "It goes.", "Remove"));
    // The answer is still -1 from the step above, so the result is false; the call is made for its
    // spec. Here destructiveButton holds index 0, the action button, whereas plain confirm()
    // leaves it unset.
    EXPECT_TRUE(controller->confirmDestructive("Delete?", "", "Delete") == false);
    EXPECT_EQ(asked.back().destructiveButton, 0);
}

// Keeps two outcomes apart: OK on an empty field gives an optional holding an empty string, and
// Cancel gives no value. Callers must test has_value() and not emptiness.
TEST_F(Prompts, PromptTextReturnsEmptyTextOnOkAndNothingOnCancel) {
    answer.button = 0;
    answer.fieldText = "";
    const std::optional<QString> empty = controller->promptText("Idle time", "How long?", "30s");
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->isEmpty());
    ASSERT_EQ(asked.size(), 1u);
    // The third argument of promptText() travels in the spec's fieldText as the initial content of
    // the field.
    EXPECT_EQ(asked[0].fieldText, QString("30s"));
    EXPECT_EQ(asked[0].buttons, (std::vector<QString>{"OK", "Cancel"}));

    answer.fieldText = "  2m ";
    // The fourth argument replaces the default OK label. The text comes back with its spaces, so
    // trimming is left to the caller.
    EXPECT_EQ(controller->promptText("Idle time", "", "", "Set"), QString("  2m "));  // untrimmed
    EXPECT_EQ(asked.back().buttons.front(), "Set");

    answer.button = 1;
    EXPECT_FALSE(controller->promptText("Idle time", "", "x").has_value());
}

TEST_F(Prompts, OpeningAPromptReplacesThePanelOfItsSlotOnly) {
    PromptPanel* exportPanel = controller->makePanel(controller->adminPanel, "Export");
    exportPanel->setContentView(new QLabel("export"));
    controller->present(exportPanel);
    PromptPanel* away = controller->makePanel(controller->awayPanel, "Welcome back");
    controller->present(away);
    // The spy must be connected before the next makePanel(), because the old panel is closed
    // inside that call.
    QSignalSpy closed(exportPanel, &PromptPanel::closed);

    PromptPanel* addTime = controller->makePanel(controller->adminPanel, "Add Time");
    // No event loop has run since makePanel(), so the count of 1 shows that the old panel closes
    // at once and not later.
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(controller->adminPanel.data(), addTime);
    EXPECT_TRUE(controller->awayPanel && controller->awayPanel->isVisible());
    // Carries out pending deleteLater() calls now. exportPanel may be freed here and must not be
    // used below; the slot already points to addTime.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // A new away question leaves the shared slot alone.
    controller->present(addTime);
    controller->makePanel(controller->awayPanel, "Welcome back");
    EXPECT_TRUE(addTime->isVisible());
}

TEST_F(Prompts, PresentFixesThePanelToItsContentSize) {
    PromptPanel* panel = presentFixed(*controller);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->windowTitle(), "Project details");
    EXPECT_EQ(panel->size(), QSize(360, 240));
    // Equal minimum and maximum sizes are how Qt expresses a fixed size, so the resize to 600 by
    // 600 below is clamped back to 360 by 240.
    EXPECT_EQ(panel->minimumSize(), panel->maximumSize());
    panel->resize(600, 600);
    EXPECT_EQ(panel->size(), QSize(360, 240));
    EXPECT_TRUE(panel->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

TEST_F(Prompts, APanelIsPlacedByItsWholeFrame) {
    PromptPanel* panel = presentFixed(*controller);
    // Lets the window system deliver its events first, since the title bar and border sizes in
    // frameGeometry() may be unknown until the window has been shown.
    QCoreApplication::processEvents();
    // Title bar and borders included, the frame is centred and raised by 8% of the screen.
    const QRect visible = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect frame = panel->frameGeometry();
    EXPECT_EQ(frame.topLeft(), PromptPresenter::origin(visible, frame.size()));
}

// The client's rate question comes from the project sheet's client picker: it belongs to the
// sheet's panel, which floats above every window, so it must stack above that panel.
TEST_F(Prompts, AQuestionStacksAboveThePanelItBelongsTo) {
    // Collects the alert owner at the moment of each question, in the order they are asked.
    std::vector<QWidget*> owners;
    // The alert seam is given at construction, so the controller from SetUp() is dropped and
    // another one built with a seam that can look back at it.
    controller.reset();
    AppControllerOptions options;
    options.storePath = TestEnv::freshDir(QStringLiteral("prompts-owner")) + QStringLiteral("/tracker.db");
    options.statusItemEnabled = false;
    // The lambda is moved into the controller before the controller's address is known. It
    // therefore captures this variable by reference, and no question may be asked until it is
    // assigned below.
    AppController* self = nullptr;
    options.questions.alert = [&](const AlertSpec& spec) {
        owners.push_back(self->alertOwner());
        AlertAnswer a;
        a.button = 0;
        // The question titled "New client" gets a name, and any other gets a rate that reads as a
        // number, so promptNewClient() finishes after two questions.
        a.fieldText =
            spec.title == QStringLiteral("New client") ? QStringLiteral("Acme") : QStringLiteral("80");
        return a;
    };
    controller = std::make_unique<AppController>(std::move(options));
    self = controller.get();
    PromptPanel* panel = presentFixed(*controller);
    QCoreApplication::processEvents();
    ASSERT_TRUE(controller->promptNewClient().has_value());
    // Two entries, one for the name and one for the rate, and both must be the presented panel.
    EXPECT_EQ(owners, (std::vector<QWidget*>{panel, panel}));

    // The dialog itself: the owner's transient, on top with it, with a field or without one.
    for (const bool withField : {false, true}) {
        SCOPED_TRACE(withField);
        AlertSpec spec;
        spec.title = QStringLiteral("Default hourly rate for Acme");
        spec.buttons = {QStringLiteral("Add Client"), QStringLiteral("Cancel")};
        // An engaged optional asks for a text field even though its string is empty; a disengaged
        // one means no field.
        if (withField) spec.fieldText = QString();
        QWidget* parent = nullptr;
        QWindow* transient = nullptr;
        bool onTop = false;
        // runAlert() blocks in its own event loop, so the check is queued beforehand and runs
        // inside that loop once the dialog is up.
        QTimer::singleShot(0, [&] {
            QWidget* shown = QApplication::activeModalWidget();
            if (!shown) return;
            parent = shown->parentWidget();
            transient = shown->windowHandle() ? shown->windowHandle()->transientParent() : nullptr;
            onTop = shown->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
            // The properties are read before this click, because Cancel ends the dialog. Its
            // position in the button list is what runAlert() returns, hence the 1 expected below.
            for (QPushButton* button : shown->findChildren<QPushButton*>())
                if (button->text() == QStringLiteral("Cancel")) button->click();
        });
        EXPECT_EQ(runAlert(spec, controller->alertOwner()).button, 1);
        EXPECT_EQ(parent, panel);
        EXPECT_EQ(transient, panel->windowHandle());
        EXPECT_TRUE(onTop);
    }
}

TEST_F(Prompts, WelcomeSlotBringsTheExistingPanelForward) {
    // An empty slot has nothing to raise, so the call returns false, which tells the caller to
    // build the panel.
    EXPECT_FALSE(controller->bringToFront(controller->onboardingWindow));
    PromptPanel* panel = controller->makePanel(controller->onboardingWindow, "Welcome");
    controller->present(panel);
    // Hiding leaves the panel in its slot, so bringToFront() must show it again as well as raise
    // it.
    panel->hide();
    EXPECT_TRUE(controller->bringToFront(controller->onboardingWindow));
    EXPECT_TRUE(panel->isVisible());
}

}  // namespace

TEST(ModalQuestions, UserTextInAnAlertIsShownAsWrittenNotAsMarkup) {
    AlertSpec spec;
    spec.title = QStringLiteral("Delete <b>Acme</b> & Co?");
    spec.message = QStringLiteral("Note: <i>call Tom</i>");
    spec.buttons = {QStringLiteral("OK")};
    for (const bool withField : {false, true}) {
        SCOPED_TRACE(withField);
        spec.fieldText = withField ? std::optional<QString>(QStringLiteral("x")) : std::nullopt;
        int userLabels = 0;
        // This flag starts true and would stay so if no label matched, so it means something only
        // together with the count of 2 checked below.
        bool allPlain = true;
        QTimer::singleShot(0, [&] {
            QWidget* shown = QApplication::activeModalWidget();
            if (!shown) return;
            // The title is recognised by "Acme" and the message by "Tom", which leaves out other
            // labels in the dialog. One label each makes the expected 2.
            for (QLabel* label : shown->findChildren<QLabel*>()) {
                if (!label->text().contains(QStringLiteral("Acme")) && !label->text().contains(QStringLiteral("Tom")))
                    continue;
                ++userLabels;
                allPlain = allPlain && label->textFormat() == Qt::PlainText;
            }
            for (QPushButton* button : shown->findChildren<QPushButton*>()) {
                // OK is the only button, and clicking it ends the modal loop so that runAlert()
                // returns.
                if (button->text() == QStringLiteral("OK")) button->click();
            }
        });
        runAlert(spec);
        EXPECT_EQ(userLabels, 2);
        EXPECT_TRUE(allPlain);
    }
}

// The quick new client's rate is taken as typed or asked again with the reason; a refused text
// never becomes some other rate.
TEST_F(Prompts, ANewClientsRateThatDoesNotReadIsAskedAgainWithTheReason) {
    controller.reset();
    AppControllerOptions options;
    options.storePath = TestEnv::freshDir(QStringLiteral("prompts-rate")) + QStringLiteral("/tracker.db");
    options.statusItemEnabled = false;
    std::vector<AlertSpec> seen;
    // Replies in the order they are given: the name, three rates that are refused, and one that is
    // accepted.
    const std::vector<QString> typed{QStringLiteral("Acme"), QStringLiteral("-50"), QStringLiteral("12abc34"),
                                     QStringLiteral("1e308"), QStringLiteral("80.5")};
    options.questions.alert = [&](const AlertSpec& spec) {
        seen.push_back(spec);
        AlertAnswer a;
        a.button = 0;
        // The spec is pushed first, so the first call has size 1 and reads index 0. From the fifth
        // call on the last reply repeats, so extra questions would show up in the count and not as
        // an out-of-range error.
        a.fieldText = typed.at(std::min(seen.size(), typed.size()) - 1);
        return a;
    };
    controller = std::make_unique<AppController>(std::move(options));
    const std::optional<Client> client = controller->promptNewClient();
    ASSERT_TRUE(client.has_value());
    EXPECT_EQ(client->name, QStringLiteral("Acme"));
    EXPECT_DOUBLE_EQ(client->rate, 80.5);
    ASSERT_EQ(seen.size(), 5u);
    // A reason appears in the question after the refused reply: seen[1] is the first rate
    // question, answered with "-50", and seen[2] is the repeat that explains why.
    EXPECT_TRUE(seen[2].message.startsWith(QStringLiteral("Can't be negative. "))) << seen[2].message.toStdString();
    EXPECT_EQ(seen[2].fieldText, QStringLiteral("-50"));  // the text as typed, to correct
    // This one follows "12abc34", so digits at the start are not taken as 12. The next follows
    // "1e308", which is refused with the same reason although a double can hold it.
    EXPECT_TRUE(seen[3].message.startsWith(QStringLiteral("Not a number. ")));
    EXPECT_TRUE(seen[4].message.startsWith(QStringLiteral("Not a number. ")));
    // Only the accepted round reaches the store; the refused rates leave no partial clients
    // behind.
    EXPECT_EQ(controller->store.clients().size(), 1u);
}
