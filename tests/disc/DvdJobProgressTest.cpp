// The authoring job's own progress and its throttled display; the run places it in 75..85.
#include "disc/DvdJobProgress.h"
#include "support/TestJobHost.h"
#include "workflow/Job.h"

#include <gtest/gtest.h>

namespace {

TEST(DvdJobProgress, StepsPlacedInSeventyFiveToEightyFive) {
    struct Case {
        double p;
        int k, m;
        double v;
    } cases[] = {
        {0, 0, 2, 75.0},  {50, 0, 2, 77.5}, {100, 0, 2, 80.0}, {50, 1, 2, 82.5},
        {100, 1, 2, 85.0}, {30, 0, 0, 78.0}, // a step count of 0 counts as 1
        {100, 3, 2, 85.0},                   // capped
    };
    TestJobHost parent;
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(JobShareHost(parent, 75, 85).Place(AuthoringPercent(c.p, c.k, c.m)), c.v)
            << c.p << " " << c.k << "/" << c.m;
}

TEST(DvdJobProgress, DisplayChangesOnlyOnMultiplesOfFiveHundredths) {
    // 25.0 and 12.5 are 2500 and 1250 hundredths, both multiples of five, so the display changes.
    EXPECT_TRUE(ShowsAuthoringValue(25.0));
    EXPECT_TRUE(ShowsAuthoringValue(12.5));
    EXPECT_FALSE(ShowsAuthoringValue(26.25 + 0.0125)); // 2626
    // 6.26% of a single step is 626 hundredths, which is not a multiple of five, so the display
    // keeps its old value.
    EXPECT_FALSE(ShowsAuthoringValue(AuthoringPercent(6.26, 0, 1)));
    EXPECT_EQ(CompletedText(QString::fromLatin1(kAuthoringPrefix), 77.5),
              QStringLiteral("Authoring in progress...... Completed: 77.50%"));
}

} // namespace
