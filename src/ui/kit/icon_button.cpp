/*
 * Paints a square symbol button that grows, glows and gains a border as the pointer rests on it.
 * The setters store state and refresh, and symbolColor() and fillColor() turn that state and the
 * hover progress into colours for drawButton(). The widget's size is fixed at construction, so no
 * setter touches the layout.
 */
#include "ui/kit/icon_button.h"

#include "foundation/theme.h"
#include "ui/kit/kit_paint.h"
#include "ui/kit/shadow_layer.h"
#include "ui/kit/symbols.h"

#include <QPainter>

IconButton::IconButton(const QString& systemName, const QString& help, double size,
                       double iconSize, bool filled, bool active, std::optional<QColor> tint,
                       std::function<void()> action, QWidget* parent)
    : PressStyle(150, Shadow::reach(9) + 0.04 * size + 1, parent),
      systemName_(systemName),
      size_(size),
      iconSize_(iconSize),
      filled_(filled),
      active_(active),
      tint_(tint) {
    setFixedSize(QSize(int(std::lround(size)), int(std::lround(size))));
    setToolTip(help);
    setAction(std::move(action));
}

void IconButton::setSystemName(const QString& name) {
    if (systemName_ == name) return;
    systemName_ = name;
    refresh();
}
void IconButton::setHelp(const QString& help) {
    if (toolTip() != help) setToolTip(help);
}
void IconButton::setActive(bool active) {
    if (active_ == active) return;
    active_ = active;
    refresh();
}
void IconButton::setFilled(bool filled) {
    if (filled_ == filled) return;
    filled_ = filled;
    refresh();
}
// An empty tint returns the symbol to its hover-driven colour.
void IconButton::setTint(std::optional<QColor> tint) {
    tint_ = tint;
    refresh();
}

QSize IconButton::sizeHint() const { return QSize(int(std::lround(size_)), int(std::lround(size_))); }

// Active wins over the tint, and both ignore hover; only a plain symbol brightens under the
// pointer.
QColor IconButton::symbolColor() const {
    if (active_) return Theme::pause();
    if (tint_) return *tint_;
    return KitPaint::mix(Theme::muted(), Theme::text(), hoverProgress());
}

QColor IconButton::fillColor() const {
    QColor rest(0, 0, 0, 0);
    if (active_) {
        rest = KitPaint::faded(Theme::pause(), 0.15);
    } else if (filled_) {
        rest = Theme::chip();
    }
    return KitPaint::mix(rest, Theme::chipHover(), hoverProgress());
}

void IconButton::drawButton(QPainter& p, const QRectF& frame) {
    const double t = hoverProgress();
    const double s = 1.0 + 0.08 * t;
    // Moving the origin to the centre and back makes the square grow evenly; scaling alone would
    // push it away from the top left.
    p.translate(frame.center());
    p.scale(s, s);
    p.translate(-frame.center());
    const QRectF sq(frame.center().x() - size_ / 2, frame.center().y() - size_ / 2, size_, size_);
    // Painted back to front: glow, fill, border, symbol. At rest the glow and border are skipped.
    if (t > 0) Shadow::paint(p, sq, 8, 9, QPointF(0, 0), KitPaint::faded(Theme::glow(), t));
    p.fillPath(KitPaint::continuousRect(sq, 8), fillColor());
    if (t > 0) KitPaint::strokeCentred(p, sq, 8, KitPaint::faded(Theme::borderHover(), t), 1.0);
    QColor c = symbolColor();
    if (!isEnabled()) c = KitPaint::faded(c, 0.5);
    Symbols::draw(p, sq, systemName_, iconSize_, c, false);
}
