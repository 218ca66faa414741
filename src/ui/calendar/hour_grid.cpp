/*
 * Lays out one or more days as columns of hours, with merged work blocks, breaks and headers, and
 * lets entries added by hand be moved and resized. sync() rebuilds the columns from the model,
 * compares them with the previous ones and marks just the regions that look different;
 * paintEvent() then draws from the stored columns. Painting, hit testing and repaint regions share
 * the same geometry helpers, so a change to a size must hold for all three. A left press is kept
 * in press_, turns into a drag once the pointer has moved far enough, and on release either writes
 * the new times to the model or acts as a click. Blocks are followed by id across syncs, because
 * their positions in a column can shift while the pointer is down.
 */
#include "ui/calendar/hour_grid.h"

#include "foundation/durations.h"
#include "foundation/local_calendar.h"
#include "foundation/project_colors.h"
#include "foundation/settings.h"
#include "foundation/theme.h"
#include "model/app_model.h"
#include "model/demo_data.h"
#include "ui/calendar/break_note_view.h"
#include "ui/calendar/manual_edit_view.h"
#include "ui/calendar/short_hours.h"
#include "ui/kit/kit_anim.h"
#include "ui/kit/kit_fonts.h"
#include "ui/kit/kit_paint.h"
#include "ui/kit/native_menu.h"
#include "ui/kit/shadow_layer.h"
#include "ui/kit/symbols.h"
#include "ui/kit/tour_spot.h"
#include "ui/kit/view_sync.h"

#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPaintEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

namespace {
// Halves away from zero, as the grid's steps round.
double roundAway(double x) { return x < 0 ? -std::floor(-x + 0.5) : std::floor(x + 0.5); }

QString hhmm(double t) { return LocalCalendar::toDateTime(t).toString(QStringLiteral("HH:mm")); }

// Adds nothing for a block of fewer than two pieces; three pieces give " · 3 pieces".
QString piecesText(const MergedBlock& b) {
    return b.pieces.size() < 2 ? QString() : QStringLiteral(" \u00B7 ") + QString::number(b.pieces.size()) + " pieces";
}
}  // namespace

HourGrid::HourGrid(AppModel& model, std::vector<double> days, double hourHeight, QWidget* parent)
    : QWidget(parent), model_(model), days_(std::move(days)), hourHeight_(hourHeight) {
    // Without tracking, Qt sends move events only while a button is held, and hover outlines, tips
    // and the resize cursor would not appear.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The tip repaints only where it was and where it goes.
    connect(&tips_, &HoverTips::contentChanged, this, &HourGrid::tipMoved);
    connect(&tips_, &HoverTips::pointChanged, this, &HourGrid::tipMoved);
    // Follows the model on its own (the page also syncs it when the days change).
    new SyncQueue(&model_, this, [this] {
        // With follows_ off, a model change leaves the grid as it is until someone calls sync() or
        // setDays().
        if (follows_) sync();
    });
    sync();
}

HourGrid::~HourGrid() {
    // An open popover goes first, while the grid its end reports to is whole.
    if (popover_) {
        // Deleting the popover emits destroyed, whose handler resets members and asks for a
        // repaint. Cutting the connection first keeps that handler from running on a grid that is
        // being torn down.
        disconnect(popover_, nullptr, this, nullptr);
        delete popover_;
    }
}

// Passing the days already shown keeps the hover, press and drag state and merely syncs.
void HourGrid::setDays(std::vector<double> days) {
    if (days != days_) {
        // Another week or day: a fresh grid state.
        days_ = std::move(days);
        // Hover, press and drag refer to column indexes and block ids of the old days, so they are
        // dropped before the new columns exist.
        tips_.hide();
        drag_.reset();
        press_.reset();
        hoveredBlock_.reset();
        hoveredBreak_.reset();
        columns_.clear();  // everything repaints
    }
    sync();
}

