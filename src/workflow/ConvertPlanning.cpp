/*
 * Stateless arithmetic and naming for a Convert run, plus two lookups of free disk space. The
 * units differ between functions. ComputeDvdBitRate and EstimateDvdSizeMB work in kbit/s,
 * DvdEncoderBitRate takes and returns the table's bit/s, and ComputeCdCount takes bit/s while
 * CdCount takes kbit/s.
 */
#include "workflow/ConvertPlanning.h"

#include "platform/Volumes.h"
#include "shell/Log.h"
#include "workflow/SecondEngineSettings.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

QString StatusPrefixForFormat(int format) {
    static const char* const prefixes[] = {
        "Converting to AVI...",
        "Converting to MPEG...",
        "Converting to WMV...",
        "Converting to Real Media...",
        "Converting to DVD compatible MPEG...",
        "Converting to VCD compatible MPEG...",
        "Converting to SVCD compatible MPEG...",
    };
    // Any value outside 0..kFormatSVCD gets an empty prefix rather than reading past the table.
    if (format < 0 || format > kFormatSVCD)
        return {};
    return QString::fromLatin1(prefixes[format]);
}

QString OutputExtensionForFormat(int format) {
    switch (format) {
    case kFormatAVI: return QStringLiteral(".avi");
    case kFormatWMV: return QStringLiteral(".wmv");
    case kFormatRM: return QStringLiteral(".rm");
    default: return QStringLiteral(".mpg");
    }
}

// Example: runFolder /out and input /v/clip.mov as AVI give base /v/clip_new, which is cut after
// its last slash to clip_new, so the result is /out/clip_new.avi. A disc format with index 3 gives
// /out/3.mpg.
QString PlanOutputPath(const QString& runFolder, const QString& input, int format, int index) {
    QString base;
    if (IsDiscFormat(format)) {
        base = QString::number(index);
    } else {
        const qsizetype dot = input.lastIndexOf(QLatin1Char('.'));
        base = (dot >= 0 ? input.left(dot) : QString()) + QStringLiteral("_new");
    }
    QString path = runFolder;
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    const qsizetype slash = base.lastIndexOf(QLatin1Char('/'));
    path += slash >= 0 ? base.mid(slash + 1) : base;
    return path + OutputExtensionForFormat(format);
}

int ComputeDvdBitRate(qint64 totalMs, int dvdBitrateSetting) {
    if (totalMs <= 0)
        return std::min(dvdBitrateSetting, 9500);
    // The 35e9 bits are spread over the run in kbit/s, because totalMs is in ms, and 224 is taken
    // off for audio. One hour (3,600,000 ms) gives 9722 - 224 = 9498, and two hours give 4861 -
    // 224 = 4637, before the caps.
    const qint64 rate = 35000000000LL / totalMs - 224;
    return int(std::min<qint64>({rate, dvdBitrateSetting, 9500}));
}

QString DvdTitleCountRefusal(int count) {
    if (count <= kDvdMaxTitles)
        return {};
    return QStringLiteral("A DVD can hold at most %1 videos, and %2 are in the list.\nPlease remove %3 of them "
                          "and convert again.")
        .arg(kDvdMaxTitles)
        .arg(count)
        .arg(count - kDvdMaxTitles);
}

bool DvdRunFits(qint64 totalMs) {
    // Seconds times 1,224,000 bit/s are compared with 35e9 bits, so the limit is about 28,594 s.
    return double(kDvdLowestVideoKbps + kDvdAudioKbps) * 1000.0 * double(totalMs) / 1000.0 <= double(kDvdBudgetBits);
}

int DvdEncoderBitRate(int tableBitRate, qint64 totalMs, int computedKbps) {
    if (totalMs <= 0 || computedKbps <= 0)
        return tableBitRate;
    // The table rate is in bit/s, so the 224 kbit/s audio is scaled by 1000. Example: 6,000,000
    // over two hours is 6,224,000 x 7200 = 44.8e9 bits, which is over budget, so the result is
    // min(6,000,000, 4637 x 1000) = 4,637,000.
    const double bitsAtTable = (double(tableBitRate) + kDvdAudioKbps * 1000.0) * double(totalMs) / 1000.0;
    if (bitsAtTable <= double(kDvdBudgetBits))
        return tableBitRate;
    return std::min(tableBitRate, computedKbps * 1000);
}

// Seconds x kbit/s gives kbit, and / 8000 gives MB; the seconds are truncated first. Two hours at
// 4637: 7200 x 4861 / 8000 = 4374 MB.
qint64 EstimateDvdSizeMB(qint64 totalMs, int dvdBitRate) { return (totalMs / 1000) * (dvdBitRate + 224) / 8000; }

double DvdWorkSpaceNeededMB(qint64 estimatedMB) { return 3 * 1.05 * double(estimatedMB); }

int CdCount(qint64 durationMs, double kbpsWithAudio) {
    // ms x kbit/s / 8e6 gives MB. One hour at 1374 kbit/s is 618.3 MB, which rounds up to 2 CDs at
    // 600 MB a CD. A zero duration still gives 1 CD.
    const double megabytes = double(durationMs) * kbpsWithAudio / 8000000.0;
    return std::max(1, int(std::ceil(megabytes / NctCdCapacityMB())));
}

int ComputeCdCount(qint64 videoBitRate, qint64 totalMs) {
    // videoBitRate is in bit/s, so 224000 adds the audio before the division to kbit/s: 1,150,000
    // gives 1374.
    return CdCount(totalMs, double(videoBitRate + 224000) / 1000.0);
}

// A negative available size is clamped to 0 before the division into 10^6-byte megabytes.
qint64 FreeMegabytes(const QString& folder) { return std::max<qint64>(0, VolumeSpaceOf(folder).available) / 1000000; }

bool GetAvailableDrives(qint64 megabytes, QString& first, QString& second) {
    WriteLog(L"CTrovikVideoConverter1Dlg::GetAvailableDrives %I64d", megabytes);
    bool haveFirst = false;
    bool haveSecond = false;
    for (const VolumeInfo& v : ListLocalVolumes()) {
        if (v.readOnly)
            continue;
        const qint64 freeMB = v.bytesAvailable / 1000000;
        // The test is strict, so a volume with exactly `megabytes` free is skipped.
        if (freeMB <= megabytes)
            continue;
        QString folder = WritableFolderOn(v);
        if (folder.isEmpty())
            continue;
        if (!folder.endsWith(QLatin1Char('/')))
            folder += QLatin1Char('/');
        // `first` takes the first qualifying volume and `second` the first with more than twice
        // the need, and one volume can fill both. Each output is written only when found, so on
        // false one or both may keep their old values.
        if (!haveFirst) {
            first = folder;
            haveFirst = true;
        }
        if (!haveSecond && freeMB > 2 * megabytes) {
            second = folder;
            haveSecond = true;
        }
    }
    return haveFirst && haveSecond;
}
