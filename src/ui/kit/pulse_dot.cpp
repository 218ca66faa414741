#include "ui/kit/pulse_dot.h"

#include "ui/kit/animations.h"
#include "ui/kit/kit_anim.h"
#include "ui/kit/kit_paint.h"
#include "ui/kit/paint_cache.h"
#include "ui/kit/shadow_layer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <vector>

namespace {

qint64 steadyMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

// The one frame timer of every running ring. The rings pulse in step (a dot that starts while
// others run takes up their cycle), so the dots on screen move in the same frame and a window
// repaints and goes to the display once a frame however many of them pulse. The timer wakes
// only for a frame that is drawn (see PulseDot::nextFrameMs).
class PulseFrames : public QObject {
public:
    static PulseFrames& shared() {
        static QPointer<PulseFrames> frames;
        if (!frames) frames = new PulseFrames;
        return *frames;
    }

    // The cycle's start of the rings running now, if any.
    std::optional<qint64> runningStart() const {
        if (dots_.empty()) return std::nullopt;
        return dots_.front().dot->startedAt_;
    }

    void add(PulseDot* dot, qint64 drawnMs) {
        if (std::find_if(dots_.begin(), dots_.end(), [dot](const Entry& e) { return e.dot == dot; }) == dots_.end())
            dots_.push_back({dot, nextAt(dot, drawnMs)});
        schedule();
    }

    void remove(PulseDot* dot) {
        dots_.erase(std::remove_if(dots_.begin(), dots_.end(), [dot](const Entry& e) { return e.dot == dot; }),
                    dots_.end());
        schedule();
    }

private:
    struct Entry {
        PulseDot* dot;
        qint64 next;  // the steady clock's milliseconds of the dot's next frame
    };

    PulseFrames() : QObject(QCoreApplication::instance()) {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setSingleShot(true);
        connect(&timer_, &QTimer::timeout, this, [this] { tick(); });
    }

    // The steady clock's time of the frame after the one drawn at drawnMs into the dot's run.
    static qint64 nextAt(const PulseDot* dot, qint64 drawnMs) {
        const qint64 cycle = drawnMs - ((drawnMs % PulseDot::periodMs) + PulseDot::periodMs) % PulseDot::periodMs;
        return dot->startedAt_ + cycle + PulseDot::nextFrameMs(drawnMs - cycle);
    }

    void tick() {
        const qint64 now = steadyMs();
        // A frame's dots are the ones due by now; a timer that fired a little early still
        // draws them (the frame they wait for is at most a few milliseconds away).
        std::vector<PulseDot*> due;
        for (const Entry& e : dots_)
            if (e.next <= now + 2) due.push_back(e.dot);
        for (PulseDot* dot : due) {
            auto it = std::find_if(dots_.begin(), dots_.end(), [dot](const Entry& e) { return e.dot == dot; });
            if (it == dots_.end()) continue;  // a repaint stopped it
            const qint64 ms = std::max(now, it->next) - dot->startedAt_;
            dot->advanceTo(ms);
            it = std::find_if(dots_.begin(), dots_.end(), [dot](const Entry& e) { return e.dot == dot; });
            if (it != dots_.end()) it->next = std::max(nextAt(dot, ms), now + 1);
        }
        schedule();
    }

    void schedule() {
        if (dots_.empty()) {
            timer_.stop();
            return;
        }
        qint64 next = dots_.front().next;
        for (const Entry& e : dots_) next = std::min(next, e.next);
        timer_.start(int(std::clamp<qint64>(next - steadyMs(), 0, PulseDot::periodMs)));
    }

