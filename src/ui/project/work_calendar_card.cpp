/*
 * Shows a project's worked days as month grids or as a week grid, inside a card that folds away.
 * Every change of state, such as folding, switching mode, stepping or picking a day, sets a field
 * and calls rebuild, which clears the card and makes its widgets anew. New data takes a lighter
 * path: setData compares shape() with the shape_ of the last rebuild and, if they match, only
 * updates texts and changed cells. The month grids read the card's own day map through a pointer
 * and report clicks back through pick. The open state and the mode are kept in Settings.
 */
#include "ui/project/work_calendar_card.h"

#include "foundation/durations.h"
#include "foundation/local_calendar.h"
#include "foundation/settings.h"
#include "foundation/theme.h"
#include "model/app_model.h"
#include "store/billing.h"
#include "store/store.h"
#include "ui/kit/app_segmented.h"
#include "ui/kit/card_background.h"
#include "ui/kit/cross_fade.h"
#include "ui/kit/eyebrow.h"
#include "ui/kit/kit_paint.h"
#include "ui/kit/symbols.h"
#include "ui/project/project_parts.h"
#include "ui/project/week_grid.h"
#include "ui/project/work_calendar.h"

#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QToolTip>

using namespace ProjectParts;

// ---- WorkMonthGrid ----

namespace {
constexpr double kCellHeight = 32;
constexpr double kGap = 4;
constexpr double kHeadHeight = 14;
}  // namespace

