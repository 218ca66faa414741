/*
 * Draws a date input and the month calendar that opens below it. toggle() builds a Popover around
 * a MonthPicker, which gets a copy of the field's binding and limit and a callback that closes the
 * field. A click on a day goes through pick(), which checks the limit, writes the binding and
 * calls back; the popover's hide event then clears open_. Both classes take the current time from
 * now(), whose clock hook is shared by the whole process.
 */
#include "ui/kit/app_date_field.h"
#include "foundation/wall_clock.h"

#include "foundation/local_calendar.h"
#include "foundation/theme.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/kit_fonts.h"
#include "ui/kit/kit_label.h"
#include "ui/kit/kit_paint.h"
#include "ui/kit/symbols.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QDateTime>
#include <QGridLayout>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace {

// A static inside a function exists from its first use, whatever the order in which other static
// objects are set up.
std::function<double()>& clockHook() {
    static std::function<double()> hook;
    return hook;
}

// The interface's date patterns follow the common Unicode form; Qt spells weekdays
// with "d" letters and needs the full year spelled out.
QString toQtPattern(const QString& pattern) {
    // Translates each run of one repeated letter as a whole: "EEE d MMM y" becomes "ddd d MMM
    // yyyy" and "h:mm a" becomes "h:mm AP". Other letters, and a two-letter year, pass through
    // unchanged.
    QString out;
    for (int i = 0; i < pattern.size();) {
        const QChar c = pattern[i];
        if (c == QLatin1Char('\'')) {
            const int end = pattern.indexOf(QLatin1Char('\''), i + 1);
            // Quoted text is copied with its quotes, so its letters are not translated; a quote
            // that never closes takes the rest of the pattern.
            const int stop = end < 0 ? pattern.size() : end + 1;
            out += pattern.mid(i, stop - i);
            i = stop;
            continue;
        }
        int n = 1;
        while (i + n < pattern.size() && pattern[i + n] == c) ++n;
        if (c == QLatin1Char('E')) {
            out += n >= 4 ? QStringLiteral("dddd") : QStringLiteral("ddd");
        } else if (c == QLatin1Char('y') && n != 2) {
            out += QStringLiteral("yyyy");
        } else if (c == QLatin1Char('a')) {
            out += QStringLiteral("AP");
        } else {
            out += QString(n, c);
        }
        i += n;
    }
    return out;
}

// Stores only its day. Label and marks come from look() at each paint, so a new selection needs no
// copying into the cells.
class DayCell : public QAbstractButton {
public:
    DayCell(MonthPicker* picker, QWidget* parent) : QAbstractButton(parent), picker_(picker) {
        setFixedSize(34, 30);
        setFocusPolicy(Qt::NoFocus);
    }
    void setDay(double day) {
        day_ = day;
        update();
    }
    double day() const { return day_; }

protected:
    void paintEvent(QPaintEvent*) override {
        const MonthPicker::CellLook l = picker_->look(day_);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r(rect());
        if (l.selected) {
            p.fillPath(KitPaint::continuousRect(r, 7), Theme::pause());
        } else if (l.today) {
            KitPaint::strokeCentred(p, r.adjusted(0.5, 0.5, -0.5, -0.5), 7,
                                    KitPaint::faded(Theme::pause(), 0.6), 1.0);
        }
        QColor c;
        // The first match wins: a selected day past the limit stays white, and a blocked day is
        // faint in or out of the month.
        if (l.selected) {
            c = Qt::white;
        } else if (l.blocked) {
            c = KitPaint::faded(Theme::dim(), 0.45);
        } else if (l.inMonth) {
            c = Theme::text();
        } else {
            c = Theme::dim();
        }
        if (isDown()) c = KitPaint::faded(c, 0.7);
        p.setFont(KitFont::font(13, l.selected ? QFont::Bold : QFont::Normal));
        p.setPen(c);
        p.drawText(r, Qt::AlignCenter, l.label);
    }

private:
    MonthPicker* picker_;
    double day_ = 0;
};

