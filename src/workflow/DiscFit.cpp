/*
 * Works out how a list of videos fits on the chosen disc and builds the one-line text shown for
 * it. DiscFitRequestFor gathers the durations, the selection and the DVD table's choices.
 * DvdBudgetRequestFor turns these into a per-title budget request. PlanDiscFit then asks
 * PlanDvdBudget for a DVD, or counts CDs for VCD and SVCD. ApplyDvdFit copies a DVD fit's rates
 * into the encoder's parameters. When a list is too long for a DVD, a binary search finds the
 * longest run the disc takes.
 */
#include "workflow/DiscFit.h"

#include "formats/AppSettings.h"
#include "formats/FormatTables.h"
#include "formats/OutputFormats.h"
#include "media/InputFileList.h"
#include "workflow/ConvertPlanning.h"
#include "workflow/DvdBudget.h"
#include "engine/EncodingParameters.h"

#include <algorithm>
#include <cmath>

namespace {

// Converts bit/s to Mbit/s with one decimal, so 4,637,000 gives 4.6.
QString MbitText(int bitsPerSecond) { return QString::number(double(bitsPerSecond) / 1e6, 'f', 1); }

QString CdText(int count) {
    return count == 1 ? QStringLiteral("1 CD") : QStringLiteral("%1 CDs").arg(count);
}

// The longest run the disc takes at the lowest bit rate worth making a DVD at, with the
// request's tracks spread evenly over it (whole seconds).
qint64 LongestDvdRunMs(const DvdBudgetRequest& request, qint64 totalMs) {
    qint64 low = 0;
    // The search is in whole seconds between 0 and 48 hours; if even 0 s does not fit, the result
    // is 0.
    qint64 high = 48 * 3600;
    while (low < high) { // the budget's rate falls as the run grows
        // Rounding mid up lets low = mid still make progress when high is low + 1.
        const qint64 mid = (low + high + 1) / 2;
        DvdBudgetRequest r = request;
        for (DvdTitleStreams& t : r.titles)
            t.durationMs = totalMs > 0 ? t.durationMs * mid * 1000 / totalMs : mid * 1000 / qMax(1, int(r.titles.size()));
        if (PlanDvdBudget(r).fits)
            low = mid;
        else
            high = mid - 1;
    }
    return low * 1000;
}

} // namespace