// days is kept as a pointer and read at each paint and click, so the owner must keep the map alive
// at the same address. WorkCalendarCard assigns new data into the same member, which makes it
// visible here without a further call.
WorkMonthGrid::WorkMonthGrid(double month, const std::map<double, double>* days, std::function<double()> picked,
                     std::function<void(double)> pick, std::function<double()> now, QWidget* parent)
    : QWidget(parent),
      month_(month),
      days_(days),
      picked_(std::move(picked)),
      pick_(std::move(pick)),
      now_(std::move(now)) {
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

double WorkMonthGrid::cellDay(int r, int k) const {
    // The grid starts on the Monday on or before the first of the month and has six rows. A month
    // of 31 days that begins on a Sunday needs them all: its last day is cell 36, in row 5.
    return LocalCalendar::addDays(WorkCalendar::mondayOf(month_), 7 * r + k);
}

bool WorkMonthGrid::inMonth(double day) const {
    const QDate a = LocalCalendar::dateOf(day);
    const QDate b = LocalCalendar::dateOf(month_);
    return a.year() == b.year() && a.month() == b.month();
}

double WorkMonthGrid::cellSeconds(double day) const {
    // Days of the neighbouring months count as not worked here, so they get no fill and cannot be
    // picked. With two months side by side, each day's time appears only in its own month.
    if (!inMonth(day)) return 0;
    const auto it = days_->find(day);
    return it == days_->end() ? 0 : it->second;
}

void WorkMonthGrid::clickCell(int r, int k) {
    const double day = cellDay(r, k);
    if (cellSeconds(day) < 60) return;
    // A second click on the picked day sends 0, which means no day.
    pick_(picked_() == day ? 0.0 : day);
}

void WorkMonthGrid::updateChanged(const std::map<double, double>& before) {
    // After midnight the outline of today belongs on another cell, which a comparison of seconds
    // would not reveal, so the whole grid repaints.
    if (LocalCalendar::startOfDay(now_()) != paintedToday_) {
        update();
        return;
    }
    // What a cell shows: its shade and its time. Going from 20 to 50 seconds looks the same and
    // costs no repaint, while going from 59 to 60 brings the first shade.
    const auto look = [](double secs) {
        return secs >= 60 ? std::make_pair(WorkCalendar::dayShade(secs), WorkCalendar::dayTime(secs)) : std::make_pair(0.0, QString());
    };
    // The days whose seconds changed (today's, while the tracker counts), found by walking
    // both maps together; each one's cell from its distance to the grid's first Monday.
    std::vector<double> changed;
    auto a = before.begin();
    auto b = days_->begin();
    // Both maps are sorted by day, so one pass finds days that were removed, added or altered.
    // From {Mon 100, Tue 50} to {Mon 100, Tue 51, Wed 5} the list becomes Tue and Wed.
    while (a != before.end() || b != days_->end()) {
        if (b == days_->end() || (a != before.end() && a->first < b->first)) {
            changed.push_back((a++)->first);
        } else if (a == before.end() || b->first < a->first) {
            changed.push_back((b++)->first);
        } else {
            if (a->second != b->second) changed.push_back(a->first);
            ++a;
            ++b;
        }
    }
    if (changed.empty()) return;
    const QDate first = LocalCalendar::dateOf(WorkCalendar::mondayOf(month_));
    for (double day : changed) {
        if (!inMonth(day)) continue;
        const auto was = before.find(day);
        if (look(was == before.end() ? 0 : was->second) == look(cellSeconds(day))) continue;
        // Counting calendar dates instead of dividing seconds keeps the index right across days of
        // 23 or 25 hours. Distance 17 is row 2, column 3, a Thursday.
        const qint64 i = first.daysTo(LocalCalendar::dateOf(day));
        if (i < 0 || i >= 42) continue;
        update(cellRect(int(i / 7), int(i % 7)).toAlignedRect().adjusted(-1, -1, 1, 1));
    }
}

QRectF WorkMonthGrid::cellRect(int r, int k) const {
    // Seven columns have six gaps between them, so the last cell ends at the right edge of the
    // widget.
    const double w = (width() - 6 * kGap) / 7.0;
    return {k * (w + kGap), kHeadHeight + kGap + r * (kCellHeight + kGap), w, kCellHeight};
}

QSize WorkMonthGrid::sizeHint() const {
    // The last row has no gap below it, hence the subtraction: 14 + 4 + 6 * 36 - 4 = 230.
    return {7 * 30, int(kHeadHeight + kGap + 6 * (kCellHeight + kGap) - kGap)};
}

void WorkMonthGrid::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    static const char* letters[] = {"M", "T", "W", "T", "F", "S", "S"};
    p.setFont(KitFont::font(9.5));
    p.setPen(Theme::dim());
    for (int k = 0; k < 7; ++k) {
        const QRectF c = cellRect(0, k);
        p.drawText(QRectF(c.left(), 0, c.width(), kHeadHeight), Qt::AlignCenter,
                   QString::fromLatin1(letters[k]));
    }
    const double picked = picked_();
    const double today = LocalCalendar::startOfDay(now_());
    // Only a paint of the whole grid records the day. A partial paint may leave yesterday's
    // outline standing in another cell, and updateChanged must then still see that the day has
    // turned.
    if (event->rect().contains(rect())) paintedToday_ = today;
    for (int r = 0; r < 6; ++r)
        for (int k = 0; k < 7; ++k) {
            const double day = cellDay(r, k);
            const QRectF c = cellRect(r, k);
            const double secs = cellSeconds(day);
            const bool worked = secs >= 60;
            if (worked)
                p.fillPath(KitPaint::continuousRect(c, 7),
                           KitPaint::faded(Theme::pause(), WorkCalendar::dayShade(secs)));
            // The picked day's outline wins over today's, so a cell never carries both.
            if (picked == day)
                KitPaint::strokeInside(p, c, 7, Theme::text(), 1.5);
            else if (day == today)
                KitPaint::strokeInside(p, c, 7, Theme::border(), 1);
            if (!inMonth(day)) continue;
            const QString number = QString::number(LocalCalendar::dateOf(day).day());
            p.setFont(KitFont::font(10.5));
            p.setPen(worked ? Theme::text() : Theme::dim());
            if (!worked) {
                p.drawText(c, Qt::AlignCenter, number);
                continue;
            }
            // A worked cell is split in two, with the number in the upper half and the time in the
            // lower; other cells centre the number.
            p.drawText(QRectF(c.left(), c.top() + 3, c.width(), c.height() / 2), Qt::AlignCenter, number);
            p.setFont(KitFont::font(8.5));
            p.setPen(KitPaint::faded(Theme::text(), 0.75));
            p.drawText(QRectF(c.left(), c.center().y(), c.width(), c.height() / 2 - 3), Qt::AlignCenter,
                       WorkCalendar::dayTime(secs));
        }
}

