/*
 * Draws one week as seven day columns with an hour axis and passes clicks on worked days to a
 * binding. setData cuts the segments into pieces per day, derives the hour range from those pieces
 * and then repaints either everything or just the columns that look different. Painting, tooltips
 * and the change check all take their geometry from columnRect and blockRect, so these must stay
 * the single source of positions. Day keys are local midnights and are looked up in days_ by exact
 * value. The picked day lives outside the widget, behind picked_, with 0 meaning none.
 */
#include "ui/project/week_grid.h"

#include "foundation/category.h"
#include "foundation/durations.h"
#include "foundation/local_calendar.h"
#include "foundation/theme.h"
#include "store/billing.h"
#include "ui/kit/kit_fonts.h"
#include "ui/kit/kit_paint.h"
#include "ui/project/work_calendar.h"

#include <QHelpEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <cmath>

namespace {
constexpr double kAxis = 36;
constexpr double kGap = 4;
}  // namespace

WeekGrid::WeekGrid(double start, std::vector<SegmentRow> segments, std::map<double, double> days,
                   Binding<double> picked, double rowHeight, QWidget* parent)
    : QWidget(parent), picked_(std::move(picked)), rowHeight_(rowHeight) {
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setData(start, std::move(segments), std::move(days));
}

void WeekGrid::setData(double start, std::vector<SegmentRow> segments, std::map<double, double> days) {
    // The column by column comparison further down only makes sense if this week was already shown
    // with segments. On the first call segments_ is empty, so the whole widget is laid out and
    // painted.
    const bool laidOut = start == start_ && !segments_.empty();
    const double startBefore = start_;
    const auto rangeBefore = range_;
    const std::array<std::vector<SegmentRow>, 7> piecesBefore = pieces_;
    // headTotal reads days_, so the old header texts have to be taken before the map is replaced.
    std::array<QString, 7> headsBefore;
    if (laidOut)
        for (int i = 0; i < 7; ++i) headsBefore[i] = headTotal(i);
    start_ = start;
    segments_ = std::move(segments);
    days_ = std::move(days);
    // Each day's column shows the part of every segment that lies on that day, so a segment
    // across midnight is drawn in both columns, as both headers count it.
    std::vector<SegmentRow> all;
    for (int i = 0; i < 7; ++i) {
        pieces_[i] = WorkCalendar::dayPieces(segments_, dayKey(i));
        all.insert(all.end(), pieces_[i].begin(), pieces_[i].end());
    }
    range_ = WorkCalendar::hourRange(all);
    // The hour range sets the height in sizeHint, and the vertical size policy is fixed. A new
    // range therefore needs a new layout pass, not just a repaint.
    if (!laidOut || startBefore != start_ || rangeBefore != range_) {
        updateGeometry();
        update();
        return;
    }
    // The same week on the same hours: only the days whose header or blocks look other
    // repaint (the open segment grows by a hundredth of a pixel a second).
    const double px = 1.0 / (16 * devicePixelRatioF());
    const auto near = [px](const QRectF& a, const QRectF& b) {
        return std::abs(a.top() - b.top()) < px && std::abs(a.bottom() - b.bottom()) < px &&
               std::abs(a.left() - b.left()) < px && std::abs(a.right() - b.right()) < px;
    };
    // Old and new pieces are both measured against the current range_, which has not changed on
    // this path, so a different rectangle can only come from the segments.
    for (int i = 0; i < 7; ++i) {
        bool same = headTotal(i) == headsBefore[i] && pieces_[i].size() == piecesBefore[i].size();
        for (size_t k = 0; same && k < pieces_[i].size(); ++k)
            same = pieces_[i][k].category == piecesBefore[i][k].category &&
                   near(blockRect(i, pieces_[i][k]), blockRect(i, piecesBefore[i][k]));
        if (same) continue;
        // The strip runs from the top of the header to the foot of the column, since the total
        // above may have changed too. The extra pixel on each side covers antialiased edges.
        const QRectF col = columnRect(i);
        update(QRectF(col.left(), 0, col.width(), col.bottom()).toAlignedRect().adjusted(-1, -1, 1, 1));
    }
}

double WeekGrid::dayKey(int i) const {
    return LocalCalendar::addDays(start_, i);
}

QString WeekGrid::headDay(int i) const {
    return QLocale().toString(LocalCalendar::dateOf(dayKey(i)), QStringLiteral("ddd d"));
}

QString WeekGrid::headTotal(int i) const {
    const auto it = days_.find(dayKey(i));
    const double s = it == days_.end() ? 0 : it->second;
    // dayTime returns an empty text under a minute, so the dash takes its place here.
    return s >= 60 ? WorkCalendar::dayTime(s) : QStringLiteral("\u2013");
}

std::vector<SegmentRow> WeekGrid::columnSegments(int i) const {
    return i >= 0 && i < 7 ? pieces_[i] : std::vector<SegmentRow>{};
}

double WeekGrid::headHeight() const {
    return 34;
}

