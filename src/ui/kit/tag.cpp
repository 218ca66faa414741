#include "ui/kit/tag.h"

#include "foundation/theme.h"
#include "ui/kit/kit_fonts.h"
#include "ui/kit/kit_paint.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

Tag::Tag(const QString& text, std::optional<QColor> color, QWidget* parent)
    : QWidget(parent), text_(text), color_(color) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void Tag::setText(const QString& text) {
    if (text_ == text) return;
    text_ = text;
    updateGeometry();
    update();
}

void Tag::setColor(std::optional<QColor> color) {
    color_ = color;
    updateGeometry();
    update();
}

QFont Tag::textFont() const { return KitFont::font(11, color_ ? QFont::Bold : QFont::Normal); }

QColor Tag::textColor() const {
    // A light colour on its own faint tint does not read in the light appearance (nor the accent
    // blue in the dark one): such a text is deepened or lightened as far as it needs.
    return color_ ? KitPaint::readableOn(*color_, fillColor()) : Theme::muted();
}

QColor Tag::fillColor() const { return color_ ? KitPaint::faded(*color_, 0.14) : Theme::chip(); }

QSize Tag::sizeHint() const {
    const QFontMetricsF fm(textFont());
    return QSize(int(std::ceil(fm.horizontalAdvance(text_) + 14)), int(std::ceil(fm.height() + 4)));
}

void Tag::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    p.fillPath(KitPaint::continuousRect(r, 6), fillColor());
    p.setFont(textFont());
    p.setPen(textColor());
    p.drawText(r.adjusted(7, 2, -7, -2), Qt::AlignCenter, text_);
}
