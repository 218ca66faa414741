#pragma once

// What the guided tour is made of: the places of the main window a step can point at, where
// its bubble goes, which illustration it adds, and the fixed table of its eighteen steps.

#include "model/app_section.h"
#include "model/model_types.h"
#include "ui/kit/tour_spot.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace TourSpots {
// The side-panel spot of a page; none for the tracker and settings pages.
std::optional<TourSpot> side(AppSection section);
bool isSide(TourSpot spot);
}  // namespace TourSpots

enum class TourPlacement { auto_, above, besideWindow, statusItem, center };

enum class TourExtra { none, addMenus, notification, calendarAdd, filmingDays, awayPrompt };

struct TourStepInfo {
    std::optional<TourSpot> spot;
    std::optional<TourSpot> also;
    QString title;
    QStringList bullets;
    AppSection section = AppSection::tracker;
    std::optional<QString> expand;
    std::optional<QString> scroll;
    TourPlacement placement = TourPlacement::auto_;
    TourExtra extra = TourExtra::none;
    bool idle = false;
    std::optional<CalView> calView;
    bool final = false;

    // The illustrations shown as an example card.
    bool hasExample() const { return extra == TourExtra::filmingDays || extra == TourExtra::awayPrompt; }
    bool operator==(const TourStepInfo&) const = default;
};

namespace Tour {
// The eighteen steps in order; the step number is the index.
const std::vector<TourStepInfo>& steps();
}  // namespace Tour
