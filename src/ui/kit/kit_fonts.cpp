/*
 * Chooses the interface's font families, builds fonts in device-independent pixels and draws
 * figures with equal-width digits. font(), uiFamily() and monoFamily() first call ensureLoaded(),
 * which settles the two family names once; tracked() goes through font(). tabularWidth() and
 * drawTabular() share tabularPlaces(), so a measured width matches what is drawn.
 */
#include "ui/kit/kit_fonts.h"

#include <QDir>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QPainter>
#include <QRawFont>
#include <QScreen>

#include <algorithm>
#include <mutex>

namespace KitFont {

namespace {

// Fallback names, changed only inside the one-time setup in ensureLoaded().
QString g_ui = QStringLiteral("DejaVu Sans");
QString g_mono = QStringLiteral("DejaVu Sans Mono");

// A missing directory lists no files, so nothing is registered and the fallback stays.
void registerDir(const QString& dir, const QString& pattern) {
    QDir d(dir);
    for (const QString& f : d.entryList({pattern}, QDir::Files)) {
        QFontDatabase::addApplicationFont(d.filePath(f));
    }
}

}  // namespace

// Needs a running QGuiApplication, as the font database does. Concurrent first calls wait until
// the names are settled.
void ensureLoaded() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (!QFontDatabase::families().contains(QStringLiteral("Inter"))) {
            registerDir(QStringLiteral("/usr/share/fonts/opentype/inter"),
                        QStringLiteral("Inter-*.otf"));
        }
        // Listed again because registering files may have added Inter since the first check.
        const QStringList families = QFontDatabase::families();
        if (families.contains(QStringLiteral("Inter"))) g_ui = QStringLiteral("Inter");
        if (!families.contains(g_mono)) g_mono = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
        // Covers fonts that ask for Inter by name without going through font().
        QFont::insertSubstitution(QStringLiteral("Inter"), QStringLiteral("DejaVu Sans"));
    });
}

QString uiFamily() {
    ensureLoaded();
    return g_ui;
}

QString monoFamily() {
    ensureLoaded();
    return g_mono;
}

// At 96 dpi a size of 13 becomes 13 * 72 / 96 = 9.75 pt, which renders as 13 pixels. Sizes below 1
// are raised to 1, since QFont rejects zero and negative point sizes.
void setSize(QFont& f, double size) {
    // Interface points are device-independent pixels; QFont's points follow the logical DPI.
    double dpi = 96.0;
    if (auto* screen = QGuiApplication::primaryScreen()) dpi = screen->logicalDotsPerInchY();
    if (dpi <= 0) dpi = 96.0;
    f.setPointSizeF(std::max(1.0, size) * 72.0 / dpi);
}

// Only monospaced selects another family; rounded gives the same font as standard.
QFont font(double size, QFont::Weight weight, Design design) {
    ensureLoaded();
    QFont f(design == Design::monospaced ? g_mono : g_ui);
    if (design == Design::monospaced) {
        f.setStyleHint(QFont::Monospace);
    } else {
        f.setFamilies({g_ui, QStringLiteral("DejaVu Sans")});
    }
    setSize(f, size);
    f.setWeight(weight);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(true);
    return f;
}

QFont tracked(double size, QFont::Weight weight, Design design, double tracking) {
    QFont f = font(size, weight, design);
    f.setLetterSpacing(QFont::AbsoluteSpacing, tracking);
    return f;
}

namespace {

// Measured from the font, since digits may differ in width: a 1 is often narrower than an 8.
double digitCell(const QFontMetricsF& fm) {
    double w = 0;
    for (char c = '0'; c <= '9'; ++c) w = std::max(w, fm.horizontalAdvance(QChar(c)));
    return w;
}

// Each character's left edge from the first's, a digit centred in the widest digit's cell;
// total is the width of them all.
QList<QPointF> tabularPlaces(const QFontMetricsF& fm, const QString& text, double& total) {
    const double cell = digitCell(fm);
    QList<QPointF> places;
    places.reserve(text.size());
    total = 0;
    for (const QChar ch : text) {
        const double adv = fm.horizontalAdvance(ch);
        if (ch.isDigit()) {
            // With a cell of 8, a digit 5 wide starts 1.5 into its cell and the next character
            // starts at 8, whichever digit is shown.
            places.append(QPointF(total + (cell - adv) / 2.0, 0));
            total += cell;
        } else {
            places.append(QPointF(total, 0));
            total += adv;
        }
    }
    return places;
}

}  // namespace

double tabularWidth(const QFont& font, const QString& text) {
    double total = 0;
    tabularPlaces(QFontMetricsF(font), text, total);
    return total;
}

// The font must already be set on the painter, as it is used for both measuring and drawing.
// Without other flags the text sits at the left and top; text wider than the rectangle is not
// shortened.
void drawTabular(QPainter& p, const QRectF& rect, int align, const QString& text) {
    if (text.isEmpty()) return;
    const QFontMetricsF fm(p.font());
    double total = 0;
    const QList<QPointF> places = tabularPlaces(fm, text, total);
    double x = rect.left();
    if (align & Qt::AlignRight) {
        x = rect.right() - total;
    } else if (align & Qt::AlignHCenter) {
        x = rect.left() + (rect.width() - total) / 2.0;
    }
    double baseline = rect.top() + fm.ascent();
    if (align & Qt::AlignBottom) {
        baseline = rect.bottom() - fm.descent();
    } else if (align & Qt::AlignVCenter) {
        // Glyphs are placed by their baseline: in a height of 20 with ascent 12 and descent 4, it
        // lies 2 + 12 = 14 below the top.
        baseline = rect.top() + (rect.height() - (fm.ascent() + fm.descent())) / 2.0 + fm.ascent();
    }
    // One glyph per character of the font itself (digits, separators, units): placed as they
    // are, without shaping each character on its own. Anything else (a character the font
    // lacks, a pair of surrogates) is drawn character by character with the font's fallbacks.
    const QRawFont raw = QRawFont::fromFont(p.font());
    const QList<quint32> glyphs = raw.isValid() ? raw.glyphIndexesForString(text) : QList<quint32>();
    // Index 0 is the font's missing glyph. Equal counts are needed because places holds one
    // position per UTF-16 unit.
    if (glyphs.size() == text.size() && !glyphs.contains(0u)) {
        QGlyphRun run;
        run.setRawFont(raw);
        run.setGlyphIndexes(glyphs);
        run.setPositions(places);
        p.drawGlyphRun(QPointF(x, baseline), run);
        return;
    }
    for (qsizetype i = 0; i < text.size(); ++i) p.drawText(QPointF(x + places[i].x(), baseline), QString(text[i]));
}

}  // namespace KitFont
