/*
 * Measures, fits and paints a single line of text. Width and height in the label's own font are
 * cached until remeasure(), and shown() caches the fitted text for one widget width. Fitting first
 * shrinks the font down to minScale_, then elides what still does not fit. Setters must clear the
 * caches their value feeds, because shown() itself checks only the width.
 */
#include "ui/kit/kit_label.h"

#include "foundation/names.h"
#include "foundation/theme.h"
#include "ui/kit/kit_fonts.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

KitLabel::KitLabel(const QString& text, QWidget* parent)
    : KitLabel(text, KitFont::font(13), &Theme::text, parent) {}

KitLabel::KitLabel(const QString& text, const QFont& font, std::function<QColor()> color,
                   QWidget* parent)
    : QWidget(parent), text_(text), font_(font), color_(std::move(color)) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Clicks and hover pass to the widget underneath, so a label inside a button does not block
    // it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void KitLabel::setText(const QString& text) {
    if (text_ == text) return;
    // Taken before the text changes. The height depends on the font alone, so the layout is
    // disturbed only when the width differs.
    const double before = naturalWidth();
    text_ = text;
    remeasure();
    if (naturalWidth() != before) updateGeometry();
    update();
}

void KitLabel::setTextFont(const QFont& font) {
    if (font == font_) return;
    font_ = font;
    remeasure();
    updateGeometry();
    update();
}

void KitLabel::remeasure() {
    natural_.reset();
    height_.reset();
    // A fresh Shown has width -1, which no widget has, so the next shown() lays out again.
    shown_ = Shown{};
}

void KitLabel::setColor(std::function<QColor()> color) {
    // Views set their labels' colours on every refresh: only a colour that shows differently
    // repaints (a change of appearance repaints every window anyway).
    const QColor before = this->color();
    color_ = std::move(color);
    if (this->color() != before) update();
}

// The colour is captured by value and so does not follow a change of theme.
void KitLabel::setFixedColor(const QColor& color) {
    setColor([color] { return color; });
}

QColor KitLabel::color() const { return color_ ? color_() : Theme::text(); }

void KitLabel::setElide(Qt::TextElideMode mode) {
    elide_ = mode;
    shown_ = Shown{};
    // The mode decides whether minimumSizeHint() may be 0, so the layout has to ask again.
    updateGeometry();
    update();
}

void KitLabel::setAlignment(Qt::Alignment align) {
    align_ = align;
    update();
}

void KitLabel::setMinimumScale(double scale) {
    minScale_ = std::clamp(scale, 0.1, 1.0);
    shown_ = Shown{};
    updateGeometry();
    update();
}

void KitLabel::setTabular(bool tabular) {
    tabular_ = tabular;
    remeasure();
    updateGeometry();
    update();
}

// Measures the string as it will be drawn, after Names::shown(), and with digit cells when
// tabular.
double KitLabel::naturalWidth(const QFont& f) const {
    const QString drawn = Names::shown(text_);
    if (tabular_) return KitFont::tabularWidth(f, drawn);
    return QFontMetricsF(f).horizontalAdvance(drawn);
}

double KitLabel::naturalWidth() const {
    if (!natural_) natural_ = naturalWidth(font_);
    return *natural_;
}

double KitLabel::lineHeight() const {
    if (!height_) height_ = QFontMetricsF(font_).height();
    return *height_;
}

QSize KitLabel::sizeHint() const {
    return QSize(int(std::ceil(naturalWidth())), int(std::ceil(lineHeight())));
}

// A label that can neither elide nor shrink demands its full width; otherwise it may be squeezed
// to nothing.
QSize KitLabel::minimumSizeHint() const {
    const int h = int(std::ceil(lineHeight()));
    if (elide_ == Qt::ElideNone && minScale_ >= 1.0) return QSize(sizeHint().width(), h);
    return QSize(0, h);
}

const KitLabel::Shown& KitLabel::shown() const {
    if (shown_.width == width()) return shown_;
    Shown s;
    s.width = width();
    const double natural = naturalWidth();
    // Natural width 200 in a width of 150 gives scale 0.75; in 100 it would give 0.5, but a
    // minimum of 0.7 holds it there and leaves the rest to eliding.
    if (natural > width() && minScale_ < 1.0 && natural > 0) s.scale = std::max(minScale_, double(width()) / natural);
    QFont f = font_;
    if (s.scale < 1.0) f.setPointSizeF(font_.pointSizeF() * s.scale);
    // Text does not narrow exactly in proportion to its size (glyph advances are rounded), so
    // step down until the text fits or the smallest size is reached.
    while (s.scale < 1.0 && s.scale > minScale_ && naturalWidth(f) > width() + 0.5) {
        // Steps of 0.02 end exactly at the minimum, for example 0.75, 0.73, 0.71, 0.7, so the loop
        // terminates.
        s.scale = std::max(minScale_, s.scale - 0.02);
        f.setPointSizeF(font_.pointSizeF() * s.scale);
    }
    const double w = s.scale < 1.0 ? naturalWidth(f) : natural;
    // One line: a control character in the text (a name from outside) is drawn as U+FFFD.
    const QString drawn = Names::shown(text_);
    // The half pixel of tolerance keeps rounding from shortening text that fits.
    s.text = w <= width() + 0.5 || elide_ == Qt::ElideNone ? drawn : QFontMetricsF(f).elidedText(drawn, elide_, width());
    s.font = f;
    // Without this, QStaticText could take text containing tags for rich text.
    s.laidOut.setTextFormat(Qt::PlainText);
    s.laidOut.setPerformanceHint(QStaticText::AggressiveCaching);
    s.laidOut.setText(s.text);
    // Shapes the text now, with the same font the painter is given in paintEvent().
    s.laidOut.prepare(QTransform(), f);
    shown_ = std::move(s);
    return shown_;
}

double KitLabel::shownScale() const { return shown().scale; }

QString KitLabel::shownText() const { return shown().text; }

void KitLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    const Shown& s = shown();
    p.setFont(s.font);
    p.setPen(color());
    if (tabular_) {
        // The prepared static text has natural digit widths, so tabular text is placed separately.
        KitFont::drawTabular(p, QRectF(rect()), int(align_), s.text);
        return;
    }
    // Placed as drawText places one line in the rectangle.
    const QFontMetricsF fm(s.font);
    const double w = s.laidOut.size().width();
    double x = 0;
    if (align_ & Qt::AlignRight) x = width() - w;
    else if (align_ & Qt::AlignHCenter) x = (width() - w) / 2;
    double y = 0;
    const double h = fm.ascent() + fm.descent();
    if (align_ & Qt::AlignBottom) y = height() - h;
    else if (align_ & Qt::AlignVCenter) y = (height() - h) / 2;
    // drawStaticText() takes the top left corner, not the baseline, so y needs no ascent added.
    p.drawStaticText(QPointF(x, y), s.laidOut);
}