// Works in a fixed order: build the new columns beside the old ones, compare, store the new state,
// then turn the differences into a repaint region. The comparisons need the old members intact,
// and the geometry helpers need the new ones in place, so steps cannot be moved freely across the
// point where columns_ is replaced.
void HourGrid::sync() {
    const double gap = static_cast<double>(Settings::shared().calMergeMinutes()) * 60;
    const double hide = static_cast<double>(Settings::shared().calHideMinutes()) * 60;
    std::vector<Column> columns;
    std::vector<std::vector<SegmentRow>> keptAll;
    // The grid shows at least 8 to 19 o'clock, and entries can only widen that. One starting at
    // 6:30 lowers lo to 6, one ending at 20:15 raises hi to 21. The range is shared by all
    // columns.
    int lo = 8, hi = 19;
    const bool sameMerging = gap == mergeGap_ && hide == hideShorter_;
    for (size_t n = 0; n < days_.size(); ++n) {
        const double d = days_[n];
        Column c;
        c.day = d;
        c.next = LocalCalendar::nextDay(d);
        // Falls back to 24 hours if the next day is not later than this one, so a column has a
        // positive length.
        if (!(c.next > d)) c.next = d + 86400;
        for (const SegmentRow& s : model_.calWeekSegments()) {
            // Half-open overlap: an entry that ends exactly at midnight stays out of the following
            // day.
            if (!(s.start < c.next) || !(s.end > d)) continue;
            SegmentRow cut = s;
            // An entry across midnight is cut at the day's edges. From 23:00 to 01:00 it gives one
            // hour at the bottom of one column and one hour at the top of the next.
            cut.start = std::max(s.start, d);
            cut.end = std::min(s.end, c.next);
            c.segments.push_back(std::move(cut));
        }
        // A day whose rows did not change keeps its blocks and breaks: while the tracker
        // counts, only today's are merged again.
        if (sameMerging && n < columns_.size() && n < kept_.size() && columns_[n].day == d &&
            columns_[n].segments == c.segments) {
            // columns_ and kept_ still hold the last sync's state here and are matched by
            // position, which is why the day itself is compared as well.
            c.blocks = columns_[n].blocks;
            c.breaks = columns_[n].breaks;
            c.postTotal = columns_[n].postTotal;
            keptAll.push_back(kept_[n]);
        } else {
            c.blocks = visibleBlocks(c.segments, gap, hide);
            // Rows belonging to hidden blocks are left out before the breaks are computed, so a
            // short stretch that isn't drawn does not split the break around it.
            std::vector<SegmentRow> kept;
            for (const SegmentRow& s : c.segments) {
                bool hidden = false;
                for (const MergedBlock& h : c.blocks.hidden)
                    for (const SegmentRow& p : h.pieces) hidden = hidden || p.id == s.id;
                if (!hidden) kept.push_back(s);
                // Stands outside the hidden test on purpose: stretches that aren't drawn still
                // count in the header's total.
                if (isPost(s.category)) c.postTotal += s.seconds();
            }
            // The merge gap is passed with a floor of 60 seconds, so a merge setting of 0 minutes
            // still hands over 60.
            c.breaks = breaks(kept, std::max(gap, 60.0));
            keptAll.push_back(std::move(kept));
        }
        // Hours are counted from the day's start: the day the clocks go back has 25 of them.
        const double dayHours = std::round((c.next - d) / 3600);
        for (const SegmentRow& s : c.segments) {
            // Floor and ceiling include the whole hour an entry touches. The limits keep lo from
            // going below 0 and hi from passing the length of that day, 23, 24 or 25 hours.
            lo = std::min(lo, static_cast<int>(std::max(0.0, std::floor((s.start - d) / 3600))));
            hi = std::max(hi, static_cast<int>(std::min(dayHours, std::ceil((s.end - d) / 3600))));
        }
        columns.push_back(std::move(c));
    }
    std::vector<HeaderLook> headers;
    const double now = model_.now();
    for (const Column& c : columns)
        headers.push_back({LocalCalendar::isSameDay(c.day, now), LocalCalendar::isSameDay(c.day, model_.calSelected()),
                           model_.calCompleted().count(c.day) > 0, model_.calFilmDays().count(c.day) > 0});

    // What changed repaints; the rest of the grid stays as it was drawn.
    const double oldHeader = headerHeight();
    // Whatever affects the whole picture counts as the frame: the hour range, the number of
    // columns, the settings and the break notes. If one of them differs, the column comparison is
    // skipped and everything repaints. This must be evaluated before the members are overwritten
    // further down.
    const bool sameFrame = lo == lo_ && hi == hi_ && columns.size() == columns_.size() &&
                           settingsTick_ == model_.settingsTick() && notes_ == model_.calBreakNotes();
    // A column goes into at most one list. Those in changed get their header compared again below,
    // so headerChanged needs just the columns whose content stayed the same.
    std::vector<size_t> changed, headerChanged;
    if (sameFrame) {
        for (size_t i = 0; i < columns.size(); ++i) {
            const Column& a = columns[i];
            const Column& b = columns_[i];
            if (a.day != b.day || a.segments != b.segments || a.blocks.shown != b.blocks.shown ||
                a.blocks.hidden != b.blocks.hidden || a.breaks != b.breaks || a.postTotal != b.postTotal)
                changed.push_back(i);
            else if (headers[i] != headers_[i])
                headerChanged.push_back(i);
        }
    }
    // The now line moves when it moves by half a point or more.
    const auto nowLineY = [this](const std::vector<Column>& cols, double at) -> std::optional<std::pair<size_t, double>> {
        for (size_t i = 0; i < cols.size(); ++i) {
            if (!LocalCalendar::isSameDay(cols[i].day, at)) continue;
            const double t = (at - cols[i].day) / 3600;
            // With lo_ at 8 and an hour height of 40, half past one in the afternoon lies 5.5
            // hours down, at 220 points. A time outside the shown hours has no line.
            if (lo_ <= t && t <= hi_) return std::pair{i, (t - lo_) * hourHeight_};
            return std::nullopt;
        }
        return std::nullopt;
    };
    // The helper reads lo_ and hi_ when it is called, so the old line has to be computed before
    // they change and the new line after.
    const auto oldLine = nowLineY(columns_, nowAt_);
    const std::vector<Column> old = std::move(columns_);
    const std::vector<HeaderLook> oldHeaders = std::move(headers_);
    columns_ = std::move(columns);
    kept_ = std::move(keptAll);
    headers_ = std::move(headers);
    lo_ = lo;
    hi_ = hi;
    const auto newLine = nowLineY(columns_, now);
    const bool lineMoved = oldLine.has_value() != newLine.has_value() || (oldLine && (oldLine->first != newLine->first ||
                                                                                      std::abs(oldLine->second - newLine->second) >= 0.5));
    // nowAt_ stays at the time the line was last placed until the line has moved by half a point.
    // Setting it on every sync would compare each tiny step with the one just before, and the
    // steps would never add up to a repaint. At an hour height of 48, half a point is 37.5
    // seconds.
    if (lineMoved || !sameFrame) nowAt_ = now;
    settingsTick_ = model_.settingsTick();
    notes_ = model_.calBreakNotes();
    mergeGap_ = gap;
    hideShorter_ = hide;
    // The height follows from the hour range and the header height, so it is set after lo_, hi_
    // and columns_ have their new values.
    setFixedHeight(sizeHint().height());
    placeTourSlot();
    growTourEntry();
    // How each block looks: a block equal to one of the last sync in the same place looks as
    // it did, so only the blocks that changed (the counting one) are worked out again.
    const bool samePlaces = sameFrame && headerHeight() == oldHeader;
    std::vector<std::vector<BlockLook>> looks(columns_.size());
    // blockLooks_ runs parallel to the shown blocks of the previous columns. The size check makes
    // sure an index into one is valid in the other before a look is reused.
    for (size_t i = 0; i < columns_.size(); ++i) {
        const std::vector<MergedBlock>& shown = columns_[i].blocks.shown;
        const bool known = samePlaces && i < old.size() && i < blockLooks_.size() && old[i].day == columns_[i].day &&
                           blockLooks_[i].size() == old[i].blocks.shown.size();
        looks[i].reserve(shown.size());
        for (size_t k = 0; k < shown.size(); ++k) {
            const BlockLook* same = nullptr;
            if (known) {
                const std::vector<MergedBlock>& before = old[i].blocks.shown;
                if (k < before.size() && before[k] == shown[k]) {
                    same = &blockLooks_[i][k];
                } else {
                    // A block that appears or vanishes shifts those after it, so when the same
                    // position doesn't match, the old block is searched by id and must still be
                    // equal in full.
                    for (size_t j = 0; j < before.size() && !same; ++j)
                        if (before[j].id() == shown[k].id() && before[j] == shown[k]) same = &blockLooks_[i][j];
                }
            }
            looks[i].push_back(same ? *same : blockLookOf(i, shown[k]));
        }
    }
    // The old looks are taken out only after the loop above has finished reading them; they are
    // needed below to find what has to be erased.
    std::vector<std::vector<BlockLook>> oldLooks = std::exchange(blockLooks_, std::move(looks));
    // Places also shift when the day view gains or loses its line of short bits, since that
    // changes the header by 16 points and moves the whole grid below it.
    if (!samePlaces) {
        update();
        return;
    }
    QRegion dirty;
    for (size_t i : changed) {
        const Column& a = columns_[i];
        const Column& b = old[i];
        // Totals are compared as the text drawn, so a second more on the counter leaves the header
        // alone until the shown figure changes.
        const auto totalText = [](double total) { return total >= 60 ? shortHours(total) : QString(); };
        if (a.day != b.day || headers_[i] != oldHeaders[i] || a.blocks.hidden.size() != b.blocks.hidden.size() ||
            totalText(a.postTotal) != totalText(b.postTotal) || (isDay() && a.blocks.hidden != b.blocks.hidden))
            dirty += headerRegion(i);
        if (a.day != b.day || i >= oldLooks.size()) {
            dirty += columnRect(i).toAlignedRect().adjusted(-1, -1, 1, 1);
            continue;
        }
        // Within one day only the blocks and breaks that look different: the block of the
        // counting project when it grows by half a point or its label changes.
        const auto breakLooks = [&](const std::vector<BreakInfo>& side) {
            // Holds what paintColumn() shows of a break: its place to half a point, its key and
            // its text, which is the title in the day view and the length in the week view. If the
            // drawing uses something new, it has to be added here or changes to it will not
            // repaint.
            std::vector<std::tuple<double, double, qint64, QString>> out;
            out.reserve(side.size());
            for (const BreakInfo& k : side) {
                const QRectF r = breakRect(i, k);
                out.emplace_back(std::round(r.top() * 2), std::round(r.height() * 2), k.key(),
                                 isDay() ? k.title() : fmtHM(k.seconds()));
            }
            return out;
        };
        // Marks where the items of one side whose look the other side lacks are drawn.
        const auto differing = [&dirty](const auto& mine, auto others, auto rectOf) {
            // The other side is taken by value so it can be sorted for the binary search. The
            // first side must keep its order, because k is also the index from which rectOf finds
            // the block or break.
            std::sort(others.begin(), others.end());
            for (size_t k = 0; k < mine.size(); ++k)
                if (!std::binary_search(others.begin(), others.end(), mine[k])) dirty += rectOf(k);
        };
        const auto blockAt = [&](const std::vector<MergedBlock>& side) {
            return [&, side = &side](size_t k) { return drawnBlockRect(i, (*side)[k]).toAlignedRect(); };
        };
        const auto breakAt = [&](const std::vector<BreakInfo>& side) {
            return [&, side = &side](size_t k) { return breakRect(i, (*side)[k]).toAlignedRect().adjusted(-1, -1, 1, 1); };
        };
        // Compared in both directions: the first pass marks where new looks are to be drawn, the
        // second where old ones must be erased. A block that grew is found in both. The current
        // geometry also fits the old blocks, since this point is reached only when the places
        // stayed the same.
        differing(blockLooks_[i], oldLooks[i], blockAt(a.blocks.shown));
        differing(oldLooks[i], blockLooks_[i], blockAt(b.blocks.shown));
        const auto nowBreaks = breakLooks(a.breaks), thenBreaks = breakLooks(b.breaks);
        differing(nowBreaks, thenBreaks, breakAt(a.breaks));
        differing(thenBreaks, nowBreaks, breakAt(b.breaks));
    }
    for (size_t i : headerChanged) dirty += headerRegion(i);
    if (lineMoved) {
        for (const auto& line : {oldLine, newLine}) {
            if (!line) continue;
            const QRectF c = columnRect(line->first);
            dirty += QRectF(c.left(), c.top() + line->second - 2, c.width(), 5).toAlignedRect();
        }
    }
    if (!dirty.isEmpty()) update(dirty);
}

