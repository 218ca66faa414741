#include "onboarding/tour_illustrations.h"

#include "foundation/brand.h"
#include "foundation/category.h"
#include "foundation/durations.h"
#include "foundation/local_calendar.h"
#include "foundation/money.h"
#include "foundation/theme.h"
#include "foundation/wall_clock.h"
#include "store/cost_model.h"
#include "ui/kit/brand_mark.h"
#include "ui/kit/kit_fonts.h"
#include "ui/kit/kit_paint.h"
#include "ui/kit/shadow_layer.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <QResizeEvent>

#include <cmath>

namespace {

// Clicks go on to whatever lies beneath the picture, and the Tab key passes it by.
void passThrough(QWidget* w) {
    w->setAttribute(Qt::WA_TransparentForMouseEvents);
    w->setFocusPolicy(Qt::NoFocus);
}

// Without this flag in the policy, a layout wouldn't ask heightForWidth() and the picture could
// get a height that doesn't fit its width.
void heightFollowsWidth(QWidget* w) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    w->setSizePolicy(policy);
}

// Text on one line, cut off at the right edge of `rect`, vertically centred.
void lineText(QPainter& p, const QRectF& rect, const QString& text, const QFont& font, const QColor& color,
              Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
    p.setFont(font);
    p.setPen(color);
    // The width is measured with the same font that draws the text, so what remains, ellipsis
    // included, fits the rect.
    const QString shown = QFontMetricsF(font).elidedText(text, Qt::ElideRight, rect.width());
    p.drawText(rect, int(align), shown);
}

double textWidth(const QFont& font, const QString& text) {
    return QFontMetricsF(font).horizontalAdvance(text);
}

QString clockText(double instant) {
    return LocalCalendar::toDateTime(instant).toString(QStringLiteral("HH:mm"));
}

QString dayText(double day) {
    return QLocale().toString(LocalCalendar::toDateTime(day).date(), QStringLiteral("d MMM"));
}

// ---- MockAwayPrompt geometry ----
constexpr double awayPad = 13;
QFont awayTitleFont() {
    return KitFont::font(15, QFont::Bold);
}
QFont awayBodyFont() {
    return KitFont::font(12.5);
}
QFont mockButtonFont() {
    return KitFont::font(12, QFont::DemiBold);
}

// The height of 1e6 leaves room for any wrapped text, so the width alone shapes the result. At
// least 1 is used as width, which keeps the rect valid when the padding is wider than the widget.
double wrappedHeight(const QFont& font, const QString& text, double width) {
    return QFontMetricsF(font)
        .boundingRect(QRectF(0, 0, std::max(width, 1.0), 1e6), Qt::TextWordWrap, text)
        .height();
}

// ---- MockAddFilming geometry ----
constexpr double filmPad = 13;
constexpr double filmGap = 9;
constexpr double rowHeight = 30;  // 24 pill + 3 above and below
constexpr double listPad = 5;
constexpr double listGap = 4;

QFont eyebrowFont(double tracking) {
    return KitFont::tracked(9, QFont::DemiBold, KitFont::Design::monospaced, tracking);
}

double pillWidth(const QString& text) {
    // The 16 leaves 8 on either side of the text, which pill() centres.
    return textWidth(KitFont::font(11.5), text) + 16;
}

// A small framed text; returns its width.
double pill(QPainter& p, double x, double cy, const QString& text) {
    const double w = pillWidth(text);
    const QRectF r(x, cy - 12, w, 24);
    p.fillPath(KitPaint::continuousRect(r, 7), QColor(0, 0, 0, int(std::lround(0.26 * 255))));
    KitPaint::strokeInside(p, r, 7, Theme::border(), 1);
    lineText(p, r, text, KitFont::font(11.5), Theme::text(), Qt::AlignCenter);
    return w;
}

