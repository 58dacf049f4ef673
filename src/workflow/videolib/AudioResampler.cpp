/*
 * Converts incoming audio frames to one fixed target format, rate and layout, and cuts the result
 * into encoder-sized frames. Init sets the target and the FIFO. Push and PushSilence append
 * converted or generated samples through Write, Drain flushes what the converter still holds at
 * end of input, and Pull takes frames back out. The libswresample context is rebuilt whenever the
 * input's rate, format or layout changes, and one scratch buffer is reused from call to call.
 */
#include "workflow/videolib/AudioResampler.h"

extern "C" {
#include <libswresample/swresample.h>
}

namespace videolib {

AudioResampler::~AudioResampler() {
    swr_free(&m_swr);
    if (m_fifo)
        av_audio_fifo_free(m_fifo);
    if (m_buffer)
        av_freep(&m_buffer[0]);
    av_freep(&m_buffer);
    av_channel_layout_uninit(&m_layout);
    av_channel_layout_uninit(&m_inLayout);
}

bool AudioResampler::Init(AVSampleFormat format, int sampleRate, const AVChannelLayout& layout,
                          int frameSize) {
    m_format = format;
    m_rate = sampleRate;
    // A frame size of zero or less falls back to 1024 samples.
    m_frameSize = frameSize > 0 ? frameSize : 1024;
    if (av_channel_layout_copy(&m_layout, &layout) < 0)
        return false;
    // The FIFO starts with room for four frames and grows as writes need it.
    m_fifo = av_audio_fifo_alloc(format, layout.nb_channels, m_frameSize * 4);
    return m_fifo != nullptr;
}

bool AudioResampler::Configure(const AVFrame* in) {
    AVChannelLayout inLayout{};
    // An input with no valid layout, or with an unspecified channel order, gets the default layout
    // for its channel count. When that count is unknown it gets stereo.
    if (av_channel_layout_check(&in->ch_layout) && in->ch_layout.order != AV_CHANNEL_ORDER_UNSPEC)
        av_channel_layout_copy(&inLayout, &in->ch_layout);
    else
        av_channel_layout_default(&inLayout, in->ch_layout.nb_channels > 0 ? in->ch_layout.nb_channels : 2);
    if (m_swr && m_inRate == in->sample_rate && m_inFormat == in->format &&
        av_channel_layout_compare(&m_inLayout, &inLayout) == 0) {
        // The converter is kept, but the temporary copy must still be released.
        av_channel_layout_uninit(&inLayout);
        return true;
    }
    swr_free(&m_swr);
    av_channel_layout_uninit(&m_inLayout);
    // m_inLayout takes over inLayout's storage, so inLayout is not uninitialised on this path.
    m_inLayout = inLayout;
    m_inRate = in->sample_rate;
    m_inFormat = in->format;
    if (swr_alloc_set_opts2(&m_swr, &m_layout, m_format, m_rate, &m_inLayout, AVSampleFormat(in->format),
                            in->sample_rate, 0, nullptr) < 0)
        return false;
    return swr_init(m_swr) >= 0;
}

bool AudioResampler::Write(uint8_t** data, int samples) {
    if (samples <= 0)
        return true;
    // Fewer samples written than asked counts as failure.
    return av_audio_fifo_write(m_fifo, reinterpret_cast<void**>(data), samples) >= samples;
}

bool AudioResampler::Push(const AVFrame* in) {
    // Empty or rate-less frames are skipped. This succeeds only if Init has made the FIFO.
    if (!m_fifo || !in || in->nb_samples <= 0 || in->sample_rate <= 0)
        return m_fifo != nullptr;
    if (!Configure(in))
        return false;
    // This is an upper bound on the output for this input, including samples the converter still
    // holds from earlier calls.
    const int room = swr_get_out_samples(m_swr, in->nb_samples);
    if (room < 0)
        return false;
    // The scratch buffer only grows. It is reallocated only when a block needs more room than any
    // before it.
    if (room > m_bufferSamples) {
        if (m_buffer)
            av_freep(&m_buffer[0]);
        av_freep(&m_buffer);
        if (av_samples_alloc_array_and_samples(&m_buffer, nullptr, m_layout.nb_channels, room, m_format, 0) <
            0)
            return false;
        m_bufferSamples = room;
    }
    const int got =
        swr_convert(m_swr, m_buffer, room, const_cast<const uint8_t**>(in->extended_data), in->nb_samples);
    return got >= 0 && Write(m_buffer, got);
}

bool AudioResampler::PushSilence(int samples) {
    if (!m_fifo)
        return false;
    while (samples > 0) {
        // Works in blocks of at most 4096 samples, so 10000 samples are written as 4096, 4096 and
        // 1808.
        const int n = std::min(samples, 4096);
        uint8_t** silence = nullptr;
        if (av_samples_alloc_array_and_samples(&silence, nullptr, m_layout.nb_channels, n, m_format, 0) < 0)
            return false;
        av_samples_set_silence(silence, 0, n, m_layout.nb_channels, m_format);
        const bool ok = Write(silence, n);
        av_freep(&silence[0]);
        av_freep(&silence);
        if (!ok)
            return false;
        samples -= n;
    }
    return true;
}

bool AudioResampler::Drain() {
    // There is nothing to flush when Push never ran a conversion.
    if (!m_swr || !m_buffer)
        return true;
    for (;;) {
        // Called with no input, swr_convert hands back held samples, up to the buffer's size per
        // call, until it returns 0.
        const int got = swr_convert(m_swr, m_buffer, m_bufferSamples, nullptr, 0);
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        if (!Write(m_buffer, got))
            return false;
    }
}

int AudioResampler::Queued() const {
    return m_fifo ? av_audio_fifo_size(m_fifo) : 0;
}

AVFrame* AudioResampler::Pull(bool final, bool padLast) {
    const int queued = Queued();
    if (queued == 0 || (queued < m_frameSize && !final))
        return nullptr;
    AVFrame* f = av_frame_alloc();
    if (!f)
        return nullptr;
    f->nb_samples = m_frameSize;
    f->format = m_format;
    f->sample_rate = m_rate;
    if (av_channel_layout_copy(&f->ch_layout, &m_layout) < 0 || av_frame_get_buffer(f, 0) < 0) {
        av_frame_free(&f);
        return nullptr;
    }
    const int n = std::min(queued, m_frameSize);
    if (av_audio_fifo_read(m_fifo, reinterpret_cast<void**>(f->extended_data), n) < n) {
        av_frame_free(&f);
        return nullptr;
    }
    // With a frame size of 1024 and 300 samples left at the end, padLast gives a 1024-sample frame
    // whose last 724 samples are silence. Otherwise the frame is marked as holding 300.
    if (n < m_frameSize && !padLast)
        f->nb_samples = n;
    else if (n < m_frameSize)
        av_samples_set_silence(f->extended_data, n, m_frameSize - n, m_layout.nb_channels, m_format);
    return f;
}

} // namespace videolib