void WorkMonthGrid::mouseReleaseEvent(QMouseEvent* event) {
    // Cells do not overlap, so at most one matches. Its click can make the card rebuild; this grid
    // is then hidden and deleted later, which lets the loop and the base call finish on a live
    // object.
    if (event->button() == Qt::LeftButton)
        for (int r = 0; r < 6; ++r)
            for (int k = 0; k < 7; ++k)
                if (cellRect(r, k).contains(event->position())) clickCell(r, k);
    QWidget::mouseReleaseEvent(event);
}

bool WorkMonthGrid::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        for (int r = 0; r < 6; ++r)
            for (int k = 0; k < 7; ++k)
                if (cellRect(r, k).contains(help->pos())) {
                    const double secs = cellSeconds(cellDay(r, k));
                    // Cells without a minute of work, and those of other months, hide a tip that
                    // may still be showing from the cell before.
                    if (secs >= 60)
                        QToolTip::showText(help->globalPos(), fmtHM(secs), this);
                    else
                        QToolTip::hideText();
                    return true;
                }
        QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

// ---- WorkCalendarCard ----

WorkCalendarCard::WorkCalendarCard(AppModel* model, const StatsProjectData& d, QWidget* parent)
    : QWidget(parent), model_(model), d_(d) {
    setAttribute(Qt::WA_TranslucentBackground);
    // The stored state is read before the first rebuild, so the card comes up as it was left.
    open_ = Settings::shared().workCalendarOpen();
    week_ = Settings::shared().workCalendarMode() == QStringLiteral("week");
    auto* outer = column(0, this);
    auto* card = new CardBackground(14, false, false, std::nullopt, this);
    outer->addWidget(card);
    column_ = column(10, card);
    column_->setContentsMargins(14, 12, 14, 12);
    rebuild();
}

void WorkCalendarCard::setData(const StatsProjectData& d) {
    if (d == d_) return;
    // The month grids will see the new map as soon as d_ is assigned, so the old one is copied
    // first for updateChanged to compare with.
    const std::map<double, double> before = d_.days;
    d_ = d;
    // A different shape means other widgets are needed, for instance when work on the first of a
    // month moves the shown months on, or when the picked day falls below a minute.
    if (!(shape() == shape_)) {
        rebuild();
        return;
    }
    count_->setText(countText());
    if (title_) title_->setText(titleText());
    // The segments are read from the store once and serve both the total and the grid. weekTotal_
    // has to use them before they are moved into the grid.
    if (weekTotal_ || weekGrid_) {
        std::vector<SegmentRow> week = weekSegments();
        if (weekTotal_) weekTotal_->setText(weekTotalText(week));
        if (weekGrid_) weekGrid_->setData(shownWeekStart(), std::move(week), d_.days);
    }
    for (WorkMonthGrid* grid : monthGrids()) grid->updateChanged(before);
    if (dayTasks_) dayTasks_->setText(dayTasks());
}

WorkCalendarCard::Shape WorkCalendarCard::shape() const {
    Shape s;
    s.open = open_;
    s.week = week_;
    s.calendar = showsCalendar();
    // dayTitle is empty when no worked day is picked, so it also decides whether the day's line or
    // the hint is shown.
    s.dayLine = !dayTitle().isEmpty();
    // The week or the months are filled in only while the calendar is visible; a folded card is
    // not rebuilt just because they move on.
    if (s.calendar) {
        if (week_)
            s.weekStart = shownWeekStart();
        else
            s.months = shownMonths();
    }
    s.offset = offset_;
    s.picked = picked_;
    return s;
}

bool WorkCalendarCard::showsCalendar() const {
    // A project whose firstDay is 0 shows only the header, even when the card is open.
    return open_ && d_.firstDay > 0;
}

std::vector<double> WorkCalendarCard::shownMonths() const {
    return WorkCalendar::shownMonths(d_.firstDay, d_.lastDay, offset_);
}

double WorkCalendarCard::shownWeekStart() const {
    return WorkCalendar::shownWeekStart(d_.lastDay, offset_);
}

