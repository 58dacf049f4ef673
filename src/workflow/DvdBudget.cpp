/*
 * Models the disc's bytes as a straight line in the video bit rate, a + b·rate. Here a holds the
 * file system, the menus and each title's audio and subtitles in their packs, and b holds each
 * title's seconds/8 with the pack overhead. PlanDvdBudget keeps the table rate, capped at the
 * peak, while the line stays under kOnePassFill of the capacity. Otherwise it solves the line for
 * kTwoPassFill and switches to two passes. RefitDvdVideoBitRate uses the same line after encoding,
 * scaled by the drift actually measured. The text helpers put a finished budget into words.
 */
#include "workflow/DvdBudget.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPackOverhead = 0.02;    // pack and packet headers, padding
// One 2048-byte navigation pack each half second gives 4096 bytes per second.
constexpr double kNavBytesPerSecond = 4096; // a 2048-byte navigation pack every half second
// The streams' share of the mux rate: the packs' own headers take the rest.
constexpr double kMuxShareForStreams = 0.98;

// A negative length counts as 0 seconds.
double Seconds(const DvdTitleStreams& t) { return double(std::max<qint64>(0, t.durationMs)) / 1000.0; }

// Bit/s of a title's audio and subtitle tracks.
double OtherStreamsBitRate(const DvdTitleStreams& t, int audioBitRate) {
    // Two audio tracks at 224000 and one subtitle give 458,000 bit/s; negative counts clamp to 0.
    return double(std::max(0, t.audioTracks)) * audioBitRate + double(std::max(0, t.subtitleTracks)) * kSubtitleTrackBitRate;
}

// With two scene menus: 12e6 + 32e6 + 2·4e6 = 52,000,000 bytes.
qint64 FixedBytes(const DvdBudgetRequest& r) {
    return kFileSystemBytes + kMenuBytes + qint64(std::max(0, r.sceneMenus)) * kSceneMenuBytes;
}

// The disc's bytes as a + b * video bit rate.
struct Linear {
    double a = 0;
    double b = 0;
};

// A 3600 s title adds 3600/8·1.02 = 459 bytes per bit/s to b. Its navigation packs go into a,
// since they do not grow with the rate.
Linear DiscBytesLine(const DvdBudgetRequest& r) {
    Linear line{double(FixedBytes(r)), 0};
    for (const DvdTitleStreams& t : r.titles) {
        const double s = Seconds(t);
        line.a += double(DvdMuxedBytes(OtherStreamsBitRate(t, r.audioBitRate) * s / 8.0, s));
        line.b += s / 8.0 * (1.0 + kPackOverhead);
    }
    return line;
}

// The peak leaves room for the heaviest title's other streams. With no titles, one audio track is
// assumed. With one 224000 track: 10,080,000·0.98 − 224,000 = 9,654,400, floored to 9,654,000,
// under the 9.8 Mbit/s limit.
int PeakBitRate(const DvdBudgetRequest& r) {
    double others = 0;
    for (const DvdTitleStreams& t : r.titles)
        others = std::max(others, OtherStreamsBitRate(t, r.audioBitRate));
    if (r.titles.isEmpty())
        others = r.audioBitRate;
    const double room = kDvdMuxRate * kMuxShareForStreams - others;
    return int(std::min<double>(kDvdVideoPeakLimit, std::floor(room / 1000.0) * 1000.0));
}

// 4,567,891 becomes 4,567,000.
int FloorToKbit(double bitRate) { return int(std::floor(bitRate / 1000.0)) * 1000; }

} // namespace

qint64 DvdDiscBytes(DiscSize size) { return size == DiscSize::Dvd9 ? 8500000000LL : 4700000000LL; }

QString DvdDiscName(DiscSize size) { return size == DiscSize::Dvd9 ? QStringLiteral("DVD-9") : QStringLiteral("DVD-5"); }

qint64 DvdMuxedBytes(double streamBytes, double seconds) {
    return qint64(std::ceil(streamBytes * (1.0 + kPackOverhead) + std::max(0.0, seconds) * kNavBytesPerSecond));
}

qint64 EstimateDvdDiscBytes(const DvdBudgetRequest& request, int videoBitRate) {
    const Linear line = DiscBytesLine(request);
    return qint64(std::ceil(line.a + line.b * videoBitRate));
}

