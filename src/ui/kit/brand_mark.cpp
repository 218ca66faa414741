/*
 * Paints the brand mark, plays its launch animation and brings other content into place with it.
 * Whether a view animates is decided at construction through launchPlays(), and its first show
 * event starts the motion. The animated mark uses its animation only as a repaint tick and takes
 * each picture from the shared launch clock, so marks shown at different times stay in step.
 * Wrapped content runs its own animation, whose values pass through apply() to set opacity and
 * position together.
 */
#include "ui/kit/brand_mark.h"

#include "foundation/brand.h"
#include "foundation/theme.h"
#include "ui/kit/animations.h"
#include "ui/kit/kit_anim.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

namespace {

// Whether the launch animation plays for a view created now. With animations off the launch
// clock is not started.
bool launchPlays() {
    // The order matters: the short circuit keeps plays() from being called while animations are
    // off.
    return Animations::enabled() && LaunchIntro::plays();
}

int side(double size) {
    // Rounds up so the box is not smaller than the mark, and gives at least 1: 20.5 becomes 21, 0
    // becomes 1.
    return std::max(1, static_cast<int>(std::ceil(size)));
}

// The mark's square, centred in the widget.
QRectF markRect(const QWidget* w, double size) {
    // The mark keeps its fractional size inside the rounded widget: 20.5 in a 21 wide widget
    // leaves 0.25 on either side.
    const QRectF r(w->rect());
    return QRectF(r.center().x() - size / 2, r.center().y() - size / 2, size, size);
}

// Starting distance below the final place, in points. offset() scales it by what is left of the
// progress, so at 0.25 the content sits 6 points low.
constexpr double kRise = 8.0;

}  // namespace

// MARK: BrandMark

BrandMark::BrandMark(double size, QWidget* parent) : QWidget(parent), size_(size) {
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(side(size), side(size));
}

QSize BrandMark::sizeHint() const {
    return QSize(side(size_), side(size_));
}

void BrandMark::paintEvent(QPaintEvent*) {
    QPainter p(this);
    Brand::drawMark(p, markRect(this, size_), Theme::isDark());
}

// MARK: BrandMarkLaunch

BrandMarkLaunch::BrandMarkLaunch(double size, QWidget* parent)
    : QWidget(parent), size_(size), done_(!launchPlays()) {
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(side(size), side(size));
}

QSize BrandMarkLaunch::sizeHint() const {
    return QSize(side(size_), side(size_));
}

void BrandMarkLaunch::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only the first show schedules the switch; hiding and showing the view again does not restart
    // it.
    if (appeared_ || done_) return;
    appeared_ = true;
    const double delay = LaunchIntro::remaining();
    scheduled_ = delay;
    // At least 1 ms, so that even with no time remaining the animation runs and ends in finish().
    const int ms = std::max(1, static_cast<int>(std::lround(delay * 1000)));
    // Repaint on every frame until the switch; each frame reads the launch clock itself.
    frames_ = new QVariantAnimation(this);
    frames_->setStartValue(0.0);
    frames_->setEndValue(1.0);
    frames_->setDuration(ms);
    connect(frames_, &QVariantAnimation::valueChanged, this, [this] { update(); });
    connect(frames_, &QVariantAnimation::finished, this, [this] { finish(); });
    frames_->start();
}

void BrandMarkLaunch::finish() {
    if (done_) return;
    done_ = true;
    if (frames_) frames_->stop();
    update();
}

void BrandMarkLaunch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRectF target = markRect(this, size_);
    const bool dark = Theme::isDark();
    if (done_) {
        Brand::drawMark(p, target, dark);
        return;
    }
    // Seconds since launch, not since this view appeared: a view first shown 0.4 s in starts with
    // the picture for 0.4 s.
    const double t = LaunchIntro::now() - LaunchIntro::startedAt();
    const double dpr = devicePixelRatioF();
    // The image is requested in device pixels, so a 20 point mark at a ratio of 2 asks for 40, and
    // is then drawn scaled into the target in points.
    const QImage frame = LaunchIntro::imageAt(t, side(size_ * dpr), dark);
    if (frame.isNull()) return;
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(target, frame, QRectF(0, 0, frame.width(), frame.height()));
}

// MARK: LaunchRise

LaunchRise::LaunchRise(QWidget* content, QWidget* parent)
    : QWidget(parent), content_(content), shown_(!launchPlays()), progress_(shown_ ? 1.0 : 0.0) {
    if (content_) {
        content_->setParent(this);
        // The wrapper takes over the content's size policy, so the outer layout treats it as it
        // would the content itself.
        setSizePolicy(content_->sizePolicy());
        content_->show();
        // Made transparent before the first show, so the content does not flash at full opacity
        // ahead of the fade.
        if (!shown_) {
            effect_ = new QGraphicsOpacityEffect(content_);
            effect_->setOpacity(0.0);
            content_->setGraphicsEffect(effect_);
        }
    }
    place();
}

double LaunchRise::offset() const {
    return kRise * (1.0 - progress_);
}

double LaunchRise::opacity() const {
    return progress_;
}

QSize LaunchRise::sizeHint() const {
    return content_ ? content_->sizeHint() : QSize();
}

QSize LaunchRise::minimumSizeHint() const {
    return content_ ? content_->minimumSizeHint() : QSize();
}

bool LaunchRise::hasHeightForWidth() const {
    return content_ && content_->hasHeightForWidth();
}

int LaunchRise::heightForWidth(int width) const {
    return content_ ? content_->heightForWidth(width) : -1;
}

bool LaunchRise::event(QEvent* event) {
    // The content asks its parent to lay out again when its size hint changes.
    if (event->type() == QEvent::LayoutRequest) {
        // The wrapper has no layout of its own, so it has to pass the request on by hand: the
        // outer layout learns of the new size hint, and the content is fitted again.
        updateGeometry();
        place();
    }
    return QWidget::event(event);
}

void LaunchRise::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

void LaunchRise::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (appeared_ || shown_) return;
    appeared_ = true;
    shown_ = true;
    // Animations may have been turned off since construction. The content is still transparent
    // then, so it must jump to the end state or it would stay invisible.
    if (!Animations::enabled()) {
        apply(1.0);
        return;
    }
    anim_ = new QVariantAnimation(this);
    anim_->setStartValue(0.0);
    anim_->setEndValue(1.0);
    anim_->setDuration(300);
    anim_->setEasingCurve(KitEasing::easeOut());
    connect(anim_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { apply(v.toDouble()); });
    connect(anim_, &QVariantAnimation::finished, this, [this] { apply(1.0); });
    anim_->start();
}

void LaunchRise::apply(double progress) {
    // Reaching 1.0 is final for the effect: it is removed, and later calls only set the position.
    progress_ = std::clamp(progress, 0.0, 1.0);
    if (effect_) {
        if (progress_ >= 1.0) {
            // No opacity effect stays on content that repaints every second.
            if (content_) content_->setGraphicsEffect(nullptr);  // deletes the effect
            effect_ = nullptr;
        } else {
            effect_->setOpacity(progress_);
        }
    }
    place();
}

void LaunchRise::place() {
    if (!content_) return;
    // The content has the wrapper's full size and is only shifted down, so while it rises its
    // lowest few points are clipped by the wrapper.
    content_->setGeometry(QRect(0, static_cast<int>(std::lround(offset())), width(), height()));
}

LaunchRise* launchRise(QWidget* content, QWidget* parent) {
    return new LaunchRise(content, parent);
}
