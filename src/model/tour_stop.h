#pragma once

// What one step of the guided tour asks of the model: the page, the expanded card, the scroll
// target, the demo status's state, the calendar view and whether the demo filming entry stays.
// The controller fills the model's list from the tour's step table.

#include "model/app_section.h"
#include "model/model_types.h"

#include <QString>

#include <optional>

struct TourStop {
    AppSection section = AppSection::tracker;
    std::optional<QString> expand;
    std::optional<QString> scroll;
    bool idle = false;
    std::optional<CalView> calView;
    // The calendar add demo's step: the demo filming entry is kept.
    bool keepsFilming = false;
    bool operator==(const TourStop&) const = default;
};
