#include "ui/kit/page_ahead.h"

#include <QImage>
#include <QRegion>
#include <QWidget>

namespace {

// Renders the hidden page over `region` into an image of its size. A hidden widget's render
// first delivers the resize events its parts wait for, so their layouts run before the paint.
void renderHidden(QWidget* page, const QRegion& region) {
    const double ratio = page->devicePixelRatioF();
    const QSize size = region.boundingRect().size();
    QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    page->render(&image, QPoint(), region);
}

}  // namespace

void layOutAhead(QWidget* page, QSize size) {
    if (!page || page->isVisible() || size.isEmpty()) return;
    page->resize(size);
    renderHidden(page, QRegion(0, 0, 1, 1));  // the layouts, and next to no paint
}

void paintAhead(QWidget* page) {
    if (!page || page->isVisible() || page->size().isEmpty()) return;
    renderHidden(page, QRegion(page->rect()));
}