class TextButton : public QAbstractButton {
public:
    TextButton(const QString& text, QWidget* parent) : QAbstractButton(parent) {
        setText(text);
        setFocusPolicy(Qt::NoFocus);
    }
    QSize sizeHint() const override {
        const QFontMetricsF fm(KitFont::font(12, QFont::DemiBold));
        return QSize(int(std::ceil(fm.horizontalAdvance(text()))) + 4, int(std::ceil(fm.height())) + 2);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setFont(KitFont::font(12, QFont::DemiBold));
        p.setPen(isDown() ? KitPaint::faded(Theme::pause(), 0.7) : Theme::pause());
        p.drawText(QRectF(rect()), Qt::AlignCenter, text());
    }
};

// Deletes itself once closed, so the field refers to it through a QPointer. onHide also runs when
// Qt closes the popup after a press outside, which keeps the field's open_ in step.
class Popover : public QWidget {
public:
    explicit Popover(AppDateField* owner) : QWidget(owner, Qt::Popup | Qt::FramelessWindowHint) {
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_DeleteOnClose);
    }
    std::function<void()> onHide;
    static constexpr int arrow = 8;
    // Where the arrow's tip points, in popover coordinates along the top edge.
    double tipX = -1;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(0.5, arrow + 0.5, -0.5, -0.5);
        QPainterPath shape = KitPaint::continuousRect(r, 10);
        // Keeps the tip clear of the rounded corners: at a width of 282 it stays between 18.5 and
        // 263.5. A negative tipX centres it.
        const double x = tipX < 0 ? r.center().x() : std::clamp(tipX, r.left() + 18, r.right() - 18);
        QPainterPath tip;
        // The base lies 1 below the top edge, so the triangle overlaps the body and united() gives
        // one outline without a line across the arrow's foot.
        tip.moveTo(x - arrow, r.top() + 1);
        tip.lineTo(x, r.top() - arrow + 0.5);
        tip.lineTo(x + arrow, r.top() + 1);
        tip.closeSubpath();
        shape = shape.united(tip);
        p.fillPath(shape, Theme::bg());
        p.strokePath(shape, QPen(Theme::border(), 1.0));
    }
    void hideEvent(QHideEvent*) override {
        if (onHide) onHide();
    }
};

}  // namespace

void AppDateField::setClock(std::function<double()> now) { clockHook() = std::move(now); }

double AppDateField::now() {
    if (clockHook()) return clockHook()();
    return wallClockNow();
}

QString AppDateField::formatDate(double instant, const QString& pattern) {
    return QLocale().toString(LocalCalendar::toDateTime(instant), toQtPattern(pattern));
}

AppDateField::AppDateField(Binding<double> date, double width, std::optional<double> maxDate,
                           const QString& format, QWidget* parent)
    : QWidget(parent), date_(std::move(date)), width_(width), maxDate_(maxDate), format_(format) {
    setFixedSize(int(std::lround(width)), 30);
    setAttribute(Qt::WA_Hover);
    setAttribute(Qt::WA_NoMouseReplay);
}

// An open picker keeps the limit it was built with; the new one counts from the next opening. The
// bound date is left as it is.
void AppDateField::setMaxDate(std::optional<double> maxDate) { maxDate_ = maxDate; }

QString AppDateField::shownText() const { return formatDate(date_.value(), format_); }

QSize AppDateField::sizeHint() const { return QSize(int(std::lround(width_)), 30); }

MonthPicker* AppDateField::picker() const { return picker_; }

void AppDateField::toggle() {
    if (open_) {
        close();
        return;
    }
    auto* pop = new Popover(this);
    auto* box = new QVBoxLayout(pop);
    box->setContentsMargins(0, Popover::arrow, 0, 0);
    // The callbacks do nothing once the field is gone.
    QPointer<AppDateField> self(this);
    picker_ = new MonthPicker(date_, maxDate_, [self] {
        if (self) self->close();
    }, pop);
    box->addWidget(picker_);
    pop->onHide = [self] {
        if (!self) return;
        self->open_ = false;
        self->update();
    };
    popover_ = pop;
    open_ = true;
    // The size must be settled first, as the position is worked out from the popover's width.
    pop->adjustSize();
    QPoint below = mapToGlobal(QPoint(width() / 2 - pop->width() / 2, height()));
    if (QScreen* screen = this->screen()) {
        const QRect avail = screen->availableGeometry();
        // The inner max keeps the upper bound from falling below the lower one on a very narrow
        // screen, which std::clamp does not allow.
        below.setX(std::clamp(below.x(), avail.left(), std::max(avail.left(), avail.right() - pop->width())));
    }
    // Points at the field's middle even when the popover was pushed aside. A field 150 wide at x =
    // 10 has its middle at 85; a popover 282 wide would start at -56 and moves to 0, so tipX is 85
    // instead of 141.
    pop->tipX = mapToGlobal(QPoint(width() / 2, 0)).x() - below.x();
    pop->move(below);
    pop->show();
    update();
}

