/*
 * Paints a client's badge on a fixed square widget and leaves the choice between picture and
 * initials to ClientLogos::drawBadge. The setters and LogoStore::changed only schedule a repaint,
 * so each paint works from the current id and image.
 */
#include "ui/kit/client_badge.h"

#include "foundation/client_logos.h"
#include "foundation/logo_store.h"
#include "ui/kit/kit_paint.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {
// Rounds up so that a fractional badge is not cut off, and keeps at least one pixel: 31.5 gives
// 32, 0 gives 1.
int side(double size) {
    return std::max(1, static_cast<int>(std::ceil(size)));
}
}  // namespace

ClientBadge::ClientBadge(const QString& name, std::optional<qint64> id, std::optional<QImage> image,
                         double size, double radius, QWidget* parent)
    : QWidget(parent), name_(name), id_(id), image_(std::move(image)), size_(size), radius_(radius) {
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedSize(side(size_), side(size_));
    // update() coalesces: many raises in one turn paint once.
    connect(&LogoStore::shared(), &LogoStore::changed, this, qOverload<>(&QWidget::update));
}

void ClientBadge::setClientId(std::optional<qint64> id) {
    if (id_ == id) return;
    id_ = id;
    update();
}

void ClientBadge::setImage(std::optional<QImage> image) {
    // Only none to none is skipped; two images are not compared, so an equal one still repaints.
    if (!image_ && !image) return;
    image_ = std::move(image);
    update();
}

QSize ClientBadge::sizeHint() const {
    return QSize(side(size_), side(size_));
}

void ClientBadge::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Centred at the unrounded size: 31.5 in a 32-pixel widget starts at 0.25.
    const QRectF square(QRectF(rect()).center().x() - size_ / 2, QRectF(rect()).center().y() - size_ / 2,
                        size_, size_);
    // Smooth corners: this outline lies inside the circular one drawBadge clips to, so it decides
    // the edge.
    p.setClipPath(KitPaint::continuousRect(square, radius_));
    ClientLogos::drawBadge(p, square, name_, id_, image_, radius_);
}
