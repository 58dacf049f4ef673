// The DVD encoder's bit rate: the table's while the run fits on one DVD, the computed one
// once it would not, and a refusal for a run too long at any sensible rate.
#include "workflow/ConvertPlanning.h"

#include <gtest/gtest.h>

TEST(DvdBitRateFit, TableRateUntilTheDiscWouldOverflow) {
    const qint64 hour = 3600000;
    const struct {
        qint64 totalMs;
        int expected; // bit/s
    } cases[] = {
        {0, 8000000},                   // length unknown: the table's
        {hour, 8000000},                // 1 h at 8224 kbit/s is 3.7 GB
        {qint64(1.05 * hour), 8000000}, // 3.9 GB, still inside the budget
        {qint64(1.2 * hour), 5000000},  // 4.4 GB: the computed rate (capped by the setting)
        {3 * hour, ComputeDvdBitRate(3 * hour, 5000) * 1000},
        {6 * hour, ComputeDvdBitRate(6 * hour, 5000) * 1000},
    };
    for (const auto& c : cases) {
        const int computed = ComputeDvdBitRate(c.totalMs, 5000);
        const int rate = DvdEncoderBitRate(8000000, c.totalMs, computed);
        EXPECT_EQ(rate, c.expected) << c.totalMs;
        // Whatever is chosen, video and audio fit the single-layer budget.
        EXPECT_LE((double(rate) + 224000.0) * double(c.totalMs) / 1000.0, 35e9) << c.totalMs;
    }
}

TEST(DvdBitRateFit, RunsTooLongForOneDiscAreRefused) {
    const qint64 hour = 3600000;
    EXPECT_TRUE(DvdRunFits(0));
    EXPECT_TRUE(DvdRunFits(3 * hour));
    EXPECT_TRUE(DvdRunFits(7 * hour));
    EXPECT_FALSE(DvdRunFits(8 * hour));
    EXPECT_FALSE(DvdRunFits(24 * hour));
}
