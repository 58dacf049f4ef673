#pragma once
// The output role of VideoFile: one container with at most one video and one audio
// stream, encoded from decoded pictures and audio blocks. Internal to the library;
// use VideoFile.
#include "workflow/videolib/AudioResampler.h"
#include "workflow/videolib/AvHelpers.h"
#include "workflow/videolib/MediaFrames.h"
#include "workflow/videolib/PictureScaler.h"
#include "workflow/videolib/VideoFile.h"
#include "workflow/videolib/VideoLibTypes.h"

#include <vector>

namespace videolib {

class MediaWriter {
public:
    MediaWriter() = default;
    ~MediaWriter();
    MediaWriter(const MediaWriter&) = delete;
    MediaWriter& operator=(const MediaWriter&) = delete;

    // Settings, taken by Create.
    OutputType type = OutputType::Avi;
    QString path;
    VideoFormat video;
    AudioFormat audio;
    bool wantVideo = true;
    bool wantAudio = true;
    SourceInfo source;
    qint64 startMs = 0;

    VideoResult Create();
    bool IsCreated() const { return m_oc != nullptr; }
    QSize OutputSize() const;
    double OutputFrameRate() const { return m_fps.num > 0 ? av_q2d(m_fps) : 0; }
    int OutputSampleRate() const { return m_aenc ? m_aenc->sample_rate : 0; }
    int OutputChannels() const { return m_aenc ? m_aenc->ch_layout.nb_channels : 0; }

    VideoResult WriteVideo(const VideoFrame& frame);
    VideoResult WriteVideo(const Picture& image, double pixelAspect, int frames = 1);
    VideoResult PadVideoTo(qint64 ms);
    VideoResult WriteAudio(const AudioBlock& block);
    VideoResult WriteAudio(const QByteArray& pcm, int sampleRate, int channels);
    VideoResult PadAudioTo(qint64 ms);
    qint64 WrittenVideoMs() const;
    qint64 WrittenAudioMs() const;

    VideoResult Close();
    void Discard();

private:
    VideoResult Fail(VideoStatus status, const QString& text);
    VideoResult OpenVideo();
    VideoResult OpenAudio();
    // Sends `frame` (null = end of stream) and writes what the encoder gives back.
    int Encode(AVCodecContext* enc, AVStream* st, AVFrame* frame);
    // Converts `src` to the encoder's picture and encodes it `repeats` times.
    VideoResult EncodePicture(const AVFrame* src, double pixelAspect, qint64 repeats);
    VideoResult EncodeQueuedAudio(bool final);
    void Release();
    // A picture of the encoder's format and size that nobody else holds, from a small
    // pool (fresh buffers cost page faults and black painting on every frame).
    AVFrame* TakePicture(const QRect& rect, bool& paintBars);

    struct PooledPicture {
        av::FramePtr frame;
        QRect paintedFor; // the picture rectangle its black bars were painted around
    };

    AVFormatContext* m_oc = nullptr;
    AVStream* m_vst = nullptr;
    AVStream* m_ast = nullptr;
    av::CodecPtr m_venc;
    av::CodecPtr m_aenc;
    av::PacketPtr m_packet;
    AVRational m_fps{0, 1};
    PictureScaler m_scaler;
    AudioResampler m_resampler;
    bool m_padLastAudio = true;
    std::vector<PooledPicture> m_pool;
    av::FramePtr m_black;
    qint64 m_nextFrame = 0;    // output frame counter = pts of the next picture
    qint64 m_audioSamples = 0; // samples given to the audio encoder = pts of the next block
    bool m_audioStarted = false;
    bool m_fileCreated = false; // our file is on disk and not finished
};

} // namespace videolib
