// Merging, hiding and breaks of the hour grid's blocks, from plain segment lists.

#include "foundation/settings.h"
#include "ui/calendar/block_merging.h"

#include <gtest/gtest.h>

namespace {
// 09:00 is Berlin wall time, so the expected text "10:30 – 10:31" further down holds only while
// the process runs in that time zone.
constexpr double t0 = 1773820800;  // a day at 09:00 in Berlin

// Takes its bounds in seconds after t0, so seg(1, 3600, 5400) runs from 10:00 to 10:30. The
// defaults give a tracked editing segment of project A without a reason, and a case names only
// what differs from that.
SegmentRow seg(qint64 id, double fromSec, double toSec, Category c = Category::editing,
               const QString& project = QStringLiteral("A"), bool manual = false,
               std::optional<QString> reason = std::nullopt) {
    SegmentRow s;
    s.id = id;
    s.project = project;
    s.category = c;
    s.start = t0 + fromSec;
    s.end = t0 + toSec;
    s.manual = manual;
    s.reason = std::move(reason);
    return s;
}

// The blocks as piece ids, e.g. "1+2|3".
std::string shape(const std::vector<MergedBlock>& blocks) {
    // An empty list gives an empty string, which is how the cases below write "no blocks". Pieces
    // and blocks appear in the order they were returned, so a change of order fails a test too.
    std::string out;
    for (const MergedBlock& b : blocks) {
        if (!out.empty()) out += '|';
        for (size_t i = 0; i < b.pieces.size(); ++i) out += (i ? "+" : "") + std::to_string(b.pieces[i].id);
    }
    return out;
}
}  // namespace

// The settings are one shared object for the whole process. Resetting them on both sides keeps a
// by-project choice made in one test from changing how blocks merge in the next.
class BlockMerging : public ::testing::Test {
protected:
    void SetUp() override { Settings::shared().resetForTesting(); }
    void TearDown() override { Settings::shared().resetForTesting(); }
};

TEST_F(BlockMerging, MergesByProjectTaskPauseAndShortPieces) {
    const QString b = QStringLiteral("B");
    struct Case {
        const char* what;
        std::vector<SegmentRow> segs;
        // The longest pause that still joins and the longest piece that counts as short, both in
        // seconds.
        double gap, blip;
        // Goes into the shared settings, not into the call: mergedBlocks reads it from there.
        bool byProject;
        const char* blocks;
    };
    // The pause must be strictly shorter than the gap: 1499 - 1200 = 299 s joins, 1500 - 1200 =
    // 300 s does not. A short piece joins across a change of task, and with gap 0 it still joins
    // after 1.5 s but not after 2 s. The hand-added entry stays alone although it lasts only 240 s
    // and starts 60 s after its neighbour.
    const Case cases[] = {
        {"nothing", {}, 300, 300, false, ""},
        {"3 min apart", {seg(1, 0, 1200), seg(2, 1380, 2580)}, 300, 300, false, "1+2"},
        {"exactly gap apart", {seg(1, 0, 1200), seg(2, 1500, 2700)}, 300, 300, false, "1|2"},
        {"299 s apart", {seg(1, 0, 1200), seg(2, 1499, 2699)}, 300, 300, false, "1+2"},
        {"other task by task", {seg(1, 0, 1200), seg(2, 1260, 2460, Category::color)}, 300, 300, false, "1|2"},
        {"other task by project", {seg(1, 0, 1200), seg(2, 1260, 2460, Category::color)}, 300, 300, true, "1+2"},
        {"short piece joins", {seg(1, 0, 3600), seg(2, 3660, 3690, Category::color)}, 300, 300, false, "1+2"},
        {"short piece, gap 0", {seg(1, 0, 3600), seg(2, 3660, 3690, Category::color)}, 0, 300, false, "1|2"},
        {"gap 0, long pieces 1 s apart", {seg(1, 0, 600), seg(2, 601, 1201)}, 0, 300, false, "1|2"},
        {"gap 0, blip 1.5 s after", {seg(1, 0, 600), seg(2, 601.5, 611.5)}, 0, 300, false, "1+2"},
        {"gap 0, blip 2 s after", {seg(1, 0, 600), seg(2, 602, 612)}, 0, 300, false, "1|2"},
        {"overlapping", {seg(1, 0, 1200), seg(2, 600, 1800)}, 300, 300, false, "1+2"},
        {"overlapping, gap 0", {seg(1, 0, 1200), seg(2, 600, 1800)}, 0, 300, false, "1|2"},
        {"hand-added between", {seg(1, 0, 600), seg(2, 660, 900, Category::admin, "A", true), seg(3, 960, 1500)},
         300, 300, false, "1|2|3"},
        {"A, B, A touching", {seg(1, 0, 600), seg(2, 600, 1200, Category::editing, b), seg(3, 1200, 1800)}, 300, 300,
         false, "1|2|3"},
    };
    for (const Case& c : cases) {
        Settings::shared().setCalColorByProject(c.byProject);
        EXPECT_EQ(shape(mergedBlocks(c.segs, c.gap, c.blip)), c.blocks) << c.what;
    }

    // One block's figures: its span, its worked time (overlaps twice), its leading task.
    Settings::shared().setCalColorByProject(false);
    // The 180 s pause counts in the span but not in the worked time: 1200 + 1200 = 2400 s of 2580
    // s.
    const auto joined = mergedBlocks({seg(1, 0, 1200), seg(2, 1380, 2580)}, 300, 300);
    ASSERT_EQ(joined.size(), 1u);
    EXPECT_EQ(joined[0].start, t0);
    EXPECT_EQ(joined[0].end, t0 + 2580);
    EXPECT_EQ(joined[0].worked(), 2400);
    EXPECT_EQ(joined[0].span(), 2580);
    // Editing leads with 3600 s against 30 s of color.
    const auto absorbed = mergedBlocks({seg(1, 0, 3600), seg(2, 3660, 3690, Category::color)}, 300, 300);
    EXPECT_EQ(absorbed[0].main(), Category::editing);
    // The worked time may exceed the span: two pieces of 1200 s within 1800 s give 2400 s.
    const auto overlap = mergedBlocks({seg(1, 0, 1200), seg(2, 600, 1800)}, 300, 300);
    EXPECT_EQ(overlap[0].worked(), 2400);
    EXPECT_EQ(overlap[0].end, t0 + 1800);
    // Index 1 exists only because the hand-added entry is not merged into the first block.
    const auto manual = mergedBlocks({seg(1, 0, 600), seg(2, 660, 900, Category::admin, "A", true)}, 300, 300);
    EXPECT_TRUE(manual[1].manual);
}

