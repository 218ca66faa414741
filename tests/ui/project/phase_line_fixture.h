#pragma once

// A cost line built in one call, for the tests of the views that show cost lines.

#include "store/cost_model.h"

inline PhaseLine phaseLine(const QString& name, Category c, double quoted, double used, double rate,
                           bool byDay = false, double factor = 1.0) {
    PhaseLine l;
    l.name = name;
    l.category = c;
    l.quoted = quoted;
    l.used = used;
    l.rate = rate;
    l.byDay = byDay;
    l.factor = factor;
    return l;
}
