// The stat tile's background is rendered once and reused while the figures change every
// second; a new size, colour or appearance renders it again.

#include "test_kit.h"

#include "foundation/theme.h"
#include "ui/kit/kit_label.h"
#include "ui/kit/stat_card.h"

#include <QApplication>
#include <QBoxLayout>
#include <QImage>

TEST_F(KitTest, StatCardBackgroundIsRenderedOncePerLook) {
    Theme::ScopedAppearance dark(true);
    QWidget host;
    auto* box = new QHBoxLayout(&host);
    auto* tile = new StatCard(QStringLiteral("eurosign"), QStringLiteral("Earned"), QStringLiteral("€ 10"),
                              QStringLiteral("today"), Theme::positive());
    box->addWidget(tile, 0, Qt::AlignTop);
    host.resize(240, 200);
    host.show();
    const QImage first = host.grab().toImage();
    EXPECT_EQ(tile->backgroundRenders(), 1);

    // The per-second figures reuse it, and the tile looks as before once the text is back.
    for (int s = 11; s < 20; ++s) {
        tile->setValue(QStringLiteral("€ ") + QString::number(s));
        host.grab();
    }
    tile->setValue(QStringLiteral("€ 10"));
    EXPECT_EQ(host.grab().toImage(), first);
    EXPECT_EQ(tile->backgroundRenders(), 1);

    // A point of the background, inside the border, off the texts and the icon.
    const QPoint inside = tile->geometry().bottomRight() - QPoint(6, 6);
    {
        Theme::ScopedAppearance light(false);
        const QImage lit = host.grab().toImage();
        EXPECT_EQ(tile->backgroundRenders(), 2);
        EXPECT_NE(lit.pixel(inside), first.pixel(inside));
    }
    tile->setColor(Theme::negative());
    const QImage red = host.grab().toImage();
    EXPECT_EQ(tile->backgroundRenders(), 3);
    EXPECT_NE(red.pixel(inside), first.pixel(inside));
}