QString PlayingTimeText(qint64 ms) {
    // Negative times show as 0:00:00. 3,725,000 ms gives 1:02:05, and the hours are not padded.
    const qint64 seconds = std::max<qint64>(0, ms / 1000);
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600)
        .arg((seconds / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

DiscFit PlanDiscFit(const DiscFitRequest& r) {
    DiscFit fit;
    // An empty list returns the default DiscFit.
    if (r.durationsMs.isEmpty())
        return fit;
    qint64 listMs = 0;
    bool listKnown = true;
    for (qint64 ms : r.durationsMs) {
        listMs += std::max<qint64>(0, ms);
        // A duration of 0 or less counts as unknown: it adds nothing to the total and puts "at
        // least" before the shown time.
        listKnown = listKnown && ms > 0;
    }
    const QString total = (listKnown ? QString() : QStringLiteral("at least ")) + PlayingTimeText(listMs);
    fit.totalMs = listMs;
    fit.lengthKnown = listKnown;

    if (r.format == kFormatDVD) {
        const DvdBudgetRequest request = DvdBudgetRequestFor(r);
        const DvdBudget budget = PlanDvdBudget(request);
        const QString disc = DvdDiscName(r.discSize);
        if (!budget.fits) {
            fit.fits = false;
            fit.text = QStringLiteral("%1 is too long for one %2 (at most %3): remove some files")
                           .arg(total, disc, PlayingTimeText(LongestDvdRunMs(request, listMs)));
            // The larger disc is suggested only when the single-layer one is chosen.
            if (r.discSize == DiscSize::Dvd5)
                fit.text += QStringLiteral(" or choose DVD-9");
            return fit;
        }
        fit.videoBitRate = budget.videoBitRate;
        fit.peakBitRate = budget.peakBitRate;
        fit.twoPass = budget.twoPass;
        fit.fill = budget.fill;
        fit.warning = DvdPoorPictureWarning(budget);
        const QString passes = budget.twoPass ? QStringLiteral("two passes") : QStringLiteral("one pass");
        // The fill fraction is shown as a rounded percent. With no known length at all, only the
        // rate and the passes are shown.
        fit.text = listMs > 0 ? QStringLiteral("%1 on one %2 at %3 Mbit/s, %4 % full, %5")
                                    .arg(total, disc, MbitText(fit.videoBitRate))
                                    .arg(int(std::lround(budget.fill * 100)))
                                    .arg(passes)
                              : QStringLiteral("Length unknown: one %1 at %2 Mbit/s, %3")
                                    .arg(disc, MbitText(fit.videoBitRate), passes);
        if (budget.poorPicture)
            fit.text += QStringLiteral(" (the picture will be poor)");
        return fit;
    }
    if (r.format == kFormatVCD || r.format == kFormatSVCD) {
        const int count = int(r.durationsMs.size());
        const QString disc = r.format == kFormatVCD ? QStringLiteral("VCD") : QStringLiteral("SVCD");
        // A one-file list uses that file whatever the selection. With more files, only the
        // selected one is counted.
        const int file = count > 1 ? r.selected : 0;
        if (file < 0 || file >= count) {
            fit.fits = false;
            fit.text = QStringLiteral("%1 in all; select the one file to burn on %2").arg(total, disc);
            return fit;
        }
        const qint64 ms = std::max<qint64>(0, r.durationsMs[file]);
        // The fit's total becomes the selected file's length, while the text still shows the
        // list's total too.
        fit.totalMs = ms;
        fit.lengthKnown = ms > 0;
        // tableVideoBitRate is the format table's rate in bit/s, which is what ComputeCdCount
        // expects.
        fit.cdCount = ComputeCdCount(r.tableVideoBitRate, ms);
        const QString onCds = ms > 0 ? QStringLiteral("%1 on %2").arg(PlayingTimeText(ms), CdText(fit.cdCount))
                                     : QStringLiteral("length unknown, at least 1 CD");
        fit.text = count > 1 ? QStringLiteral("%1 in all; the selected file: %2").arg(total, onCds) : onCds;
        return fit;
    }
    // Formats other than DVD, VCD and SVCD report only the list's length.
    fit.text = QStringLiteral("%1 in all").arg(total);
    return fit;
}

DiscFitRequest DiscFitRequestFor(int format, const InputFileList& files, const OutputFormats& formats,
                                 const AppSettings& settings) {
    DiscFitRequest r;
    r.format = format;
    for (const VideoData& record : files.Records())
        r.durationsMs << qint64(record.duration) * 1000;
    r.selected = files.Selection();
    if (const OutputFormat* f = formats.Get(format))
        r.tableVideoBitRate = f->VideoBitRate();
    r.dvdBitrateSetting = settings.dvdBitrate;
    // Disc size, encoding mode and audio rate are taken from the DVD table only for a DVD run, and
    // keep their defaults otherwise. Code 1 selects DVD-9 and Best respectively.
    if (const OutputFormat* dvd = formats.Get(kFormatDVD); dvd && format == kFormatDVD) {
        r.discSize = dvd->GetDiscSize() == 1 ? DiscSize::Dvd9 : DiscSize::Dvd5;
        r.encoding = dvd->GetEncodingMode() == 1 ? EncodingMode::Best : EncodingMode::Standard;
        r.audioBitRate = dvd->AudioBitRate();
    }
    return r;
}

void ApplyDvdFit(EncodingParameters& p, const DiscFit& fit) {
    constexpr int kTargetPeak = 9000000; // what the encoder's DVD target sets
    if (fit.videoBitRate > 0)
        p.videoBitRate = fit.videoBitRate;
    p.twoPass = fit.twoPass;
    // The peak is passed for two passes, or for one pass when it is below the target's 9,000,000.
    // For one pass, a peak of 8,000,000 is kept and 9,800,000 gives 0.
    p.videoPeakRate = fit.twoPass || (fit.peakBitRate > 0 && fit.peakBitRate < kTargetPeak) ? fit.peakBitRate : 0;
}

DvdBudgetRequest DvdBudgetRequestFor(const DiscFitRequest& r) {
    DvdBudgetRequest b;
    b.size = r.discSize;
    b.encoding = r.encoding;
    b.audioBitRate = r.audioBitRate;
    b.tableVideoBitRate = r.tableVideoBitRate;
    b.sceneMenus = r.sceneMenus;
    for (int i = 0; i < r.durationsMs.size(); ++i)
        b.titles.append({std::max<qint64>(0, r.durationsMs[i]), r.audioTracks.value(i, 1), r.subtitleTracks.value(i, 0)});
    return b;
}
