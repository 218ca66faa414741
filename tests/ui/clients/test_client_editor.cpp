// The client editor on the real controller and a temporary store: creating, editing,
// renaming, the retainer, the logo files, and the shoot-day rule behind the long-day switch.

#include "test_away_fixture.h"

#include "foundation/client_logos.h"
#include "foundation/durations.h"
#include "foundation/names.h"
#include "foundation/theme.h"
#include "ui/clients/client_edit_view.h"
#include "ui/clients/logo_framing.h"
#include "ui/clients/retainer_form.h"
#include "ui/kit/header_button.h"
#include "ui/kit/sheet_field.h"
#include "ui/kit/sheet_footer.h"
#include "ui/kit/sheet_header.h"
#include "ui/kit/sheet_row.h"
#include "ui/kit/kit_label.h"
#include "ui/sheets/add_time_sheet.h"
#include "ui/sheets/manual_time_form.h"
#include "ui/sheets/sheet_parts.h"

#include "hostile_logos.h"
#include "hostile_names.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTimer>
#include <QLineEdit>
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QPainter>
#include <QTest>

namespace {

// Grabs the view at the size it already has. The look lasts for one turn of the loop, and the
// events run between setting it and the grab, so that the widgets can take on the new colours
// first.
void shoot(QWidget* view, const QString& name) {
    const QString dir = QStringLiteral(TARNVELLE_ARTIFACTS_DIR) + QStringLiteral("/clients");
    QDir().mkpath(dir);
    for (bool dark : {true, false}) {
        Theme::ScopedAppearance look(dark);
        QCoreApplication::processEvents();
        view->grab().save(dir + QLatin1Char('/') + name + (dark ? QStringLiteral("-dark.png") : QStringLiteral("-light.png")));
    }
}

}  // namespace

// Drives the editor as a user would, through the controller's panel, and then reads the store to
// see what was written. The usual order in a test is showClientEditor, editor(), type or paste,
// save, and editor() again to see whether the panel closed.
class ClientEditor : public PromptsControllerTest {
protected:
    // The base sets up first, then the clock is fixed at noon on 10 March 2026. The dates expected
    // of a new retainer and of its "used" figure are reckoned from this moment.
    void SetUp() override {
        PromptsControllerTest::SetUp();
        clock = localAt(2026, 3, 10, 12);
        dir = TestEnv::freshDir(QStringLiteral("logos"));
    }

    // Runs pending events first, so a panel that was just opened or closed is seen in its new
    // state. Null means that there is no visible panel or that it holds something else. Tests read
    // null as "the editor closed" and the same pointer as "it stayed open with its contents".
    ClientEditView* editor() {
        QCoreApplication::processEvents();
        if (!c().adminPanel || !c().adminPanel->isVisible()) return nullptr;
        return qobject_cast<ClientEditView*>(c().adminPanel->contentView());
    }
    // Replaces a field's text as typed keys.
    static void type(SheetField* field, const QString& text) {
        QLineEdit* e = field->lineEdit();
        e->selectAll();
        // The Backspace empties the field by itself, so an empty text clears it too; with
        // keyClicks alone the old text would stay.
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClicks(e, text);
        QCoreApplication::processEvents();
    }
    // Replaces a field's text as pasted.
    static void paste(SheetField* field, const QString& text) { HostileNames::paste(field->lineEdit(), text); }
    // Clicks the button with the mouse instead of calling the view, so whatever bars the button
    // also bars the save. Tests therefore call it on a disabled button too, and check that nothing
    // was written.
    static void save(ClientEditView* v) {
        QWidget* b = v->footer()->primaryButton();
        QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
        QCoreApplication::processEvents();
    }
    // Compares names exactly, case included, against a list read anew on each call. The result is
    // a copy: after a further save, call it again to see the new values.
    std::optional<Client> client(const QString& name) {
        for (const Client& cl : store().clients())
            if (cl.name == name) return cl;
        return std::nullopt;
    }
    // Writes a plain red picture. The format decides the bytes and the name has no say, so a JPEG
    // can be stored as "logo.txt". The default of 40 by 20 is twice as wide as high, which the
    // fill zoom of 2 in the framing tests rests on.
    QString file(const QString& name, const QByteArray& format, QSize size = QSize(40, 20)) {
        QImage img(size, QImage::Format_ARGB32);
        img.fill(Qt::red);
        const QString path = dir + QLatin1Char('/') + name;
        img.save(path, format.constData());
        return path;
    }
    // A fresh folder for the test's logo files, set in SetUp.
    QString dir;
};

