// The extra-cost sheet on the real controller and store: driving worked out from the
// distance, typed amounts, editing a stored extra, and cancelling.

#include "sheets_fixture.h"

#include "foundation/money.h"
#include "store/extras.h"
#include "ui/kit/app_segmented.h"
#include "ui/kit/kit_label.h"
#include "ui/kit/sheet_row.h"
#include "ui/sheets/extra_cost_sheet.h"
#include "ui/sheets/extra_form.h"

// Drives the sheet by its own fields, tiles and keys, then reads the rows back from the store, so
// typing, form and saving are checked as one path. Each test opens the sheet through open(),
// either blank or on a stored extra, changes fields, and ends with Return, Escape or Cancel. These
// close the panel when they succeed, so open() must be called again before the next round, and the
// store is compared after that. All rows belong to the one project registered in SetUp.
class ExtraCost : public SheetsTest {
  protected:
    void SetUp() override {
        SheetsTest::SetUp();
        store().registerProject(p);
    }
    // Null when the panel holds no such sheet, so callers assert the result before using it.
    ExtraCostSheet* open(const std::optional<Extra>& extra = std::nullopt) {
        c().showExtraPrompt(p, extra);
        ExtraCostSheet* s = sheetIn<ExtraCostSheet>(c().adminPanel);
        if (s) {
            // Waits for the window to be active before keys are sent to it. EXPECT is used because
            // ASSERT can't be used in a function that returns a value.
            EXPECT_TRUE(QTest::qWaitForWindowActive(c().adminPanel));
        }
        return s;
    }
    // A panel that was never created and one that is hidden both count as closed.
    bool panelOpen() const { return controller->adminPanel && controller->adminPanel->isVisible(); }
    const QString p = QStringLiteral("Spot");
};

TEST_F(ExtraCost, DrivingIsDistanceTimesRate) {
    ExtraCostSheet* s = open();
    ASSERT_TRUE(s);
    EXPECT_EQ(c().adminPanel->windowTitle(), QStringLiteral("Add Extra"));
    EXPECT_EQ(s->footer()->primaryButton()->title(), QStringLiteral("Add extra"));
    EXPECT_FALSE(s->footer()->primaryEnabled());
    EXPECT_EQ(s->rateField()->lineEdit()->text(), QStringLiteral("0.44"));
    // Driving takes no typed amount: the sum comes from distance, trip and rate.
    EXPECT_TRUE(s->amountRow()->isHidden());
    EXPECT_EQ(s->sumLabel()->text(), QString());
    shoot(s, QStringLiteral("extra-new-empty"));

    type(s->distanceField(), QStringLiteral("abc"));  // unreadable: refused
    EXPECT_FALSE(s->footer()->primaryEnabled());
    // Return must not get round the disabled button, so the store has to stay empty here.
    key(s, Qt::Key_Return);
    EXPECT_TRUE(store().extras(p).empty());
    shoot(s, QStringLiteral("extra-new-error"));

    type(s->distanceField(), QStringLiteral("12"));
    // A new extra starts as a return trip: 12 × 2 × 0.44 = 10.56.
    EXPECT_EQ(s->sumLabel()->text(), QStringLiteral("= ") + money(10.56));
    const QString unit = DistanceUnit::shortLabel();
    EXPECT_EQ(s->sumLabel()->toolTip(), QStringLiteral("12 ") + unit + QStringLiteral(" \u00D7 2 = 24 ") +
                                            unit + QStringLiteral(" \u00D7 ") + money(0.44) +
                                            QStringLiteral(" = ") + money(10.56));
    // Segment 0 is one way, 12 × 0.44 = 5.28; segment 1 doubles the distance again.
    s->tripControl()->select(0);
    QCoreApplication::processEvents();
    EXPECT_DOUBLE_EQ(s->form()->amountValue(), 5.28);
    s->tripControl()->select(1);
    // The outer spaces are there to be trimmed on saving.
    type(s->noteField(), QStringLiteral("  To the venue  "));
    shoot(s, QStringLiteral("extra-new-filled"));
    key(s, Qt::Key_Return);
    EXPECT_FALSE(panelOpen());
    const auto stored = store().extras(p);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].kind, ExtraKind::driving);
    EXPECT_DOUBLE_EQ(stored[0].amount, 10.56);
    EXPECT_DOUBLE_EQ(stored[0].distance, 12);
    EXPECT_DOUBLE_EQ(stored[0].distanceRate, 0.44);
    EXPECT_TRUE(stored[0].returnTrip);
    EXPECT_EQ(stored[0].note, QStringLiteral("To the venue"));
    // Dated at noon: midnight plus 43200 seconds.
    EXPECT_DOUBLE_EQ(stored[0].date, localAt(2026, 3, 10, 0) + 43200);
    EXPECT_TRUE(model().expanded().count(p));

    // A third of a cent rounds half away from zero.
    ExtraForm f(p, std::nullopt);
    // 1 × 0.125 is exactly representable in binary, so this is a true tie and must go up to 0.13.
    f.setDistance(QStringLiteral("1"));
    f.setReturnTrip(false);
    f.setRate(QStringLiteral("0.125"));
    EXPECT_DOUBLE_EQ(f.amountValue(), 0.13);
}