HourGrid::BlockLook HourGrid::blockLookOf(size_t column, const MergedBlock& b) const {
    const QRectF r = drawnBlockRect(column, b);
    return {std::round(r.top() * 2), std::round(r.height() * 2), b.id(), b.project, b.manual,
            isDay() ? detailFor(b) : QString(), blockColor(b).rgba()};
}

// Orders by all fields, because the binary search in sync() treats two looks as the same when
// neither is less. A field missing here would let a change to it go unpainted.
bool HourGrid::BlockLook::operator<(const BlockLook& o) const {
    return std::tie(top, height, id, project, manual, detail, color) <
           std::tie(o.top, o.height, o.id, o.project, o.manual, o.detail, o.color);
}

// Stretches the 34-point header rectangle to the full header height, so the day view's line of
// short bits is repainted with it.
QRegion HourGrid::headerRegion(size_t i) const {
    const QRectF r = headerRect(i);
    return r.adjusted(0, 0, 0, headerHeight() - r.height()).toAlignedRect();
}

// Gives a slot from 10:00 to 16:00 on the demo's day, and only in a demo with several columns and
// a range that covers those hours. The days are compared in whole seconds.
std::optional<QRectF> HourGrid::tourSlotRect() const {
    if (!model_.demo() || isDay() || !DemoData::addDay || lo_ > 10 || hi_ < 16) return std::nullopt;
    for (size_t i = 0; i < columns_.size(); ++i) {
        if (std::floor(columns_[i].day) != std::floor(*DemoData::addDay)) continue;
        const QRectF c = columnRect(i);
        return QRectF(c.left(), c.top() + (10 - lo_) * hourHeight_, c.width(), 6 * hourHeight_);
    }
    return std::nullopt;
}

// Keeps an invisible child widget over the slot as the target for the tour. It is created on first
// need, hidden when there is no slot, and lets mouse events through so the grid beneath still
// reacts. Since it is placed from the column geometry, it has to be moved after a sync and after a
// resize.
void HourGrid::placeTourSlot() {
    const std::optional<QRectF> r = tourSlotRect();
    if (!r) {
        if (tourSlot_) tourSlot_->hide();
        return;
    }
    if (!tourSlot_) {
        tourSlot_ = new QWidget(this);
        tourSlot_->setAttribute(Qt::WA_TransparentForMouseEvents);
        markTourSpot(tourSlot_, TourSpot::addSlot);
    }
    tourSlot_->setGeometry(r->toRect());
    tourSlot_->show();
}

// ---- geometry ----

double HourGrid::headerHeight() const {
    // 34 points, or 50 in the day view when short bits are hidden. The week view mentions them in
    // the header's tip instead and keeps its height.
    bool bits = false;
    if (isDay())
        for (const Column& c : columns_) bits = bits || !c.blocks.hidden.empty();
    return 34 + (bits ? 16 : 0);
}

double HourGrid::gridTop() const { return inset + headerHeight() + 6; }

// The height is the real one and is applied through setFixedHeight() in sync(); the width is a
// mere suggestion. It depends on lo_, hi_ and, through the header, on columns_.
QSize HourGrid::sizeHint() const {
    return {640, static_cast<int>(std::ceil(gridTop() + hourHeight_ * (hi_ - lo_) + inset))};
}

QSize HourGrid::minimumSizeHint() const { return {260, sizeHint().height()}; }

// Shares the width left of the axis and insets equally among the days. With 724 points for 7 days
// and a spacing of 4, a column is (724 - 24) / 7 = 100 wide and the next one starts 104 further
// right. The minimum of 1 avoids a division by zero when there are no days.
QRectF HourGrid::columnRect(size_t i) const {
    const double n = static_cast<double>(std::max<size_t>(1, days_.size()));
    const double x0 = inset + axisWidth + spacing;
    const double w = (width() - inset - x0 - spacing * (n - 1)) / n;
    return {x0 + static_cast<double>(i) * (w + spacing), gridTop(), w, hourHeight_ * (hi_ - lo_)};
}

QRectF HourGrid::headerRect(size_t i) const {
    const QRectF c = columnRect(i);
    return {c.left(), inset, c.width(), 34};
}

// Counts hours elapsed since the column's midnight and does not clamp, so a time outside the shown
// range lands outside the column. With lo_ at 8 and an hour height of 40, 9:30 lies 60 points
// below the top. The column index must be valid.
double HourGrid::yOf(size_t column, double t) const {
    return columnRect(column).top() + ((t - columns_[column].day) / 3600.0 - lo_) * hourHeight_;
}

// grown_ remembers the last entry animated, so an entry grows once and not on every sync. If it
// isn't among the shown blocks yet, grown_ stays unchanged and the next sync tries again.
void HourGrid::growTourEntry() {
    const std::optional<qint64> added = model_.tourAddedFilming();
    if (!model_.demo() || !added || *added == grown_) return;
    for (const Column& c : columns_)
        for (const MergedBlock& b : c.blocks.shown)
            for (const SegmentRow& piece : b.pieces) {
                if (piece.id != *added) continue;
                // The tour's new filming entry grows down from its start.
                grown_ = *added;
                if (!grow_) grow_ = new AnimatedValue(this, 1.0);
                grow_->setValue(0.0);
                grow_->animateTo(1.0, 350, KitEasing::easeOut());
                return;
            }
}

// A factor for the drawn height: below 1 only for the block that contains the growing entry, and
// only while the animation runs.
double HourGrid::growth(const MergedBlock& b) const {
    if (!grow_ || grow_->value() >= 1.0) return 1.0;
    for (const SegmentRow& piece : b.pieces)
        if (piece.id == grown_) return grow_->value();
    return 1.0;
}

// At least 3 points tall so that very short work can still be seen: at an hour height of 40, three
// minutes would be 2 points and are drawn as 3.
QRectF HourGrid::blockRect(size_t column, const MergedBlock& b) const {
    const QRectF c = columnRect(column);
    const double h = std::max((b.end - b.start) / 3600.0 * hourHeight_, 3.0);
    return {c.left(), yOf(column, b.start), c.width(), h};
}

// Indented on the left only, 10 points in the day view and 2 in the week view, with the right edge
// in line with the blocks.
QRectF HourGrid::breakRect(size_t column, const BreakInfo& b) const {
    const QRectF c = columnRect(column);
    const double breakInset = isDay() ? 10 : 2;
    return {c.left() + breakInset, yOf(column, b.start), c.width() - breakInset,
            std::max((b.end - b.start) / 3600 * hourHeight_, 4.0)};
}

// Must describe the same row that paintEvent() hands to the tip, or the area marked for repaint
// would miss the tip as drawn.
QRectF HourGrid::tipRect() const {
    const QRectF row(inset, gridTop(), width() - 2 * inset, hourHeight_ * (hi_ - lo_));
    return tips_.paintedRect(row.topLeft(), row.width(), row.height());
}

// The area to repaint for a block, one point larger on each side than its rectangle. The
// quarter-hour minimum applies to a single hand-added entry and appears again in hitAt() and
// paintColumn(); the three must stay equal for clicks and repaints to match what is seen.
QRectF HourGrid::drawnBlockRect(size_t column, const MergedBlock& b) const {
    QRectF r = blockRect(column, b);
    // A hand-added entry is drawn at least a quarter of an hour tall.
    if (b.manual && b.pieces.size() == 1)
        r.setHeight(std::max(3.0, hourHeight_ * (std::max(b.end, b.start + 900) - b.start) / 3600));
    return r.adjusted(-1, -1, 1, 1);
}

