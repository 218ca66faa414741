#pragma once

// The places of the main window the guided tour can point at. A view marks itself with
// `markTourSpot`; the main window's root collects the marked views' rectangles for the tour's
// overlay with `collectTourSpots`. Marking changes nothing in the view's layout or look.

#include <QRectF>

#include <map>
#include <optional>

class QWidget;

enum class TourSpot {
    liveCard,
    statCards,
    addButtons,
    projectCard,
    finishedCard,
    invoicedCard,
    sideCalendar,
    sideStats,
    sideClients,
    modeButtons,
    newProject,
    statusPill,
    page,
    addSlot,
};

// Marks `view` with `spot`; none takes an earlier mark away.
void markTourSpot(QWidget* view, std::optional<TourSpot> spot);
std::optional<TourSpot> tourSpotOf(const QWidget* view);

// The rectangles, in `root`'s coordinates, of the visible views under `root` (itself included)
// that carry a mark. Views are visited parent before child and in child order; of two views
// with one spot the later wins.
std::map<TourSpot, QRectF> collectTourSpots(const QWidget* root);
