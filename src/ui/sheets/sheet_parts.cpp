/*
 * Builds the small controls that sheets are put together from and keeps them in step with bound
 * values. A user's change is written to the binding from a signal handler; sync() reads the value
 * back and holds off that handler, by blocked signals or a syncing_ flag, so nothing is written
 * twice. The owner has to call sync() after the model changes, since these controls don't watch it
 * themselves. Colours passed as functions are asked for at paint time, so a theme change needs
 * only a repaint.
 */
#include "ui/sheets/sheet_parts.h"

#include "foundation/category.h"
#include "foundation/local_calendar.h"
#include "foundation/theme.h"
#include "ui/kit/kit_layout.h"
#include "ui/kit/fill_box.h"
#include "ui/kit/app_date_field.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/kit_fonts.h"
#include "ui/kit/kit_label.h"
#include "ui/kit/kit_paint.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QTimer>

#include <QFontMetricsF>

#include <cmath>
#include <memory>

namespace SheetParts {

// The cap is captured by value, so the returned check stays usable after this call has ended.
std::function<QString(const QString&)> amountCheck(double cap) {
    return [cap](const QString& text) { return readAmount(text, cap).problem; };
}

// The widget owns its effect: setting a null one deletes it, and a widget that is already faded
// keeps its effect and only takes the new opacity. Enabled widgets carry no effect at all, which
// spares them the off-screen drawing it costs.
void fade(QWidget* w, bool enabled, double opacity) {
    w->setEnabled(enabled);
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(w->graphicsEffect());
    if (enabled) {
        if (effect) w->setGraphicsEffect(nullptr);
        return;
    }
    if (!effect) {
        effect = new QGraphicsOpacityEffect(w);
        w->setGraphicsEffect(effect);
    }
    effect->setOpacity(opacity);
}

// Setting a label's text makes its layout measure again, so frequent syncs with the same text stop
// here.
void setText(QLabel* label, const QString& text) {
    if (label->text() != text) label->setText(text);
}

void applyTheme(QWidget* w) {
    QPalette pal = w->palette();
    const QColor base = Theme::well();
    // This runs inside paint events, and setPalette asks for another paint. Without the early
    // return each paint would cause the next. Base and Text stand for the whole palette in this
    // check.
    if (pal.color(QPalette::Base) == base && pal.color(QPalette::Text) == Theme::text()) return;
    for (QPalette::ColorRole role :
         {QPalette::Base, QPalette::Button, QPalette::Window, QPalette::AlternateBase})
        pal.setColor(role, role == QPalette::Button ? Theme::chip() : base);
    for (QPalette::ColorRole role : {QPalette::Text, QPalette::ButtonText, QPalette::WindowText})
        pal.setColor(role, Theme::text());
    pal.setColor(QPalette::Highlight, Theme::pause());
    pal.setColor(QPalette::HighlightedText, Qt::white);
    w->setPalette(pal);
}

QHBoxLayout* hbox(int spacing) { return KitLayout::hbox(spacing); }

QWidget* boxed(QLayout* layout) {
    auto* w = new QWidget;
    w->setLayout(layout);
    return w;
}

// The tick is a disabled button, so it serves as a picture and can't be pressed. The title starts
// empty and takes the spare width of its line. Widgets are made without a parent and get one
// through the layout that `column` belongs to.
KitLabel* addCoveredHead(QBoxLayout* column, const QString& note, int noteWidth) {
    auto* top = hbox(8);
    auto* tick =
        new IconButton(QStringLiteral("checkmark"), QString(), 16, 12, false, false, Theme::positive());
    tick->setEnabled(false);
    auto* title = new KitLabel(QString(), KitFont::font(13.5, QFont::Bold), Theme::positive);
    top->addWidget(tick, 0, Qt::AlignVCenter);
    top->addWidget(title, 1, Qt::AlignVCenter);
    column->addLayout(top);
    column->addWidget(new WrapText(note, KitFont::font(11.5), Theme::muted, noteWidth));
    // The rule's colour is a function, so it is worked out from the theme's green when asked for
    // instead of being fixed here.
    auto* rule = new FillBox(0, [] {
            QColor c = Theme::positive();
            c.setAlphaF(0.18);
            return c;
        });
    rule->setFixedHeight(1);
    column->addWidget(rule);
    return title;
}

// The three bindings and the remove action are moved into the controls, which write through them
// directly; the returned struct only points at widgets that belong to the row. The row itself has
// no parent yet, so the caller must place it in a layout or delete it.
DayRow makeDayRow(Binding<double> day, Binding<double> from, Binding<double> to, std::function<void()> remove,
                  const DayRowLook& look) {
    DayRow v;
    v.row = new FillBox(8, Theme::chip);
    auto* l = new QHBoxLayout(v.row);
    l->setContentsMargins(7, 3, 7, 3);
    l->setSpacing(look.spacing);
    v.day = new AppDateField(std::move(day), look.dateWidth, look.maxDate, QStringLiteral("d MMM"));
    v.from = new SheetTimeField(std::move(from), look.timeWidth);
    v.to = new SheetTimeField(std::move(to), look.timeWidth);
    v.chip =
        new SheetChip(QString(), KitFont::font(10.5, QFont::Bold), [] { return ::color(Category::filming); });
    v.remove = new IconButton(QStringLiteral("xmark"), QString(), look.removeSize, 9, false, false,
                              Theme::muted(), std::move(remove));
    l->addWidget(v.day, 0, Qt::AlignVCenter);
    l->addWidget(v.from, 0, Qt::AlignVCenter);
    l->addWidget(new KitLabel(QStringLiteral("\u2013"), KitFont::font(11), Theme::dim), 0, Qt::AlignVCenter);
    l->addWidget(v.to, 0, Qt::AlignVCenter);
    // The stretch takes the spare width, keeping the chip and the remove button at the right edge.
    l->addStretch(1);
    l->addWidget(v.chip, 0, Qt::AlignVCenter);
    l->addWidget(v.remove, 0, Qt::AlignVCenter);
    return v;
}

}  // namespace SheetParts

