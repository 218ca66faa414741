/*
 * Draws one menu row by hand from a stored text, font, colour and optional dot. setLine stores
 * these and asks for a new layout or only a repaint; sizeHint and paintEvent then read the same
 * state, so their offsets have to agree. Hover events only flip a flag that paintEvent turns into
 * highlight colours, and a left click closes the menu around the row.
 */
#include "app/status_menu_row.h"

#include "ui/kit/kit_fonts.h"

#include <QFontMetricsF>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {

// The dot before the text: "●" and two spaces of the 11-point font.
QFont dotFont() { return KitFont::font(11); }

// Shared by sizeHint and paintEvent, so the measured width and the drawn text start agree.
double dotAdvance() {
    const QFontMetricsF m(dotFont());
    return m.horizontalAdvance(QStringLiteral("\u25CF  "));
}

}  // namespace

StatusMenuRow::StatusMenuRow(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
    font_ = KitFont::font(13);
}

void StatusMenuRow::setLine(const QString& text, std::optional<QColor> dot, const QFont& font,
                            const QColor& color) {
    if (text == text_ && dot == dot_ && font == font_ && color == color_) return;
    // Only the text, the font and the presence of a dot change the size: a dot going from green to
    // red is repainted without a new layout.
    const bool resized = text != text_ || font != font_ || dot.has_value() != dot_.has_value();
    text_ = text;
    dot_ = dot;
    font_ = font;
    color_ = color;
    if (resized) updateGeometry();
    update();
}

QSize StatusMenuRow::sizeHint() const {
    const double width = textLeft + (dot_ ? dotAdvance() : 0) + KitFont::tabularWidth(font_, text_) + 24;
    // A font 15 high gives 23 and is raised to 24; one 17 high gives 25.
    const double height = std::max(QFontMetricsF(font_).height() + 8, 24.0);
    return {int(std::ceil(width)), int(std::ceil(height))};
}

void StatusMenuRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor textColor = color_;
    // A disabled row is not highlighted. The dot keeps its own colour either way.
    if (hovered_ && isEnabled()) {
        p.fillRect(rect(), palette().color(QPalette::Highlight));
        textColor = palette().color(QPalette::HighlightedText);
    }
    double x = textLeft;
    if (dot_) {
        p.setFont(dotFont());
        p.setPen(*dot_);
        p.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("\u25CF"));
        x += dotAdvance();
    }
    p.setFont(font_);
    p.setPen(textColor);
    KitFont::drawTabular(p, QRectF(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, text_);
}

void StatusMenuRow::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    update();
    QWidget::enterEvent(event);
}

void StatusMenuRow::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QWidget::leaveEvent(event);
}

void StatusMenuRow::mouseReleaseEvent(QMouseEvent* event) {
    // An information row has no command: choosing it only closes the menu.
    if (event->button() == Qt::LeftButton)
        for (QWidget* w = parentWidget(); w; w = w->parentWidget())
            if (auto* menu = qobject_cast<QMenu*>(w)) {
                menu->close();
                break;
            }
    event->accept();
}

StatusMenuRowAction::StatusMenuRowAction(QObject* parent) : QWidgetAction(parent), row_(new StatusMenuRow) {
    // The action takes ownership of the widget here, so row_ is not deleted separately.
    setDefaultWidget(row_);
}