// Searches by id because callers keep ids across syncs. A block that has gone gives an empty
// rectangle, which adds nothing to a repaint region.
QRectF HourGrid::shownBlockRect(qint64 id) const {
    for (size_t i = 0; i < columns_.size(); ++i)
        for (const MergedBlock& b : columns_[i].blocks.shown)
            if (b.id() == id) return drawnBlockRect(i, b);
    return {};
}

// Covers the column the drag started in and the one it points at. The extra 12 points at the
// bottom are for the shadow of the drop preview.
QRegion HourGrid::dragRegion() const {
    QRegion r;
    const auto columnOf = [this](double day) -> std::optional<size_t> {
        for (size_t i = 0; i < columns_.size(); ++i)
            if (columns_[i].day == day) return i;
        return std::nullopt;
    };
    if (press_ && press_->dragging && press_->hit.column < columns_.size())
        r += columnRect(press_->hit.column).toAlignedRect().adjusted(-1, -1, 1, 1);
    if (drag_)
        if (const auto i = columnOf(drag_->day)) r += columnRect(*i).toAlignedRect().adjusted(-2, -2, 2, 12);
    return r;
}

// Marks the previous place as well as the new one, so a tip that moves or disappears is erased.
// paintEvent() relies on tipRect_ being current to decide whether the tip needs drawing.
void HourGrid::tipMoved() {
    const QRectF now = tipRect();
    QRegion dirty;
    if (!tipRect_.isEmpty()) dirty += tipRect_.toAlignedRect();
    if (!now.isEmpty()) dirty += now.toAlignedRect();
    tipRect_ = now;
    if (!dirty.isEmpty()) update(dirty);
}

double HourGrid::timeAt(size_t column, double y) const {
    const double local = y - columnRect(column).top();
    // Rounds down to the quarter hour that contains the point, and not before the start of the
    // day. With lo_ at 8 and an hour height of 40, 65 points down is 9:37:30 and gives 9:30.
    const double seconds = std::max(0.0, std::floor((local / hourHeight_ + lo_) * 3600 / 900) * 900);
    return columns_[column].day + seconds;
}

// Turns a sideways distance into whole columns, rounded to the nearest: at a width of 100, 60
// points move one day on and 40 none. The result stays within the days shown. With a single day,
// or a column too narrow to divide by, the day stays the same.
double HourGrid::targetDayFor(size_t column, double dx) const {
    const double day = columns_[column].day;
    const double w = columnRect(column).width();
    if (days_.size() < 2 || !(w > 1)) return day;
    const auto it = std::find(days_.begin(), days_.end(), day);
    if (it == days_.end()) return day;
    const long i = it - days_.begin();
    const long j = std::clamp(i + static_cast<long>(roundAway(dx / w)), 0L, static_cast<long>(days_.size()) - 1);
    return days_[static_cast<size_t>(j)];
}

// Gives the start and end a drag would lead to, without changing anything. paintColumn(),
// mouseMoveEvent() and commitDrag() all ask here, so the preview and the stored result agree.
std::pair<double, double> HourGrid::movedFor(size_t column, const MergedBlock& b, double dx, double dy,
                                             double sizeDY) const {
    const double day = columns_[column].day;
    const double target = targetDayFor(column, dx);
    double dayEnd = LocalCalendar::nextDay(target);
    if (!(dayEnd > target)) dayEnd = target + 86400;
    const double duration = b.end - b.start;
    // Onto another day the entry keeps its clock time (on a day the clocks change, the time
    // since midnight would move it by an hour).
    double from = b.start;
    if (target != day) {
        const QTime clock = LocalCalendar::toDateTime(b.start).time();
        // atClock() takes hours and minutes, so the seconds within the minute are added back: an
        // entry that starts at 9:07:42 keeps its 42 seconds on the new day.
        from = LocalCalendar::atClock(target, clock.hour(), clock.minute()) + (b.start - std::floor(b.start / 60) * 60);
    }
    // Moves in steps of 15 minutes from the entry's own start rather than onto quarter-hour marks.
    // At an hour height of 40 a step is 10 points, so 14 points down turn 9:07 into 9:22.
    const double s0 = from + roundAway(dy / hourHeight_ * 4) * 900;
    // Holds the entry within the target day by shifting its start, which leaves the length as it
    // was.
    const double s = std::min(std::max(s0, target), dayEnd - duration);
    const double steps = roundAway(sizeDY / hourHeight_ * 4);
    // A move keeps the entry's own length; only a resize holds to the 15-minute minimum.
    if (steps == 0) return {s, std::min(s + duration, dayEnd)};
    // An entry from 9:00 to 9:30 shortened by two steps would have no length left and ends at 9:15
    // instead. The end of the day is applied last and wins over that minimum.
    const double e = std::min(std::max(s + duration + steps * 900, s + 900), dayEnd);
    return {s, e};
}

QColor HourGrid::blockColor(const MergedBlock& b) const {
    return Settings::shared().calColorByProject() ? ProjectColors::color(b.project) : color(b.main());
}

// ---- texts ----

QString HourGrid::detailFor(const MergedBlock& b) {
    return rawValue(b.main()) + QStringLiteral(" \u00B7 ") + fmtHM(b.worked()) + QStringLiteral(" worked \u00B7 ") +
           calRange(b.start, b.end) + piecesText(b);
}

QString HourGrid::tipTextFor(const MergedBlock& b) {
    QString t = fmtHM(b.worked()) + QStringLiteral(" worked \u00B7 ") + calRange(b.start, b.end) + piecesText(b);
    if (!b.note().isEmpty()) t += QLatin1Char('\n') + b.note();
    if (b.manual) t += QStringLiteral("\nAdded by hand \u00B7 drag to move, bottom edge to resize");
    return t;
}

// The text shown under the day's name; less than a minute of post work reads as a dash.
QString HourGrid::headerTotalText(size_t column) const {
    const double total = columns_[column].postTotal;
    return total >= 60 ? shortHours(total) : QStringLiteral("\u2013");
}

// Matches what a press on the header does: the first selects the day, another on the selected day
// opens it. The day view has no such tip.
QString HourGrid::headerTip(size_t column) const {
    if (isDay()) return {};
    const bool selected = LocalCalendar::isSameDay(columns_[column].day, model_.calSelected());
    QString tip = selected ? QStringLiteral("Click again to open this day") : QStringLiteral("Show this day below");
    const size_t n = columns_[column].blocks.hidden.size();
    if (n > 0)
        tip += QLatin1Char('\n') + QString::number(n) + QStringLiteral(" short bit") + (n == 1 ? "" : "s") +
               QStringLiteral(" not drawn");
    return tip;
}

QString HourGrid::hiddenBitsText(const std::vector<MergedBlock>& hidden) {
    double total = 0;
    for (const MergedBlock& b : hidden) total += b.worked();
    const size_t n = hidden.size();
    return QString::number(n) + QStringLiteral(" short bit") + (n == 1 ? "" : "s") + QStringLiteral(" hidden (") +
           fmtHM(total) + QLatin1Char(')');
}

// ---- painting ----