    QTimer timer_;
    std::vector<Entry> dots_;
};

PulseDot::PulseDot(QColor color, bool active, double size, QWidget* parent)
    : QWidget(parent), color_(color), active_(active), size_(size) {
    setFixedSize(int(std::lround(size)), int(std::lround(size)));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    layer_ = new ShadowLayer(this, size * 0.7 + 2, [this](QPainter& p) { draw(p); });
}

PulseDot::~PulseDot() {
    if (running_) PulseFrames::shared().remove(this);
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
bool PulseDot::ringRunning() const { return running_; }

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

qint64 PulseDot::nextFrameMs(qint64 drawnMs) {
    // The frames lie on a grid of frameRate a second from the cycle's start. The ring moves
    // fastest in the first frame (ease-out), and no frame moves it further than that: each
    // frame is the last one of the grid that stays within that step of the ring drawn, so the
    // slow part of the cycle is drawn less often and looks the same. Once drawn clear (its
    // alpha rounds to nothing), the ring waits for the next cycle to start it anew.
    auto gridMs = [](int k) { return qint64(std::llround(double(k) * 1000 / frameRate)); };
    static const double step = phaseAt(gridMs(1)) - phaseAt(0);
    static const double clear = 1.0 - 0.5 / (0.8 * 255 / 2);
    const qint64 t = std::clamp<qint64>(drawnMs, 0, periodMs - 1);
    const double drawn = phaseAt(t);
    if (drawn >= clear) return periodMs;
    int k = int(t * frameRate / 1000) + 1;
    if (gridMs(k) >= periodMs) return periodMs;
    while (gridMs(k + 1) < periodMs && phaseAt(gridMs(k + 1)) - drawn <= step * 1.0001) ++k;
    return gridMs(k);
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
    if (run == running_) return;
    running_ = run;
    if (run) {
        PulseFrames& frames = PulseFrames::shared();
        const qint64 now = steadyMs();
        startedAt_ = frames.runningStart().value_or(now);
        drawnLook_ = {-1, -1};
        advanceTo(now - startedAt_);
        frames.add(this, now - startedAt_);
    } else {
        PulseFrames::shared().remove(this);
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

namespace {

// A circle drawn once and copied: the ring (stroked pen wide) or the dot (filled), opaque in
// its colour, in an image whose corner lies on whole device pixels, so it lands on the same
// pixels as drawing the circle there would.
struct CircleKey {
    qint64 centreX, centreY, diameter, pen, dpr;  // 64ths of a device pixel
    QRgb rgb;
    bool operator==(const CircleKey&) const = default;
};

size_t qHash(const CircleKey& k, size_t seed = 0) noexcept {
    return qHashMulti(seed, k.centreX, k.centreY, k.diameter, k.pen, k.dpr, k.rgb);
}

qint64 sixtyFourths(double v) { return qint64(std::llround(v * 64)); }

// Draws the circle of diameter d about centre (painter coordinates): stroked pen wide, or
// filled when pen is 0, in color at the painter's opacity times alpha.
void drawCircle(QPainter& p, const QPointF& centre, double d, double pen, QColor color, double alpha) {
    const QTransform& t = p.transform();
    const double dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    const QRectF circle(centre.x() - d / 2, centre.y() - d / 2, d, d);
    auto direct = [&] {
        p.setBrush(pen > 0 ? QBrush(Qt::NoBrush) : QBrush(KitPaint::faded(color, alpha)));
        p.setPen(pen > 0 ? QPen(KitPaint::faded(color, alpha), pen) : QPen(Qt::NoPen));
        p.drawEllipse(circle);
    };
    if (t.type() > QTransform::TxTranslate || p.compositionMode() != QPainter::CompositionMode_SourceOver) {
        direct();
        return;
    }
    // The device pixel the image starts at, and the circle's centre within it.
    const QPointF device = (centre + QPointF(t.dx(), t.dy())) * dpr;
    const double reach = (d + pen) / 2 * dpr + 2;
    const QPoint corner(int(std::floor(device.x() - reach)), int(std::floor(device.y() - reach)));
    const QPointF inside = device - QPointF(corner);
    color.setAlpha(255);
    const CircleKey key{sixtyFourths(inside.x()), sixtyFourths(inside.y()), sixtyFourths(d * dpr),
                        sixtyFourths(pen * dpr), sixtyFourths(dpr), color.rgb()};
    static PaintCache<CircleKey, QImage> circles(2 * 1024 * 1024);
    const QImage* img = circles.find(key);
    if (!img) {
        const int side = int(std::ceil(2 * reach)) + 2;
        QImage made(side, side, QImage::Format_ARGB32_Premultiplied);
        made.fill(Qt::transparent);
        {
            QPainter ip(&made);
            ip.setRenderHint(QPainter::Antialiasing);
            ip.translate(inside);
            ip.scale(dpr, dpr);
            const QRectF local(-d / 2, -d / 2, d, d);
            ip.setBrush(pen > 0 ? QBrush(Qt::NoBrush) : QBrush(color));
            ip.setPen(pen > 0 ? QPen(color, pen) : QPen(Qt::NoPen));
            ip.drawEllipse(local);
        }
        made.setDevicePixelRatio(dpr);
        const qsizetype bytes = made.sizeInBytes();
        img = &circles.insert(key, std::move(made), bytes);
    }
    const double opacity = p.opacity();
    p.setOpacity(opacity * alpha);
    p.drawImage(QPointF(corner) / dpr - QPointF(t.dx(), t.dy()), *img);
    p.setOpacity(opacity);
}

}  // namespace

void PulseDot::draw(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(size_ / 2, size_ / 2);
    if (active_ && ringOpacity() > 0) {
        // The ring's size in quarter device pixels (as its frames are told apart), so its
        // few dozen sizes are drawn once each.
        const double dpr = (p.device() ? p.device()->devicePixelRatioF() : 1.0) *
                           std::hypot(p.transform().m11(), p.transform().m12());
        const double quarters = std::max(1.0, std::round(size_ * ringScale() * dpr * 4));
        const double s = quarters / (size_ * dpr * 4);
        drawCircle(p, centre, size_ * s, 1.5 * s, color_, color_.alphaF() * ringOpacity());
    }
    drawCircle(p, centre, size_, 0, color_, color_.alphaF());
}

void PulseDot::paintEvent(QPaintEvent*) {
    if (layer_->active()) return;
    QPainter p(this);
    draw(p);
}
