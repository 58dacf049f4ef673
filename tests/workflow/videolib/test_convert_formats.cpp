// Converting the generated clips to every output type: the result must be a file
// ffprobe reads, with the container and codecs of the type and the input's length.
#include "VideoLibClips.h"

#include "support/TestEnv.h"
#include "workflow/videolib/ConvertFile.h"
#include "workflow/videolib/FrameGeometry.h"
#include "workflow/videolib/OutputProfiles.h"

#include <gtest/gtest.h>

#include <QFileInfo>

#include <functional>

using namespace videolib;

namespace {

// Picks the generated clip a case converts; ClipPath maps each value to its file.
enum class Clip { Hd, Small, AudioOnly, VideoOnly };

// One conversion case. The settings are built only when the test runs, and any expected field left
// at 0 or nullptr turns its check off.
struct FormatCase {
    const char* name;
    Clip clip;
    std::function<OutputSettings()> settings;
    const char* container; // ffprobe format_name (first entry)
    const char* video;     // codec name, or nullptr for no video stream
    const char* audio;     // codec name, or nullptr for no audio stream
    int width = 0;         // expected size, 0 = not checked
    int height = 0;
    int sampleRate = 0; // expected audio rate, 0 = not checked
    int channels = 0;
    double frameRate = 0; // expected video rate, 0 = not checked
};

QString ClipPath(Clip c) {
    switch (c) {
    case Clip::Hd:
        return vltest::ClipHd();
    case Clip::Small:
        return testenv::ClipMp4();
    case Clip::AudioOnly:
        return vltest::ClipAudioOnly();
    case Clip::VideoOnly:
        return vltest::ClipWhiteVideoOnly();
    }
    // Reached only for a value outside the enum; the empty path fails the test's first assertion.
    return {};
}

// Lets gtest print a failing case by its name instead of as a dump of raw bytes.
std::ostream& operator<<(std::ostream& os, const FormatCase& c) {
    return os << c.name;
}

class ConvertFormats : public ::testing::TestWithParam<FormatCase> {};

TEST_P(ConvertFormats, DeliversAReadableFileOfTheType) {
    const FormatCase& c = GetParam();
    const QString input = ClipPath(c.clip);
    ASSERT_FALSE(input.isEmpty());
    const OutputSettings settings = c.settings();
    const QString output = testenv::ScratchDir(QString::fromLatin1(c.name)) + QStringLiteral("/out") +
                           OutputExtension(settings.type);

    // The input is opened here and the open VideoFile is handed to ConvertFile, so the output is
    // compared with the duration measured before conversion.
    VideoFile in;
    ASSERT_TRUE(in.OpenFiles(input).Ok());
    const double inputSeconds = in.GetDuration() / 1000.0;
    // Starts below 0 so that the first report, at any percent of 0 or more, passes the
    // non-decreasing check.
    double lastPercent = -1;
    bool progressMonotonic = true;
    QStringList created;
    const VideoResult r = ConvertFile(
        in, output, settings,
        [&](const ConvertProgress& p) {
            // Once a report goes backwards, the flag stays false for the rest of the run.
            progressMonotonic = progressMonotonic && p.percent >= lastPercent;
            lastPercent = p.percent;
        },
        {}, &created);
    ASSERT_TRUE(r.Ok()) << StatusName(r.status).toStdString() << ": " << r.text.toStdString();
    // A conversion without split parts must report exactly the one output file.
    EXPECT_EQ(created, QStringList{output});
    EXPECT_TRUE(progressMonotonic);
    // The last report must be above 95 %, so progress got close to the end.
    EXPECT_GT(lastPercent, 95.0);

    const QJsonObject probe = vltest::Probe(output);
    ASSERT_FALSE(probe.isEmpty()) << "ffprobe cannot read " << output.toStdString();
    const QString container = probe.value("format").toObject().value("format_name").toString();
    // ffprobe lists format names separated by commas, and only the first is compared; for example,
    // "mov,mp4,m4a" gives "mov".
    EXPECT_EQ(container.section(',', 0, 0).toStdString(), c.container);
    // The output's length must be within 0.25 s of the input's.
    EXPECT_NEAR(vltest::DurationOf(probe), inputSeconds, 0.25);

    const QJsonObject video = vltest::StreamOf(probe, "video");
    if (c.video) {
        EXPECT_EQ(video.value("codec_name").toString().toStdString(), c.video);
        if (c.width) {
            EXPECT_EQ(video.value("width").toInt(), c.width);
            EXPECT_EQ(video.value("height").toInt(), c.height);
        }
        if (c.frameRate) {
            // r_frame_rate is a fraction such as 30000/1001, divided out here to compare with
            // 29.97 within 0.01.
            const QStringList rate = video.value("r_frame_rate").toString().split('/');
            ASSERT_EQ(rate.size(), 2);
            EXPECT_NEAR(rate[0].toDouble() / rate[1].toDouble(), c.frameRate, 0.01);
        }
    } else {
        EXPECT_TRUE(video.isEmpty()) << "unexpected video stream";
    }
    const QJsonObject audio = vltest::StreamOf(probe, "audio");
    if (c.audio) {
        EXPECT_EQ(audio.value("codec_name").toString().toStdString(), c.audio);
        if (c.sampleRate) {
            // ffprobe gives sample_rate as a JSON string, hence toString before toInt, while
            // channels is a plain number.
            EXPECT_EQ(audio.value("sample_rate").toString().toInt(), c.sampleRate);
        }
        if (c.channels) {
            EXPECT_EQ(audio.value("channels").toInt(), c.channels);
        }
    } else {
        EXPECT_TRUE(audio.isEmpty()) << "unexpected audio stream";
    }
}

// Fields in order: name, clip, settings, container, video codec, audio codec, then optional width,
// height, sample rate, channels and frame rate. Trailing fields left out stay 0 and go unchecked;
// for example, avi_mjpeg_gsm asks for 2 channels but expects 8000 Hz mono, with no frame rate
// check.
const FormatCase kCases[] = {
    {"avi_mpeg4_mp3", Clip::Hd, [] { return AviOutputSettings(0, 25, int(AviAudio::Mp3), 2); }, "avi",
     "mpeg4", "mp3", 640, 360, 44100, 2, 25},
    {"avi_pcm_10fps", Clip::Small, [] { return AviOutputSettings(0, 10, int(AviAudio::Pcm), 1); }, "avi",
     "mpeg4", "pcm_s16le", 320, 240, 44100, 1, 10},
    {"avi_mjpeg_gsm", Clip::Small, [] { return AviOutputSettings(3, 25, int(AviAudio::Gsm), 2); }, "avi",
     "mjpeg", "gsm_ms", 320, 240, 8000, 1},
    {"mpeg1", Clip::Hd, [] { return MpegOutputSettings(0, 25, 1150, 224, 2); }, "mpeg", "mpeg1video", "mp2",
     640, 360, 44100, 2, 25},
    {"mpeg2_ntsc_rate", Clip::Hd, [] { return MpegOutputSettings(1, 29.97, 1950, 192, 2); }, "mpeg",
     "mpeg2video", "mp2", 640, 360, 44100, 2, 29.97},
    {"wmv8", Clip::Hd, [] { return WmvOutputSettings(12); }, "asf", "wmv2", "wmav2", 640, 360, 44100, 2},
    {"wmv7_small", Clip::Small, [] { return WmvOutputSettings(0); }, "asf", "wmv1", "wmav2", 160, 120},
    {"rm_rv10_ac3", Clip::Small, [] { return RmOutputSettings(0); }, "rm", "rv10", "ac3", 320, 240},
    {"rm_rv20_ra144", Clip::Hd, [] { return RmOutputSettings(3); }, "rm", "rv20", "ra_144", 176, 144, 8000,
     1},
    {"dvd_pal", Clip::Hd, [] { return DiscOutputSettings(OutputType::Dvd, true, 5000); }, "mpeg",
     "mpeg2video", "ac3", 720, 576, 48000, 2, 25},
    {"dvd_ntsc", Clip::Small, [] { return DiscOutputSettings(OutputType::Dvd, false, 4000); }, "mpeg",
     "mpeg2video", "ac3", 720, 480, 48000, 2, 29.97},
    {"vcd_pal", Clip::Hd, [] { return DiscOutputSettings(OutputType::Vcd, true, 1150); }, "mpeg",
     "mpeg1video", "mp2", 352, 288, 44100, 2, 25},
    {"svcd_ntsc", Clip::Hd, [] { return DiscOutputSettings(OutputType::Svcd, false, 2500); }, "mpeg",
     "mpeg2video", "mp2", 480, 480, 44100, 2, 29.97},
    // Inputs with one stream: ordinary outputs keep just that stream, disc outputs
    // always get both (black pictures, silence).
    {"audio_only_avi", Clip::AudioOnly, [] { return AviOutputSettings(0, 25, int(AviAudio::Mp3), 2); }, "avi",
     nullptr, "mp3"},
    {"audio_only_dvd", Clip::AudioOnly, [] { return DiscOutputSettings(OutputType::Dvd, true, 5000); },
     "mpeg", "mpeg2video", "ac3", 720, 576},
    {"video_only_mpeg2", Clip::VideoOnly, [] { return MpegOutputSettings(1, 25, 1150, 224, 2); }, "mpeg",
     "mpeg2video", nullptr, 640, 360},
    {"video_only_vcd", Clip::VideoOnly, [] { return DiscOutputSettings(OutputType::Vcd, false, 1150); },
     "mpeg", "mpeg1video", "mp2", 352, 240},
};

// Names each instantiated test after its case, so a failure reads like
// VideoLib/ConvertFormats.DeliversAReadableFileOfTheType/dvd_pal.
INSTANTIATE_TEST_SUITE_P(VideoLib, ConvertFormats, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(VideoLibProfiles, ListsOnlyWhatThisLibavcodecEncodes) {
    // Every compressor and profile must be usable; the settings store keeps WMV profile
    // index 12 as its default, so that list needs at least 13 entries.
    ASSERT_FALSE(AviCompressors().isEmpty());
    EXPECT_EQ(AviCompressors().first().encoder, QStringLiteral("mpeg4"));
    EXPECT_GE(WmvProfiles().size(), 13);
    EXPECT_FALSE(RmProfiles().isEmpty());
    EXPECT_EQ(AviAudioFormatNames(), QStringList({"PCM", "MP3", "ADPCM", "ALAW", "ULAW", "GSM"}));

    VideoFile out;
    EXPECT_EQ(out.GetVideoCompressorCount(), AviCompressors().size());
    // SelectVideoCompressor counts from 1: index 1 picks the first list entry, while 0 and count +
    // 1 are refused.
    EXPECT_TRUE(out.SelectVideoCompressor(1));
    EXPECT_EQ(out.GetVideoCompressorName(), AviCompressors()[0].name);
    EXPECT_FALSE(out.SelectVideoCompressor(0));
    EXPECT_FALSE(out.SelectVideoCompressor(out.GetVideoCompressorCount() + 1));
}

TEST(VideoLibProfiles, EveryAviCompressorWritesAFile) {
    // Each listed compressor must really encode into AVI, also at a size it does not
    // accept as it is (H.263+ needs multiples of 4): the size is rounded, never refused.
    const QString input = testenv::ClipMp4();
    for (int i = 0; i < AviCompressors().size(); ++i) {
        const VideoCompressor& c = AviCompressors()[i];
        SCOPED_TRACE(c.name.toStdString());
        const QString output = testenv::ScratchDir("compressor") + "/out.avi";
        // The list index i selects the compressor, with ADPCM sound, and the size is then forced
        // to 202 x 150.
        OutputSettings s = AviOutputSettings(i, 25, int(AviAudio::Adpcm), 2);
        s.video.width = 202;
        s.video.height = 150;
        const VideoResult r = ConvertFile(input, output, s);
        ASSERT_TRUE(r.Ok()) << r.text.toStdString();
        const QJsonObject video = vltest::StreamOf(vltest::Probe(output), "video");
        ASSERT_FALSE(video.isEmpty());
        // Each side is rounded up to the encoder's alignment: with align 4, 202 becomes 204 and
        // 150 becomes 152; with align 16 they become 208 and 160; with align 1 they stay as they
        // are.
        const int align = SizeRuleFor(c.encoder).align;
        EXPECT_EQ(video.value("width").toInt(), (202 + align - 1) / align * align);
        EXPECT_EQ(video.value("height").toInt(), (150 + align - 1) / align * align);
    }
}

} // namespace
