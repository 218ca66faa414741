/*
 * Two flat buttons, one a symbol and one a line of text, hand their action to PressStyle and add
 * only a size and a face, drawn in drawButton.
 */
#include "ui/calendar/symbol_button.h"

#include "foundation/theme.h"
#include "ui/kit/kit_fonts.h"
#include "ui/kit/symbols.h"

#include <QFontMetricsF>

#include <QPainter>

SymbolButton::SymbolButton(const QString& systemName, double pointSize, QSizeF frame,
                           std::function<QColor()> color, std::function<void()> action, QWidget* parent)
    : PressStyle(150, 4, parent), systemName_(systemName), pointSize_(pointSize), frame_(frame),
      color_(std::move(color)) {
    setAction(std::move(action));
    setFixedSize(frame.toSize());
    setCursor(Qt::PointingHandCursor);
}

QSize SymbolButton::sizeHint() const { return frame_.toSize(); }

void SymbolButton::drawButton(QPainter& p, const QRectF& frame) {
    // The colour is asked for on each draw, so a change shows at the next repaint; without a
    // colour function an invalid QColor is passed.
    Symbols::draw(p, frame, systemName_, pointSize_, color_ ? color_() : QColor(), true);
}

NegativeTextButton::NegativeTextButton(const QString& text, std::function<void()> action, QWidget* parent)
    : PressStyle(150, 4, parent), text_(text) {
    setAction(std::move(action));
    setCursor(Qt::PointingHandCursor);
}

QSize NegativeTextButton::sizeHint() const {
    // The width is cut to a whole number and the extra 4 covers the lost fraction: 52.7 gives 56.
    return {static_cast<int>(QFontMetricsF(KitFont::font(13)).horizontalAdvance(text_)) + 4, 24};
}

void NegativeTextButton::drawButton(QPainter& p, const QRectF& frame) {
    p.setFont(KitFont::font(13));
    p.setPen(Theme::negative());
    p.drawText(frame, Qt::AlignCenter, text_);
}
