// The settings page driven through its real widgets: what each control writes, what it
// tells the model, and how typed input is read.

#include "../../model/model_fixture.h"

#include "foundation/login_item.h"
#include "foundation/theme.h"
#include "ui/kit/animations.h"
#include "ui/stats/stats_parts.h"
#include "ui/kit/header_button.h"
#include "ui/kit/kit_label.h"
#include "ui/kit/page_scroll.h"
#include "report/report_data.h"
#include "ui/settings/settings_fields.h"
#include "ui/settings/settings_page.h"
#include "ui/sheets/export_sheet.h"
#include "ui/sheets/sheet_parts.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <map>
#include <optional>
#include <string>

// GoogleTest looks for a PrintTo in the namespace of the type, which for QString is the global
// one, so it cannot sit in an anonymous namespace here. With it a failed comparison shows the text
// in quotes instead of the string's raw contents.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

// A shown SettingsPage on a fake controller and a real model. The tests act on the page's widgets,
// let the events run with settle(), then compare three places: the shared Settings, the model with
// its settingsTick, and the calls the fake logged. The shared Settings outlive a single step, so
// the steps of a test build on each other and their order matters.
class SettingsPageTest : public ModelTest {
  protected:
    // The base goes first because it provides what the rest uses. The settings, the hooks and the
    // removed login entry are all in place before the page is made, so the page's first look
    // already matches them.
    void SetUp() override {
        ModelTest::SetUp();
        // settle() drains the event queue and waits for no timer, so an animated control could
        // still be halfway when it is checked.
        Animations::setEnabled(false);
        // IdleThresholdAndAwayQuestion counts on this value: 30 s is the first segment of the idle
        // well.
        Settings::shared().setIdleSeconds(30);  // as a first start writes it
        makeModel();
        // An entry left behind by an interrupted run would show "Launch at login" as on from the
        // start.
        QFile::remove(LoginItem::entryPath());
        // A reference into the fake's own hooks: what is assigned below takes effect in the fake,
        // and a copy would leave it without these hooks.
        AppControllerHooks& h = *fake.hooks;
        // Stores the appearance besides logging the call, so a test can tell a pick that reached
        // the controller from one that did not by the stored value.
        h.setAppearance = [this](Appearance a) {
            fake.log("setAppearance", rawValue(a));
            Settings::shared().setAppearance(a);
        };
        h.showOnboarding = [this] { fake.log("showOnboarding"); };
        h.resetAllStats = [this] { fake.log("resetAllStats"); };
        // Answers with logoPicked as it is at the moment of the click: false plays a cancelled
        // file dialog, true a chosen file. No logo is stored in either case.
        h.pickReportLogo = [this] {
            fake.log("pickReportLogo");
            return logoPicked;
        };
        page = std::make_unique<SettingsPage>(model.get());
        page->resize(820, 900);
        page->show();
        settle();
    }
    // The page was given a plain pointer to the model, so it goes before the base takes its part
    // down. A test may have reset the page already; resetting it again does nothing.
    void TearDown() override {
        page.reset();
        QFile::remove(LoginItem::entryPath());
        ModelTest::TearDown();
    }

    // The second pass picks up work that handling the first one set off, such as a layout followed
    // by its repaint.
    static void settle() {
        QApplication::processEvents();
        QApplication::processEvents();
    }
    // Types into a field, then ends the edit with Return or by moving the focus away.
    void typeAndCommit(QLineEdit* edit, const QString& text, bool byReturn) {
        // The old text goes by a real Backspace on the selection, so the field sees user edits and
        // not a setText. With an empty `text` no further key is typed and the edit ends on a
        // cleared field.
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
        if (byReturn) {
            QTest::keyClick(edit, Qt::Key_Return);
        } else {
            // clearFocus() brings a FocusOut only to a widget that really has the focus, which
            // takes an active window. The event sent by hand ends the edit without one; in an
            // active window the field gets two, and the second must change nothing.
            edit->clearFocus();
            QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
            QApplication::sendEvent(edit, &out);
        }
        settle();
    }
    // `i` counts the segments from 0. The click goes to the middle of the rectangle the well
    // itself reports, so the test holds no pixel positions.
    void clickSegment(SegmentedWell* well, int i) {
        QTest::mouseClick(well, Qt::LeftButton, {}, well->segmentRect(i).center().toPoint());
        settle();
    }
    void click(QAbstractButton* b) {
        QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
        settle();
    }
    void click(HeaderButton* b) {
        QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
        settle();
    }
    // `value` is what the choice stands for, not always its place in the list: 30 under "Round
    // billed time" stores 30 minutes.
    void pick(const QString& title, qint64 value) {
        page->picker(title)->pick(value);
        settle();
    }

    // What the pickReportLogo hook returns; it stays false until a test sets it.
    bool logoPicked = false;
    // Held by pointer so that a test can destroy the page midway, as AccentColour does to see what
    // outlives it.
    std::unique_ptr<SettingsPage> page;
};