WrapText::WrapText(const QString& text, const QFont& font, std::function<QColor()> color, int width,
                   QWidget* parent)
    : QLabel(text, parent), color_(std::move(color)), width_(width) {
    setFont(font);
    setWordWrap(true);
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
}

void WrapText::setColor(std::function<QColor()> color) {
    color_ = std::move(color);
    update();
}

// The answers hold for one text, font and set of margins; when any of these differs from what was
// measured, all of them are dropped. This check replaces a reset in every setter, so a plain
// QLabel::setText is noticed too.
int WrapText::heightForWidth(int width) const {
    if (text() != measuredText_ || font() != measuredFont_ || contentsMargins() != measuredMargins_ ||
        heights_.empty()) {
        measuredText_ = text();
        measuredFont_ = font();
        measuredMargins_ = contentsMargins();
        heights_.clear();
    }
    for (const auto& [w, h] : heights_)
        if (w == width) return h;
    const int h = QLabel::heightForWidth(width);
    // At most six widths are kept. A seventh pushes out the one measured first, even if it was
    // asked for recently.
    if (heights_.size() >= 6) heights_.erase(heights_.begin());
    heights_.emplace_back(width, h);
    return h;
}

QSize WrapText::sizeHint() const {
    return QSize(width_, heightForWidth(width_));
}
// The zero width lets a layout squeeze the text below its preferred width; the extra lines this
// needs are then reported by heightForWidth.
QSize WrapText::minimumSizeHint() const {
    return QSize(0, sizeHint().height());
}

