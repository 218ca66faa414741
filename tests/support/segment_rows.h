#pragma once

// Segment rows as a test expects them, compared without the ids the store gave them.
#include "store/records.h"

#include <optional>
#include <vector>

inline SegmentRow row(const QString& project, Category category, double start, double end,
                      std::optional<QString> reason) {
    SegmentRow r;
    r.project = project;
    r.category = category;
    r.start = start;
    r.end = end;
    r.reason = std::move(reason);
    return r;
}

// The rows without their ids.
inline std::vector<SegmentRow> withoutIds(std::vector<SegmentRow> rows) {
    for (SegmentRow& r : rows) r.id = 0;
    return rows;
}
