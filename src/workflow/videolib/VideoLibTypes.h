#pragma once
// Plain types of the in-process video library: output types, the video and audio
// formats an output is prepared with, and the result of every library call.
#include <QString>

namespace videolib {

// What an output file is: the container, and for the disc types also the fixed
// disc parameters (see DiscOutputSettings in OutputProfiles.h).
enum class OutputType {
    Avi,   // AVI (RIFF) with one of the AVI compressors
    Mpeg1, // MPEG-1 system stream (.mpg)
    Mpeg2, // MPEG-2 program stream (.mpg)
    Wmv,   // Advanced Systems Format (.wmv) with Windows Media video and audio
    Rm,    // RealMedia (.rm) with RealVideo 1.0/2.0
    Dvd,   // DVD-Video compatible MPEG-2 program stream
    Vcd,   // VideoCD compatible MPEG-1 system stream
    Svcd,  // Super VideoCD compatible MPEG-2 program stream
};

inline bool IsDiscType(OutputType t) {
    return t == OutputType::Dvd || t == OutputType::Vcd || t == OutputType::Svcd;
}

// Video encoding parameters of an output. Zero means "take it from the input"
// (size, frame rate) or "codec default" (bit rate).
struct VideoFormat {
    QString encoder;      // libavcodec encoder name: "mpeg4", "mpeg2video", "wmv2", "rv10", ...
    quint32 fourcc = 0;   // container tag for AVI (e.g. 'XVID'); 0 = the container's default
    int bitRateKbps = 0;  // average bit rate; 0 = constant quality (see quality)
    int quality = 0;      // constant quantiser 1 (best) .. 31 when bitRateKbps is 0; 0 = codec default
    double frameRate = 0; // frames per second; 0 = the input's (snapped to what the codec allows)
    int width = 0;        // 0 = "Original Size"
    int height = 0;
    int keyFrameInterval = 12; // pictures per group of pictures
    int maxBFrames = 0;
    double displayAspect = 0; // shape of the whole output picture (4/3 for discs); 0 = square pixels
    int maxRateKbps = 0;      // rate-control limits for the disc types; 0 = none
    int minRateKbps = 0;
    int bufferSizeBits = 0;
    int threads = 0; // encoder threads; 0 = as many as the encoder finds useful
};

// Audio encoding parameters of an output. The library picks the nearest sample rate
// and channel layout the encoder supports.
struct AudioFormat {
    QString encoder; // "mp2", "libmp3lame", "ac3", "wmav2", "pcm_s16le", ...
    int sampleRate = 44100;
    int channels = 2;
    int bitRateKbps = 0; // 0 = codec default (PCM-like codecs have none)
};

// Everything an output needs besides its file name.
struct OutputSettings {
    OutputType type = OutputType::Avi;
    VideoFormat video;
    AudioFormat audio;
    // VCD and SVCD: milliseconds of input per part; 0 = one file. The first part has
    // the output's own name, the next ones count up the number before ".mpg"
    // (movie_1.mpg, movie_2.mpg, ...; see PartFileName in ConvertFile.h).
    qint64 partDurationMs = 0;
};

// Result codes of the library; the caller maps them to its own messages.
enum class VideoStatus {
    Ok,
    FileNotFound,   // the input does not exist
    OpenFailed,     // the input is not a media file this library can read
    NoStreams,      // the input has neither a readable video nor audio stream
    NotOpen,        // call on an object that is not open in that role
    BadSettings,    // output settings the library cannot use
    EncoderMissing, // the encoder is not available in this libavcodec
    CreateFailed,   // the output file or its encoders could not be set up
    ReadVideoError,
    WriteVideoError,
    ReadAudioError,
    WriteAudioError,
    CloseError, // finishing the output file failed
    Stopped,    // the caller's stop request ended the conversion
};

struct VideoResult {
    VideoStatus status = VideoStatus::Ok;
    QString text; // English detail for the log, e.g. libav's own error text

    bool Ok() const { return status == VideoStatus::Ok; }
    explicit operator bool() const { return Ok(); }
    static VideoResult Success() { return {}; }
    static VideoResult Error(VideoStatus s, const QString& t) { return {s, t}; }
};

// Stable English name of a status, for log lines ("ReadVideoError").
QString StatusName(VideoStatus status);

} // namespace videolib