void HourGrid::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF all = QRectF(rect());
    const QPainterPath clip = KitPaint::continuousRect(all, 10);
    p.setClipPath(clip);
    p.fillPath(clip, Theme::well());

    // Hour axis.
    const QRect dirty = event->rect();
    p.setFont(KitFont::font(9, QFont::Normal, KitFont::Design::monospaced));
    p.setPen(Theme::dim());
    // When the area to repaint lies right of the axis, the loop starts past hi_ and draws no
    // labels. A label's box is 12 points tall and starts 6 above its line, so it is centred on it.
    for (int h = dirty.left() <= inset + axisWidth ? lo_ : hi_ + 1; h <= hi_; ++h) {
        const double y = gridTop() + (h - lo_) * hourHeight_ - 6;
        p.drawText(QRectF(inset, y, axisWidth, 12), Qt::AlignRight | Qt::AlignTop,
                   QStringLiteral("%1:00").arg(h, 2, 10, QLatin1Char('0')));
    }
    for (size_t i = 0; i < columns_.size(); ++i) {
        if (dirty.intersects(headerRegion(i).boundingRect())) paintHeader(p, i);
        // The drop preview's shadow reaches a little below its column.
        if (dirty.intersects(columnRect(i).toAlignedRect().adjusted(-2, -2, 2, 12))) paintColumn(p, i, dirty);
    }
    // The tip over the whole grid row.
    const QRectF row(inset, gridTop(), width() - 2 * inset, hourHeight_ * (hi_ - lo_));
    // Drawn after all columns because a tip may reach across several of them.
    if (dirty.intersects(tipRect_.toAlignedRect())) tips_.paint(p, row.topLeft(), row.width(), row.height());
}

