/*
 * Sizes and paints a small text button on top of PressStyle, which supplies the hover progress.
 * Setters drop equal values, store new ones and call refresh(), and drawButton() derives its
 * colours from that state. sizeHint() and drawButton() share one font and one padding, so these
 * must change together.
 */
#include "ui/kit/header_button.h"

#include "foundation/theme.h"
#include "ui/kit/kit_fonts.h"
#include "ui/kit/kit_paint.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {
QFont headerFont() { return KitFont::font(11, QFont::Medium); }
}  // namespace

HeaderButton::HeaderButton(const QString& title, bool highlighted, std::function<void()> action,
                           QWidget* parent)
    : PressStyle(120, 4, parent), title_(title), highlighted_(highlighted) {
    setAction(std::move(action));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void HeaderButton::setTitle(const QString& title) {
    if (title_ == title) return;
    title_ = title;
    // The size policy is fixed and the hint depends on the title, so the layout must ask again.
    updateGeometry();
    refresh();
}

void HeaderButton::setHighlighted(bool highlighted) {
    if (highlighted_ == highlighted) return;
    highlighted_ = highlighted;
    refresh();
}

QSize HeaderButton::sizeHint() const {
    const QFontMetricsF fm(headerFont());
    // Padding is 8 on each side and 4 above and below, matching the inset in drawButton().
    // Rounding up keeps the text whole: 41.3 + 16 gives 58.
    return QSize(int(std::ceil(fm.horizontalAdvance(title_) + 16)), int(std::ceil(fm.height() + 8)));
}

QColor HeaderButton::textColor() const {
    if (highlighted_) return Theme::text();
    return KitPaint::mix(Theme::muted(), Theme::text(), hoverProgress());
}

QColor HeaderButton::fillColor() const {
    const QColor rest = highlighted_ ? Theme::chip() : QColor(0, 0, 0, 0);
    return KitPaint::mix(rest, Theme::chipHover(), hoverProgress());
}

void HeaderButton::drawButton(QPainter& p, const QRectF& frame) {
    p.fillPath(KitPaint::continuousRect(frame, 6), fillColor());
    p.setFont(headerFont());
    QColor c = textColor();
    // Only the text fades when disabled; the chip keeps its colour.
    if (!isEnabled()) c = KitPaint::faded(c, 0.5);
    p.setPen(c);
    p.drawText(frame.adjusted(8, 4, -8, -4), Qt::AlignCenter, title_);
}
