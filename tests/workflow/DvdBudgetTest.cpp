// How a DVD run fills its disc: every track counted, the packs and the file system, DVD-5
// and DVD-9, one pass while there is room and two passes aiming just under full.
#include "workflow/DvdBudget.h"

#include <gtest/gtest.h>

namespace {
constexpr qint64 kHour = 3600000;

DvdBudgetRequest Request(DiscSize size, EncodingMode mode, QList<DvdTitleStreams> titles, int audioBitRate = 448000) {
    DvdBudgetRequest r;
    r.size = size;
    r.encoding = mode;
    r.titles = std::move(titles);
    r.audioBitRate = audioBitRate;
    r.tableVideoBitRate = 8000000;
    return r;
}
} // namespace

// The case that overflowed before: three hours, AC-3 at 448 kbit/s, two audio tracks. Worked
// out here pack by pack, apart from the planner's own model: a 2048-byte pack carries at most
// 2048 - 14 (pack header) - 9 (PES header) - 4 (AC-3 sub-stream header) = 2021 bytes, a
// navigation pack comes with every GOP (15 frames, 0.6 s), and the file system and menus
// take their allowances.
TEST(DvdBudget, ThreeHoursWithTwoAc3TracksFitsOnDvd5) {
    const DvdBudget b = PlanDvdBudget(Request(DiscSize::Dvd5, EncodingMode::Standard, {{3 * kHour, 2, 0}}));
    ASSERT_TRUE(b.fits);
    EXPECT_TRUE(b.twoPass);
    const double seconds = 3 * 3600;
    const double streams = (double(b.videoBitRate) + 2 * 448000.0) * seconds / 8;
    const double packs = std::ceil(streams / 2021) * 2048;
    const double navigation = seconds / 0.6 * 2048;
    const double disc = packs + navigation + kFileSystemBytes + kMenuBytes;
    EXPECT_LE(disc, 4.7e9);
    EXPECT_GE(disc, 0.95 * 4.7e9) << "the disc is to be filled, not left a tenth empty";
    // 3 h of video at the old flat 224 kbit/s audio allowance would not have fitted.
    EXPECT_GT((3016000.0 + 2 * 448000.0) * seconds / 8, 4.68e9 - 1);
    EXPECT_LT(b.videoBitRate, 2500000);
    EXPECT_GT(b.videoBitRate, 2200000);
}