void HourGrid::paintHeader(QPainter& p, size_t i) {
    const Column& c = columns_[i];
    const QRectF r = headerRect(i);
    const bool today = LocalCalendar::isSameDay(c.day, model_.now());
    const bool selected = LocalCalendar::isSameDay(c.day, model_.calSelected());
    if (selected && !isDay()) p.fillPath(KitPaint::continuousRect(r, 6), Theme::chip());
    const QDateTime dt = LocalCalendar::toDateTime(c.day);
    QString name = QLocale().toString(dt, isDay() ? QStringLiteral("dddd d MMMM") : QStringLiteral("ddd"));
    const QFont nameFont = KitFont::font(10, QFont::DemiBold);
    const QFont dayFont = KitFont::font(10, today ? QFont::Bold : QFont::Normal);
    const QString number = isDay() ? QString() : QString::number(dt.date().day());
    std::vector<std::pair<QString, QColor>> marks;
    if (model_.calCompleted().count(c.day)) marks.emplace_back(QStringLiteral("checkmark.circle.fill"), Theme::positive());
    if (model_.calFilmDays().count(c.day)) marks.emplace_back(QStringLiteral("video.fill"), color(Category::filming));
    // The width of name, number and marks is added up first so that the group can be centred as a
    // whole; the drawing below then advances x by the same amounts. A change to a gap has to be
    // made in both places.
    const double box = Symbols::boxSize(8);
    double w = QFontMetricsF(nameFont).horizontalAdvance(name);
    if (!number.isEmpty()) w += 3 + QFontMetricsF(dayFont).horizontalAdvance(number);
    w += static_cast<double>(marks.size()) * (3 + box);
    double x = r.center().x() - w / 2;
    const double y = r.top() + 4;
    const QColor ink = today ? Theme::pause() : Theme::muted();
    p.setPen(ink);
    p.setFont(nameFont);
    p.drawText(QRectF(x, y, w + 4, 13), Qt::AlignLeft | Qt::AlignVCenter, name);
    x += QFontMetricsF(nameFont).horizontalAdvance(name);
    if (!number.isEmpty()) {
        p.setFont(dayFont);
        p.drawText(QRectF(x + 3, y, 30, 13), Qt::AlignLeft | Qt::AlignVCenter, number);
        x += 3 + QFontMetricsF(dayFont).horizontalAdvance(number);
    }
    for (const auto& [symbol, tint] : marks) {
        Symbols::draw(p, QRectF(x + 3, y + (13 - box) / 2, box, box), symbol, 8, tint);
        x += 3 + box;
    }
    const QString total = headerTotalText(i);
    p.setFont(KitFont::font(10, QFont::DemiBold, KitFont::Design::monospaced));
    p.setPen(c.postTotal >= 60 ? Theme::text() : Theme::dim());
    KitFont::drawTabular(p, QRectF(r.left(), y + 14, r.width(), 13), Qt::AlignCenter, total);
    if (isDay() && !c.blocks.hidden.empty()) {
        // The same strip, 2 points below the header and 14 tall, is tested in mousePressEvent()
        // and for the tooltip in event().
        const QRectF bits(r.left(), r.bottom() + 2, r.width(), 14);
        const QString text = hiddenBitsText(c.blocks.hidden);
        const QFont f = KitFont::font(10);
        const double tw = QFontMetricsF(f).horizontalAdvance(text) + 4 + Symbols::boxSize(9);
        const double bx = bits.center().x() - tw / 2;
        Symbols::draw(p, QRectF(bx, bits.top() + 2, Symbols::boxSize(9), Symbols::boxSize(9)),
                      QStringLiteral("eye.slash"), 9, Theme::dim());
        p.setFont(f);
        p.setPen(Theme::dim());
        p.drawText(QRectF(bx + Symbols::boxSize(9) + 4, bits.top(), tw, bits.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   text);
    }
}

// Paints from back to front: hour lines, the present moment, breaks, blocks and finally the drop
// preview. Breaks and blocks outside the dirty area are skipped, which keeps the small repaints
// asked for by sync() cheap.
void HourGrid::paintColumn(QPainter& p, size_t i, const QRect& dirty) {
    const Column& c = columns_[i];
    const QRectF r = columnRect(i);
    for (int h = lo_; h <= hi_; ++h) p.fillRect(QRectF(r.left(), r.top() + (h - lo_) * hourHeight_, r.width(), 1), Theme::border());

    // The present moment on today's column.
    const double now = nowAt_;
    if (LocalCalendar::isSameDay(c.day, now)) {
        const double t = (now - c.day) / 3600;
        if (lo_ <= t && t <= hi_)
            p.fillRect(QRectF(r.left(), r.top() + (t - lo_) * hourHeight_, r.width(), 1.5),
                       KitPaint::faded(Theme::negative(), 0.7));
    }

    // Breaks: faint stripes, their length in the week view, their title and note in the day view.
    for (const BreakInfo& b : c.breaks) {
        const QRectF br = breakRect(i, b);
        if (!dirty.intersects(br.toAlignedRect().adjusted(-2, -2, 2, 2))) continue;
        const double h = br.height();
        const bool hovered = hoveredBreak_ && hoveredBreak_->first == i && hoveredBreak_->second == b.start;
        const bool editing = popover_ && popoverBreak_ && *popoverBreak_ == b.start;
        const QPainterPath shape = KitPaint::continuousRect(br, 5);
        p.fillPath(shape, QColor(255, 255, 255, hovered ? 13 : 5));
        p.save();
        p.setClipPath(shape, Qt::IntersectClip);
        QPen stripes(QColor(255, 255, 255, 18), 2.5);
        stripes.setMiterLimit(10);
        p.setPen(stripes);
        // The stripes rise at 45 degrees, so they start one height to the left of the break to
        // fill its lower left corner as well. The clip cuts off what sticks out and is lifted
        // again before the outline is drawn.
        for (double x = -h; x < br.width(); x += 8)
            p.drawLine(QPointF(br.left() + x, br.bottom()), QPointF(br.left() + x + h, br.top()));
        p.restore();
        if (editing) {
            KitPaint::strokeInside(p, br, 5, Theme::pause(), 1.5);
        } else {
            QPen dash(QColor(255, 255, 255, 41), 1, Qt::CustomDashLine);
            dash.setDashPattern({3, 3});
            p.setPen(dash);
            p.setBrush(Qt::NoBrush);
            p.drawPath(KitPaint::continuousRect(br.adjusted(0.5, 0.5, -0.5, -0.5), 5));
        }
        // Less than 14 points has no room for a line of text, so a short break shows just its
        // stripes and outline.
        if (h < 14) continue;
        const QRectF tr = br.adjusted(6, 0, -6, 0);
        if (!isDay()) {
            p.setFont(KitFont::font(8));
            p.setPen(Theme::muted());
            p.drawText(tr, Qt::AlignHCenter | Qt::AlignVCenter,
                       QFontMetricsF(p.font()).elidedText(fmtHM(b.seconds()), Qt::ElideRight, tr.width()));
            continue;
        }
        const auto found = model_.calBreakNotes().find(b.key());
        const QString note = found != model_.calBreakNotes().end() ? found->second : QString();
        const QFont titleFont = KitFont::font(10);
        const QFontMetricsF tm(titleFont);
        const QString title = tm.elidedText(b.title(), Qt::ElideRight, tr.width());
        p.setFont(titleFont);
        p.setPen(Theme::muted());
        p.drawText(tr, Qt::AlignLeft | Qt::AlignVCenter, title);
        const double x = tr.left() + tm.horizontalAdvance(title) + 4;
        const double room = tr.right() - x;
        // The note's chip needs 10 points for its padding alone, so with no more room than that
        // neither the note nor the hint is drawn.
        if (room <= 10) continue;
        if (!note.isEmpty()) {
            const QFont noteFont = KitFont::font(10, QFont::DemiBold);
            const QFontMetricsF nm(noteFont);
            const QString shown = nm.elidedText(note, Qt::ElideRight, room - 10);
            const QRectF chip(x, tr.center().y() - nm.height() / 2, nm.horizontalAdvance(shown) + 10, nm.height());
            p.fillPath(KitPaint::continuousRect(chip, 4), QColor(255, 255, 255, 20));
            p.setFont(noteFont);
            p.setPen(Theme::text());
            p.drawText(chip, Qt::AlignCenter, shown);
        } else if (hovered) {
            p.setFont(KitFont::font(9));
            p.setPen(Theme::dim());
            p.drawText(QRectF(x, tr.top(), room, tr.height()), Qt::AlignLeft | Qt::AlignVCenter,
                       QFontMetricsF(p.font()).elidedText(QStringLiteral("\u270E add note"), Qt::ElideRight, room));
        }
    }

    // Blocks; a hand-added block being dragged is drawn where it would land.
    const bool pressed = press_ && press_->dragging && press_->hit.column == i && press_->hit.block;
    for (size_t k = 0; k < c.blocks.shown.size(); ++k) {
        const MergedBlock& b = c.blocks.shown[k];
        const bool single = b.manual && b.pieces.size() == 1;
        QRectF br = blockRect(i, b);
        const bool isDragged = pressed && press_->blockID == b.id();
        // A dragged block is drawn away from its stored place, so testing that place against the
        // dirty area could wrongly skip it.
        if (!isDragged && !dirty.intersects(drawnBlockRect(i, b).toAlignedRect().adjusted(-1, -1, 1, 1))) continue;
        const QColor tint = blockColor(b);
        if (single) {
            const auto [s, e] = isDragged ? movedFor(i, b, press_->dx, press_->dy, press_->sizeDY)
                                          : std::pair<double, double>{b.start, std::max(b.end, b.start + 900)};
            br = QRectF(r.left(), yOf(i, b.start) + (s - b.start) / 3600 * hourHeight_, r.width(),
                        std::max(3.0, hourHeight_ * (e - s) / 3600));
            // On a drag to another day the solid fill is left to that day's column, which paints
            // the drop preview from drag_.
            if (isDragged && targetDayFor(i, press_->dx) != c.day) {
                p.setPen(QPen(KitPaint::faded(tint, 0.75), 1.5, Qt::CustomDashLine));
                QPen pen = p.pen();
                pen.setDashPattern({4 / 1.5, 3 / 1.5});
                p.setPen(pen);
                p.setBrush(Qt::NoBrush);
                p.drawPath(KitPaint::continuousRect(br.adjusted(0.75, 0.75, -0.75, -0.75), 5));
                continue;
            }
        }
        // While the tour's entry grows, only its height is scaled; the top edge stays at the start
        // time.
        br.setHeight(br.height() * growth(b));
        const double h = br.height();
        const double radius = h >= 12 ? 5 : 3;
        // Leaves a gap between neighbouring blocks, halved for low ones so that something remains:
        // a block of the minimum 3 points still shows 2.
        const QRectF shapeRect = br.adjusted(0, h >= 6 ? 1 : 0.5, 0, h >= 6 ? -1 : -0.5);
        const QPainterPath shape = KitPaint::continuousRect(shapeRect, radius);
        p.fillPath(shape, KitPaint::faded(tint, b.manual ? 0.6 : 0.9));
        if (b.manual && h >= 8) {
            QPen pen(tint, 1, Qt::CustomDashLine);
            pen.setDashPattern({3, 2});
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            p.drawPath(KitPaint::continuousRect(shapeRect.adjusted(0.5, 0.5, -0.5, -0.5), radius));
        }
        // The open popover marks its block in the accent colour; hover and a drag in white.
        const bool open = popover_ && popoverBlock_ != 0 && popoverBlock_ == b.id();
        if (open || isDragged || (hoveredBlock_ && *hoveredBlock_ == b.id()))
            KitPaint::strokeInside(p, shapeRect, radius, open ? Theme::pause() : QColor(255, 255, 255, 140), 1.5);
        if (isDay() && h >= 30) {
            p.setPen(QColor(0, 0, 0, 209));
            const QFont nameFont = KitFont::font(11, QFont::Bold);
            p.setFont(nameFont);
            const QRectF tr = shapeRect.adjusted(7, 4, -7, 0);
            p.drawText(QRectF(tr.left(), tr.top(), tr.width(), 14), Qt::AlignLeft | Qt::AlignVCenter,
                       QFontMetricsF(nameFont).elidedText(b.project, Qt::ElideRight, tr.width()));
            p.setFont(KitFont::font(10));
            p.setPen(QColor(0, 0, 0, 178));
            p.drawText(QRectF(tr.left(), tr.top() + 15, tr.width(), 13), Qt::AlignLeft | Qt::AlignVCenter,
                       QFontMetricsF(p.font()).elidedText(detailFor(b), Qt::ElideRight, tr.width()));
        }
    }

    // The drop preview of a block dragged onto this day.
    if (drag_ && drag_->day == c.day) {
        p.fillRect(r, KitPaint::faded(Theme::pause(), 0.1));
        KitPaint::strokeInside(p, r, 0, KitPaint::faded(Theme::pause(), 0.35), 1);
        // The preview has the same 3-point minimum as a block, and names the project and the new
        // start time once it is 26 points tall.
        const double ph = std::max((drag_->end - drag_->start) / 3600 * hourHeight_, 3.0);
        const QRectF label(r.left() + 2, yOf(i, drag_->start), r.width() - 4, ph);
        Shadow::paint(p, label, 5, 7, QPointF(0, 3), QColor(0, 0, 0, 115));
        p.fillPath(KitPaint::continuousRect(label, 5), drag_->color);
        if (ph >= 26) {
            p.setPen(QColor(0, 0, 0, 209));
            p.setFont(KitFont::font(10, QFont::Bold));
            p.drawText(QRectF(label.left() + 5, label.top() + 3, label.width() - 10, 13), Qt::AlignLeft | Qt::AlignVCenter,
                       drag_->project);
            p.setFont(KitFont::font(9, QFont::Normal, KitFont::Design::monospaced));
            p.drawText(QRectF(label.left() + 5, label.top() + 16, label.width() - 10, 12),
                       Qt::AlignLeft | Qt::AlignVCenter, hhmm(drag_->start));
        }
    }
}

// ---- pointer ----

std::optional<size_t> HourGrid::headerAt(QPointF pos) const {
    for (size_t i = 0; i < columns_.size(); ++i)
        if (headerRect(i).contains(pos)) return i;
    return std::nullopt;
}

// Covers the columns below the headers. A hit without a block or break means empty time in that
// column; no value means the point is outside all of them.
std::optional<HourGrid::Hit> HourGrid::hitAt(QPointF pos) const {
    for (size_t i = 0; i < columns_.size(); ++i) {
        const QRectF r = columnRect(i);
        if (pos.x() < r.left() || pos.x() >= r.right() || pos.y() < r.top() || pos.y() >= r.bottom()) continue;
        Hit hit;
        hit.column = i;
        const auto& shown = columns_[i].blocks.shown;
        // Goes from the last block to the first, since later ones are painted over earlier ones
        // and the topmost should be found. Breaks are looked at only when no block was hit.
        for (size_t k = shown.size(); k-- > 0;) {
            const MergedBlock& b = shown[k];
            QRectF br = blockRect(i, b);
            const bool single = b.manual && b.pieces.size() == 1;
            if (single) br.setHeight(std::max(3.0, hourHeight_ * (std::max(b.end, b.start + 900) - b.start) / 3600));
            if (!br.contains(pos)) continue;
            hit.block = k;
            // The resize handle takes the bottom third, between 4 and 8 points: 4 on a block 12
            // points tall, 8 on one of 60. Other blocks have no handle, as they cannot be resized.
            const double handle = std::clamp(br.height() / 3, 4.0, 8.0);
            hit.handle = single && pos.y() >= br.bottom() - handle;
            return hit;
        }
        for (size_t k = 0; k < columns_[i].breaks.size(); ++k) {
            if (breakRect(i, columns_[i].breaks[k]).contains(pos)) {
                hit.brk = k;
                break;
            }
        }
        return hit;
    }
    return std::nullopt;
}

// Brings everything that depends on the pointer up to date: outline, break hint, delete action,
// cursor and tip. A repaint is asked for only when the marked block or break is a different one.
void HourGrid::hover(QPointF pos) {
    const auto hit = hitAt(pos);
    // What the pointer marks: a block's outline, a break's fill and hint.
    std::optional<qint64> block;
    std::optional<std::pair<size_t, double>> brk;
    if (hit && hit->block) block = columns_[hit->column].blocks.shown[*hit->block].id();
    if (hit && hit->brk) brk = std::pair{hit->column, columns_[hit->column].breaks[*hit->brk].start};
    QRegion dirty;
    if (block != hoveredBlock_) {
        if (hoveredBlock_) dirty += shownBlockRect(*hoveredBlock_).toAlignedRect();
        if (block) dirty += shownBlockRect(*block).toAlignedRect();
        hoveredBlock_ = block;
    }
    if (brk != hoveredBreak_) {
        // Marks both the break left and the break entered. The column is checked because the
        // remembered one may come from an earlier set of columns.
        for (const auto& b : {hoveredBreak_, brk}) {
            if (!b || b->first >= columns_.size()) continue;
            for (const BreakInfo& info : columns_[b->first].breaks)
                if (info.start == b->second) dirty += breakRect(b->first, info).toAlignedRect().adjusted(-1, -1, 1, 1);
        }
        hoveredBreak_ = brk;
    }
    if (!dirty.isEmpty()) update(dirty);

    if (!hit || !hit->block) {
        // Clears the action with the hover, so that a delete cannot reach a block the pointer has
        // left.
        model_.hoverDelete = nullptr;
        tips_.hide();
        unsetCursor();
        return;
    }
    const MergedBlock& b = columns_[hit->column].blocks.shown[*hit->block];
    if (b.manual && b.pieces.size() == 1) {
        AppModel* m = &model_;
        // Captured by value, since the next sync replaces the columns this block lives in while
        // the action may still be waiting.
        const SegmentRow piece = b.pieces.front();
        model_.hoverDelete = [m, piece] { m->removeManualSegment(piece); };
    } else {
        model_.hoverDelete = nullptr;
    }
    if (hit->handle) setCursor(Qt::SizeVerCursor);
    else unsetCursor();
    // While its popover is open the block shows no tip.
    if (popover_ && popoverBlock_ == b.id()) {
        tips_.hide();
        return;
    }
    std::vector<TipTask> tasks;
    for (const auto& [c, secs] : b.mix()) tasks.push_back({color(c), rawValue(c) + QLatin1Char(' ') + fmtHM(secs)});
    // The position is relative to the top left of the grid row, the same origin paintEvent() gives
    // the tip.
    tips_.show(tipTextFor(b), b.project, tasks, pos - QPointF(inset, gridTop()));
}

void HourGrid::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    const auto hit = hitAt(event->position());
    if (hit) {
        press_ = Press{*hit, 0, event->position()};
        // The id is remembered besides the index because a sync between press and release may
        // reorder the blocks.
        if (hit->block) press_->blockID = columns_[hit->column].blocks.shown[*hit->block].id();
    } else {
        press_.reset();
    }
    // The day view's line of short bits not drawn opens their list.
    if (isDay() && !columns_.empty() && !columns_[0].blocks.hidden.empty()) {
        const QRectF r = headerRect(0);
        if (QRectF(r.left(), r.bottom() + 2, r.width(), 14).contains(event->position())) {
            showPopover(new HiddenBitsList(columns_[0].blocks.hidden), QPointF(r.center().x(), r.bottom() + 16));
            return;
        }
    }
    // Headers react to the press itself. They lie outside the area hitAt() covers, so press_ is
    // empty then and the release does nothing more.
    if (const auto header = headerAt(event->position())) {
        const double day = columns_[*header].day;
        if (!isDay() && LocalCalendar::isSameDay(day, model_.calSelected())) model_.setCalView(CalView::day);
        else model_.calSelect(day);
    }
}

