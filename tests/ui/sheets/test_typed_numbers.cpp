// Every amount field of the sheets, the client editor and the settings page with hostile
// text: each shows why it can't read it, and nothing is saved; the settings keep their value.

#include "sheets_fixture.h"

#include "foundation/money.h"
#include "foundation/settings.h"
#include "store/extras.h"
#include "ui/clients/client_edit_view.h"
#include "ui/clients/retainer_form.h"
#include "ui/kit/kit_label.h"
#include "ui/settings/settings_fields.h"
#include "ui/settings/settings_page.h"
#include "ui/sheets/budget_form.h"
#include "ui/sheets/extra_cost_sheet.h"
#include "ui/sheets/extra_form.h"
#include "ui/sheets/project_details_sheet.h"

#include <functional>

namespace {

// The tests compare these texts with `problem()` word for word, so a change of wording in the
// fields has to be repeated here.
const QString kNotANumber = QStringLiteral("Not a number");
const QString kNegative = QStringLiteral("Can't be negative");
const QString kOverCap = QStringLiteral("At most 1,000,000");

// The hostile inputs and the reason each amount field gives (day hours have their own cap).
struct Hostile {
    QString typed;
    QString problem;
    QString dayHoursProblem;
};
// The list is built once, on the first call, and handed out by reference; the sheet tests and the
// settings test walk the same inputs.
const std::vector<Hostile>& hostile() {
    static const std::vector<Hostile> list{
        {QStringLiteral("-50"), kNegative, kNegative},
        {QStringLiteral("+-50"), kNotANumber, kNotANumber},
        {QStringLiteral("1e308"), kNotANumber, kNotANumber},
        {QStringLiteral("12abc34"), kNotANumber, kNotANumber},
        {QStringLiteral("0x1p3"), kNotANumber, kNotANumber},
        {QStringLiteral("abc"), kNotANumber, kNotANumber},
        {QStringLiteral("2000000"), kOverCap, QStringLiteral("At most 24")},
    };
    return list;
}

}  // namespace

// Registers one project before each test, so that the sheets have something to open on, and
// supplies the loop that the sheet tests share.
class TypedNumbers : public SheetsTest {
  protected:
    void SetUp() override {
        SheetsTest::SetUp();
        store().registerProject(p);
    }

    // Types every hostile input into `field` and checks the field's reason, the disabled save
    // and, after Return, that `nothingSaved` still holds.
    void refuseAll(QWidget* sheet, SheetField* field, SheetFooter* footer, const char* name,
                   const std::function<bool()>& nothingSaved, bool dayHours = false) {
        // Each pass types into the same field, so an input is also judged right after another
        // refused one. The reason and the button are read before Return, while the sheet is
        // certainly still as the typing left it.
        for (const Hostile& h : hostile()) {
            type(field, h.typed);
            // The two reasons differ just for "2000000": it is over the general cap and also over
            // the 24 hours of a day, and the day hours field must name its own limit.
            const QString& reason = dayHours ? h.dayHoursProblem : h.problem;
            EXPECT_EQ(field->problem(), reason) << name << " " << h.typed.toStdString();
            EXPECT_FALSE(footer->primaryEnabled()) << name << " " << h.typed.toStdString();
            // Return goes to the sheet itself, which tries the keyboard's way to save apart from
            // the disabled button.
            key(sheet, Qt::Key_Return);
            EXPECT_TRUE(nothingSaved()) << name << " " << h.typed.toStdString();
        }
        // What the parser is meant to read clears the reason again.
        type(field, QStringLiteral("1.234,5"));
        // The dot groups thousands and the comma is the decimal sign, so this reads as 1234.5.
        // That is inside the general cap but over 24, which is why the day hours field still
        // refuses it.
        EXPECT_EQ(field->problem(), dayHours ? QStringLiteral("At most 24") : QString()) << name;
        // 12.5 fits both caps. It also stays in the field when the loop ends, and callers build on
        // that: the field is readable while the next one is tested, and some tests later find 12.5
        // in the store.
        type(field, QStringLiteral("12,5"));
        EXPECT_EQ(field->problem(), QString()) << name;
    }

    const QString p = QStringLiteral("Spot");
};

