// The export sheet and command on the real controller and store: the two formats, the include
// switches remembered on save only, and writes that fail leaving no file behind.

#include "sheets_fixture.h"

#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include "report/report_data.h"
#include "ui/kit/press_style.h"
#include "ui/sheets/export_sheet.h"
#include "ui/sheets/sheet_parts.h"

#include <QEnterEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include "foundation/client_logos.h"
#include "hostile_logos.h"

class Export : public SheetsTest {
  protected:
    void SetUp() override {
        SheetsTest::SetUp();
        store().insertSegment(p, Category::editing, clock - 7200, clock - 3600);
        dir = TestEnv::freshDir(QStringLiteral("export"));
        c().savePanel = [this](const QString& suggested, const QString&) -> std::optional<QString> {
            offered.push_back(suggested);
            if (!target) return std::nullopt;
            return *target;
        };
    }
    ExportSheetView* open() {
        c().exportCSV(p);
        return sheetIn<ExportSheetView>(c().adminPanel);
    }
    bool panelOpen() const { return controller->adminPanel && controller->adminPanel->isVisible(); }
    QByteArray read(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    const QString p = QStringLiteral("Dock / Night: Cut?");
    QString dir;
    std::optional<QString> target;
    std::vector<QString> offered;
};

TEST_F(Export, TheSheetChoosesTheFormatAndStoresTheSwitchesOnlyOnSave) {
    Settings::shared().setReportHideRates(true);
    ExportSheetView* s = open();
    ASSERT_TRUE(s);
    EXPECT_EQ(c().adminPanel->windowTitle(), QStringLiteral("Export"));
    EXPECT_TRUE(s->form()->pdf());
    EXPECT_FALSE(s->form()->options().showRates);  // "Hide my rates" until the sheet stores a choice
    EXPECT_EQ(s->footer()->primaryButton()->title(), QStringLiteral("Save PDF"));
    shoot(s, QStringLiteral("export-pdf"));

    click(s->csvTile());
    EXPECT_FALSE(s->form()->pdf());
    EXPECT_EQ(s->footer()->primaryButton()->title(), QStringLiteral("Save CSV"));
    EXPECT_TRUE(s->includeCard()->isHidden());
    EXPECT_FALSE(s->csvCard()->isHidden());
    shoot(s, QStringLiteral("export-csv"));
    click(s->pdfTile());
    click(s->switches()[0]);  // "Day by day" off
    EXPECT_FALSE(s->form()->options().dayByDay);

    // Escape closes without storing.
    key(s, Qt::Key_Escape);
    EXPECT_FALSE(panelOpen());
    EXPECT_TRUE(Settings::shared().reportInclude().empty());

    // A CSV save stores the PDF's switches too, and writes the store's text.
    s = open();
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->form()->pdf());  // a new sheet always starts on the PDF
    click(s->switches()[4]);        // "Show my rates" on
    click(s->csvTile());
    target = dir + QStringLiteral("/log.csv");
    key(s, Qt::Key_Return);
    EXPECT_FALSE(panelOpen());
    EXPECT_TRUE(ReportOptions::saved().showRates);
    ASSERT_EQ(offered.size(), 1u);
    EXPECT_TRUE(offered[0].endsWith(QStringLiteral("/Dock - Night- Cut- \u2013 time log.csv")));
    EXPECT_EQ(read(*target), store().csv(p).toUtf8());
    EXPECT_TRUE(alerts.empty());
}

