/*
 * Keeps a tour mark as a dynamic property on the widget itself, so it goes away with the widget;
 * collecting walks the visible tree from the root and reads the marks back.
 */
#include "ui/kit/tour_spot.h"

#include <QVariant>
#include <QWidget>

namespace {

constexpr const char* kSpotProperty = "tarnvelleTourSpot";

void collect(const QWidget* root, const QWidget* view, std::map<TourSpot, QRectF>& out) {
    if (!view->isVisible()) return;
    if (auto spot = tourSpotOf(view)) {
        const QPoint origin = view->mapTo(root, QPoint(0, 0));
        out[*spot] = QRectF(origin, QSizeF(view->size()));
    }
    for (QObject* child : view->children()) {
        // A child that is a window of its own has no place inside root, so it is left out with all
        // it holds.
        if (auto* widget = qobject_cast<const QWidget*>(child); widget && !widget->isWindow())
            collect(root, widget, out);
    }
}

}  // namespace

void markTourSpot(QWidget* view, std::optional<TourSpot> spot) {
    if (!view) return;
    view->setProperty(kSpotProperty, spot ? QVariant(static_cast<int>(*spot)) : QVariant());
}

std::optional<TourSpot> tourSpotOf(const QWidget* view) {
    const QVariant value = view ? view->property(kSpotProperty) : QVariant();
    if (!value.isValid()) return std::nullopt;
    return static_cast<TourSpot>(value.toInt());
}

std::map<TourSpot, QRectF> collectTourSpots(const QWidget* root) {
    std::map<TourSpot, QRectF> out;
    if (root) collect(root, root, out);
    return out;
}