TEST_F(ExtraCost, EditingSwitchesKindAndKeepsTheRow) {
    Extra e;
    e.project = p;
    e.kind = ExtraKind::driving;
    e.date = localAt(2026, 3, 4, 12);
    e.amount = 30;
    e.distance = 50;
    e.distanceRate = 0.3;
    e.returnTrip = true;
    store().saveExtra(e);
    // Read back from the store to get the row's id, which the edit must keep.
    const Extra stored = store().extras(p).at(0);

    ExtraCostSheet* s = open(stored);
    ASSERT_TRUE(s);
    EXPECT_EQ(c().adminPanel->windowTitle(), QStringLiteral("Edit Extra"));
    EXPECT_EQ(s->footer()->primaryButton()->title(), QStringLiteral("Save changes"));
    EXPECT_EQ(s->distanceField()->lineEdit()->text(), QStringLiteral("50"));
    EXPECT_EQ(s->rateField()->lineEdit()->text(), QStringLiteral("0.3"));  // its own rate
    // The stored 30 is not offered as a typed amount, which is why the switch to parking below
    // starts without one.
    EXPECT_EQ(s->form()->amount(), QString());

    click(s->tiles()[1]);  // Parking
    EXPECT_TRUE(s->distanceRow()->isHidden());
    EXPECT_FALSE(s->footer()->primaryEnabled());  // no amount yet
    // A decimal comma is accepted: this reads as 12.5.
    type(s->amountField(), QStringLiteral("12,50"));
    EXPECT_TRUE(s->footer()->primaryEnabled());
    key(s, Qt::Key_Return);
    const auto after = store().extras(p);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].id, stored.id);
    EXPECT_EQ(after[0].kind, ExtraKind::parking);
    EXPECT_DOUBLE_EQ(after[0].amount, 12.5);
    // Leaving driving clears its figures, so no old distance or rate stays on a parking row.
    EXPECT_DOUBLE_EQ(after[0].distance, 0);
    EXPECT_DOUBLE_EQ(after[0].distanceRate, 0);
    EXPECT_FALSE(after[0].returnTrip);
    EXPECT_DOUBLE_EQ(after[0].date, stored.date);  // the same day, saved unchanged

    // Escape and Cancel write nothing.
    s = open(after[0]);
    ASSERT_TRUE(s);
    // A valid amount, so only the way of closing keeps it out of the store.
    type(s->amountField(), QStringLiteral("99"));
    key(s, Qt::Key_Escape);
    EXPECT_FALSE(panelOpen());
    s = open();
    type(s->distanceField(), QStringLiteral("10"));
    click(s->footer()->cancelButton());
    EXPECT_FALSE(panelOpen());
    EXPECT_EQ(store().extras(p), after);
}