TEST_F(BlockMerging, HidesOnlyLoneShortTrackedBlocks) {
    struct Case {
        const char* what;
        std::vector<SegmentRow> segs;
        double gap, hide;
        const char* shown;
        const char* hidden;
    };
    // A block is hidden only if it is short, tracked and has at least 60 s free on each side; a
    // side without a neighbour counts as free. A neighbour that is short itself still protects: 70
    // - 40 = 30 s apart shows both, 130 - 40 = 90 s apart hides both.
    const Case cases[] = {
        {"one short alone", {seg(1, 0, 40)}, 0, 300, "", "1"},
        {"hide 0", {seg(1, 0, 40)}, 0, 0, "1", ""},
        {"59 s free before", {seg(1, 0, 600), seg(2, 659, 699, Category::color, "B")}, 0, 300, "1|2", ""},
        {"60 s free both sides",
         {seg(1, 0, 600), seg(2, 660, 700, Category::color, "B"), seg(3, 760, 1400)}, 0, 300, "1|3", "2"},
        {"two 40 s blocks 30 s apart", {seg(1, 0, 40), seg(2, 70, 110, Category::color, "B")}, 0, 300, "1|2", ""},
        {"two 40 s blocks 90 s apart", {seg(1, 0, 40), seg(2, 130, 170, Category::color, "B")}, 0, 300, "", "1|2"},
        {"hand-added is always shown", {seg(1, 0, 40, Category::admin, "A", true)}, 0, 300, "1", ""},
    };
    for (const Case& c : cases) {
        // Both lists are compared, so a block that is dropped from one must turn up in the other.
        const VisibleBlocks v = visibleBlocks(c.segs, c.gap, c.hide);
        EXPECT_EQ(shape(v.shown), c.shown) << c.what;
        EXPECT_EQ(shape(v.hidden), c.hidden) << c.what;
    }
}

TEST_F(BlockMerging, BreaksBetweenCoveredTimeWithTheirTexts) {
    EXPECT_TRUE(breaks({}).empty());
    EXPECT_TRUE(breaks({seg(1, 0, 1800)}).empty());
    // 10:00–10:30 and 10:31–11:00: one break of exactly a minute; 59 s gives none.
    const auto one = breaks({seg(1, 3600, 5400), seg(2, 5460, 7200)});
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].start, t0 + 5400);
    EXPECT_EQ(one[0].end, t0 + 5460);
    EXPECT_EQ(one[0].times(), QStringLiteral("10:30 \u2013 10:31"));
    // 5459 - 5400 = 59 s, one second below the shortest break.
    EXPECT_TRUE(breaks({seg(1, 3600, 5400), seg(2, 5459, 7200)}).empty());
    // A segment inside covered time neither opens a break nor changes the reason.
    const auto inside = breaks({seg(1, 0, 1800, Category::editing, "A", false, QStringLiteral("idle")),
                                seg(2, 300, 600, Category::editing, "A", false, QStringLiteral("pause")),
                                seg(3, 3600, 4000)});
    // Covered time runs on to 1800 despite the piece ending at 600, so the break takes its reason
    // from the segment that ends last before it.
    ASSERT_EQ(inside.size(), 1u);
    EXPECT_EQ(inside[0].start, t0 + 1800);
    EXPECT_EQ(inside[0].reason, QStringLiteral("idle"));

    struct Text {
        std::optional<QString> reason;
        double seconds;
        const char* title;
    };
    // Idle time changes its title at 1800 s, and minutes are rounded down: 1799 s reads 29m. A
    // switch of project adds no words, just like a missing reason.
    const Text texts[] = {
        {QStringLiteral("idle"), 1799, "\u23F8 Break \u00B7 29m \u00B7 idle"},
        {QStringLiteral("idle"), 1800, "\u2615 Away \u00B7 30m \u00B7 idle"},
        {QStringLiteral("pause"), 7200, "\u23EF Paused \u00B7 2h 00m"},
        {QStringLiteral("stop"), 600, "\u23F8 Break \u00B7 10m \u00B7 Resolve closed"},
        {QStringLiteral("switch"), 600, "\u23F8 Break \u00B7 10m"},
        {std::nullopt, 600, "\u23F8 Break \u00B7 10m"},
    };
    for (const Text& t : texts)
        EXPECT_EQ(BreakInfo({t0, t0 + t.seconds, t.reason}).title(), QString::fromUtf8(t.title));
    // The key is the whole minute of the start, with seconds and fractions dropped: 1700000059.9 /
    // 60 = 28333334.33. The end plays no part, so a break keeps its key while its end moves.
    EXPECT_EQ(BreakInfo({1700000059.9, 1700000200, std::nullopt}).key(), 28333334);
}
