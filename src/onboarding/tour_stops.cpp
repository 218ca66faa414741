/*
 * Copies the tour's step table into the form the model follows, one stop per step, so both share
 * their indices.
 */
#include "onboarding/tour_stops.h"

#include "onboarding/tour_steps.h"

namespace Tour {

std::vector<TourStop> stops() {
    std::vector<TourStop> out;
    for (const TourStepInfo& step : steps())
        out.push_back({step.section, step.expand, step.scroll, step.idle, step.calView,
                       step.extra == TourExtra::calendarAdd});
    return out;
}

}  // namespace Tour
