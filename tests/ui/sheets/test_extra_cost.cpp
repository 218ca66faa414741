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

class ExtraCost : public SheetsTest {
  protected:
    void SetUp() override {
        SheetsTest::SetUp();
        store().registerProject(p);
    }
    ExtraCostSheet* open(const std::optional<Extra>& extra = std::nullopt) {
        c().showExtraPrompt(p, extra);
        ExtraCostSheet* s = sheetIn<ExtraCostSheet>(c().adminPanel);
        if (s) {
            EXPECT_TRUE(QTest::qWaitForWindowActive(c().adminPanel));
        }
        return s;
    }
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
    EXPECT_TRUE(s->amountRow()->isHidden());
    EXPECT_EQ(s->sumLabel()->text(), QString());
    shoot(s, QStringLiteral("extra-new-empty"));

    type(s->distanceField(), QStringLiteral("abc"));  // unreadable: refused
    EXPECT_FALSE(s->footer()->primaryEnabled());
    key(s, Qt::Key_Return);
    EXPECT_TRUE(store().extras(p).empty());
    shoot(s, QStringLiteral("extra-new-error"));

    type(s->distanceField(), QStringLiteral("12"));
    EXPECT_EQ(s->sumLabel()->text(), QStringLiteral("= ") + money(10.56));
    const QString unit = DistanceUnit::shortLabel();
    EXPECT_EQ(s->sumLabel()->toolTip(), QStringLiteral("12 ") + unit + QStringLiteral(" \u00D7 2 = 24 ") +
                                            unit + QStringLiteral(" \u00D7 ") + money(0.44) +
                                            QStringLiteral(" = ") + money(10.56));
    s->tripControl()->select(0);
    QCoreApplication::processEvents();
    EXPECT_DOUBLE_EQ(s->form()->amountValue(), 5.28);
    s->tripControl()->select(1);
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
    EXPECT_DOUBLE_EQ(stored[0].date, localAt(2026, 3, 10, 0) + 43200);
    EXPECT_TRUE(model().expanded().count(p));

    // A third of a cent rounds half away from zero.
    ExtraForm f(p, std::nullopt);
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
    const Extra stored = store().extras(p).at(0);

    ExtraCostSheet* s = open(stored);
    ASSERT_TRUE(s);
    EXPECT_EQ(c().adminPanel->windowTitle(), QStringLiteral("Edit Extra"));
    EXPECT_EQ(s->footer()->primaryButton()->title(), QStringLiteral("Save changes"));
    EXPECT_EQ(s->distanceField()->lineEdit()->text(), QStringLiteral("50"));
    EXPECT_EQ(s->rateField()->lineEdit()->text(), QStringLiteral("0.3"));  // its own rate
    EXPECT_EQ(s->form()->amount(), QString());

    click(s->tiles()[1]);  // Parking
    EXPECT_TRUE(s->distanceRow()->isHidden());
    EXPECT_FALSE(s->footer()->primaryEnabled());  // no amount yet
    type(s->amountField(), QStringLiteral("12,50"));
    EXPECT_TRUE(s->footer()->primaryEnabled());
    key(s, Qt::Key_Return);
    const auto after = store().extras(p);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].id, stored.id);
    EXPECT_EQ(after[0].kind, ExtraKind::parking);
    EXPECT_DOUBLE_EQ(after[0].amount, 12.5);
    EXPECT_DOUBLE_EQ(after[0].distance, 0);
    EXPECT_DOUBLE_EQ(after[0].distanceRate, 0);
    EXPECT_FALSE(after[0].returnTrip);
    EXPECT_DOUBLE_EQ(after[0].date, stored.date);  // the same day, saved unchanged

    // Escape and Cancel write nothing.
    s = open(after[0]);
    ASSERT_TRUE(s);
    type(s->amountField(), QStringLiteral("99"));
    key(s, Qt::Key_Escape);
    EXPECT_FALSE(panelOpen());
    s = open();
    type(s->distanceField(), QStringLiteral("10"));
    click(s->footer()->cancelButton());
    EXPECT_FALSE(panelOpen());
    EXPECT_EQ(store().extras(p), after);
}