double dash(QPainter& p, double x, double cy) {
    const QFont f = KitFont::font(10);
    // Callers move on by this width. The rect is 1 wider than the dash, so rounding can't make
    // lineText() cut it off.
    const double w = textWidth(f, QStringLiteral("\u2013"));
    lineText(p, QRectF(x, cy - 8, w + 1, 16), QStringLiteral("\u2013"), f, Theme::dim());
    return w;
}

}  // namespace

// ---- MockMenu ----

MockMenu::MockMenu(std::vector<std::optional<QString>> items, std::optional<int> highlighted, bool header,
                   QWidget* parent)
    : QWidget(parent), items_(std::move(items)), highlighted_(highlighted), header_(header) {
    passThrough(this);
    // Sizes the widget from the default width at once, so it is usable before a host sets another.
    setMenuWidth(menuWidth_);
}

void MockMenu::setMenuWidth(double width) {
    menuWidth_ = width;
    // The widget is larger than the menu by shadowPad on every side, because the shadow would
    // otherwise be clipped at its edge.
    setFixedSize(int(std::ceil(width + 2 * shadowPad)), int(std::ceil(menuHeight(items_) + 2 * shadowPad)));
    update();
}

QRectF MockMenu::menuRect() const {
    return QRectF(shadowPad, shadowPad, menuWidth_, menuHeight(items_));
}

void MockMenu::setHighlighted(std::optional<int> row) {
    highlighted_ = row;
    update();
}

// 5 above and 5 below, 22 for a row and 9 for a separator, which is an empty entry. The items of
// addMenuItems() give 10 + 4 * 22 + 9 = 107. draw() moves down by the same amounts.
double MockMenu::menuHeight(const std::vector<std::optional<QString>>& items) {
    double h = 10;
    for (const auto& item : items) h += item ? 22 : 9;
    return h;
}

// A separator or an index outside the list is never lit, so callers may pass any row.
bool MockMenu::rowHighlighted(const std::vector<std::optional<QString>>& items,
                              std::optional<int> highlighted, int i) {
    return highlighted && *highlighted == i && i >= 0 && i < int(items.size()) &&
           items[size_t(i)].has_value();
}

// Only the first entry can be a header, and not when it is a separator.
bool MockMenu::rowIsHeader(const std::vector<std::optional<QString>>& items, bool header, int i) {
    return header && i == 0 && !items.empty() && items.front().has_value();
}

void MockMenu::draw(QPainter& p, const QRectF& rect, const std::vector<std::optional<QString>>& items,
                    std::optional<int> highlighted, bool header) {
    // Static, so a host can draw a menu with its own painter, whose state is put back at the end.
    // The rows keep their fixed heights whatever the rect, so it should be menuHeight(items) tall
    // for the frame to close around them.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    Shadow::paint(p, rect, 9, 14, QPointF(0, 6), QColor(0, 0, 0, int(std::lround(0.45 * 255))));
    p.fillPath(KitPaint::continuousRect(rect, 9), Theme::panel());
    double y = rect.top() + 5;
    const double x = rect.left() + 5;
    const double w = rect.width() - 10;
    for (int i = 0; i < int(items.size()); ++i) {
        const auto& item = items[size_t(i)];
        if (!item) {
            // The line lies 4 down in its 9 and 10 in from each side; in a very narrow menu its
            // width stops at 0.
            p.fillRect(QRectF(x + 10, y + 4, std::max(w - 20, 0.0), 1), Theme::line());
            y += 9;
            continue;
        }
        const bool lit = rowHighlighted(items, highlighted, i);
        const bool head = rowIsHeader(items, header, i);
        const QRectF row(x, y, w, 22);
        if (lit) p.fillPath(KitPaint::continuousRect(row, 5), Theme::pause());
        // Being lit outranks being a header for the colour, since dim text would be hard to read
        // on the accent. The header's smaller font stays.
        const QColor color = lit ? QColor(Qt::white) : head ? Theme::dim() : Theme::text();
        lineText(p, row.adjusted(10, 0, -10, 0), *item,
                 head ? KitFont::font(11, QFont::DemiBold) : KitFont::font(13), color);
        y += 22;
    }
    // Drawn last, so that no row's fill covers the frame.
    KitPaint::strokeInside(p, rect, 9, Theme::border(), 1);
    p.restore();
}

