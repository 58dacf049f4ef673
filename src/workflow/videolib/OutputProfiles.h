#pragma once
// The choices the library offers for its outputs: the AVI video compressors, the AVI
// audio formats, the WMV and RealMedia profiles, and the fixed parameters of the disc
// types. Each builder returns complete OutputSettings for VideoFile::CreateOutput.
#include "workflow/videolib/VideoLibTypes.h"

#include <QList>
#include <QString>

namespace videolib {

// One entry of the AVI compressor list.
struct VideoCompressor {
    QString name;    // shown to the user, e.g. "MPEG-4 Part 2 (DivX/Xvid compatible)"
    QString encoder; // libavcodec encoder name
    quint32 fourcc;  // AVI tag
    int quality;     // constant quantiser used for it (0 = lossless/none)
};

// The AVI compressors this libavcodec can encode, in the library's order (the
// settings page's "AVI Codec:" list; index 0 first).
const QList<VideoCompressor>& AviCompressors();

// The AVI audio formats in the settings page's order: "PCM", "MP3", "ADPCM", "ALAW",
// "ULAW", "GSM". Formats whose encoder is missing stay in the list (the index is a
// stored setting) and report EncoderMissing when used.
enum class AviAudio { Pcm, Mp3, Adpcm, Alaw, Ulaw, Gsm };
QStringList AviAudioFormatNames();
// The audio format of one AVI audio choice (channels 1 or 2; GSM is always mono 8 kHz).
AudioFormat AviAudioFormat(int index, int channels);
// Whether this libavcodec has the encoder of an AVI audio choice.
bool IsAviAudioAvailable(int index);

// One WMV or RealMedia profile.
struct OutputProfile {
    QString name;      // e.g. "WMV 8 — 640 x 480, 1000 kbps"
    VideoFormat video; // width/height 0 = "Original Size"
    AudioFormat audio;
};

// WMV profiles, lowest quality first. The settings store keeps "profile number - 1";
// quality steps 0..9 select profile numbers 1, 5, 6, ... 13.
const QList<OutputProfile>& WmvProfiles();
// RealMedia profiles (RealVideo 1.0 and 2.0 with AC-3 or RealAudio 1.0 audio).
const QList<OutputProfile>& RmProfiles();

// Builders of complete settings. Out-of-range indices are clamped to the list.
OutputSettings AviOutputSettings(int compressor, double frameRate, int audioFormat, int channels);
// version 0 = MPEG-1, 1 = MPEG-2; original size.
OutputSettings MpegOutputSettings(int version, double frameRate, int videoKbps, int audioKbps, int channels);
OutputSettings WmvOutputSettings(int profile);
OutputSettings RmOutputSettings(int profile);
// DVD, VCD or SVCD: `pal` is a "Type" setting other than 0 (25 frames/s, 576 lines),
// NTSC otherwise (29.97 frames/s, 480 or 240 lines); audio 224 kbit/s stereo at
// 48,000 Hz (DVD, AC-3) or 44,100 Hz (VCD and SVCD, MPEG layer II).
OutputSettings DiscOutputSettings(OutputType type, bool pal, int videoKbps);

// Container extension of an output type, with the dot: ".avi", ".mpg", ".wmv", ".rm".
QString OutputExtension(OutputType type);

} // namespace videolib