bool WorkCalendarCard::canStepBack() const {
    return WorkCalendar::canStepBack(week_, d_.firstDay, d_.lastDay, offset_, model_ ? model_->now() : 0);
}

QString WorkCalendarCard::countText() const {
    return QStringLiteral("· ") + QString::number(d_.dayCount) +
           (d_.dayCount == 1 ? QStringLiteral(" day") : QStringLiteral(" days"));
}

QString WorkCalendarCard::titleText() const {
    if (week_) {
        const double monday = shownWeekStart();
        const QLocale loc;
        const QString a = loc.toString(LocalCalendar::dateOf(monday), QStringLiteral("d MMM"));
        // The title names the last day inside the week, so it adds 6 days where the window adds 7:
        // a Monday the 2nd gives 2 to 8.
        const QString b =
            loc.toString(LocalCalendar::dateOf(LocalCalendar::addDays(monday, 6)), QStringLiteral("d MMM"));
        return a + QStringLiteral(" \u2013 ") + b;
    }
    QStringList parts;
    for (double m : shownMonths())
        parts << QLocale().toString(LocalCalendar::dateOf(m), QStringLiteral("MMMM yyyy"));
    return parts.join(QStringLiteral("   ·   "));
}

std::vector<SegmentRow> WorkCalendarCard::weekSegments() const {
    // Without a model or a store the week is simply empty, and its total shows as a dash.
    if (!model_ || !model_->store()) return {};
    const auto [from, to] = WorkCalendar::weekWindow(shownWeekStart());
    return model_->store()->projectSegments(d_.name, from, to);
}

QString WorkCalendarCard::weekTotalText() const {
    // This form reads the store itself; setData uses the other one to share segments it has
    // already read.
    return weekTotalText(weekSegments());
}

QString WorkCalendarCard::weekTotalText(const std::vector<SegmentRow>& week) const {
    const auto [from, to] = WorkCalendar::weekWindow(shownWeekStart());
    // windowTotal counts only the part inside the week, so segments reaching over either edge may
    // be passed in uncut.
    const double sum = WorkCalendar::windowTotal(week, from, to);
    return sum >= 60 ? fmtHM(sum) : QStringLiteral("\u2013");
}

QString WorkCalendarCard::dayTitle() const {
    const auto it = d_.days.find(picked_);
    // A picked day counts only while it still has at least a minute of work. The key has to match
    // exactly, which holds for day starts handed out by the grids.
    if (!(picked_ > 0) || it == d_.days.end() || it->second < 60) return {};
    return QLocale().toString(LocalCalendar::dateOf(picked_), QStringLiteral("dddd d MMMM"));
}

QString WorkCalendarCard::dayTasks() const {
    if (dayTitle().isEmpty() || !model_ || !model_->store()) return {};
    // The window is the single picked day, so the line lists that day's totals and not the
    // project's.
    const auto [from, to] = WorkCalendar::dayWindow(picked_);
    return categoryLine(model_->store()->projectTotals(d_.name, from, to), QStringLiteral(" · "));
}

std::vector<WorkMonthGrid*> WorkCalendarCard::monthGrids() const {
    if (!body_) return {};
    // Looking under body_ alone finds just the current grids: those of an earlier rebuild may
    // still await deletion, but they hang under the old body.
    const QList<WorkMonthGrid*> found = body_->findChildren<WorkMonthGrid*>();
    return {found.begin(), found.end()};
}

void WorkCalendarCard::toggleOpen() {
    // The fade is started while the card still shows its old state, before open_ flips and rebuild
    // replaces the content.
    CrossFade::cross(this, 200, KitEasing::easeOut());
    open_ = !open_;
    Settings::shared().setWorkCalendarOpen(open_);
    rebuild();
}

void WorkCalendarCard::setWeek(bool week) {
    week_ = week;
    // offset_ counts weeks in one mode and months in the other, so it cannot be carried over; the
    // new mode starts at the latest work.
    offset_ = 0;
    Settings::shared().setWorkCalendarMode(week ? QStringLiteral("week") : QStringLiteral("month"));
    rebuild();
}

