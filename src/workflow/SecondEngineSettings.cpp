/*
 * Turns the stored settings indices into values from fixed lists and builds the video library's
 * OutputSettings for each output format. It also provides the lists the settings pages show and
 * the mapping between disc bit rates and list positions. The VCD/SVCD split arithmetic lives here
 * too. Two process-wide atomics, the CD capacity and a codecs-missing flag, are read by the split
 * count and the availability checks, and tests can change them.
 */
#include "workflow/SecondEngineSettings.h"

#include "workflow/ConvertPlanning.h"

#include "formats/FormatTables.h"
#include "formats/QualitySlider.h"
#include "shell/Log.h"
#include "workflow/videolib/OutputProfiles.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <algorithm>
#include <atomic>
#include <cmath>

namespace {

// The NTSC rates are kept as exact fractions; NctFrameRateTexts shows them as 23.97 and 29.97.
constexpr double kNtscFilm = 24000.0 / 1001.0;
constexpr double kNtscVideo = 30000.0 / 1001.0;
constexpr int kDiscAudioKbps = 224;

// Atomic so that it can be set and read from different threads without a data race.
std::atomic<double> g_cdCapacityMB{600.0};

// Clamps a stored index into the list, so index 12 on the eight AVI rates gives 30 and -1 gives
// 10. An empty list gives T(), which is 0 for numbers.
template <class T> T At(const QList<T>& list, int index) {
    return list.isEmpty() ? T() : list[std::clamp(index, 0, int(list.size()) - 1)];
}

// Any format other than DVD or VCD reads the SVCD type.
int DiscTypeOf(int format, const AppSettings& s) {
    return format == kFormatDVD ? s.dvdType : format == kFormatVCD ? s.vcdType : s.svcdType;
}

} // namespace

const QList<double>& NctAviFrameRates() {
    static const QList<double> rates{10.0, 15.0, 20.0, kNtscFilm, 24.0, 25.0, kNtscVideo, 30.0};
    return rates;
}

const QList<double>& NctMpegFrameRates() {
    static const QList<double> rates{kNtscFilm, 24.0, 25.0, kNtscVideo, 30.0};
    return rates;
}

QStringList NctFrameRateTexts(const QList<double>& rates) {
    QStringList texts;
    // Truncated to two decimals, not rounded: 23.976 becomes 23.97 and 25 becomes "25.00".
    for (double r : rates) // 23.976 is shown as 23.97, as the frame rate is known by
        texts << QString::number(std::floor(r * 100.0) / 100.0, 'f', 2);
    return texts;
}

const QList<int>& NctMpegVideoBitRates() {
    static const QList<int> rates{750, 1150, 1950, 2376};
    return rates;
}

const QList<int>& NctMpegAudioBitRates() {
    static const QList<int> rates{128, 224, 256, 384};
    return rates;
}

QStringList NctChannelTexts() {
    return {QStringLiteral("Mono"), QStringLiteral("Stereo")};
}
QStringList NctMpegVersionTexts() {
    return {QStringLiteral("MPEG1"), QStringLiteral("MPEG2")};
}
QStringList NctTvTypeTexts() {
    return {QStringLiteral("NTSC"), QStringLiteral("PAL")};
}

QList<int> NctDiscBitRates(int format) {
    QList<int> rates;
    if (format == kFormatDVD)
        for (int k = 1000; k <= 10000; k += 1000)
            rates << k;
    else if (format == kFormatVCD)
        for (int k = 700; k <= 1150; k += 50)
            rates << k;
    else if (format == kFormatSVCD)
        for (int k = 1600; k <= 2500; k += 100)
            rates << k;
    return rates;
}

// The inverse of the list's steps. For VCD, 900 gives (900 - 700)/50 = 4, and 925 also gives 4
// because of integer division. A result outside the list, such as DVD 12000 giving 11, becomes -1.
int NctBitratePosition(int format, int kbps) {
    int position = -1;
    if (format == kFormatDVD)
        position = kbps / 1000 - 1;
    else if (format == kFormatVCD)
        position = (kbps - 700) / 50;
    else if (format == kFormatSVCD)
        position = (kbps - 1600) / 100;
    return position >= 0 && position < NctDiscBitRates(format).size() ? position : -1;
}

// The reverse step: VCD position 4 gives 4·50 + 700 = 900. A format without a disc list keeps
// `previous`.
int NctBitrateFromPosition(int format, int position, int previous) {
    if (position < 0)
        return format == kFormatDVD ? 4000 : previous;
    if (format == kFormatDVD)
        return position * 1000 + 1000;
    if (format == kFormatVCD)
        return position * 50 + 700;
    if (format == kFormatSVCD)
        return position * 100 + 1600;
    return previous;
}

// While the slider has been moved, its step decides the profile; WmvProfileForStep's result is
// lowered by one to serve as the index.
int NctWmvProfileIndex(const AppSettings& settings) {
    if (settings.sliderMoved)
        return WmvProfileForStep(settings.QualityStep()) - 1;
    return settings.wmvProfile;
}