TEST_F(TypedNumbers, ExtraFieldsAndTheDrivingCap) {
    c().showExtraPrompt(p, std::nullopt);
    ExtraCostSheet* s = sheetIn<ExtraCostSheet>(c().adminPanel);
    ASSERT_TRUE(s);
    // Asks the store again on each call, so it sees a save made by the Return just pressed.
    auto none = [this] { return store().extras(p).empty(); };
    // A readable distance comes first, so that the rate is what blocks the save in the next loop.
    // The distance loop then runs with the 12.5 left in the rate field.
    type(s->distanceField(), QStringLiteral("10"));
    refuseAll(s, s->rateField(), s->footer(), "driving rate", none);
    refuseAll(s, s->distanceField(), s->footer(), "distance", none);
    type(s->rateField(), QStringLiteral("1e308"));
    // The reason is shown in the place of the unit, so the unit label's text has to change with
    // it.
    EXPECT_EQ(s->rateField()->unitLabel()->text(), kNotANumber);
    shoot(s, QStringLiteral("numbers-extra-refused"));

    // 1308 km × 1308 is far above the cap: the sum says so, and nothing is stored.
    type(s->distanceField(), QStringLiteral("1308"));
    type(s->rateField(), QStringLiteral("1308"));
    // Each number is fine by itself; the product, 1,710,864, is what is refused. The field
    // therefore stays without a reason and the form reports the problem for the trip as a whole.
    EXPECT_EQ(s->distanceField()->problem(), QString());
    EXPECT_EQ(s->form()->tripProblem(), QStringLiteral("Over ") + money(maxAmount));
    EXPECT_EQ(s->sumLabel()->text(), s->form()->tripProblem());
    EXPECT_FALSE(s->footer()->primaryEnabled());
    EXPECT_FALSE(s->form()->extra());
    key(s, Qt::Key_Return);
    EXPECT_TRUE(none());
    shoot(s, QStringLiteral("numbers-extra-trip-cap"));
    // Just inside the cap it is stored as typed.
    type(s->distanceField(), QStringLiteral("500"));
    type(s->rateField(), QStringLiteral("1000"));
    // 500 × 1000 = 500,000 enables the save again. Return is not pressed at this point, because
    // `none` must still hold throughout the amount loop below.
    EXPECT_TRUE(s->footer()->primaryEnabled());

    s->form()->setKind(ExtraKind::parking);
    QCoreApplication::processEvents();
    refuseAll(s, s->amountField(), s->footer(), "amount", none);
    // Saves the 12.5 that the loop left in the amount field. Finding exactly one extra afterwards
    // also confirms that the refused Returns stored nothing.
    key(s, Qt::Key_Return);
    const auto stored = store().extras(p);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_DOUBLE_EQ(stored[0].amount, 12.5);
}

TEST_F(TypedNumbers, ClientAndRetainerFields) {
    c().showClientEditor(std::nullopt);
    auto* v = sheetIn<ClientEditView>(c().adminPanel);
    ASSERT_TRUE(v);
    type(v->nameField(), QStringLiteral("Acme"));
    auto none = [this] { return store().clients().empty(); };
    refuseAll(v, v->rateField(), v->footer(), "client rate", none);
    // The last argument selects the reasons with the 24-hour cap for this field.
    refuseAll(v, v->dayHoursField(), v->footer(), "day hours", none, true);
    // The retainer has to be on before its fee, amount and used fields are tested, and it stays on
    // so that the client saved at the end carries one.
    v->form()->setOn(true);
    QCoreApplication::processEvents();
    refuseAll(v, v->feeField(), v->footer(), "retainer fee", none);
    refuseAll(v, v->amountField(), v->footer(), "retainer amount", none);
    refuseAll(v, v->usedField(), v->footer(), "retainer used", none);
    // Two fields are made unreadable together, so that repairing the rate alone shows the save
    // waiting for the other one too.
    type(v->rateField(), QStringLiteral("-50"));
    type(v->feeField(), QStringLiteral("2000000"));
    shoot(v, QStringLiteral("numbers-client-refused"));
    type(v->rateField(), QStringLiteral("85"));
    EXPECT_FALSE(v->footer()->primaryEnabled());  // the fee still can't be read
    type(v->feeField(), QStringLiteral("12,5"));
    ASSERT_TRUE(v->footer()->primaryEnabled());
    key(v, Qt::Key_Return);
    const auto clients = store().clients();
    ASSERT_EQ(clients.size(), 1u);
    EXPECT_DOUBLE_EQ(clients[0].rate, 85);
    ASSERT_TRUE(clients[0].retainer);
    EXPECT_DOUBLE_EQ(clients[0].retainer->fee, 12.5);
    // Nobody typed the day hours again: 12.5 is what the loop above left there.
    EXPECT_DOUBLE_EQ(clients[0].shoot.dayHours, 12.5);
}