// The two wells treat a repeated pick differently: the appearance goes to the controller and
// raises the tick each time, while the sidebar's mode in force is left alone and its callback
// count stays at 1.
TEST_F(SettingsPageTest, LookPicksGoThroughTheControllerAndTheModel) {
    const int before = model->settingsTick();
    clickSegment(page->appearanceWell(), 1);
    clickSegment(page->appearanceWell(), 1);  // the chosen one again: asked again, tick again
    EXPECT_EQ(fake.count("setAppearance"), 2);
    EXPECT_EQ(Settings::shared().appearance(), Appearance::light);
    EXPECT_EQ(model->settingsTick(), before + 2);
    EXPECT_EQ(page->appearanceWell()->selected(), 1);

    // The sidebar pick has to arrive in three places: the model's mode, the stored text and one
    // call to the controller.
    clickSegment(page->sidebarWell(), 1);
    EXPECT_EQ(model->sidebar(), SidebarMode::icons);
    EXPECT_EQ(Settings::shared().sidebar(), QStringLiteral("icons"));
    EXPECT_EQ(fake.count("sidebarChanged"), 1);
    clickSegment(page->sidebarWell(), 1);  // the mode in force: nothing
    EXPECT_EQ(fake.count("sidebarChanged"), 1);
    model->setSidebarValue(SidebarMode::hidden);
    settle();
    EXPECT_EQ(page->sidebarWell()->selected(), -1);  // neither choice shows

    // Without a controller the pick changes nothing but still redraws.
    model->setController({});
    clickSegment(page->appearanceWell(), 0);
    // Still light from the clicks above: the stored value is changed by the hook, and the hook is
    // out of reach now.
    EXPECT_EQ(Settings::shared().appearance(), Appearance::light);
    // Two appearance picks before and one now make three, so the sidebar picks in between did not
    // raise the tick.
    EXPECT_EQ(model->settingsTick(), before + 3);
}

// The threshold has two controls for one stored number: the well with its fixed choices and the
// button that asks for a duration. Whichever does not hold the present value must show so, by no
// selected segment or by the plain title.
TEST_F(SettingsPageTest, IdleThresholdAndAwayQuestion) {
    EXPECT_EQ(page->idleWell()->selected(), 0);
    EXPECT_EQ(page->customIdleButton()->title(), QStringLiteral("Custom\u2026"));
    EXPECT_FALSE(page->customIdleButton()->highlighted());
    // The third segment stands for 300 s; the model has to report the new value as well as the
    // settings.
    clickSegment(page->idleWell(), 2);
    EXPECT_EQ(Settings::shared().idleSeconds(), 300);
    EXPECT_EQ(model->idleSeconds(), 300);

    // `answer` is what the prompt returns, with nullopt for a cancelled one; `stored` and `title`
    // are what must hold afterwards.
    struct Case {
        std::optional<QString> answer;
        qint64 stored;
        QString title;
    };
    // The cases run in order on one stored value. "45s" stores 45 and names it in the title; "1m"
    // stores 60 and the button goes back to its plain title; "3" is raised to 5. The rows after it
    // are refused or cancelled, so the 5 they expect is the one left by "3".
    const std::vector<Case> cases{
        {QStringLiteral("45s"), 45, QStringLiteral("Custom: 45s")},
        {QStringLiteral("1m"), 60, QStringLiteral("Custom\u2026")},
        {QStringLiteral("3"), 5, QStringLiteral("Custom: 5s")},
        {QStringLiteral("0"), 5, QStringLiteral("Custom: 5s")},        // no duration: unchanged
        {QStringLiteral("soon"), 5, QStringLiteral("Custom: 5s")},
        {QStringLiteral("31536001"), 5, QStringLiteral("Custom: 5s")},
        {std::nullopt, 5, QStringLiteral("Custom: 5s")},               // Cancel
    };
    for (const Case& k : cases) {
        fake.promptAnswer = k.answer;
        const int before = model->settingsTick();
        click(page->customIdleButton());
        EXPECT_EQ(Settings::shared().idleSeconds(), k.stored) << k.answer.value_or(QStringLiteral("cancel")).toStdString();
        EXPECT_EQ(page->customIdleButton()->title(), k.title);
        EXPECT_EQ(page->customIdleButton()->highlighted(), k.title != QStringLiteral("Custom\u2026"));
        // The tick goes up by one for each click, also when the answer was refused or the prompt
        // cancelled.
        EXPECT_EQ(model->settingsTick(), before + 1);
    }
    // 5 s is none of the well's choices, so no segment is marked.
    EXPECT_EQ(page->idleWell()->selected(), -1);
    // The prompt opens with the stored threshold filled in, written as a duration.
    EXPECT_EQ(fake.questions.back().defaultValue, QStringLiteral("5s"));

    SheetSwitch* away = page->toggle(QStringLiteral("Ask about time away"));
    ASSERT_TRUE(away->isChecked());
    click(away);
    EXPECT_FALSE(Settings::shared().askAboutAway());
    EXPECT_FALSE(model->askAboutAway());
    EXPECT_FALSE(away->isChecked());
}

TEST_F(SettingsPageTest, IdlePauseUnavailableShowsWhereTheThresholdIsSet) {
    // isHidden() reads the note's own flag, so the check does not depend on whether the note is
    // scrolled into sight or its parents are shown.
    EXPECT_TRUE(page->idleNote()->isHidden());
    TrackerStatus s;
    s.idleUnavailable = true;
    model->setStatus(s);
    settle();
    EXPECT_FALSE(page->idleNote()->isHidden());
    EXPECT_EQ(page->idleNote()->text(), QStringLiteral("idle pause unavailable"));
}

