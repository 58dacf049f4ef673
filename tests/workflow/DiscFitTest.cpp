// The line under the Convert list: the run's playing time and how it fits its disc, by the
// rules the Convert command applies when it starts.
#include "formats/FormatTables.h"
#include "workflow/ConvertPlanning.h"
#include "workflow/DiscFit.h"
#include "workflow/DvdBudget.h"

#include <gtest/gtest.h>

namespace {
// Milliseconds in a minute and in an hour, because durations are given in ms.
constexpr qint64 kMin = 60000;
constexpr qint64 kHour = 60 * kMin;
} // namespace

// One table of runs for PlanDiscFit: the shown text, whether it fits, the promised video rate and
// the CD count.
TEST(DiscFit, PlayingTimeAndHowItFits) {
    // `selected` is -1 when no file is selected, and `tableBitRate` is the format table's video
    // rate. `videoBitRate` and `cdCount` are 0 where the format has none.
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
        // 1:52:10 at the table's 8 Mbit/s would overflow the disc: lowered to fill 97 % of it.
        {"DVD of three files", kFormatDVD, {40 * kMin, 40 * kMin, 32 * kMin + 10000}, -1, 8000000, true, 5005000, 0,
         "1:52:10 on one DVD-5 at 5.0 Mbit/s, 97 % full, two passes"},
        {"DVD that fits at the table's rate", kFormatDVD, {kHour}, -1, 8000000, true, 8000000, 0,
         "1:00:00 on one DVD-5 at 8.0 Mbit/s, 82 % full, one pass"},
        {"DVD of three hours", kFormatDVD, {3 * kHour}, -1, 8000000, true, 3022000, 0,
         "3:00:00 on one DVD-5 at 3.0 Mbit/s, 97 % full, two passes"},
        {"DVD too long", kFormatDVD, {5 * kHour, 4 * kHour}, -1, 8000000, false, 0, 0,
         "9:00:00 is too long for one DVD-5 (at most 7:49:51): remove some files or choose DVD-9"},
        {"DVD of unknown length", kFormatDVD, {0}, -1, 8000000, true, 8000000, 0,
         "Length unknown: one DVD-5 at 8.0 Mbit/s, one pass"},
        {"DVD with one length unknown", kFormatDVD, {kHour, 0}, -1, 8000000, true, 8000000, 0,
         "at least 1:00:00 on one DVD-5 at 8.0 Mbit/s, 82 % full, one pass"},
        // 70 min at 1150 + 224 kbit/s is 721 MB: two 600 MB CDs.
        {"VCD of one file", kFormatVCD, {70 * kMin}, -1, 1150000, true, 0, 2, "1:10:00 on 2 CDs"},
        {"VCD exactly one CD", kFormatVCD, {kMin * 600 * 8000 / 1374 / 60}, -1, 1150000, true, 0, 1, "0:58:13 on 1 CD"},
        {"VCD of the selected file", kFormatVCD, {40 * kMin, 10 * kMin, 3 * kHour}, 2, 1150000, true, 0, 4,
         "3:50:00 in all; the selected file: 3:00:00 on 4 CDs"},
        {"SVCD without a selection", kFormatSVCD, {40 * kMin, 10 * kMin}, -1, 2500000, false, 0, 0,
         "0:50:00 in all; select the one file to burn on SVCD"},
    };
    // Every case runs with the same fixed dvdBitrateSetting, while the disc size and encoding keep
    // their defaults.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The VCD one-CD case uses 60000·600·8000/1374/60 ms, which is 3,493,449 ms in integer
        // division. At 1150+224 kbit/s that just fills 600 MB, shown as 0:58:13 on 1 CD.
        DiscFitRequest r;
        r.format = c.format;
        r.durationsMs = c.durations;
        r.selected = c.selected;
        r.tableVideoBitRate = c.tableBitRate;
        r.dvdBitrateSetting = 5000;
        // In the selected-file VCD case the total is 40+10+180 min = 3:50:00. The selected 3 h at
        // 1374 kbit/s comes to about 1855 MB, which needs 4 CDs of 600 MB.
        const DiscFit fit = PlanDiscFit(r);
        EXPECT_EQ(QString::fromUtf8(c.text), fit.text);
        EXPECT_EQ(c.fits, fit.fits);
        EXPECT_EQ(c.videoBitRate, fit.videoBitRate);
        EXPECT_EQ(c.cdCount, fit.cdCount);
        // A run of unknown length has totalMs 0 and is skipped. The "at least" case still has a
        // known total and is checked against the disc's bytes.
        if (fit.videoBitRate > 0 && fit.totalMs > 0) // what is promised fits the disc
            EXPECT_LE(EstimateDvdDiscBytes(DvdBudgetRequestFor(r), fit.videoBitRate), DvdDiscBytes(r.discSize));
    }
}

