/*
 * Shows when the filtered project was last worked on and steps the calendar between its worked
 * days. setProject changes only the dot and the tooltips, while sync reads the label text and the
 * button states from the model, so a change of project needs both. The buttons ask the model to
 * jump and change nothing here; the line catches up at the next sync.
 */
#include "ui/calendar/worked_line.h"

#include "foundation/local_calendar.h"
#include "foundation/project_colors.h"
#include "foundation/theme.h"
#include "model/app_model.h"
#include "ui/kit/header_button.h"
#include "ui/kit/kit_fonts.h"
#include "ui/kit/kit_label.h"
#include "ui/kit/kit_paint.h"

#include <QHBoxLayout>
#include <QLocale>
#include <QPainter>


WorkedLine::WorkedLine(AppModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    auto* row = new QHBoxLayout(this);
    // The left margin of 25 makes room for the dot drawn in paintEvent: 10 to its edge, 7 for its
    // width and 8 of gap.
    row->setContentsMargins(10 + 7 + 8, 6, 10, 6);
    row->setSpacing(8);
    label_ = new KitLabel(QString(), KitFont::font(11), Theme::muted, this);
    AppModel* m = &model_;
    prev_ = new HeaderButton(QStringLiteral("\u2039 Previous"), false, [m] { m->calJumpWorked(-1); }, this);
    next_ = new HeaderButton(QStringLiteral("Next \u203A"), false, [m] { m->calJumpWorked(1); }, this);
    row->addWidget(label_, 1);
    row->addSpacing(4);
    row->addWidget(prev_);
    row->addWidget(next_);
}

void WorkedLine::setProject(const QString& project) {
    project_ = project;
    prev_->setToolTip(QStringLiteral("Previous day you worked on ") + project);
    next_->setToolTip(QStringLiteral("Next day you worked on ") + project);
    update();
}

// The date and the count come from separate model calls, so an older date can stand beside "0 days
// this month"; only a count of 1 drops the "s".
QString WorkedLine::text() const {
    const auto last = model_.calLastWorked();
    if (!last) return QStringLiteral("No time on this project yet");
    const int n = model_.calWorkedThisMonth();
    return QStringLiteral("Last worked: ") +
           QLocale().toString(LocalCalendar::toDateTime(*last), QStringLiteral("ddd d MMM yyyy")) +
           QStringLiteral(" \u00B7 ") + QString::number(n) + QStringLiteral(" day") +
           (n == 1 ? QString() : QStringLiteral("s")) + QStringLiteral(" this month");
}

bool WorkedLine::hasPrev() const {
    // Cut to the start of the day, so that a selection at midday does not count its own day as an
    // earlier one.
    const double sel = LocalCalendar::startOfDay(model_.calSelected());
    const auto& days = model_.calProjectDays();
    return std::any_of(days.begin(), days.end(), [sel](double d) { return d < sel; });
}

bool WorkedLine::hasNext() const {
    const double sel = LocalCalendar::startOfDay(model_.calSelected());
    const auto& days = model_.calProjectDays();
    return std::any_of(days.begin(), days.end(), [sel](double d) { return d > sel; });
}

// Only what changed repaints: the label when its text or tint does, a button when it turns on
// or off (the kit draws a disabled button faded); the dot repaints with another project.
void WorkedLine::sync() {
    label_->setText(text());
    const bool worked = model_.calLastWorked().has_value();
    // shownWorked_ is empty until the first sync, so the tint is set then in either case.
    if (shownWorked_ != worked) label_->setColor(worked ? Theme::muted : Theme::dim);
    shownWorked_ = worked;
    prev_->setEnabled(hasPrev());
    next_->setEnabled(hasNext());
}

void WorkedLine::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(KitPaint::continuousRect(QRectF(rect()), 8), Theme::well());
    p.setPen(Qt::NoPen);
    p.setBrush(ProjectColors::color(project_));
    p.drawEllipse(QRectF(10, (height() - 7) / 2.0, 7, 7));
}