std::vector<std::optional<QString>> MockMenu::projectMenuItems() {
    return {QStringLiteral("Project Details (Client, Phases, Rates)\u2026"),
            QStringLiteral("Notes\u2026"),
            std::nullopt,
            QStringLiteral("Export\u2026"),
            std::nullopt,
            QStringLiteral("Mark as Completed"),
            QStringLiteral("Merge Into Another Project\u2026"),
            QStringLiteral("Remove Project\u2026")};
}

std::vector<std::optional<QString>> MockMenu::addMenuItems() {
    return {QStringLiteral("Admin Time\u2026"), QStringLiteral("Pre-production Time\u2026"),
            QStringLiteral("Filming Day\u2026"), std::nullopt, QStringLiteral("New Revision\u2026")};
}

void MockMenu::paintEvent(QPaintEvent*) {
    QPainter p(this);
    draw(p, menuRect(), items_, highlighted_, header_);
}

// ---- MockNotification ----

MockNotification::MockNotification(QWidget* parent) : QWidget(parent) {
    passThrough(this);
    setFixedSize(int(bannerWidth + 2 * shadowPad), int(std::ceil(bannerRect().height() + 2 * shadowPad)));
    auto* mark = new BrandMark(34, this);
    passThrough(mark);
    // The mark is a child widget and paints itself. paintEvent leaves room for it by starting the
    // text at 12 + 34 + 11 = 57 from the banner's left edge.
    mark->setGeometry(int(bannerRect().left() + 12), int(bannerRect().top() + 12), 34, 34);
}

QRectF MockNotification::bannerRect() const {
    // 12 padding, three lines (12 + 2 + 17 + 2 + 16), the mark 34 high.
    return QRectF(shadowPad, shadowPad, bannerWidth, 12 + 49 + 12);
}

QString MockNotification::titleText() {
    return QStringLiteral("80% of budget used \u2013 Brand film \u2013 Quillmoor Coffee");
}

QString MockNotification::bodyText() {
    // Fits the title: 32h 10m of 40h is about 80.4 percent. The two texts are fixed and have to be
    // changed together.
    return QStringLiteral("32h 10m of 40h. \u20AC663 left.");
}

void MockNotification::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = bannerRect();
    Shadow::paint(p, r, 16, 16, QPointF(0, 6), QColor(0, 0, 0, int(std::lround(0.4 * 255))));
    p.fillPath(KitPaint::continuousRect(r, 16), Theme::panel());
    const double x = r.left() + 12 + 34 + 11;
    const double w = r.right() - 12 - x;
    double y = r.top() + 12;
    const QFont small = KitFont::font(10, QFont::DemiBold);
    lineText(p, QRectF(x, y, w, 12), Brand::name().toUpper(), small, Theme::dim());
    lineText(p, QRectF(x, y, w, 12), QStringLiteral("now"), KitFont::font(10), Theme::dim(),
             Qt::AlignRight | Qt::AlignVCenter);
    // 12 for the line and 2 for the gap; the next step is 17 + 2. Both are part of the 49 in
    // bannerRect().
    y += 14;
    lineText(p, QRectF(x, y, w, 17), titleText(), KitFont::font(13, QFont::Bold), Theme::text());
    y += 19;
    lineText(p, QRectF(x, y, w, 16), bodyText(), KitFont::font(12.5), Theme::muted());
    KitPaint::strokeInside(p, r, 16, Theme::border(), 1);
}

// ---- MockAwayPrompt ----

MockAwayPrompt::MockAwayPrompt(QWidget* parent) : QWidget(parent) {
    passThrough(this);
    heightFollowsWidth(this);
}