void WrapText::paintEvent(QPaintEvent* event) {
    QPalette pal = palette();
    const QColor c = color_();
    // QLabel draws with the palette's colour, so the current colour has to be in place before the
    // base class paints. It is set only when it differs, because setPalette schedules a new paint.
    if (pal.color(QPalette::WindowText) != c) {
        pal.setColor(QPalette::WindowText, c);
        setPalette(pal);
    }
    QLabel::paintEvent(event);
}

SheetSwitch::SheetSwitch(Binding<bool> on, QWidget* parent) : QAbstractButton(parent), on_(std::move(on)) {
    setCheckable(true);
    setFixedSize(32, 18);
    setCursor(Qt::PointingHandCursor);
    // The first value is set before the handler is connected, so building the switch writes
    // nothing to the binding.
    setChecked(on_.value());
    connect(this, &QAbstractButton::toggled, this, [this](bool v) {
        if (v != on_.value()) on_.write(v);
    });
}

void SheetSwitch::sync() {
    // Synced on every change of the model (each counting second): setChecked repaints a switch
    // whose value changed, and one showing its value already is left alone.
    const bool v = on_.value();
    if (isChecked() == v) return;
    // With signals blocked, toggled doesn't fire and the value just read isn't written back.
    const QSignalBlocker block(this);
    setChecked(v);
}

void SheetSwitch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(Qt::NoPen);
    p.setBrush(isChecked() ? Theme::pause() : Theme::off());
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    // The knob keeps 2 pixels from the track. At 32 by 18 the track is 31 by 17, so the knob is 13
    // across and its left edge moves from 2.5 (off) to 16.5 (on).
    const double d = r.height() - 4;
    const double x = isChecked() ? r.right() - 2 - d : r.left() + 2;
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(x, r.top() + 2, d, d));
}

SheetTimeField::SheetTimeField(Binding<double> time, int width, QWidget* parent)
    : QTimeEdit(parent), time_(std::move(time)) {
    setDisplayFormat(QStringLiteral("HH:mm"));
    setFixedWidth(width);
    setFont(KitFont::font(12.5));
    setButtonSymbols(QAbstractSpinBox::NoButtons);
    setAlignment(Qt::AlignCenter);
    sync();
    connect(this, &QTimeEdit::timeChanged, this, [this](const QTime& t) {
        if (syncing_) return;
        // The date comes from the bound instant as it is now, so a new hour or minute stays on the
        // day the owner has chosen.
        const QDateTime base = LocalCalendar::toDateTime(time_.value());
        time_.write(LocalCalendar::atClock(base.date(), t.hour(), t.minute()));
    });
}

void SheetTimeField::sync() {
    const QTime t = LocalCalendar::toDateTime(time_.value()).time();
    // Seconds are dropped before comparing: a bound 14:05:30 counts as 14:05, and a field showing
    // that is left alone, along with the section being edited.
    const QTime shown(t.hour(), t.minute());
    if (time() == shown) return;
    syncing_ = true;
    setTime(shown);
    syncing_ = false;
}

SheetPicker::SheetPicker(Binding<qint64> value, QWidget* parent)
    : SheetComboBox(parent), value_(std::move(value)) {
    setFont(KitFont::font(13));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // QComboBox sends activated for a user's choice, not for setCurrentIndex, so selecting in code
    // doesn't write. The index is valid for items_ because sync() fills the pop-up in the same
    // order.
    connect(this, qOverload<int>(&QComboBox::activated), this, [this](int i) {
        if (!syncing_ && i >= 0 && std::size_t(i) < items_.size()) value_.write(items_[std::size_t(i)].first);
    });
}

void SheetPicker::sync(const Items& items) {
    syncing_ = true;
    // Rebuilding only on a difference keeps the pop-up's entries steady through repeated syncs. If
    // no item has the bound value, the selection is left as it stands, which after a rebuild is
    // the first item.
    if (items != items_) {
        items_ = items;
        clear();
        for (const auto& [v, title] : items_) addItem(title);
    }
    const qint64 v = value_.value();
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (items_[i].first == v && currentIndex() != int(i)) setCurrentIndex(int(i));
    syncing_ = false;
}

