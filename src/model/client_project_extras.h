#pragma once

// One project's all-time figures as a client's page shows them when the project is opened.

#include "model/model_types.h"
#include "store/cost_model.h"

struct ClientProjectExtras {
    CatSeconds cats;     // all-time seconds per task
    ProjectCost cost;    // phase lines, extras and quote
    PhaseTotals phases;  // pre-production and filming totals

    bool operator==(const ClientProjectExtras&) const = default;
};
