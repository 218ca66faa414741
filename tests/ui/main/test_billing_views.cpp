/*
 * Checks how a project's completed, invoiced and paid dates turn into pill texts, tooltips, menu
 * entries and store writes. The fixture puts an AppModel on a fresh Store and lets it read the
 * time from `now`, so a test moves time by changing that member. Trails are built on the model
 * from a ProjectInfo, and a click or menu action changes the store only once settle() has run the
 * event loop. A trail works from the info it was last given, so the tests pass it the store's new
 * record before the next step. The last test saves pictures of the views in both appearances.
 */
#include "ui/main/billing_pill.h"
#include "ui/main/billing_trail.h"

#include "foundation/local_calendar.h"
#include "foundation/settings.h"
#include "foundation/theme.h"
#include "model/app_model.h"
#include "store/store.h"
#include "billing_fixture.h"
#include "test_env.h"
#include "ui/kit/animations.h"
#include "ui/kit/pointer_cursor.h"

#include <QApplication>
#include <QBoxLayout>
#include <QDateTime>
#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

using BillingFixture::at;
using BillingFixture::record;

// Several rounds are run because handling one event can post another, which a single pass might
// leave waiting.
void settle() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

// Gives each test its own database, model and clock. `model` is declared after `store`, so it is
// destroyed first and its raw store pointer stays valid for its whole life.
class BillingViews : public ::testing::Test {
protected:
    void SetUp() override {
        Animations::setEnabled(false);
        // The settings are shared by the whole process, so values left by an earlier test are
        // cleared before the model is built.
        Settings::shared().resetForTesting();
        store = std::make_unique<Store>(TestEnv::freshDir("billing-views") + "/test.db");
        // A fatal failure in SetUp makes the test framework skip the test body, so no test runs on
        // an unusable store.
        ASSERT_TRUE(store->isUsable());
        model = std::make_unique<AppModel>(store.get());
        // The lambda reads `now` at every call, so a later change to the member takes effect
        // without setting the clock again.
        model->setClock([this] { return now; });
        // Work the model wants to run after a delay is dropped, so no timer can change the state
        // in the middle of a test.
        model->setScheduler([](double, std::function<void()>) {});
    }

    // Noon on 10 March 2026. The waiting days in the expected texts count back from here.
    double now = at(2026, 3, 10, 12);
    std::unique_ptr<Store> store;
    std::unique_ptr<AppModel> model;
};

}  // namespace

TEST(BillingPillView, TextInCapitalsAndItsTwoSizes) {
    BillingPill pill(BillingStep::invoiced);
    EXPECT_EQ(pill.shownText(), "INVOICED");
    EXPECT_EQ(pill.sizeHint().height(), 20);
    // Measured before the icon goes, so the next check compares widths of the same text and does
    // not depend on the font.
    const int withIcon = pill.sizeHint().width();
    pill.setShowIcon(false);
    EXPECT_LT(pill.sizeHint().width(), withIcon);
    // Custom text is put in capitals just like the step's own name.
    pill.setText(QStringLiteral("Done"));
    EXPECT_EQ(pill.shownText(), "DONE");
    pill.setSmall(true);
    EXPECT_EQ(pill.sizeHint().height(), 17);
    // Without icon: 6 pt padding each side around the text.
    EXPECT_GT(pill.sizeHint().width(), 12);
}