QString MockAwayPrompt::message(double now) {
    // The start of the break is counted back from now, so the text stays plausible at any time of
    // day. Were awaySeconds 600, a prompt painted at 14:30 would name 14:20.
    return QStringLiteral("Nothing has been counted since ") + clockText(now - awaySeconds) +
           QStringLiteral(". That's ") + fmtHM(awaySeconds) + QStringLiteral(" away from the keyboard.");
}

int MockAwayPrompt::heightForWidth(int width) const {
    // The fixed parts come to 13 + 19 + 9 + 9 + 27 + 13 = 90, and the wrapped message adds its own
    // height. A narrower widget wraps into more lines and so gets taller.
    const double inner = width - 2 * awayPad;
    const double h =
        awayPad + 19 + 9 + wrappedHeight(awayBodyFont(), message(wallClockNow()), inner) + 9 + 27 + awayPad;
    return int(std::ceil(h));
}

QSize MockAwayPrompt::sizeHint() const {
    return QSize(360, heightForWidth(360));
}

void MockAwayPrompt::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    p.fillPath(KitPaint::continuousRect(r, 13), Theme::well());
    const double x = awayPad;
    const double w = r.width() - 2 * awayPad;
    double y = awayPad;
    lineText(p, QRectF(x, y, w, 19), QStringLiteral("Still there?"), awayTitleFont(), Theme::text());
    y += 19 + 9;
    const QString body = message(wallClockNow());
    const double bodyH = wrappedHeight(awayBodyFont(), body, w);
    p.setFont(awayBodyFont());
    p.setPen(Theme::muted());
    p.drawText(QRectF(x, y, w, bodyH), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, body);
    y += bodyH + 9;
    // Uses the y reached below the message, and returns the width drawn so the next button can be
    // placed after it.
    auto button = [&](double bx, const QString& title, bool primary) {
        const double bw = textWidth(mockButtonFont(), title) + 22;
        const QRectF b(bx, y, bw, 27);
        p.fillPath(KitPaint::continuousRect(b, 8), primary ? Theme::pause() : Theme::chip());
        lineText(p, b, title, mockButtonFont(), primary ? QColor(Qt::white) : Theme::text(), Qt::AlignCenter);
        return bw;
    };
    double bx = x;
    bx += button(bx, QStringLiteral("Discard"), false) + 7;
    button(bx, QStringLiteral("Count as Admin"), false);
    // This button is aligned to the right, so its width is needed before it is drawn; the formula
    // must match the one inside the lambda.
    const double keepW = textWidth(mockButtonFont(), QStringLiteral("Keep it")) + 22;
    button(x + w - keepW, QStringLiteral("Keep it"), true);
    KitPaint::strokeInside(p, r, 13, Theme::border(), 1);
}

// ---- FilmingExample ----

FilmingExample FilmingExample::make(double now) {
    FilmingExample ex;
    // The example's client keeps the default shoot-day rules, like the demo's "Rally Team
    // Vennhof", and charges 700 a shoot day.
    ex.rules = ShootRules();
    ex.dayRate = 700;

    const double today = LocalCalendar::startOfDay(now);
    // The last shoot day is yesterday, so no day lies in the future: on 10 May the rows are 7, 8
    // and 9 May. Calendar steps keep each at the start of its day even when the clocks change in
    // between.
    const double base = LocalCalendar::addDays(today, -1);
    struct Hours {
        int from, to;
    };
    // Taken in step with the offsets below, one entry for each, giving days of 13, 10 and 10
    // hours. Another offset needs another entry here.
    const Hours hours[] = {{9, 22}, {9, 19}, {9, 19}};
    ByDayFilming entries;
    int i = 0;
    for (int offset : {-2, -1, 0}) {
        Row row;
        row.day = LocalCalendar::addDays(base, offset);
        const Hours h = hours[i++];
        // Padded to two digits, so 9 becomes "09:00".
        row.from = QStringLiteral("%1:00").arg(h.from, 2, 10, QLatin1Char('0'));
        row.to = QStringLiteral("%1:00").arg(h.to, 2, 10, QLatin1Char('0'));
        row.seconds = (h.to - h.from) * 3600.0;
        // The billed days come from the shoot rules and not from fixed text, so the picture
        // follows them if they change.
        row.billedDays = ex.rules.daysForSeconds(row.seconds);
        row.lengthText = fmtHours(row.seconds / 3600.0);
        row.billedText = fmtBilledDays(row.billedDays);
        entries.seconds += row.seconds;
        entries.days += row.billedDays;
        ex.rows.push_back(row);
    }
    // The three days are billed together on their 33 hours; if that gives no value, the sum of the
    // single days is used.
    ex.totalDays = billedFilmDays(entries.seconds, entries).value_or(entries.days);
    ex.totalText =
        fmtBilledDays(ex.totalDays) + QStringLiteral(" \u00B7 ") + money(ex.totalDays * ex.dayRate);
    return ex;
}

