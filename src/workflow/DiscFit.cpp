#include "workflow/DiscFit.h"

#include "formats/AppSettings.h"
#include "formats/FormatTables.h"
#include "formats/OutputFormats.h"
#include "media/InputFileList.h"
#include "workflow/ConvertPlanning.h"

#include <algorithm>

namespace {

QString MbitText(int bitsPerSecond) { return QString::number(double(bitsPerSecond) / 1e6, 'f', 1); }

QString CdText(int count) {
    return count == 1 ? QStringLiteral("1 CD") : QStringLiteral("%1 CDs").arg(count);
}

// The longest run one DVD takes at the lowest bit rate worth making a DVD at.
qint64 LongestDvdRunMs() { return kDvdBudgetBits / (qint64(kDvdLowestVideoKbps + kDvdAudioKbps) * 1000) * 1000; }

} // namespace

QString PlayingTimeText(qint64 ms) {
    const qint64 seconds = std::max<qint64>(0, ms / 1000);
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600)
        .arg((seconds / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

DiscFit PlanDiscFit(const DiscFitRequest& r) {
    DiscFit fit;
    if (r.durationsMs.isEmpty())
        return fit;
    qint64 listMs = 0;
    bool listKnown = true;
    for (qint64 ms : r.durationsMs) {
        listMs += std::max<qint64>(0, ms);
        listKnown = listKnown && ms > 0;
    }
    const QString total = (listKnown ? QString() : QStringLiteral("at least ")) + PlayingTimeText(listMs);
    fit.totalMs = listMs;
    fit.lengthKnown = listKnown;

    if (r.format == kFormatDVD) {
        if (!DvdRunFits(listMs)) {
            fit.fits = false;
            fit.text = QStringLiteral("%1 is too long for one DVD (at most %2): remove some files")
                           .arg(total, PlayingTimeText(LongestDvdRunMs()));
            return fit;
        }
        fit.videoBitRate = DvdEncoderBitRate(r.tableVideoBitRate, listMs, ComputeDvdBitRate(listMs, r.dvdBitrateSetting));
        fit.text = listMs > 0 ? QStringLiteral("%1 on one DVD at %2 Mbit/s").arg(total, MbitText(fit.videoBitRate))
                              : QStringLiteral("Length unknown: one DVD at %1 Mbit/s").arg(MbitText(fit.videoBitRate));
        return fit;
    }
    if (r.format == kFormatVCD || r.format == kFormatSVCD) {
        const int count = int(r.durationsMs.size());
        const QString disc = r.format == kFormatVCD ? QStringLiteral("VCD") : QStringLiteral("SVCD");
        const int file = count > 1 ? r.selected : 0;
        if (file < 0 || file >= count) {
            fit.fits = false;
            fit.text = QStringLiteral("%1 in all; select the one file to burn on %2").arg(total, disc);
            return fit;
        }
        const qint64 ms = std::max<qint64>(0, r.durationsMs[file]);
        fit.totalMs = ms;
        fit.lengthKnown = ms > 0;
        fit.cdCount = ComputeCdCount(r.tableVideoBitRate, ms);
        const QString onCds = ms > 0 ? QStringLiteral("%1 on %2").arg(PlayingTimeText(ms), CdText(fit.cdCount))
                                     : QStringLiteral("length unknown, at least 1 CD");
        fit.text = count > 1 ? QStringLiteral("%1 in all; the selected file: %2").arg(total, onCds) : onCds;
        return fit;
    }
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
    return r;
}