DvdBudget PlanDvdBudget(const DvdBudgetRequest& r) {
    DvdBudget budget;
    budget.capacityBytes = DvdDiscBytes(r.size);
    budget.peakBitRate = PeakBitRate(r);
    const bool best = r.encoding == EncodingMode::Best;
    // The table's rate is never allowed above the peak.
    const int table = std::min(r.tableVideoBitRate, budget.peakBitRate);
    const Linear line = DiscBytesLine(r);
    const double capacity = double(budget.capacityBytes);
    // Every length is unknown or zero, so there is nothing to fit to and `fits` stays true.
    if (line.b <= 0) { // no length known: nothing to fit to
        budget.videoBitRate = table;
        budget.twoPass = best;
    } else if (line.a + line.b * table <= kOnePassFill * capacity) {
        budget.videoBitRate = table;
        budget.twoPass = best;
    } else {
        // Solves a + b·rate = 0.97·capacity. One two-hour title with one audio track on a DVD-5
        // gives a = 279,123,200 and b = 918, so (4,559,000,000 − a)/918 floors to 4,662,000.
        const int fitting = FloorToKbit((kTwoPassFill * capacity - line.a) / line.b);
        // A negative solution, when the fixed bytes alone overfill the disc, becomes 0, and `fits`
        // is false.
        budget.videoBitRate = std::max(0, std::min(table, fitting));
        budget.twoPass = true;
        budget.fits = fitting >= kDvdLowestVideoBitRate;
    }
    // Only a run that fits, with a known length, is warned about.
    budget.poorPicture = budget.fits && line.b > 0 && budget.videoBitRate < kDvdPoorVideoBitRate;
    // When the run does not fit, the fill may exceed 1.
    budget.estimatedBytes = EstimateDvdDiscBytes(r, budget.videoBitRate);
    budget.fill = double(budget.estimatedBytes) / capacity;
    return budget;
}

int RefitDvdVideoBitRate(const DvdBudgetRequest& r, int usedBitRate, qint64 encodedBytes) {
    const double capacity = double(DvdDiscBytes(r.size));
    const double fixed = double(FixedBytes(r));
    // A little room is kept: authoring re-packs the titles.
    if (double(encodedBytes) + fixed <= 0.99 * capacity)
        return 0;
    const Linear line = DiscBytesLine(r);
    // The modelled bytes of the titles alone at the rate used, without the fixed bytes.
    const double modelled = line.a - fixed + line.b * usedBitRate;
    // Guards the divisions below.
    if (modelled <= 0 || line.b <= 0)
        return 0;
    // The encoder overshot the model by `drift`: aim the model that much lower.
    const double drift = double(encodedBytes) / modelled;
    // Solves drift·(titles' bytes at the rate) + fixed = 0.97·capacity for the rate.
    const double rate = ((kTwoPassFill * capacity - fixed) / drift - (line.a - fixed)) / line.b;
    // The result is at least 1 kbit/s below the rate used and never negative.
    return std::max(0, std::min(usedBitRate - 1000, FloorToKbit(rate)));
}

// A fill of 0.9712 shows as "97 % full".
QString DvdBudgetText(const DvdBudget& budget, DiscSize size) {
    return QStringLiteral("%1, %2 % full, %3")
        .arg(DvdDiscName(size))
        .arg(int(std::lround(budget.fill * 100)))
        .arg(budget.twoPass ? QStringLiteral("two passes") : QStringLiteral("one pass"));
}

QString DvdPoorPictureWarning(const DvdBudget& budget) {
    if (!budget.poorPicture)
        return {};
    // Any capacity below a DVD-9's counts as single-layer, which gets the DVD-9 suggestion.
    const bool single = budget.capacityBytes < DvdDiscBytes(DiscSize::Dvd9);
    // Shown in Mbit/s with one decimal: 1,850,000 gives "1.9".
    return QStringLiteral("The videos get only %1 Mbit/s on the disc: the picture will be poor.\n%2")
        .arg(double(budget.videoBitRate) / 1e6, 0, 'f', 1)
        .arg(single ? QStringLiteral("A double-layer disc (DVD-9) or fewer videos give a better picture.")
                    : QStringLiteral("Fewer videos give a better picture."));
}
