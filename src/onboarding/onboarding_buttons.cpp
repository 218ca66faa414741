#include "onboarding/onboarding_buttons.h"

#include "foundation/theme.h"
#include "ui/kit/kit_fonts.h"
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

TourGradientButton::TourGradientButton(const QString& title, std::function<void()> action, QWidget* parent)
    : PressStyle(150, 0, parent), title_(title) {
    setAction(std::move(action));
    setFixedHeight(38);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void TourGradientButton::drawButton(QPainter& p, const QRectF& frame) {
    QLinearGradient fill(frame.topLeft(), frame.bottomLeft());
    fill.setColorAt(0, QColor::fromRgbF(0.36f, 0.56f, 1.0f));
    fill.setColorAt(1, Theme::pause());
    QPainterPath path;
    path.addRoundedRect(frame, 9, 9);
    p.fillPath(path, fill);
    p.setFont(KitFont::font(13.5, QFont::Bold));
    p.setPen(Qt::white);
    p.drawText(frame, Qt::AlignCenter, title_);
}
