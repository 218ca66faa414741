#pragma once

// Moved to the interface kit, so that the pages can show it too.
#include "ui/kit/billing_trail.h"
