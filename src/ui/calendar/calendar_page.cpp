/*
 * Builds the calendar page once and afterwards only updates it in place: clicks go to the model,
 * and a SyncQueue tied to the model calls sync() to bring title, total, controls, body and day
 * details into line. sync() compares the model with the shown... members to decide what
 * cross-fades or repaints, so those members are read before they are overwritten. The navigation
 * buttons leave a duration in motionMs_ for the next sync(), which uses it and puts it back to
 * 200. The static functions work out title, total and week days from the model alone.
 */
#include "ui/calendar/calendar_page.h"

#include "foundation/category.h"
#include "foundation/durations.h"
#include "foundation/local_calendar.h"
#include "foundation/settings.h"
#include "foundation/theme.h"
#include "model/app_model.h"
#include "ui/kit/cross_fade.h"
#include "ui/calendar/cal_filter_button.h"
#include "ui/calendar/day_details.h"
#include "ui/calendar/hour_grid.h"
#include "ui/calendar/month_grid.h"
#include "ui/calendar/symbol_button.h"
#include "ui/calendar/worked_line.h"
#include "ui/kit/app_segmented.h"
#include "ui/kit/header_button.h"
#include "ui/kit/kit_fonts.h"
#include "ui/kit/kit_label.h"
#include "ui/kit/page_scroll.h"
#include "ui/kit/symbols.h"
#include "ui/kit/view_sync.h"

#include <QHBoxLayout>
#include <QLocale>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// The filter symbol of the header's second row, accent blue while a filter is on.
class FilterSymbol : public QWidget {
public:
    FilterSymbol(AppModel& model, QWidget* parent) : QWidget(parent), model_(model) { setFixedSize(16, 16); }

protected:
    // Reads the filter at paint time and keeps no copy, so a changed filter shows once the widget
    // repaints; sync() asks for that when the filter differs from shownFilter_.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        Symbols::draw(p, QRectF(rect()), QStringLiteral("line.3.horizontal.decrease.circle"), 12,
                      model_.calFilter().isAll() ? Theme::muted() : Theme::pause());
    }

private:
    AppModel& model_;
};

// Adds up only segments whose category passes isPost(), so other work in the same week or day does
// not count towards the header's total.
double postSeconds(const std::vector<SegmentRow>& segments) {
    double total = 0;
    for (const SegmentRow& s : segments)
        if (isPost(s.category)) total += s.seconds();
    return total;
}
}  // namespace

// The children must exist before the first sync(), which uses them without null checks. That first
// pass finds shownBody_ and shownDay_ empty and therefore fades nothing.
CalendarPage::CalendarPage(AppModel* model, QWidget* parent) : QWidget(parent), model_(*model) {
    build();
    queue_ = new SyncQueue(&model_, this, [this] { sync(); });
    sync();
}

QString CalendarPage::titleFor(const AppModel& model) {
    const QLocale locale;
    switch (model.calView()) {
    case CalView::month: {
        // The month's own name ("März", "Marzec", "Март"), not the form used inside a date.
        const QDate month = LocalCalendar::dateOf(model.calMonth());
        return capitalizeWords(locale.standaloneMonthName(month.month(), QLocale::LongFormat) + QLatin1Char(' ') +
                               locale.toString(month, QStringLiteral("yyyy")));
    }
    case CalView::week: {
        const double start = model.calWeekStart();
        // The last day is found by date arithmetic, six days after the first. In English a week
        // from 3 March 2025 reads "3 Mar – 9 Mar 2025", with the year only at the end; if the end
        // date is invalid, the start date stands in for it.
        const QDate end = LocalCalendar::dateOf(start).addDays(6);
        return locale.toString(LocalCalendar::toDateTime(start), QStringLiteral("d MMM")) + QStringLiteral(" \u2013 ") +
               locale.toString(end.isValid() ? end : LocalCalendar::dateOf(start), QStringLiteral("d MMM yyyy"));
    }
    case CalView::day:
        return capitalizeWords(locale.toString(LocalCalendar::toDateTime(model.calSelected()), QStringLiteral("ddd d MMMM")));
    }
    return {};
}

// The month's total comes ready from the model, while week and day are summed here from their
// segments.
double CalendarPage::shownTotalFor(const AppModel& model) {
    switch (model.calView()) {
    case CalView::month: return model.calMonthTotal();
    case CalView::week: return postSeconds(model.calWeekSegments());
    case CalView::day: return postSeconds(model.calDaySegments());
    }
    return 0;
}

QString CalendarPage::totalTextFor(const AppModel& model) {
    const double total = shownTotalFor(model);
    // Less than one second counts as nothing and shows as a dash.
    return total >= 1 ? fmtHM(total) : QStringLiteral("\u2013");
}

