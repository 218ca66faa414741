/*
 * Draws named interface symbols as vector shapes taken from an icon font. draw() looks the name up
 * in kTable, turns the entry's code point into an outline and fills it alone, inside a ring or cut
 * out of a disc; the dashed ring has no glyph. family() searches for the font once and keeps the
 * answer for font() and draw(), which both take their size from boxSize().
 */
#include "ui/kit/symbols.h"

#include "ui/kit/kit_paint.h"

#include <QFontDatabase>
#include <QPainter>
#include <QPainterPath>

#include <mutex>

namespace Symbols {

namespace {

constexpr auto N = Badge::none;
constexpr auto C = Badge::circle;
constexpr auto F = Badge::filledCircle;

// Lookup goes by the first column only: "timer" finds the av_timer row, although "stopwatch" has
// timer as its glyph name. Names must be unique, since entry() returns the first match. The code
// point 0 of "circle.dashed" is never drawn, because its badge branch uses no glyph.
const std::vector<Entry> kTable = {
    // playback and state
    {"play.fill", "play_arrow", 0xe037, true, N, false},
    {"pause.fill", "pause", 0xe034, true, N, false},
    {"checkmark", "check", 0xe5ca, false, N, false},
    {"checkmark.circle.fill", "check_circle", 0xe86c, true, N, false},
    {"arrow.counterclockwise", "replay", 0xe042, false, N, false},
    {"circle.dashed", "", 0, false, Badge::dashedCircle, false},
    // navigation
    {"chevron.left", "chevron_left", 0xe5cb, false, N, false},
    {"chevron.right", "chevron_right", 0xe5cc, false, N, false},
    {"chevron.down", "expand_more", 0xe5cf, false, N, false},
    {"chevron.up", "expand_less", 0xe5ce, false, N, false},
    {"arrow.right", "arrow_forward", 0xe5c8, false, N, false},
    {"arrow.uturn.backward", "undo", 0xe166, false, N, false},
    {"arrow.up.arrow.down", "swap_vert", 0xe8d5, false, N, false},
    {"arrow.triangle.2.circlepath", "sync", 0xe627, false, N, false},
    {"arrow.up.left.and.arrow.down.right", "open_in_full", 0xf1ce, false, N, false},
    {"arrow.turn.down.right", "subdirectory_arrow_right", 0xe5da, false, N, false},
    // window and app
    {"gearshape", "settings", 0xe8b8, true, N, false},
    {"pin", "push_pin", 0xf10d, true, N, false},
    {"pip", "picture_in_picture_alt", 0xe911, false, N, false},
    {"menubar.rectangle", "web_asset", 0xe069, false, N, false},
    {"macwindow", "web", 0xe051, false, N, false},
    {"sidebar.left", "view_sidebar", 0xf114, false, N, true},
    {"stopwatch", "timer", 0xe425, false, N, false},
    {"timer", "av_timer", 0xe01b, false, N, false},
    {"calendar", "calendar_today", 0xe935, false, N, false},
    {"chart.bar.xaxis", "bar_chart", 0xe26b, false, N, false},
    {"tablecells", "table_chart", 0xe265, false, N, false},
    {"tray", "inbox", 0xe156, false, N, false},
    {"person.2", "group", 0xe7ef, true, N, false},
    {"person.badge.plus", "person_add", 0xe7fe, true, N, false},
    {"person.crop.square", "account_box", 0xe851, true, N, false},
    // actions
    {"plus", "add", 0xe145, false, N, false},
    {"plus.circle.fill", "add_circle", 0xe147, true, N, false},
    {"xmark", "close", 0xe5cd, false, N, false},
    {"xmark.circle.fill", "cancel", 0xe5c9, true, N, false},
    {"ellipsis", "more_horiz", 0xe5d3, false, N, false},
    {"magnifyingglass", "search", 0xe8b6, false, N, false},
    {"plus.magnifyingglass", "zoom_in", 0xe8ff, false, N, false},
    {"minus.magnifyingglass", "zoom_out", 0xe900, false, N, false},
    {"square.and.pencil", "edit_note", 0xe745, false, N, false},
    {"pencil", "edit", 0xe3c9, true, N, false},
    {"square.and.arrow.down", "save_alt", 0xe171, false, N, false},
    {"doc.on.doc", "content_copy", 0xe14d, false, N, false},
    {"doc.text.fill", "description", 0xe873, true, N, false},
    {"doc.richtext", "article", 0xef42, false, N, false},
    {"note.text", "sticky_note_2", 0xf1fc, false, N, false},
    {"paperplane.fill", "send", 0xe163, true, N, false},
    {"eye.slash", "visibility_off", 0xe8f5, false, N, false},
    {"eyedropper", "colorize", 0xe3b8, true, N, false},
    {"cursorarrow", "near_me", 0xe569, true, N, true},
    {"photo", "image", 0xe3f4, false, N, false},
    {"line.3.horizontal.decrease.circle", "filter_list", 0xe152, false, C, false},
    {"equal.circle", "drag_handle", 0xe25d, false, C, false},
    // warnings
    {"exclamationmark.triangle.fill", "warning", 0xe002, true, N, false},
    {"exclamationmark.octagon.fill", "report", 0xe160, true, N, false},
    // money
    {"eurosign", "euro", 0xea15, false, N, false},
    {"eurosign.circle", "euro", 0xea15, false, C, false},
    {"eurosign.circle.fill", "euro", 0xea15, true, F, false},
    // extras and filming
    {"car.fill", "directions_car", 0xe531, true, N, false},
    {"parkingsign", "local_parking", 0xe54f, false, N, false},
    {"bed.double.fill", "hotel", 0xe53a, true, N, false},
    {"camera.fill", "photo_camera", 0xe412, true, N, false},
    {"video.fill", "videocam", 0xe04b, true, N, false},
    {"square.stack.3d.up.fill", "layers", 0xe53b, true, N, false},
};

QString g_family;

}  // namespace

const std::vector<Entry>& table() { return kTable; }

std::optional<Entry> entry(const QString& name) {
    for (const Entry& e : kTable) {
        if (name == QLatin1String(e.name)) return e;
    }
    return std::nullopt;
}

// Tries the font file first, then an installed family of the usual name. call_once keeps a failure
// too, so a font added later is not noticed in the same run. Qt's font database needs a
// QGuiApplication, which must exist before the first call.
QString family() {
    static std::once_flag once;
    std::call_once(once, [] {
        const int id = QFontDatabase::addApplicationFont(QStringLiteral(
            "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf"));
        if (id >= 0) {
            const QStringList fams = QFontDatabase::applicationFontFamilies(id);
            if (!fams.isEmpty()) g_family = fams.first();
        }
        if (g_family.isEmpty() && QFontDatabase::families().contains(QStringLiteral("Material Icons"))) {
            g_family = QStringLiteral("Material Icons");
        }
    });
    return g_family;
}

double boxSize(double pointSize) { return pointSize * 1.25; }

QFont font(double pointSize) {
    QFont f(family());
    // Sizes are rounded to whole pixels: 11 points give a box of 13.75 and a font of 14. The floor
    // of 1 is there because Qt rejects a pixel size of 0.
    f.setPixelSize(std::max(1, int(std::lround(boxSize(pointSize)))));
    f.setHintingPreference(QFont::PreferNoHinting);
    // Without merging, Qt cannot fill in a missing glyph from some other font.
    f.setStyleStrategy(QFont::NoFontMerging);
    return f;
}

void draw(QPainter& p, const QRectF& rect, const QString& name, double pointSize,
          const QColor& color, bool bold) {
    const auto e = entry(name);
    if (!e) return;
    const double box = boxSize(pointSize);
    const QRectF r(rect.center().x() - box / 2.0, rect.center().y() - box / 2.0, box, box);
    // The code below changes the painter's transform, pen and brush, and restore() at the end
    // hands it back as it came, so the branches must break, not return.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Flips around the centre of the symbol's box, so it stays in place: with the centre at 12, x
    // = 10 lands on 14. Done before the switch, it applies to glyph and badge alike.
    if (e->mirrored) {
        p.translate(r.center());
        p.scale(-1, 1);
        p.translate(-r.center());
    }
    // Returns the glyph as an outline, which can be filled, stroked or cut from another shape. It
    // is placed by the bounds of its ink, so any offset the font gives the glyph within its box is
    // dropped.
    auto glyphPath = [&](const QRectF& area, double px) {
        QFont f(family());
        f.setPixelSize(std::max(1, int(std::lround(px))));
        f.setStyleStrategy(QFont::NoFontMerging);
        QPainterPath path;
        // A single QChar holds the code point, so table entries have to stay at or below U+FFFF.
        const QString text(QChar(e->codepoint));
        path.addText(0, 0, f, text);
        const QRectF b = path.boundingRect();
        // The glyph's design box is px square with the baseline at its bottom; centre its ink.
        path.translate(area.center() - b.center());
        return path;
    };
    const double stroke = std::max(0.6, pointSize / 14.0);
    switch (e->badge) {
        case Badge::dashedCircle: {
            QPen pen(color, std::max(1.0, pointSize / 9.0));
            // Dash lengths count in pen widths, so the pattern scales with the ring: at 18 points
            // the pen is 2 wide, and the pattern is 4 on and 3.2 off.
            pen.setDashPattern({2.0, 1.6});
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            const double d = box * 0.78;
            p.drawEllipse(QRectF(r.center().x() - d / 2, r.center().y() - d / 2, d, d));
            break;
        }
        case Badge::circle: {
            p.setPen(QPen(color, std::max(1.0, pointSize / 10.0)));
            // Clears any brush the caller set, which drawEllipse() would otherwise fill the ring
            // with.
            p.setBrush(Qt::NoBrush);
            const double d = box * 0.8;
            p.drawEllipse(QRectF(r.center().x() - d / 2, r.center().y() - d / 2, d, d));
            QPainterPath g = glyphPath(r, box * 0.55);
            p.fillPath(g, color);
            break;
        }
        case Badge::filledCircle: {
            const double d = box * 0.84;
            QPainterPath circle;
            circle.addEllipse(QRectF(r.center().x() - d / 2, r.center().y() - d / 2, d, d));
            QPainterPath g = glyphPath(r, box * 0.55);
            // Subtracting the glyph leaves a real hole, so whatever lies behind shows through and
            // no second colour is needed.
            p.fillPath(circle.subtracted(g), color);
            break;
        }
        case Badge::none: {
            QPainterPath g = glyphPath(r, box);
            p.fillPath(g, color);
            // The line is centred on the outline, so half its width thickens the glyph on each
            // side: at 28 points it is 1.4 wide and adds 0.7.
            if (bold) p.strokePath(g, QPen(color, stroke * 0.7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            break;
        }
    }
    p.restore();
}

}  // namespace Symbols