// Closing the popover runs onHide, which clears open_ again. The update() also shows a date just
// picked, as pick() writes before it calls back.
void AppDateField::close() {
    open_ = false;
    if (popover_) popover_->close();
    update();
}

void AppDateField::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) pressed_ = true;
}

void AppDateField::mouseReleaseEvent(QMouseEvent* event) {
    // Only a click that began here toggles: the press that closed the popover from outside
    // must not open it again on release.
    const bool click = pressed_ && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    pressed_ = false;
    if (click) toggle();
}

void AppDateField::enterEvent(QEnterEvent*) {
    hovering_ = true;
    update();
}

void AppDateField::leaveEvent(QEvent*) {
    hovering_ = false;
    update();
}

// A field that leaves the screen (its sheet closed) takes its popover with it.
void AppDateField::hideEvent(QHideEvent*) {
    if (open_) close();
}

void AppDateField::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    p.fillPath(KitPaint::continuousRect(r, 8), Theme::well());
    const QColor edge = (open_ || hovering_) ? KitPaint::faded(Theme::pause(), 0.55) : Theme::border();
    KitPaint::strokeCentred(p, r.adjusted(0.5, 0.5, -0.5, -0.5), 8, edge, 1.0);
    const double iconBox = Symbols::boxSize(11);
    const QRectF text = r.adjusted(10, 0, -10 - iconBox - 7, 0);
    p.setFont(KitFont::font(13));
    p.setPen(Theme::text());
    p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(p.font()).elidedText(shownText(), Qt::ElideRight, text.width()));
    Symbols::draw(p, QRectF(r.right() - 10 - iconBox, r.top(), iconBox, r.height()),
                  QStringLiteral("calendar"), 11, Theme::dim());
}

MonthPicker::MonthPicker(Binding<double> date, std::optional<double> maxDate,
                         std::function<void()> onDone, QWidget* parent)
    : QWidget(parent), date_(std::move(date)), maxDate_(maxDate), onDone_(std::move(onDone)) {
    month_ = LocalCalendar::startOfMonth(date_.value());
    // Seven cells of 34 with six gaps of 2 make 250, which fits the 254 left between the margins.
    setFixedWidth(282);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(14, 14, 14, 14);
    stack->setSpacing(8);

    auto* header = new QHBoxLayout();
    header->setSpacing(4);
    prev_ = new IconButton(QStringLiteral("chevron.left"), QStringLiteral("Previous month"), 26, 11,
                           false, false, std::nullopt, [this] { step(-1); }, this);
    next_ = new IconButton(QStringLiteral("chevron.right"), QStringLiteral("Next month"), 26, 11,
                           false, false, std::nullopt, [this] { step(1); }, this);
    title_ = new KitLabel(QString(), KitFont::font(13, QFont::DemiBold), &Theme::text, this);
    title_->setAlignment(Qt::AlignCenter);
    title_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    header->addWidget(prev_);
    header->addWidget(title_, 1);
    header->addWidget(next_);
    stack->addLayout(header);

    auto* weekdays = new QHBoxLayout();
    weekdays->setSpacing(2);
    weekdays->addStretch(1);
    // Same width and spacing as the day cells, so the columns line up; the order must match the
    // Monday start in cells().
    for (const char* d : {"M", "T", "W", "T", "F", "S", "S"}) {
        auto* l = new KitLabel(QString::fromLatin1(d), KitFont::font(10, QFont::DemiBold), &Theme::dim, this);
        l->setFixedWidth(34);
        l->setAlignment(Qt::AlignCenter);
        weekdays->addWidget(l);
    }
    weekdays->addStretch(1);
    stack->addLayout(weekdays);

    auto* grid = new QGridLayout();
    grid->setHorizontalSpacing(2);
    grid->setVerticalSpacing(2);
    // Filled row by row, because rebuild() relies on days_ having the order of cells(). The
    // buttons are made once and reused for each month.
    for (int i = 0; i < 42; ++i) {
        auto* cell = new DayCell(this, this);
        connect(cell, &QAbstractButton::clicked, this, [this, cell] { pick(cell->day()); });
        grid->addWidget(cell, i / 7, i % 7);
        days_.push_back(cell);
    }
    auto* gridRow = new QHBoxLayout();
    gridRow->setSpacing(0);
    gridRow->addStretch(1);
    gridRow->addLayout(grid);
    gridRow->addStretch(1);
    stack->addLayout(gridRow);

    auto* todayRow = new QHBoxLayout();
    today_ = new TextButton(QStringLiteral("Today"), this);
    connect(today_, &QAbstractButton::clicked, this, [this] { pick(AppDateField::now()); });
    todayRow->addStretch(1);
    todayRow->addWidget(today_);
    todayRow->addStretch(1);
    stack->addLayout(todayRow);
    rebuild();
}