QRectF WeekGrid::columnRect(int i) const {
    // The axis, the gap before each column and seven equal widths fill the widget exactly. At a
    // width of 456, w is (456 - 36 - 28) / 7 = 56, the first column starts at 40 and the last ends
    // at 40 + 6 * 60 + 56 = 456.
    const double w = (width() - kAxis - 7 * kGap) / 7.0;
    const double x = kAxis + kGap + i * (w + kGap);
    const double top = headHeight() + 6;
    return {x, top, w, rowHeight_ * (range_.second - range_.first + 1)};
}

QRectF WeekGrid::blockRect(int i, const SegmentRow& s) const {
    const QRectF col = columnRect(i);
    const double d = LocalCalendar::startOfDay(s.start);
    // With 22 pixels an hour and a first row of 9, a piece from 10:30 to 11:15 starts 33 pixels
    // down and is 16.5 high. Very short pieces are raised to 3 pixels so that they can still be
    // seen and hovered.
    const double top = rowHeight_ * std::max((s.start - (d + range_.first * 3600.0)) / 3600.0, 0.0);
    const double h = std::max(rowHeight_ * s.seconds() / 3600.0, 3.0);
    return {col.left() + 3, col.top() + top, col.width() - 6, h};
}

QString WeekGrid::blockTip(const SegmentRow& s) const {
    return rawValue(s.category) + QStringLiteral(" · ") + fmtHM(s.seconds());
}

void WeekGrid::clickColumn(int i) {
    const double key = dayKey(i);
    const auto it = days_.find(key);
    if (it == days_.end() || it->second < 60) return;
    // Picking the picked day again writes 0 and so clears the choice. The binding's owner may
    // replace this grid during the write; it must delete it later rather than at once, because
    // update and the calling mouse handler still use the object.
    picked_.write(picked_.value() == key ? 0.0 : key);
    update();
}

QSize WeekGrid::sizeHint() const {
    // Both ends of the range are rows of their own, hence the + 1: 9 to 18 is ten rows, which at
    // 22 pixels gives 34 + 6 + 220 = 260.
    return {7 * 60 + int(kAxis), int(headHeight() + 6 + rowHeight_ * (range_.second - range_.first + 1))};
}

void WeekGrid::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double picked = picked_.value();
    const QFont dayFont = KitFont::font(10);
    const QFont totalFont = KitFont::font(10, QFont::Bold, KitFont::Design::monospaced);
    const QFont axisFont = KitFont::font(9, QFont::Normal, KitFont::Design::monospaced);

    for (int h = range_.first; h <= range_.second; ++h) {
        const QRectF col = columnRect(0);
        const QRectF r(0, col.top() + (h - range_.first) * rowHeight_, kAxis, rowHeight_);
        p.setFont(axisFont);
        p.setPen(Theme::dim());
        p.drawText(r, Qt::AlignRight | Qt::AlignTop, QString::asprintf("%02d:00", h));
    }

    for (int i = 0; i < 7; ++i) {
        const QRectF col = columnRect(i);
        const double key = dayKey(i);
        const QRectF head(col.left(), 0, col.width(), headHeight());
        if (picked == key) p.fillPath(KitPaint::continuousRect(head, 7), Theme::raised());
        const auto it = days_.find(key);
        const bool worked = it != days_.end() && it->second >= 60;
        p.setFont(dayFont);
        p.setPen(Theme::muted());
        p.drawText(QRectF(head.left(), 3, head.width(), 14), Qt::AlignCenter, headDay(i));
        p.setFont(totalFont);
        p.setPen(worked ? Theme::text() : Theme::dim());
        p.drawText(QRectF(head.left(), 17, head.width(), 14), Qt::AlignCenter, headTotal(i));

        // Columns 5 and 6 are Saturday and Sunday, tinted before the blocks so that the blocks
        // stay on top.
        if (i >= 5) p.fillPath(KitPaint::continuousRect(col, 6), KitPaint::faded(Theme::well(), 0.5));
        p.save();
        // A block raised to the minimum height just before midnight could stick out below the
        // column, so blocks are clipped. The clip is dropped again before the outline of the
        // picked day is drawn.
        p.setClipRect(col);
        for (const SegmentRow& s : columnSegments(i))
            p.fillPath(KitPaint::continuousRect(blockRect(i, s), 4), color(s.category));
        p.restore();
        if (picked == key) KitPaint::strokeInside(p, col, 6, Theme::border(), 1);
    }
}

void WeekGrid::mouseReleaseEvent(QMouseEvent* event) {
    // Only the columns react; a release on a header, on the axis or in a gap matches no rectangle.
    if (event->button() == Qt::LeftButton)
        for (int i = 0; i < 7; ++i)
            if (columnRect(i).contains(event->position())) clickColumn(i);
    QWidget::mouseReleaseEvent(event);
}

bool WeekGrid::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        for (int i = 0; i < 7; ++i)
            for (const SegmentRow& s : columnSegments(i))
                if (blockRect(i, s).contains(help->pos())) {
                    QToolTip::showText(help->globalPos(), blockTip(s), this);
                    return true;
                }
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    return QWidget::event(event);
}
