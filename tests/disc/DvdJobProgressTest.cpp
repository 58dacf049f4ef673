// The authoring share of the whole job's progress and its throttled display.
#include "disc/DvdJobProgress.h"

#include <gtest/gtest.h>

namespace {

TEST(DvdJobProgress, MapsStepsIntoSeventyFiveToEightyFive) {
    struct Case {
        double p;
        int k, m;
        double v;
    } cases[] = {
        {0, 0, 2, 75.0},  {50, 0, 2, 77.5}, {100, 0, 2, 80.0}, {50, 1, 2, 82.5},
        {100, 1, 2, 85.0}, {30, 0, 0, 78.0}, // a step count of 0 counts as 1
        {100, 3, 2, 85.0},                   // capped
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(AuthoringOverallPercent(c.p, c.k, c.m), c.v) << c.p << " " << c.k << "/" << c.m;
}

TEST(DvdJobProgress, DisplayChangesOnlyOnMultiplesOfFiveHundredths) {
    const QString prefix = QString::fromLatin1(kAuthoringPrefix);
    const auto shown = AuthoringDisplayFor(77.5, prefix);
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(shown->bar, 78);
    EXPECT_EQ(shown->status, QStringLiteral("Authoring in progress...... Completed: 77.50%"));
    EXPECT_FALSE(AuthoringDisplayFor(77.625, prefix).has_value()); // 7762
    EXPECT_FALSE(AuthoringDisplayFor(AuthoringOverallPercent(6.25, 0, 1), prefix).has_value()); // 75.625
    const auto quarter = AuthoringDisplayFor(AuthoringOverallPercent(25, 0, 2), prefix);           // 76.25
    ASSERT_TRUE(quarter.has_value());
    EXPECT_EQ(quarter->bar, 76);
    EXPECT_EQ(quarter->status, QStringLiteral("Authoring in progress...... Completed: 76.25%"));
}

} // namespace