// Steps back from the 1st to its Monday: 2 days from a Wednesday (3), none from a Monday (1), 6
// from a Sunday (7). Even then 6 + 31 = 37 days fit in the 42. Days are added through the
// calendar, since a local day can last 23 or 25 hours.
std::vector<double> MonthPicker::cells(double month) {
    const double first = LocalCalendar::startOfMonth(month);
    const int dow = LocalCalendar::dateOf(first).dayOfWeek();  // 1 = Monday … 7 = Sunday
    const double start = LocalCalendar::addDays(first, -(dow - 1));
    std::vector<double> out;
    out.reserve(42);
    for (int i = 0; i < 42; ++i) out.push_back(LocalCalendar::addDays(start, i));
    return out;
}

// Compares whole days, so the limit's own day is allowed at any hour: with a limit of the 10th at
// 09:00, the 10th at 17:00 is free and the 11th is blocked.
bool MonthPicker::blocked(double day, std::optional<double> maxDate) {
    if (!maxDate) return false;
    return LocalCalendar::startOfDay(day) > LocalCalendar::startOfDay(*maxDate);
}

QString MonthPicker::title() const { return AppDateField::formatDate(month_, QStringLiteral("MMMM yyyy")); }

MonthPicker::CellLook MonthPicker::look(double day) const {
    CellLook l;
    const QDate d = LocalCalendar::dateOf(day);
    const QDate m = LocalCalendar::dateOf(month_);
    l.label = QString::number(d.day());
    l.inMonth = d.year() == m.year() && d.month() == m.month();
    l.selected = LocalCalendar::isSameDay(day, date_.value());
    l.today = LocalCalendar::isSameDay(day, AppDateField::now());
    l.blocked = blocked(day, maxDate_);
    return l;
}

// Browsing is not held back by the limit: later months open with their days blocked.
void MonthPicker::step(int months) {
    month_ = LocalCalendar::startOfMonth(LocalCalendar::addMonths(month_, months));
    rebuild();
}

// The check is needed here too because the Today button is never disabled: when today lies past
// the limit, the click does nothing and the popover stays open. The write comes before onDone_,
// which closes the popover.
void MonthPicker::pick(double day) {
    if (blocked(day, maxDate_)) return;
    date_.write(LocalCalendar::startOfDay(day));
    if (onDone_) onDone_();
}

// Disabled cells send no clicks, so a day past the limit never reaches pick() from the grid. The
// cast holds because the constructor puts only DayCell objects in days_.
void MonthPicker::rebuild() {
    title_->setText(title());
    const std::vector<double> days = cells(month_);
    for (size_t i = 0; i < days_.size(); ++i) {
        auto* cell = static_cast<DayCell*>(days_[i]);
        if (i < days.size()) {
            cell->setDay(days[i]);
            cell->setEnabled(!blocked(days[i], maxDate_));
            cell->show();
        } else {
            cell->hide();
        }
    }
}