TEST(DvdBudget, PassesRateAndFillPerDiscAndMode) {
    const struct Case {
        const char* what;
        DiscSize size;
        EncodingMode mode;
        qint64 ms;
        int audio;
        bool fits, twoPass, poor;
        bool tableRate; // the table's 8 Mbit/s is kept
    } cases[] = {
        {"1 h fits at the table's rate", DiscSize::Dvd5, EncodingMode::Standard, kHour, 1, true, false, false, true},
        {"1 h, Best: two passes at the table's rate", DiscSize::Dvd5, EncodingMode::Best, kHour, 1, true, true, false,
         true},
        {"2 h: lowered, two passes", DiscSize::Dvd5, EncodingMode::Standard, 2 * kHour, 1, true, true, false, false},
        {"2 h on DVD-9: the table's rate", DiscSize::Dvd9, EncodingMode::Standard, 2 * kHour, 1, true, false, false,
         true},
        {"6 h on DVD-5: poor picture", DiscSize::Dvd5, EncodingMode::Standard, 6 * kHour, 1, true, true, true, false},
        {"9 h: too long for DVD-5", DiscSize::Dvd5, EncodingMode::Standard, 9 * kHour, 1, false, true, false, false},
        {"9 h on DVD-9", DiscSize::Dvd9, EncodingMode::Standard, 9 * kHour, 1, true, true, true, false},
        {"unknown length: the table's rate", DiscSize::Dvd5, EncodingMode::Standard, 0, 1, true, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DvdBudgetRequest r = Request(c.size, c.mode, {{c.ms, c.audio, 0}});
        const DvdBudget b = PlanDvdBudget(r);
        EXPECT_EQ(c.fits, b.fits);
        EXPECT_EQ(c.twoPass, b.twoPass);
        EXPECT_EQ(c.poor, b.poorPicture);
        EXPECT_EQ(c.tableRate, b.videoBitRate == 8000000) << b.videoBitRate;
        EXPECT_EQ(b.capacityBytes, c.size == DiscSize::Dvd9 ? 8500000000LL : 4700000000LL);
        if (!b.fits || c.ms == 0)
            continue;
        EXPECT_LE(b.estimatedBytes, b.capacityBytes);
        if (!c.tableRate) // lowered: two passes aim at 96-98 % of the disc
            EXPECT_NEAR(b.fill, 0.97, 0.01);
        else if (!c.twoPass) // one pass keeps room for its drift
            EXPECT_LE(b.fill, kOnePassFill);
    }
}

TEST(DvdBudget, EveryTrackOfEveryTitleCounts) {
    const DvdBudget one = PlanDvdBudget(Request(DiscSize::Dvd5, EncodingMode::Standard, {{kHour, 1, 0}, {kHour, 1, 0}}));
    const DvdBudget more =
        PlanDvdBudget(Request(DiscSize::Dvd5, EncodingMode::Standard, {{kHour, 1, 0}, {kHour, 3, 2}}));
    // Two more 448 kbit/s tracks for half the run take about 448 kbit/s from the video.
    EXPECT_NEAR(one.videoBitRate - more.videoBitRate, 448000 + 10000, 30000);
    EXPECT_NEAR(more.fill, 0.97, 0.01);
    // Eight tracks on one title leave the video a lower peak inside the 10.08 Mbit/s mux rate.
    const DvdBudget eight = PlanDvdBudget(Request(DiscSize::Dvd5, EncodingMode::Best, {{600000, 8, 0}}));
    EXPECT_LE(eight.peakBitRate + 8 * 448000, kDvdMuxRate);
    EXPECT_LE(eight.videoBitRate, eight.peakBitRate);
    const DvdBudget plain = PlanDvdBudget(Request(DiscSize::Dvd5, EncodingMode::Best, {{600000, 1, 0}}));
    EXPECT_GT(plain.peakBitRate, 9000000);
    EXPECT_LE(plain.peakBitRate, kDvdVideoPeakLimit);
}

TEST(DvdBudget, AnEncodingThatOvershotIsRefitted) {
    const DvdBudgetRequest r = Request(DiscSize::Dvd5, EncodingMode::Standard, {{3 * kHour, 2, 0}});
    const DvdBudget b = PlanDvdBudget(r);
    const qint64 planned = b.estimatedBytes - kFileSystemBytes - kMenuBytes; // the titles' files as modelled
    EXPECT_EQ(0, RefitDvdVideoBitRate(r, b.videoBitRate, planned));
    EXPECT_EQ(0, RefitDvdVideoBitRate(r, b.videoBitRate, qint64(planned * 1.01)));
    // 3 % over: the disc would not hold it; the new rate, overshooting alike, lands at 97 %.
    const qint64 over = qint64(planned * 1.03);
    const int lower = RefitDvdVideoBitRate(r, b.videoBitRate, over);
    ASSERT_GT(lower, 0);
    EXPECT_LT(lower, b.videoBitRate);
    const double drift = double(over) / double(planned);
    const double again = double(EstimateDvdDiscBytes(r, lower) - kFileSystemBytes - kMenuBytes) * drift +
                         kFileSystemBytes + kMenuBytes;
    EXPECT_NEAR(again / 4.7e9, 0.97, 0.005);
}

TEST(DvdBudget, TextsSayDiscFillAndPasses) {
    const DvdBudget b = PlanDvdBudget(Request(DiscSize::Dvd5, EncodingMode::Standard, {{3 * kHour, 2, 0}}));
    EXPECT_EQ(DvdBudgetText(b, DiscSize::Dvd5), QStringLiteral("DVD-5, 97 % full, two passes"));
    EXPECT_TRUE(DvdPoorPictureWarning(b).isEmpty());
    const DvdBudget poor = PlanDvdBudget(Request(DiscSize::Dvd5, EncodingMode::Standard, {{6 * kHour, 1, 0}}));
    EXPECT_TRUE(DvdPoorPictureWarning(poor).contains(QStringLiteral("the picture will be poor")));
}