void SheetComboBox::paintEvent(QPaintEvent* event) {
    SheetParts::applyTheme(this);
    QComboBox::paintEvent(event);
}

void SheetTimeField::paintEvent(QPaintEvent* event) {
    SheetParts::applyTheme(this);
    QTimeEdit::paintEvent(event);
}

// An index outside the list, such as the -1 of an empty pop-up, gives 0, which can't be told from
// an item whose value is 0.
qint64 SheetPicker::valueAt(int index) const {
    return index >= 0 && std::size_t(index) < items_.size() ? items_[std::size_t(index)].first : 0;
}

// Since setCurrentIndex doesn't send activated, it is sent by hand, and the constructor's handler
// then writes the value. A value without an item changes nothing.
void SheetPicker::pick(qint64 value) {
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (items_[i].first == value) {
            setCurrentIndex(int(i));
            emit activated(int(i));
            return;
        }
}

SheetTextButton::SheetTextButton(const QString& title, const QFont& font, std::function<QColor()> color,
                                 std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent), font_(font), color_(std::move(color)) {
    setText(title);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [action] {
        // Calling an empty std::function throws, so a button made without an action has to be
        // caught here.
        if (action) action();
    });
}

void SheetTextButton::setTitle(const QString& title) {
    if (text() == title) return;
    setText(title);
    // The size policy is fixed, so the width follows sizeHint() and the layout must be told that
    // the hint changed.
    updateGeometry();
    update();
}

QSize SheetTextButton::sizeHint() const {
    const QFontMetricsF fm(font_);
    return QSize(int(std::ceil(fm.horizontalAdvance(text()))) + 4, int(std::ceil(fm.height())) + 4);
}

void SheetTextButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(font_);
    QColor c = color_();
    // A disabled button is drawn at 40% of its colour's own opacity, a pressed one at 70%;
    // disabled is tested first.
    if (!isEnabled())
        c.setAlphaF(c.alphaF() * 0.4);
    else if (isDown())
        c.setAlphaF(c.alphaF() * 0.7);
    p.setPen(c);
    p.drawText(rect(), Qt::AlignCenter, text());
}

SheetChip::SheetChip(const QString& text, const QFont& font, std::function<QColor()> color, QWidget* parent)
    : QWidget(parent), text_(text), font_(font), color_(std::move(color)) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SheetChip::setText(const QString& text) {
    if (text_ == text) return;
    text_ = text;
    updateGeometry();
    update();
}

// The colour doesn't affect the size, so a repaint is enough. Without a fill of its own the chip's
// background changes along with it.
void SheetChip::setColor(std::function<QColor()> color) {
    color_ = std::move(color);
    update();
}

void SheetChip::setFill(std::function<QColor()> fill) {
    fill_ = std::move(fill);
    update();
}

void SheetChip::setShape(int hPad, double radius) {
    hPad_ = hPad;
    radius_ = radius;
    updateGeometry();
    update();
}

QColor SheetChip::fill() const {
    if (fill_) return fill_();
    QColor c = color_();
    // This replaces the colour's own opacity instead of scaling it, so a half-transparent text
    // colour still gives a 16% fill.
    c.setAlphaF(0.16);
    return c;
}

QSize SheetChip::sizeHint() const {
    const QFontMetricsF fm(font_);
    // The text width is rounded up so that the last letter isn't cut: 23.4 pixels with a padding
    // of 6 gives 24 + 12 = 36.
    return QSize(int(std::ceil(fm.horizontalAdvance(text_))) + 2 * hPad_, int(std::ceil(fm.height())) + 4);
}

void SheetChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(KitPaint::continuousRect(QRectF(rect()), radius_), fill());
    p.setFont(font_);
    p.setPen(color_());
    p.drawText(rect(), Qt::AlignCenter, text_);
}

