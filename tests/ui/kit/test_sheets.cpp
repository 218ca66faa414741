/*
 * Builds the sheet widgets, drives them with synthetic keys, clicks and hover, and compares the
 * resulting state and geometry with fixed numbers. Input tests go through a footer whose two
 * callbacks count into a Counts, placed in a ShownSheet so that the window is active before a key
 * is sent. Layout tests instead resize and show a widget first and then read the positions of its
 * parts. The callbacks hold a reference to the Counts, so each test declares it before the widgets
 * that use it.
 */
#include "test_kit.h"

#include "foundation/theme.h"
#include "ui/kit/kit_label.h"
#include "ui/kit/sheet_card.h"
#include "ui/kit/sheet_footer.h"
#include "ui/kit/sheet_header.h"
#include "ui/kit/sheet_row.h"
#include "ui/kit/sheet_scaffold.h"
#include "ui/kit/sheet_field.h"

#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace KitTestUtil;

namespace {

// Tallies of the footer's two callbacks. Exact totals are compared, so an action that fires twice
// for one key press fails just as a missing one does.
struct Counts {
    int cancel = 0;
    int primary = 0;
};

// The defaults give an enabled footer that cancels on Escape and has no leading widget. Both
// callbacks capture `c` by reference, so it must outlive the footer. The order of the parameters
// differs from the constructor's, which takes `leading` before `escapeCancels`.
SheetFooter* makeFooter(Counts& c, bool enabled = true, bool escapeCancels = true,
                        QWidget* leading = nullptr, bool leadingFirst = false) {
    return new SheetFooter(QStringLiteral("Cancel"), QStringLiteral("Save"), enabled, leading,
                           escapeCancels, leadingFirst, [&c] { ++c.cancel; }, [&c] { ++c.primary; });
}

// A sheet shown as the active window, so its key shortcuts are live.
struct ShownSheet {
    explicit ShownSheet(SheetFooter* footer, QWidget* section = nullptr) {
        std::vector<QWidget*> sections;
        // A null section leaves the list empty instead of handing the scaffold a null widget.
        if (section) sections.push_back(section);
        sheet = new SheetScaffold(new SheetHeader(QStringLiteral("Add time"), QStringLiteral("Film")),
                                  footer, sections);
        sheet->show();
        sheet->activateWindow();
        // Activation is asynchronous, so the constructor waits for it before a test sends keys. A
        // timeout is recorded as a failure but does not stop the test.
        EXPECT_TRUE(QTest::qWaitForWindowActive(sheet));
    }
    ~ShownSheet() { delete sheet; }
    SheetScaffold* sheet;
};

}  // namespace

TEST_F(KitTest, HeaderTitleAndChips) {
    Theme::ScopedAppearance dark(true);
    // A null title counts as missing: the header shows a prompt in the muted colour instead, and
    // without a colour dot the chip row stays hidden.
    SheetHeader empty(QStringLiteral("Welcome back"), QString());
    EXPECT_EQ(empty.kindLabel()->text(), QStringLiteral("WELCOME BACK"));
    EXPECT_EQ(empty.titleLabel()->text(), QStringLiteral("Choose a project"));
    EXPECT_EQ(empty.titleLabel()->color(), Theme::muted());
    EXPECT_TRUE(empty.chipRow()->isHidden());

    // A single space is not an empty title, so it is shown as it stands, in the normal text
    // colour.
    SheetHeader space(QStringLiteral("Client"), QStringLiteral(" "));
    EXPECT_EQ(space.titleLabel()->text(), QStringLiteral(" "));
    EXPECT_EQ(space.titleLabel()->color(), Theme::text());

    // The colour alone is enough to bring up the chip row.
    SheetHeader dotOnly(QStringLiteral("Export"), QStringLiteral("Film"), QColor(Qt::red));
    EXPECT_FALSE(dotOnly.chipRow()->isHidden());
    EXPECT_EQ(dotOnly.titleLabel()->elide(), Qt::ElideMiddle);
}

TEST_F(KitTest, ReturnAndEscapeReachTheFooter) {
    Counts c;
    ShownSheet s(makeFooter(c));
    QTest::keyClick(s.sheet, Qt::Key_Return);
    // Key_Enter is the keypad's key and Key_Return the main one. Both must save, which makes the
    // total 2.
    QTest::keyClick(s.sheet, Qt::Key_Enter);
    EXPECT_EQ(c.primary, 2);
    QTest::keyClick(s.sheet, Qt::Key_Escape);
    EXPECT_EQ(c.cancel, 1);
}

