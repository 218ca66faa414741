/*
 * Draws a small rounded label with an optional icon, either as a widget or straight onto another
 * painter. The widget's fields are gathered by look() into a plain value, and the static size()
 * and paint() work from that alone, so both uses give the same pill. Each setter ignores an equal
 * value and otherwise ends in changedLook(), which renews the accessible name, the layout and the
 * picture.
 */
#include "ui/kit/billing_pill.h"

#include "ui/kit/kit_fonts.h"
#include "ui/kit/kit_paint.h"
#include "ui/kit/symbols.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {

constexpr double kGap = 4.0;

double iconSize(bool small) { return small ? 7.0 : 9.0; }
double textSize(bool small) { return small ? 8.5 : 10.0; }
double pillPadding(bool small) { return small ? 6.0 : 8.0; }
double pillHeight(bool small) { return small ? 17.0 : 20.0; }
double pillRadius(bool small) { return small ? 5.0 : 6.0; }

QFont textFont(bool small) {
    return KitFont::tracked(textSize(small), QFont::Bold, KitFont::Design::standard, 0.5);
}

}  // namespace

BillingPill::BillingPill(BillingStep step, std::optional<QString> text, bool solid, bool small,
                         bool showIcon, QWidget* parent)
    : QWidget(parent),
      step_(step),
      text_(std::move(text)),
      solid_(solid),
      small_(small),
      showIcon_(showIcon) {
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    changedLook();
}

void BillingPill::setStep(BillingStep step) {
    if (step_ == step) return;
    step_ = step;
    changedLook();
}

void BillingPill::setText(const std::optional<QString>& text) {
    if (text_ == text) return;
    text_ = text;
    changedLook();
}

void BillingPill::setSolid(bool solid) {
    if (solid_ == solid) return;
    solid_ = solid;
    changedLook();
}

void BillingPill::setSmall(bool small) {
    if (small_ == small) return;
    small_ = small;
    changedLook();
}

void BillingPill::setShowIcon(bool showIcon) {
    if (showIcon_ == showIcon) return;
    showIcon_ = showIcon;
    changedLook();
}

// Without a text of its own the pill shows the step's label; an empty text counts as set and shows
// no words. Upper case is applied here and not in look(), so callers of the static functions pass
// the text as it should appear.
QString BillingPill::shownText() const { return text_.value_or(label(step_)).toUpper(); }

void BillingPill::changedLook() {
    setAccessibleName(shownText());
    updateGeometry();
    update();
}

// Rounded up so the widget is not narrower than the pill; paint() centres the pill in the
// remainder.
QSize BillingPill::sizeHint() const {
    const QSizeF s = size(look(step_, shownText(), solid_, small_, showIcon_));
    return {int(std::ceil(s.width())), int(std::ceil(s.height()))};
}

BillingPill::Look BillingPill::look(BillingStep step, const QString& text, bool solid, bool small,
                                    bool showIcon) {
    return Look{step, text, solid, small, showIcon};
}

// The small form with an icon is 12 plus the text, the icon box and a gap of 4 wide, and 17 high.
// The fonts are loaded first because the width depends on their metrics.
QSizeF BillingPill::size(const Look& look) {
    KitFont::ensureLoaded();
    double width = 2 * pillPadding(look.small);
    width += QFontMetricsF(textFont(look.small)).horizontalAdvance(look.text);
    if (look.showIcon) width += Symbols::boxSize(iconSize(look.small)) + kGap;
    return {width, pillHeight(look.small)};
}

BillingPill::Colors BillingPill::colors(BillingStep step, bool solid) {
    const QColor tint = color(step);
    if (solid) {
        // White does not read on the bright step colours: those carry a deep shade of their own.
        const QColor white(Qt::white);
        const QColor content = KitPaint::contrastRatio(white, tint) >= KitPaint::textContrast
                                   ? white
                                   : KitPaint::contrasting(tint, tint, KitPaint::textContrast);
        return {tint, content, QColor(0, 0, 0, 0)};
    }
    // The text colour is fitted to the faint fill it stands on, not to the full tint.
    const QColor fill = KitPaint::faded(tint, 0.12);
    return {fill, KitPaint::readableOn(KitPaint::faded(tint, 0.8), fill), KitPaint::faded(tint, 0.3)};
}

// The pill keeps its own size and is centred in rect, neither stretched nor shrunk: 20 high in a
// rect from 0 to 30, it runs from 5 to 25. In a smaller rect it sticks out evenly on both sides.
void BillingPill::paint(QPainter& p, const QRectF& rect, const Look& look) {
    KitFont::ensureLoaded();
    const QSizeF s = size(look);
    const QRectF frame(rect.center().x() - s.width() / 2.0, rect.center().y() - s.height() / 2.0,
                       s.width(), s.height());
    const Colors c = colors(look.step, look.solid);

    // The painter may belong to a caller, so its hint, font and pen are put back at the end.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = KitPaint::continuousRect(frame, pillRadius(look.small));
    p.fillPath(shape, c.fill);
    if (!look.solid) KitPaint::strokeInside(p, frame, pillRadius(look.small), c.border, 1.0);

    // x moves from left to right in the same steps that size() adds up; a change to one must be
    // made in the other.
    double x = frame.left() + pillPadding(look.small);
    if (look.showIcon) {
        const double box = Symbols::boxSize(iconSize(look.small));
        Symbols::draw(p, QRectF(x, frame.top(), box, frame.height()), icon(look.step),
                      iconSize(look.small), c.content, true);
        x += box + kGap;
    }
    p.setFont(textFont(look.small));
    p.setPen(c.content);
    // What is left between x and the right padding is the measured text width; the extra 1 gives
    // room for rounding.
    p.drawText(QRectF(x, frame.top(), frame.right() - pillPadding(look.small) - x + 1, frame.height()),
               Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, look.text);
    p.restore();
}

void BillingPill::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paint(p, QRectF(rect()), look(step_, shownText(), solid_, small_, showIcon_));
}
