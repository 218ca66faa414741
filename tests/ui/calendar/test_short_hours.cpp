/*
 * Checks the text shortHours makes of seconds: part minutes are cut, not rounded (3599 gives
 * "59m"), and hours run on past a day ("25h").
 */
#include "ui/calendar/short_hours.h"

#include <gtest/gtest.h>

TEST(ShortHours, CutsToWholeMinutesAndDropsTheMinuteUnit) {
    const std::pair<double, const char*> cases[] = {
        {0, "0m"},       {59, "0m"},      {600, "10m"},    {3599, "59m"},  {3600, "1h"},
        {3600.9, "1h"},  {3660, "1h01"},  {5400, "1h30"},  {7199, "1h59"}, {7200, "2h"},
        {90000, "25h"},
    };
    for (const auto& [seconds, text] : cases) EXPECT_EQ(shortHours(seconds), QString::fromLatin1(text)) << seconds;
}
