/*
 * Scrolls a page beneath an overlay that fades its top edge into the window background. Scrolling
 * passes through scrollContentsBy, which turns the offset into a fade; the overlay reads that
 * value when it paints, and a signal reports its changes. Scrolling to a target looks up a tagged
 * view, computes a position and moves the scroll bar, at once or by animation, so it takes the
 * same path. The overlay shares the viewport with the content and is raised again when content is
 * set or moved, to stay on top.
 */
#include "ui/kit/page_scroll.h"

#include "foundation/theme.h"
#include "ui/kit/animations.h"
#include "ui/kit/kit_anim.h"
#include "ui/kit/kit_paint.h"
#include "ui/kit/textured_background.h"

#include <QPainter>
#include <QScrollBar>
#include <QVariantAnimation>

#include <cmath>

namespace {

const char* const kTagProperty = "tarnvellePageTag";

// Fades the page's top edge into the window background: the background is painted over
// the content with an alpha that falls from opaque at the top to clear `fade` points down,
// and outside the rounded top corners.
class FadeOverlay : public QWidget {
public:
    explicit FadeOverlay(PageScroll* scroll, QWidget* parent) : QWidget(parent), scroll_(scroll) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const int f = scroll_->fade();
        if (f <= 0) return;
        const QRectF r(rect());
        // Composed off screen, because the masking step below would otherwise also erase page
        // content already painted under the overlay. The image is sized in device pixels.
        QImage img(size() * devicePixelRatioF(), QImage::Format_ARGB32_Premultiplied);
        img.setDevicePixelRatio(devicePixelRatioF());
        img.fill(Qt::transparent);
        {
            QPainter bp(&img);
            // Paint the background as the window lays it out, so the grain lines up.
            const QPoint origin = mapTo(window(), QPoint(0, 0));
            bp.translate(-origin);
            TexturedBackground::paint(bp, QRectF(QPointF(0, 0), QSizeF(window()->size())));
            bp.translate(origin);
            // Keep the background only where content fades: the gradient strip and the corners.
            QImage mask(img.size(), QImage::Format_ARGB32_Premultiplied);
            mask.setDevicePixelRatio(devicePixelRatioF());
            mask.fill(Qt::transparent);
            {
                QPainter mp(&mask);
                mp.setRenderHint(QPainter::Antialiasing);
                QLinearGradient g(QPointF(0, 0), QPointF(0, f));
                g.setColorAt(0, Qt::black);
                g.setColorAt(1, Qt::transparent);
                mp.fillRect(QRectF(0, 0, r.width(), f), g);
                QPainterPath outside;
                outside.addRect(r);
                // Extending the shape by 40 keeps its lower corners out of the strip: with a
                // height of 18 and a fade of 18 it ends at 58 and its bottom curves begin near 29,
                // so just the top corners are cut.
                outside = outside.subtracted(KitPaint::continuousRect(r.adjusted(0, 0, 0, 40), f));
                mp.fillPath(outside, Qt::black);
            }
            bp.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            bp.drawImage(QPointF(0, 0), mask);
        }
        QPainter p(this);
        p.drawImage(QPointF(0, 0), img);
    }

private:
    PageScroll* scroll_;
};

// A thin scroll indicator in the interface's colours: a rounded thumb on a clear track.
class Indicator : public QScrollBar {
public:
    explicit Indicator(QWidget* parent) : QScrollBar(Qt::Vertical, parent) {
        setAttribute(Qt::WA_Hover);
        setAttribute(Qt::WA_OpaquePaintEvent, false);
    }
    QSize sizeHint() const override { return QSize(10, 40); }

protected:
    void paintEvent(QPaintEvent*) override {
        if (maximum() <= minimum()) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double track = height() - 4;
        const double page = double(pageStep());
        const double range = double(maximum() - minimum());
        // With a height of 404, a page of 400 and a range of 1200, the track is 400 and the thumb
        // 400 * 400 / 1600 = 100; value 600 puts it at 2 + 300 * 0.5 = 152. Using track - len for
        // the travel keeps the thumb inside the track even at its minimum length.
        const double len = std::max(24.0, track * page / (range + page));
        const double pos = 2 + (track - len) * double(value() - minimum()) / range;
        const double w = underMouse() ? 7 : 5;
        const QRectF thumb(width() - w - 2, pos, w, len);
        p.fillPath(KitPaint::capsule(thumb), KitPaint::faded(Theme::dim(), underMouse() ? 0.8 : 0.55));
    }
};

}  // namespace