void WorkCalendarCard::stepBack() {
    // The check is repeated here although the button is disabled at the end of the range, because
    // PaintArea::click runs onClick whatever the enabled state.
    if (!canStepBack()) return;
    ++offset_;
    // The picked day may lie outside the period now shown, so the choice is dropped with each
    // step.
    picked_ = 0;
    rebuild();
}

void WorkCalendarCard::stepForward() {
    if (!canStepForward()) return;
    --offset_;
    picked_ = 0;
    rebuild();
}

void WorkCalendarCard::pick(double day) {
    // The outline, the day's line and its tasks all depend on the picked day, so the card is
    // rebuilt; 0 brings the hint back.
    picked_ = day;
    rebuild();
}

void WorkCalendarCard::openInCalendar() {
    if (!model_ || !(picked_ > 0)) return;
    QPointer<AppModel> m = model_;
    const double day = picked_;
    // The day and the day view are set before the calendar is shown, so it opens on them.
    m->calSelect(day);
    m->setCalView(CalView::day);
    m->setShowCalendar(true);
}

PaintArea* WorkCalendarCard::stepButton(const QString& symbol, bool back) {
    auto* b = new PaintArea(this);
    b->setFixedSize(24, 24);
    // The state is fixed when the button is made, for the look as well as for the clicks. Each
    // step rebuilds the card and with it both buttons.
    const bool enabled = back ? canStepBack() : canStepForward();
    b->setEnabled(enabled);
    b->setToolTip(back ? QStringLiteral("Earlier") : QStringLiteral("Later"));
    b->paint = [symbol, enabled](QPainter& p, const QRectF& r) {
        if (!enabled) p.setOpacity(0.4);
        p.fillPath(KitPaint::continuousRect(r, 7), Theme::chip());
        Symbols::draw(p, r, symbol, 10, enabled ? Theme::text() : Theme::dim(), true);
    };
    // The step rebuilds the card and so discards this very button. That works because clear only
    // hides it and leaves the deletion to the event loop.
    b->onClick = [this, back] { back ? stepBack() : stepForward(); };
    b->setObjectName(back ? QStringLiteral("earlier") : QStringLiteral("later"));
    return b;
}