namespace {

// A tile's look drawn with room around it for its glow, in the current appearance.
QImage tileLook(PressStyle* tile, int room) {
    QImage img(tile->size() + QSize(2 * room, 2 * room), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.translate(room, room);
    tile->render(p);
    return img;
}

void hover(QWidget* w, bool on) {
    if (on) {
        QEnterEvent e(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QCoreApplication::sendEvent(w, &e);
    } else {
        QEvent e(QEvent::Leave);
        QCoreApplication::sendEvent(w, &e);
    }
    QCoreApplication::processEvents();
}

}  // namespace

// Both tiles draw their description over their fill, chosen or not, in both appearances; a
// hovered tile glows beyond its edges and grows, and settles back when the pointer leaves.
TEST_F(Export, TilesShowTheirDescriptionAndGlowWhileHovered) {
    ExportSheetView* s = open();
    ASSERT_TRUE(s);
    auto* csv = qobject_cast<PressStyle*>(s->csvTile());
    auto* pdf = qobject_cast<PressStyle*>(s->pdfTile());
    ASSERT_TRUE(csv && pdf);
    for (bool dark : {true, false}) {
        Theme::ScopedAppearance look(dark);
        for (PressStyle* tile : {pdf, csv}) {
            // The band of the description, under the title row: some pixels take the text's colour.
            const QImage img = tileLook(tile, 0);
            const QColor muted = Theme::muted();
            int textPixels = 0;
            for (int y = 13 + 22 + 7; y < 13 + 22 + 7 + 14; ++y)
                for (int x = 13; x < img.width() - 13; ++x) {
                    const QColor c = QColor::fromRgba(img.pixel(x, y));
                    if (std::abs(c.lightness() - muted.lightness()) < 12) ++textPixels;
                }
            EXPECT_GT(textPixels, 20) << (dark ? "dark " : "light ") << tile->accessibleName().toStdString();
        }
    }

    const int room = 30;
    const auto beyond = [&](PressStyle* tile) {  // the strongest pixel just outside the tile's edges
        const QImage img = tileLook(tile, room);
        int most = 0;
        for (int y = room; y < img.height() - room; ++y)
            most = std::max({most, qAlpha(img.pixel(room - 3, y)), qAlpha(img.pixel(img.width() - room + 2, y))});
        return most;
    };
    EXPECT_EQ(beyond(csv), 0);
    hover(csv, true);
    EXPECT_DOUBLE_EQ(csv->hoverProgress(), 1.0);
    EXPECT_GT(beyond(csv), 0);  // the glow, and the tile grown by 1.2 %
    EXPECT_TRUE(s->form()->pdf());  // hovering chooses nothing
    hover(csv, false);
    EXPECT_EQ(beyond(csv), 0);
}

TEST_F(Export, APdfIsWrittenAndAFailedWriteLeavesNoFile) {
    ExportSheetView* s = open();
    ASSERT_TRUE(s);
    target = dir + QStringLiteral("/overview.pdf");
    key(s, Qt::Key_Return);
    ASSERT_EQ(offered.size(), 1u);
    EXPECT_TRUE(offered[0].endsWith(QStringLiteral(" \u2013 overview.pdf")));
    EXPECT_TRUE(read(*target).startsWith("%PDF"));
    EXPECT_TRUE(alerts.empty());

    // A folder standing where the file goes: the write fails, is reported, and nothing is left.
    const QString blocked = dir + QStringLiteral("/blocked.pdf");
    QDir().mkpath(blocked);
    target = blocked;
    s = open();
    ASSERT_TRUE(s);
    key(s, Qt::Key_Return);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, QStringLiteral("Couldn't export"));
    EXPECT_FALSE(alerts[0].message.isEmpty());
    EXPECT_TRUE(QFileInfo(blocked).isDir());
    EXPECT_EQ(QDir(dir).entryList(QDir::Files), QStringList{QStringLiteral("overview.pdf")});

    // Cancelling the save panel writes nothing and says nothing.
    target.reset();
    s = open();
    ASSERT_TRUE(s);
    key(s, Qt::Key_Return);
    EXPECT_EQ(alerts.size(), 1u);
    EXPECT_EQ(QDir(dir).entryList(QDir::Files).size(), 1);
}

// A file that would keep a renderer busy for minutes is refused within the reading's limit,
// the choice stays, and the app's timers go on firing meanwhile.
TEST_F(Export, AnEndlessReportLogoIsRefusedWhileTimersGoOn) {
    const QString loop = dir + QStringLiteral("/loop.pdf");
    QFile file(loop);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(HostileLogos::loopPdf());
    file.close();
    c().openPanel = [&](const QString&, const QString&) { return std::optional<QString>(loop); };
    const int tick = c().model().settingsTick();
    const bool had = ReportLogo::custom().has_value();

    const auto [ms, ticks] = HostileLogos::whileTicking([&] { EXPECT_FALSE(c().pickReportLogo()); });
    EXPECT_EQ(c().model().settingsTick(), tick);
    EXPECT_EQ(ReportLogo::custom().has_value(), had);
    // Stopped at the helper's processor limit: about that long on an idle machine, longer on a busy one.
    EXPECT_LT(ms, 6 * ClientLogos::pickTimeLimitMs + 2000);
    EXPECT_GE(ticks, ms / 100) << ms << " ms";
}

TEST_F(Export, TheReportLogoPickStoresAReadableImageOnly) {
    const QString png = dir + QStringLiteral("/logo.png");
    QImage img(40, 20, QImage::Format_ARGB32);
    img.fill(Qt::blue);
    ASSERT_TRUE(img.save(png));
    QFile junk(dir + QStringLiteral("/junk.png"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not an image");
    junk.close();

    std::optional<QString> pick;
    c().openPanel = [&](const QString& title, const QString&) {
        EXPECT_EQ(title, QStringLiteral("Logo for reports"));
        return pick;
    };
    const int tick = c().model().settingsTick();
    EXPECT_FALSE(c().pickReportLogo());  // cancelled
    pick = junk.fileName();
    EXPECT_FALSE(c().pickReportLogo());
    EXPECT_EQ(c().model().settingsTick(), tick);
    pick = png;
    EXPECT_TRUE(c().pickReportLogo());
    EXPECT_EQ(c().model().settingsTick(), tick + 1);
    ASSERT_TRUE(ReportLogo::custom());
    EXPECT_EQ(ReportLogo::custom()->size(), QSize(256, 256));

    // A PDF document: its first page, fitted into the square.
    const QString pdf = dir + QStringLiteral("/logo.pdf");
    {
        QPdfWriter writer(pdf);
        writer.setResolution(72);
        writer.setPageSize(QPageSize(QSizeF(100, 50), QPageSize::Point));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&writer);
        painter.fillRect(QRectF(0, 0, 100, 50), Qt::green);
    }
    pick = pdf;
    EXPECT_TRUE(c().pickReportLogo());
    const std::optional<QImage> logo = ReportLogo::custom();
    ASSERT_TRUE(logo);
    EXPECT_EQ(logo->size(), QSize(256, 256));
    EXPECT_EQ(QColor(logo->pixel(128, 128)), QColor(Qt::green));
    EXPECT_EQ(qAlpha(logo->pixel(128, 20)), 0);  // above the 2:1 page
}
