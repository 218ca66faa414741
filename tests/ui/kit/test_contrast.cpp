#include "test_kit.h"

#include "foundation/category.h"
#include "foundation/theme.h"
#include "model/billing_step.h"
#include "ui/kit/billing_pill.h"
#include "ui/kit/kit_paint.h"
#include "ui/kit/stat_card.h"
#include "ui/kit/tag.h"

#include <vector>

namespace {

// One colour pairing of a chip or tag: what is drawn on what, over the surface under the chip.
struct Pairing {
    std::string what;
    QColor front;  // text or edge, maybe see-through
    QColor fill;   // the chip's fill, maybe see-through (transparent: the edge lies on the surface)
    double least;
};

// Every chip and tag of the kit and what it is drawn in, in the appearance in effect.
std::vector<Pairing> pairings() {
    using namespace KitPaint;
    std::vector<Pairing> all;
    const Tag plain(QStringLiteral("Client"));
    all.push_back({"plain tag", plain.textColor(), plain.fillColor(), textContrast});
    std::vector<std::pair<std::string, QColor>> tints{{"accent", Theme::pause()},
                                                      {"positive", Theme::positive()},
                                                      {"negative", Theme::negative()},
                                                      {"idle", Theme::idle()}};
    for (Category c : Categories::allCases) tints.push_back({rawValue(c).toStdString(), color(c)});
    for (const auto& [name, tint] : tints) {
        const Tag tag(QStringLiteral("New"), tint);
        all.push_back({name + " tag", tag.textColor(), tag.fillColor(), textContrast});
    }
    all.push_back({"sheet header chip", Theme::muted(), Theme::chip(), textContrast});
    all.push_back({"stat card chip", StatCard::chipText(), StatCard::chipFill(), textContrast});
    for (BillingStep step : {BillingStep::completed, BillingStep::invoiced, BillingStep::paid}) {
        for (bool solid : {true, false}) {
            const BillingPill::Colors c = BillingPill::colors(step, solid);
            all.push_back({(solid ? "solid pill " : "outlined pill ") + std::to_string(int(step)), c.content,
                           c.fill, textContrast});
        }
    }
    // Clickable chips on the sheet background: "Count as Admin" and the break note's quick picks.
    all.push_back({"button chip text", Theme::text(), Theme::chip(), textContrast});
    all.push_back({"chosen pick text", Theme::text(), faded(Theme::pause(), 0.2), textContrast});
    all.push_back({"button chip edge", chipEdge(), QColor(0, 0, 0, 0), edgeContrast});
    all.push_back({"chosen pick edge", chipEdge(Theme::pause()), QColor(0, 0, 0, 0), edgeContrast});
    return all;
}

}  // namespace

TEST_F(KitTest, EveryChipAndTagReadsOnItsBackgroundInBothAppearances) {
    for (bool dark : {false, true}) {
        Theme::ScopedAppearance appearance(dark);
        for (const Pairing& pair : pairings()) {
            for (const QColor& surface : {Theme::panel(), Theme::bg()}) {
                const QColor under = KitPaint::over(pair.fill, surface);
                const double ratio = KitPaint::contrastRatio(KitPaint::over(pair.front, under), under);
                EXPECT_GE(ratio, pair.least) << pair.what << (dark ? " dark" : " light") << " on "
                                             << surface.name().toStdString();
            }
        }
    }
}

TEST_F(KitTest, ChipColoursThatAlreadyReadAreKept) {
    struct Case {
        Category task;
        bool dark;
        bool kept;
    };
    // Bright task colours read on their faint tint in the dark appearance; in the light one they
    // are deepened, and Editing's blue is lightened a little in the dark one.
    for (const Case& c : {Case{Category::preprod, true, true}, Case{Category::fusion, true, true},
                          Case{Category::editing, true, false}, Case{Category::editing, false, false},
                          Case{Category::fusion, false, false}}) {
        Theme::ScopedAppearance appearance(c.dark);
        const QColor tint = color(c.task);
        const Tag tag(QStringLiteral("New"), tint);
        const std::string what = rawValue(c.task).toStdString() + (c.dark ? " dark" : " light");
        EXPECT_EQ(tag.textColor().rgb() == tint.rgb(), c.kept) << what;
        // Only as far as needed: just past the least contrast, not black or white.
        const QColor under = KitPaint::over(tag.fillColor(), Theme::panel());
        if (!c.kept) EXPECT_LT(KitPaint::contrastRatio(tag.textColor(), under), KitPaint::textContrast + 0.6) << what;
    }
    // The quiet chips keep the palette's colours: their text already reads.
    Theme::ScopedAppearance light(false);
    EXPECT_EQ(Tag(QStringLiteral("Client")).textColor(), Theme::muted());
    EXPECT_EQ(BillingPill::colors(BillingStep::completed, true).fill.rgb(), Theme::positive().rgb());
}
