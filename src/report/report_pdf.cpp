/*
 * Builds the PDF page and supplies the text, colour and card helpers that its sections draw with.
 * data() opens a writer on a memory buffer, scales the painter to points, paints the background,
 * top bar, title, summary and total, and then asks plan() where the sections go before it draws
 * any of them. The plan rests on the height functions, so a section whose drawing grows needs its
 * height function changed as well. Font, pen and brush are state shared through the painter, and
 * the helpers leave them changed, so code that strokes a path sets its own pen and brush first.
 */
#include "report/report_pdf.h"

#include "foundation/money.h"
#include "foundation/settings.h"
#include "model/app_section.h"
#include "ui/kit/kit_fonts.h"

#include <QBuffer>
#include <QDateTime>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QLocale>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QScreen>
#include <QStringList>

#include <algorithm>
#include <cmath>

std::optional<quint32> hexValue(const QString& text) {
    int from = 0, to = int(text.size());
    auto blank = [](QChar c) { return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space; };
    while (from < to && blank(text[from])) ++from;
    while (to > from && blank(text[to - 1])) --to;
    // The ends are trimmed before the "#" signs go, so " #3D7BFF " gives 0x3D7BFF, while "#
    // 3D7BFF" keeps an inner blank, is seven characters long and gives none.
    QString code = text.mid(from, to - from);
    code.remove(QLatin1Char('#'));
    if (code.size() != 6) return std::nullopt;
    quint32 value = 0;
    for (QChar c : code) {
        // QChar::isDigit() also accepts the decimal digits of other scripts, for which subtracting
        // '0' would give a wrong value, hence the limit to codes below 128.
        const int digit = c.isDigit() && c.unicode() < 128 ? c.unicode() - '0'
                          : (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ? c.unicode() - 'a' + 10
                          : (c >= QLatin1Char('A') && c <= QLatin1Char('F')) ? c.unicode() - 'A' + 10
                                                                             : -1;
        if (digit < 0) return std::nullopt;
        value = value * 16 + quint32(digit);
    }
    return value;
}

QString hexString(const QColor& color) {
    // Converting first lets a colour held as HSV or CMYK give proper red, green and blue parts.
    // Alpha is not written, and an invalid colour gives the same blue that topBar() falls back to.
    const QColor c = color.toRgb();
    if (!c.isValid()) return QStringLiteral("#3D7BFF");
    // Rounds to the nearest step: 0.5 becomes 127.5, then 128, written as 80. The clamp keeps each
    // part within two digits.
    auto part = [](double f) { return int(std::lround(std::clamp(f, 0.0, 1.0) * 255)); };
    return QString::asprintf("#%02X%02X%02X", part(c.redF()), part(c.greenF()), part(c.blueF()));
}

namespace ReportPDF {

namespace Colors {
namespace {
QColor hex(quint32 v) { return colorFromHex(v); }
QColor rgb(int r, int g, int b, double a) {
    QColor c(r, g, b);
    c.setAlphaF(float(a));
    return c;
}
}  // namespace
QColor ink() { return hex(0x1C1D21); }
QColor soft() { return hex(0x6B7280); }
QColor faint() { return hex(0x8A8F99); }
QColor line() { return hex(0xE8EAEE); }
QColor track() { return hex(0xF0F2F6); }
QColor green() { return hex(0x13864A); }
QColor amberTop() { return hex(0xFDF7E9); }
QColor amberBottom() { return hex(0xFAF1DC); }
// The edge, rule and hair colours are amberIcon()'s red, green and blue at three opacities, so a
// new hue has to be entered in all four places.
QColor amberEdge() { return rgb(154, 107, 18, 0.30); }
QColor amberRule() { return rgb(154, 107, 18, 0.45); }
QColor amberHair() { return rgb(154, 107, 18, 0.18); }
QColor amberBar() { return hex(0xC9962B); }
QColor amberInk() { return hex(0x7D5F14); }
QColor amberIcon() { return hex(0x9A6B12); }
QColor amberIconBack() { return rgb(227, 179, 65, 0.20); }
QColor redBar() { return hex(0xE5484D); }
QColor redBarDeep() { return hex(0xB3262B); }
QColor redInk() { return hex(0xB3262B); }
QColor greenBarSoft() { return hex(0x8FDCB5); }
QColor greenBar() { return hex(0x2FBF71); }
QColor legendTrack() { return rgb(0, 0, 0, 0.10); }
// The wash and the edge repeat greenBar()'s red, green and blue (47, 191, 113) with an alpha, so
// what lies beneath shows through.
QColor greenWash() { return rgb(47, 191, 113, 0.10); }
QColor greenEdge() { return rgb(47, 191, 113, 0.45); }
}  // namespace Colors

namespace Draw {

QFont font(double size, QFont::Weight weight, double kerning) {
    QFont f = KitFont::font(size, weight);
    if (kerning != 0) f.setLetterSpacing(QFont::AbsoluteSpacing, kerning);
    return f;
}

TextStyle style(double size, QFont::Weight weight, const QColor& color, bool digits, double kerning) {
    return TextStyle{font(size, weight, kerning), color, digits};
}

// Measures with a copy whose letter spacing is reset, so a caller that places something after
// kerned text must add the kerning itself, as cardHead() does.
double width(const QString& text, const QFont& f) {
    QFont plain = f;
    plain.setLetterSpacing(QFont::AbsoluteSpacing, 0);
    return QFontMetricsF(plain).horizontalAdvance(text);
}

double width(const QString& text, const TextStyle& s) {
    if (s.digits) return KitFont::tabularWidth(s.font, text);
    return width(text, s.font);
}

namespace {
// The drawn width, kerning included, for right alignment and centring.
double drawnWidth(const QString& text, const TextStyle& s) {
    if (s.digits) return KitFont::tabularWidth(s.font, text);
    return QFontMetricsF(s.font).horizontalAdvance(text);
}
}  // namespace

void text(QPainter& p, const QString& text, QPointF at, const TextStyle& s) {
    p.setFont(s.font);
    p.setPen(s.color);
    // drawText() clips to its rectangle, so two spare points keep a rounded measurement from
    // cutting the last letter or the descenders.
    const double w = drawnWidth(text, s) + 2;
    const double h = QFontMetricsF(s.font).height() + 2;
    const QRectF rect(at.x(), at.y(), w, h);
    if (s.digits)
        KitFont::drawTabular(p, rect, Qt::AlignLeft | Qt::AlignTop, text);
    else
        p.drawText(rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
}

void textRight(QPainter& p, const QString& t, double right, double y, const TextStyle& s) {
    // Uses the width with kerning, since the plain width would push a kerned caption past the
    // right edge. A text 30 wide with its right edge at 555.28 starts at 525.28.
    text(p, t, QPointF(right - drawnWidth(t, s), y), s);
}

void textCentred(QPainter& p, const QString& t, double centreX, double y, const TextStyle& s) {
    text(p, t, QPointF(centreX - drawnWidth(t, s) / 2, y), s);
}

void cap(QPainter& p, const QString& t, QPointF at, std::optional<QColor> color) {
    text(p, t.toUpper(), at, style(7.5, QFont::DemiBold, color.value_or(Colors::faint()), false, 1.1));
}

void amberCard(QPainter& p, const QRectF& frame) {
    QPainterPath path;
    path.addRoundedRect(frame, 12, 12);
    QLinearGradient gradient(frame.topLeft(), frame.bottomLeft());
    gradient.setColorAt(0, Colors::amberTop());
    gradient.setColorAt(1, Colors::amberBottom());
    p.fillPath(path, gradient);
    p.setPen(QPen(Colors::amberEdge(), 1));
    // Without this, drawPath() would fill the card with whatever brush was set last and hide the
    // gradient.
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
}

double cardHead(QPainter& p, const QString& title, const QString& detail, double y) {
    QPainterPath marker;
    marker.addRoundedRect(QRectF(54, y + 1, 3, 10), 1.5, 1.5);
    p.fillPath(marker, Colors::amberBar());
    cap(p, title, QPointF(63, y + 1.5), Colors::amberInk());
    if (!detail.isEmpty()) {
        // The detail starts after the caption as cap() draws it: upper-case width, 1.1 points of
        // kerning per character and a gap of 11. A title of 10 characters measuring 50 puts it at
        // 63 + 50 + 11 + 11 = 135.
        const double x = 63 + width(title.toUpper(), font(7.5, QFont::DemiBold)) + 1.1 * title.size() + 11;
        text(p, detail, QPointF(x, y + 2), style(7.5, QFont::Normal, Colors::faint()));
    }
    return y + 16;
}

}  // namespace Draw

const QImage& grainTile() {
    // A function-local static is built once, on the first call, even when several threads arrive
    // together. The reference stays valid until the program ends.
    static const QImage tile = [] {
        QImage image(160, 160, QImage::Format_ARGB32_Premultiplied);
        if (image.isNull()) return image;
        quint64 state = 0x9E3779B97F4A7C15ull;
        for (int y = 0; y < 160; ++y) {
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < 160; ++x) {
                // A multiply-and-add sequence that wraps at 64 bits. With its fixed start value,
                // each run gives the same pixels.
                state = state * 0x5851F42D4C957F2Dull + 0x14057B7EF767814Full;
                const int v = int((state >> 33) & 255);
                // Values up to 159 end as alpha 0, because the product is cut to a whole number,
                // so 160 of the 256 values leave the pixel clear. The top value 255 gives 105 *
                // 0.11 = 11.55, cut to 11.
                const int a = v < 151 ? 0 : int((v - 150) * 0.11);
                // The format is premultiplied, so no colour part may exceed alpha. The factors
                // below 1 ensure that: alpha 11 gives 4, 4 and 3.
                row[x] = qRgba(int(a * 0.45), int(a * 0.4), int(a * 0.3), a);
            }
        }
        return image;
    }();
    return tile;
}

double topBar(QPainter& p, double now) {
    Settings& settings = Settings::shared();
    const QString name = settings.reportName().trimmed();
    const std::optional<QImage> logo = ReportLogo::forReport();
    const QColor accent = colorFromHex(hexValue(settings.reportAccent()).value_or(0x3D7BFF));
    // A name or a logo makes the bar 46 high, otherwise it is 34. The text offsets and the
    // returned bottom edge (30 + 46 = 76 or 30 + 34 = 64) are written out separately and must
    // change along with these heights.
    const bool full = !name.isEmpty() || logo.has_value();
    const double height = full ? 46 : 34;
    const double middle = 30 + height / 2;
    QPainterPath bar;
    bar.addRoundedRect(QRectF(40, 30, 515.28, height), 14, 14);
    p.fillPath(bar, accent);

    double x = 56;
    if (logo) {
        p.drawImage(QRectF(56, middle - 12, 24, 24), *logo);
        // The logo's 24 points and a gap of 10; without a logo the name starts at the bar's inner
        // edge.
        x += 34;
    }
    if (!name.isEmpty())
        Draw::text(p, name, QPointF(x, middle - 9), Draw::style(13, QFont::DemiBold, Qt::white));
    QColor white85(Qt::white), white92(Qt::white);
    white85.setAlphaF(0.85f);
    white92.setAlphaF(0.92f);
    Draw::textRight(p, QStringLiteral("PROJECT OVERVIEW"), 539.28, 30 + (full ? 13 : 8),
                    Draw::style(7.5, QFont::DemiBold, white85, false, 1.1));
    const QString date = QLocale().toString(QDateTime::fromSecsSinceEpoch(qint64(now)),
                                            QStringLiteral("d MMM yyyy"));
    Draw::textRight(p, date, 539.28, 30 + (full ? 25 : 19), Draw::style(8.5, QFont::Normal, white92));
    return full ? 76 : 64;
}

bool showsSplitBox(const ReportData& d, const ReportOptions& o) {
    return o.timeSplit || (o.revisions && d.revisions.size() >= 2);
}

namespace {

// Where the sections go on the one page. The cost section is always drawn; the split box is
// left out when it would reach below the day log's lowest line, and the day log fits its rows
// into the space left, or draws nothing. What is left out is named in one line under the last
// section drawn before it, so that the reader knows the page is not the whole picture.
struct PagePlan {
    bool split = false;
    double splitY = 0;
    bool log = false;
    double logFrom = 0;
    QStringList leftOut;  // the captions of the sections left out, in page order
    double noteY = 0;
};

// The height a line naming what was left out takes, with its space below, and the lowest
// place it can go: its text ends above the footer's rule.
constexpr double leftOutLine = 14;
constexpr double leftOutLowest = 772;

// Works out all positions before a section is drawn. If the cost section ends at 420, a split box
// of 104 goes to 436 and ends at 540, and the day log starts at 556. If it ends at 660, the box
// would reach 780, past 769.89, so it is left out and y stays at 660.
PagePlan plan(const ReportData& d, const ReportOptions& o, double sectionsY) {
    PagePlan plan;
    double y = sectionsY + costSectionHeight(d, o);
    if (showsSplitBox(d, o)) {
        if (y + 16 + splitBoxHeight(d, o) <= dayLogEnd) {
            plan.split = true;
            plan.splitY = y + 16;
            y = plan.splitY + splitBoxHeight(d, o);
        } else {
            plan.leftOut << QStringLiteral("Where the time went");
        }
    }
    if (o.dayByDay && !d.days.empty()) {
        // The day log starts below the line about a left-out split box.
        const double from = y + 16 + (plan.leftOut.isEmpty() ? 0 : leftOutLine);
        // Only the answer is kept here. dayLog() computes the rows again and must get this same
        // start, or it could choose another form.
        plan.log = dayLogLayout(d, from, dayLogEnd).drawn;
        if (plan.log) plan.logFrom = from;
        else plan.leftOut << QStringLiteral("Day by day");
    }
    plan.noteY = std::min(y + 10, leftOutLowest);
    return plan;
}

// "Left out to keep to one page: Where the time went, Day by day".
QString leftOutText(const QStringList& captions) {
    return QStringLiteral("Left out to keep to one page: ") + captions.join(QStringLiteral(", "));
}

void background(QPainter& p) {
    // Opaque and as large as the page, so it has to come before everything else.
    p.fillRect(QRectF(0, 0, pageWidth, pageHeight), colorFromHex(0xFCFBF8));
    const QImage& tile = grainTile();
    // If the tile's image could not be allocated, the page keeps its plain colour and the export
    // goes on.
    if (tile.isNull()) return;
    const double w = tile.width();
    // Four columns and six rows of 160 points cover the page; the last ones run over its edges.
    for (double y = 0; y < pageHeight; y += w)
        for (double x = 0; x < pageWidth; x += w) p.drawImage(QRectF(x, y, w, w), tile);
}

void footer(QPainter& p) {
    p.fillRect(QRectF(40, 783.89, 515.28, 1), Colors::line());
    const TextStyle s = Draw::style(7.5, QFont::Normal, Colors::faint());
    Draw::text(p, QStringLiteral("Hours tracked automatically with Tarnvelle \u00B7 overview, not an invoice"),
               QPointF(40, 790.89), s);
    Draw::textRight(p, QStringLiteral("Page 1 of 1"), 555.28, 790.89, s);
}

}  // namespace

double screenDpi() {
    double dpi = 96;
    if (auto* screen = QGuiApplication::primaryScreen()) dpi = screen->logicalDotsPerInchY();
    return dpi > 0 ? dpi : 96;
}

// Asks the primary screen, so it belongs on the main thread. For work on another thread, call
// screenDpi() first and pass the result to the other overload.
std::optional<QByteArray> data(const ReportData& d, const ReportOptions& o, std::optional<double> now) {
    return data(d, o, now, screenDpi());
}

std::optional<QByteArray> data(const ReportData& d, const ReportOptions& o, std::optional<double> now, double dpi) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly)) return std::nullopt;

    // Fonts are sized in interface points against the screen's logical DPI; the writer uses the
    // same resolution and the painter scales to PDF points, so text measures as it draws.
    if (!(dpi > 0)) dpi = 96;
    {
        // The writer lives in this inner block so that it is destroyed, and the PDF finished,
        // before the buffer is closed and the bytes are checked. The painter is declared after it
        // and so goes first.
        QPdfWriter writer(&buffer);
        writer.setCreator(QStringLiteral("Tarnvelle"));
        writer.setTitle(d.project + QStringLiteral(" \u2013 overview"));
        writer.setResolution(int(std::lround(dpi)));
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                                         QPageLayout::Point));
        QPainter p;
        if (!p.begin(&writer)) return std::nullopt;
        // Reads the resolution back because it was rounded to a whole number. At 96 dpi the scale
        // is 1.333, so 72 points become 96 device units.
        const double scale = writer.resolution() / 72.0;
        p.scale(scale, scale);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);

        background(p);
        const double titleY = topBar(p, now.value_or(double(QDateTime::currentSecsSinceEpoch()))) + 20;

        const TextStyle title = Draw::style(19, QFont::Bold, Colors::ink());
        const QRectF titleBounds = QFontMetricsF(title.font).boundingRect(
            QRectF(40, titleY, 311.28, 200), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, d.project);
        // A long project name wraps, but takes up 200 points at most. The 4 points added when
        // drawing keep the last line's descenders from being clipped.
        const double h = std::ceil(std::min(titleBounds.height(), 200.0));
        p.setFont(title.font);
        p.setPen(title.color);
        p.drawText(QRectF(40, titleY, 311.28, h + 4), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, d.project);

        QStringList parts;
        if (d.client) parts << *d.client;
        parts << d.span;
        parts << QStringLiteral("%1 day%2 worked").arg(d.dayCount).arg(d.dayCount == 1 ? "" : "s");
        if (d.revision) parts << *d.revision;
        if (d.completedAt) parts << QStringLiteral("completed ") + completedDate(*d.completedAt, now);
        const double summaryY = titleY + h + 8;
        const TextStyle summary = Draw::style(9, QFont::Normal, Colors::soft());
        p.setFont(summary.font);
        p.setPen(summary.color);
        p.save();
        // The summary is cut off after 28 points however long it is, because the start of the
        // sections is worked out from its top and not from its real height.
        p.setClipRect(QRectF(40, summaryY, 311.28, 28));
        p.drawText(QRectF(40, summaryY, 311.28, 28), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop,
                   parts.join(QStringLiteral(" \u00B7 ")));
        p.restore();

        const double boxTop = titleY - 4;
        QPainterPath box;
        box.addRoundedRect(QRectF(369.28, boxTop, 186, 58), 12, 12);
        p.fillPath(box, Colors::greenWash());
        p.setPen(QPen(Colors::greenEdge(), 1));
        p.setBrush(Qt::NoBrush);
        p.drawPath(box);
        Draw::cap(p, QStringLiteral("Total to charge"), QPointF(369.28 + 14, boxTop + 11));
        // Without the extras the box shows only the money used, and the cents rule, which is about
        // parts adding up, does not apply.
        const double total = o.extras ? d.cost.totalToCharge() : d.cost.usedMoney();
        Draw::textRight(p, totalMoney(total, o.extras && totalInCents(d, o)), 555.28 - 14, boxTop + 22,
                        Draw::style(21, QFont::Bold, Colors::green()));
        Draw::textRight(p, QStringLiteral("excl. VAT"), 555.28 - 14, boxTop + 45,
                        Draw::style(7.5, QFont::Normal, Colors::faint()));

        // The sections start below the taller column. With titleY at 96 the box asks for 172; a
        // title 24 high puts the summary at 128 and asks for 154, so the box decides. A title 48
        // high asks for 178 and wins.
        const double sectionsY = std::max(boxTop + 58 + 22, summaryY + 26);
        const PagePlan layout = plan(d, o, sectionsY);
        // The y that each section returns is not used here; the positions come from the plan.
        costSection(p, d, o, sectionsY);
        if (layout.split) splitBox(p, d, o, layout.splitY);
        if (layout.log) dayLog(p, d, layout.logFrom, dayLogEnd);
        if (!layout.leftOut.isEmpty())
            Draw::text(p, leftOutText(layout.leftOut), QPointF(40, layout.noteY),
                       Draw::style(7.5, QFont::Normal, Colors::faint()));
        footer(p);
        if (!p.end()) return std::nullopt;
    }
    buffer.close();
    if (bytes.isEmpty()) return std::nullopt;
    return bytes;
}

}  // namespace ReportPDF
