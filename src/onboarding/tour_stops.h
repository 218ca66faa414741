#pragma once

// The tour's step table as the model follows it (AppModel::tourStops).

#include "model/tour_stop.h"

#include <vector>

namespace Tour {
std::vector<TourStop> stops();
}  // namespace Tour
