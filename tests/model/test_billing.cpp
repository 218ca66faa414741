/*
 * Checks a project's billing steps on two levels: first the plain functions that read a step, its
 * date and its texts from a ProjectInfo, then setBilling on an AppModel over a real Store. A step
 * is derived from the completion, invoice and payment dates, so the model tests move a project and
 * then read those dates back from the store. The fixture's `now` serves as both the model's clock
 * and the expected value of a newly set date, so advancing it between calls tells kept dates from
 * new ones. Requests to split the tracker's segment are only recorded, which shows whether a move
 * touched the live project.
 */
#include "model/app_model.h"
#include "model/billing_step.h"

#include "foundation/local_calendar.h"
#include "foundation/settings.h"
#include "store/store.h"
#include "billing_fixture.h"
#include "test_env.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <memory>

namespace {

using BillingFixture::at;
using BillingFixture::record;

// A model on a real store in a fresh folder, with its clock and a fake controller.
class BillingModel : public ::testing::Test {
protected:
    // The shared settings are reset before the store and the model exist, so values left by an
    // earlier test cannot influence them.
    void SetUp() override {
        Settings::shared().resetForTesting();
        store = std::make_unique<Store>(TestEnv::freshDir("billing") + "/test.db");
        ASSERT_TRUE(store->isUsable());
        model = std::make_unique<AppModel>(store.get());
        // The lambda reads `now` at each call, so a test can advance the time after the model is
        // built.
        model->setClock([this] { return now; });
        // Work handed to the scheduler is dropped, so the tests see only what happens within the
        // call itself.
        model->setScheduler([](double, std::function<void()>) {});
        hooks = std::make_shared<AppControllerHooks>();
        hooks->trackerSplitNow = [this](const QString& reason) { splits.push_back(reason); };
        model->setController(hooks);
    }

    // Reads the record from the store, not from the model's published copy. A missing record fails
    // the test but yields an empty ProjectInfo, so the empty optional is not dereferenced.
    ProjectInfo info(const QString& project) {
        auto found = store->projectInfo(project);
        EXPECT_TRUE(found.has_value()) << project.toStdString();
        return found.value_or(ProjectInfo{});
    }

    void makeLive(const QString& project) {
        TrackerStatus status;
        status.state = TrackState::active;
        status.project = project;
        model->setStatus(status);
    }

    double now = at(2026, 3, 10, 12);
    // Declared before the model, which is built on a raw pointer to it: members are destroyed in
    // reverse order, so the model goes first.
    std::unique_ptr<Store> store;
    std::unique_ptr<AppModel> model;
    std::shared_ptr<AppControllerHooks> hooks;
    std::vector<QString> splits;
};

}  // namespace

TEST(BillingStepType, CasesInOrderWithTheirLooks) {
    struct Row {
        BillingStep step;
        int raw;
        const char *label, *shortLabel, *icon;
        quint32 hex;
        // Empty at the ends of the chain: nothing precedes completed and nothing follows paid.
        std::optional<BillingStep> next, previous;
    };
    const Row rows[] = {
        {BillingStep::completed, 0, "Completed", "Done", "checkmark", 0x2FBF71,
         BillingStep::invoiced, std::nullopt},
        {BillingStep::invoiced, 1, "Invoiced", "Invoiced", "paperplane.fill", 0xE3B341,
         BillingStep::paid, BillingStep::completed},
        {BillingStep::paid, 2, "Paid", "Paid", "eurosign", 0x38BDF8, std::nullopt,
         BillingStep::invoiced},
    };
    ASSERT_EQ(BillingSteps::allCases.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const Row& r = rows[i];
        SCOPED_TRACE(r.label);
        EXPECT_EQ(BillingSteps::allCases[i], r.step);
        EXPECT_EQ(rawValue(r.step), r.raw);
        EXPECT_EQ(BillingSteps::fromRaw(r.raw), r.step);
        EXPECT_EQ(label(r.step), r.label);
        EXPECT_EQ(shortLabel(r.step), r.shortLabel);
        EXPECT_EQ(icon(r.step), r.icon);
        // The mask drops the alpha byte that rgb() carries on top, so 0xFF2FBF71 compares equal to
        // 0x2FBF71.
        EXPECT_EQ(color(r.step).rgb() & 0xFFFFFF, r.hex);
        EXPECT_EQ(next(r.step), r.next);
        EXPECT_EQ(previous(r.step), r.previous);
    }
    for (int raw : {-1, 3, 100}) EXPECT_FALSE(BillingSteps::fromRaw(raw).has_value()) << raw;
}

