#include "ui/calendar/symbol_button.h"

#include "ui/kit/symbols.h"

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
    Symbols::draw(p, frame, systemName_, pointSize_, color_ ? color_() : QColor(), true);
}