// Without a left press in progress this is plain hovering; otherwise the movement is measured from
// where the press began, not from the last event.
void HourGrid::mouseMoveEvent(QMouseEvent* event) {
    if (!press_ || !(event->buttons() & Qt::LeftButton)) {
        hover(event->position());
        return;
    }
    Press& pr = *press_;
    const MergedBlock* found = pressedBlock();
    // The pressed block can disappear in a sync during the drag, and the move is then ignored.
    if (!found) return;
    const size_t i = pr.hit.column;
    const MergedBlock& b = *found;
    if (!(b.manual && b.pieces.size() == 1)) return;  // tracked time never moves
    const QPointF d = event->position() - pr.origin;
    // A small dead zone keeps a slightly shaky click a click. It is 2 points on the resize handle
    // and 3 elsewhere, and no longer applies once the drag has begun.
    if (!pr.dragging && std::hypot(d.x(), d.y()) < (pr.hit.handle ? 2 : 3)) return;
    // Taken before the drag state changes, so the column the preview leaves is repainted along
    // with the one it enters.
    const QRegion before = dragRegion();
    pr.dragging = true;
    tips_.hide();
    if (pr.hit.handle) {
        // A resize sets sizeDY alone. dx and dy stay 0, so it can change neither the day nor the
        // start.
        pr.sizeDY = d.y();
    } else {
        pr.dx = d.x();
        pr.dy = d.y();
    }
    const double target = targetDayFor(i, pr.dx);
    // drag_ exists only while the target is another day. Within the same day, paintColumn() draws
    // the block itself at its new place.
    if (target != columns_[i].day) {
        const auto [s, e] = movedFor(i, b, pr.dx, pr.dy, pr.sizeDY);
        drag_ = WeekDrag{b.id(), target, s, e, b.project, blockColor(b)};
    } else {
        drag_.reset();
    }
    update(before + dragRegion());
}

void HourGrid::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !press_) return QWidget::mouseReleaseEvent(event);
    if (press_->dragging) {
        commitDrag();
        return;
    }
    // Copied and cleared first, so that the press is over before a popover opens.
    const Hit hit = press_->hit;
    press_.reset();
    tips_.hide();
    // A click on a break opens its note in both views, while a block opens only in the day view.
    if (hit.brk) {
        openBreak(hit.column, *hit.brk);
        return;
    }
    if (hit.block && isDay()) {
        openBlock(hit.column, columns_[hit.column].blocks.shown[*hit.block]);
        return;
    }
    // A click in the week view selects the column's day; the day view keeps its day.
    if (!isDay()) model_.calSelect(columns_[hit.column].day);
}

// Finds the block by the id noted at the press. The pointer leads into columns_ and is valid only
// until the next sync replaces them.
const MergedBlock* HourGrid::pressedBlock() const {
    if (!press_ || !press_->hit.block || press_->hit.column >= columns_.size()) return nullptr;
    for (const MergedBlock& b : columns_[press_->hit.column].blocks.shown)
        if (b.id() == press_->blockID) return &b;
    return nullptr;
}

