/*
 * Turns tracked segments into what the hour grid shows: blocks of work and the breaks between
 * them. mergedBlocks() sorts the segments, then grows the last block or opens a new one;
 * visibleBlocks() calls it and splits the result into shown and hidden blocks. breaks() works from
 * the segments themselves, so a piece in a hidden block still counts as covered time. Nothing is
 * kept between calls, but merging also depends on the shared colour setting.
 */
#include "ui/calendar/block_merging.h"

#include "foundation/durations.h"
#include "foundation/local_calendar.h"
#include "foundation/settings.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace {
std::vector<SegmentRow> sortedByStart(const std::vector<SegmentRow>& segments) {
    std::vector<SegmentRow> out = segments;
    std::stable_sort(out.begin(), out.end(), [](const SegmentRow& a, const SegmentRow& b) { return a.start < b.start; });
    return out;
}

QString hhmm(double t) { return LocalCalendar::toDateTime(t).toString(QStringLiteral("HH:mm")); }
}  // namespace

double MergedBlock::worked() const {
    double s = 0;
    for (const SegmentRow& p : pieces) s += p.seconds();
    return s;
}

std::vector<std::pair<Category, double>> MergedBlock::mix() const {
    std::map<Category, double> sums;
    for (const SegmentRow& p : pieces) sums[p.category] += p.seconds();
    std::vector<std::pair<Category, double>> out(sums.begin(), sums.end());
    // Equal seconds keep task order.
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    return out;
}

// With no pieces this falls back to editing; on a tie the category that sorts first wins, because
// mix() keeps that order.
Category MergedBlock::main() const {
    const auto m = mix();
    return m.empty() ? Category::editing : m.front().first;
}

QString MergedBlock::note() const {
    for (const SegmentRow& p : pieces)
        if (!p.note.isEmpty()) return p.note;
    return {};
}

// Two breaks that start in the same minute share a key: starts 120 and 179.9 both give 2.
qint64 BreakInfo::key() const { return static_cast<qint64>(std::trunc(start / 60.0)); }

QString BreakInfo::label() const {
    if (reason == QStringLiteral("pause")) return QStringLiteral("Paused");
    // Exactly 1800 idle seconds already count as away. icon() repeats these two tests, so a new
    // limit must go into both.
    if (reason == QStringLiteral("idle") && seconds() >= 1800) return QStringLiteral("Away");
    return QStringLiteral("Break");
}

QString BreakInfo::icon() const {
    if (reason == QStringLiteral("pause")) return QStringLiteral("\u23EF");
    if (reason == QStringLiteral("idle") && seconds() >= 1800) return QStringLiteral("\u2615");
    return QStringLiteral("\u23F8");
}

std::optional<QString> BreakInfo::why() const {
    if (reason == QStringLiteral("idle")) return QStringLiteral("idle");
    if (reason == QStringLiteral("stop")) return QStringLiteral("Resolve closed");
    return std::nullopt;
}

QString BreakInfo::times() const { return hhmm(start) + QStringLiteral(" \u2013 ") + hhmm(end); }

QString BreakInfo::title() const {
    QString t = icon() + QLatin1Char(' ') + label() + QStringLiteral(" \u00B7 ") + fmtHM(seconds());
    if (const auto w = why()) t += QStringLiteral(" \u00B7 ") + *w;
    return t;
}

QString calRange(double start, double end) { return hhmm(start) + QStringLiteral("\u2013") + hhmm(end); }

std::vector<MergedBlock> mergedBlocks(const std::vector<SegmentRow>& segments, double gap, double blip) {
    const bool byProject = Settings::shared().calColorByProject();
    std::vector<MergedBlock> blocks;
    for (const SegmentRow& s : sortedByStart(segments)) {
        // Only the last block is looked at, so another project's segment in between ends the run:
        // A, B, A gives three blocks.
        MergedBlock* last = blocks.empty() ? nullptr : &blocks.back();
        bool join = false;
        if (last && !s.manual && !last->manual && last->project == s.project) {
            const double pause = s.start - last->end;
            const bool isShort = s.seconds() < blip || last->worked() < blip;
            // An overlap makes pause negative and so passes both pause comparisons. With gap 300
            // and blip 60, a 20 s piece of another task joins after 100 s, while a 90 s one joins
            // a block of 10 minutes only when colouring by project.
            join = (gap > 0 && pause < gap && (byProject || last->main() == s.category || isShort)) ||
                   (isShort && pause < std::max(gap, 2.0));
        }
        if (join) {
            last->pieces.push_back(s);
            last->end = std::max(last->end, s.end);
        } else {
            blocks.push_back(MergedBlock{s.project, s.manual, s.start, s.end, {s}});
        }
    }
    return blocks;
}

VisibleBlocks visibleBlocks(const std::vector<SegmentRow>& segments, double gap, double hide) {
    const double blip = hide > 0 ? hide : 60;
    std::vector<MergedBlock> blocks = mergedBlocks(segments, gap, blip);
    VisibleBlocks out;
    if (hide <= 0) {
        out.shown = std::move(blocks);
        return out;
    }
    const double iso = std::max(gap, 60.0);
    const double inf = std::numeric_limits<double>::infinity();
    double maxEnd = -inf;
    for (size_t i = 0; i < blocks.size(); ++i) {
        const MergedBlock& b = blocks[i];
        const double before = i == 0 ? inf : b.start - maxEnd;
        double after = inf;
        if (i + 1 < blocks.size()) {
            double next = inf;
            for (size_t j = i + 1; j < blocks.size(); ++j) next = std::min(next, blocks[j].start);
            after = next - b.end;
        }
        // An overlap makes before or after negative and keeps the block shown. With gap 300 and
        // hide 60, a 40 s block with 400 s free before it and 299 s after it stays too.
        const bool hidden = !b.manual && b.worked() < hide && before >= iso && after >= iso;
        (hidden ? out.hidden : out.shown).push_back(b);
        maxEnd = std::max(maxEnd, b.end);
    }
    return out;
}

std::vector<BreakInfo> breaks(const std::vector<SegmentRow>& segments, double minGap) {
    const std::vector<SegmentRow> sorted = sortedByStart(segments);
    std::vector<BreakInfo> out;
    if (sorted.size() < 2) return out;
    double coverEnd = sorted.front().end;
    std::optional<QString> coverReason = sorted.front().reason;
    for (size_t i = 1; i < sorted.size(); ++i) {
        const SegmentRow& s = sorted[i];
        if (s.start - coverEnd >= minGap) out.push_back(BreakInfo{coverEnd, s.start, coverReason});
        // Segments 0–100, 20–50 and 180–200 give one break, 100 to 180: the inner one ends earlier
        // and leaves the cover and its reason alone. On equal ends the later segment's reason
        // wins.
        if (s.end >= coverEnd) {
            coverEnd = s.end;
            coverReason = s.reason;
        }
    }
    return out;
}
