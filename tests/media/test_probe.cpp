/*
 * Checks the pieces a probe builds a VideoData from: the extension filter, codec ID naming, text
 * formatting helpers with their clamping edges, total duration, and audio bit rate measured from
 * size and time. It then probes generated clips end to end. The helpers are called directly with
 * raw numbers, so each edge is checked without a media file, and the probe cases confirm the same
 * values come out of real files. Each case table is looped over, with its input streamed into the
 * failure message.
 */
#include "MediaClips.h"
#include "RecordingSink.h"

#include "media/CodecNames.h"
#include "media/MediaProbe.h"
#include "media/VideoData.h"
#include "media/VideoFileExtension.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <QFile>

#include <climits>

extern "C" {
#include <libavcodec/codec_id.h>
#include <libavutil/avutil.h>
}

namespace {

std::string S(const QString& s) { return s.toStdString(); }

} // namespace

// Only the final suffix decides, in any case: "a.b.flv" is accepted, while "clip.mkv.txt" and
// "my.videos/clip" are refused; "av" and "avix" show the suffix must match whole, not as a prefix.
TEST(CheckVideoFileExtension, AcceptsTheVideoExtensionsInAnyCase) {
    const struct {
        const char* path;
        bool accepted;
    } cases[] = {
        {"/v/clip.MPG", true},  {"/v/clip.Mpeg", true},     {"/v/clip.rmvb", true},
        {"/v/CLIP.3GP", true},  {"/v/a.b.flv", true},       {"/v/clip.mkv", true},
        {"/v/clip.WebM", true}, {"/v/clip.ts", true},       {"/v/clip.m2ts", true},
        {"/v/clip.MTS", true},  {"/v/clip.m4v", true},      {"/v/clip.ogv", true},
        {"/v/clip.dv", true},   {"/v/clip.mkv.txt", false}, {"/v/clip.tsx", false},
        {"/v/clip.wma", false}, {"/v/clip", false},         {"/v/my.videos/clip", false},
        {"/v/clip.avi.txt", false}, {"/v/clip.av", false},  {"/v/clip.avix", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.accepted, CheckVideoFileExtension(QString::fromUtf8(c.path))) << c.path;
}

// Audio codecs, subtitles and IDs that match no codec, up to 0xFFFFFFFF, all give "Unknown" rather
// than failing.
TEST(CodecIDToString, FamiliarNamesThenShortNamesOfNewerVideoCodecs) {
    const struct {
        unsigned int id;
        const char* name;
    } cases[] = {
        {AV_CODEC_ID_NONE, "Unknown"},
        {AV_CODEC_ID_MPEG1VIDEO, "MPEG1VIDEO"},
        {AV_CODEC_ID_MPEG2VIDEO, "MPEG2VIDEO"},
        {AV_CODEC_ID_MPEG4, "MPEG4"},
        {AV_CODEC_ID_MSMPEG4V3, "MSMPEG4V3"},
        {AV_CODEC_ID_H264, "H264"},
        {AV_CODEC_ID_WMV3, "WMV3"},
        {AV_CODEC_ID_INTERPLAY_VIDEO, "INTERPLAY"},
        {AV_CODEC_ID_XAN_WC3, "XAN WC3"},
        {AV_CODEC_ID_WS_VQA, "WS VQA"},
        {AV_CODEC_ID_SNOW, "SNOW"},
        {AV_CODEC_ID_8BPS, "8BPS"},
        {AV_CODEC_ID_TQI, "TQI"},
        // not in the list: FFmpeg's short name in capitals
        {AV_CODEC_ID_HEVC, "HEVC"},
        {AV_CODEC_ID_VP9, "VP9"},
        {AV_CODEC_ID_AV1, "AV1"},
        {AV_CODEC_ID_PRORES, "PRORES"},
        // not video, or no codec at all
        {AV_CODEC_ID_AAC, "Unknown"},
        {AV_CODEC_ID_MP3, "Unknown"},
        {AV_CODEC_ID_SUBRIP, "Unknown"},
        {999999u, "Unknown"},
        {0xFFFFFFFFu, "Unknown"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.name, S(CodecIDToString(c.id))) << c.id;
}

TEST(VideoData, TextsOfDurationsRatesAndTheirEdges) {
    // The default is empty texts and zero numbers; brace order is duration, bit rate, frame rate
    // and codec texts, then the duration, bit rate and frame rate numbers.
    EXPECT_EQ(VideoData(), (VideoData{"", "", "", "", 0, 0, 0}));

    // 3725900000 µs truncates to 3725 s, which is 1 h 2 min 5 s; 127999 bit/s truncates to 127
    // kbit/s; 30000/1001 ≈ 29.97 truncates to 29 fps.
    const VideoData d = MakeVideoData(DurationSecondsFromMicroseconds(3725900000LL), KilobitsPerSecond(127999),
                                      WholeFrameRate(30000, 1001, 0), "H264");
    EXPECT_EQ((VideoData{"01:02:05", "127 Kbps", "29 fps", "H264", 3725, 127, 29}), d);

    const struct {
        int seconds;
        const char* text;
    } durations[] = {{0, "00:00:00"}, {59, "00:00:59"}, {3599, "00:59:59"}, {360000, "100:00:00"}, {-5, "00:00:00"}};
    for (const auto& c : durations)
        EXPECT_EQ(c.text, S(FormatDurationText(c.seconds))) << c.seconds;

    // a container without a duration, a negative one, one past 32 bits
    EXPECT_EQ(0, DurationSecondsFromMicroseconds(AV_NOPTS_VALUE));
    EXPECT_EQ(0, DurationSecondsFromMicroseconds(-1500000));
    // Seconds beyond an int saturate at INT_MAX instead of wrapping.
    EXPECT_EQ(INT_MAX, DurationSecondsFromMicroseconds(INT64_MAX - 1));
    // a zero denominator (or a nonsense rate) keeps the value found so far
    EXPECT_EQ(7, WholeFrameRate(25, 0, 7));
    // INT_MIN divided by -1 does not fit in an int, so the prior value 7 is kept, just as with a
    // zero denominator.
    EXPECT_EQ(7, WholeFrameRate(INT_MIN, -1, 7));
    EXPECT_EQ(0, KilobitsPerSecond(-1));
}

TEST(VideoData, TotalDurationAddsUpWithoutWrapping) {
    EXPECT_EQ(0, GetTotalDuration({}));
    EXPECT_EQ(7, GetTotalDuration({MakeVideoData(3, 0, 0, "Unknown"), MakeVideoData(4, 0, 0, "Unknown")}));
    // INT_MAX + 5 saturates at INT_MAX.
    EXPECT_EQ(INT_MAX, GetTotalDuration({MakeVideoData(INT_MAX, 0, 0, "Unknown"), MakeVideoData(5, 0, 0, "Unknown")}));
}

TEST(InputFileInfo, ProbesGeneratedClips) {
    const struct {
        const char* what;
        QString path;
        VideoData expected;
    } cases[] = {
        {"mpeg4 + mp3 avi at 30000/1001", mediaclips::Mpeg4Avi(), {"00:00:02", "128 Kbps", "29 fps", "MPEG4", 2, 128, 29}},
        {"video only", mediaclips::SilentAvi(), {"00:00:02", "0 Kbps", "10 fps", "MPEG4", 2, 0, 10}},
        {"audio only mp2", mediaclips::AudioMp2(), {"00:00:02", "192 Kbps", "0 fps", "Unknown", 2, 192, 0}},
        {"pcm wave", mediaclips::WavePcm(), {"00:00:02", "705 Kbps", "0 fps", "Unknown", 2, 705, 0}},
        {"mp3 with a cover picture", mediaclips::Mp3WithCover(), {"00:00:02", "64 Kbps", "0 fps", "Unknown", 2, 64, 0}},
        {"two video streams: the last wins", mediaclips::TwoVideoMp4(),
         {"00:00:02", "0 Kbps", "10 fps", "H264", 2, 0, 10}},
    };
    for (const auto& c : cases) {
        RecordingSink sink;
        EXPECT_EQ(c.expected, InputFileInfo(c.path, &sink)) << c.what;
        EXPECT_TRUE(sink.messages.isEmpty()) << c.what;
    }

    // h264 + aac: aac's bit rate is the encoder's choice, only check that it is there
    RecordingSink sink;
    // The environment's mp4 lasts three seconds at 25 fps.
    const VideoData mp4 = InputFileInfo(testenv::ClipMp4(), &sink);
    EXPECT_EQ("H264", S(mp4.codecName));
    EXPECT_EQ("25 fps", S(mp4.frameRateText));
    EXPECT_EQ("00:00:03", S(mp4.durationText));
    EXPECT_GT(mp4.audioBitRate, 0);
    EXPECT_EQ(QString::number(mp4.audioBitRate) + " Kbps", mp4.audioBitRateText);

    // An empty path gives the default record and sends nothing to the sink.
    EXPECT_EQ(VideoData(), InputFileInfo(QString(), &sink));
    EXPECT_TRUE(sink.messages.isEmpty());
}

// Matroska states no bit rate per stream: the info box shows the rate measured from the
// stream's size and duration, never "0 Kbps".
TEST(InputFileInfo, AudioBitRateNotStatedIsMeasured) {
    RecordingSink sink;
    const VideoData mkv = InputFileInfo(mediaclips::AacMkv(), &sink);
    // About 96 kbit/s within ±30%, so the integer bounds are 67 and 124.
    EXPECT_GT(mkv.audioBitRate, 96 * 7 / 10);
    EXPECT_LT(mkv.audioBitRate, 96 * 13 / 10);
    EXPECT_EQ(QString::number(mkv.audioBitRate) + " Kbps", mkv.audioBitRateText);

    // 12000 bytes in 1 s is 96000 bit/s, so 96; half the time doubles it to 192; 1 byte in 1 s is
    // 8 bit/s, which truncates to 0; zero time or a size of zero or less gives 0; 2^50 bytes in a
    // millisecond saturates at INT_MAX.
    const struct {
        std::int64_t bytes;
        double seconds;
        int kbps;
    } cases[] = {
        {12000, 1.0, 96}, {12000, 0.5, 192}, {1, 1.0, 0}, {0, 2.0, 0}, {5000, 0.0, 0}, {-4, 1.0, 0},
        {std::int64_t(1) << 50, 1e-3, INT_MAX},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.kbps, AudioKbpsFromSize(c.bytes, c.seconds)) << c.bytes << " bytes in " << c.seconds << " s";
}

TEST(InputFileInfo, NamesHevcByItsShortName) {
    const QString hevc = mediaclips::HevcMp4();
    // An empty path means the clip could not be generated.
    if (hevc.isEmpty())
        GTEST_SKIP() << "this ffmpeg has no libx265 encoder";
    const VideoData d = InputFileInfo(hevc, nullptr);
    EXPECT_EQ("HEVC", S(d.codecName));
    EXPECT_EQ(25, d.frameRate);
    EXPECT_EQ(2, d.duration);
}