// An amount is read when Return is pressed or the focus leaves. A refused text leaves the stored
// value alone, which is why each case checks the number and the text separately.
TEST_F(SettingsPageTest, AmountFieldsSaveWhenEditingEnds) {
    struct Case {
        QString typed;
        double stored;
        QString shown;
    };
    // Order matters, as a refused row expects the number stored before it. "12,5" takes the comma
    // as decimal sign and is rewritten with a point; in "1.234,50" the point groups thousands,
    // giving 1234.5. An empty field stores 0. 1000000 is still taken, while 2000000 is refused and
    // leaves 1000000 behind.
    const std::vector<Case> cases{
        {QStringLiteral("12,5"), 12.5, QStringLiteral("12.5")},
        {QStringLiteral("1.234,50"), 1234.5, QStringLiteral("1234.5")},
        {QStringLiteral("0.44"), 0.44, QStringLiteral("0.44")},
        // Refused: the stored value stays and the text stays for mending.
        {QStringLiteral("abc"), 0.44, QStringLiteral("abc")},
        {QString(), 0, QString()},
        {QStringLiteral("1000000"), 1000000, QStringLiteral("1000000")},
        {QStringLiteral("2000000"), 1000000, QStringLiteral("2000000")},
    };
    // Both ways of ending an edit must give the same results. The second round starts from the
    // 1000000 the first one left, and its first row sets 12.5 again.
    for (bool byReturn : {true, false}) {
        for (const Case& k : cases) {
            typeAndCommit(page->rateField()->edit(), k.typed, byReturn);
            EXPECT_DOUBLE_EQ(Settings::shared().defaultRate(), k.stored) << k.typed.toStdString();
            EXPECT_EQ(page->rateField()->edit()->text(), k.shown);
            typeAndCommit(page->distanceField()->edit(), k.typed, byReturn);
            EXPECT_DOUBLE_EQ(Settings::shared().distanceRate(), k.stored) << k.typed.toStdString();
        }
    }
    // Key presses alone write nothing.
    QLineEdit* rate = page->rateField()->edit();
    rate->setFocus();
    rate->selectAll();
    QTest::keyClick(rate, Qt::Key_Backspace);
    QTest::keyClicks(rate, QStringLiteral("75"));
    // Still the last accepted amount of the table; the 75 in the field counts from the Return
    // below.
    EXPECT_DOUBLE_EQ(Settings::shared().defaultRate(), 1000000);
    QTest::keyClick(rate, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(Settings::shared().defaultRate(), 75);
    EXPECT_EQ(page->rateField()->edit()->placeholderText(), QStringLiteral("none"));
    EXPECT_EQ(page->rateField()->width(), 130);
}

// A page made after the values were stored fills its fields from them. A rate of 0 is shown as an
// empty field and not as "0", which lets the placeholder for no rate appear.
TEST_F(SettingsPageTest, AFreshAmountFieldShowsTheStoredValue) {
    Settings::shared().setDistanceRate(0.44);
    Settings::shared().setDefaultRate(0);
    SettingsPage fresh(model.get());
    EXPECT_EQ(fresh.distanceField()->edit()->text(), QStringLiteral("0.44"));
    EXPECT_EQ(fresh.rateField()->edit()->text(), QString());
    // The dollar sign is swapped for U+20AC, so the expected unit is the euro sign followed by
    // "/mi".
    EXPECT_EQ(fresh.distanceField()->unit(), QStringLiteral("$/mi").replace('$', QChar(0x20AC)));
    EXPECT_TRUE(fresh.row(QStringLiteral("Rate per")) != nullptr);
}

TEST_F(SettingsPageTest, CurrencyAndRounding) {
    // One pick has to reach the settings, the model and the unit written beside the rate field.
    pick(QStringLiteral("Currency"), 1);
    EXPECT_EQ(Settings::shared().currency(), QStringLiteral("USD"));
    EXPECT_EQ(model->currency(), QStringLiteral("USD"));
    EXPECT_EQ(page->rateField()->unit(), QStringLiteral("$/h"));
    // A stored code that is none of the choices shows no choice, and nothing indexes past the list.
    Settings::shared().setCurrency(QStringLiteral("JPY"));
    // The code above was written straight into the settings, past the page. Raising the tick is
    // how these tests make the page read them again.
    model->setSettingsTick(model->settingsTick() + 1);
    settle();
    EXPECT_EQ(page->picker(QStringLiteral("Currency"))->currentIndex(), -1);
    // The signal is raised by hand, without a choice behind the index. JPY still being stored
    // shows that the handler wrote nothing for it.
    emit page->picker(QStringLiteral("Currency"))->activated(6);
    EXPECT_EQ(Settings::shared().currency(), QStringLiteral("JPY"));

    const QString after = QStringLiteral("Round up after");
    // The examples follow from hour steps with 15 minutes of grace: 22h 05m is 5 past and falls to
    // 22h, while 1h 40m is 40 past and 7h 30m is 30 past, so both go up.
    EXPECT_EQ(page->footnote(after),
              QStringLiteral("Up to 15 min past a step rounds down. e.g. 22h 05m \u2192 22h, 1h 40m \u2192 2h, "
                             "7h 30m \u2192 8h"));
    // Without grace the 5 minutes of 22h 05m are enough to reach 23h; the other two examples stay
    // as they were.
    pick(after, 0);
    EXPECT_EQ(Settings::shared().roundAfterMinutes(), 0);
    EXPECT_EQ(page->footnote(after), QStringLiteral("Any time past a step rounds up. e.g. 22h 05m \u2192 23h, "
                                                    "1h 40m \u2192 2h, 7h 30m \u2192 8h"));
    // With rounding off the "Round up after" row has nothing to act on and is hidden. Its value is
    // kept meanwhile: the 0 picked above is still there once a step of 30 brings the row back.
    pick(QStringLiteral("Round billed time"), 0);
    EXPECT_EQ(Settings::shared().roundMinutes(), 0);
    EXPECT_TRUE(page->row(after)->isHidden());
    pick(QStringLiteral("Round billed time"), 30);
    EXPECT_FALSE(page->row(after)->isHidden());
    EXPECT_EQ(Settings::shared().roundAfterMinutes(), 0);
}

// Calls the static hint function on the settings directly, so no tick or settling is needed
// between the cases.
TEST_F(SettingsPageTest, RoundUpHints) {
    struct Case {
        qint64 step, after;
        QString hint;
    };
    // The wording changes once the grace reaches half the step. With 60/30, 7h 30m is exactly 30
    // past and goes up to 8h; with 30/15, 1h 20m is 20 past and becomes 1h 30m. For a step of 15
    // both 15 and 30 are held to half the step, whole minutes up to 7, so 1h 20m, 5 past 1h 15m,
    // falls back.
    const std::vector<Case> cases{
        {60, 30, QStringLiteral("30 min or more past a step rounds up, under that it rounds down. e.g. 22h 05m "
                                "\u2192 22h, 1h 40m \u2192 2h, 7h 30m \u2192 8h")},
        {30, 15, QStringLiteral("15 min or more past a step rounds up, under that it rounds down. e.g. 1h 02m "
                                "\u2192 1h, 1h 20m \u2192 1h 30m")},
        {15, 15, QStringLiteral("Up to 7 min past a step rounds down. e.g. 1h 02m \u2192 1h, 1h 20m \u2192 1h 15m")},
        {15, 30, QStringLiteral("Up to 7 min past a step rounds down. e.g. 1h 02m \u2192 1h, 1h 20m \u2192 1h 15m")},
    };
    for (const Case& k : cases) {
        Settings::shared().setRoundMinutes(k.step);
        Settings::shared().setRoundAfterMinutes(k.after);
        EXPECT_EQ(SettingsPage::roundAfterHint(Settings::shared()), k.hint);
    }
}

TEST_F(SettingsPageTest, ReportNameLogoAndHiddenRates) {
    // The name is stored without the blanks around it, but the field keeps the text as typed.
    typeAndCommit(page->nameField()->edit(), QStringLiteral("  Studio Nord  "), false);
    EXPECT_EQ(Settings::shared().reportName(), QStringLiteral("Studio Nord"));
    EXPECT_EQ(page->nameField()->edit()->text(), QStringLiteral("  Studio Nord  "));
    typeAndCommit(page->nameField()->edit(), QString(), true);
    EXPECT_EQ(Settings::shared().reportName(), QString());

    SegmentedWell* logo = page->logoWell();
    // The hook answers false here, so the choice stays "none" and the well goes back to its first
    // segment instead of keeping the clicked one.
    clickSegment(logo, 2);  // cancelled pick
    EXPECT_EQ(Settings::shared().reportLogo(), QStringLiteral("none"));
    EXPECT_EQ(logo->selected(), 0);
    clickSegment(logo, 1);
    EXPECT_EQ(Settings::shared().reportLogo(), QStringLiteral("mark"));
    EXPECT_EQ(page->logoPreview()->mode(), QStringLiteral("mark"));
    EXPECT_TRUE(page->logoPreview()->showsImage());
    logoPicked = true;
    clickSegment(logo, 2);
    EXPECT_EQ(Settings::shared().reportLogo(), QStringLiteral("custom"));
    // One cancelled and one accepted pick; choosing the mark in between asked for no file.
    EXPECT_EQ(fake.count("pickReportLogo"), 2);
    EXPECT_FALSE(page->logoPreview()->showsImage());  // the fake stored no file

    click(page->toggle(QStringLiteral("Hide my rates")));
    EXPECT_TRUE(Settings::shared().reportHideRates());
}

// "Hide my rates" decides the next export also after the export sheet stored a choice; a
// choice made in the sheet afterwards holds for the exports after it.
TEST_F(SettingsPageTest, HideMyRatesSetsTheNextExportsRates) {
    auto* hide = page->toggle(QStringLiteral("Hide my rates"));
    ReportOptions chosen;  // an export with every switch on, rates shown
    // Serves as a marker: the switch may change the rates in the stored choice, and this one has
    // to be found still off afterwards.
    chosen.timeSplit = false;
    chosen.save();
    EXPECT_TRUE(ExportForm(QStringLiteral("Spot")).options().showRates);

    click(hide);
    EXPECT_TRUE(Settings::shared().reportHideRates());
    EXPECT_TRUE(hide->isChecked());
    // An ExportForm takes up the stored choice when it is made, so each new one stands for the
    // next time the sheet opens.
    ReportOptions next = ExportForm(QStringLiteral("Spot")).options();
    EXPECT_FALSE(next.showRates);
    EXPECT_FALSE(next.timeSplit);  // the other switches stay as stored

    // The sheet shows the rates once more: that holds, export after export.
    next.showRates = true;
    next.save();
    // Opening the form must not use up or overwrite the stored choice, so the second one has to
    // answer like the first.
    for (int i = 0; i < 2; ++i) EXPECT_TRUE(ExportForm(QStringLiteral("Spot")).options().showRates);

    click(hide);  // off
    EXPECT_TRUE(ExportForm(QStringLiteral("Spot")).options().showRates);
    click(hide);  // on again
    EXPECT_FALSE(ExportForm(QStringLiteral("Spot")).options().showRates);
    click(hide);  // off: the rates come back
    EXPECT_TRUE(ExportForm(QStringLiteral("Spot")).options().showRates);
    // Counted after the switch went off, on and off again: an entry added twice or lost on the way
    // would show in the number.
    EXPECT_EQ(Settings::shared().reportInclude().size(), 5u);

    // Before any export the sheet follows the switch without a stored choice.
    Settings::shared().setReportInclude({});
    // The switch was off after the last click, so this one turns it on. The empty list has to stay
    // empty: filling it here would turn "no choice stored" into a choice.
    click(hide);
    EXPECT_TRUE(Settings::shared().reportInclude().empty());
    EXPECT_FALSE(ExportForm(QStringLiteral("Spot")).options().showRates);
}

// The picker shows one stored colour in several places: the swatches, the hex field and an extra
// swatch. The test changes it by click, by typing and from outside, then checks that a refresh
// leaves a half-typed value alone.
TEST_F(SettingsPageTest, AccentColour) {
    AccentPicker* accent = page->accentPicker();
    EXPECT_EQ(accent->selectedPreset(), 0);
    EXPECT_FALSE(accent->extraShown());
    // Swatches of 20 points, 7 apart, their ring 2.5 points outside and inside the picker.
    for (int i = 1; i < 6; ++i) {
        EXPECT_EQ(accent->presetButton(i)->width(), 20);
        // 20 points of swatch and 7 of gap make 27 from one left edge to the next.
        EXPECT_EQ(accent->presetButton(i)->x() - accent->presetButton(i - 1)->x(), 27);
    }
    EXPECT_TRUE(QRectF(accent->rect()).contains(accent->ringRect(0)));
    click(accent->presetButton(5));
    EXPECT_EQ(Settings::shared().reportAccent(), QStringLiteral("#1C1D21"));
    EXPECT_EQ(accent->field()->text(), QStringLiteral("#1C1D21"));

    // A missing hash, lower case, blanks around the value and a doubled hash all come out as one
    // upper-case form with a single hash.
    for (const QString& typed : {QStringLiteral("3d7bff"), QStringLiteral(" #3D7BFF "), QStringLiteral("##3d7bff")}) {
        // Another colour is stored before each round; otherwise the result of the round before
        // would pass for this one.
        Settings::shared().setReportAccent(QStringLiteral("#2FBF71"));
        model->setSettingsTick(model->settingsTick() + 1);
        settle();
        typeAndCommit(accent->field(), typed, true);
        EXPECT_EQ(Settings::shared().reportAccent(), QStringLiteral("#3D7BFF")) << typed.toStdString();
        EXPECT_EQ(accent->field()->text(), QStringLiteral("#3D7BFF"));
        EXPECT_EQ(accent->selectedPreset(), 0);
    }
    // Five digits, a letter that is not a hex digit, and nothing at all. Unlike the amount fields,
    // this one puts the stored colour back in place of the refused text.
    for (const QString& bad : {QStringLiteral("12345"), QStringLiteral("12345G"), QString()}) {
        typeAndCommit(accent->field(), bad, false);
        EXPECT_EQ(Settings::shared().reportAccent(), QStringLiteral("#3D7BFF"));
        EXPECT_EQ(accent->field()->text(), QStringLiteral("#3D7BFF"));
    }
    Settings::shared().setReportAccent(QStringLiteral("#123456"));
    model->setSettingsTick(model->settingsTick() + 1);
    settle();
    // A colour outside the presets selects none of them and brings up the extra swatch.
    EXPECT_EQ(accent->selectedPreset(), -1);
    EXPECT_TRUE(accent->extraShown());
    // Stored in lower case on purpose: it must still be matched to its preset and be shown in
    // upper case.
    Settings::shared().setReportAccent(QStringLiteral("#2fbf71"));
    model->setSettingsTick(model->settingsTick() + 1);
    settle();
    EXPECT_EQ(accent->selectedPreset(), 1);
    EXPECT_EQ(accent->field()->text(), QStringLiteral("#2FBF71"));

    // While the field is being edited, no refresh rewrites it: not while it is cleared, not
    // while half a colour is typed.
    page->activateWindow();
    // hasFocus() is true only in the active window, and the steps below need the field to really
    // hold the focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    QLineEdit* field = accent->field();
    field->setFocus();
    ASSERT_TRUE(field->hasFocus());
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    // Covers both ways the page is told to update: the model's republishing and a raised settings
    // tick.
    auto refreshes = [this] {
        model->refresh();
        model->setSettingsTick(model->settingsTick() + 1);
        settle();
    };
    refreshes();
    EXPECT_EQ(field->text(), QString());
    QTest::keyClicks(field, QStringLiteral("3d7"));
    refreshes();
    EXPECT_EQ(field->text(), QStringLiteral("3d7"));
    // Completes the "3d7" that survived the refreshes to 3d7bff. Return then rewrites the field in
    // its normal form although it keeps the focus.
    QTest::keyClicks(field, QStringLiteral("bff"));
    QTest::keyClick(field, Qt::Key_Return);
    settle();
    EXPECT_EQ(Settings::shared().reportAccent(), QStringLiteral("#3D7BFF"));
    EXPECT_EQ(field->text(), QStringLiteral("#3D7BFF"));
    EXPECT_EQ(accent->selectedPreset(), 0);
    // Once the edit is over, a colour stored elsewhere shows at once.
    field->clearFocus();
    settle();
    Settings::shared().setReportAccent(QStringLiteral("#A970FF"));
    refreshes();
    EXPECT_EQ(field->text(), QStringLiteral("#A970FF"));

    // The colour panel keeps storing through the last picker's action after the page is gone.
    accent->openPanel();
    // From here on `accent` and `field` point to destroyed widgets; the rest of the test may only
    // use the static target and the settings.
    page.reset();
    AccentTarget::changed(QColor(0x11, 0x22, 0x33));
    EXPECT_EQ(Settings::shared().reportAccent(), QStringLiteral("#112233"));
}

// Each switch is checked at its own setting, starting from all of them on. The pickers show a
// stored number only if it is among their choices, and the login switch follows a file instead of
// a setting.
TEST_F(SettingsPageTest, NotificationCalendarAndStartupRows) {
    const QStringList titles{QStringLiteral("Budget alerts"), QStringLiteral("Retainer alerts"),
                             QStringLiteral("Forgotten projects"), QStringLiteral("Weekly summary"),
                             QStringLiteral("Show when DaVinci Resolve opens")};
    for (const QString& t : titles) EXPECT_TRUE(page->toggle(t)->isChecked()) << t.toStdString();
    const int before = model->settingsTick();
    click(page->toggle(QStringLiteral("Weekly summary")));
    EXPECT_FALSE(Settings::shared().notifyWeekly());
    click(page->toggle(QStringLiteral("Weekly summary")));
    EXPECT_TRUE(Settings::shared().notifyWeekly());
    // Two clicks, two ticks: turning a switch back on tells the model just as turning it off does.
    EXPECT_EQ(model->settingsTick(), before + 2);
    click(page->toggle(QStringLiteral("Budget alerts")));
    click(page->toggle(QStringLiteral("Retainer alerts")));
    click(page->toggle(QStringLiteral("Forgotten projects")));
    EXPECT_FALSE(Settings::shared().notifyBudget() || Settings::shared().notifyRetainer() ||
                 Settings::shared().notifyForgotten());
    click(page->toggle(QStringLiteral("Show when DaVinci Resolve opens")));
    EXPECT_FALSE(Settings::shared().showWithResolve());
    EXPECT_FALSE(model->showWithResolve());

    SheetPicker* join = page->picker(QStringLiteral("Join pauses shorter than"));
    SheetPicker* hide = page->picker(QStringLiteral("Hide work blocks shorter than"));
    EXPECT_EQ(join->currentText(), QStringLiteral("5 min"));
    EXPECT_EQ(join->count(), 5);
    EXPECT_EQ(hide->count(), 4);
    pick(QStringLiteral("Join pauses shorter than"), 0);
    pick(QStringLiteral("Hide work blocks shorter than"), 10);
    EXPECT_EQ(Settings::shared().calMergeMinutes(), 0);
    EXPECT_EQ(Settings::shared().calHideMinutes(), 10);
    // 3 minutes is not offered by the picker. It has to show no choice and leave the 3 stored,
    // instead of moving to a neighbouring value.
    Settings::shared().setCalHideMinutes(3);
    model->setSettingsTick(model->settingsTick() + 1);
    settle();
    EXPECT_EQ(hide->currentIndex(), -1);
    EXPECT_EQ(Settings::shared().calHideMinutes(), 3);

    // The login item is the autostart entry; the switch shows what is on disk.
    SheetSwitch* login = page->toggle(QStringLiteral("Launch at login"));
    EXPECT_FALSE(login->isChecked());
    EXPECT_TRUE(page->footnote(QStringLiteral("Launch at login")).isEmpty());
    // Turning the switch on creates the file at entryPath() and turning it off deletes it, so the
    // file itself is checked together with the switch.
    click(login);
    EXPECT_TRUE(QFile::exists(LoginItem::entryPath()));
    EXPECT_TRUE(login->isChecked());
    EXPECT_TRUE(model->launchAtLogin());
    click(login);
    EXPECT_FALSE(QFile::exists(LoginItem::entryPath()));
    EXPECT_FALSE(login->isChecked());
}

TEST_F(SettingsPageTest, ClientsHelpAndReset) {
    // Registered with B before A, so the expected A, B shows that the list is sorted by name and
    // not in the order of registration.
    for (const QString& p : {QStringLiteral("Temp B"), QStringLiteral("Temp A")}) {
        store->registerProject(p);
        store->setIgnored(p, true);
    }
    model->refresh();
    settle();
    EXPECT_EQ(page->ignoredShown(), (std::vector<QString>{QStringLiteral("Temp A"), QStringLiteral("Temp B")}));
    // The button is looked up by project name for each click, because the list changes once a
    // project is tracked again.
    click(page->trackAgainButton(QStringLiteral("Temp A")));
    EXPECT_EQ(page->ignoredShown(), (std::vector<QString>{QStringLiteral("Temp B")}));
    EXPECT_FALSE(store->projectInfo(QStringLiteral("Temp A"))->ignored);
    click(page->trackAgainButton(QStringLiteral("Temp B")));
    EXPECT_TRUE(page->ignoredShown().empty());

    const int before = model->settingsTick();
    click(page->button(QStringLiteral("Open Clients")));
    EXPECT_EQ(model->section(), AppSection::clients);
    click(page->button(QStringLiteral("Show\u2026")));
    EXPECT_EQ(fake.count("showOnboarding"), 1);
    click(page->resetButton());
    EXPECT_EQ(fake.count("resetAllStats"), 1);
    // These buttons open something or ask the controller; they change no setting, so the tick
    // stays where it was.
    EXPECT_EQ(model->settingsTick(), before);

    model->setController({});
    // Without a controller the click must do nothing, and the count stays at 1.
    click(page->resetButton());
    EXPECT_EQ(fake.count("resetAllStats"), 1);
}

// A page made while dark and shown light afterwards: typed values and the accent's hex are
// drawn in the light text colour, not in the dark appearance's white.
TEST_F(SettingsPageTest, FilledFieldsTakeTheTextColourOfTheAppearanceNow) {
    Settings::shared().setReportAccent(QStringLiteral("#2FBF71"));
    Settings::shared().setDistanceRate(0.44);
    std::unique_ptr<SettingsPage> made;
    {
        // Holds until the end of the block. The grab inside makes the page really paint while
        // dark, so dark colours had their chance to settle in the fields.
        Theme::ScopedAppearance dark(true);
        made = std::make_unique<SettingsPage>(model.get());
        made->resize(820, 900);
        made->show();
        settle();
        made->grab();
    }
    const QList<CommitLineEdit*> edits = made->findChildren<CommitLineEdit*>();
    ASSERT_FALSE(edits.empty());
    // Makes sure at least one field holds text; with empty fields alone the text colour would be
    // compared but never drawn.
    bool filled = false;
    for (CommitLineEdit* edit : edits) filled = filled || !edit->text().isEmpty();
    EXPECT_TRUE(filled);
    const QString dir = QStringLiteral(TARNVELLE_ARTIFACTS_DIR) + QStringLiteral("/settings");
    QDir().mkpath(dir);
    // Light comes first, as the change from the dark the page was made in, then dark again for the
    // way back. The palettes are read after the grab, once the page has painted in the appearance
    // of the round.
    for (const bool dark : {false, true}) {
        Theme::ScopedAppearance now(dark);
        EXPECT_TRUE(made->grab().save(dir + (dark ? "/settings-switched-back-dark.png"
                                                  : "/settings-light-after-dark.png")));
        for (CommitLineEdit* edit : edits) {
            EXPECT_EQ(edit->palette().color(QPalette::Text), Theme::text()) << edit->text().toStdString();
            EXPECT_EQ(edit->palette().color(QPalette::PlaceholderText), Theme::dim());
        }
    }
}

namespace {
// The paints and layout requests of the widgets under a root, while it lives.
class PageEvents : public QObject {
  public:
    // A filter on the application sees the events of widgets made later too, which a filter on
    // each present child would miss.
    explicit PageEvents(QWidget* root) : root_(root) { qApp->installEventFilter(this); }
    ~PageEvents() override { qApp->removeEventFilter(this); }
    // Counted by class name, so a failure can say which kind of widget was busy.
    std::map<QString, int> paints, layouts;

  protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        auto* w = qobject_cast<QWidget*>(o);
        // Takes the root and what lies inside it. isAncestorOf() stays within one window, so a
        // child that is a window of its own is not counted.
        if (!w || (w != root_ && !root_->isAncestorOf(w))) return false;
        const QString name = QString::fromLatin1(w->metaObject()->className());
        if (e->type() == QEvent::Paint) ++paints[name];
        if (e->type() == QEvent::LayoutRequest) ++layouts[name];
        // The filter only watches; returning true would keep the event from its widget and change
        // what is being measured.
        return false;
    }

  private:
    QWidget* root_;
};

// Puts the counts on one line for a failure message, such as "SheetSwitch ×2 ".
std::string listed(const std::map<QString, int>& counts) {
    std::string out;
    for (const auto& [name, n] : counts) out += name.toStdString() + " \u00d7" + std::to_string(n) + " ";
    return out;
}
}  // namespace

