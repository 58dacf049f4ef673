/*
 * Builds the media tests' sample clips by passing ffmpeg argument lists to testenv::MakeClip. Each
 * clip function joins one or two lavfi input groups from Video or Sine with its own codec options,
 * and gives a distinct file name. HevcMp4 first asks HasEncoder whether libx265 is present and
 * returns an empty string when it is not, so callers must check for an empty path before using it.
 */
#include "MediaClips.h"

#include "support/TestEnv.h"

#include <QProcess>
#include <QStringList>

namespace mediaclips {
namespace {

// Input group for a 160x120 test pattern. The rate is text so that a fractional rate such as
// 30000/1001 keeps its exact ratio; e.g. Video("10", 2) gives
// testsrc=size=160x120:rate=10:duration=2.
QStringList Video(const QString& rate, int seconds) {
    return {"-f", "lavfi", "-i", QStringLiteral("testsrc=size=160x120:rate=%1:duration=%2").arg(rate).arg(seconds)};
}

// Input group for a 440 Hz tone at 44100 Hz. The length is text, so a value like 2.5 passes
// through unchanged.
QStringList Sine(const QString& seconds) {
    return {"-f", "lavfi", "-i", QStringLiteral("sine=frequency=440:sample_rate=44100:duration=%1").arg(seconds)};
}

} // namespace

// Runs ffmpeg -encoders and looks for the name with a space on each side, so "libx26" does not
// match a "libx265" line. A run that has not finished within 60 s counts as having no such
// encoder.
bool HasEncoder(const QString& name) {
    QProcess p;
    p.start(testenv::FfmpegPath(), {"-hide_banner", "-encoders"});
    if (!p.waitForFinished(60000))
        return false;
    return QString::fromUtf8(p.readAllStandardOutput()).contains(QLatin1Char(' ') + name + QLatin1Char(' '));
}

QString Mpeg4Avi() {
    return testenv::MakeClip("probe_mpeg4.avi", Video("30000/1001", 2) + Sine("2") +
                                                    QStringList{"-c:v", "mpeg4", "-c:a", "libmp3lame", "-b:a", "128k"});
}

QString SilentAvi() { return testenv::MakeClip("probe_silent.avi", Video("10", 2) + QStringList{"-c:v", "mpeg4"}); }

QString AudioMp2() {
    return testenv::MakeClip("probe_audio.mp2", Sine("2.5") + QStringList{"-c:a", "mp2", "-b:a", "192k"});
}

QString WavePcm() { return testenv::MakeClip("probe_audio.wav", Sine("2.5") + QStringList{"-c:a", "pcm_s16le"}); }

// The tone is input 0 and a red picture is input 1. The maps keep the audio and a single PNG
// frame, which the disposition marks as the attached picture, and ID3v2.3 tags carry it inside the
// MP3.
QString Mp3WithCover() {
    return testenv::MakeClip("probe_cover.mp3",
                             Sine("2") + QStringList{"-f", "lavfi", "-i", "color=c=red:size=64x64:duration=1", "-map",
                                                     "0:a", "-map", "1:v", "-frames:v", "1", "-c:v", "png",
                                                     "-disposition:v", "attached_pic", "-c:a", "libmp3lame", "-b:a",
                                                     "64k", "-id3v2_version", "3"});
}

// Two test patterns are given as inputs 0 and 1. Each is mapped to its own video stream, and each
// is given its own encoder by output stream index.
QString TwoVideoMp4() {
    return testenv::MakeClip("probe_twovideo.mp4",
                             Video("25", 2) + Video("10", 2) +
                                 QStringList{"-map", "0:v", "-map", "1:v", "-c:v:0", "mpeg4", "-c:v:1", "libx264",
                                             "-pix_fmt", "yuv420p"});
}

QString HevcMp4() {
    if (!HasEncoder("libx265"))
        return {};
    return testenv::MakeClip("probe_hevc.mp4", Video("25", 2) + QStringList{"-c:v", "libx265", "-x265-params",
                                                                            "log-level=error", "-pix_fmt", "yuv420p"});
}

QString Mpeg4Mkv() {
    return testenv::MakeClip("probe_mpeg4.mkv", Video("25", 2) + Sine("2") +
                                                    QStringList{"-c:v", "mpeg4", "-c:a", "libmp3lame"});
}

QString Mpeg2Ts() {
    return testenv::MakeClip("probe_mpeg2.ts", Video("25", 2) + Sine("2") + QStringList{"-c:v", "mpeg2video", "-c:a", "mp2"});
}

QString AudioMkv() { return testenv::MakeClip("probe_audio.mkv", Sine("2") + QStringList{"-c:a", "libmp3lame"}); }

QString AacMkv() {
    return testenv::MakeClip("probe_aac.mkv", Video("25", 4) + Sine("4") +
                                                  QStringList{"-c:v", "mpeg4", "-c:a", "aac", "-b:a", "96k"});
}

} // namespace mediaclips
