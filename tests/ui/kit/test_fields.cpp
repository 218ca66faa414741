#include "test_kit.h"

#include "ui/kit/app_segmented.h"
#include "ui/kit/kit_label.h"
#include "ui/kit/sheet_field.h"

#include <QBoxLayout>
#include <QLineEdit>
#include <QTest>
#include <QWindow>

TEST_F(KitTest, FieldWritesEveryEditThroughTheBinding) {
    QString text = QStringLiteral("1");
    int writes = 0;
    Binding<QString> b{[&] { return text; }, [&](const QString& v) { text = v; ++writes; }};
    SheetField field(QStringLiteral("0"), b, QStringLiteral("hours"), 130);
    EXPECT_EQ(field.width(), 130);
    EXPECT_EQ(field.height(), 30);
    EXPECT_EQ(field.lineEdit()->text(), QStringLiteral("1"));
    EXPECT_EQ(field.lineEdit()->placeholderText(), QStringLiteral("0"));
    QTest::keyClicks(field.lineEdit(), QStringLiteral(",5"));
    EXPECT_EQ(text, QStringLiteral("1,5"));
    EXPECT_EQ(writes, 2);
    text = QStringLiteral("8");
    field.sync();
    EXPECT_EQ(field.lineEdit()->text(), QStringLiteral("8"));
}

TEST_F(KitTest, FieldDrawsWhatItsBindingHoldsWithoutBeingToldTo) {
    // A sheet whose owner fills the form after building the field (a prefill).
    QString text;
    SheetField field(QStringLiteral("0"), Binding<QString>::to(&text));
    text = QStringLiteral("Harbour Lights");
    field.resize(200, 30);
    field.show();
    EXPECT_EQ(field.lineEdit()->text(), QStringLiteral("Harbour Lights"));
    text = QStringLiteral("Harbour Lights 2");
    (void)field.grab();  // the next paint shows the new value
    EXPECT_EQ(field.lineEdit()->text(), QStringLiteral("Harbour Lights 2"));
}

TEST_F(KitTest, FieldUnitStaysWholeAndFieldStretches) {
    QWidget host;
    auto* box = new QVBoxLayout(&host);
    QString a, b;
    auto* stretch = new SheetField(QStringLiteral("Note"), Binding<QString>::to(&a));
    auto* unit = new SheetField(QStringLiteral("0"), Binding<QString>::to(&b), QStringLiteral("hours"), 100);
    box->addWidget(stretch);
    box->addWidget(unit);
    host.resize(400, 100);
    host.show();
    EXPECT_TRUE(stretch->unitLabel()->isHidden());
    EXPECT_EQ(stretch->width(), 400 - box->contentsMargins().left() - box->contentsMargins().right());
    EXPECT_EQ(unit->width(), 100);
    QTest::keyClicks(unit->lineEdit(), QString(60, QLatin1Char('9')));
    EXPECT_EQ(unit->unitLabel()->width(), unit->unitLabel()->sizeHint().width());
    EXPECT_EQ(unit->unitLabel()->shownText(), QStringLiteral("hours"));
}

TEST_F(KitTest, SegmentedWritesEveryClick) {
    int sel = 7;  // matches no item
    int writes = 0;
    Binding<int> b{[&] { return sel; }, [&](const int& v) { sel = v; ++writes; }};
    std::unique_ptr<AppSegmented> seg(AppSegmented::make<int>({{0, "Hours"}, {1, "Days"}, {1, "Also days"}}, b));
    seg->resize(300, 30);
    seg->show();
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(seg->isOn(i));
    QTest::mouseClick(seg.get(), Qt::LeftButton, {}, seg->segmentRect(1).center().toPoint());
    EXPECT_EQ(sel, 1);
    EXPECT_TRUE(seg->isOn(1));
    EXPECT_TRUE(seg->isOn(2));  // same value, drawn on too
    QTest::mouseClick(seg.get(), Qt::LeftButton, {}, seg->segmentRect(1).center().toPoint());
    EXPECT_EQ(writes, 2);  // clicking the selected segment writes again
    // Segments share the width equally, 2 pt apart inside a 2 pt padding.
    EXPECT_DOUBLE_EQ(seg->segmentRect(0).width(), seg->segmentRect(2).width());
    EXPECT_DOUBLE_EQ(seg->segmentRect(0).left(), 2.0);
    EXPECT_DOUBLE_EQ(seg->segmentRect(2).right(), 298.0);
}