// The model republishes every second while the tracker counts; nothing the page shows changes
// then, so nothing on it repaints or lays out again (a logo in the well, switches on and off).
TEST_F(SettingsPageTest, ACountingSecondRepaintsAndLaysOutNothing) {
    for (const QString& logo : {QStringLiteral("mark"), QStringLiteral("none")}) {
        SCOPED_TRACE(logo.toStdString());
        Settings::shared().setReportLogo(logo);
        // Set anew in each round because the end of the round before turned it off.
        Settings::shared().setNotifyWeekly(true);
        store->registerProject(QStringLiteral("Teaser"));
        store->registerProject(QStringLiteral("Old Teaser"));
        store->setIgnored(QStringLiteral("Old Teaser"), true);
        goLive(QStringLiteral("Teaser"), clock);
        const qint64 live = *store->insertSegment(QStringLiteral("Teaser"), Category::editing, clock, clock + 1);
        model->refresh();
        // Parts scrolled out of sight get no paint events, so a needless repaint there would go
        // unnoticed in the usual height.
        page->resize(820, 2600);  // every section in sight
        settle();
        // The first seconds still bring the ignored name in and lay the page out; the ones
        // after it count.
        std::optional<PageEvents> events;
        // Seconds 0 to 2 let the page come to rest; the log starts at second 3, so 3, 4 and 5 are
        // counted.
        for (int second = 0; second <= 5; ++second) {
            if (second == 3) {
                ASSERT_EQ(page->ignoredShown(), std::vector<QString>{QStringLiteral("Old Teaser")});
                events.emplace(page.get());
            }
            clock += 1;
            store->updateEnd(live, clock);
            model->refresh();
            settle();
        }
        EXPECT_TRUE(events->paints.empty()) << listed(events->paints);
        EXPECT_TRUE(events->layouts.empty()) << listed(events->layouts);

        // A change the page shows still repaints it.
        events->paints.clear();
        Settings::shared().setNotifyWeekly(false);
        model->setSettingsTick(model->settingsTick() + 1);
        settle();
        EXPECT_FALSE(page->toggle(QStringLiteral("Weekly summary"))->isChecked());
        // Also proves that the log catches repaints at all, without which the empty maps above
        // would mean little. A class that was not seen reads as 0.
        EXPECT_GT(events->paints[QStringLiteral("SheetSwitch")], 0);
    }

    // "My logo" stays the choice while the user picks another file: the well shows the new one.
    QImage first(64, 64, QImage::Format_ARGB32);
    first.fill(Qt::red);
    ASSERT_TRUE(ReportLogo::save(first));
    Settings::shared().setReportLogo(QStringLiteral("custom"));
    model->setSettingsTick(model->settingsTick() + 1);
    settle();
    // Started after the first logo has been shown and settled, so its paints do not count for the
    // second one.
    PageEvents events(page.get());
    QImage second(64, 32, QImage::Format_ARGB32);
    for (int y = 0; y < second.height(); ++y)
        for (int x = 0; x < second.width(); ++x) second.setPixel(x, y, qRgba(x * 4, y * 8, 90, 255));
    // The stored choice remains "custom"; the saved picture is all that differs. A page comparing
    // just the setting would miss the change and keep showing the red square.
    ASSERT_TRUE(ReportLogo::save(second));
    model->setSettingsTick(model->settingsTick() + 1);
    settle();
    EXPECT_GT(events.paints[QStringLiteral("ReportLogoWell")], 0);
}

