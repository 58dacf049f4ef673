/*
 * Builds complete OutputSettings for each output type from fixed tables: the AVI compressor and
 * audio choices, the WMV and RealMedia profile lists, and the MPEG and disc parameters. The
 * compressor list and both profile lists are function-local statics, built on first call and
 * returned by reference. Only compressors whose encoder libavcodec finds are kept in their list.
 * Every builder passes the caller's index through Clamp before indexing, so an out-of-range stored
 * setting lands on the first or last entry instead of reading past a list.
 */
#include "workflow/videolib/OutputProfiles.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <algorithm>
#include <array>
#include <cmath>

namespace videolib {

namespace {

// Packs four characters into a little-endian AVI tag with the first character in the lowest byte:
// Tag('a','b','c','d') gives 0x64636261.
constexpr quint32 Tag(char a, char b, char c, char d) {
    return quint32(uchar(a)) | quint32(uchar(b)) << 8 | quint32(uchar(c)) << 16 | quint32(uchar(d)) << 24;
}

// True only if an encoder with exactly this name is compiled into libavcodec.
bool HasEncoder(const QString& name) {
    return avcodec_find_encoder_by_name(name.toLatin1().constData()) != nullptr;
}

// Keeps an index within 0..size-1 and returns 0 for an empty list, so callers must check for
// emptiness themselves: index 9 with size 6 gives 5, and -3 gives 0.
int Clamp(int index, qsizetype size) {
    return size <= 0 ? 0 : std::clamp(index, 0, int(size) - 1);
}

VideoFormat Video(const char* encoder, int width, int height, int kbps, int gop) {
    VideoFormat v;
    v.encoder = QString::fromLatin1(encoder);
    v.width = width;
    v.height = height;
    v.bitRateKbps = kbps;
    v.keyFrameInterval = gop;
    return v;
}

AudioFormat Audio(const char* encoder, int rate, int channels, int kbps) {
    AudioFormat a;
    a.encoder = QString::fromLatin1(encoder);
    a.sampleRate = rate;
    a.channels = channels;
    a.bitRateKbps = kbps;
    return a;
}

// Names a profile from its family, size and rate, for example "WMV 8 — 640 x 480, 1000 kbps"; a
// width of 0 gives "Original Size". Every profile gets a key-frame interval of 25.
OutputProfile Profile(const QString& family, const char* video, int width, int height, int kbps,
                      AudioFormat audio) {
    const QString size =
        width ? QStringLiteral("%1 x %2").arg(width).arg(height) : QStringLiteral("Original Size");
    return {family + QStringLiteral(" \u2014 ") + size + QStringLiteral(", %1 kbps").arg(kbps),
            Video(video, width, height, kbps, 25), audio};
}

// The MPEG audio layer II bit rates; mono streams stop at 192 kbit/s.
int Mp2BitRate(int kbps, int channels) {
    static constexpr std::array<int, 14> rates{32,  48,  56,  64,  80,  96,  112,
                                               128, 160, 192, 224, 256, 320, 384};
    const int top = channels == 1 ? 192 : 384;
    // Scans upward and keeps the last table rate not above the request; the request is first
    // raised to 32 and capped at the channel limit. For example, 200 kbps stereo gives 192, 100
    // gives 96, 10 gives 32, and 256 mono gives 192.
    int best = 32;
    for (int r : rates)
        if (r <= std::min(std::max(kbps, 32), top))
            best = r;
    return best;
}

} // namespace

const QList<VideoCompressor>& AviCompressors() {
    // Built once on first call from the encoders present at that moment, in the table's order, so
    // a compressor's index depends on which encoders are missing.
    static const QList<VideoCompressor> list = [] {
        const QList<VideoCompressor> all{
            {QStringLiteral("MPEG-4 Part 2 (DivX/Xvid compatible)"), QStringLiteral("mpeg4"),
             Tag('X', 'V', 'I', 'D'), 3},
            {QStringLiteral("MS MPEG-4 v3 (DivX 3 compatible)"), QStringLiteral("msmpeg4"),
             Tag('M', 'P', '4', '3'), 3},
            {QStringLiteral("MS MPEG-4 v2"), QStringLiteral("msmpeg4v2"), Tag('M', 'P', '4', '2'), 3},
            {QStringLiteral("Motion JPEG"), QStringLiteral("mjpeg"), Tag('M', 'J', 'P', 'G'), 3},
            {QStringLiteral("H.263+"), QStringLiteral("h263p"), Tag('H', '2', '6', '3'), 3},
            {QStringLiteral("FFV1 (lossless)"), QStringLiteral("ffv1"), Tag('F', 'F', 'V', '1'), 0},
            {QStringLiteral("Huffyuv (lossless)"), QStringLiteral("huffyuv"), Tag('H', 'F', 'Y', 'U'), 0},
            {QStringLiteral("Uncompressed YUV 4:2:0 (I420)"), QStringLiteral("rawvideo"),
             Tag('I', '4', '2', '0'), 0},
        };
        QList<VideoCompressor> present;
        for (const auto& c : all)
            if (HasEncoder(c.encoder))
                present << c;
        return present;
    }();
    return list;
}

QStringList AviAudioFormatNames() {
    return {QStringLiteral("PCM"),  QStringLiteral("MP3"),  QStringLiteral("ADPCM"),
            QStringLiteral("ALAW"), QStringLiteral("ULAW"), QStringLiteral("GSM")};
}

AudioFormat AviAudioFormat(int index, int channels) {
    // Any channel count other than 1 is treated as stereo.
    channels = channels == 1 ? 1 : 2;
    // Clamping to six keeps the index on an enum value that has a case; the return after the
    // switch only covers values outside the enum.
    switch (AviAudio(Clamp(index, 6))) {
    case AviAudio::Pcm:
        return Audio("pcm_s16le", 44100, channels, 0);
    case AviAudio::Mp3:
        return Audio("libmp3lame", 44100, channels, channels == 1 ? 64 : 128);
    case AviAudio::Adpcm:
        return Audio("adpcm_ms", 44100, channels, 0);
    case AviAudio::Alaw:
        return Audio("pcm_alaw", 22050, channels, 0);
    case AviAudio::Ulaw:
        return Audio("pcm_mulaw", 22050, channels, 0);
    case AviAudio::Gsm:
        return Audio("libgsm_ms", 8000, 1, 13);
    }
    return Audio("pcm_s16le", 44100, channels, 0);
}

bool IsAviAudioAvailable(int index) {
    // The channel count changes only the MP3 bit rate, never the encoder name, so checking the
    // stereo variant answers for mono as well.
    return HasEncoder(AviAudioFormat(index, 2).encoder);
}

const QList<OutputProfile>& WmvProfiles() {
    // Fourteen profiles, built once; the "low" audio is mono 22,050 Hz, and the others are stereo
    // 44,100 Hz at rising bit rates.
    static const QList<OutputProfile> list = [] {
        const QString v7 = QStringLiteral("WMV 7"), v8 = QStringLiteral("WMV 8");
        const auto low = Audio("wmav2", 22050, 1, 32), mid = Audio("wmav2", 44100, 2, 64),
                   good = Audio("wmav2", 44100, 2, 128), high = Audio("wmav2", 44100, 2, 160);
        return QList<OutputProfile>{
            Profile(v7, "wmv1", 160, 120, 100, low),   Profile(v7, "wmv1", 320, 240, 250, low),
            Profile(v7, "wmv1", 320, 240, 500, mid),   Profile(v7, "wmv1", 640, 480, 1000, good),
            Profile(v8, "wmv2", 176, 144, 150, low),   Profile(v8, "wmv2", 320, 240, 300, mid),
            Profile(v8, "wmv2", 320, 240, 600, mid),   Profile(v8, "wmv2", 480, 360, 800, good),
            Profile(v8, "wmv2", 640, 480, 1000, good), Profile(v8, "wmv2", 640, 480, 1500, good),
            Profile(v8, "wmv2", 640, 480, 2000, high), Profile(v8, "wmv2", 800, 600, 2500, high),
            Profile(v8, "wmv2", 0, 0, 3000, high),     Profile(v8, "wmv2", 0, 0, 5000, high),
        };
    }();
    return list;
}

const QList<OutputProfile>& RmProfiles() {
    // Seven profiles, built once; the 176 x 144 RealVideo 2.0 profile uses mono 8 kHz audio, and
    // the rest use AC-3 stereo.
    static const QList<OutputProfile> list = [] {
        const QString r1 = QStringLiteral("RealVideo 1.0"), r2 = QStringLiteral("RealVideo 2.0");
        const auto voice = Audio("real_144", 8000, 1, 8), mid = Audio("ac3", 44100, 2, 96),
                   good = Audio("ac3", 44100, 2, 128), high = Audio("ac3", 44100, 2, 160);
        return QList<OutputProfile>{
            Profile(r1, "rv10", 320, 240, 350, mid), Profile(r1, "rv10", 640, 480, 800, good),
            Profile(r1, "rv10", 0, 0, 1000, good),   Profile(r2, "rv20", 176, 144, 100, voice),
            Profile(r2, "rv20", 320, 240, 450, mid), Profile(r2, "rv20", 640, 480, 1000, good),
            Profile(r2, "rv20", 0, 0, 1500, high),
        };
    }();
    return list;
}

OutputSettings AviOutputSettings(int compressor, double frameRate, int audioFormat, int channels) {
    OutputSettings s;
    s.type = OutputType::Avi;
    const auto& list = AviCompressors();
    // With no compressor available, the encoder, fourcc and quality keep VideoFormat's defaults,
    // while the frame rate and audio are still set.
    if (!list.isEmpty()) {
        const VideoCompressor& c = list[Clamp(compressor, list.size())];
        s.video.encoder = c.encoder;
        s.video.fourcc = c.fourcc;
        s.video.quality = c.quality;
    }
    s.video.frameRate = frameRate;
    s.audio = AviAudioFormat(audioFormat, channels);
    return s;
}

OutputSettings MpegOutputSettings(int version, double frameRate, int videoKbps, int audioKbps, int channels) {
    OutputSettings s;
    s.type = version == 0 ? OutputType::Mpeg1 : OutputType::Mpeg2;
    // Width and height 0 keep the source size; a key frame comes every 15 frames.
    s.video = Video(version == 0 ? "mpeg1video" : "mpeg2video", 0, 0, videoKbps, 15);
    s.video.maxBFrames = 2;
    s.video.frameRate = frameRate;
    channels = channels == 1 ? 1 : 2;
    // The audio rate is snapped to a layer II rate allowed for the channel count.
    s.audio = Audio("mp2", 44100, channels, Mp2BitRate(audioKbps, channels));
    return s;
}

OutputSettings WmvOutputSettings(int profile) {
    OutputSettings s;
    s.type = OutputType::Wmv;
    // Both calls return the same static list, so the clamp and the lookup agree.
    const OutputProfile& p = WmvProfiles()[Clamp(profile, WmvProfiles().size())];
    s.video = p.video;
    s.audio = p.audio;
    return s;
}

OutputSettings RmOutputSettings(int profile) {
    OutputSettings s;
    s.type = OutputType::Rm;
    const OutputProfile& p = RmProfiles()[Clamp(profile, RmProfiles().size())];
    s.video = p.video;
    s.audio = p.audio;
    return s;
}

OutputSettings DiscOutputSettings(OutputType type, bool pal, int videoKbps) {
    OutputSettings s;
    s.type = type;
    const int lines = pal ? 576 : 480;
    switch (type) {
    case OutputType::Vcd:
        // VCD uses 352 pixels by 288 or 240 lines and pins the min and max rate to the requested
        // rate, with a 327,680-bit buffer.
        s.video = Video("mpeg1video", 352, pal ? 288 : 240, videoKbps, pal ? 15 : 18);
        s.video.maxRateKbps = videoKbps;
        s.video.minRateKbps = videoKbps;
        s.video.bufferSizeBits = 40 * 1024 * 8;
        s.audio = Audio("mp2", 44100, 2, 224);
        break;
    case OutputType::Svcd:
        s.video = Video("mpeg2video", 480, lines, videoKbps, pal ? 15 : 18);
        // The ceiling is raised to at least 2516 kbps, so a lower request still allows peaks up to
        // that value.
        s.video.maxRateKbps = std::max(videoKbps, 2516);
        s.video.bufferSizeBits = 224 * 1024 * 8;
        s.audio = Audio("mp2", 44100, 2, 224);
        break;
    // Any type other than VCD or SVCD, including non-disc types, is built and labelled as DVD.
    default:
        s.type = OutputType::Dvd;
        s.video = Video("mpeg2video", 720, lines, videoKbps, pal ? 15 : 18);
        s.video.maxRateKbps = std::max(videoKbps, 9000);
        s.video.bufferSizeBits = 224 * 1024 * 8;
        s.audio = Audio("ac3", 48000, 2, 224);
        break;
    }
    // NTSC uses 30000/1001, about 29.97 frames/s. Every disc type gets two B-frames and a 4:3
    // display aspect.
    s.video.frameRate = pal ? 25.0 : 30000.0 / 1001.0;
    s.video.maxBFrames = 2;
    s.video.displayAspect = 4.0 / 3.0;
    return s;
}

QString OutputExtension(OutputType type) {
    switch (type) {
    case OutputType::Avi:
        return QStringLiteral(".avi");
    case OutputType::Wmv:
        return QStringLiteral(".wmv");
    case OutputType::Rm:
        return QStringLiteral(".rm");
    // Mpeg1, Mpeg2 and all disc types share the ".mpg" extension.
    default:
        return QStringLiteral(".mpg");
    }
}

} // namespace videolib
