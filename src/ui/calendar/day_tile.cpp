/*
 * Keeps one day of a month grid on screen and repaints it only when its picture would differ.
 * Model figures are read into cats_ and maxDay_ and condensed into a Look; sync() compares the new
 * Look with the last one, and painting uses these cached values rather than the model. Selection
 * runs apart from that: ring_ fades on its own, and a left press waits in click_ until the timer
 * expires or a double-click cancels it. The tooltip and the public getters read the model afresh.
 */
#include "ui/calendar/day_tile.h"

#include "foundation/durations.h"
#include "foundation/local_calendar.h"
#include "foundation/theme.h"
#include "model/app_model.h"
#include "ui/calendar/short_hours.h"
#include "ui/kit/category_bar.h"
#include "ui/kit/kit_anim.h"
#include "ui/kit/kit_fonts.h"
#include "ui/kit/kit_paint.h"
#include "ui/kit/native_menu.h"
#include "ui/kit/symbols.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace {
constexpr double inset = 4;
constexpr double markSize = 8;
}  // namespace

// The ring starts at its end value, so a tile created on the selected day shows it without a fade.
// The bar is measured here for the widget's initial width and again in resizeEvent().
DayTile::DayTile(AppModel& model, double dayStart, QWidget* parent)
    : QWidget(parent), model_(model), dayStart_(dayStart) {
    setFixedHeight(46);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    click_.setSingleShot(true);
    click_.setInterval(QApplication::doubleClickInterval());
    connect(&click_, &QTimer::timeout, this, [this] { model_.calSelect(dayStart_); });
    cats_ = taskSeconds();
    maxDay_ = model_.calMaxDay();
    look_ = lookOf(contextOf(model_), cats_, maxDay_);
    ring_ = new AnimatedValue(this, look_.selected ? 1.0 : 0.0);
}

// The month is a half-open span: monthEnd is the first midnight of the next month and no longer
// belongs to it.
DayTile::Context DayTile::contextOf(const AppModel& model) {
    Context c;
    c.today = LocalCalendar::startOfDay(model.now());
    c.selected = LocalCalendar::startOfDay(model.calSelected());
    c.monthStart = LocalCalendar::startOfMonth(model.calMonth());
    c.monthEnd = LocalCalendar::addMonths(c.monthStart, 1);
    return c;
}

// Every tile's day is a local midnight: days compare as instants.
void DayTile::readPlace(Look& look, const Context& context) const {
    look.inMonth = context.monthStart <= dayStart_ && dayStart_ < context.monthEnd;
    look.today = dayStart_ == context.today;
    look.selected = dayStart_ == context.selected;
    look.marks = marks();
}

// Figures go in as parameters, so sync() can work out a look before it replaces the cached ones.
// Under 60 seconds the hours stay empty, though the fill already shows from the first second.
DayTile::Look DayTile::lookOf(const Context& context, const CatSeconds& cats, double maxDay) const {
    Look look;
    readPlace(look, context);
    double total = 0;
    for (const auto& [c, v] : cats) total += v;
    const double a = intensityFor(total, maxDay);
    if (a > 0) look.fill = KitPaint::faded(Theme::pause(), a).rgba();
    if (total >= 60) look.hours = shortHours(total);
    look.bar = barOf(cats);
    return look;
}

std::vector<double> DayTile::barOf(const CatSeconds& cats) const {
    double total = 0;
    for (const auto& [c, v] : cats) total += v;
    std::vector<double> bar;
    for (double w : CategoryBar::segmentWidths(cats, total, total > 0 ? 1.0 : 0.0, innerRect().width()))
        bar.push_back(std::round(w * 2));
    return bar;
}

// A resize repaints the whole tile: the bar's pieces are measured again for its new width.
void DayTile::resizeEvent(QResizeEvent* event) {
    look_.bar = barOf(cats_);
    QWidget::resizeEvent(event);
}

void DayTile::sync(const Context& context) {
    CatSeconds cats = taskSeconds();
    const double maxDay = model_.calMaxDay();
    Look look;
    if (cats == cats_ && maxDay == maxDay_) {
        // The same figures: the fill, the hours and the bar are as they were.
        look = look_;
        // Overwrites all four place fields of the copied look, so a change of day, month,
        // selection or marks is still noticed when the figures stand still.
        readPlace(look, context);
    } else {
        look = lookOf(context, cats, maxDay);
        // The figures are stored even when the look turns out equal, so a later repaint for
        // another reason draws the newest ones. The move has to come after lookOf(), which still
        // reads cats.
        cats_ = std::move(cats);
        maxDay_ = maxDay;
    }
    if (look == look_) return;
    // Compared before look_ is replaced, since the old selection state is needed to tell whether
    // the ring must fade.
    if (look.selected != look_.selected) ring_->animateTo(look.selected ? 1.0 : 0.0, 200, KitEasing::easeInOut());
    look_ = std::move(look);
    update();
}