// Saves the whole page as a series of pictures in both appearances. Only the saving is checked;
// the pictures are for looking at.
TEST_F(SettingsPageTest, Screenshots) {
    const QString dir = QStringLiteral(TARNVELLE_ARTIFACTS_DIR) + QStringLiteral("/settings");
    QDir().mkpath(dir);
    store->registerProject(QStringLiteral("Old Teaser"));
    store->setIgnored(QStringLiteral("Old Teaser"), true);
    Settings::shared().setReportName(QStringLiteral("Studio Nord"));
    model->refresh();
    for (bool dark : {true, false}) {
        Theme::ScopedAppearance appearance(dark);
        QWidget host;
        // The page stands on a plain host widget here, so the host has to paint the theme's
        // background itself.
        QPalette pal = host.palette();
        pal.setColor(QPalette::Window, Theme::bg());
        host.setPalette(pal);
        host.setAutoFillBackground(true);
        auto* layout = new QVBoxLayout(&host);
        layout->setContentsMargins(24, 20, 24, 0);
        // The layout hands the page to `host` as its child, and it is deleted with the host at the
        // end of the round.
        auto* shotPage = new SettingsPage(model.get());
        layout->addWidget(shotPage);
        host.resize(860, 900);
        host.show();
        settle();
        QWidget& shot = host;
        QScrollBar* bar = shotPage->scroller()->verticalScrollBar();
        int part = 0;
        // The host's 900 less the top margin of 20 leaves 880 for the page, so steps of 820 make
        // neighbouring pictures overlap and no row is lost at a cut.
        for (int y = 0;; y += 820) {
            bar->setValue(std::min(y, bar->maximum()));
            settle();
            const QString name = QStringLiteral("/settings-%1-%2.png").arg(dark ? "dark" : "light").arg(++part);
            EXPECT_TRUE(shot.grab().save(dir + name));
            // Tested after the picture is saved, so the clamped last part is included. With a
            // maximum of 1000 the positions are 0, 820 and 1000; a page that needs no scrolling
            // gives one picture.
            if (y >= bar->maximum()) break;
        }
    }
}

