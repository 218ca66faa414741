/*
 * Checks that a client badge shows initials while no logo is stored and repaints by itself once
 * one is saved. The test caches an absent logo, builds the badge, then counts paint events through
 * an event filter while a logo is saved under the same id. The settings, the demo flag and the
 * saved logo outlive the badge, so they are reset at both ends.
 */
#include "ui/kit/client_badge.h"

#include "foundation/client_logos.h"
#include "foundation/logo_store.h"
#include "foundation/settings.h"
#include "foundation/theme.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFile>

#include <gtest/gtest.h>

namespace {

struct PaintCounter : QObject {
    int paints = 0;
    // Returning false passes the event on, so the badge still paints while it is being counted.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints;
        return false;
    }
};

QImage solid(int w, int h, QColor fill) {
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(fill);
    return image;
}

TEST(ClientBadgeTest, ShowsInitialsThenRepaintsWithTheSavedLogo) {
    Settings::shared().resetForTesting();
    ClientLogos::setDemo(false);
    Theme::ScopedAppearance dark(true);
    const qint64 id = 7300;
    ClientLogos::save(id, std::nullopt, std::nullopt, std::nullopt);  // no logo, absence cached
    QApplication::processEvents();

    ClientBadge badge(QStringLiteral("anna maria lopez"), id);
    EXPECT_EQ(badge.size(), QSize(32, 32));
    EXPECT_EQ(badge.radius(), 10.0);
    const QImage before = badge.grab().toImage();
    // Column 16, row 2 is the middle of the top edge, clear of the rounded corners and above the
    // initials, so it shows the plain fill.
    EXPECT_EQ(QColor(before.pixel(16, 2)), Theme::chip());
    QDir().mkpath(QStringLiteral(TARNVELLE_ARTIFACTS_DIR));
    before.save(QStringLiteral(TARNVELLE_ARTIFACTS_DIR "/client_badge_initials.png"));

    PaintCounter counter;
    badge.installEventFilter(&counter);
    badge.show();
    QApplication::processEvents();
    // Showing the badge paints it too; zeroing here leaves only the paints caused by the save.
    counter.paints = 0;

    ClientLogos::save(id, ClientLogos::render(solid(64, 64, Qt::red), LogoFrame{1, 0, 0}), std::nullopt,
                      std::nullopt);
    EXPECT_EQ(counter.paints, 0);  // the raise comes on the next turn
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_GE(counter.paints, 1);
    const QImage withLogo = badge.grab().toImage();
    EXPECT_EQ(QColor(withLogo.pixel(16, 16)), QColor(Qt::red));
    withLogo.save(QStringLiteral(TARNVELLE_ARTIFACTS_DIR "/client_badge_logo.png"));

    // In demo mode the stored logo gives way to initials; an explicit image still shows.
    ClientLogos::setDemo(true);
    EXPECT_EQ(QColor(badge.grab().toImage().pixel(16, 2)), Theme::chip());
    badge.setImage(solid(40, 40, Qt::blue));
    EXPECT_EQ(QColor(badge.grab().toImage().pixel(16, 16)), QColor(Qt::blue));
    ClientLogos::setDemo(false);

    ClientLogos::save(id, std::nullopt, std::nullopt, std::nullopt);
    QApplication::processEvents();
    Settings::shared().resetForTesting();
}

}  // namespace