TEST_F(KitTest, ReturnInATextFieldSavesTheSheet) {
    Counts c;
    // The binding keeps this variable's address, so it is declared before the sheet and outlives
    // the field writing to it.
    QString note;
    auto* card = new SheetCard(QStringLiteral("Note"));
    auto* field = new SheetField(QStringLiteral("Optional"), Binding<QString>::to(&note));
    card->addWidget(field);
    ShownSheet s(makeFooter(c), card);
    field->lineEdit()->setFocus();
    QTest::keyClicks(field->lineEdit(), QStringLiteral("call"));
    // The key goes to the line edit and not to the sheet, so it has to get from the focused field
    // to the footer. One press must give exactly one save, with the typed text already in `note`.
    QTest::keyClick(field->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(note, QStringLiteral("call"));
    EXPECT_EQ(c.primary, 1);
}

TEST_F(KitTest, DisabledPrimaryIgnoresClicksAndReturn) {
    Counts c;
    // The footer pointer is kept because the test enables the button later; the sheet deletes the
    // footer at the end.
    SheetFooter* footer = makeFooter(c, false);
    ShownSheet s(footer);
    SheetPrimaryButton* primary = footer->primaryButton();
    QTest::keyClick(s.sheet, Qt::Key_Return);
    QTest::mouseClick(primary, Qt::LeftButton);
    EXPECT_EQ(c.primary, 0);
    // Hover is still tracked while the button is disabled, but it produces neither shadow nor
    // lift.
    enter(primary);
    EXPECT_TRUE(primary->hovering());
    EXPECT_DOUBLE_EQ(primary->drawOpacity(), 0.4);
    EXPECT_DOUBLE_EQ(primary->shadowOpacity(), 0.0);
    EXPECT_DOUBLE_EQ(primary->lift(), 0.0);
    QTest::keyClick(s.sheet, Qt::Key_Escape);
    QTest::mouseClick(footer->cancelButton(), Qt::LeftButton);
    // One cancel comes from Escape and one from the click: disabling the primary button leaves the
    // cancel side working.
    EXPECT_EQ(c.cancel, 2);
    // No second enter event is sent. The button must take its hovered look from the state it
    // already holds.
    footer->setPrimaryEnabled(true);
    EXPECT_DOUBLE_EQ(primary->shadowOpacity(), 0.55);  // still hovered
    EXPECT_DOUBLE_EQ(primary->lift(), 1.0);
    QTest::keyClick(s.sheet, Qt::Key_Return);
    EXPECT_EQ(c.primary, 1);
}

TEST_F(KitTest, EscapeCanBeLeftToTheSheet) {
    Counts c;
    // With `escapeCancels` false the key leaves the counter at 0, while a click on the button
    // still cancels.
    ShownSheet s(makeFooter(c, true, false));
    QTest::keyClick(s.sheet, Qt::Key_Escape);
    EXPECT_EQ(c.cancel, 0);
    QTest::mouseClick(s.sheet->footer()->cancelButton(), Qt::LeftButton);
    EXPECT_EQ(c.cancel, 1);
}

TEST_F(KitTest, FooterOrder) {
    Counts c;
    // Returns the footer's items from left to right as words. The footer is resized and shown
    // first, because the x positions used for sorting are only meaningful once the layout has run.
    auto order = [](SheetFooter* f) {
        f->resize(440, 66);
        f->show();
        QList<QWidget*> items{f->cancelButton(), f->primaryButton()};
        if (f->leading()) items << f->leading();
        std::sort(items.begin(), items.end(), [](QWidget* a, QWidget* b) { return a->x() < b->x(); });
        QStringList names;
        for (QWidget* w : items) names << (w == f->cancelButton() ? "cancel" : w == f->primaryButton() ? "primary" : "leading");
        return names.join(QLatin1Char(' '));
    };
    std::unique_ptr<SheetFooter> plain(makeFooter(c));
    // Asking for the leading widget first without giving one must not change the order.
    std::unique_ptr<SheetFooter> firstWithout(makeFooter(c, true, true, nullptr, true));
    auto* lead = new KitLabel(QStringLiteral("Count as Admin"));
    std::unique_ptr<SheetFooter> beside(makeFooter(c, true, true, lead));
    auto* lead2 = new KitLabel(QStringLiteral("Delete"));
    std::unique_ptr<SheetFooter> first(makeFooter(c, true, true, lead2, true));
    EXPECT_EQ(order(plain.get()), QStringLiteral("cancel primary"));
    EXPECT_EQ(order(firstWithout.get()), QStringLiteral("cancel primary"));
    EXPECT_EQ(order(beside.get()), QStringLiteral("cancel leading primary"));
    EXPECT_EQ(order(first.get()), QStringLiteral("leading cancel primary"));
    EXPECT_EQ(plain->primaryButton()->height(), 38);
    // QRect::right() is x + width - 1, so a 20 px margin in a 440 px footer puts the button's last
    // column at 419.
    EXPECT_EQ(plain->primaryButton()->geometry().right(), 440 - 20 - 1);
}

TEST_F(KitTest, ScaffoldKeepsItsWidthAndStacksItsParts) {
    Counts c;
    // 200 wide letters need far more than 470 px, so this label would stretch the sheet if its
    // content could set the width.
    auto* wide = new KitLabel(QString(200, QLatin1Char('W')));
    SheetScaffold sheet(470, new SheetHeader(QStringLiteral("Project"), QStringLiteral("Film")),
                        makeFooter(c), {new SheetCard(QStringLiteral("Rates"), std::nullopt, 0, wide)});
    sheet.adjustSize();
    sheet.show();
    EXPECT_EQ(sheet.width(), 470);
    EXPECT_EQ(sheet.header()->x(), 20);
    EXPECT_EQ(sheet.header()->y(), 18);
    // QRect::bottom() is the last row inside the footer, so equality with height - 1 means it sits
    // flush with the sheet's lower edge.
    EXPECT_EQ(sheet.footer()->geometry().bottom(), sheet.height() - 1);
    EXPECT_EQ(sheet.footer()->width(), 470);
}

TEST_F(KitTest, ScaffoldOverItsHeightLimitScrollsItsSectionsBetweenHeaderAndFooter) {
    Counts c;
    auto* tall = new QWidget;
    tall->setFixedSize(300, 900);
    SheetScaffold sheet(new SheetHeader(QStringLiteral("Project"), QStringLiteral("Film")), makeFooter(c),
                        {tall});
    // Kept as the reference: the size hint must be the same under a limit that is large enough,
    // and again after the limit is removed.
    const QSize natural = sheet.sizeHint();
    EXPECT_GT(natural.height(), 900);
    EXPECT_FALSE(sheet.scrolls());

    sheet.setHeightLimit(natural.height() + 10);  // room enough: nothing changes
    EXPECT_FALSE(sheet.scrolls());
    EXPECT_EQ(sheet.sizeHint(), natural);

    sheet.setHeightLimit(400);
    EXPECT_TRUE(sheet.scrolls());
    EXPECT_EQ(sheet.sizeHint().height(), 400);
    const int bar = sheet.body()->verticalScrollBar()->sizeHint().width();
    // A scroll bar that takes up room must make the sheet at least 1 px wider than 440. With a bar
    // of zero width, the plain 440 is enough.
    EXPECT_GE(sheet.width(), 440 + std::min(bar, 1));
    sheet.resize(sheet.sizeHint());
    sheet.show();
    // The scroll range is set when the layout runs, so the events are processed before the
    // positions and the bar's maximum are read.
    QCoreApplication::processEvents();
    EXPECT_EQ(sheet.header()->y(), 18);
    EXPECT_EQ(sheet.footer()->geometry().bottom(), sheet.height() - 1);
    EXPECT_GT(sheet.body()->verticalScrollBar()->maximum(), 0);
    // The sections keep their full width beside the scroll bar.
    EXPECT_GE(sheet.body()->viewport()->width(), 440);

    // Removing the limit must also take back the width added for the scroll bar.
    sheet.setHeightLimit(std::nullopt);
    EXPECT_FALSE(sheet.scrolls());
    EXPECT_EQ(sheet.width(), 440);
    EXPECT_EQ(sheet.sizeHint(), natural);
}

TEST_F(KitTest, CardGrowsDownwardsOnly) {
    auto* content = new QWidget;
    content->setFixedSize(50, 20);
    SheetCard card(std::nullopt, QColor(Qt::red), 200, content);
    // The requested height of 10 is below the card's minimum of 200, so the minimum wins.
    card.resize(300, 10);
    card.show();
    EXPECT_GE(card.height(), 200);
    // The 20 px content stays at the top inset instead of being centred in the 200 px card, so
    // spare height collects below it.
    EXPECT_EQ(content->geometry().topLeft(), QPoint(14, 12));
    SheetRow row(QStringLiteral("Rate"), new QWidget);
    EXPECT_EQ(row.label()->width(), 86);
    EXPECT_GE(row.minimumHeight(), 30);
}