// ---- MockAddFilming ----

MockAddFilming::MockAddFilming(QWidget* parent) : QWidget(parent) {
    passThrough(this);
    heightFollowsWidth(this);
}

int MockAddFilming::heightForWidth(int) const {
    // The list takes 10 + 90 + 8 = 108, and the whole form 248 at any width, since no text wraps.
    // The three rows are written into the sum here and in paintEvent, so they must match the
    // number FilmingExample::make() creates.
    const double list = 2 * listPad + 3 * rowHeight + 2 * listGap;
    return int(
        std::ceil(filmPad + 12 + filmGap + 18 + filmGap + 24 + filmGap + list + filmGap + 24 + filmPad));
}

QSize MockAddFilming::sizeHint() const {
    return QSize(360, heightForWidth(360));
}

void MockAddFilming::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    p.fillPath(KitPaint::continuousRect(r, 13), Theme::well());
    // Made anew for each paint, so the dates shown keep up with the clock.
    const FilmingExample ex = FilmingExample::make(wallClockNow());
    const double x = filmPad;
    const double w = r.width() - 2 * filmPad;
    double y = filmPad;

    lineText(p, QRectF(x, y, w, 12), QStringLiteral("ADD TIME"), eyebrowFont(1.2), Theme::dim());
    y += 12 + filmGap;
    lineText(p, QRectF(x, y, w, 18), QStringLiteral("Filming \u00B7 Rally aftermovie"),
             KitFont::font(13.5, QFont::Bold), Theme::text());
    y += 18 + filmGap;

    // Days line.
    double cy = y + 12;
    // From here cx runs along the line: each helper returns the width it drew, and 6 is added as
    // the gap.
    double cx = x;
    lineText(p, QRectF(cx, cy - 8, 34, 16), QStringLiteral("Days"), KitFont::font(11), Theme::muted());
    cx += 34 + 6;
    cx += pill(p, cx, cy, dayText(ex.rows.front().day)) + 6;
    cx += dash(p, cx, cy) + 6;
    cx += pill(p, cx, cy, dayText(ex.rows.back().day)) + 6;
    const QFont addFont = KitFont::font(11.5, QFont::DemiBold);
    lineText(p, QRectF(cx, cy - 8, textWidth(addFont, QStringLiteral("+ Add 3 days")) + 2, 16),
             QStringLiteral("+ Add 3 days"), addFont, Theme::pause());
    y += 24 + filmGap;

    // Day list.
    const double listH = 2 * listPad + 3 * rowHeight + 2 * listGap;
    const QRectF list(x, y, w, listH);
    p.fillPath(KitPaint::continuousRect(list, 9), QColor(0, 0, 0, int(std::lround(0.18 * 255))));
    const QColor film = color(Category::filming);
    double ry = y + listPad;
    for (const FilmingExample::Row& row : ex.rows) {
        const QRectF rr(x + listPad, ry, w - 2 * listPad, rowHeight);
        p.fillPath(KitPaint::continuousRect(rr, 8), Theme::chip());
        const double rcy = rr.center().y();
        double rx = rr.left() + 7;
        // The date has a fixed width of 46, so the pills start at the same place in every row.
        lineText(p, QRectF(rx, rcy - 8, 46, 16), dayText(row.day), KitFont::font(11.5, QFont::DemiBold),
                 Theme::text());
        rx += 46 + 7;
        rx += pill(p, rx, rcy, row.from) + 7;
        rx += dash(p, rx, rcy) + 7;
        pill(p, rx, rcy, row.to);
        const QFont tagFont = KitFont::font(10.5, QFont::Bold);
        const QString tag = row.lengthText + QStringLiteral(" \u00B7 ") + row.billedText;
        const double tw = textWidth(tagFont, tag) + 12;
        // The tag is measured first and then placed back from the right edge, 7 inside the row.
        const QRectF tr(rr.right() - 7 - tw, rcy - 8, tw, 16);
        QColor tint = film;
        // Only this copy becomes translucent; the tag's text needs the full colour.
        tint.setAlphaF(0.16f);
        p.fillPath(KitPaint::continuousRect(tr, 5), tint);
        lineText(p, tr, tag, tagFont, film, Qt::AlignCenter);
        ry += rowHeight + listGap;
    }
    y += listH + filmGap;

    // Same-hours line.
    cy = y + 12;
    cx = x;
    const QFont same = KitFont::font(11);
    lineText(p, QRectF(cx, cy - 8, textWidth(same, QStringLiteral("Same hours")) + 2, 16),
             QStringLiteral("Same hours"), same, Theme::muted());
    cx += textWidth(same, QStringLiteral("Same hours")) + 6;
    // Fixed text that matches the second and third day of the example; the first ends later, at
    // 22:00. If the hours in FilmingExample::make() change, these pills need the same change.
    cx += pill(p, cx, cy, QStringLiteral("09:00")) + 6;
    cx += dash(p, cx, cy) + 6;
    pill(p, cx, cy, QStringLiteral("19:00"));
    // Uses the form's full width and aligns right, so the total shares the line with the pills
    // whatever their width.
    lineText(p, QRectF(x, cy - 8, w, 16), ex.totalText,
             KitFont::font(12, QFont::Bold, KitFont::Design::monospaced), Theme::positive(),
             Qt::AlignRight | Qt::AlignVCenter);

    KitPaint::strokeInside(p, r, 13, Theme::border(), 1);
}

