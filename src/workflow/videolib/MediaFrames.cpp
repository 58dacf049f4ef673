/*
 * Wraps decoded libav frames so they can be shared, and converts them on request. Each wrapper
 * holds its own libav reference through a shared_ptr, so copies share the buffers and the last
 * copy frees them. ToImage scales a picture to 32-bit with a PictureScaler kept per thread.
 * ToPcm16 reformats the samples with a libswresample context built for that one call.
 */
#include "workflow/videolib/MediaFrames.h"

#include "workflow/videolib/AvHelpers.h"
#include "workflow/videolib/PictureScaler.h"

extern "C" {
#include <libswresample/swresample.h>
}

namespace videolib {

namespace {
// Takes a new reference instead of keeping the caller's frame, so the reader can unref its own
// frame afterwards. A null input or a failed reference gives an empty pointer, which IsEmpty
// reports.
std::shared_ptr<AVFrame> Share(const AVFrame* frame) {
    AVFrame* f = frame ? av::RefFrame(frame) : nullptr;
    if (!f)
        return {};
    return std::shared_ptr<AVFrame>(f, av::FrameDeleter());
}
} // namespace

// A pixel aspect of zero or below, meaning unknown, becomes 1 (square).
VideoFrame::VideoFrame(const AVFrame* frame, double timeSeconds, double pixelAspect)
    : m_frame(Share(frame)), m_time(timeSeconds), m_pixelAspect(pixelAspect > 0 ? pixelAspect : 1) {}

int VideoFrame::Width() const {
    return m_frame ? m_frame->width : 0;
}
int VideoFrame::Height() const {
    return m_frame ? m_frame->height : 0;
}

Picture VideoFrame::ToImage() const {
    if (!m_frame)
        return {};
    Picture image(m_frame->width, m_frame->height);
    if (image.isNull())
        return {};
    // 0xAARRGGBB words are B, G, R, A in memory on little-endian machines.
    AVFrame target{};
    target.format = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? AV_PIX_FMT_BGRA : AV_PIX_FMT_ARGB;
    target.width = image.width();
    target.height = image.height();
    target.data[0] = image.bits();
    target.linesize[0] = int(image.bytesPerLine());
    // One scaler per thread, kept across calls, so threads converting at the same time never share
    // one.
    thread_local PictureScaler scaler;
    if (!scaler.Scale(m_frame.get(), &target, QRect(0, 0, target.width, target.height)))
        return {};
    return image;
}

AudioBlock::AudioBlock(const AVFrame* frame, double timeSeconds)
    : m_frame(Share(frame)), m_time(timeSeconds) {}

int AudioBlock::Samples() const {
    return m_frame ? m_frame->nb_samples : 0;
}
int AudioBlock::SampleRate() const {
    return m_frame ? m_frame->sample_rate : 0;
}
int AudioBlock::Channels() const {
    return m_frame ? m_frame->ch_layout.nb_channels : 0;
}

QByteArray AudioBlock::ToPcm16() const {
    if (!m_frame || m_frame->nb_samples <= 0)
        return {};
    AVChannelLayout layout{};
    // A layout with unspecified channel order is replaced by the default layout for its channel
    // count, with at least 1 channel, so the converter gets a known layout.
    if (av_channel_layout_check(&m_frame->ch_layout) && m_frame->ch_layout.order != AV_CHANNEL_ORDER_UNSPEC)
        av_channel_layout_copy(&layout, &m_frame->ch_layout);
    else
        av_channel_layout_default(&layout, std::max(1, m_frame->ch_layout.nb_channels));
    SwrContext* swr = nullptr;
    QByteArray out;
    // Input and output have the same layout and rate, so only the sample format changes, to
    // interleaved 16-bit.
    if (swr_alloc_set_opts2(&swr, &layout, AV_SAMPLE_FMT_S16, m_frame->sample_rate, &layout,
                            AVSampleFormat(m_frame->format), m_frame->sample_rate, 0, nullptr) >= 0 &&
        swr_init(swr) >= 0) {
        // Two bytes per sample per channel: 1152 stereo samples need 4608 bytes.
        out.resize(qsizetype(m_frame->nb_samples) * layout.nb_channels * 2);
        uint8_t* dst[1] = {reinterpret_cast<uint8_t*>(out.data())};
        const int got = swr_convert(swr, dst, m_frame->nb_samples,
                                    const_cast<const uint8_t**>(m_frame->extended_data), m_frame->nb_samples);
        // Cut to what was actually converted; a failed conversion leaves an empty array.
        out.resize(got > 0 ? qsizetype(got) * layout.nb_channels * 2 : 0);
    }
    // Freed on every path, whether the set-up succeeded or not.
    swr_free(&swr);
    av_channel_layout_uninit(&layout);
    return out;
}

} // namespace videolib
