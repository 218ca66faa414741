// What Qt draws itself follows the chosen appearance, the status menu draws its rows' own
// colours and font, and screenshots of the window frame, menus and an alert.

#include "test_controller_fixture.h"
#include "test_status_fixture.h"

#include "app/app_appearance.h"
#include "app/main_window.h"
#include "app/status_menu_row.h"
#include "foundation/theme.h"
#include "ui/kit/kit_fonts.h"

#include <QDir>
#include <QMessageBox>
#include <QProxyStyle>
#include <QStyle>

namespace {

// Pixels of `image` within a small distance of `color`.
int pixelsNear(const QImage& image, const QColor& color) {
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    int count = 0;
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x) {
            const QColor c = argb.pixelColor(x, y);
            // The tolerance holds for each channel separately: against a red of 100, values from
            // 77 to 123 count and 124 does not. Pixels with an alpha of 200 or less are skipped,
            // which leaves out the faint edges of smoothed text.
            if (c.alpha() > 200 && std::abs(c.red() - color.red()) < 24 && std::abs(c.green() - color.green()) < 24 &&
                std::abs(c.blue() - color.blue()) < 24)
                ++count;
        }
    return count;
}

// Renders a menu row's widget without opening the menu. An action of another class gives a null
// image, which callers must check for, because counting its pixels would yield 0 and look like a
// missing colour.
QImage drawn(QAction* action) {
    auto* row = qobject_cast<StatusMenuRowAction*>(action);
    if (!row) return {};
    // The menu has not been shown and so has not laid the row out; without a size of its own the
    // picture could come out cropped.
    row->row()->resize(row->row()->sizeHint());
    return row->row()->grab().toImage();
}

// Creates the folder first, because QImage and QPixmap do not make missing folders when saving.
QString artifact(const QString& name) {
    QDir().mkpath(QStringLiteral(TARNVELLE_ARTIFACTS_DIR "/app"));
    return QStringLiteral(TARNVELLE_ARTIFACTS_DIR "/app/") + name + QStringLiteral(".png");
}

TEST_F(StatusTest, TheMenuDrawsTheBudgetColourAndTheInterfaceFont) {
    status(TrackState::active, QStringLiteral("Promo"), 3723);
    struct Case {
        const char* what;
        BudgetSummary budget;
        QColor drawnIn;
        QColor notIn;
    };
    // The two budgets differ in their third value alone, 12 against 4 beside a first value of 10,
    // and that must flip the row from the negative to the positive colour.
    const Case cases[] = {
        {"over", {10, 50, 12, false}, Theme::negative(), Theme::positive()},
        {"within", {10, 50, 4, false}, Theme::positive(), Theme::negative()},
    };
    for (const Case& c : cases) {
        model().setLiveBudget(c.budget);
        // The rows are refreshed here explicitly, so the picture taken next reflects the budget
        // just set.
        controller->updateMenu();
        const QImage budget = drawn(controller->mBudget);
        ASSERT_FALSE(budget.isNull()) << c.what;
        // More than 15 matching pixels means that text is drawn in the colour, not just a stray
        // edge; the opposite colour must not occur at all.
        EXPECT_GT(pixelsNear(budget, c.drawnIn), 15) << c.what;
        EXPECT_EQ(pixelsNear(budget, c.notIn), 0) << c.what;
    }
    // The state line's dot is drawn in the live colour.
    EXPECT_GT(pixelsNear(drawn(controller->mState), model().liveColor()), 10);

    // The figures are in the interface font, not a typewriter face.
    auto* today = qobject_cast<StatusMenuRowAction*>(controller->mToday.data());
    ASSERT_TRUE(today);
    EXPECT_EQ(today->row()->text(), controller->mToday->text());
    EXPECT_EQ(today->row()->textFont().family(), KitFont::uiFamily());
    // If both families were the same, the check above could not tell the interface font from the
    // fixed-width one.
    EXPECT_NE(KitFont::uiFamily(), KitFont::monoFamily());
    EXPECT_TRUE(qobject_cast<StatusMenuRowAction*>(controller->mHeader.data())->row()->textFont().bold());
}

class LookTest : public ControllerTest {};