std::vector<double> CalendarPage::weekDaysFor(const AppModel& model) {
    std::vector<double> days;
    const QDate first = LocalCalendar::dateOf(model.calWeekStart());
    for (int i = 0; i < 7; ++i) {
        // Steps by calendar date rather than by adding 86400 seconds, so a week with a clock
        // change, whose days are not all 24 hours long, still gets the right day starts. An
        // invalid date falls back to the current time, which keeps the result at seven entries.
        const QDate d = first.addDays(i);
        days.push_back(d.isValid() ? LocalCalendar::startOfDate(d) : model.now());
    }
    return days;
}

void CalendarPage::build() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Created without a parent; it is handed to the PageScroll at the end of build().
    auto* content = new QWidget;
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(0, 0, 0, 8);
    col->setSpacing(12);
    AppModel* m = &model_;

    // Header.
    header_ = new QWidget(content);
    auto* head = new QVBoxLayout(header_);
    head->setContentsMargins(0, 0, 0, 0);
    head->setSpacing(8);

    auto* row1 = new QHBoxLayout;
    row1->setSpacing(6);
    prev_ = new SymbolButton(QStringLiteral("chevron.left"), 12, QSizeF(24, 22), Theme::muted,
                             [this, m] {
                                 // Set before the model call, so the sync() that follows the
                                 // change finds the longer duration.
                                 motionMs_ = 250;
                                 m->calShift(-1);
                             },
                             header_);
    title_ = new KitLabel(QString(), KitFont::font(16, QFont::Bold), Theme::text, header_);
    title_->setMinimumScale(0.8);
    title_->setMinimumWidth(130);
    title_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    next_ = new SymbolButton(QStringLiteral("chevron.right"), 12, QSizeF(24, 22), Theme::muted,
                             [this, m] {
                                 motionMs_ = 250;
                                 m->calShift(1);
                             },
                             header_);
    today_ = new HeaderButton(QStringLiteral("Today"), false,
                              [this, m] {
                                  motionMs_ = 350;  // the default animation
                                  m->calGoToday();
                              },
                              header_);
    total_ = new KitLabel(QString(), KitFont::font(13, QFont::DemiBold, KitFont::Design::monospaced), Theme::text,
                          header_);
    total_->setTabular(true);
    total_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row1->addWidget(prev_);
    row1->addWidget(title_);
    row1->addWidget(next_);
    row1->addWidget(today_);
    row1->addStretch(1);
    row1->addWidget(total_);
    head->addLayout(row1);

    auto* row2 = new QHBoxLayout;
    row2->setSpacing(6);
    filterSymbol_ = new FilterSymbol(model_, header_);
    filter_ = new CalFilterButton(model_, header_);
    // Sets the filter back to all projects; sync() hides this button while that is already the
    // case.
    clear_ = new SymbolButton(QStringLiteral("xmark.circle.fill"), 11, QSizeF(18, 18), Theme::muted,
                              [m] { m->setCalFilter(CalFilter::all()); }, header_);
    clear_->setToolTip(QStringLiteral("Show all projects"));
    row2->addWidget(filterSymbol_);
    row2->addWidget(filter_);
    row2->addWidget(clear_);
    row2->addStretch(1);

    // Label and switch share one box so that sync() can hide both together in the month view.
    colourBox_ = new QWidget(header_);
    auto* colourRow = new QHBoxLayout(colourBox_);
    colourRow->setContentsMargins(0, 0, 0, 0);
    colourRow->setSpacing(6);
    colourRow->addWidget(new KitLabel(QStringLiteral("Colour"), KitFont::font(11), Theme::muted, colourBox_));
    // The setting is kept in Settings, not in the model, so after writing it the model's tick is
    // raised by one. The write comes first: whoever reacts to the tick then reads the new value.
    Binding<bool> byProject{[] { return Settings::shared().calColorByProject(); },
                            [m](const bool& on) {
                                Settings::shared().setCalColorByProject(on);
                                m->setSettingsTick(m->settingsTick() + 1);
                            }};
    colour_ = AppSegmented::make<bool>({{false, QStringLiteral("Task")}, {true, QStringLiteral("Project")}}, byProject,
                                       120, colourBox_);
    colourRow->addWidget(colour_);
    row2->addWidget(colourBox_);

    std::vector<std::pair<int, QString>> views;
    // The switch works on plain ints; each view is cast to its number here and back again in the
    // setter of the binding.
    for (CalView v : CalViews::allCases) views.emplace_back(static_cast<int>(v), rawValue(v));
    Binding<int> shownView{[m] { return static_cast<int>(m->calView()); },
                           [m](const int& v) { m->setCalView(static_cast<CalView>(v)); }};
    view_ = AppSegmented::make<int>(views, shownView, 170, header_);
    row2->addWidget(view_);
    head->addLayout(row2);

    worked_ = new WorkedLine(model_, header_);
    head->addWidget(worked_);
    col->addWidget(header_);

    // Body: the month grid or the hour grid.
    bodyHolder_ = new QWidget(content);
    auto* body = new QVBoxLayout(bodyHolder_);
    body->setContentsMargins(0, 0, 0, 0);
    month_ = new MonthGrid(model_, bodyHolder_);
    // Starts without days and with the week's hour height of 26. The page supplies the days from
    // sync(), which is why following the model is turned off, here and on each replacement grid.
    hours_ = new HourGrid(model_, {}, 26, bodyHolder_);
    hours_->setFollowsModel(false);
    body->addWidget(month_);
    body->addWidget(hours_);
    col->addWidget(bodyHolder_);

    details_ = new DayDetails(model_, content);
    col->addWidget(details_);
    col->addStretch(1);

    scroll_ = new PageScroll(content, std::nullopt, this);
    outer->addWidget(scroll_);
}