// The disc's size, the encoding and every title's tracks change the fit as the user chose
// them; a rate under 2 Mbit/s comes with its warning.
TEST(DiscFit, DiscSizeEncodingAndTracks) {
    // Second table: disc size, encoding and per-title audio track counts vary at a fixed 8 Mbit/s
    // table rate.
    const struct Case {
        const char* what;
        DiscSize size;
        EncodingMode encoding;
        QList<qint64> durations;
        QList<int> audio;
        bool twoPass;
        bool warned;
        const char* text;
    } cases[] = {
        {"3 h on DVD-9: room to spare", DiscSize::Dvd9, EncodingMode::Standard, {3 * kHour}, {1}, true, false,
         "3:00:00 on one DVD-9 at 5.5 Mbit/s, 97 % full, two passes"},
        {"1 h, best", DiscSize::Dvd5, EncodingMode::Best, {kHour}, {1}, true, false,
         "1:00:00 on one DVD-5 at 8.0 Mbit/s, 84 % full, two passes"},
        {"3 h, two 448 kbit/s tracks", DiscSize::Dvd5, EncodingMode::Standard, {3 * kHour}, {2}, true, false,
         "3:00:00 on one DVD-5 at 2.4 Mbit/s, 97 % full, two passes"},
        {"5 h: poor", DiscSize::Dvd5, EncodingMode::Standard, {3 * kHour, 2 * kHour}, {1, 1}, true, true,
         "5:00:00 on one DVD-5 at 1.5 Mbit/s, 97 % full, two passes (the picture will be poor)"},
        {"6 h, a second track on half: too long", DiscSize::Dvd5, EncodingMode::Standard, {3 * kHour, 3 * kHour},
         {1, 2}, false, false, "6:00:00 is too long for one DVD-5 (at most 5:46:20): remove some files or choose DVD-9"},
    };
    // Every case is a DVD with 448 kbit/s audio tracks. `audio` holds one track count per title,
    // matching `durations`.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DiscFitRequest r;
        r.format = kFormatDVD;
        r.durationsMs = c.durations;
        r.tableVideoBitRate = 8000000;
        r.discSize = c.size;
        r.encoding = c.encoding;
        r.audioTracks = c.audio;
        r.audioBitRate = 448000;
        const DiscFit fit = PlanDiscFit(r);
        EXPECT_EQ(QString::fromUtf8(c.text), fit.text);
        EXPECT_EQ(c.twoPass, fit.twoPass);
        // Only the 1.5 Mbit/s case falls under 2 Mbit/s, so only that one carries a warning.
        EXPECT_EQ(c.warned, !fit.warning.isEmpty());
        // Runs that are too long have no promised rate, so only fitting runs are checked against
        // the disc's capacity.
        if (fit.fits)
            EXPECT_LE(EstimateDvdDiscBytes(DvdBudgetRequestFor(r), fit.videoBitRate), DvdDiscBytes(c.size));
    }
}