// A footnote lays its lines out itself; it breaks, measures and draws them as the wrapping label
// it stands for, at every width the layouts ask about, and again after its text changes.
TEST_F(SettingsPageTest, FootnotesBreakMeasureAndDrawAsAWrappingLabel) {
    // Chosen for the ways a line can end: ordinary words, several sentences, arrows outside Latin
    // text, a word wider than a line followed by a blank at the end, and a line break in the text.
    const QString texts[] = {
        QStringLiteral("Back after 2+ minutes? Choose whether to keep that time"),
        QStringLiteral("Only what you charge. Tracked time, the calendar and timers stay exact. Filming and "
                       "post-production are rounded separately; shoot days stay days."),
        QStringLiteral("Up to 15 min past a step rounds down. e.g. 22h 05m \u2192 22h, 1h 40m \u2192 2h, 7h 30m \u2192 8h"),
        QStringLiteral("See https://example.com/a-very-long-address-that-no-line-can-hold-whole for more "),
        QStringLiteral("Two lines\nof their own"),
    };
    SettingsFootnote foot(QString{});
    // The measure to compare with: the same font and the dim colour, so that any difference in the
    // pictures comes from the breaking or drawing.
    WrapText label(QString{}, foot.font(), Theme::dim, 420);
    label.setMaximumHeight(foot.maximumHeight());
    for (const QString& text : texts) {
        foot.setText(text);
        label.setText(text);
        // One pair of widgets goes through all texts and widths, so a line break kept from the
        // width or text before would show up here.
        for (int width : {120, 153, 185, 303, 420, 710}) {
            const int height = foot.heightForWidth(width);
            // The footnote's answer already respects its maximum height, while the label's has to
            // be cut to it. An ASSERT, since pictures at a wrong height would say nothing more.
            ASSERT_EQ(height, std::min(label.heightForWidth(width), label.maximumHeight()))
                << text.toStdString() << " at " << width;
            foot.resize(width, height);
            label.resize(width, height);
            // QImage compares size and pixels, so a glyph placed elsewhere fails even when the
            // heights agree.
            EXPECT_EQ(foot.grab().toImage(), label.grab().toImage()) << text.toStdString() << " at " << width;
        }
    }
}

// Making the page shows nothing outside it: none of its parts opens as a window of its own on
// the way into its rows.
TEST_F(SettingsPageTest, MakingThePageOpensNoWindow) {
    // Counts the widgets that get a Show event while they are windows. A part shown before it has
    // a parent is such a window for a moment, even if it ends up inside a row.
    struct WindowShows : QObject {
        int shown = 0;
        bool eventFilter(QObject* o, QEvent* e) override {
            if (e->type() == QEvent::Show && o->isWidgetType() && static_cast<QWidget*>(o)->isWindow()) ++shown;
            return false;
        }
    } shows;
    qApp->installEventFilter(&shows);
    // Made but not shown, so the page's own window does not add to the count.
    auto second = std::make_unique<SettingsPage>(model.get());
    qApp->removeEventFilter(&shows);
    EXPECT_EQ(shows.shown, 0);
}