void CalendarPage::sync() {
    const CalView view = model_.calView();
    // Another month, week or day (or view) and another selected day are exchanged with a
    // cross-fade; the children still show the former look until they sync below.
    const double day = LocalCalendar::startOfDay(model_.calSelected());
    // The view is part of the key because a month and a week can begin at the same moment. Picking
    // another day within the shown week leaves this key alone and changes only the day, so just
    // the details fade; in the day view both change.
    const std::pair<CalView, double> body{
        view, view == CalView::month ? model_.calMonth() : view == CalView::week ? model_.calWeekStart() : day};
    // What changed while the page was away shows as it is now.
    const bool moving = !queue_ || !queue_->catchingUp();
    if (moving && shownBody_ && *shownBody_ != body) CrossFade::cross(bodyHolder_, motionMs_);
    if (moving && shownDay_ && *shownDay_ != day) CrossFade::cross(details_, motionMs_);
    // Has to be worked out before shownBody_ takes the new value, or it would never be true after
    // the first pass.
    const bool viewChanged = !shownBody_ || shownBody_->first != view;
    shownBody_ = body;
    shownDay_ = day;
    // A longer duration is good for one pass only; later changes fade in 200 ms again unless a
    // button sets it anew.
    motionMs_ = 200;
    title_->setText(titleFor(model_));
    total_->setText(totalTextFor(model_));
    // The controls repaint when what they show changed.
    if (!shownFilter_ || *shownFilter_ != model_.calFilter()) filterSymbol_->update();
    shownFilter_ = model_.calFilter();
    filter_->sync();
    clear_->setVisible(!model_.calFilter().isAll());
    colourBox_->setVisible(view != CalView::month);
    const bool byProject = Settings::shared().calColorByProject();
    if (!shownColour_ || *shownColour_ != byProject) colour_->update();
    shownColour_ = byProject;
    if (viewChanged) view_->update();

    // The worked line belongs to a single project. Without one it is hidden and left unsynced, and
    // it is given a project only when that differs from the one it has.
    const auto project = model_.calFilter().projectValue();
    worked_->setVisible(project.has_value());
    if (project) {
        if (worked_->project() != *project) worked_->setProject(*project);
        worked_->sync();
    }

    month_->setVisible(view == CalView::month);
    hours_->setVisible(view != CalView::month);
    if (view == CalView::month) {
        month_->sync();
    } else {
        const bool week = view == CalView::week;
        std::vector<double> days =
            week ? weekDaysFor(model_) : std::vector<double>{LocalCalendar::startOfDay(model_.calSelected())};
        // The hour height is passed to the constructor, so going from week (26) to day (40) or
        // back swaps in a new grid, while a move within the same view only sets new days. The
        // month view leaves the hidden grid as it is. A pointer taken from hourGrid() is out of
        // date after a swap.
        if (hours_->hourHeight() != (week ? 26 : 40)) {
            auto* replacement = new HourGrid(model_, days, week ? 26 : 40, bodyHolder_);
            replacement->setFollowsModel(false);
            // replaceWidget() returns the old layout item, which the caller owns and must delete.
            // The old grid itself is not deleted by that, hence deleteLater(), which keeps it
            // alive until control is back in the event loop.
            delete bodyHolder_->layout()->replaceWidget(hours_, replacement);
            hours_->deleteLater();
            hours_ = replacement;
        } else {
            hours_->setDays(std::move(days));
        }
    }
    details_->sync();
}