TEST_F(ClientEditor, NewClientIsCreatedWithRateRulesAndRetainer) {
    c().showClientEditor(std::nullopt);
    ClientEditView* v = editor();
    ASSERT_TRUE(v);
    EXPECT_EQ(c().adminPanel->windowTitle(), QStringLiteral("New Client"));
    EXPECT_EQ(v->header()->titleLabel()->text(), QStringLiteral("New client"));
    EXPECT_FALSE(v->footer()->primaryEnabled());
    EXPECT_FALSE(v->deleteButton());
    shoot(v, QStringLiteral("editor-new"));

    // The blanks around the name must not reach the store: the client is looked up below as plain
    // "Acme".
    type(v->nameField(), QStringLiteral("  Acme\t"));
    // A decimal comma is understood: "85,5" is stored as 85.5 and comes back in the field as
    // "85.5".
    type(v->rateField(), QStringLiteral("85,5"));
    type(v->dayHoursField(), QStringLiteral("10"));
    v->form()->setLongDays(true);
    v->form()->setOn(true);
    v->form()->setFee(QStringLiteral("1200"));
    v->form()->setAmount(QStringLiteral("10"));
    v->form()->setUsedBefore(QStringLiteral("2"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(v->footer()->primaryEnabled());
    EXPECT_EQ(v->exampleLabel()->text(), QStringLiteral("13h on a 10-hour day = 1 day"));
    shoot(v, QStringLiteral("editor-retainer"));
    save(v);

    EXPECT_FALSE(editor());
    const auto acme = client(QStringLiteral("Acme"));
    ASSERT_TRUE(acme);
    EXPECT_DOUBLE_EQ(acme->rate, 85.5);
    EXPECT_EQ(acme->shoot, (ShootRules{10, true}));
    ASSERT_TRUE(acme->retainer);
    EXPECT_DOUBLE_EQ(acme->retainer->fee, 1200);
    EXPECT_DOUBLE_EQ(acme->retainer->usedBefore, 2);
    // The hours used before are dated with the clock at the moment of saving.
    EXPECT_DOUBLE_EQ(acme->retainer->usedAsOf, clock);
    // The test sets neither start nor end, so these are the form's own defaults: the first and
    // last day of the clock's year, 2026.
    EXPECT_DOUBLE_EQ(acme->retainer->start, localAt(2026, 1, 1, 0));
    EXPECT_DOUBLE_EQ(acme->retainer->end, localAt(2026, 12, 31, 0));

    // Editing: the stored values come back; leaving "used" alone keeps its date; the retainer goes off.
    clock += 3600;
    // Opened by id this time, which makes it an edit: the title changes and the delete button
    // exists.
    c().showClientEditor(acme->id);
    v = editor();
    ASSERT_TRUE(v);
    EXPECT_EQ(c().adminPanel->windowTitle(), QStringLiteral("Client"));
    EXPECT_EQ(v->form()->rate(), QStringLiteral("85.5"));
    EXPECT_EQ(v->form()->usedBefore(), QStringLiteral("2"));
    // The clock has moved on by an hour, so a date stamped anew on opening would differ from this
    // one.
    EXPECT_EQ(v->form()->retainer()->usedAsOf, clock - 3600);
    EXPECT_TRUE(v->deleteButton());
    // Switching off and saving removes the stored retainer from the client; it isn't kept as an
    // inactive one.
    v->form()->setOn(false);
    save(v);
    EXPECT_FALSE(client(QStringLiteral("Acme"))->retainer);
}

TEST_F(ClientEditor, TakenNamesAreRefusedAndTheEditorStaysOpen) {
    const auto acme = store().addClient(QStringLiteral("Acme"), 90);
    Retainer r;
    r.fee = 500;
    r.amount = 4;
    r.start = localAt(2026, 1, 1, 0);
    r.end = localAt(2026, 12, 31, 0);
    store().setRetainer(*acme, r);
    const auto studio = store().addClient(QStringLiteral("Studio"), 40);

    // A new client under the name of an existing one neither overwrites it nor switches off its retainer.
    c().showClientEditor(std::nullopt);
    ClientEditView* v = editor();
    // The blank at the end makes this a different string from "Acme", yet it counts as the same
    // name, because names are compared after tidying.
    type(v->nameField(), QStringLiteral("Acme "));
    type(v->rateField(), QStringLiteral("10"));
    save(v);
    // Asserted, not expected, since the next line reads alerts[0] and would run past the end of an
    // empty list.
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, QStringLiteral("A client named \u201CAcme\u201D exists already"));
    EXPECT_EQ(editor(), v);
    EXPECT_DOUBLE_EQ(client(QStringLiteral("Acme"))->rate, 90);
    // The whole record is compared, so a change to any field of the stored retainer would show
    // here.
    EXPECT_EQ(client(QStringLiteral("Acme"))->retainer, r);
    EXPECT_EQ(store().clients().size(), 2u);

    // Renaming to a taken name says so and keeps the editor; keeping one's own name saves.
    c().showClientEditor(*studio);
    v = editor();
    type(v->nameField(), QStringLiteral("Acme"));
    save(v);
    EXPECT_EQ(alerts.size(), 2u);
    EXPECT_EQ(editor(), v);
    EXPECT_TRUE(client(QStringLiteral("Studio")));
    // The editor that was refused is used again without reopening it, which shows that a refusal
    // leaves it in working order.
    type(v->nameField(), QStringLiteral("Studio North"));
    save(v);
    EXPECT_FALSE(editor());
    // The id stays the same, so a rename changes the existing client and doesn't replace it with a
    // new one.
    EXPECT_EQ(client(QStringLiteral("Studio North"))->id, *studio);
}

TEST_F(ClientEditor, CancelWritesNothingAndNewClientRateQuestionCancelCreatesNothing) {
    c().showClientEditor(std::nullopt);
    ClientEditView* v = editor();
    type(v->nameField(), QStringLiteral("Ghost"));
    QTest::keyClick(v, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_FALSE(editor());
    EXPECT_TRUE(store().clients().empty());

    // Answers are queued before the call, in the order the questions come: first the name with its
    // text, then the rate. The client must not be created between the two questions, or cancelling
    // the second would leave it behind.
    answer(0, QStringLiteral("Ghost"));
    answer(1);  // "Cancel" at the rate
    EXPECT_FALSE(c().promptNewClient());
    EXPECT_TRUE(store().clients().empty());
}

// A file that would keep a renderer busy for minutes (a PDF page tree that holds itself) is
// refused within the reading's limit, and the app's timers go on firing meanwhile.
TEST_F(ClientEditor, AnEndlessLogoIsRefusedWhileTimersGoOn) {
    const auto id = store().addClient(QStringLiteral("Acme"), 0);
    c().showClientEditor(*id);
    ClientEditView* v = editor();
    RetainerForm* f = v->form();
    QFile loop(dir + QStringLiteral("/loop.pdf"));
    ASSERT_TRUE(loop.open(QIODevice::WriteOnly));
    loop.write(HostileLogos::loopPdf());
    loop.close();
    // Stands in for the file dialog, so chooseLogo gets its path without a window waiting for a
    // user.
    f->pickFile = [&] { return std::optional<QString>(loop.fileName()); };

    // Runs the choice while a timer ticks, and gives back the milliseconds it took and the number
    // of ticks counted meanwhile.
    const auto [ms, ticks] = HostileLogos::whileTicking([&] { f->chooseLogo(); });
    QCoreApplication::processEvents();
    EXPECT_TRUE(f->logoError());
    // A refused file leaves nothing half done: no framing opens, and the form doesn't count the
    // logo as changed, so saving wouldn't touch the stored one.
    EXPECT_FALSE(f->framing());
    EXPECT_FALSE(f->logoChanged());
    EXPECT_EQ(v->hintLabel()->text(), QStringLiteral("Couldn't read that file. Try a PNG, JPG, SVG or PDF."));
    // Stopped at the helper's processor limit: about that long on an idle machine, longer on a busy one.
    EXPECT_LT(ms, 6 * ClientLogos::pickTimeLimitMs + 2000);
    // Asks for at least one tick per 100 ms: a reading of 5000 ms needs 50. A reading that blocked
    // the event loop would take the time but collect hardly any ticks.
    EXPECT_GE(ticks, ms / 100) << ms << " ms";
}

TEST_F(ClientEditor, LogoFromFilesFramedAndSaved) {
    const auto id = store().addClient(QStringLiteral("Acme"), 0);
    c().showClientEditor(*id);
    ClientEditView* v = editor();
    RetainerForm* f = v->form();
    // Without a logo there is nothing to reframe or remove.
    EXPECT_FALSE(v->reframeButton()->isEnabled());
    EXPECT_FALSE(v->removeButton()->isEnabled());

    // Refused: a text file, a file of image bytes under a wrong name is taken by content,
    // and a file above the size limit.
    QFile text(dir + QStringLiteral("/notes.png"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not an image");
    text.close();
    f->setLogoFrom(text.fileName());
    QCoreApplication::processEvents();
    EXPECT_TRUE(f->logoError());
    EXPECT_FALSE(f->framing());
    EXPECT_EQ(v->hintLabel()->text(), QStringLiteral("Couldn't read that file. Try a PNG, JPG, SVG or PDF."));
    shoot(v, QStringLiteral("editor-logo-error"));
    // One pixel over the longest side allowed, and one pixel high, so that the side is what breaks
    // the limit while the file stays small.
    const QString huge = file(QStringLiteral("huge.png"), "PNG", QSize(ClientLogos::maxPixelSide + 1, 1));
    f->setLogoFrom(huge);
    EXPECT_TRUE(f->logoError());
    // An SVG that draws another file of the disk.
    const QString peeking = dir + QStringLiteral("/peeking.svg");
    QFile peek(peeking);
    ASSERT_TRUE(peek.open(QIODevice::WriteOnly));
    peek.write("<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' width='20' "
               "height='20'><image width='20' height='20' xlink:href='" + QFile::encodeName(huge) + "'/></svg>");
    // Closed before the form reads it, as the bytes may still sit in the file's buffer until then.
    peek.close();
    f->setLogoFrom(peeking);
    EXPECT_TRUE(f->logoError());

    // JPEG bytes under a text file's name, which has to be accepted below.
    const QString misnamed = file(QStringLiteral("logo.txt"), "JPEG");
    const QString svg = dir + QStringLiteral("/logo.svg");
    QFile s(svg);
    ASSERT_TRUE(s.open(QIODevice::WriteOnly));
    s.write("<svg xmlns='http://www.w3.org/2000/svg' width='20' height='20'><rect width='20' height='20' fill='blue'/></svg>");
    s.close();
    const QString pdf = dir + QStringLiteral("/logo.pdf");
    {
        // The braces matter: the painter and then the writer are destroyed at their end, and that
        // finishes the PDF. Read any earlier, the file would be incomplete.
        QPdfWriter writer(pdf);
        writer.setPageSize(QPageSize(QSizeF(40, 20), QPageSize::Point));
        QPainter painter(&writer);
        painter.fillRect(QRectF(0, 0, 100, 100), Qt::blue);
    }
    // Each kind of file gets as far as the framing view and is then cancelled. Cancelling has to
    // leave the form as it was, with no logo and no change noted, so every turn starts from the
    // same state.
    for (const QString& path : {file(QStringLiteral("logo.png"), "PNG"), misnamed, svg, pdf}) {
        f->setLogoFrom(path);
        QCoreApplication::processEvents();
        ASSERT_TRUE(f->framing()) << path.toStdString();
        EXPECT_FALSE(f->logoError());
        ASSERT_TRUE(v->framingView());
        v->framingView()->cancel();
        QCoreApplication::processEvents();
        EXPECT_FALSE(f->logo());
        EXPECT_FALSE(f->logoChanged());
    }

    // A picture twice as wide as high: "Fill" zooms 2; a drag of 50 pt moves a quarter of the square.
    f->setLogoFrom(file(QStringLiteral("wide.png"), "PNG"));
    QCoreApplication::processEvents();
    LogoFrameView* frameView = v->framingView();
    ASSERT_TRUE(frameView);
    shoot(frameView, QStringLiteral("frame-logo"));
    EXPECT_DOUBLE_EQ(frameView->model()->fillZoom(), 2);
    LogoCanvas* canvas = frameView->canvasView();
    QTest::mousePress(canvas, Qt::LeftButton, {}, QPoint(100, 100));
    // The move is built by hand so that it carries the left button as held. Its own button is
    // NoButton, as a move isn't caused by a press.
    QMouseEvent move(QEvent::MouseMove, QPointF(150, 100), canvas->mapToGlobal(QPointF(150, 100)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(canvas, &move);
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, QPoint(150, 100));
    // 50 of the square's 200 points is 0.25. The offset is kept as a share of the side, not in
    // points.
    EXPECT_DOUBLE_EQ(frameView->model()->f().dx, 0.25);
    frameView->model()->scrollZoom(1, false);
    // A new logo opens at a zoom of 0.84, and the drag left that alone. One scroll step multiplies
    // it by 1.048, which gives 0.88032.
    EXPECT_NEAR(frameView->model()->f().zoom, 0.84 * 1.048, 1e-9);
    frameView->useLogo();
    QCoreApplication::processEvents();
    ASSERT_TRUE(f->logo());
    // The finished logo is 512 by 512 whatever the size of the picture, here 40 by 20.
    EXPECT_EQ(f->logo()->size(), QSize(512, 512));
    EXPECT_TRUE(v->reframeButton()->isEnabled());
    save(v);
    // After the save the picture and its frame are found under the client's id, so a later rename
    // doesn't part them from the client.
    EXPECT_TRUE(QFile::exists(ClientLogos::url(*id)));
    EXPECT_NEAR(ClientLogos::frame(*id)->dx, 0.25, 1e-9);

    // Removing it deletes the files on save.
    c().showClientEditor(*id);
    v = editor();
    EXPECT_TRUE(v->form()->logo());
    v->form()->removeLogo();
    save(v);
    EXPECT_FALSE(QFile::exists(ClientLogos::url(*id)));
}

TEST_F(ClientEditor, EveryFilmingDateBillsOneDayWhateverTheLongDaySwitch) {
    // (day hours, long days, hours worked): always one billed day.
    struct Case {
        double dayHours;
        bool longDays;
        double hours;
    };
    // The hours lie below, at and above the day's length, up to twice as long (16 on an 8-hour
    // day), and include none at all: 0 hours on a filming date is still one day.
    for (const Case& k : {Case{10, true, 13}, Case{10, true, 10}, Case{10, true, 4}, Case{8, true, 11},
                          Case{8, true, 16}, Case{8, true, 8.5}, Case{10, false, 13}, Case{8, false, 20},
                          Case{24, true, 24}, Case{1, true, 0}}) {
        const ShootRules rules{k.dayHours, k.longDays};
        EXPECT_DOUBLE_EQ(rules.days(k.hours), 1) << k.dayHours << " " << k.longDays << " " << k.hours;
        // The same rule with the time given in seconds, as the store's rows have it.
        EXPECT_DOUBLE_EQ(rules.daysForSeconds(k.hours * 3600), 1);
    }

    // The editor's example line says what is billed, with the switch on.
    RetainerForm form(std::nullopt);
    // The form works by itself here, with no view, panel or store behind it.
    form.setName(QStringLiteral("Acme"));
    form.setDayHours(QStringLiteral("24"));
    EXPECT_DOUBLE_EQ(form.shoot().dayHours, 24);
    // Above the longest day: refused, not cut to 24.
    form.setDayHours(QStringLiteral("30"));
    // Out of range is a problem that bars saving, while text that isn't a number, as below, falls
    // back to the default of 8 hours.
    EXPECT_EQ(form.problem(), QStringLiteral("At most 24"));
    EXPECT_FALSE(form.canSave());
    form.setDayHours(QStringLiteral("abc"));
    EXPECT_DOUBLE_EQ(form.shoot().dayHours, 8);
    form.setLongDays(true);
    // The example takes a day three hours longer than the one typed: 7.5 gives 10.5h. Where the
    // typed value can't be used it is worked out from the default, so 8 gives 11h.
    for (const auto& [typed, line] :
         std::vector<std::pair<QString, QString>>{{"10", "13h on a 10-hour day = 1 day"},
                                                  {"7.5", "10.5h on a 7.5-hour day = 1 day"},
                                                  {"30", "11h on a 8-hour day = 1 day"},  // refused: the default
                                                  {"abc", "11h on a 8-hour day = 1 day"}}) {
        form.setDayHours(typed);
        EXPECT_EQ(form.longDaysExample(), line) << typed.toStdString();
    }
    form.setDayHours(QStringLiteral("0"));
    // Zero is raised to the shortest day of one hour; it doesn't fall back to 8 as the refused
    // values do.
    EXPECT_DOUBLE_EQ(form.shoot().dayHours, 1);
}

// A 13-hour filming day of a client whose longer days "count for more": the add-time sheet
// shows one day, stores one day, and the project's filming line bills that one day.
TEST_F(ClientEditor, ALongFilmingDayOfALongDayClientBillsOneDay) {
    const qint64 id = *store().addClient(QStringLiteral("Quillmoor"), 0);
    // addClient takes just a name and a rate, so the day rules follow in an update.
    store().updateClient(id, QStringLiteral("Quillmoor"), 0, ShootRules{10, true});
    store().registerProject(QStringLiteral("Brand film"));
    store().setProjectClient(QStringLiteral("Brand film"), id);
    // The rows above went straight into the store, so the model has to read them before the sheet
    // is opened.
    model().refresh();
    c().showDayEntryPrompt(localAt(2026, 3, 8, 9), QStringLiteral("Brand film"));
    QCoreApplication::processEvents();
    auto* s = qobject_cast<AddTimeSheet*>(c().adminPanel->contentView());
    ASSERT_TRUE(s);
    ASSERT_EQ(s->form()->days().size(), 1u);
    // A copy, kept for its id, which finds the day's row of widgets. After the time is edited the
    // copy is out of date, so the text is then read from the form's own list again.
    const ManualTimeForm::Day day = s->form()->days()[0];
    // The sheet proposes 10 hours, the length of this client's filming day.
    EXPECT_EQ(s->form()->dayText(day), QStringLiteral("10h 00m \u00B7 1 day"));
    s->dayRows().at(day.id).to->setTime(QTime(22, 0));  // 09:00 to 22:00: 13 hours on a 10-hour day
    QCoreApplication::processEvents();
    EXPECT_EQ(s->form()->dayText(s->form()->days()[0]), QStringLiteral("13h 00m \u00B7 1 day"));
    EXPECT_DOUBLE_EQ(s->form()->totalDays(), 1);
    QTest::keyClick(s, Qt::Key_Return);
    QCoreApplication::processEvents();
    const auto entries = store().manualEntries(QStringLiteral("Brand film"));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].days, std::optional<double>(1));
    // The time worked and the days billed are kept apart: all 13 hours (46,800 seconds) are
    // stored, but they bill one day.
    EXPECT_EQ(store().projectByDayFilming(QStringLiteral("Brand film")), (ByDayFilming{13 * 3600.0, 1}));
}

TEST_F(ClientEditor, LabelsPinchFramingButtonsAndFileDrops) {
    c().showClientEditor(std::nullopt);
    ClientEditView* v = editor();
    RetainerForm* f = v->form();
    // Every row label shows whole in its column.
    for (SheetRow* row : v->findChildren<SheetRow*>())
        EXPECT_EQ(row->label()->shownText(), row->label()->text());
    // Only a file address is taken from a drop, the first of several.
    const QString wide = file(QStringLiteral("wide.png"), "PNG");
    // With two files dropped, the first is taken and the second is ignored.
    EXPECT_EQ(LogoDropSpot::droppedFile({QUrl::fromLocalFile(wide), QUrl::fromLocalFile(dir + "/b.png")}),
              std::optional<QString>(wide));
    EXPECT_EQ(LogoDropSpot::droppedFile({QUrl(QStringLiteral("https://example.com/logo.png"))}), std::nullopt);
    EXPECT_EQ(LogoDropSpot::droppedFile({}), std::nullopt);

    f->setLogoFrom(wide);
    QCoreApplication::processEvents();
    LogoFrameView* frameView = v->framingView();
    ASSERT_TRUE(frameView);
    LogoFrameModel* m = frameView->model();
    LogoCanvas* canvas = frameView->canvasView();
    // A pinch multiplies the zoom it began with, within 0.2 … 6; below a hundredth it waits.
    auto pinch = [canvas](Qt::NativeGestureType type, double value) {
        // The value is the change since the last event, not since the pinch began: 0.995 means
        // "times 1.995".
        QNativeGestureEvent e(type, QPointingDevice::primaryPointingDevice(), 2, QPointF(100, 100),
                              QPointF(100, 100), QPointF(100, 100), value, QPointF());
        QCoreApplication::sendEvent(canvas, &e);
    };
    pinch(Qt::BeginNativeGesture, 0);
    pinch(Qt::ZoomNativeGesture, 0.005);
    // The step of 0.005 is held back, not lost: the zoom stays at 0.84 now, and the next step
    // includes it.
    EXPECT_DOUBLE_EQ(m->f().zoom, 0.84);
    pinch(Qt::ZoomNativeGesture, 0.995);  // 1.005 × 1.995 since the pinch began
    EXPECT_NEAR(m->f().zoom, 0.84 * 1.005 * 1.995, 1e-9);
    // Times 10 would be about 16.8, so the zoom stops at the upper limit of 6.
    pinch(Qt::ZoomNativeGesture, 9);
    EXPECT_DOUBLE_EQ(m->f().zoom, 6);
    pinch(Qt::EndNativeGesture, 0);
    // A new pinch starts from the zoom reached, 6. The step of -0.99 leaves a hundredth of it,
    // 0.06, which is raised to the lower limit of 0.2.
    pinch(Qt::BeginNativeGesture, 0);
    pinch(Qt::ZoomNativeGesture, -0.99);
    EXPECT_DOUBLE_EQ(m->f().zoom, 0.2);
    pinch(Qt::EndNativeGesture, 0);

    // The buttons: "Fill" zooms to the shorter side without the slider's limit, "Reset"
    // returns to the frame the sheet opened with, "Fit" to the standard frame.
    auto press = [frameView](const QString& title) {
        // Finds the button by its title. A title that matches none clicks nothing, and the check
        // after the press then fails.
        for (HeaderButton* b : frameView->findChildren<HeaderButton*>())
            if (b->title() == title) b->click();
    };
    press(QStringLiteral("Fill"));
    EXPECT_EQ(m->f(), (LogoFrame{2, 0, 0}));
    press(QStringLiteral("Reset"));
    EXPECT_EQ(m->f(), LogoFrame::standard());
    // Reset has just brought back the standard frame, so it is moved away first; otherwise "Fit"
    // would pass without doing anything.
    m->setF(LogoFrame{3, 0.1, -0.2});
    press(QStringLiteral("Fit"));
    EXPECT_EQ(m->f(), LogoFrame::standard());
}

TEST_F(ClientEditor, HostileNamesAreTidiedOrLeaveSaveDisabled) {
    // Stays in the store throughout, so the counts below are 1 after a refusal and 2 after a save.
    const auto studio = store().addClient(QStringLiteral("Studio"), 40);
    for (const HostileNames::Case& k : HostileNames::cases()) {
        c().showClientEditor(std::nullopt);
        ClientEditView* v = editor();
        ASSERT_TRUE(v) << k.label;
        paste(v->nameField(), k.typed);
        // The field keeps the text as pasted. Tidying applies to what is stored, and to whether
        // there is a name to save at all.
        EXPECT_EQ(v->form()->name(), k.typed) << k.label;
        EXPECT_EQ(v->footer()->primaryEnabled(), !k.tidied.isEmpty()) << k.label;
        save(v);
        if (k.tidied.isEmpty()) {
            EXPECT_EQ(editor(), v) << k.label;  // nothing typed is lost
            EXPECT_EQ(store().clients().size(), 1u) << k.label;
            // Closes the editor left open by the refusal, so the next case gets a new one with
            // empty fields.
            c().closePanel(c().adminPanel);
            continue;
        }
        EXPECT_FALSE(editor()) << k.label;
        const auto added = client(k.tidied);
        ASSERT_TRUE(added) << k.label;
        EXPECT_EQ(store().clients().size(), 2u) << k.label;
        // Removed again, so the next case starts from one client and can't meet a name taken by
        // this one.
        store().deleteClient(added->id);
    }
    // A name with nothing visible is stopped by the disabled button, without a message.
    EXPECT_TRUE(alerts.empty());

    // Renaming to a name of nothing visible can't be saved, so the rate typed beside it is
    // not dropped silently either: it waits for a real name.
    c().showClientEditor(*studio);
    ClientEditView* v = editor();
    paste(v->nameField(), QStringLiteral("\u200B"));
    type(v->rateField(), QStringLiteral("55"));
    EXPECT_FALSE(v->footer()->primaryEnabled());
    save(v);
    EXPECT_EQ(editor(), v);
    EXPECT_DOUBLE_EQ(client(QStringLiteral("Studio"))->rate, 40);
    // No-break spaces around the client's own name are tidied away, so this is no rename. The rate
    // typed earlier is still in its field and is saved now.
    paste(v->nameField(), QStringLiteral("\u00A0Studio\u00A0"));
    save(v);
    EXPECT_FALSE(editor());
    EXPECT_DOUBLE_EQ(client(QStringLiteral("Studio"))->rate, 55);
}

TEST_F(ClientEditor, NamesThatOnlyLookAlikeAreTaken) {
    for (const HostileNames::Twin& t : HostileNames::twins()) {
        // Alerts add up over the whole loop, so each pair counts from the number it began with.
        const std::size_t alertsBefore = alerts.size();
        const auto existing = store().addClient(t.existing, 90);
        const auto other = store().addClient(QStringLiteral("Other"), 30);
        ASSERT_TRUE(existing && other) << t.label;

        // A new client: the taken reason, the editor stays open, no second client.
        c().showClientEditor(std::nullopt);
        ClientEditView* v = editor();
        paste(v->nameField(), t.typed);
        save(v);
        ASSERT_EQ(alerts.size(), alertsBefore + 1) << t.label;
        // The message names the client as it is stored, not as it was typed, so the user can find
        // the one in the way.
        EXPECT_EQ(alerts.back().title, QStringLiteral("A client named \u201C") + t.existing +
                                           QStringLiteral("\u201D exists already"))
            << t.label;
        EXPECT_EQ(editor(), v) << t.label;
        EXPECT_EQ(store().clients().size(), 2u) << t.label;

        // Renaming another client to it: refused the same way.
        c().showClientEditor(*other);
        v = editor();
        paste(v->nameField(), t.typed);
        save(v);
        EXPECT_EQ(alerts.size(), alertsBefore + 2) << t.label;
        EXPECT_EQ(editor(), v) << t.label;
        EXPECT_TRUE(client(QStringLiteral("Other"))) << t.label;

        // The new-client question of the project details sheet refuses it before asking the rate.
        answer(0, t.typed);
        EXPECT_FALSE(c().promptNewClient()) << t.label;
        // Four since the pair began: one from the new client, one from the rename, then these two.
        // A fifth would mean that the rate was asked.
        EXPECT_EQ(alerts.size(), alertsBefore + 4) << t.label;  // the question, then the reason
        EXPECT_EQ(store().clients().size(), 2u) << t.label;

        // A client may change its own name's case.
        c().showClientEditor(*existing);
        v = editor();
        paste(v->nameField(), t.typed);
        save(v);
        EXPECT_FALSE(editor()) << t.label;
        // Found under the new spelling with its old id: a client's own name doesn't count as taken
        // by itself.
        EXPECT_EQ(client(Names::tidy(t.typed))->id, *existing) << t.label;
        // Both are deleted, as the next pair adds "Other" again and expects exactly two clients.
        store().deleteClient(*existing);
        store().deleteClient(*other);
    }
}

TEST_F(ClientEditor, ARetainerEndingBeforeItStartsIsRefusedWithAReason) {
    // The cases lie on both sides of this day. The last end refused is 28 February, and the first
    // one accepted is 1 March itself, which makes a retainer of a single day.
    const double start = localAt(2026, 3, 1, 0);
    const struct {
        const char* label;
        double end;
        bool saves;
    } cases[] = {
        {"a week before the start", localAt(2026, 2, 22, 0), false},
        {"the day before the start", localAt(2026, 2, 28, 0), false},
        {"the start's own day", start, true},
        {"a month on", localAt(2026, 3, 31, 0), true},
    };
    for (const auto& k : cases) {
        c().showClientEditor(std::nullopt);
        ClientEditView* v = editor();
        paste(v->nameField(), QStringLiteral("Acme"));
        v->form()->setOn(true);
        // Name and fee are filled in alike for each case, so the end date alone decides whether it
        // can be saved.
        type(v->feeField(), QStringLiteral("500"));
        v->form()->setStart(start);
        v->form()->setEnd(k.end);
        QCoreApplication::processEvents();
        EXPECT_EQ(v->footer()->primaryEnabled(), k.saves) << k.label;
        if (!k.saves) {
            EXPECT_EQ(v->summaryLabel()->text(),
                      QStringLiteral("The retainer ends before it starts. Pick an end on or after its first day."))
                << k.label;
            shoot(v, QStringLiteral("editor-retainer-ends-early"));
        }
        // Called for the refused ends too: the click must neither close the editor nor store a
        // client.
        save(v);
        const auto acme = client(QStringLiteral("Acme"));
        if (!k.saves) {
            EXPECT_EQ(editor(), v) << k.label;
            EXPECT_FALSE(acme) << k.label;
            // Switching the retainer off leaves nothing to refuse.
            v->form()->setOn(false);
            QCoreApplication::processEvents();
            EXPECT_TRUE(v->footer()->primaryEnabled()) << k.label;
            // Closed without saving, so "Acme" is still free for the next case, just as the
            // deletion below frees it after a save.
            c().closePanel(c().adminPanel);
            continue;
        }
        ASSERT_TRUE(acme && acme->retainer) << k.label;
        EXPECT_DOUBLE_EQ(acme->retainer->start, start) << k.label;
        EXPECT_DOUBLE_EQ(acme->retainer->end, k.end) << k.label;
        store().deleteClient(acme->id);
    }
}
