// The line under the Convert list: the run's playing time and how it fits its disc, by the
// rules the Convert command applies when it starts.
#include "formats/FormatTables.h"
#include "workflow/ConvertPlanning.h"
#include "workflow/DiscFit.h"

#include <gtest/gtest.h>

namespace {
constexpr qint64 kMin = 60000;
constexpr qint64 kHour = 60 * kMin;
} // namespace

TEST(DiscFit, PlayingTimeAndHowItFits) {
    const struct Case {
        const char* what;
        int format;
        QList<qint64> durations;
        int selected;
        int tableBitRate; // bit/s
        bool fits;
        int videoBitRate;
        int cdCount;
        const char* text;
    } cases[] = {
        {"empty list", kFormatDVD, {}, -1, 8000000, true, 0, 0, ""},
        {"AVI: the total only", kFormatAVI, {40 * kMin, 40 * kMin, 32 * kMin + 10000}, 0, 0, true, 0, 0,
         "1:52:10 in all"},
        // 1:52:10 at the table's 8 Mbit/s would overflow the disc: 35e9 / 6730000 - 224 = 4976 kbit/s.
        {"DVD of three files", kFormatDVD, {40 * kMin, 40 * kMin, 32 * kMin + 10000}, -1, 8000000, true, 4976000, 0,
         "1:52:10 on one DVD at 5.0 Mbit/s"},
        {"DVD that fits at the table's rate", kFormatDVD, {kHour}, -1, 8000000, true, 8000000, 0,
         "1:00:00 on one DVD at 8.0 Mbit/s"},
        // Three hours: the computed rate, capped by the 5000 kbit/s setting only when lower.
        {"DVD of three hours", kFormatDVD, {3 * kHour}, -1, 8000000, true, ComputeDvdBitRate(3 * kHour, 5000) * 1000, 0,
         "3:00:00 on one DVD at 3.0 Mbit/s"},
        {"DVD too long", kFormatDVD, {5 * kHour, 4 * kHour}, -1, 8000000, false, 0, 0,
         "9:00:00 is too long for one DVD (at most 7:56:34): remove some files"},
        {"DVD of unknown length", kFormatDVD, {0}, -1, 8000000, true, 8000000, 0,
         "Length unknown: one DVD at 8.0 Mbit/s"},
        {"DVD with one length unknown", kFormatDVD, {kHour, 0}, -1, 8000000, true, 8000000, 0,
         "at least 1:00:00 on one DVD at 8.0 Mbit/s"},
        // 70 min at 1150 + 224 kbit/s is 721 MB: two 600 MB CDs.
        {"VCD of one file", kFormatVCD, {70 * kMin}, -1, 1150000, true, 0, 2, "1:10:00 on 2 CDs"},
        {"VCD exactly one CD", kFormatVCD, {kMin * 600 * 8000 / 1374 / 60}, -1, 1150000, true, 0, 1, "0:58:13 on 1 CD"},
        {"VCD of the selected file", kFormatVCD, {40 * kMin, 10 * kMin, 3 * kHour}, 2, 1150000, true, 0, 4,
         "3:50:00 in all; the selected file: 3:00:00 on 4 CDs"},
        {"SVCD without a selection", kFormatSVCD, {40 * kMin, 10 * kMin}, -1, 2500000, false, 0, 0,
         "0:50:00 in all; select the one file to burn on SVCD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DiscFitRequest r;
        r.format = c.format;
        r.durationsMs = c.durations;
        r.selected = c.selected;
        r.tableVideoBitRate = c.tableBitRate;
        r.dvdBitrateSetting = 5000;
        const DiscFit fit = PlanDiscFit(r);
        EXPECT_EQ(QString::fromUtf8(c.text), fit.text);
        EXPECT_EQ(c.fits, fit.fits);
        EXPECT_EQ(c.videoBitRate, fit.videoBitRate);
        EXPECT_EQ(c.cdCount, fit.cdCount);
        if (fit.videoBitRate > 0 && fit.totalMs > 0) // what is promised fits the single-layer budget
            EXPECT_LE((double(fit.videoBitRate) + 224000.0) * double(fit.totalMs) / 1000.0, double(kDvdBudgetBits));
    }
}
