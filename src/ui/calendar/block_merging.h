#pragma once

#include "foundation/category.h"
#include "store/records.h"

#include <QString>

#include <optional>
#include <utility>
#include <vector>

// A run of one project's segments drawn as one block of the hour grid, with the pieces it
// was made of. Derived from segments on every drawing, never stored.
struct MergedBlock {
    QString project;
    bool manual = false;  // one hand-added segment
    double start = 0;     // the first piece's start
    double end = 0;       // the latest end of any piece
    std::vector<SegmentRow> pieces;

    qint64 id() const { return pieces.empty() ? 0 : pieces.front().id; }
    // The pieces' seconds summed (overlaps count twice).
    double worked() const;
    double span() const { return end - start; }
    // Seconds per task, largest first.
    std::vector<std::pair<Category, double>> mix() const;
    Category main() const;
    // The first non-empty note of the pieces.
    QString note() const;

    bool operator==(const MergedBlock&) const = default;
};

// A gap between drawn segments.
struct BreakInfo {
    double start = 0;
    double end = 0;
    std::optional<QString> reason;  // the end reason of the segment that opens the break

    double id() const { return start; }
    double seconds() const { return end - start; }
    // The break's start in whole minutes since 1970: the key of its note.
    qint64 key() const;
    QString label() const;
    QString icon() const;
    std::optional<QString> why() const;
    // "HH:mm – HH:mm" in local time.
    QString times() const;
    QString title() const;

    bool operator==(const BreakInfo&) const = default;
};

// Joins one project's consecutive segments across pauses shorter than gap (by task unless
// the calendar colours by project); pieces shorter than blip join across any pause under
// max(gap, 2 s). A hand-added segment is always a block of its own.
std::vector<MergedBlock> mergedBlocks(const std::vector<SegmentRow>& segments, double gap, double blip);

struct VisibleBlocks {
    std::vector<MergedBlock> shown;
    std::vector<MergedBlock> hidden;
};
// Merges, then hides tracked blocks of under `hide` seconds that stand alone with at least
// max(gap, 60 s) free on both sides. hide 0 hides nothing.
VisibleBlocks visibleBlocks(const std::vector<SegmentRow>& segments, double gap, double hide);

// The gaps of at least minGap seconds between the time the segments cover.
std::vector<BreakInfo> breaks(const std::vector<SegmentRow>& segments, double minGap = 60);

// "HH:mm–HH:mm" in local time.
QString calRange(double start, double end);
