#include "ui/kit/kit_label.h"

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
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void KitLabel::setText(const QString& text) {
    if (text_ == text) return;
    const double before = naturalWidth(font_);
    text_ = text;
    if (naturalWidth(font_) != before) updateGeometry();
    update();
}

void KitLabel::setTextFont(const QFont& font) {
    font_ = font;
    updateGeometry();
    update();
}

void KitLabel::setColor(std::function<QColor()> color) {
    color_ = std::move(color);
    update();
}

void KitLabel::setFixedColor(const QColor& color) {
    setColor([color] { return color; });
}

QColor KitLabel::color() const { return color_ ? color_() : Theme::text(); }

void KitLabel::setElide(Qt::TextElideMode mode) {
    elide_ = mode;
    updateGeometry();
    update();
}

void KitLabel::setAlignment(Qt::Alignment align) {
    align_ = align;
    update();
}

void KitLabel::setMinimumScale(double scale) {
    minScale_ = std::clamp(scale, 0.1, 1.0);
    updateGeometry();
    update();
}

void KitLabel::setTabular(bool tabular) {
    tabular_ = tabular;
    updateGeometry();
    update();
}

double KitLabel::naturalWidth(const QFont& f) const {
    if (tabular_) return KitFont::tabularWidth(f, text_);
    return QFontMetricsF(f).horizontalAdvance(text_);
}

QSize KitLabel::sizeHint() const {
    return QSize(int(std::ceil(naturalWidth(font_))), int(std::ceil(QFontMetricsF(font_).height())));
}

QSize KitLabel::minimumSizeHint() const {
    const int h = int(std::ceil(QFontMetricsF(font_).height()));
    if (elide_ == Qt::ElideNone && minScale_ >= 1.0) return QSize(sizeHint().width(), h);
    return QSize(0, h);
}

double KitLabel::shownScale() const {
    const double w = naturalWidth(font_);
    if (w <= width() || minScale_ >= 1.0 || w <= 0) return 1.0;
    // Text does not narrow exactly in proportion to its size (glyph advances are rounded), so
    // step down until the text fits or the smallest size is reached.
    double scale = std::max(minScale_, double(width()) / w);
    QFont f = font_;
    while (scale > minScale_) {
        f.setPointSizeF(font_.pointSizeF() * scale);
        if (naturalWidth(f) <= width() + 0.5) break;
        scale = std::max(minScale_, scale - 0.02);
    }
    return scale;
}

QString KitLabel::shownText() const {
    QFont f = font_;
    const double scale = shownScale();
    if (scale < 1.0) f.setPointSizeF(font_.pointSizeF() * scale);
    const double w = naturalWidth(f);
    if (w <= width() + 0.5 || elide_ == Qt::ElideNone) return text_;
    return QFontMetricsF(f).elidedText(text_, elide_, width());
}

void KitLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont f = font_;
    const double scale = shownScale();
    if (scale < 1.0) f.setPointSizeF(font_.pointSizeF() * scale);
    p.setFont(f);
    p.setPen(color());
    const QString shown = shownText();
    if (tabular_) {
        KitFont::drawTabular(p, QRectF(rect()), int(align_), shown);
    } else {
        p.drawText(QRectF(rect()), int(align_), shown);
    }
}