double DayTile::ringOpacity() const { return ring_->value(); }

bool DayTile::inMonth() const {
    const QDate d = LocalCalendar::dateOf(dayStart_), m = LocalCalendar::dateOf(model_.calMonth());
    return d.year() == m.year() && d.month() == m.month();
}

bool DayTile::isToday() const { return LocalCalendar::isSameDay(dayStart_, model_.now()); }

bool DayTile::isSelected() const { return LocalCalendar::isSameDay(dayStart_, model_.calSelected()); }

// The lookup is by exact instant, so dayStart_ must be the same midnight value the model uses as
// its key. A day without an entry gives an empty map.
CatSeconds DayTile::taskSeconds() const {
    const auto it = model_.calDays().find(dayStart_);
    return it == model_.calDays().end() ? CatSeconds{} : it->second;
}

double DayTile::total() const {
    double t = 0;
    for (const auto& [c, v] : taskSeconds()) t += v;
    return t;
}

// Any tracked time starts just above 0.12 so it can be seen, and the busiest day reaches 0.62.
// Half of the busiest day gives 0.5 * 0.5 + 0.12 = 0.37. The negated test also sends a NaN total
// to 0.
double DayTile::intensityFor(double total, double maxDay) {
    if (!(total > 0)) return 0;
    return std::min(total / maxDay, 1.0) * 0.5 + 0.12;
}

double DayTile::intensity() const { return intensityFor(total(), model_.calMaxDay()); }

QString DayTile::hoursText() const {
    const double t = total();
    return t >= 60 ? shortHours(t) : QString();
}

QString DayTile::tipFor(const CatSeconds& cats) {
    double total = 0;
    for (const auto& [c, v] : cats) total += v;
    const QString open = QStringLiteral("Double-click to open the day");
    if (total < 60) return open;
    return fmtHM(total) + QStringLiteral(" \u2013 ") + categoryLine(cats, QStringLiteral(", ")) +
           QLatin1Char('\n') + open;
}

QString DayTile::tipText() const { return tipFor(taskSeconds()); }

// The strings serve as symbol names for drawing and as keys for the colour and the tip, so a new
// mark needs a branch in markTip() and paintEvent() too; both treat an unknown one as filming.
QStringList DayTile::marks() const {
    QStringList out;
    if (model_.calCompleted().count(dayStart_)) out << QStringLiteral("checkmark.circle.fill");
    if (model_.calPreDays().count(dayStart_)) out << QStringLiteral("doc.text.fill");
    if (model_.calFilmDays().count(dayStart_)) out << QStringLiteral("video.fill");
    return out;
}

QString DayTile::markTip(const QString& mark) const {
    if (mark == QLatin1String("checkmark.circle.fill")) {
        const auto it = model_.calCompleted().find(dayStart_);
        QStringList names;
        if (it != model_.calCompleted().end())
            for (const QString& n : it->second) names << n;
        return QStringLiteral("Completed: ") + names.join(QStringLiteral(", "));
    }
    if (mark == QLatin1String("doc.text.fill")) return QStringLiteral("Pre-production");
    return QStringLiteral("Filming");
}

// Flattens the menu to one level. An entry without an action becomes a header and must have a
// title, because the title is dereferenced unchecked.
std::vector<MenuEntry> DayTile::contextEntries(const std::vector<MenuEntry>& menu) {
    std::vector<MenuEntry> out;
    for (const MenuEntry& e : menu) {
        if (e.isSeparator() || e.isSubmenu()) continue;
        if (e.action) out.push_back(e);
        else out.push_back(MenuEntry::header(*e.title));
    }
    return out;
}

QRectF DayTile::innerRect() const { return QRectF(rect()).adjusted(inset, inset, -inset, -inset); }