TEST_F(TypedNumbers, ProjectFields) {
    // The project starts with a rate of 70 and with no phase rates or price; `none` compares these
    // four values after each Return.
    store().setBudget(p, 0, 70, 0);
    c().showBudgetPrompt(p, false, false);
    ProjectDetailsSheet* s = sheetIn<ProjectDetailsSheet>(c().budgetPanel);
    ASSERT_TRUE(s);
    auto none = [this] {
        const auto info = store().projectInfo(p);
        return info && info->rate == 70 && info->phases.preRate == 0 && info->phases.filmRate == 0 &&
               info->phases.price == 0;
    };
    // Quote mode 1 is the one in which the price counts, and both phases are switched on so that
    // their rates count too. Without this the three fields would have no say in the save.
    s->form()->setQuoteMode(1);
    s->form()->setPreOn(true);
    s->form()->setFilmOn(true);
    QCoreApplication::processEvents();
    refuseAll(s, s->rateField(), s->footer(), "project rate", none);
    refuseAll(s, s->preRateField(), s->footer(), "pre-production rate", none);
    refuseAll(s, s->filmRateField(), s->footer(), "filming rate", none);
    refuseAll(s, s->priceField(), s->footer(), "price", none);
    type(s->priceField(), QStringLiteral("12abc34"));
    shoot(s, QStringLiteral("numbers-project-refused"));
    // A variable quote has no price to read.
    s->form()->setQuoteMode(2);
    QCoreApplication::processEvents();
    // Nothing was typed after "12abc34"; the change of mode alone enables the save.
    EXPECT_TRUE(s->footer()->primaryEnabled());
}

TEST_F(TypedNumbers, SettingsFieldsKeepTheStoredValue) {
    // Both settings get known values, and both are checked after each input, so a field that wrote
    // into the other's setting would be noticed as well.
    Settings::shared().setDefaultRate(85);
    Settings::shared().setDistanceRate(0.44);
    SettingsPage page(&model());
    page.resize(720, 900);
    page.show();
    QCoreApplication::processEvents();
    for (SettingsAmountField* field : {page.rateField(), page.distanceField()}) {
        for (const Hostile& h : hostile()) {
            // A settings field can be committed by Return or by leaving it, and both ways must
            // refuse the text.
            for (bool byReturn : {true, false}) {
                QLineEdit* e = field->edit();
                e->setFocus();
                // A refused text stays in the field, so it is selected and deleted first;
                // otherwise the next input would be added to it.
                e->selectAll();
                QTest::keyClick(e, Qt::Key_Backspace);
                QTest::keyClicks(e, h.typed);
                if (byReturn) {
                    QTest::keyClick(e, Qt::Key_Return);
                } else {
                    // The event is sent straight to the line edit, so the test does not depend on
                    // the window system moving the focus. `sendEvent` delivers it at once and
                    // doesn't take ownership, so it may live on the stack.
                    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
                    QApplication::sendEvent(e, &out);
                }
                QCoreApplication::processEvents();
                EXPECT_EQ(field->problem(), h.problem) << h.typed.toStdString();
                EXPECT_EQ(e->text(), h.typed);
                EXPECT_DOUBLE_EQ(Settings::shared().defaultRate(), 85) << h.typed.toStdString();
                EXPECT_DOUBLE_EQ(Settings::shared().distanceRate(), 0.44) << h.typed.toStdString();
            }
        }
    }
    shoot(&page, QStringLiteral("numbers-settings-refused"));
    EXPECT_GT(page.rateField()->width(), 130);  // the reason stands before the well
    // Typing something readable clears the reason; committing it saves it.
    QLineEdit* rate = page.rateField()->edit();
    rate->selectAll();
    QTest::keyClick(rate, Qt::Key_Backspace);
    QTest::keyClicks(rate, QStringLiteral("90,5"));
    EXPECT_EQ(page.rateField()->problem(), QString());
    QTest::keyClick(rate, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(Settings::shared().defaultRate(), 90.5);
}
