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
#include <QImage>
#include <QPainter>

#include <functional>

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

namespace {

struct PaintCount : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints;
        return false;
    }
};

}  // namespace

TEST_F(KitTest, ALabelRepaintsOnlyWhenWhatItShowsChanges) {
    // A view sets its labels on every refresh; the same text, or another way to the same
    // colour, repaints nothing, while a new text or colour repaints.
    QWidget window;
    auto* row = new QHBoxLayout(&window);
    auto* label = new KitLabel(QStringLiteral("1:02:03"), KitFont::font(13), Theme::text);
    row->addWidget(label);
    window.resize(200, 40);
    window.show();
    QCoreApplication::processEvents();
    PaintCount count;
    label->installEventFilter(&count);
    const struct {
        std::function<void()> set;
        bool repaints;
    } steps[] = {
        {[&] { label->setText(QStringLiteral("1:02:03")); }, false},
        {[&] { label->setColor(Theme::text); }, false},
        {[&] { label->setFixedColor(Theme::text()); }, false},
        {[&] { label->setFixedColor(QColor(200, 40, 40)); }, true},
        {[&] { label->setColor(Theme::text); }, true},
        {[&] { label->setText(QStringLiteral("1:02:04")); }, true},
    };
    int i = 0;
    for (const auto& step : steps) {
        count.paints = 0;
        step.set();
        QCoreApplication::processEvents();
        EXPECT_EQ(count.paints > 0, step.repaints) << "step " << i;
        ++i;
    }
    EXPECT_EQ(label->color(), Theme::text());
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

TEST_F(KitTest, ALabelDrawsItsTextWhereThePlainTextDrawingWould) {
    // The label keeps its text shaped between paints: the pixels are those of drawing the
    // text anew into the same rectangle.
    const struct {
        QString text;
        int size;
        Qt::Alignment align;
        int width;
    } cases[] = {{QStringLiteral("Editing"), 10, Qt::AlignLeft | Qt::AlignVCenter, 120},
                 {QStringLiteral("Showreel Own 25\u201340  \u00b7  R2"), 11, Qt::AlignLeft | Qt::AlignVCenter, 200},
                 {QStringLiteral("\u20ac1,234"), 22, Qt::AlignRight | Qt::AlignVCenter, 160},
                 {QStringLiteral("Today"), 12, Qt::AlignHCenter | Qt::AlignTop, 90}};
    for (const auto& c : cases) {
        KitLabel label(c.text, KitFont::font(c.size), [] { return QColor(Qt::black); });
        label.setAlignment(c.align);
        label.resize(c.width, label.sizeHint().height() + 6);
        QImage drawn(label.size(), QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::white);
        label.render(&drawn, QPoint(), QRegion(), QWidget::DrawChildren);
        QImage expected(label.size(), QImage::Format_ARGB32_Premultiplied);
        expected.fill(Qt::white);
        {
            QPainter p(&expected);
            p.setRenderHint(QPainter::TextAntialiasing);
            p.setFont(KitFont::font(c.size));
            p.setPen(Qt::black);
            p.drawText(QRectF(label.rect()), int(c.align), c.text);
        }
        int differ = 0, worst = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x) {
                const int d = std::abs(qGray(drawn.pixel(x, y)) - qGray(expected.pixel(x, y)));
                if (d) ++differ;
                worst = std::max(worst, d);
            }
        EXPECT_EQ(differ, 0) << c.text.toStdString() << " worst " << worst;
    }
}

TEST_F(KitTest, ALabelDrawsControlCharactersOfANameFromOutsideAsReplacements) {
    // Resolve's project names are stored as they come; a NUL or a line break in one is drawn as
    // a visible mark on its one line, and the label still holds the name itself.
    const QString name = QString::fromUtf16(u"Spot\0Cut\nTwo\x1b", 13);
    KitLabel label(name, KitFont::font(13), Theme::text);
    label.resize(label.sizeHint().width() + 20, label.sizeHint().height());
    EXPECT_EQ(label.text(), name);
    EXPECT_EQ(label.shownText(), QStringLiteral("Spot\uFFFDCut\uFFFDTwo\uFFFD"));
    label.setText(QStringLiteral("Plain"));
    EXPECT_EQ(label.shownText(), QStringLiteral("Plain"));
}