void WorkCalendarCard::rebuild() {
    // clear removes every widget of the last build, so the pointers to optional ones are reset
    // right after it. setData tests them for null to learn what is on screen, and a stale one
    // would lead it to a widget about to be deleted.
    clear(column_);
    body_ = nullptr;
    weekGrid_ = nullptr;
    title_ = nullptr;
    weekTotal_ = nullptr;
    dayTasks_ = nullptr;
    // Recorded at this point, shape_ describes exactly what is built below, and setData measures
    // new data against it.
    shape_ = shape();

    // Header.
    auto* header = row(8);
    toggle_ = new PaintArea(this);
    toggle_->setToolTip(open_ ? QStringLiteral("Hide the calendar") : QStringLiteral("Show the days worked"));
    toggle_->onClick = [this] { toggleOpen(); };
    auto* t = row(8, toggle_);
    t->addWidget(chevron(open_, 9, 12, toggle_));
    t->addWidget(new Eyebrow(QStringLiteral("Work calendar"), toggle_));
    count_ = label(countText(), 11, QFont::Normal, Theme::dim);
    t->addWidget(count_);
    show_ = nullptr;
    if (!open_) {
        t->addStretch(1);
        t->addSpacing(6);
        show_ = label(QStringLiteral("Show calendar"), 12, QFont::DemiBold, Theme::pause);
        t->addWidget(show_);
    }
    // While folded, the toggle takes all the spare width, so the whole header row can be clicked.
    // When open it keeps its own width and leaves room for the mode switch.
    header->addWidget(toggle_, open_ ? 0 : 1);
    segmented_ = nullptr;
    if (open_) {
        header->addStretch(1);
        header->addSpacing(8);
        segmented_ = AppSegmented::make<bool>(
            {{false, QStringLiteral("Month")}, {true, QStringLiteral("Week")}},
            Binding<bool>{[this] { return week_; }, [this](const bool& w) { setWeek(w); }}, 150, this);
        header->addWidget(segmented_);
    }
    column_->addLayout(header);

    // Folded or without any work, the card ends here; body_ and the pointers for its content stay
    // null.
    if (!showsCalendar()) return;

    // Everything below the header hangs under one widget, so the next clear removes it as a single
    // item.
    body_ = new QWidget(this);
    auto* b = column(10, body_);
    auto* nav = row(10);
    nav->addWidget(stepButton(QStringLiteral("chevron.left"), true));
    title_ = label(titleText(), 13, QFont::Bold, Theme::text);
    nav->addWidget(title_);
    nav->addWidget(stepButton(QStringLiteral("chevron.right"), false));
    nav->addStretch(1);
    if (week_) {
        weekTotal_ = label(weekTotalText(), 13, QFont::Bold, Theme::text, KitFont::Design::monospaced);
        nav->addWidget(weekTotal_);
        b->addLayout(nav);
        const auto segs = weekSegments();
        // The grid gets its own copy of the days and segments, unlike the month grids, so setData
        // has to hand it new ones. A click comes back through the binding into pick.
        weekGrid_ = new WeekGrid(
            shownWeekStart(), segs, d_.days,
            Binding<double>{[this] { return picked_; }, [this](const double& v) { pick(v); }}, 22, body_);
        b->addWidget(weekGrid_);
    } else {
        auto* legend = row(4);
        legend->addWidget(label(QStringLiteral("less"), 9.5, QFont::Normal, Theme::dim));
        // These are the four shades dayShade can give a worked day, in rising order. The legend
        // has to follow if the steps there change.
        for (double o : {0.25, 0.45, 0.7, 1.0}) {
            auto* sw = new PaintArea(body_);
            sw->setFixedSize(11, 11);
            sw->paint = [o](QPainter& p, const QRectF& r) {
                p.fillPath(KitPaint::continuousRect(r, 3), KitPaint::faded(Theme::pause(), o));
            };
            legend->addWidget(sw);
        }
        legend->addWidget(label(QStringLiteral("more"), 9.5, QFont::Normal, Theme::dim));
        nav->addLayout(legend);
        b->addLayout(nav);
        auto* grids = row(20);
        // The grids ask for the time at each paint, possibly after the model is gone; the QPointer
        // then turns null and the time reads 0.
        QPointer<AppModel> m = model_;
        for (double month : shownMonths())
            grids->addWidget(new WorkMonthGrid(
                month, &d_.days, [this] { return picked_; }, [this](double v) { pick(v); },
                [m] { return m ? m->now() : 0.0; }, body_));
        b->addLayout(grids);
    }

    // The picked day's line.
    const QString day = dayTitle();
    // With only the hint shown, dayTasks_ stays null, and setData leaves the line alone.
    if (day.isEmpty()) {
        b->addWidget(label(QStringLiteral("Click a day to see what you did and open it in the Calendar."),
                           10.5, QFont::Normal, Theme::dim));
    } else {
        auto* line = new PaintArea(body_);
        line->paint = [](QPainter& p, const QRectF& r) {
            p.fillPath(KitPaint::continuousRect(r, 8), Theme::well());
        };
        auto* l = row(10, line);
        l->setContentsMargins(12, 9, 12, 9);
        l->addWidget(label(day, 12, QFont::Bold, Theme::text));
        dayTasks_ = label(dayTasks(), 11, QFont::Normal, Theme::muted);
        // The tasks take the spare width, which keeps the link at the right end of the line.
        l->addWidget(dayTasks_, 1);
        l->addSpacing(6);
        auto* open = new PaintArea(line);
        // The link is a label inside a clickable area, so its size comes from the layout and the
        // click from onClick.
        auto* ol = row(0, open);
        ol->addWidget(label(QStringLiteral("Open in Calendar ›"), 11, QFont::DemiBold, Theme::pause));
        open->onClick = [this] { openInCalendar(); };
        open->setObjectName(QStringLiteral("openInCalendar"));
        l->addWidget(open);
        b->addWidget(line);
    }
    column_->addWidget(body_);
}