TEST_F(BillingViews, TheTrailShowsEarlierStepsThenTheCurrentOne) {
    // One row of the table: the dates given, whether the trail shows dates, and the expected
    // texts, tooltip and pointing cursor of the current step.
    struct Case {
        const char* name;
        ProjectInfo info;
        bool dates;
        QStringList texts;
        QString tip;
        bool pointing;
    };
    // Steps before the current one are shown by name alone, even when their own dates are missing,
    // as in "only paid". Waiting time counts full days of 86400 seconds: 3.9 days before noon on
    // the 10th is the afternoon of the 6th, four calendar days back, yet the text says 3D. A paid
    // project has no next step, so its cursor does not point.
    const Case cases[] = {
        {"no step", record({}, {}, {}), true, {}, {}, false},
        {"completed", record(at(2026, 3, 1), {}, {}), true, {"COMPLETED \u00B7 1 MAR"},
         "Click to mark as invoiced", true},
        {"waiting", record(at(2026, 3, 1), now - 3.9 * 86400, {}), true,
         {"DONE", "INVOICED \u00B7 3D"}, "Click to mark as paid", true},
        {"only paid", record({}, {}, at(2026, 3, 2)), true, {"DONE", "INVOICED", "PAID \u00B7 2 MAR"},
         "Paid \u2013 right-click to change", false},
        {"no dates", record(at(2026, 3, 1), at(2026, 3, 2), {}), false, {"DONE", "INVOICED"},
         "Click to mark as paid", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BillingTrail trail(model.get(), "Doc", c.info, c.dates);
        EXPECT_EQ(trail.shownTexts(), c.texts);
        if (c.texts.isEmpty()) {
            EXPECT_TRUE(trail.currentButton()->isHidden());
            // Without a step the button still exists but is hidden, and the zero size hint keeps
            // the trail from taking up room in a layout.
            EXPECT_EQ(trail.sizeHint(), QSize(0, 0));
            continue;
        }
        EXPECT_FALSE(trail.currentButton()->isHidden());
        EXPECT_EQ(trail.currentButton()->toolTip(), c.tip);
        // Has to be fatal, since the next line dereferences the pointer.
        ASSERT_NE(PointerCursor::of(trail.currentButton()), nullptr);
        EXPECT_EQ(PointerCursor::of(trail.currentButton())->active(), c.pointing);
    }
}

TEST_F(BillingViews, TheTrailUpdatesInPlaceAndFollowsTheClock) {
    BillingTrail trail(model.get(), "Doc", record(at(2026, 3, 1), {}, {}));
    BillingStepButton* button = trail.currentButton();
    trail.setInfo(record(at(2026, 3, 1), now - 86400, {}));
    // The same pointer means the button was updated and not replaced, so pointers held to it stay
    // valid.
    EXPECT_EQ(trail.currentButton(), button);
    EXPECT_EQ(trail.shownTexts(), (QStringList{"DONE", "INVOICED \u00B7 1D"}));
    // A day later the model publishes; the waiting days follow.
    now += 86400;
    // Changing `now` notifies nobody. This setter makes the model publish, and the trail then
    // recounts from 1 to 2 days during settle().
    model->setSettingsTick(1);
    settle();
    EXPECT_EQ(trail.shownTexts(), (QStringList{"DONE", "INVOICED \u00B7 2D"}));
    trail.setInfo(record({}, {}, {}));
    EXPECT_TRUE(trail.shownTexts().isEmpty());
    EXPECT_TRUE(trail.currentButton()->isHidden());
}

TEST_F(BillingViews, ClickingMovesTheProjectOneStepOn) {
    // The record has to exist before the next line dereferences the optional that projectInfo
    // returns.
    store->setCompleted("Doc", at(2026, 3, 1));
    BillingTrail trail(model.get(), "Doc", *store->projectInfo("Doc"));
    trail.show();
    QTest::mouseClick(trail.currentButton(), Qt::LeftButton);
    // The change runs on the next turn of the loop, not inside the click.
    EXPECT_FALSE(store->projectInfo("Doc")->invoicedAt.has_value());
    settle();
    // The step is stamped with the model's clock, so an exact comparison with `now` works.
    EXPECT_EQ(store->projectInfo("Doc")->invoicedAt, now);

    // Hands over the invoiced record, so that the second click moves on to paid instead of
    // repeating the first step.
    trail.setInfo(*store->projectInfo("Doc"));
    QTest::mouseClick(trail.currentButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(store->projectInfo("Doc")->paidAt, now);

    // Paid: a click does nothing.
    trail.setInfo(*store->projectInfo("Doc"));
    // The clock moves on an hour so that a wrongly repeated write would show: the stored date must
    // still be the earlier `now`.
    now += 3600;
    QTest::mouseClick(trail.currentButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(store->projectInfo("Doc")->paidAt, now - 3600);
}

TEST_F(BillingViews, TheContextMenuPerStep) {
    // Entries without a title are separators and appear as "---", so the expected lists also fix
    // where the groups divide.
    auto titles = [](const std::vector<MenuEntry>& entries) {
        QStringList list;
        for (const MenuEntry& e : entries) list << e.title.value_or("---");
        return list;
    };
    BillingTrail trail(model.get(), "Doc", record(at(2026, 3, 1), {}, {}));
    EXPECT_EQ(titles(trail.menuEntries()),
              (QStringList{"Mark as invoiced", "---", "Reopen project"}));
    // From here on the menu can also go one step back. The paid case below has no step forward
    // left and offers only the ways back.
    trail.setInfo(record(at(2026, 3, 1), at(2026, 3, 2), {}));
    EXPECT_EQ(titles(trail.menuEntries()),
              (QStringList{"Mark as paid", "Back to completed", "---", "Reopen project"}));
    trail.setInfo(record(at(2026, 3, 1), at(2026, 3, 2), at(2026, 3, 3)));
    EXPECT_EQ(titles(trail.menuEntries()),
              (QStringList{"Back to invoiced", "---", "Reopen project"}));
    trail.setInfo(record({}, {}, {}));
    EXPECT_TRUE(trail.menuEntries().empty());
}

TEST_F(BillingViews, MenuActionsOutliveTheTrail) {
    store->setCompleted("Doc", at(2026, 3, 1));
    store->setInvoiced("Doc", at(2026, 3, 2));
    store->setPaid("Doc", at(2026, 3, 3));
    // Declared outside the inner block so that the entries, with their actions, outlive the trail
    // that made them.
    std::vector<MenuEntry> entries;
    {
        BillingTrail trail(model.get(), "Doc", *store->projectInfo("Doc"));
        entries = trail.menuEntries();
    }
    // The trail was rebuilt away before the chosen entry ran.
    entries[0].action();  // Back to invoiced
    settle();
    // Going back removes only the paid date; the invoiced date is kept as it was.
    EXPECT_EQ(store->projectInfo("Doc")->paidAt, std::nullopt);
    EXPECT_EQ(store->projectInfo("Doc")->invoicedAt, at(2026, 3, 2));
    entries.back().action();  // Reopen project
    settle();
    EXPECT_EQ(store->projectInfo("Doc")->completedAt, std::nullopt);
    // Reopening keeps the later dates, so the step stays.
    EXPECT_EQ(billingStep(*store->projectInfo("Doc")), BillingStep::invoiced);

    // With the model gone, the actions do nothing.
    model.reset();
    entries[0].action();
    settle();
}

TEST_F(BillingViews, GalleryScreenshots) {
    const QString dir = QStringLiteral(TARNVELLE_ARTIFACTS_DIR) + "/billing";
    // Saving an image does not create missing folders, so the directory is made first.
    QDir().mkpath(dir);
    for (bool dark : {true, false}) {
        // Must be in place before Theme::bg() is read and the views are painted, and it lasts for
        // one round of the loop.
        Theme::ScopedAppearance appearance(dark);
        QWidget page;
        // A plain widget paints its palette's window colour only with this set; otherwise the
        // theme's background could be missing from the picture.
        page.setAutoFillBackground(true);
        QPalette pal = page.palette();
        pal.setColor(QPalette::Window, Theme::bg());
        page.setPalette(pal);
        auto* column = new QVBoxLayout(&page);
        column->setContentsMargins(12, 12, 12, 12);
        column->setSpacing(8);
        for (BillingStep step : BillingSteps::allCases) {
            auto* line = new QHBoxLayout;
            line->setSpacing(8);
            line->addWidget(new BillingPill(step));
            line->addWidget(new BillingPill(step, std::nullopt, false));
            line->addWidget(new BillingPill(step, label(step), true, true, false));
            line->addStretch();
            column->addLayout(line);
        }
        column->addWidget(new BillingTrail(model.get(), "Doc", record(at(2026, 3, 1), {}, {})));
        // Twelve full days before `now`, so this row shows a waiting time with two digits.
        column->addWidget(new BillingTrail(model.get(), "Doc",
                                           record(at(2026, 3, 1), now - 12 * 86400.0, {})));
        column->addWidget(new BillingTrail(model.get(), "Doc",
                                           record(at(2026, 3, 1), at(2026, 3, 2), at(2026, 3, 5))));
        page.resize(420, 240);
        page.show();
        settle();
        // The pictures are not compared with anything; the test fails only when one cannot be
        // written.
        EXPECT_TRUE(page.grab().save(dir + (dark ? "/billing-dark.png" : "/billing-light.png")));
    }
}
