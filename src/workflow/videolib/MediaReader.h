#pragma once
// The input role of VideoFile: demultiplexes one file and decodes its first video and
// first audio stream on demand. Packets of the stream not being read wait in a queue.
// Internal to the library; use VideoFile.
#include "workflow/videolib/AvHelpers.h"
#include "workflow/videolib/MediaFrames.h"
#include "workflow/videolib/VideoLibTypes.h"

#include <deque>

namespace videolib {

class MediaReader {
public:
    MediaReader() = default;
    ~MediaReader();
    MediaReader(const MediaReader&) = delete;
    MediaReader& operator=(const MediaReader&) = delete;

    VideoResult Open(const QString& path);

    qint64 DurationMs() const { return m_durationMs; }
    bool HasVideo() const { return m_video.dec != nullptr; }
    bool HasAudio() const { return m_audio.dec != nullptr; }
    qint64 VideoPositionMs() const { return qint64(m_video.position * 1000.0 + 0.5); }
    qint64 AudioPositionMs() const { return qint64(m_audio.position * 1000.0 + 0.5); }
    double FrameRate() const { return m_frameRate; }
    int Width() const;
    int Height() const;
    double PixelAspect() const { return m_pixelAspect; }
    int SampleRate() const;
    int Channels() const;

    VideoResult ReadVideo(VideoFrame& frame);
    VideoResult ReadAudio(AudioBlock& block);

private:
    struct Stream {
        int index = -1;
        AVStream* st = nullptr;
        av::CodecPtr dec;
        std::deque<AVPacket*> queue;
        bool flushed = false; // the decoder got its end-of-stream packet
        bool ended = false;
        double position = 0; // seconds: end of the last delivered frame
        double nextTime = 0; // seconds: expected start of the next frame
        qint64 delivered = 0;
        qint64 errors = 0;
    };

    bool OpenStream(Stream& s, AVMediaType type);
    // Reads packets until one for `want` is queued; false at the end of the file.
    bool Demux(Stream& want);
    // The next decoded frame of `s` into m_frame; 1 = got one, 0 = end, <0 = error.
    int Decode(Stream& s, QString& error);
    double Seconds(const Stream& s, int64_t ts) const;

    AVFormatContext* m_fmt = nullptr;
    Stream m_video;
    Stream m_audio;
    av::FramePtr m_frame;
    av::PacketPtr m_packet;
    qint64 m_durationMs = 0;
    double m_start = 0; // seconds: the file's start time
    double m_frameRate = 0;
    double m_pixelAspect = 1;
    bool m_eof = false;
    QString m_path;
};

} // namespace videolib