// ---- TourExample ----

TourExample::TourExample(TourExtra extra, QWidget* parent) : QWidget(parent), extra_(extra) {
    passThrough(this);
    // Any extra other than awayPrompt shows the filming form, and label() divides the cases in the
    // same way.
    if (extra == TourExtra::awayPrompt)
        content_ = new MockAwayPrompt(this);
    else
        content_ = new MockAddFilming(this);
    heightFollowsWidth(this);
}

QString TourExample::label() const {
    return extra_ == TourExtra::awayPrompt ? QStringLiteral("WHAT IT ASKS")
                                           : QStringLiteral("WHAT IT LOOKS LIKE");
}

int TourExample::heightForWidth(int width) const {
    // 12 for the caption and 7 for the gap make the 19 at which resizeEvent() places the content;
    // the filming form gives 19 + 248 = 267.
    return 12 + 7 + content_->heightForWidth(width);
}

QSize TourExample::sizeHint() const {
    return QSize(360, heightForWidth(360));
}

void TourExample::resizeEvent(QResizeEvent* event) {
    const int w = event->size().width();
    // No layout manages the content, so this is where it gets its place. Its height follows from
    // the new width, not from the height this widget was given.
    content_->setGeometry(0, 19, w, content_->heightForWidth(w));
}

void TourExample::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QFont f = eyebrowFont(1.4);
    const double lw = textWidth(f, label()) + 2;
    lineText(p, QRectF(0, 0, lw, 12), label(), f, Theme::dim());
    // A rule at the caption's middle fills the rest of the line; if the caption leaves no room,
    // its width is 0 and not negative.
    p.fillRect(QRectF(lw + 8, 6, std::max(width() - lw - 8, 0.0), 1), Theme::line());
}