TEST_F(LookTest, TheAppearanceReachesEverythingQtDrawsAndSwitchesLive) {
    // Stored before launch(), so the controller starts up with these values; SetUp has already
    // reset the settings.
    Settings::shared().setShowWithResolve(false);
    Settings::shared().setMode(Mode::full);
    launch();
    // Fusion, under the proxy that leaves room after the menus' keys.
    const QStyle* style = QApplication::style();
    // A proxy reports on itself, so its base style is taken before the name is compared. A plain
    // style is used as it is.
    if (const auto* proxy = qobject_cast<const QProxyStyle*>(style)) style = proxy->baseStyle();
    EXPECT_EQ(style->name().toLower(), QStringLiteral("fusion"));
    EXPECT_EQ(QApplication::font().family(), KitFont::uiFamily());
    for (Appearance appearance : {Appearance::light, Appearance::dark}) {
        controller->setAppearance(appearance);
        QCoreApplication::processEvents();
        const bool dark = appearance == Appearance::dark;
        // Makes the Theme colours below resolve for the appearance being checked. It ends with
        // each pass, so the light pass cannot affect the dark one.
        Theme::ScopedAppearance scoped(dark);
        EXPECT_EQ(QApplication::palette().color(QPalette::Window), Theme::nsBG()) << dark;
        EXPECT_EQ(QApplication::palette().color(QPalette::WindowText), Theme::text()) << dark;
        // The menu bar is checked separately because a widget can carry a palette of its own that
        // no longer follows the application's.
        EXPECT_EQ(controller->mainMenu->palette().color(QPalette::Window), Theme::nsBG()) << dark;
    }
}

TEST_F(LookTest, ScreenshotsOfTheFrameMenusAndAnAlert) {
    Settings::shared().setShowWithResolve(false);
    Settings::shared().setMode(Mode::full);
    launch();
    MainWindow* w = controller->window;
    // Each top-level menu of the menu bar, and the status menu with a live project.
    TrackerStatus s = statusFor(QStringLiteral("Brand Film"));
    s.today[Category::editing] = 4000;
    model().setStatus(s);
    model().setLiveBudget(BudgetSummary{10, 50, 12, false});
    controller->updateMenu();

    for (Appearance appearance : {Appearance::dark, Appearance::light}) {
        controller->setAppearance(appearance);
        const QString suffix = appearance == Appearance::dark ? QStringLiteral("-dark") : QStringLiteral("-light");
        QCoreApplication::processEvents();
        EXPECT_TRUE(w->grab().save(artifact(QStringLiteral("main-window") + suffix)));

        // Starts again for each appearance, so the files pair up as menu-0-dark and menu-0-light.
        // Entries without a submenu are skipped before the number is used, which leaves no gaps.
        int index = 0;
        for (QAction* top : controller->mainMenu->actions()) {
            QMenu* menu = top->menu();
            if (!menu) continue;
            // popup() returns at once, unlike exec(), so the loop can go on. The events processed
            // next let the menu settle before it is grabbed, and it is hidden before the next one
            // opens.
            menu->popup(QPoint(300, 300));
            QCoreApplication::processEvents();
            EXPECT_TRUE(menu->grab().save(artifact(QStringLiteral("menu-%1").arg(index++) + suffix)));
            menu->hide();
        }
        controller->classicMenu->popup(QPoint(300, 300));
        QCoreApplication::processEvents();
        EXPECT_TRUE(controller->classicMenu->grab().save(artifact(QStringLiteral("status-menu") + suffix)));
        controller->classicMenu->hide();

        QMessageBox box(QMessageBox::Warning, QStringLiteral("Delete “Brand Film”?"),
                        QStringLiteral("Delete “Brand Film”?"), QMessageBox::NoButton);
        box.setInformativeText(QStringLiteral("All tracked time of this project is removed. A backup is made first."));
        box.addButton(QStringLiteral("Delete"), QMessageBox::DestructiveRole);
        box.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
        // show() does not wait for an answer, so the box can be photographed and hidden without a
        // button being pressed. A new box is built on each pass and takes up the appearance set at
        // the top of the loop.
        box.show();
        QCoreApplication::processEvents();
        EXPECT_TRUE(box.grab().save(artifact(QStringLiteral("alert") + suffix)));
        box.hide();
    }
}

}  // namespace
