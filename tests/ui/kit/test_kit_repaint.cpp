// What the kit keeps between paints stays true to what it shows: a label measured once per
// text and font still lays out anew when either changes, and the live dot's pulse runs only
// while its window can be seen.

#include "test_kit.h"

#include "foundation/theme.h"
#include "ui/kit/kit_fonts.h"
#include "ui/kit/kit_label.h"
#include "ui/kit/pulse_dot.h"

#include <QBoxLayout>
#include <QCoreApplication>

TEST_F(KitTest, LabelsLayOutAnewWhenTheirTextOrFontChanges) {
    QWidget window;
    auto* row = new QHBoxLayout(&window);
    auto* label = new KitLabel(QStringLiteral("0:00"), KitFont::font(13), Theme::text);
    row->addWidget(label);
    row->addStretch(1);
    window.resize(400, 40);
    window.show();
    QCoreApplication::processEvents();
    const int narrow = label->width();

    label->setText(QStringLiteral("A much longer text than before"));
    row->activate();
    EXPECT_GT(label->width(), narrow);
    EXPECT_EQ(label->sizeHint().width(), label->width());
    EXPECT_EQ(label->shownText(), label->text());
    const int wide = label->width();

    label->setTextFont(KitFont::font(20));
    row->activate();
    EXPECT_GT(label->width(), wide);
    EXPECT_GT(label->sizeHint().height(), QFontMetricsF(KitFont::font(13)).height());

    // Squeezed, it shortens; given room or a shorter text, it shows the whole text again.
    label->setTextFont(KitFont::font(13));
    window.setFixedWidth(80);
    row->activate();
    EXPECT_TRUE(label->shownText().endsWith(QChar(0x2026))) << label->shownText().toStdString();
    label->setText(QStringLiteral("Short"));
    row->activate();
    EXPECT_EQ(label->shownText(), "Short");
    label->setMinimumScale(0.5);
    label->setText(QStringLiteral("Somewhat longer"));
    row->activate();
    EXPECT_LT(label->shownScale(), 1.0);
    EXPECT_EQ(label->shownText(), "Somewhat longer");
}

TEST_F(KitTest, ThePulseRunsOnlyWhileItsWindowCanBeSeen) {
    Animations::setEnabled(true);
    QWidget window;
    auto* row = new QHBoxLayout(&window);
    auto* dot = new PulseDot(Theme::positive(), true, 8);
    row->addWidget(dot);
    window.show();
    EXPECT_TRUE(dot->ringRunning());

    window.hide();
    EXPECT_FALSE(dot->ringRunning());
    window.show();
    EXPECT_TRUE(dot->ringRunning());

    window.setWindowState(Qt::WindowMinimized);
    EXPECT_FALSE(dot->ringRunning());
    window.setWindowState(Qt::WindowNoState);
    EXPECT_TRUE(dot->ringRunning());

    dot->setActive(false);
    EXPECT_FALSE(dot->ringRunning());
}