// A stored extra opened and saved without a change keeps every figure as stored, also where
// its field shows it rounded to cents; what the sheet shows as the driving amount is the
// stored amount. A field the user changes is read as typed.
TEST_F(ExtraCost, SavingAnUntouchedExtraRewritesNothing) {
    // Returns the row as the store gives it back. The project must have no extras beforehand, or
    // front() could be another row.
    auto stored = [this](ExtraKind kind, double amount, double km, double rate, bool back, double date) {
        Extra e;
        e.project = p;
        e.kind = kind;
        e.date = date;
        e.amount = amount;
        e.distance = km;
        e.distanceRate = rate;
        e.returnTrip = back;
        // The trailing space shows whether an untouched note is rewritten, since a typed one is
        // trimmed.
        e.note = QStringLiteral("Trip ");
        store().saveExtra(e);
        return store().extras(p).front();
    };
    struct Case {
        ExtraKind kind;
        double amount, km, rate;
        bool back;
        QString shownSum;  // the driving amount beside the date
    };
    // Recalculating would change some of these: 40 × 0.30 is 12, not the stored 10, and 12.345 × 2
    // × 0.3 is 7.407, not 7.41. The other kinds carry a third decimal that rounding to cents would
    // lose.
    for (const Case& k : {Case{ExtraKind::driving, 0.13, 1, 0.125, false, "= \u20AC0.13"},
                          Case{ExtraKind::driving, 10, 40, 0.30, false, "= \u20AC10"},
                          Case{ExtraKind::driving, 7.41, 12.345, 0.3, true, "= \u20AC7.41"},
                          Case{ExtraKind::parking, 12.345, 0, 0, false, ""},
                          Case{ExtraKind::gear, 1234.567, 0, 0, false, ""}}) {
        SCOPED_TRACE(k.amount);
        // Clears the previous case's row, which the helper's front() and the size check below rely
        // on.
        for (const Extra& old : store().extras(p)) store().deleteExtra(old.id);
        // Half past nine rather than noon, so a date reset to midday would be noticed.
        const Extra before = stored(k.kind, k.amount, k.km, k.rate, k.back, localAt(2026, 3, 4, 9, 30));
        ExtraCostSheet* s = open(before);
        ASSERT_TRUE(s);
        if (k.kind == ExtraKind::driving) {
            EXPECT_EQ(s->sumLabel()->text(), k.shownSum);
        }
        if (k.amount == 0.13) shoot(s, QStringLiteral("extra-edit-stored-driving"));
        key(s, Qt::Key_Return);
        EXPECT_FALSE(panelOpen());
        ASSERT_EQ(store().extras(p).size(), 1u);
        EXPECT_EQ(store().extras(p)[0], before);
    }

    // Touching one field reads that field as typed and keeps the others' stored values.
    for (const Extra& old : store().extras(p)) store().deleteExtra(old.id);
    const Extra trip = stored(ExtraKind::driving, 0.13, 1, 0.125, false, localAt(2026, 3, 4, 12));
    ExtraCostSheet* s = open(trip);
    ASSERT_TRUE(s);
    // Only the distance changes, and the sum follows with the stored rate: 10 × 0.125 = 1.25. A
    // rate taken as 0.13 from a rounded field would give 1.30.
    type(s->distanceField(), QStringLiteral("10"));
    EXPECT_EQ(s->sumLabel()->text(), QStringLiteral("= \u20AC1.25"));
    key(s, Qt::Key_Return);
    const Extra after = store().extras(p).at(0);
    EXPECT_DOUBLE_EQ(after.distance, 10);
    EXPECT_DOUBLE_EQ(after.distanceRate, 0.125);
    EXPECT_DOUBLE_EQ(after.amount, 1.25);
}
