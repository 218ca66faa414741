// The tour's step table: the shape every later piece of the tour relies on.

#include "onboarding/tour_steps.h"

#include <gtest/gtest.h>

// Pins the tour's step table and the side-panel lookup by checking each entry against its
// position. Positions count from 0, so 17 is the closing card, the one step with no spot, no
// bullets and a centred place. Inserting or moving a step shifts the positions tested here, and
// those in the view tests that pick steps by number.
TEST(TourSteps, TheTableHasItsEighteenStepsInShape) {
    const auto& steps = Tour::steps();
    ASSERT_EQ(steps.size(), 18u);
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        const TourStepInfo& info = steps[i];
        const bool last = i == 17;
        EXPECT_EQ(info.final, last);
        EXPECT_EQ(!info.spot.has_value(), last);
        EXPECT_EQ(info.placement == TourPlacement::center, last);
        EXPECT_EQ(info.bullets.size(), last ? 0 : (i == 8 || i == 12) ? 2 : 3);
        EXPECT_EQ(info.hasExample(), i == 2 || i == 6);
        EXPECT_EQ(info.idle, i == 2);
        EXPECT_EQ(info.extra == TourExtra::calendarAdd, i == 13);
        EXPECT_EQ(info.calView.has_value(), i >= 10 && i <= 13);
        // A step on a side-panel page leaves that page's item undimmed.
        if (info.section != AppSection::tracker)
            EXPECT_EQ(info.also, TourSpots::side(info.section));
        else
            EXPECT_FALSE(info.also);
    }
    // These texts must match the demo project names exactly for the step to find its card.
    EXPECT_EQ(steps[7].expand, QStringLiteral("Wedding highlight"));
    EXPECT_EQ(steps[9].scroll, QStringLiteral("Rally aftermovie"));
    EXPECT_EQ(steps[16].placement, TourPlacement::statusItem);
}

TEST(TourSteps, SidePanelSpots) {
    EXPECT_FALSE(TourSpots::side(AppSection::tracker));
    EXPECT_FALSE(TourSpots::side(AppSection::settings));
    for (AppSection s : {AppSection::calendar, AppSection::stats, AppSection::clients}) {
        // The assertion comes first because the next line dereferences the optional.
        ASSERT_TRUE(TourSpots::side(s));
        EXPECT_TRUE(TourSpots::isSide(*TourSpots::side(s)));
    }
    EXPECT_FALSE(TourSpots::isSide(TourSpot::page));
}