// Gaps do not matter: a payment date alone already means paid, even with no completion or invoice
// date.
TEST(BillingStepType, TheFurthestDatedStepWins) {
    const double t = at(2026, 3, 1);
    EXPECT_EQ(billingStep(record({}, {}, {})), std::nullopt);
    EXPECT_EQ(billingStep(record(t, {}, {})), BillingStep::completed);
    EXPECT_EQ(billingStep(record(t, t, {})), BillingStep::invoiced);
    EXPECT_EQ(billingStep(record({}, t, {})), BillingStep::invoiced);
    EXPECT_EQ(billingStep(record(t, t, t)), BillingStep::paid);
    EXPECT_EQ(billingStep(record({}, {}, t)), BillingStep::paid);

    // Three different values, so a date read from the wrong field would show.
    const ProjectInfo info = record(1, 2, 3);
    EXPECT_EQ(billingDate(info, BillingStep::completed), 1);
    EXPECT_EQ(billingDate(info, BillingStep::invoiced), 2);
    EXPECT_EQ(billingDate(info, BillingStep::paid), 3);
}

// Part days are cut off, so 3.9 days count as 3. An invoice dated in the future gives 0 and not a
// negative number, while a paid or never invoiced project has no count at all.
TEST(BillingStepType, DaysWaitingCountsWholeDaysOfAnUnpaidInvoice) {
    const double now = at(2026, 3, 10, 12);
    EXPECT_EQ(daysWaiting(record({}, now - 3.9 * 86400, {}), now), 3);
    EXPECT_EQ(daysWaiting(record({}, now - 0.5 * 86400, {}), now), 0);
    EXPECT_EQ(daysWaiting(record({}, now + 5 * 86400, {}), now), 0);  // clock changed
    EXPECT_EQ(daysWaiting(record({}, now - 3 * 86400, now), now), std::nullopt);
    EXPECT_EQ(daysWaiting(record(now, {}, {}), now), std::nullopt);
}

TEST(BillingStepType, PillTextsWithAndWithoutDates) {
    const double now = at(2026, 3, 10, 12);
    // 12.2 days without payment show as "12d". Once a payment date exists, the invoiced pill shows
    // its date instead, and a date outside the current year also names the year.
    const ProjectInfo waiting = record(at(2026, 2, 20), now - 12.2 * 86400, {});
    const ProjectInfo paid = record(at(2026, 2, 1), at(2026, 2, 20), at(2026, 3, 2));
    const ProjectInfo onlyPaid = record({}, {}, at(2025, 12, 24));

    EXPECT_EQ(billingText(waiting, BillingStep::completed, true, now), "Completed \u00B7 20 Feb");
    EXPECT_EQ(billingText(waiting, BillingStep::invoiced, true, now), "Invoiced \u00B7 12d");
    EXPECT_EQ(billingText(paid, BillingStep::invoiced, true, now), "Invoiced \u00B7 20 Feb");
    EXPECT_EQ(billingText(paid, BillingStep::paid, true, now), "Paid \u00B7 2 Mar");
    EXPECT_EQ(billingText(onlyPaid, BillingStep::paid, true, now), "Paid \u00B7 24 Dec 2025");
    // A step whose date is missing shows its label alone.
    EXPECT_EQ(billingText(onlyPaid, BillingStep::completed, true, now), "Completed");
    EXPECT_EQ(billingText(onlyPaid, BillingStep::invoiced, true, now), "Invoiced");
    for (BillingStep step : BillingSteps::allCases)
        EXPECT_EQ(billingText(paid, step, false, now), label(step));
}

// The project has no dates beforehand, so one jump to the last step has to fill in all three.
TEST_F(BillingModel, PaidOnANeverCompletedProjectSetsEveryDateToNow) {
    makeLive("Spot");
    setBilling(*model, "Spot", BillingStep::paid);
    const ProjectInfo i = info("Spot");
    EXPECT_EQ(i.completedAt, now);
    EXPECT_EQ(i.invoicedAt, now);
    EXPECT_EQ(i.paidAt, now);
    // Completing the live project closed its open segment.
    EXPECT_EQ(splits, std::vector<QString>{"completed"});
    // The refresh at the end publishes the new step.
    ASSERT_TRUE(model->projectInfos().count("Spot"));
    EXPECT_EQ(billingStep(model->projectInfos().at("Spot")), BillingStep::paid);
    EXPECT_EQ(billingStepOf(*model, "Spot"), BillingStep::paid);
}