// Only DVD takes a per-run rate, and only when that rate is positive.
int NctDiscVideoBitRate(int format, const AppSettings& s, int dvdBitRate) {
    if (format == kFormatDVD)
        return dvdBitRate > 0 ? dvdBitRate : s.dvdBitrate;
    return format == kFormatVCD ? s.vcdBitrate : s.svcdBitrate;
}

videolib::OutputSettings NctOutputSettings(int format, const AppSettings& s, int dvdBitRate) {
    using namespace videolib;
    switch (format) {
    case kFormatAVI: {
        // The stored channel index (0 Mono, 1 Stereo) becomes a channel count by adding one.
        OutputSettings out = AviOutputSettings(s.aviCodec, At(NctAviFrameRates(), s.aviFrameRate),
                                               s.aviAudioFormat, s.aviChannels + 1);
        const auto& compressors = AviCompressors();
        // The chosen AVI codec's own options override the bit rate and key-frame interval only
        // where they are positive.
        if (!compressors.isEmpty()) {
            const QString encoder = At(compressors, s.aviCodec).encoder;
            const AppSettings::AviCodecOptions options = s.CodecOptions(encoder);
            if (options.bitRateKbps > 0)
                out.video.bitRateKbps = options.bitRateKbps;
            if (options.keyFrameInterval > 0)
                out.video.keyFrameInterval = options.keyFrameInterval;
        }
        return out;
    }
    case kFormatMPEG:
        // Any stored MPEG version other than 0 is treated as 1.
        return MpegOutputSettings(s.mpegVersion == 0 ? 0 : 1, At(NctMpegFrameRates(), s.mpegFrameRate),
                                  At(NctMpegVideoBitRates(), s.mpegVideoBitRate),
                                  At(NctMpegAudioBitRates(), s.mpegAudioBitRate), s.mpegChannels + 1);
    case kFormatWMV:
        return WmvOutputSettings(NctWmvProfileIndex(s));
    case kFormatRM:
        return RmOutputSettings(s.rmProfile);
    case kFormatVCD:
        return DiscOutputSettings(OutputType::Vcd, DiscTypeOf(format, s) != 0,
                                  NctDiscVideoBitRate(format, s));
    case kFormatSVCD:
        return DiscOutputSettings(OutputType::Svcd, DiscTypeOf(format, s) != 0,
                                  NctDiscVideoBitRate(format, s));
    // DVD and any format not listed above both end up here, with DVD's type and bit rate.
    default:
        return DiscOutputSettings(OutputType::Dvd, DiscTypeOf(kFormatDVD, s) != 0,
                                  NctDiscVideoBitRate(kFormatDVD, s, dvdBitRate));
    }
}

int NctCdCount(qint64 durationMs, int kbpsWithAudio) { return CdCount(durationMs, kbpsWithAudio); }

// The page's lowest rate plus 224 kbit/s audio. A format without a disc list is counted at the
// audio rate alone.
int NctLowestQualityCdCount(int format, qint64 durationMs) {
    const QList<int> rates = NctDiscBitRates(format);
    return NctCdCount(durationMs, (rates.isEmpty() ? 0 : rates.first()) + kDiscAudioKbps);
}

qint64 NctPerDiscDuration(qint64 durationMs, int discs) {
    // At least one disc is assumed; the added second gives each part some margin at its end.
    return durationMs / std::max(1, discs) + 1000;
}

QString NctDiscCountText(int format, int discs, bool lowerQualityHint) {
    if (format == kFormatSVCD)
        return QStringLiteral("To burn this movie using the SVCD format, you need to use %1 blank CDs.%2")
            .arg(discs)
            .arg(
                lowerQualityHint
                    ? QStringLiteral(" To fit it on less CDs, first select 'Cancel' and decrease the quality")
                    : QString());
    return QStringLiteral("To burn this movie using the VCD format, you need to use %1 blank CDs. %2")
        .arg(discs)
        .arg(lowerQualityHint
                 ? QStringLiteral("To fit it on less CDs, first select 'Cancel' and decrease the quality.")
                 : QString());
}

double NctCdCapacityMB() {
    return g_cdCapacityMB.load();
}

void SetNctCdCapacityMB(double megabytes) {
    WriteLog(L"SetNctCdCapacityMB - %0.3f", megabytes);
    // A non-positive value restores the 600 MB default instead of being stored.
    g_cdCapacityMB = megabytes > 0 ? megabytes : 600.0;
}

namespace {
std::atomic<bool> g_codecsMissing{false};
}

void SetNctCodecsMissing(bool missing) { g_codecsMissing = missing; }

// Both availability checks fail while the test flag is set, whatever codecs the FFmpeg build has.
bool NctInputAvailable() {
    return !g_codecsMissing && avcodec_find_decoder(AV_CODEC_ID_MPEG2VIDEO) && avcodec_find_decoder(AV_CODEC_ID_H264);
}

bool NctOutputAvailable() {
    return !g_codecsMissing && avcodec_find_encoder(AV_CODEC_ID_MPEG2VIDEO) && avcodec_find_encoder(AV_CODEC_ID_MPEG1VIDEO) &&
           avcodec_find_encoder(AV_CODEC_ID_MP2);
}
