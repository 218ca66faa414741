/*
 * Draws round buttons whose hover progress drives scale, shadow and halo together. RoundButton
 * does the painting and asks its subclass for the colour and symbol at each paint, so a state
 * change needs a repaint rather than stored artwork. PauseButton switches symbol and tooltip with
 * its paused state, while DoneButton switches symbol under the mouse.
 */
#include "ui/kit/pause_button.h"

#include "foundation/theme.h"
#include "ui/kit/kit_paint.h"
#include "ui/kit/shadow_layer.h"
#include "ui/kit/symbols.h"

#include <QPainter>

#include <cmath>

// The second argument adds up the farthest drawing at full hover: the shadow's reach at blur 12
// plus its offset of 7, both enlarged by 1.08, then half of the circle's 8% growth, then 1 spare.
// It has to follow the maxima in the functions below if they change.
RoundButton::RoundButton(double size, QWidget* parent)
    : PressStyle(180, (Shadow::reach(12) + 7) * 1.08 + 0.04 * size + 1, parent), size_(size) {
    setFixedSize(int(std::lround(size)), int(std::lround(size)));
}

QSize RoundButton::sizeHint() const { return QSize(int(std::lround(size_)), int(std::lround(size_))); }

// These run linearly from rest to full hover; halfway, the scale is 1.04, shadow opacity 0.51,
// blur 9.5, offset 5.5 and halo opacity 0.09.
double RoundButton::hoverScale() const { return 1.0 + 0.08 * hoverProgress(); }
double RoundButton::shadowOpacity() const { return 0.42 + (0.6 - 0.42) * hoverProgress(); }
double RoundButton::shadowBlur() const { return 7.0 + 5.0 * hoverProgress(); }
double RoundButton::shadowOffset() const { return 4.0 + 3.0 * hoverProgress(); }
double RoundButton::haloOpacity() const { return 0.18 * hoverProgress(); }

void RoundButton::drawButton(QPainter& p, const QRectF& frame) {
    const double s = hoverScale();
    // Moving the centre to the origin and back makes the button grow evenly around it; shadow,
    // halo and symbol scale along.
    p.translate(frame.center());
    p.scale(s, s);
    p.translate(-frame.center());
    const QRectF circle(frame.center().x() - size_ / 2, frame.center().y() - size_ / 2, size_, size_);
    const QColor c = color();
    if (haloOpacity() > 0) {
        p.setPen(Qt::NoPen);
        p.setBrush(KitPaint::faded(c, haloOpacity()));
        p.drawEllipse(circle.adjusted(-6, -6, 6, 6));
    }
    const double t = hoverProgress();
    Shadow::paint(p, circle, size_ / 2, shadowBlur(), QPointF(0, shadowOffset()),
                  KitPaint::faded(c, shadowOpacity()), t != 0 && t != 1);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(circle);
    Symbols::draw(p, circle.translated(symbolShift(), 0), symbol(), size_ * symbolScale(),
                  isEnabled() ? QColor(Qt::white) : QColor(255, 255, 255, 140), true);
}

PauseButton::PauseButton(bool paused, double size, std::optional<QString> help,
                         std::function<void()> action, QWidget* parent)
    : RoundButton(size, parent), paused_(paused), help_(std::move(help)) {
    setAction(std::move(action));
    updateTip();
}

void PauseButton::setPaused(bool paused) {
    if (paused_ == paused) return;
    paused_ = paused;
    updateTip();
    refresh();
}

void PauseButton::setHelp(std::optional<QString> help) {
    help_ = std::move(help);
    updateTip();
}

// A given help text wins over the paused state's own; setting it to none brings the state's text
// back.
QString PauseButton::helpText() const {
    if (help_) return *help_;
    return paused_ ? QStringLiteral("Resume (or just click back into DaVinci Resolve)")
                   : QStringLiteral("Pause the timer");
}

void PauseButton::updateTip() {
    const QString tip = helpText();
    if (toolTip() != tip) setToolTip(tip);
}

QString PauseButton::symbol() const {
    return paused_ ? QStringLiteral("play.fill") : QStringLiteral("pause.fill");
}

QColor PauseButton::color() const { return Theme::pause(); }

double PauseButton::symbolShift() const { return paused_ ? size_ * 0.03 : 0.0; }

DoneButton::DoneButton(double size, std::function<void()> action, QWidget* parent)
    : RoundButton(size, parent) {
    setAction(std::move(action));
    setToolTip(QStringLiteral("Click to reopen"));
}

QString DoneButton::symbol() const {
    return hovering() ? QStringLiteral("arrow.counterclockwise") : QStringLiteral("checkmark");
}

QColor DoneButton::color() const { return Theme::positive(); }