TEST_F(KitTest, SegmentedOverBooleans) {
    bool byDay = false;
    std::unique_ptr<AppSegmented> seg(
        AppSegmented::make<bool>({{true, "By day"}, {false, "By hour"}}, Binding<bool>::to(&byDay), 180));
    EXPECT_EQ(seg->width(), 180);
    EXPECT_TRUE(seg->isOn(1));
    seg->select(0);
    EXPECT_TRUE(byDay);
}

TEST_F(KitTest, FieldShowingItsReasonKeepsTheTextReadableAndTakesClicksAnywhere) {
    // The new-project sheet's Price: 130 wide, a currency unit, a check that refuses "1e308".
    QWidget host;
    auto* box = new QVBoxLayout(&host);
    auto* other = new QLineEdit(&host);
    QString price;
    auto* field = new SheetField(QStringLiteral("0"), Binding<QString>::to(&price), QStringLiteral("\u20AC"), 130);
    field->setCheck([](const QString& t) { return t.contains(QLatin1Char('e')) ? QStringLiteral("Not a number") : QString(); });
    box->addWidget(other);
    box->addWidget(field);
    host.show();
    host.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    QLineEdit* edit = field->lineEdit();
    KitLabel* reason = field->unitLabel();
    QWindow* window = host.windowHandle();
    auto click = [&](QWidget* w, QPoint at) { QTest::mouseClick(window, Qt::LeftButton, {}, w->mapTo(&host, at)); };

    // A refused text that needs most of the field: the reason makes room for it.
    QTest::keyClicks(edit, QStringLiteral("1e30800"));
    ASSERT_EQ(field->problem(), QStringLiteral("Not a number"));
    EXPECT_EQ(field->toolTip(), QStringLiteral("Not a number"));
    // The text is whole: it starts at the field's text edge (the line edit scrolls when it
    // paints), and the reason lies after it.
    QApplication::processEvents();
    edit->repaint();
    EXPECT_EQ(edit->cursorPositionAt(QPoint(3, edit->height() / 2)), 0);
    const int textEnd = edit->x() + 2 + edit->fontMetrics().horizontalAdvance(QStringLiteral("1e30800"));
    ASSERT_TRUE(reason->isVisible());
    EXPECT_GE(reason->x(), textEnd);
    EXPECT_LE(reason->geometry().right(), field->width() - 10);

    // A click on the reason puts the cursor at the end of the text, one on the padding at its start.
    other->setFocus();
    edit->setCursorPosition(0);
    click(field, reason->geometry().center());
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(edit->cursorPosition(), 7);
    other->setFocus();
    click(field, QPoint(3, field->height() / 2));
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(edit->cursorPosition(), 0);

    // Fine again: the unit is back in its place, and a click on it lands in the text too.
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("12"));
    EXPECT_EQ(field->problem(), QString());
    EXPECT_EQ(reason->shownText(), QStringLiteral("\u20AC"));
    other->setFocus();
    edit->setCursorPosition(0);
    click(field, reason->geometry().center());
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(edit->cursorPosition(), 2);

    // A text that fills the field leaves no room: the reason gives way, the red border and the
    // tool tip still tell.
    QTest::keyClicks(edit, QStringLiteral("e") + QString(12, QLatin1Char('9')));
    EXPECT_EQ(field->problem(), QStringLiteral("Not a number"));
    EXPECT_FALSE(reason->isVisible());
}
