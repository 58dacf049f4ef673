/*
 * Holds the fixed tables of each output format as constexpr arrays in an unnamed namespace and
 * hands them out as spans. The choice depends on the output format index and, for some tables, on
 * a codec index. The bit-rate, frame-rate and frame-size lookups fall back to the general tables
 * when a kind or codec index has no rule of its own. The two codec lookups give an empty span for
 * an unknown kind. The spans point into static storage, so callers may keep them. The three text
 * functions turn single rows into the strings the settings pages list.
 */
#include "formats/FormatTables.h"

namespace formattables {
namespace {

// Row index 2 (MJPEG) is the index VideoBitRates tests for AVI to pick the MJPEG bit rates. Only
// the first two rows carry a fourcc tag.
constexpr VideoCodecRow kAviCodecs[] = {
    {L"MS MPEG4 V2", L"msmpeg4v2", L"MP42"}, {L"DIVX", L"mpeg4", L"DIVX"},
    {L"MJPEG", L"mjpeg", nullptr},           {L"Windows Media 7", L"wmv1", nullptr},
    {L"Windows Media 8", L"wmv2", nullptr},
};
constexpr VideoCodecRow kMpegCodecs[] = {{L"MPEG1", L"mpeg1video", nullptr},
                                         {L"MPEG2", L"mpeg2video", nullptr}};
constexpr VideoCodecRow kWmvCodecs[] = {{L"Windows Media 7", L"wmv1", nullptr},
                                        {L"Windows Media 8", L"wmv2", nullptr}};
constexpr VideoCodecRow kRmCodecs[] = {{L"RealVideo 1.0", L"rv10", nullptr},
                                       {L"RealVideo 2.0", L"rv20", nullptr}};
// For the disc formats the row index is the TV standard and encoderName is the encoder's target.
// The VCD SECAM row (index 2) uses the pal-vcd target, and FrameRates and FrameSizes treat index 2
// as PAL.
constexpr VideoCodecRow kDvdCodecs[] = {{L"NTSC", L"ntsc-dvd", nullptr}, {L"PAL", L"pal-dvd", nullptr}};
constexpr VideoCodecRow kVcdCodecs[] = {
    {L"NTSC", L"ntsc-vcd", nullptr}, {L"PAL", L"pal-vcd", nullptr}, {L"SECAM", L"pal-vcd", nullptr}};
constexpr VideoCodecRow kSvcdCodecs[] = {{L"NTSC", L"ntsc-svcd", nullptr}, {L"PAL", L"pal-svcd", nullptr}};

constexpr AudioCodecRow kAviAudio[] = {{L"mp2", L"mp2"}, {L"mp3", L"libmp3lame"}};
constexpr AudioCodecRow kMpegAudio[] = {{L"mp2", L"mp2"}, {L"ac3", L"ac3"}};
constexpr AudioCodecRow kWmvAudio[] = {{L"wma1", L"wmav1"}, {L"wma2", L"wmav2"}, {L"mp3", L"libmp3lame"}};
constexpr AudioCodecRow kRmAudio[] = {{L"ATSC A/52A (AC-3)", L"ac3"}};
constexpr AudioCodecRow kDvdAudio[] = {{L"ac3", L"ac3"}, {L"mp2", L"mp2"}};
constexpr AudioCodecRow kMp2Audio[] = {{L"mp2", L"mp2"}};

// Bit rates are in bit/s; BitRateText shows them divided by 1000, so 1150000 lists as "1150 kbps".
constexpr int kMjpegBitRates[] = {100000, 200000, 450000, 600000, 1000000, 1600000, 2500000};
constexpr int kRmBitRates[] = {100000, 200000, 450000, 600000, 1000000};
constexpr int kDvdBitRates[] = {6000000, 7000000, 8000000, 9000000};
constexpr int kVcdBitRates[] = {1150000};
constexpr int kSvcdBitRates[] = {2500000};
constexpr int kGeneralBitRates[] = {100000,  200000,  450000,  600000,  1000000, 1600000,
                                    1800000, 2500000, 5000000, 8000000, 9000000};

constexpr int kDvdAc3BitRates[] = {224000, 448000};
constexpr int kMp2DiscBitRates[] = {224000};
constexpr int kGeneralAudioBitRates[] = {32000,  40000,  48000,  56000,  64000,  80000,  96000,
                                         112000, 128000, 160000, 192000, 224000, 256000, 320000};

// Rates are num/den pairs, so 30000/1001 is shown as "29.97 fps" and 24000/1001 as "23.98 fps".
constexpr FrameRateRow kMpegRates[] = {{24000, 1001}, {24, 1}, {25, 1}, {30000, 1001}, {30, 1}};
constexpr FrameRateRow kNtscRates[] = {{30000, 1001}};
constexpr FrameRateRow kPalRates[] = {{25, 1}};
constexpr FrameRateRow kGeneralRates[] = {{10, 1}, {15, 1}, {20, 1},       {24000, 1001},
                                          {24, 1}, {25, 1}, {30000, 1001}, {30, 1}};

// The leading {0, 0} row in every size table makes index 0 mean the input's own size ("Original
// Size").
constexpr FrameSizeRow kRmSizes[] = {{0, 0}, {320, 240}, {640, 480}};
constexpr FrameSizeRow kDvdNtscSizes[] = {{0, 0}, {720, 480}};
constexpr FrameSizeRow kDvdPalSizes[] = {{0, 0}, {720, 576}};
constexpr FrameSizeRow kSvcdNtscSizes[] = {{0, 0}, {480, 480}};
constexpr FrameSizeRow kSvcdPalSizes[] = {{0, 0}, {480, 576}};
constexpr FrameSizeRow kVcdNtscSizes[] = {{0, 0}, {352, 240}, {704, 480}};
constexpr FrameSizeRow kVcdPalSizes[] = {{0, 0}, {352, 288}, {704, 576}};
constexpr FrameSizeRow kGeneralSizes[] = {{0, 0},      {160, 120}, {176, 144}, {192, 168}, {240, 180},
                                          {320, 200},  {320, 240}, {352, 288}, {640, 480}, {720, 480},
                                          {720, 576},  {800, 400}, {800, 600}, {960, 640}, {1024, 600},
                                          {1024, 768}, {1280, 720}};

} // namespace

// An unknown kind gives an empty span, which GetEncodingParameters checks before indexing any row.
std::span<const VideoCodecRow> VideoCodecs(int kind) {
    switch (kind) {
    case kFormatAVI:
        return kAviCodecs;
    case kFormatMPEG:
        return kMpegCodecs;
    case kFormatWMV:
        return kWmvCodecs;
    case kFormatRM:
        return kRmCodecs;
    case kFormatDVD:
        return kDvdCodecs;
    case kFormatVCD:
        return kVcdCodecs;
    case kFormatSVCD:
        return kSvcdCodecs;
    default:
        return {};
    }
}

std::span<const AudioCodecRow> AudioCodecs(int kind) {
    switch (kind) {
    case kFormatAVI:
        return kAviAudio;
    case kFormatMPEG:
        return kMpegAudio;
    case kFormatWMV:
        return kWmvAudio;
    case kFormatRM:
        return kRmAudio;
    case kFormatDVD:
        return kDvdAudio;
    case kFormatVCD:
    case kFormatSVCD:
        return kMp2Audio;
    default:
        return {};
    }
}

// The MJPEG case is tested before the switch. Every other AVI codec, and all MPEG and WMV codecs,
// fall to the general table.
std::span<const int> VideoBitRates(int kind, int videoCodec) {
    if (kind == kFormatAVI && videoCodec == 2)
        return kMjpegBitRates;
    switch (kind) {
    case kFormatRM:
        return kRmBitRates;
    case kFormatDVD:
        return kDvdBitRates;
    case kFormatVCD:
        return kVcdBitRates;
    case kFormatSVCD:
        return kSvcdBitRates;
    default:
        return kGeneralBitRates;
    }
}

// For DVD, audio codec 0 is ac3 in kDvdAudio and gets 224/448 kbps; any other index gets the
// single mp2 rate.
std::span<const int> AudioBitRates(int kind, int audioCodec) {
    if (kind == kFormatDVD)
        return audioCodec == 0 ? std::span<const int>(kDvdAc3BitRates)
                               : std::span<const int>(kMp2DiscBitRates);
    if (kind == kFormatVCD || kind == kFormatSVCD)
        return kMp2DiscBitRates;
    return kGeneralAudioBitRates;
}

// MPEG ignores the codec index. For disc kinds, codec 0 means NTSC (29.97 fps) and 1 or 2 means
// PAL (25 fps), so a SECAM VCD gets 25 fps. Any other index falls through to the general rates.
std::span<const FrameRateRow> FrameRates(int kind, int videoCodec) {
    if (kind == kFormatMPEG)
        return kMpegRates;
    if (IsDiscFormat(kind)) {
        if (videoCodec == 0)
            return kNtscRates;
        if (videoCodec == 1 || videoCodec == 2)
            return kPalRates;
    }
    return kGeneralRates;
}

// A disc codec index with no rule leaves the switch through break and gets the general sizes; for
// example DVD index 2.
std::span<const FrameSizeRow> FrameSizes(int kind, int videoCodec) {
    switch (kind) {
    case kFormatRM:
        return kRmSizes;
    case kFormatDVD:
        if (videoCodec == 0)
            return kDvdNtscSizes;
        if (videoCodec == 1)
            return kDvdPalSizes;
        break;
    case kFormatSVCD:
        if (videoCodec == 0)
            return kSvcdNtscSizes;
        if (videoCodec == 1)
            return kSvcdPalSizes;
        break;
    case kFormatVCD:
        if (videoCodec == 0)
            return kVcdNtscSizes;
        if (videoCodec == 1 || videoCodec == 2)
            return kVcdPalSizes;
        break;
    default:
        break;
    }
    return kGeneralSizes;
}

// Integer division truncates below 1 kbit/s: 1150000 gives "1150 kbps" and 999 would give "0
// kbps".
QString BitRateText(int bitsPerSecond) {
    return QString::number(bitsPerSecond / 1000) + QStringLiteral(" kbps");
}

QString FrameRateText(const FrameRateRow& row) {
    // A zero denominator shows as "0.00 fps" instead of dividing by zero. 24000/1001 = 23.976...
    // prints as "23.98 fps" with two decimals.
    const double fps = row.den ? double(row.num) / double(row.den) : 0.0;
    return QString::number(fps, 'f', 2) + QStringLiteral(" fps");
}

QString FrameSizeText(const FrameSizeRow& row) {
    // Only the 0 x 0 row is named; every other row prints as "width x height", e.g. "640 x 480".
    if (row.width == 0 && row.height == 0)
        return QStringLiteral("Original Size");
    return QStringLiteral("%1 x %2").arg(row.width).arg(row.height);
}

} // namespace formattables