// Marks sit at the top right, the last one at the edge.
QRectF DayTile::markRect(int index) const {
    const int n = static_cast<int>(look_.marks.size());
    const double box = Symbols::boxSize(markSize);
    // With two marks, index 1 ends at the inset and index 0 ends one box plus 2 points further
    // left.
    const double right = width() - inset - (n - 1 - index) * (box + 2);
    return QRectF(right - box, inset, box, box);
}

void DayTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect());
    const bool shown = look_.inMonth;
    const QPainterPath shape = KitPaint::continuousRect(r, 6);
    p.fillPath(shape, KitPaint::faded(Theme::panel(), shown ? 1.0 : 0.4));
    double total = 0;
    for (const auto& [c, v] : cats_) total += v;
    const double a = intensityFor(total, maxDay_);
    if (a > 0) p.fillPath(shape, KitPaint::faded(Theme::pause(), a));

    // Top row: the day's number and the marks.
    const QRectF inner = innerRect();
    const bool today = look_.today;
    QFont numberFont = KitFont::font(10, today ? QFont::Bold : QFont::Normal);
    p.setFont(numberFont);
    QColor numberColor = today ? Theme::pause() : shown ? Theme::muted() : KitPaint::faded(Theme::dim(), 0.6);
    p.setPen(numberColor);
    const QRectF top(inner.left(), inner.top(), inner.width(), Symbols::boxSize(markSize) + 2);
    p.drawText(top, Qt::AlignLeft | Qt::AlignVCenter, QString::number(LocalCalendar::dateOf(dayStart_).day()));
    const QStringList& ms = look_.marks;
    for (int i = 0; i < ms.size(); ++i) {
        const QColor c = ms[i] == QLatin1String("checkmark.circle.fill") ? Theme::positive()
                         : ms[i] == QLatin1String("doc.text.fill")       ? color(Category::preprod)
                                                                         : color(Category::filming);
        Symbols::draw(p, markRect(i), ms[i], markSize, c);
    }

    // Bottom: the hours over the task bar.
    const QRectF bar(inner.left(), inner.bottom() - 3, inner.width(), 3);
    CategoryBar::paint(p, bar, cats_, total, total > 0 ? 1.0 : 0.0, Qt::transparent);
    const QString& hours = look_.hours;
    if (!hours.isEmpty()) {
        QFont f = KitFont::font(11, QFont::DemiBold, KitFont::Design::monospaced);
        const QRectF line(inner.left(), bar.top() - 2 - 15, inner.width(), 15);
        const double w = KitFont::tabularWidth(f, hours);
        // Shrinks the font in proportion to the overflow, but not below 70 percent: a text 44
        // points wide on a line of 33 gets size 8.25, and the floor is 7.7.
        if (w > line.width()) KitFont::setSize(f, std::max(11 * 0.7, 11 * line.width() / w));
        p.setFont(f);
        p.setPen(shown ? Theme::text() : Theme::muted());
        KitFont::drawTabular(p, line, Qt::AlignHCenter | Qt::AlignVCenter, hours);
    }

    // Drawn last so it lies over the fill and the bar. Its opacity comes from ring_ rather than
    // look_.selected, which lets a deselected tile fade out.
    if (ring_->value() > 0) KitPaint::strokeInside(p, r, 6, KitPaint::faded(Theme::text(), ring_->value()), 1.5);
}

void DayTile::settleClick() {
    if (!click_.isActive()) return;
    click_.stop();
    model_.calSelect(dayStart_);
}

// Qt reports the second press of a double-click as a double-click event, so the timer started here
// is still the first press's when mouseDoubleClickEvent() stops it.
void DayTile::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) click_.start();
    QWidget::mousePressEvent(event);
}

void DayTile::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    click_.stop();
    // The day is selected before the view switches, so the day view opens with this day already
    // chosen.
    model_.calSelect(dayStart_);
    model_.setCalView(CalView::day);
}

void DayTile::contextMenuEvent(QContextMenuEvent* event) {
    popUpMenu(contextEntries(model_.calAddMenu(dayStart_)), event->globalPos());
}

bool DayTile::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QStringList ms = marks();
        // Marks are tested before the tile's own tip because they lie inside the tile. Returning
        // true keeps QWidget from handling the request again.
        for (int i = 0; i < ms.size(); ++i) {
            if (markRect(i).contains(help->pos())) {
                QToolTip::showText(help->globalPos(), markTip(ms[i]), this);
                return true;
            }
        }
        QToolTip::showText(help->globalPos(), tipText(), this);
        return true;
    }
    return QWidget::event(event);
}
