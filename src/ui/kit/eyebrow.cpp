/*
 * Paints one upper-cased line and ends it with an ellipsis where the widget is too narrow.
 * sizeHint measures the same upper-cased text and font that paintEvent draws.
 */
#include "ui/kit/eyebrow.h"

#include "foundation/theme.h"
#include "ui/kit/kit_fonts.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

Eyebrow::Eyebrow(const QString& text, QWidget* parent) : QWidget(parent), text_(text) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void Eyebrow::setText(const QString& text) {
    if (text_ == text) return;
    text_ = text;
    // The wanted width follows the text, so the layout has to be told, not just the painter.
    updateGeometry();
    update();
}

QFont Eyebrow::eyebrowFont() {
    return KitFont::tracked(10, QFont::DemiBold, KitFont::Design::monospaced, 1.2);
}

QSize Eyebrow::sizeHint() const {
    const QFontMetricsF fm(eyebrowFont());
    return QSize(int(std::ceil(fm.horizontalAdvance(shownText()))), int(std::ceil(fm.height())));
}

// Zero width lets a layout squeeze the heading, while its height is kept.
QSize Eyebrow::minimumSizeHint() const { return QSize(0, sizeHint().height()); }

void Eyebrow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setFont(eyebrowFont());
    p.setPen(Theme::dim());
    const QString shown = QFontMetricsF(p.font()).elidedText(shownText(), Qt::ElideRight, width());
    p.drawText(QRectF(rect()), Qt::AlignLeft | Qt::AlignVCenter, shown);
}
