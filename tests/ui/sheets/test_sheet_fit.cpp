// Sheets on a small screen (1366 × 768 with a top panel): each panel fits the screen's
// visible area, the header and the footer stay in view and the sections scroll between them;
// on a tall screen nothing scrolls.

#include "sheets_fixture.h"

#include "app/main_window.h"
#include "ui/kit/sheet_header.h"
#include "ui/kit/sheet_scaffold.h"
#include "ui/sheets/add_time_sheet.h"
#include "ui/sheets/project_details_sheet.h"

#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>

namespace {

// The panel's content and its scaffold, or none.
SheetScaffold* scaffoldOf(PromptPanel* panel) {
    QWidget* content = panel ? panel->contentView() : nullptr;
    return content ? content->findChild<SheetScaffold*>() : nullptr;
}

}  // namespace

class SheetFit : public SheetsTest {
  protected:
    // Opens the tallest sheets one after the other and checks each against `area`.
    void checkAll(const QRect& area, bool expectScroll, const QString& shotPrefix = {}) {
        store().registerProject(QStringLiteral("Spot"));
        struct Open {
            const char* name;
            std::function<void()> show;
            std::function<PromptPanel*()> panel;
        };
        const Open sheets[] = {
            {"new-project", [this] { c().showBudgetPrompt(QString(), true, true); },
             [this] { return c().budgetPanel.data(); }},
            {"add-filming",
             [this] { c().showManualTimePrompt(QStringLiteral("Spot"), Category::filming, {}, {}); },
             [this] { return c().adminPanel.data(); }},
        };
        for (const Open& o : sheets) {
            SCOPED_TRACE(o.name);
            o.show();
            QCoreApplication::processEvents();
            PromptPanel* panel = o.panel();
            ASSERT_TRUE(panel && panel->isVisible());
            SheetScaffold* sheet = scaffoldOf(panel);
            ASSERT_TRUE(sheet);
            const QRect frame = panel->frameGeometry();
            EXPECT_TRUE(area.contains(frame)) << frame.y() << " + " << frame.height();
            EXPECT_EQ(sheet->scrolls(), expectScroll);
            // Header at the top, footer at the bottom, both inside the panel.
            const QRect inPanel(QPoint(), panel->size());
            const QRect header(sheet->header()->mapTo(panel, QPoint()), sheet->header()->size());
            const QRect footer(sheet->footer()->mapTo(panel, QPoint()), sheet->footer()->size());
            EXPECT_TRUE(inPanel.contains(header));
            EXPECT_TRUE(inPanel.contains(footer));
            EXPECT_LE(inPanel.bottom() - footer.bottom(), 4);  // at the bottom, under a sheet's own margin
            if (expectScroll) {
                QScrollBar* bar = sheet->body()->verticalScrollBar();
                EXPECT_GT(bar->maximum(), 0);
                EXPECT_EQ(bar->value(), 0);  // it opens at its top
                if (!shotPrefix.isEmpty()) shoot(panel->contentView(), shotPrefix + QLatin1String(o.name));
            }
            panel->close();
            QCoreApplication::processEvents();
        }
    }
};

TEST_F(SheetFit, TallSheetsScrollTheirSectionsOnA768PixelScreen) {
    const QRect area(0, 28, 1366, 768 - 28);
    availableGeometryForTesting = [area](const QRect&) { return area; };
    const auto restore = qScopeGuard([] { availableGeometryForTesting = nullptr; });
    checkAll(area, true, QStringLiteral("fit-1366x768-"));
}

TEST_F(SheetFit, OnATallScreenNothingScrolls) {
    const QRect area(0, 0, 1920, 1200);
    availableGeometryForTesting = [area](const QRect&) { return area; };
    const auto restore = qScopeGuard([] { availableGeometryForTesting = nullptr; });
    checkAll(area, false);
}
