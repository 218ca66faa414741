#include "ui/kit/pulse_dot.h"

#include "ui/kit/animations.h"
#include "ui/kit/kit_anim.h"
#include "ui/kit/kit_paint.h"
#include "ui/kit/shadow_layer.h"

#include <QEvent>
#include <QPainter>
#include <QTimer>

#include <chrono>
#include <cmath>

namespace {

qint64 steadyMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

PulseDot::PulseDot(QColor color, bool active, double size, QWidget* parent)
    : QWidget(parent), color_(color), active_(active), size_(size) {
    setFixedSize(int(std::lround(size)), int(std::lround(size)));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    layer_ = new ShadowLayer(this, size * 0.7 + 2, [this](QPainter& p) { draw(p); });
}

void PulseDot::setActive(bool active) {
    if (active_ == active) return;
    active_ = active;
    updateRunning();
    layer_->refresh();
}

void PulseDot::setColor(QColor color) {
    if (color_ == color) return;
    color_ = color;
    layer_->refresh();
}

QSize PulseDot::sizeHint() const { return QSize(int(std::lround(size_)), int(std::lround(size_))); }

double PulseDot::phase() const { return pulse_ ? phase_ : 0.0; }
double PulseDot::ringScale() const { return 1.0 + 1.4 * phase(); }
double PulseDot::ringOpacity() const { return 0.8 * (1.0 - phase()); }
bool PulseDot::ringRunning() const { return timer_ && timer_->isActive(); }

double PulseDot::phaseAt(qint64 ms) {
    static const QEasingCurve curve = KitEasing::easeOut();
    const qint64 t = ((ms % periodMs) + periodMs) % periodMs;
    return curve.valueForProgress(double(t) / periodMs);
}

std::pair<int, int> PulseDot::ringLook() const {
    if (!active_) return {0, 0};
    // The ring's alpha in steps of two levels, and its diameter in quarter device pixels;
    // a ring gone clear looks the same at any size.
    const int alpha = int(std::lround(ringOpacity() * color_.alphaF() * 255 / 2));
    if (alpha == 0) return {0, 0};
    return {alpha, int(std::lround(size_ * ringScale() * devicePixelRatioF() * 4))};
}

bool PulseDot::advanceTo(qint64 ms) {
    phase_ = phaseAt(ms);
    const std::pair<int, int> look = ringLook();
    if (look == drawnLook_) return false;
    drawnLook_ = look;
    // Only where the ring was and is now: the rest of the dot's area stays as it is.
    const QRect ring = ringArea();
    if (layer_->active()) {
        layer_->update(ring.united(drawnRing_));
    } else {
        layer_->refresh();
    }
    drawnRing_ = ring;
    return true;
}

void PulseDot::frame() { advanceTo(steadyMs() - startedAt_); }

void PulseDot::showEvent(QShowEvent*) {
    watchWindow();
    if (!pulse_) {
        pulse_ = true;
        // Without animations the ring rests at its end state: grown and fully faded.
        phase_ = Animations::enabled() ? 0.0 : 1.0;
    }
    updateRunning();
}

void PulseDot::hideEvent(QHideEvent*) { updateRunning(); }

// A minimised window keeps its widgets visible: the dot follows its window's state.
void PulseDot::watchWindow() {
    QWidget* w = window();
    if (w == window_) return;
    if (window_) window_->removeEventFilter(this);
    window_ = w;
    if (w && w != this) w->installEventFilter(this);
}

bool PulseDot::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_ && event->type() == QEvent::WindowStateChange) updateRunning();
    return QWidget::eventFilter(watched, event);
}

void PulseDot::updateRunning() {
    const bool minimised = window() && window()->isMinimized();
    const bool run = pulse_ && active_ && isVisible() && !minimised && Animations::enabled();
    if (run && !timer_) {
        timer_ = new QTimer(this);
        timer_->setTimerType(Qt::PreciseTimer);
        timer_->setInterval(1000 / frameRate);
        connect(timer_, &QTimer::timeout, this, &PulseDot::frame);
    }
    if (!timer_) return;
    if (run && !timer_->isActive()) {
        startedAt_ = steadyMs();
        drawnLook_ = {-1, -1};
        advanceTo(0);
        timer_->start();
    } else if (!run && timer_->isActive()) {
        timer_->stop();
    }
}

QRect PulseDot::ringArea() const {
    const double s = ringScale();
    // The ring's diameter, its pen's width and a pixel for the antialiased edge.
    const double reach = (size_ * s + 1.5 * s) / 2 + 1;
    const double m = std::ceil(layer_->margin());
    const QPointF centre(m + size_ / 2, m + size_ / 2);
    return QRectF(centre - QPointF(reach, reach), centre + QPointF(reach, reach)).toAlignedRect();
}

void PulseDot::draw(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(0, 0, size_, size_);
    if (active_ && ringOpacity() > 0) {
        const double s = ringScale();
        const double d = size_ * s;
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(KitPaint::faded(color_, ringOpacity()), 1.5 * s));
        p.drawEllipse(QRectF(r.center().x() - d / 2, r.center().y() - d / 2, d, d));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(color_);
    p.drawEllipse(r);
}

void PulseDot::paintEvent(QPaintEvent*) {
    if (layer_->active()) return;
    QPainter p(this);
    draw(p);
}
