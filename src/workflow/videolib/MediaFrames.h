#pragma once
// Decoded pictures and audio blocks as the input hands them out. Both keep the
// decoder's own data (pixel format, sample format) without a copy; an output converts
// them once, straight to what its encoder needs. Copying a VideoFrame or AudioBlock
// shares the data.
#include <QByteArray>
#include "workflow/videolib/Picture.h"

#include <memory>

struct AVFrame;

namespace videolib {

class VideoFrame {
public:
    VideoFrame() = default;
    // Takes a reference to `frame`'s buffers (no pixel copy).
    VideoFrame(const AVFrame* frame, double timeSeconds, double pixelAspect);

    bool IsEmpty() const { return !m_frame; }
    int Width() const;
    int Height() const;
    // Seconds from the start of the input to this picture.
    double Time() const { return m_time; }
    // Width of one pixel relative to its height (1 for square pixels).
    double PixelAspect() const { return m_pixelAspect; }
    const AVFrame* Frame() const { return m_frame.get(); }

    // The picture as 32-bit BGRA (Picture, opaque), same size.
    Picture ToImage() const;

private:
    std::shared_ptr<AVFrame> m_frame;
    double m_time = 0;
    double m_pixelAspect = 1;
};

class AudioBlock {
public:
    AudioBlock() = default;
    AudioBlock(const AVFrame* frame, double timeSeconds);

    bool IsEmpty() const { return !m_frame; }
    int Samples() const; // per channel
    int SampleRate() const;
    int Channels() const;
    double Time() const { return m_time; } // seconds from the start of the input
    const AVFrame* Frame() const { return m_frame.get(); }

    // The block as interleaved signed 16-bit samples at its own rate and channel count.
    QByteArray ToPcm16() const;

private:
    std::shared_ptr<AVFrame> m_frame;
    double m_time = 0;
};

} // namespace videolib
