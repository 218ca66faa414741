/*
 * Implements two buttons on top of PressStyle, to which both hand their action; what they add is
 * their size and their drawing. The text button measures its title and optional icon and stays at
 * that size, while the gradient button has a fixed height and stretches in width. Theme colours
 * are read during drawing, so a repaint picks up the current ones.
 */
#include "onboarding/onboarding_buttons.h"

#include "foundation/theme.h"
#include "ui/kit/kit_fonts.h"
#include "ui/kit/shadow_layer.h"
#include "ui/kit/symbols.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

PlainTextButton::PlainTextButton(const QString& title, const QFont& font, std::function<QColor()> color,
                                 std::function<void()> action, QString symbol, double symbolSize,
                                 double spacing, QWidget* parent)
    : PressStyle(150, 0, parent),
      title_(title),
      font_(font),
      color_(std::move(color)),
      symbol_(std::move(symbol)),
      symbolSize_(symbolSize),
      spacing_(spacing) {
    setAction(std::move(action));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// The width is the text plus, with an icon, its box and the spacing. Fractions are rounded up so
// the text isn't cut, and 2 is added for a margin of 1 on each side: a text 61.4 wide without icon
// gives 62 + 2 = 64.
QSize PlainTextButton::sizeHint() const {
    const QFontMetricsF fm(font_);
    double w = fm.horizontalAdvance(title_);
    const bool icon = !symbol_.isEmpty() || glyph_;
    if (icon) w += Symbols::boxSize(symbolSize_) + spacing_;
    const double h = std::max(fm.height(), icon ? Symbols::boxSize(symbolSize_) : 0.0);
    return QSize(int(std::ceil(w)) + 2, int(std::ceil(h)) + 2);
}

void PlainTextButton::drawButton(QPainter& p, const QRectF& frame) {
    const QColor c = color_();
    double x = frame.left() + 1;
    // The same condition as in sizeHint(), so the room reserved there is the room used here. A
    // glyph wins over a symbol name when both are set.
    if (!symbol_.isEmpty() || glyph_) {
        const double box = Symbols::boxSize(symbolSize_);
        const QRectF r(x, frame.center().y() - box / 2, box, box);
        if (glyph_) {
            p.setFont(Symbols::font(symbolSize_));
            p.setPen(c);
            p.drawText(r, Qt::AlignCenter, QString(QChar(glyph_)));
        } else {
            Symbols::draw(p, r, symbol_, symbolSize_, c, true);
        }
        x += box + spacing_;
    }
    p.setFont(font_);
    p.setPen(c);
    p.drawText(QRectF(x, frame.top(), frame.right() - x, frame.height()), Qt::AlignLeft | Qt::AlignVCenter,
               title_);
}

// Uses the defaults of Look: 38 high, radius 9, font size 13.5 and no glow.
TourGradientButton::TourGradientButton(const QString& title, std::function<void()> action, QWidget* parent)
    : TourGradientButton(title, std::move(action), Look{}, parent) {}

TourGradientButton::TourGradientButton(const QString& title, std::function<void()> action, Look look,
                                       QWidget* parent)
    : PressStyle(150, look.glow ? 24 : 0, parent), title_(title), look_(look) {
    setAction(std::move(action));
    setFixedHeight(look_.height);
    // The width may grow with the layout, so the 320 in sizeHint() is only a preferred width.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void TourGradientButton::drawButton(QPainter& p, const QRectF& frame) {
    // The glow is painted first, so the gradient covers its middle and only the soft edge, shifted
    // 4 down, stays visible.
    if (look_.glow) {
        QColor glow = Theme::pause();
        glow.setAlphaF(0.4f);
        Shadow::paint(p, frame, look_.radius, 10, QPointF(0, 4), glow);
    }
    QLinearGradient fill(frame.topLeft(), frame.bottomLeft());
    fill.setColorAt(0, QColor::fromRgbF(0.36f, 0.56f, 1.0f));
    fill.setColorAt(1, Theme::pause());
    QPainterPath path;
    path.addRoundedRect(frame, look_.radius, look_.radius);
    p.fillPath(path, fill);
    p.setFont(KitFont::font(look_.fontSize, QFont::Bold));
    p.setPen(Qt::white);
    p.drawText(frame, Qt::AlignCenter, title_);
}