void HourGrid::commitDrag() {
    const Press pr = *press_;
    press_.reset();
    drag_.reset();
    const size_t i = pr.hit.column;
    // Put back for a moment because pressedBlock() reads press_; after that the drag is over
    // whatever the outcome.
    press_ = pr;
    const MergedBlock* found = pressedBlock();
    press_.reset();
    update();
    if (!found) return;
    // A copy, because changing the model can lead to a sync that replaces the columns the pointer
    // leads into.
    const MergedBlock b = *found;
    // Only a drag of at least one step (or onto another day) changes anything: a drag that
    // ends where it began never rewrites the entry, not even to the drawn 15 minutes.
    const bool moved = targetDayFor(i, pr.dx) != columns_[i].day || roundAway(pr.dy / hourHeight_ * 4) != 0 ||
                       roundAway(pr.sizeDY / hourHeight_ * 4) != 0;
    if (!moved || b.pieces.empty()) return;
    const auto [s, e] = movedFor(i, b, pr.dx, pr.dy, pr.sizeDY);
    // Steps may be counted and still change nothing, as when an entry at the very start of the day
    // is dragged upwards and held at midnight.
    if (s == b.start && e == b.end) return;
    model_.calMoveManualPiece(b.pieces.front(), s, e);
}

// Names the project worked on before a break: the last row in order that ended by its start, with
// one second of tolerance for rounding. Hidden stretches are not considered, since kept_ leaves
// them out, and with no earlier row the name is empty.
QString HourGrid::projectBefore(size_t column, const BreakInfo& b) const {
    const auto& kept = kept_[column];
    for (size_t k = kept.size(); k-- > 0;)
        if (kept[k].end <= b.start + 1) return kept[k].project;
    return {};
}

// Shows the content in a popup centred below the anchor, given in the grid's coordinates. The
// holder takes over the content and deletes itself when closed, so callers hand over a fresh
// widget and don't delete it.
void HourGrid::showPopover(QWidget* content, QPointF anchor) {
    if (popover_) popover_->close();
    auto* holder = new QWidget(this, Qt::Popup | Qt::FramelessWindowHint);
    holder->setAttribute(Qt::WA_DeleteOnClose);
    content->setParent(holder);
    auto* box = new QVBoxLayout(holder);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(content);
    // The size has to be settled before the move, which uses the width for centring.
    holder->adjustSize();
    const QPoint below = mapToGlobal(anchor.toPoint());
    holder->move(below.x() - holder->width() / 2, below.y() + 4);
    holder->show();
    popover_ = holder;
    // The mark of the block or break it belongs to goes with it.
    connect(holder, &QObject::destroyed, this, [this](QObject* gone) {
        // A popover that was replaced may be destroyed after its successor is in place. Its late
        // signal must not clear the marks that now belong to the new one.
        if (popover_ && popover_ != gone) return;
        popoverBlock_ = 0;
        popoverBreak_.reset();
        update();
    });
}

void HourGrid::openBreak(size_t column, size_t index) {
    const BreakInfo b = columns_[column].breaks[index];
    const auto stored = model_.calBreakNotes().find(b.key());
    // The view's callback could outlive the grid, so it holds a guarded pointer and does nothing
    // once the grid is gone.
    QPointer<HourGrid> self(this);
    auto* view = new BreakNoteView(model_, b, stored != model_.calBreakNotes().end() ? stored->second : QString(),
                                   projectBefore(column, b), [self] {
                                       if (self && self->popover_) self->popover_->close();
                                   });
    showPopover(view, QPointF(columnRect(column).center().x(), yOf(column, b.end)));
    // The marks are set after the popover is shown. Block and break exclude each other: setting
    // one clears the other, as openBlock() does the opposite way.
    popoverBlock_ = 0;
    popoverBreak_ = b.start;
    update(breakRect(column, b).toAlignedRect().adjusted(-1, -1, 1, 1));
}

void HourGrid::openBlock(size_t column, const MergedBlock& block) {
    const QPointF anchor(columnRect(column).center().x(), yOf(column, block.end));
    // A single hand-added entry opens its editor; tracked or merged blocks get a list of their
    // pieces instead.
    if (block.manual && block.pieces.size() == 1) {
        QPointer<HourGrid> self(this);
        showPopover(new ManualEditView(model_, block.pieces.front(), columns_[column].day, [self] {
                        if (self && self->popover_) self->popover_->close();
                    }),
                    anchor);
    } else {
        showPopover(new MergedPiecesView(block), anchor);
    }
    popoverBreak_.reset();
    popoverBlock_ = block.id();
    update(shownBlockRect(block.id()).toAlignedRect());
}

void HourGrid::contextMenuEvent(QContextMenuEvent* event) {
    const auto hit = hitAt(event->pos());
    if (!hit) return;
    if (hit->block) {
        const MergedBlock& b = columns_[hit->column].blocks.shown[*hit->block];
        // Tracked and merged blocks have no menu; the click ends here instead of offering to add
        // time on top of them.
        if (!(b.manual && b.pieces.size() == 1)) return;
        AppModel* m = &model_;
        const SegmentRow piece = b.pieces.front();
        popUpMenu({MenuEntry::item(QStringLiteral("Delete\u2026"), [m, piece] { m->removeManualSegment(piece); })},
                  event->globalPos());
        return;
    }
    const double day = columns_[hit->column].day;
    // Empty time and breaks offer the add menu, starting at the quarter hour under the pointer.
    const double start = timeAt(hit->column, event->pos().y());
    const auto entries = model_.calAddMenu(day, start);
    const QPoint at = event->globalPos();
    // Opens the menu once this event has been handled. The entries and the position are copied
    // because the event no longer exists by then, and the timer is dropped if the grid is
    // destroyed first.
    QTimer::singleShot(0, this, [entries, at] { popUpMenu(entries, at); });
}

// Undoes what hover() set up. The repaint area is collected before the hover state is cleared,
// since it is derived from that state.
void HourGrid::leaveEvent(QEvent* event) {
    model_.hoverDelete = nullptr;
    tips_.hide();
    QRegion dirty;
    if (hoveredBlock_) dirty += shownBlockRect(*hoveredBlock_).toAlignedRect();
    if (hoveredBreak_ && hoveredBreak_->first < columns_.size())
        for (const BreakInfo& info : columns_[hoveredBreak_->first].breaks)
            if (info.start == hoveredBreak_->second) dirty += breakRect(hoveredBreak_->first, info).toAlignedRect().adjusted(-1, -1, 1, 1);
    hoveredBlock_.reset();
    hoveredBreak_.reset();
    if (!dirty.isEmpty()) update(dirty);
    QWidget::leaveEvent(event);
}

bool HourGrid::event(QEvent* event) {
    // The slot's widget is placed from the column widths, which a resize changes without a sync.
    if (event->type() == QEvent::Resize) placeTourSlot();
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        QString tip;
        const QRectF r0 = columns_.empty() ? QRectF() : headerRect(0);
        if (isDay() && !columns_.empty() && !columns_[0].blocks.hidden.empty() &&
            QRectF(r0.left(), r0.bottom() + 2, r0.width(), 14).contains(help->pos())) {
            tip = QStringLiteral("Short stretches between breaks aren't drawn. They still count in all totals.");
        } else if (const auto header = headerAt(help->pos())) {
            // Blocks leave the tip empty here, as hovering already shows one painted by the grid
            // itself; an empty text hides any tooltip still open.
            tip = headerTip(*header);
        } else if (const auto hit = hitAt(help->pos()); hit && hit->brk) {
            const BreakInfo& b = columns_[hit->column].breaks[*hit->brk];
            const auto note = model_.calBreakNotes().find(b.key());
            tip = b.title() + QStringLiteral(" \u00B7 ") + b.times() +
                  (note != model_.calBreakNotes().end() && !note->second.isEmpty()
                       ? QStringLiteral(" \u00B7 ") + note->second
                       : QStringLiteral(" \u00B7 click to add a note"));
        }
        if (tip.isEmpty()) QToolTip::hideText();
        else QToolTip::showText(help->globalPos(), tip, this);
        return true;
    }
    return QWidget::event(event);
}
