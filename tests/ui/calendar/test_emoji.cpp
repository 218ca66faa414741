// The emoji of the break icons and the quick picks draw as real glyphs, not as empty boxes.

#include "calendar_fixture.h"

#include "foundation/theme.h"
#include "ui/calendar/block_merging.h"
#include "ui/calendar/break_note_view.h"
#include "ui/kit/kit_fonts.h"
#include "ui/kit/sheet_scaffold.h"

#include <QDir>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>

namespace {

// The glyphs `text` is drawn with in `font`, after the font fallback: index 0 is the
// missing-glyph box.
std::vector<std::pair<QString, quint32>> glyphsOf(const QString& text, const QFont& font) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    std::vector<std::pair<QString, quint32>> out;
    for (const QGlyphRun& run : layout.glyphRuns())
        for (const quint32 index : run.glyphIndexes()) out.emplace_back(run.rawFont().familyName(), index);
    return out;
}

}  // namespace

TEST_F(CalendarTest, BreakIconsAndQuickPicksDrawRealGlyphs) {
    QStringList texts = BreakNoteView::picks();
    for (const std::optional<QString>& reason :
         {std::optional<QString>(QStringLiteral("pause")), std::optional<QString>(QStringLiteral("idle")),
          std::optional<QString>()}) {
        BreakInfo b{at(2026, 3, 18, 10), at(2026, 3, 18, 11), reason};
        texts << b.icon();
    }
    for (const QString& text : texts) {
        // The emoji is the text's first character (with its variation selector, if any).
        const QString emoji = text.section(QLatin1Char(' '), 0, 0);
        const auto glyphs = glyphsOf(emoji, KitFont::font(12, QFont::Medium));
        ASSERT_FALSE(glyphs.empty()) << text.toStdString();
        for (const auto& [family, index] : glyphs)
            EXPECT_NE(index, 0u) << text.toStdString() << " in " << family.toStdString();
    }

    // And on screen: the break note sheet with its header icon and the six picks.
    seg(QStringLiteral("Promo"), Category::editing, at(2026, 3, 18, 9), at(2026, 3, 18, 10));
    const BreakInfo pause{at(2026, 3, 18, 10), at(2026, 3, 18, 10, 40), QStringLiteral("pause")};
    BreakNoteView view(*model, pause, QString(), QStringLiteral("Promo"), [] {});
    view.adjustSize();
    if (const SheetScaffold* sheet = view.findChild<SheetScaffold*>())
        view.resize(std::max(view.width(), sheet->sizeHint().width()), view.height());
    const QString dir = QStringLiteral(TARNVELLE_ARTIFACTS_DIR) + QStringLiteral("/calendar");
    QDir().mkpath(dir);
    for (const bool dark : {true, false}) {
        Theme::ScopedAppearance scope(dark);
        QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Theme::bg());
        {
            QPainter p(&image);
            view.render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
        }
        EXPECT_TRUE(image.save(dir + (dark ? "/break-note-emoji-dark.png" : "/break-note-emoji-light.png")));
    }
}
