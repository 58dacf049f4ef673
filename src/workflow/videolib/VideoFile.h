#pragma once
// VideoFile: one media file of the second conversion engine, used either as an input
// (opened and decoded) or as an output (encoded and written), never both at once.
//
// Input role:
//     VideoFile in;
//     if (!in.OpenFiles(path)) ...             // VideoStatus::FileNotFound / OpenFailed / NoStreams
//     in.GetDuration(); in.HasVideo(); in.HasAudio(); in.GetFrameRate(); ...
//     VideoFrame f;  in.ReadVideo(f);          // f.IsEmpty() at the end of the video
//     AudioBlock a;  in.ReadAudio(a);          // a.IsEmpty() at the end of the audio
//     in.CloseFile();
// Decoded pictures and audio blocks keep the decoder's formats; ReadVideo(Picture&)
// and ReadAudio(QByteArray&, ...) give BGRA pixels and 16-bit PCM for callers that
// need the data itself. Positions count milliseconds from the start of the file.
//
// Output role:
//     VideoFile out;
//     out.SetOutputType(OutputType::Dvd);      // or use CreateOutput(path, settings, ...)
//     out.SetFileName(path);
//     out.SetVideoFormat(video); out.SetAudioFormat(audio);
//     out.SetStreams(hasVideo, hasAudio);
//     out.SetSource(in);                       // size, pixel shape and rate for "original" values
//     if (!out.Create()) ...                   // opens the encoders and writes the header
//     out.WriteVideo(frame); out.WriteAudio(block); ...
//     out.Close();                             // flushes the encoders, writes the trailer
//     // or out.Discard();                     // stops and deletes the unfinished file
// The output scales every picture to its frame size keeping the picture's shape (black
// bars fill the rest), rounds sizes to what the encoder accepts, times pictures by a
// frame counter in its own frame rate (repeating or dropping input pictures to follow
// their timestamps) and converts audio to the encoder's sample format, rate and
// channels. Destroying an output that was neither closed nor discarded discards it.
//
// Handing an input's VideoFrame/AudioBlock straight to an output is the fast path: a
// picture is converted once, from the decoder's format to the encoder's (not at all
// when they already match). ConvertFile (ConvertFile.h) runs this loop for one file;
// OutputProfiles.h has the compressor and profile lists and builds OutputSettings.
//
// Every call reports failure through its VideoResult; nothing throws. An object is
// used from one thread at a time.
#include "workflow/videolib/MediaFrames.h"
#include "workflow/videolib/VideoLibTypes.h"

#include <QByteArray>
#include "workflow/videolib/Picture.h"
#include <QSize>
#include <QString>

#include <memory>

namespace videolib {

class MediaReader;
class MediaWriter;

// What an output needs to know about its source for "Original Size" and the input
// frame rate; filled by SetSource(const VideoFile&).
struct SourceInfo {
    int width = 0;
    int height = 0;
    double pixelAspect = 1; // width of one pixel relative to its height
    double frameRate = 0;
};

class VideoFile {
public:
    VideoFile();
    ~VideoFile();
    VideoFile(const VideoFile&) = delete;
    VideoFile& operator=(const VideoFile&) = delete;

    // ---------------------------------------------------------------- input role
    // Opens `path` for decoding (an open input is closed first).
    VideoResult OpenFiles(const QString& path);
    bool IsOpen() const;
    // Length of the input in milliseconds (0 when the file does not say).
    qint64 GetDuration() const;
    bool HasVideo() const;
    bool HasAudio() const;
    // Milliseconds of video / audio delivered so far (end of the last picture / block).
    qint64 GetVideoPosition() const;
    qint64 GetAudioPosition() const;
    double GetFrameRate() const; // frames per second, 0 without video
    int GetWidth() const;
    int GetHeight() const;
    double GetPixelAspect() const; // 1 for square pixels
    int GetSampleRate() const;     // of the audio stream, 0 without audio
    int GetChannels() const;
    SourceInfo GetSourceInfo() const;