PageScroll::PageScroll(QWidget* content, std::optional<QString> scrollTo, QWidget* parent)
    : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBar(new Indicator(this));
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    // Has to exist before content is set, since setContent and placeOverlay use it without a
    // check.
    overlay_ = new FadeOverlay(this, viewport());
    if (content) setContent(content);
    placeOverlay();
    // Only a later change scrolls; the target the page starts with is just remembered.
    scrollTo_ = std::move(scrollTo);
}

void PageScroll::setContent(QWidget* content) {
    setWidget(content);
    // QScrollArea::setWidget turns the widget's background filling on, so this has to come after
    // it; otherwise the page would cover the window background.
    if (content) content->setAutoFillBackground(false);
    overlay_->raise();
}

void PageScroll::tag(QWidget* view, const QString& id) {
    if (view) view->setProperty(kTagProperty, id);
}

// Tags win over object names: the whole tree is searched for a tag before any name is tried. The
// content widget itself matches by tag alone.
QWidget* PageScroll::findTarget(const QString& id) const {
    QWidget* root = widget();
    if (!root) return nullptr;
    if (root->property(kTagProperty).toString() == id) return root;
    const QList<QWidget*> all = root->findChildren<QWidget*>();
    for (QWidget* w : all) {
        if (w->property(kTagProperty).toString() == id) return w;
    }
    for (QWidget* w : all) {
        if (w->objectName() == id) return w;
    }
    return nullptr;
}

// Clamped as a double before the cast, so a huge offset cannot overflow int: 7.5 gives 8, -3 gives
// 0 and 5000 gives 18.
int PageScroll::fadeFor(double offset) {
    if (!std::isfinite(offset)) return 0;
    const double f = std::round(offset);  // halves away from zero
    return int(std::clamp(f, 0.0, 18.0));
}

double PageScroll::offset() const { return double(verticalScrollBar()->value()) + viewportMargins().top(); }

void PageScroll::reportOffset(double offset) {
    const int f = fadeFor(offset);
    // Past 18 points the fade stays the same, so further scrolling emits no signal.
    if (f == fade_) return;
    fade_ = f;
    overlay_->update();
    emit fadeChanged(f);
}

void PageScroll::scrollContentsBy(int dx, int dy) {
    QScrollArea::scrollContentsBy(dx, dy);
    overlay_->raise();
    reportOffset(offset());
    if (fade_ > 0) overlay_->update();
}

void PageScroll::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    placeOverlay();
}

void PageScroll::placeOverlay() {
    overlay_->setGeometry(QRect(0, 0, viewport()->width(), 18));
    overlay_->raise();
}

std::optional<int> PageScroll::targetPosition(const QString& id) const {
    QWidget* target = findTarget(id);
    if (!target || !widget()) return std::nullopt;
    const QPoint topLeft = target->mapTo(widget(), QPoint(0, 0));
    int pos = 0;
    if (id == pageTopID) {
        pos = topLeft.y();
    } else {
        // Content coordinates do not depend on the current scroll. A view at 900, 100 high, in a
        // viewport of 400 gives 900 + 50 - 200 = 750; the clamp handles views too near an end to
        // be centred.
        pos = topLeft.y() + target->height() / 2 - viewport()->height() / 2;
    }
    return std::clamp(pos, verticalScrollBar()->minimum(), verticalScrollBar()->maximum());
}

void PageScroll::setScrollTo(std::optional<QString> id) {
    if (id == scrollTo_) return;
    // Stored before the lookup, so repeating an identifier that was not found does not search
    // again. Passing none in between lets the same target scroll once more.
    scrollTo_ = id;
    if (!id) return;
    const std::optional<int> pos = targetPosition(*id);
    if (!pos) return;
    if (!Animations::enabled()) {
        verticalScrollBar()->setValue(*pos);
        return;
    }
    if (!anim_) {
        anim_ = new QVariantAnimation(this);
        connect(anim_, &QVariantAnimation::valueChanged, this,
                [this](const QVariant& v) { verticalScrollBar()->setValue(v.toInt()); });
    }
    // Restarting from the bar's current value lets a new target take over a running scroll without
    // a jump.
    anim_->stop();
    anim_->setStartValue(verticalScrollBar()->value());
    anim_->setEndValue(*pos);
    anim_->setDuration(350);
    anim_->setEasingCurve(KitEasing::easeInOut());
    anim_->start();
}
