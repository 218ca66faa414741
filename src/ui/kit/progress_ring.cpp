/*
 * Draws a ring whose arc, colour and glow each ease towards a target. The setters store the new
 * target and start an AnimatedValue, whose steps refresh the layer; draw() then blends the stored
 * start and end values by the current progress. The glow goes down first, then the track, then the
 * arc. The ring also owns an optional centre widget and places it by hand, without a layout.
 */
#include "ui/kit/progress_ring.h"

#include "foundation/theme.h"
#include "ui/kit/kit_anim.h"
#include "ui/kit/kit_paint.h"
#include "ui/kit/shadow_layer.h"

#include <QEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

ProgressRing::ProgressRing(double fraction, QColor color, double size, double lineWidth,
                           QWidget* content, QWidget* parent)
    : QWidget(parent), fraction_(fraction), color_(color), fromColor_(color), size_(size),
      lineWidth_(lineWidth) {
    setFixedSize(int(std::lround(size)), int(std::lround(size)));
    // The arc starts at its final place and both mixes at 1, so a new ring shows its values
    // without animating in.
    end_ = new AnimatedValue(this, arcEnd(fraction));
    colorMix_ = new AnimatedValue(this, 1.0);
    glowMix_ = new AnimatedValue(this, 1.0);
    // Room around the square for the half of the stroke outside it and for a glow.
    layer_ = new ShadowLayer(this, lineWidth + 1 + Shadow::reach(6), [this](QPainter& p) { draw(p); });
    glowMix_->onChange = [this] { layer_->refresh(); };
    end_->onChange = [this] { layer_->refresh(); };
    colorMix_->onChange = [this] { layer_->refresh(); };
    setContent(content);
}

double ProgressRing::arcEnd(double fraction) {
    if (!std::isfinite(fraction) || fraction < 0) return 0.0;
    return std::min(fraction, 1.0);
}

void ProgressRing::setFraction(double fraction) {
    // NaN never equals itself, so without the second test a repeated NaN would count as a change
    // each time.
    if (fraction == fraction_ || (std::isnan(fraction) && std::isnan(fraction_))) return;
    fraction_ = fraction;
    // A step too small to see along the circle (a live budget grows by a hair every second)
    // lands at once: easing it would repaint the ring sixty times a second for nothing.
    const double target = arcEnd(fraction);
    // The share of the circle times its circumference: on a ring of size 40, a change of 0.005
    // moves the end about 0.63 points and lands at once.
    const double step = std::abs(target - end_->value()) * M_PI * size_;
    if (!end_->running() && step < 1.0) {
        end_->setValue(target);
        return;
    }
    end_->animateTo(target, 600, KitEasing::easeInOut());
}

void ProgressRing::setColor(QColor color) {
    if (color == color_) return;
    // Take the colour on screen before color_ is replaced; a change made in mid-fade then carries
    // on from there without a jump.
    fromColor_ = shownColor();
    color_ = color;
    colorMix_->setValue(0.0);
    colorMix_->animateTo(1.0, 400, KitEasing::easeInOut());
}

void ProgressRing::setGlow(QColor glow, double radius) {
    if (glow == glow_ && radius == glowRadius_) return;
    // As with the colour, the blend shown now becomes the start, so it must be computed before
    // glow_ is overwritten.
    glowFrom_ = KitPaint::mix(glowFrom_, glow_, glowMix_->value());
    glow_ = glow;
    // The layer's overhang was sized for a glow of radius 6, so a larger one would not fit.
    glowRadius_ = std::clamp(radius, 0.0, 6.0);
    glowMix_->setValue(0.0);
    glowMix_->animateTo(1.0, 400, KitEasing::easeInOut());
}

void ProgressRing::setContent(QWidget* content) {
    if (content_ == content) return;
    // The ring owns its content: replacing it, or passing null, deletes the old widget once
    // control returns to the event loop.
    if (content_) content_->deleteLater();
    content_ = content;
    if (content_) {
        content_->setParent(this);
        // setParent() hides a widget, so it has to be shown again.
        content_->show();
        placeContent();
    }
}

double ProgressRing::shownEnd() const { return end_->value(); }

QColor ProgressRing::shownColor() const { return KitPaint::mix(fromColor_, color_, colorMix_->value()); }

QSize ProgressRing::sizeHint() const { return QSize(int(std::lround(size_)), int(std::lround(size_))); }

void ProgressRing::placeContent() {
    if (!content_) return;
    QSize s = content_->sizeHint();
    // A plain widget without a layout has no valid size hint; its current size serves instead.
    if (!s.isValid()) s = content_->size();
    // The ring's own size is applied last, so it wins even over the content's minimum.
    s = s.expandedTo(content_->minimumSize()).boundedTo(content_->maximumSize()).boundedTo(size());
    content_->setGeometry(QRect(QPoint((width() - s.width()) / 2, (height() - s.height()) / 2), s));
}

void ProgressRing::resizeEvent(QResizeEvent*) { placeContent(); }

bool ProgressRing::event(QEvent* e) {
    // Arrives when the content's size hint changes; with no layout in the ring, the content must
    // be centred again here.
    if (e->type() == QEvent::LayoutRequest) placeContent();
    return QWidget::event(e);
}

void ProgressRing::draw(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF sq(0, 0, size_, size_);
    p.setBrush(Qt::NoBrush);
    const QColor glow = KitPaint::mix(glowFrom_, glow_, glowMix_->value());
    if (glow.alpha() > 0 && glowRadius_ > 0) {
        // The ring's shadow: its outer disc, blurred, under the strokes.
        const double h = lineWidth_ / 2.0;
        // The stroke straddles the circle, so size 40 with a line of 6 gives a disc 46 wide.
        const QRectF disc = sq.adjusted(-h, -h, h, h);
        Shadow::paint(p, disc, disc.width() / 2.0, glowRadius_, QPointF(0, 0), glow);
    }
    p.setPen(QPen(Theme::raised(), lineWidth_, Qt::SolidLine, Qt::FlatCap));
    p.drawEllipse(sq);
    // An end of 0.25 gives a span of -1440 sixteenths, a quarter turn clockwise. Zero is skipped,
    // as round caps would still leave a dot.
    const double e = shownEnd();
    if (e > 0) {
        p.setPen(QPen(shownColor(), lineWidth_, Qt::SolidLine, Qt::RoundCap));
        // Qt angles run counter-clockwise from three o'clock in 1/16 degree.
        p.drawArc(sq, 90 * 16, -int(std::lround(e * 360.0 * 16)));
    }
}

void ProgressRing::paintEvent(QPaintEvent*) {
    if (layer_->active()) return;
    QPainter p(this);
    draw(p);
}
