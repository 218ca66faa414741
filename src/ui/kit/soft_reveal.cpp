/*
 * Fades a widget in or out by animating a picture of it instead of the widget itself. setShown()
 * grabs the content into snapshot_, hides it and runs t_; each change of value repaints the
 * holder, and paintEvent() draws the snapshot for that progress. finish() drops the snapshot, then
 * puts the real content back or hides the holder.
 */
#include "ui/kit/soft_reveal.h"

#include "ui/kit/kit_anim.h"

#include <QBoxLayout>
#include <QPainter>

#include <algorithm>
#include <cmath>

SoftReveal::SoftReveal(QWidget* content, bool shown, QWidget* parent)
    : QWidget(parent), content_(content), shown_(shown) {
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    if (content_) {
        QSizePolicy sp = content_->sizePolicy();
        // The content is hidden while its snapshot is drawn; keeping its size stops the layout
        // from collapsing the holder meanwhile.
        sp.setRetainSizeWhenHidden(true);
        content_->setSizePolicy(sp);
        box->addWidget(content_);
    }
    t_ = new AnimatedValue(this, shown ? 1.0 : 0.0);
    t_->onChange = [this] { update(); };
    t_->onFinished = [this] { finish(); };
    setVisible(shown);
}

double SoftReveal::progress() const { return t_->value(); }

void SoftReveal::setShown(bool shown, int ms) {
    if (shown == shown_) return;
    shown_ = shown;
    if (shown) setVisible(true);
    if (content_) {
        content_->setVisible(true);
        // The layout must place the content before the grab, which could otherwise catch an
        // outdated size.
        if (QLayout* l = layout()) l->activate();
        snapshot_ = content_->grab();
        content_->setVisible(false);
    }
    t_->animateTo(shown ? 1.0 : 0.0, ms, KitEasing::easeInOut());
    if (!t_->running()) finish();
}

void SoftReveal::finish() {
    snapshot_ = QPixmap();
    if (content_) content_->setVisible(shown_);
    if (!shown_) setVisible(false);
    update();
}

void SoftReveal::paintEvent(QPaintEvent*) {
    if (snapshot_.isNull()) return;
    const double t = std::clamp(progress(), 0.0, 1.0);
    const double opacity = t;
    const double scale = 0.985 + 0.015 * t;
    const double blur = 5.0 * (1.0 - t);
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setOpacity(opacity);
    p.translate(width() / 2.0, 0);
    p.scale(scale, scale);
    p.translate(-width() / 2.0, 0);
    QPixmap shown = snapshot_;
    // At progress 0 the factor is 1 / 3.5, so 200 pixels shrink to 57; from 0.9 on the snapshot is
    // drawn sharp.
    if (blur > 0.5) {
        // A cheap blur: down-sample and draw back smoothly.
        const double factor = 1.0 / (1.0 + blur / 2.0);
        const QSize small(std::max(1, int(snapshot_.width() * factor)), std::max(1, int(snapshot_.height() * factor)));
        shown = snapshot_.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        shown.setDevicePixelRatio(snapshot_.devicePixelRatio() * factor);
    }
    p.drawPixmap(QRectF(QPointF(0, 0), QSizeF(width(), height())), shown, QRectF(shown.rect()));
}