TEST_F(BillingModel, MovingForwardKeepsEarlierDates) {
    const double completed = now - 10 * 86400;
    store->setCompleted("Doc", completed);
    setBilling(*model, "Doc", BillingStep::invoiced);
    EXPECT_EQ(info("Doc").completedAt, completed);
    EXPECT_EQ(info("Doc").invoicedAt, now);
    EXPECT_EQ(info("Doc").paidAt, std::nullopt);

    // Copied before the clock moves on, because the later checks need the date of the first
    // invoicing and not the current time.
    const double invoiced = now;
    now += 5 * 86400;
    setBilling(*model, "Doc", BillingStep::invoiced);  // already invoiced: the date stays
    EXPECT_EQ(info("Doc").invoicedAt, invoiced);
    setBilling(*model, "Doc", BillingStep::paid);
    EXPECT_EQ(info("Doc").invoicedAt, invoiced);
    EXPECT_EQ(info("Doc").paidAt, now);
    const double paid = now;
    now += 86400;
    setBilling(*model, "Doc", BillingStep::paid);  // already paid: the date stays
    EXPECT_EQ(info("Doc").paidAt, paid);
    EXPECT_EQ(info("Doc").completedAt, completed);
    // A project that was already completed never touches the tracker.
    EXPECT_TRUE(splits.empty());
}

// Going back to a step keeps that step's own date and clears just those after it.
TEST_F(BillingModel, MovingBackClearsLaterDatesButNeverTheCompletion) {
    const double completed = at(2026, 2, 1), invoiced = at(2026, 2, 10), paid = at(2026, 3, 1);
    store->setCompleted("Ad", completed);
    store->setInvoiced("Ad", invoiced);
    store->setPaid("Ad", paid);

    setBilling(*model, "Ad", BillingStep::invoiced);
    EXPECT_EQ(info("Ad").completedAt, completed);
    EXPECT_EQ(info("Ad").invoicedAt, invoiced);
    EXPECT_EQ(info("Ad").paidAt, std::nullopt);
    EXPECT_EQ(billingStepOf(*model, "Ad"), BillingStep::invoiced);

    // The move above cleared the payment, so it is set again to let the next move clear two dates
    // at once.
    store->setPaid("Ad", paid);
    setBilling(*model, "Ad", BillingStep::completed);
    EXPECT_EQ(info("Ad").completedAt, completed);
    EXPECT_EQ(info("Ad").invoicedAt, std::nullopt);
    EXPECT_EQ(info("Ad").paidAt, std::nullopt);
    EXPECT_EQ(billingStepOf(*model, "Ad"), BillingStep::completed);
}

// Another project is live here, so filling in the missing completion must not ask for a split.
TEST_F(BillingModel, AnInvoiceWithoutCompletionIsCompletedFirst) {
    // A record that has an invoice date but lost its completion date.
    store->setInvoiced("Odd", at(2026, 3, 1));
    makeLive("Other");
    setBilling(*model, "Odd", BillingStep::paid);
    EXPECT_EQ(info("Odd").completedAt, now);
    EXPECT_EQ(info("Odd").invoicedAt, at(2026, 3, 1));
    EXPECT_EQ(info("Odd").paidAt, now);
    EXPECT_TRUE(splits.empty());  // not the live project
}

// Reopening clears the completion date alone; the payment date remains and still decides the step.
TEST_F(BillingModel, ReopeningAPaidProjectKeepsItsStep) {
    setBilling(*model, "Film", BillingStep::paid);
    model->setCompleted("Film", false);
    EXPECT_EQ(info("Film").completedAt, std::nullopt);
    EXPECT_EQ(billingStepOf(*model, "Film"), BillingStep::paid);
}

// Covers both a project the store has no record of and one that is registered but has no dates.
TEST_F(BillingModel, NoRecordMeansNoStep) {
    EXPECT_EQ(billingStepOf(*model, "Nothing here"), std::nullopt);
    store->registerProject("Fresh");
    EXPECT_EQ(billingStepOf(*model, "Fresh"), std::nullopt);
}