    // The next decoded picture; an empty frame at the end of the video (or without
    // video). Damaged packets are skipped; an error only when reading fails outright
    // or no picture at all could be decoded.
    VideoResult ReadVideo(VideoFrame& frame);
    // The same, as a 32-bit BGRA picture; null picture at the end.
    VideoResult ReadVideo(Picture& image);
    // The next decoded audio block; empty at the end of the audio (or without audio).
    VideoResult ReadAudio(AudioBlock& block);
    // The same, as interleaved signed 16-bit samples at its own rate and channels
    // (given back in sampleRate and channels); empty at the end.
    VideoResult ReadAudio(QByteArray& pcm, int& sampleRate, int& channels);
    void CloseFile();

    // ---------------------------------------------------------------- output role
    void SetOutputType(OutputType type);
    void SetFileName(const QString& path);
    void SetVideoFormat(const VideoFormat& format);
    void SetAudioFormat(const AudioFormat& format);
    // Which streams the output gets (default: both).
    void SetStreams(bool video, bool audio);
    void SetSource(const SourceInfo& source);
    void SetSource(const VideoFile& input) { SetSource(input.GetSourceInfo()); }
    // Timestamps of VideoFrame/AudioBlock this many milliseconds into the input are
    // the start of this output (the later parts of a split VCD/SVCD).
    void SetStartTime(qint64 ms);

    // Opens the encoders and the file and writes the header. On failure nothing is
    // left on disk.
    VideoResult Create();
    // SetOutputType, SetFileName, SetVideoFormat, SetAudioFormat, SetStreams, SetSource, Create.
    VideoResult CreateOutput(const QString& path, const OutputSettings& settings, const SourceInfo& source,
                             bool video = true, bool audio = true);
    bool IsCreated() const;

    // The frame size, frame rate and audio format actually used (valid after Create).
    QSize GetOutputSize() const;
    double GetOutputFrameRate() const;
    int GetOutputSampleRate() const;
    int GetOutputChannels() const;

    // Encodes a decoded picture at the output time of its timestamp.
    VideoResult WriteVideo(const VideoFrame& frame);
    // Encodes one BGRA/RGB32 picture as the next output frame (no timestamp).
    // `pixelAspect` is the width of the image's pixels relative to their height; 0 =
    // the output's own when the image has the output's size (a frame buffer made for
    // it, e.g. 720 x 576 for a 4:3 DVD), square otherwise. `frames` > 1 encodes the same
    // picture as that many frames, converting it once.
    VideoResult WriteVideo(const Picture& image, double pixelAspect = 0, int frames = 1);
    // Black frames up to `ms` of output time (a source without pictures).
    VideoResult PadVideoTo(qint64 ms);
    // Encodes a decoded audio block (the first block's timestamp is honoured: a late
    // start is preceded by silence).
    VideoResult WriteAudio(const AudioBlock& block);
    // Encodes interleaved signed 16-bit samples.
    VideoResult WriteAudio(const QByteArray& pcm, int sampleRate, int channels);
    // Silence up to `ms` of output time (a source without sound).
    VideoResult PadAudioTo(qint64 ms);

    // Milliseconds of video / audio written so far.
    qint64 GetWrittenVideoMs() const;
    qint64 GetWrittenAudioMs() const;

    // Flushes the encoders and finishes the file. On failure the file is deleted.
    VideoResult Close();
    // Abandons the output and deletes its file.
    void Discard();

    // ---------------------------------------------------------------- AVI compressors
    // The engine's 1-based view of AviCompressors() (OutputProfiles.h).
    int GetVideoCompressorCount() const;
    bool SelectVideoCompressor(int index);
    int GetVideoCompressor() const;
    QString GetVideoCompressorName() const;

private:
    std::unique_ptr<MediaReader> m_in;
    std::unique_ptr<MediaWriter> m_out;
    // Output settings, kept across outputs (one writer per created file).
    OutputType m_type = OutputType::Avi;
    QString m_fileName;
    VideoFormat m_video;
    AudioFormat m_audio;
    bool m_wantVideo = true;
    bool m_wantAudio = true;
    SourceInfo m_source;
    qint64 m_startMs = 0;
    int m_compressor = 1;
};

} // namespace videolib
